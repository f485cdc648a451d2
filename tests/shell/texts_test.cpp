// The text sets: every text slot of every screen, with its place and length, holds its Russian
// text unchanged and an English text of exactly that length; and the English screens that a
// whole-program run does not reach, the passed field and the name window, in their places.
#include "services/texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/game_state.h"
#include "game/level_end.h"
#include "records/record_insertion.h"
#include "screen_probe.h"
#include "services/input_clock.h"
#include "test_support.h"

namespace {

// One printed text and the place it must fit. The Russian literal, spaces included, is also the
// key by which the tests ask for the English text, so a changed space makes it a different text.
struct Slot {
    const char* screen;
    int row, column;        // where the text starts
    const char* russian;    // UTF-8, as the screen prints it
    int trailing_blanks;    // printed right after it as part of the same text
    // Counted in characters, one byte each in code page 866, and with the trailing blanks
    // included. The pause text on row 4 of help page 1 has 29 characters of its own plus 15
    // blanks, which gives 44. The UTF-8 literal is longer in bytes.
    int length;             // of the whole text in code page 866
};

// Help rows start at column 1; row 4 of page 1 is printed in three portions.
const Slot SLOTS[] = {
    {"menu", 10, 34, "     Игра     ", 0, 14},
    {"menu", 12, 34, "  Информация  ", 0, 14},
    {"menu", 14, 34, " Выход в  DOS ", 0, 14},
    {"help page 1", 1, 31, "Клавиши управления:", 0, 19},
    {"help page 1", 3, 1, "             [ ↑ ] ─ Вверх          [ Esc ] ─ Выход в главное меню", 0, 66},
    {"help page 1", 4, 23, " ]            [Pause] ─ Пауза", 15, 44},
    {"help page 1", 6, 1, "       Влево  Вниз Вправо", 41, 66},
    {"help page 1", 8, 1, "     Цель игры:  скосить косилкой 3 поля травы, сделав при этом как можно мень-", 0, 79},
    {"help page 1", 9, 1, "шее общее количество шагов.  (В верхней части экрана пишется количество шагов, ", 0, 79},
    {"help page 1", 10, 1, "сделанных косилкой на данном поле).", 0, 35},
    {"help page 1", 11, 1, "     На поле находятся камни,  которые необходимо объезжать. Наехав косилкой на", 0, 79},
    {"help page 1", 12, 1, "камень Вы лишаетесь одной косилки (всего дано четыре; количество оставшихся пи-", 0, 79},
    {"help page 1", 13, 1, "шется в верхней части экрана).", 0, 30},
    {"help page 1", 14, 1, "     По краям поля растет клубника.  Скосив клубничку, Вы также лишаетесь одной", 0, 79},
    {"help page 1", 15, 1, "косилки.", 71, 79},
    {"help page 1", 16, 1, "     По мере кошения расходуется бензин (количество оставшегося бензина пишется", 0, 79},
    {"help page 1", 17, 1, "в верхней  части  экрана.  Изначально дается 100 литров бензина).  Если косилка", 0, 79},
    {"help page 1", 18, 1, "движется по скошенному, то расход бензина увеличивается в два раза.", 12, 79},
    {"help page 1", 19, 1, "     Пополнять запас бензина следует,  собирая бочки,  постоянно появляющиеся и", 0, 79},
    {"help page 1", 20, 1, "исчезающие на поле.", 0, 19},
    {"help page 1", 23, 1, "Нажмите любую клавишу для продолжения", 0, 37},
    {"help page 2", 5, 1, "     В каждой бочке по 100 литров бензина. Скосив первое поле, Вы переходите на", 0, 79},
    {"help page 2", 6, 1, "второе; скорость движения косилки увеличивается и теперь в бочках по 75  литров", 0, 79},
    {"help page 2", 7, 1, "бензина. Условия игры остаются прежними.", 39, 79},
    {"help page 2", 8, 1, "     Скосив второе поле,  Вы переходите к третьему.  Скорость движения  косилки", 0, 79},
    {"help page 2", 9, 1, "опять увеличивается и теперь в бочках по 50 литров. Условия игры остаются преж-", 0, 79},
    {"help page 2", 10, 1, "ними.", 74, 79},
    {"help page 2", 11, 1, "     На каждом поле косилка может делать не более 1500 шагов,  в противном слу-", 0, 79},
    {"help page 2", 12, 1, "чае она ломается и Вы лишаетесь одной косилки.", 33, 79},
    {"help page 2", 13, 1, "     Если Вы  скосили  все 3 поля травы,  то появиться таблица лучших десятерых", 0, 79},
    {"help page 2", 14, 1, "играков. Здесь Вы должны вписать свое имя (не более 8 символов). Если Вы хотите", 0, 79},
    {"help page 2", 15, 1, "удалить предыдущий символ,  то используйте клавишу '◄─Backspace'. Для подтверж-", 0, 79},
    {"help page 2", 16, 1, "дения своего имени нажмите клавишу '◄─┘Enter'.", 33, 79},
    {"help page 2", 18, 33, "Желаю удачи !!!", 0, 15},
    {"help page 2", 22, 1, "Нажмите любую клавишу для продолжения", 0, 37},
    // Printed from row 21, column 10, where it does not fit: the print rule puts it on row 22.
    {"credits card", 22, 1, " При помощи языка C++ и библиотеки SDL", 0, 38},
    // Within the columns 9 to 31 that the caption stretch copies.
    {"credits card", 11, 9, "Команда проекта ZELMARO", 0, 23},
    {"presentation card", 11, 9, "      Представляет     ", 0, 23},
    {"title picture", 10, 20, " Версия 1.1 ", 0, 12},
    {"title picture", 4, 60, " МОСКВА, 2026 год ", 0, 18},
    {"status panel", 2, 4, " ОСТАЛОСЬ: ", 0, 11},
    {"status panel", 2, 19, " Литров бензина: ", 0, 17},
    {"status panel", 2, 41, " Косилок:", 0, 9},
    {"status panel", 2, 58, " Сделано шагов:", 0, 15},
    {"strawberry box", 16, 33, " Вы скосили клубничку ! ", 0, 24},
    {"stone box", 16, 33, " Вы наехали на камень ! ", 0, 24},
    {"fuel-out box", 16, 33, " У Вас кончился бензин! ", 0, 24},
    {"breakdown box", 16, 33, " Ваша косилка сломалась ", 0, 24},
    {"game-over box", 16, 33, "  Кончились косилки !!! ", 0, 24},
    {"passed-field box", 15, 30, " Вы прошли", 0, 10},
    {"passed-field box", 15, 43, "уровень ", 0, 8},   // after the field's number
    {"name window", 14, 33, " Введите Ваше имя ", 0, 18},
    {"name window", 15, 30, " (не более 8-и символов) ", 0, 25},
    {"name window", 17, 47, "РУС", 0, 3},
    {"record table", 5, 27, " Таблица 10-и лучших играков, ", 0, 30},
    {"record table", 6, 27, " скосивших все 3 поля травы . ", 0, 30},
    {"record table", 9, 23, " Место ", 0, 7},
    {"record table", 9, 31, "   Имя    ", 0, 10},
    {"record table", 9, 42, " Общее кол-во шагов ", 0, 20},
};

bool has_cyrillic(const std::string& cp866) {
    return std::any_of(cp866.begin(), cp866.end(), [](char c) {
        // Where char is signed, codes from 0x80 up would be negative and match neither range.
        const auto code = static_cast<unsigned char>(c);
        // The Russian letters lie in two blocks of code page 866, 0x80 to 0xAF and 0xE0 to 0xF1,
        // the latter ending with Ё and ё. The line-drawing characters between them are left out on
        // purpose, so an English text may keep its "─".
        return (code >= 0x80 && code < 0xB0) || (code >= 0xE0 && code < 0xF2);
    });
}

// Each test starts in Russian and leaves the language as it found it.
class Texts : public FreshRun {
protected:
    // Runs even when an ASSERT ends a test early, so English cannot leak into later tests of the
    // same process.
    void TearDown() override { set_language(Language::RUSSIAN); }
};

// The lengths must match because neighbouring texts are placed by fixed columns. In the record
// table " Место " fills columns 23 to 29 and the next heading starts at 31, so an English text two
// characters longer would reach into it.
TEST_F(Texts, EverySlotKeepsItsRussianTextAndGetsAnEnglishOneOfTheSameLength) {
    for (const Slot& slot : SLOTS) {
        // Many slots share a screen name, so the row and column are needed to tell which one
        // failed.
        SCOPED_TRACE(std::string(slot.screen) + ", row " + std::to_string(slot.row) + ", column " +
                     std::to_string(slot.column));
        // The two cards are shown on the 320-pixel screen, which holds 40 characters of 8 pixels;
        // the other screens have 80 columns.
        const int columns = std::string(slot.screen).ends_with("card") ? 40 : 80;
        // Set again for each slot, since the previous turn of the loop ended in English.
        set_language(Language::RUSSIAN);
        const std::string russian = shown_text(slot.russian, slot.trailing_blanks);
        EXPECT_EQ(russian, to_cp866(slot.russian) + std::string(slot.trailing_blanks, ' '));
        EXPECT_EQ(russian.size(), static_cast<size_t>(slot.length));
        // The last column used is start + length - 1: the title picture's 18 characters from
        // column 60 end at column 77.
        EXPECT_LE(slot.column + slot.length - 1, columns) << "the slot runs off its row";
        if (std::string(slot.screen).starts_with("help")) EXPECT_LE(slot.length, 79);

        set_language(Language::ENGLISH);
        // Asked for with the same Russian text and blank count. A slot without a translation would
        // come back in Russian and fail the checks below.
        const std::string english = shown_text(slot.russian, slot.trailing_blanks);
        EXPECT_EQ(english.size(), russian.size()) << from_cp866(english);
        EXPECT_FALSE(has_cyrillic(english)) << from_cp866(english);
        EXPECT_NE(english, russian);
    }
}

// The reverse of the test above: an English entry whose Russian key matches no slot, through a
// typing slip or a dropped screen text, would otherwise never have its length checked. One entry
// may serve several slots, as the "press any key" line of both help pages does.
TEST_F(Texts, EveryEnglishTextBelongsToASlot) {
    for (const EnglishText& text : english_texts())
        EXPECT_TRUE(std::any_of(std::begin(SLOTS), std::end(SLOTS),
                                [&](const Slot& slot) { return std::string(slot.russian) == text.russian; }))
            << text.russian;
}

TEST_F(Texts, TextsWithoutWordsAndUnknownTextsStayAsTheyAre) {
    set_language(Language::ENGLISH);
    // 22 characters and 44 blanks make 66, the width of help rows 3 and 6 around this piece of the
    // key drawing.
    EXPECT_EQ(shown_text("         │     │     │", 44), to_cp866("         │     │     │") + std::string(44, ' '));
    // A text with no English entry is no error: it is shown in Russian.
    EXPECT_EQ(shown_text("Автомат"), to_cp866("Автомат"));
}

TEST_F(Texts, LanguagesAreNamedRuAndEn) {
    EXPECT_EQ(language_named("ru"), Language::RUSSIAN);
    EXPECT_EQ(language_named("en"), Language::ENGLISH);
    // Only the exact lower-case names count; other case, a trailing blank or an empty name gives
    // no language rather than a default.
    for (const char* name : {"", "EN", "english", "de", "en "}) EXPECT_EQ(language_named(name), std::nullopt) << name;
}

// The line is made of three parts: 10 characters from column 30, the number in columns 40 to 42,
// and 8 characters from column 43. Together they fill columns 30 to 50, with the digit at 41.
TEST_F(Texts, EnglishPassedFieldLineFillsItsFrameWithTheNumberInPlace) {
    set_language(Language::ENGLISH);
    ASSERT_TRUE(set_screen_mode(12));
    game_state.level = 2;
    push_keys({" "});
    field_passed();
    EXPECT_TRUE(text_shows(15, 30, " Field No. 2 is mown ", 15));
    // Text row 15, column 30 starts at pixel (232, 224) in cells of 8 by 16, so this is the pixel
    // diagonally outside its corner.
    EXPECT_EQ(point(231, 223), 15) << "the frame stands";
    EXPECT_EQ(point(177, 182), 7) << "the grey fill stopped at the text";
}

TEST_F(Texts, EnglishNameWindowShowsItsPromptsInTheirFrames) {
    set_language(Language::ENGLISH);
    // A wait for a key that never comes then ends the run instead of hanging the test.
    end_runs_after(60);
    ASSERT_TRUE(set_screen_mode(12));
    push_keys({"A", "b", KEY_ENTER});
    EXPECT_EQ(enter_name(), "Ab");
    EXPECT_TRUE(text_shows(14, 33, "  Enter your name ", 15));
    EXPECT_TRUE(text_shows(15, 30, "  (at most 8 characters) ", 15));
    // The field shows the name padded to eight characters, columns 37 to 44, while the returned
    // name has no padding.
    EXPECT_TRUE(text_shows(17, 37, "Ab      ", 11));
    // This pixel lies just above the first cell of the row 15 prompt and left of the row 14
    // prompt, which starts at x = 256.
    EXPECT_EQ(point(232, 208), 8) << "inside the prompt frames the dark grey stays";
}

}  // namespace
