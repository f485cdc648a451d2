// The language setting and the English text set. Each English text keeps the place of its
// Russian one: where the Russian is centred the English carries its own leading blanks, and
// every text is padded at its end to the Russian length.
#include "services/texts.h"

#include <string>
#include <unordered_map>

#include "common/cp866.h"

// Turns the Russian text a screen asks for into the code page 866 string it draws, in whichever
// language is set. The Russian UTF-8 literal itself is the key: shown_text passes it to
// english_for, which looks it up in an index built once from the ENGLISH table, and a miss falls
// back to the Russian. The setting is the one piece of state that changes. It is read afresh on
// each shown_text call, so it has to be set before the first text is fetched, and strings already
// handed out keep their language.
static Language language = Language::RUSSIAN;

// Left is the key, right the text shown for it. A key must equal the caller's literal byte for
// byte, blanks included: " Выход в  DOS " has two blanks inside, and with one it would no longer
// be found and the Russian would show. So a Russian text changed on a screen has to be changed
// here too. The order of the rows serves the reader only, as the lookup goes by key.
static const EnglishText ENGLISH[] = {
    // The main menu.
    {"     Игра     ", "     Play     "},
    {"  Информация  ", "     Help     "},
    {" Выход в  DOS ", "  Exit to DOS "},
    // The help pages, row by row; the other rows hold no words.
    {"Клавиши управления:", "   Control keys:"},
    {"             [ ↑ ] ─ Вверх          [ Esc ] ─ Выход в главное меню",
     "             [ ↑ ] ─ Up             [ Esc ] ─ Back to main menu"},
    {" ]            [Pause] ─ Пауза", " ]            [Pause] ─ Pause"},
    {"       Влево  Вниз Вправо", "       Left   Down Right"},
    {"     Цель игры:  скосить косилкой 3 поля травы, сделав при этом как можно мень-",
     "     The goal: mow 3 fields of grass with the mower in as few steps in total as"},
    {"шее общее количество шагов.  (В верхней части экрана пишется количество шагов, ",
     "you can.  (The top of the screen shows how many steps the mower has made on the"},
    {"сделанных косилкой на данном поле).", "field in play.)"},
    {"     На поле находятся камни,  которые необходимо объезжать. Наехав косилкой на",
     "     There are stones on the field: drive around them.  Driving the mower onto"},
    {"камень Вы лишаетесь одной косилки (всего дано четыре; количество оставшихся пи-",
     "a stone costs you one mower (you have four in all; the number left is shown at"},
    {"шется в верхней части экрана).", "the top of the screen)."},
    {"     По краям поля растет клубника.  Скосив клубничку, Вы также лишаетесь одной",
     "     Strawberries grow along the edges of the field.  Mowing a strawberry also"},
    {"косилки.", "costs you one mower."},
    {"     По мере кошения расходуется бензин (количество оставшегося бензина пишется",
     "     Mowing uses up fuel (the fuel left is shown at the top of the screen; you"},
    {"в верхней  части  экрана.  Изначально дается 100 литров бензина).  Если косилка",
     "start with 100 litres of fuel).  When the mower drives over mown grass, it uses"},
    {"движется по скошенному, то расход бензина увеличивается в два раза.", "fuel twice as fast."},
    {"     Пополнять запас бензина следует,  собирая бочки,  постоянно появляющиеся и",
     "     Refill the fuel by picking up barrels, which keep appearing and vanishing"},
    {"исчезающие на поле.", "on the field."},
    {"Нажмите любую клавишу для продолжения", "Press any key to continue"},
    {"     В каждой бочке по 100 литров бензина. Скосив первое поле, Вы переходите на",
     "     Each barrel holds 100 litres of fuel. Once you have mowed the first field,"},
    {"второе; скорость движения косилки увеличивается и теперь в бочках по 75  литров",
     "you go on to the second; the mower moves faster and the barrels now hold 75"},
    {"бензина. Условия игры остаются прежними.", "litres of fuel. The rules stay the same."},
    {"     Скосив второе поле,  Вы переходите к третьему.  Скорость движения  косилки",
     "     Once you have mowed the second field, you go on to the third.  The mower"},
    {"опять увеличивается и теперь в бочках по 50 литров. Условия игры остаются преж-",
     "moves faster again and the barrels now hold 50 litres of fuel. The rules stay"},
    {"ними.", "the same."},
    {"     На каждом поле косилка может делать не более 1500 шагов,  в противном слу-",
     "     On each field the mower can make at most 1500 steps; after that it breaks"},
    {"чае она ломается и Вы лишаетесь одной косилки.", "down and you lose one mower."},
    {"     Если Вы  скосили  все 3 поля травы,  то появиться таблица лучших десятерых",
     "     If you have mowed all 3 fields of grass, the table of the ten best players"},
    {"играков. Здесь Вы должны вписать свое имя (не более 8 символов). Если Вы хотите",
     "appears.  There you enter your name (at most 8 characters).  To delete the last"},
    {"удалить предыдущий символ,  то используйте клавишу '◄─Backspace'. Для подтверж-",
     "character, use the '◄─Backspace' key.  To confirm your name, press the"},
    {"дения своего имени нажмите клавишу '◄─┘Enter'.", "'◄─┘Enter' key."},
    {"Желаю удачи !!!", "  Good luck!!!"},
    // The title sequence: the credits card, the presentation card and the two plates.
    {" При помощи языка C++ и библиотеки SDL", "  Written in C++ with the SDL library "},
    {"Команда проекта ZELMARO", "  ZELMARO project team"},
    {"      Представляет     ", "        Presents"},
    {" Версия 1.1 ", " Version 1.1"},
    {" МОСКВА, 2026 год ", "   MOSCOW, 2026"},
    // The status panel: the figures follow the last two labels at once.
    {" ОСТАЛОСЬ: ", " REMAINING:"},
    {" Литров бензина: ", " Litres of fuel: "},
    {" Косилок:", "  Mowers:"},
    {" Сделано шагов:", "  Steps so far:"},
    // The message boxes; the passed-field line has the field's number between its two parts.
    {" Вы скосили клубничку ! ", "  You cut a strawberry! "},
    {" Вы наехали на камень ! ", "  You ran into a stone! "},
    {" У Вас кончился бензин! ", "  You ran out of fuel!"},
    {" Ваша косилка сломалась ", " Your mower broke down! "},
    {"  Кончились косилки !!! ", "    No mowers left!!!"},
    {" Вы прошли", " Field No."},
    {"уровень ", "is mown"},
    // The name window and the record table.
    {" Введите Ваше имя ", "  Enter your name"},
    {" (не более 8-и символов) ", "  (at most 8 characters)"},
    {"РУС", "CYR"},   // the alphabet of a pad player's candidate letter
    {" Таблица 10-и лучших играков, ", " Table of the 10 best players "},
    {" скосивших все 3 поля травы . ", " who have mowed all 3 fields. "},
    {" Место ", " Place "},
    {"   Имя    ", "   Name"},
    {" Общее кол-во шагов ", " Total no. of steps "},
};

// Only stores the choice; nothing is redrawn. The index in english_for does not depend on it, so
// nothing needs rebuilding after a switch.
void set_language(Language chosen) { language = chosen; }
Language current_language() { return language; }

// The span takes its size from the array, so a new row is included without a count to update. It
// points at static storage and stays valid for the whole run.
std::span<const EnglishText> english_texts() { return ENGLISH; }

// Finds the English for an exact key; null means the table has no such row, which shown_text takes
// as "show the Russian".
static const char* english_for(std::string_view russian_utf8) {
    // Built on the first call and reused afterwards. The keys are views, not copies, which holds
    // because they point into string literals that live as long as the program.
    static const std::unordered_map<std::string_view, const char*> by_russian = [] {
        std::unordered_map<std::string_view, const char*> map;
        // emplace leaves an existing key alone, so of two rows with the same Russian text the
        // first one counts.
        for (const EnglishText& text : ENGLISH) map.emplace(text.russian, text.english);
        return map;
    }();
    const auto found = by_russian.find(russian_utf8);
    return found == by_russian.end() ? nullptr : found->second;
}

// trailing_blanks must not be negative: converted to a string size it would become huge and the
// constructor would throw.
std::string shown_text(std::string_view russian_utf8, int trailing_blanks) {
    // The blanks are added after the conversion and stay out of the lookup key below. Lengths are
    // compared in code page 866, one byte a character; in UTF-8 a Cyrillic letter takes two, so
    // "РУС" would count as 6 instead of 3.
    const std::string russian = to_cp866(russian_utf8) + std::string(trailing_blanks, ' ');
    const char* english = language == Language::ENGLISH ? english_for(russian_utf8) : nullptr;
    if (!english) return russian;
    std::string shown = to_cp866(english);
    // "уровень " has 8 characters and "is mown" 7, so one blank is added, which also overwrites
    // the last cell of a longer text drawn there before. The test matters because resize would cut
    // a longer text: "costs you one mower." has 20 characters against 8 in "косилки.", so it needs
    // trailing_blanks of at least 12 to fit, and with fewer it is returned whole, longer than the
    // Russian.
    if (shown.size() < russian.size()) shown.resize(russian.size(), ' ');
    return shown;
}
