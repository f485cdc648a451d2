// A finished game's result: its place in the table, the name window and the typing loop, the
// save of the new table and its reload. Names take only the characters the file carries back.
#include "records/record_insertion.h"

#include <iostream>
#include <vector>

#include "common/cp866.h"
#include "records/pending_results.h"
#include "records/record_save.h"
#include "services/fatal_failure.h"
#include "services/picture.h"
#include "services/input_clock.h"
#include "services/replay_player.h"
#include "services/screen.h"
#include "services/texts.h"

static const std::string NO_NAME = "No Name";

std::string player_name;
static const char PROMPT[] = " Введите Ваше имя ";
static const char PROMPT_LIMIT[] = " (не более 8-и символов) ";

// Drawn over the end of the last field: the window, the frames around the two prompt rows.
static const PictureStep WINDOW[] = {
    FilledBox{188, 195, 461, 282, 8},
    Box{189, 196, 460, 281, 15},
    Box{190, 197, 459, 280, 0},
    Box{231, 207, 432, 240, 15},
    Box{230, 206, 433, 241, 0},
};
// The frames of the name field; the grey fill after them stops at every black frame.
static const PictureStep NAME_FIELD[] = {
    Box{279, 255, 360, 272, 15},
    Box{278, 254, 361, 273, 0},
};

int find_new_place(const RecordTable& table, double total_steps) {
    if (table[RECORD_PLACES - 1].record_steps <= total_steps) return 0;
    for (int place = RECORD_PLACES - 1; place >= 1; --place)
        if (table[place - 1].record_steps <= total_steps) return place + 1;
    return 1;
}

RecordTable insert_result(const RecordTable& table, int new_place, const std::string& name,
                          double total_steps) {
    RecordTable result = table;
    for (int place = RECORD_PLACES; place > new_place; --place) result[place - 1] = table[place - 2];
    result[new_place - 1] = {name, total_steps};
    return result;
}

// A pad player's letters, chosen at the cursor with Up and Down: A–Z, А–Я, 0–9 and the blank.
static const std::string LATIN_LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
static const std::string CYRILLIC_LETTERS = to_cp866("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
static const std::string PAD_LETTERS = LATIN_LETTERS + CYRILLIC_LETTERS + "0123456789 ";
constexpr int NO_CANDIDATE = -1;   // no pad button pressed yet: the field shows the name alone

// Beside the name field, framed as it is, the alphabet of the candidate, since А, В, Е, К, М, Н,
// О, Р, С, Т and Х of the one look just like letters of the other.
static const PictureStep ALPHABET_TAG[] = {
    Box{367, 255, 392, 272, 15},
    Box{366, 254, 393, 273, 0},
};
constexpr int ALPHABET_COLUMN = 47;   // inside the tag's frames
constexpr int WINDOW_COLOUR = 7;

static void show_alphabet(int candidate) {
    if (candidate == NO_CANDIDATE) {
        fill_box(366, 254, 393, 273, WINDOW_COLOUR);
        return;
    }
    draw_picture(ALPHABET_TAG, 0, 0);
    const int letter = candidate - static_cast<int>(LATIN_LETTERS.size());
    set_color(CANDIDATE_COLOUR);
    locate(NAME_ROW, ALPHABET_COLUMN);
    print_text(letter < 0 ? "LAT" : letter < static_cast<int>(CYRILLIC_LETTERS.size()) ? shown_text("РУС") : "0-9");
    new_line();
    set_color(NAME_COLOUR);
}

// The name, and after it a pad player's candidate letter (an index into PAD_LETTERS) in its
// own colour over a line of that colour, so that even the blank shows and no candidate looks
// taken, with its alphabet beside the field.
static void show_name(const std::string& name, int candidate) {
    locate(NAME_ROW, NAME_COLUMN);
    print_text(std::string(NAME_LENGTH, ' '));
    new_line();
    locate(NAME_ROW, NAME_COLUMN);
    print_text(name);
    new_line();
    if (static_cast<int>(name.size()) == NAME_LENGTH) candidate = NO_CANDIDATE;
    show_alphabet(candidate);
    if (candidate == NO_CANDIDATE) return;
    const int column = NAME_COLUMN + static_cast<int>(name.size());
    set_color(CANDIDATE_COLOUR);
    locate(NAME_ROW, column);
    print_text(PAD_LETTERS.substr(candidate, 1));
    new_line();
    set_color(NAME_COLOUR);
    const int x = 8 * (column - 1), y = 16 * NAME_ROW - 1;   // the cell's last pixel row
    draw_line(x, y, x + 7, y, CANDIDATE_COLOUR);
}

// One printable code page 866 character: extended keys, control characters, 127 and the
// double quote (the file's quote) never reach a name.
static bool is_name_character(const std::string& key) {
    if (key.size() != 1) return false;
    const unsigned char code = static_cast<unsigned char>(key[0]);
    return code >= 32 && code != 127 && code != '"';
}

std::string enter_name() {
    draw_picture(WINDOW, 0, 0);
    locate(14, 33);
    print_text(shown_text(PROMPT));
    new_line();
    locate(15, 30);
    print_text(shown_text(PROMPT_LIMIT));
    new_line();
    draw_picture(NAME_FIELD, 0, 0);
    set_color(NAME_COLOUR);
    paint(191, 198, 7, 0);
    // Only single characters are taken, so the name's length is the count of keys taken.
    std::string name;
    int candidate = NO_CANDIDATE;
    set_showing(Showing::NAME_ENTRY);
    while (static_cast<int>(name.size()) < NAME_LENGTH) {
        const Input input = inkey_or_button();
        if (const PadButton* button = std::get_if<PadButton>(&input)) {
            // The first of these buttons shows the candidate A; Right and A take it.
            const int letters = static_cast<int>(PAD_LETTERS.size());
            if (candidate == NO_CANDIDATE) candidate = 0;
            else if (*button == PadButton::UP) candidate = (candidate + 1) % letters;
            else if (*button == PadButton::DOWN) candidate = (candidate + letters - 1) % letters;
            else {
                name += PAD_LETTERS[candidate];
                candidate = 0;
            }
            show_name(name, candidate);
            continue;
        }
        const std::string& name_key = std::get<std::string>(input);
        if (name_key == KEY_ENTER) {
            if (candidate != NO_CANDIDATE) show_name(name, NO_CANDIDATE);   // the candidate goes
            break;
        }
        if (name_key == KEY_BACKSPACE) {
            if (!name.empty()) name.pop_back();
        } else if (is_name_character(name_key)) {
            name += name_key;
        } else {
            continue;
        }
        if (candidate != NO_CANDIDATE) candidate = 0;   // every cursor position starts at A
        show_name(name, candidate);
    }
    set_showing(Showing::NOTHING_SPECIAL);
    return name.empty() ? NO_NAME : name;
}

// The table with the result in its place, when it reaches the table.
static RecordTable with_result(const RecordTable& table, const RecordEntry& result) {
    const int place = find_new_place(table, result.record_steps);
    return place == 0 ? table : insert_result(table, place, result.record_name, result.record_steps);
}

// Saves the table as the file holds it with the pending results entered, then the result when
// there is one; false with the reason, and *lock_held when the lock held elsewhere failed it.
static bool save_with_pending(const RecordEntry* result, LockWait wait, std::string* reason, bool* lock_held) {
    std::vector<PendingResult> pending;
    bool taken = false;   // a save that starts again on a new file enters the same ones
    const bool saved = try_update_records(
        [&](const RecordTable& now) {
            if (!taken) pending = take_pending_results(record_file_name());
            taken = true;
            RecordTable table = now;
            for (const PendingResult& kept : pending) table = with_result(table, kept.result);
            return result ? with_result(table, *result) : table;
        },
        wait, reason, lock_held);
    release_pending_results(&pending, saved);
    return saved;
}

void enter_pending_results() {
    if (!has_pending_results(record_file_name())) return;
    std::string reason;
    bool lock_held = false;
    if (save_with_pending(nullptr, LockWait::NOT_AT_ALL, &reason, &lock_held))
        reload_saved_records();
    else
        std::cerr << "zelmaro: the results kept beside " << record_file_name() << " wait for the next save: " << reason
                  << '\n';
}

Phase record_result(int total_steps) {
    const int new_place = find_new_place(record_table, total_steps);
    if (new_place == 0) return Phase::MAIN_MENU;
    player_name = enter_name();
    if (replay_playing()) return Phase::RECORD_TABLE;   // a replay's name is checked, never saved
    // Another game may have saved since this one read the table: the result takes its place in
    // the table as the file holds it at the save. A lock held elsewhere past the wait keeps it
    // for the next save or start.
    const RecordEntry result{player_name, static_cast<double>(total_steps)};
    std::string reason, kept;
    bool lock_held = false;
    if (!save_with_pending(&result, LockWait::UP_TO_LIMIT, &reason, &lock_held)) {
        std::string detail;
        if (lock_held && keep_pending_result(record_file_name(), result, &kept, &detail)) {
            reason += "; the result is kept beside it and enters the table at the next save or start";
            detail = "the result is kept in " + kept;
        } else if (lock_held) {
            detail = "the result could not be kept beside it either: " + detail;
        }
        fatal_message("Cannot save " + record_file_name() + ": " + reason, detail);
    }
    reload_saved_records();
    return Phase::RECORD_TABLE;
}
