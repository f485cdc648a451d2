// A finished game's result: qualification and place, the table it makes, the name window's
// typing rules, and the entry with its save.
#include "records/record_insertion.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "screen_probe.h"
#include "records/record_file.h"
#include "services/input_clock.h"
#include "services/program_end.h"
#include "test_support.h"

// A table of these totals from place 1, every later place empty.
static RecordTable table_of(std::initializer_list<double> totals) {
    // A fresh table holds ten empty places, which is what stays after the last total given. The
    // totals must come in ascending order, best first, and number at most ten, because nothing
    // here sorts or bounds them.
    RecordTable table;
    int place = 0;
    for (double total : totals) {
        // Names count from 1 like the places, so FULL runs from N1 with 100 to N10 with 1200, and
        // a test can tell by its name where an entry has moved.
        table[place] = {"N" + std::to_string(place + 1), total};
        ++place;
    }
    return table;
}

// One ranking question: the table before the game, the game's total and the place expected for it.
// Fewer steps rank higher.
struct PlaceCase {
    const char* name;
    RecordTable table;
    double total_steps;
    int new_place;   // 0: the result does not enter
};

class NewPlace : public ::testing::TestWithParam<PlaceCase> {};

// The search only ranks and changes no table, so every case can share the constant FULL.
TEST_P(NewPlace, IsFoundFromPlaceNineUp) {
    EXPECT_EQ(find_new_place(GetParam().table, GetParam().total_steps), GetParam().new_place);
}

// Steps of 100 leave room for a result between two places, and the wider gap from 900 to 1200 lets
// 1199 and 1150 beat place 10 without beating place 9.
static const RecordTable FULL = table_of({100, 200, 300, 400, 500, 600, 700, 800, 900, 1200});

// A result must be strictly below a place's total to take it, so equal totals keep the earlier
// player on top: 950 against 900, 950, 950, 1200 passes both 950s and lands on place 4. By the
// same rule 1200 against FULL stays out while 1199 enters, and a total equal to EMPTY_TOTAL cannot
// take even an empty place.
INSTANTIATE_TEST_SUITE_P(
    Records, NewPlace,
    ::testing::Values(PlaceCase{"EqualTotalGoesBelow", table_of({900, 950, 950, 1200}), 950, 4},
                      PlaceCase{"AllEmptyTakesPlaceOne", table_of({}), 4999, 1},
                      PlaceCase{"EqualToPlaceTenStaysOut", FULL, 1200, 0},
                      PlaceCase{"WorseThanPlaceTenStaysOut", FULL, 1500, 0},
                      PlaceCase{"JustBelowPlaceTenEnters", FULL, 1199, 10},
                      PlaceCase{"BetweenPlacesEightAndNine", FULL, 850, 9},
                      PlaceCase{"EqualToPlaceOneGoesSecond", FULL, 100, 2},
                      PlaceCase{"BelowPlaceOneIsFirst", FULL, 99, 1},
                      PlaceCase{"ZeroStepsIsFirst", FULL, 0, 1},
                      PlaceCase{"EmptyPlaceTenEqualToEmpty", table_of({100}), EMPTY_TOTAL, 0}),
    name_field);

// Inserting 350 at place 4 moves 400 to 900 down by one and drops the 1200. The two ends are
// checked as well: at place 10 nothing is left to shift, and at place 1 the old first entry must
// turn up second.
TEST(InsertResult, ShiftsPlacesDownAndDropsPlaceTen) {
    const RecordTable table = insert_result(FULL, 4, "NEW", 350);
    const double totals[] = {100, 200, 300, 350, 400, 500, 600, 700, 800, 900};
    for (int place = 1; place <= 10; ++place) EXPECT_EQ(table[place - 1].record_steps, totals[place - 1]);
    EXPECT_EQ(table[3].record_name, "NEW");
    EXPECT_EQ(table[4].record_name, "N4");
    EXPECT_EQ(insert_result(FULL, 10, "LAST", 1100)[9], (RecordEntry{"LAST", 1100}));
    EXPECT_EQ(insert_result(FULL, 1, "TOP", 1)[1], FULL[0]);
}

// The typing rules, from keys waiting in the buffer to the name and what stays in the buffer.
struct TypingCase {
    const char* name;
    // One string for each key press. Extended keys are longer than one character, so the keys
    // cannot be given as one run of text.
    std::vector<std::string> keys;
    std::string player_name;   // code page 866
    std::string left_over;     // the key still waiting afterwards, "" for none
};

class Typing : public ::testing::TestWithParam<TypingCase> {
protected:
    void SetUp() override {
        start_fresh_run();
        end_runs_after(60);
        ASSERT_TRUE(set_screen_mode(12));
    }
};

// The keys are pushed before the window opens, so this also holds enter_name to using keys typed
// ahead. It must take no key past the one that ends the name; the next inkey shows what it left.
// The quit check makes sure that the name ended by its own rules and not because the run was
// stopped.
TEST_P(Typing, GivesName) {
    for (const std::string& key : GetParam().keys) headless_push_key(key);
    EXPECT_EQ(enter_name(), GetParam().player_name);
    EXPECT_EQ(inkey(), GetParam().left_over);
    EXPECT_FALSE(backend.machine_state().quit);
}

// Code page 866 has one byte per letter, so substr(i, 1) yields one whole key.
static const std::string CYRILLIC = to_cp866("Жёлудь");

// The limit counts the characters the name holds, not the presses. In BackspaceGivesBackAKey, 1
// and 2 are typed, 2 is removed, and 3 to 9 bring the name to eight characters, so 9 ends it and 0
// stays waiting. Without a backspace the eighth key ends it and an Enter after it is left over.
// The extended key beginning with a zero byte needs its explicit length, or the string would stop
// before it began.
INSTANTIATE_TEST_SUITE_P(
    Records, Typing,
    ::testing::Values(
        TypingCase{"EnterAtOnceIsNoName", {KEY_ENTER}, "No Name", ""},
        TypingCase{"BackspaceOnEmpty", {KEY_BACKSPACE, KEY_BACKSPACE, "a", KEY_ENTER}, "a", ""},
        TypingCase{"BackspaceDropsLast", {"a", "b", KEY_BACKSPACE, "c", KEY_ENTER}, "ac", ""},
        TypingCase{"EighthKeyEnds", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, "12345678", "9"},
        TypingCase{"BackspaceThenEightStillEnds",
                   {KEY_BACKSPACE, "1", "2", "3", "4", "5", "6", "7", "8", KEY_ENTER},
                   "12345678",
                   KEY_ENTER},
        TypingCase{"BackspaceGivesBackAKey", {"1", "2", KEY_BACKSPACE, "3", "4", "5", "6", "7", "8", "9", "0"},
                   "13456789", "0"},
        TypingCase{"EscapeIgnored", {KEY_ESCAPE, "a", KEY_ESCAPE, KEY_ENTER}, "a", ""},
        TypingCase{"ExtendedKeysIgnored",
                   {KEY_LEFT, KEY_UP, std::string("\0;", 2), "a", "b", "c", "d", "e", "f", "g", "h"},
                   "abcdefgh",
                   ""},
        TypingCase{"ControlCharactersIgnored", {"\t", "\x01", "\x7f", "\"", "x", "\x1a", KEY_ENTER}, "x", ""},
        TypingCase{"OnlyIgnoredKeysIsNoName", {"\t", KEY_DOWN, KEY_ENTER}, "No Name", ""},
        TypingCase{"CyrillicAndPunctuation",
                   {CYRILLIC.substr(0, 1), CYRILLIC.substr(1, 1), ",", " ", CYRILLIC.substr(2, 1), KEY_ENTER},
                   CYRILLIC.substr(0, 2) + ", " + CYRILLIC.substr(2, 1),
                   ""},
        TypingCase{"LeadingBlankKept", {" ", "A", KEY_ENTER}, " A", ""},
        TypingCase{"HighestCodeTaken", {"\xff", KEY_ENTER}, "\xff", ""}),
    name_field);

// A pad player's typing: keys and buttons as they come, to the name and what stays waiting.
struct PadTypingCase {
    const char* name;
    std::vector<Input> inputs;
    std::string player_name;   // code page 866
    std::string left_over;     // the key still waiting afterwards, "" for none
};

static void push_inputs(const std::vector<Input>& inputs) {
    // Keys and buttons go in one at a time in the order given, since the mixed cases depend on a
    // key arriving between two buttons.
    for (const Input& input : inputs) {
        if (const PadButton* button = std::get_if<PadButton>(&input)) headless_push_button(*button);
        else headless_push_key(std::get<std::string>(input));
    }
}

class PadTyping : public ::testing::TestWithParam<PadTypingCase> {
protected:
    void SetUp() override {
        start_fresh_run();
        end_runs_after(60);
        ASSERT_TRUE(set_screen_mode(12));
    }
};

// Same contract as for typed keys: the name ends at START, Enter or the eighth letter, and input
// after that stays waiting.
TEST_P(PadTyping, GivesName) {
    push_inputs(GetParam().inputs);
    EXPECT_EQ(enter_name(), GetParam().player_name);
    EXPECT_EQ(inkey(), GetParam().left_over);
}

constexpr PadButton UP = PadButton::UP, DOWN = PadButton::DOWN, LEFT = PadButton::LEFT,
                    RIGHT = PadButton::RIGHT, A = PadButton::A, B = PadButton::B,
                    START = PadButton::START, BACK = PadButton::BACK;

// The inputs of the parts one after the other.
static std::vector<Input> join(std::initializer_list<std::vector<Input>> parts) {
    std::vector<Input> inputs;
    for (const std::vector<Input>& part : parts) inputs.insert(inputs.end(), part.begin(), part.end());
    return inputs;
}

// Parentheses are needed here: they ask for n copies of the button.
static std::vector<Input> presses(int n, PadButton button) { return std::vector<Input>(n, button); }

// The first UP, DOWN, RIGHT or A only brings up the candidate A, so the cases spend one press on
// that before they count. The candidates form a ring of 69: A to Z at 0 to 25, Cyrillic from 26 to
// 57, digits from 58 to 67, the blank at 68. Hence 26 steps up give the first Cyrillic letter, 12
// down give 69 - 12 = 57, the last one, and 2 down give 67, the digit 9.
INSTANTIATE_TEST_SUITE_P(
    Records, PadTyping,
    ::testing::Values(
        PadTypingCase{"FirstButtonOnlyShowsA", {A, A, START}, "A", ""},
        PadTypingCase{"RightTakesToo", {RIGHT, RIGHT, START}, "A", ""},
        PadTypingCase{"UpIsTheNextLetter", {UP, UP, UP, A, START}, "C", ""},
        PadTypingCase{"DownFromAWrapsToTheBlank", {DOWN, DOWN, A, UP, A, START}, " B", ""},
        PadTypingCase{"CyrillicAfterZ", join({{UP}, presses(26, UP), {A, START}}), to_cp866("А"), ""},
        PadTypingCase{"YaBeforeTheDigits", join({{UP}, presses(12, DOWN), {A, START}}), to_cp866("Я"), ""},
        PadTypingCase{"DigitsBeforeTheBlank", join({{UP}, presses(2, DOWN), {RIGHT, START}}), "9", ""},
        PadTypingCase{"AllTheWayRound", join({{UP}, presses(69, UP), {A, START}}), "A", ""},
        PadTypingCase{"EveryPlaceStartsAtA", {UP, UP, A, A, START}, "BA", ""},
        PadTypingCase{"BTakesBack", {UP, A, UP, A, B, A, START}, "AA", ""},
        PadTypingCase{"LeftTakesBack", {UP, A, LEFT, LEFT, UP, A, START}, "B", ""},
        PadTypingCase{"BackIgnored", {BACK, UP, BACK, A, START}, "A", ""},
        PadTypingCase{"StartAtOnceIsNoName", {START}, "No Name", ""},
        PadTypingCase{"EighthLetterEnds", join({{UP}, presses(8, A), {std::string("x")}}), "AAAAAAAA", "x"},
        PadTypingCase{"KeysAndButtonsTogether", {std::string("x"), UP, UP, A, KEY_BACKSPACE, std::string("y"), A, KEY_ENTER},
                      "xyA", ""}),
    name_field);

class NameWindow : public FreshRun {
protected:
    void SetUp() override {
        FreshRun::SetUp();
        end_runs_after(60);
        ASSERT_TRUE(set_screen_mode(12));
        // A ground colour that the window does not use at the probed points shows where the window
        // stops.
        fill_box(0, 0, 639, 479, 2);   // the last field
    }
};

TEST_F(NameWindow, DrawnOverTheFieldWithPromptsAndName) {
    // The name grows to "A", shrinks to nothing and ends as "Bc", so the field is redrawn after a
    // deletion too.
    push_keys({"A", KEY_BACKSPACE, "B", "c", KEY_ENTER});
    EXPECT_EQ(enter_name(), "Bc");
    EXPECT_EQ(point(188, 195), 8);
    EXPECT_EQ(point(461, 282), 8);
    EXPECT_EQ(point(187, 195), 2) << "nothing outside the window";
    EXPECT_EQ(point(189, 196), 15);
    EXPECT_EQ(point(190, 197), 0);
    EXPECT_EQ(point(191, 198), 7) << "the grey fill";
    EXPECT_EQ(point(458, 279), 7);
    EXPECT_EQ(point(231, 207), 15);
    EXPECT_EQ(point(230, 206), 0);
    EXPECT_EQ(point(279, 255), 15);
    EXPECT_EQ(point(278, 254), 0);
    EXPECT_EQ(point(232, 208), 8) << "inside the prompt frames the dark grey stays";
    EXPECT_EQ(point(280, 256), 8);
    EXPECT_TRUE(text_shows(14, 33, to_cp866(" Введите Ваше имя "), 15));
    EXPECT_TRUE(text_shows(15, 30, to_cp866(" (не более 8-и символов) "), 15));
    EXPECT_TRUE(text_shows(17, 37, "Bc      ", NAME_COLOUR)) << "the blanks wiped the longer name";
    EXPECT_EQ(current_color(), NAME_COLOUR);
}

TEST_F(NameWindow, FieldStaysEmptyUntilAKeyIsTaken) {
    // Neither Escape nor an arrow key counts as taken, and Enter on an empty name ends the entry
    // before the field is printed.
    push_keys({KEY_ESCAPE, KEY_LEFT, KEY_ENTER});
    enter_name();
    // This pixel lies in the field's first character cell, column 37 of row 17. Printed blanks
    // would have turned it from dark grey 8 to black 0.
    EXPECT_EQ(point(8 * 36 + 3, 16 * 16 + 8), 8) << "no blanks were printed into the field";
}

// The candidate's cell: its glyph in the candidate colour above a line of that colour.
static bool candidate_shows(int column, unsigned char code) {
    // Compares all 128 pixels of the cell. Columns and rows count from 1, hence the - 1 in the
    // pixel position. The font's highest bit is the leftmost pixel, and the bottom line is lit
    // across the full width whatever the glyph has there. Unlit pixels must be black.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool lit = y == 15 || FONT_8X16[code][y] & (0x80 >> x);
            if (point(8 * (column - 1) + x, 16 * (NAME_ROW - 1) + y) != (lit ? CANDIDATE_COLOUR : 0)) return false;
        }
    return true;
}

// The screen as the entry leaves it when the run ends after these buttons.
static void enter_name_until_the_run_ends(const std::vector<Input>& inputs) {
    // None of the inputs passed here ends a name, so enter_name goes on waiting until the run is
    // ended. Its closing redraw never happens and the candidate is still on the screen to be
    // probed.
    push_inputs(inputs);
    end_runs_after(1);
    run_to_program_end([] { enter_name(); });
}

TEST_F(NameWindow, CandidateStandsMarkedAtTheCursor) {
    // UP shows A and A takes it; the next place starts at A again, so UP and A take B; the last
    // two UPs step from A over B to C, which is shown but not taken.
    enter_name_until_the_run_ends({UP, A, UP, A, UP, UP});
    EXPECT_TRUE(text_shows(NAME_ROW, NAME_COLUMN, "AB", NAME_COLOUR));
    EXPECT_TRUE(candidate_shows(NAME_COLUMN + 2, 'C'));
    EXPECT_TRUE(text_shows(NAME_ROW, NAME_COLUMN + 3, "     ", NAME_COLOUR));
    EXPECT_EQ(current_color(), NAME_COLOUR);
}

TEST_F(NameWindow, BlankCandidateShowsByItsLine) {
    // The first DOWN shows A, the second wraps to the blank. A blank has no lit glyph pixels, so
    // only its line marks it.
    enter_name_until_the_run_ends({DOWN, DOWN});
    EXPECT_TRUE(candidate_shows(NAME_COLUMN, ' '));
}

TEST_F(NameWindow, TakenBackLetterMakesRoomForTheCandidate) {
    // After "AB" the B button removes the second letter, and the candidate moves back into that
    // cell, starting from A.
    enter_name_until_the_run_ends({UP, A, UP, A, B});
    EXPECT_TRUE(text_shows(NAME_ROW, NAME_COLUMN, "A", NAME_COLOUR));
    EXPECT_TRUE(candidate_shows(NAME_COLUMN + 1, 'A'));
    EXPECT_TRUE(text_shows(NAME_ROW, NAME_COLUMN + 2, "      ", NAME_COLOUR));
}

TEST_F(NameWindow, CandidateGoesWhenTheNameEnds) {
    // START ends the name without taking the candidate B that stands after the A, and its cell
    // must be blank again.
    push_inputs({UP, A, UP, START});
    EXPECT_EQ(enter_name(), "A");
    EXPECT_TRUE(text_shows(NAME_ROW, NAME_COLUMN, "A       ", NAME_COLOUR));
}

TEST_F(NameWindow, NoCandidateAfterTheEighthLetter) {
    push_inputs({UP, A, A, A, A, A, A, A, A});
    EXPECT_EQ(enter_name(), "AAAAAAAA");
    EXPECT_TRUE(text_shows(NAME_ROW, NAME_COLUMN, "AAAAAAAA", NAME_COLOUR));
    // First pixel column of the cell after the eighth letter, on its bottom line, where a ninth
    // candidate would have drawn its line.
    EXPECT_EQ(point(8 * (NAME_COLUMN + 7), 16 * NAME_ROW - 1), 8) << "the field's ground after the name";
}

// The game's total each case hands to the entry.
static int total_steps = 0;

// The file before and after a result: the save writes the new table and the table is read back.
class RecordEntryPhase : public FreshRun {
protected:
    void SetUp() override {
        FreshRun::SetUp();
        end_runs_after(60);
        ASSERT_TRUE(set_screen_mode(12));
        // The file is written first and then loaded, so record_table and the file agree at the
        // start of each case.
        write_bytes("TOP10.TBL", format_records(FULL));
        load_records();
    }
    ScratchFolder folder;
};

TEST_F(RecordEntryPhase, NotQualifyingLeavesFileAlone) {
    // The time stamp is compared along with the bytes, because rewriting the same table would
    // leave the bytes equal.
    const auto written = std::filesystem::last_write_time("TOP10.TBL");
    total_steps = 1200;
    push_keys({"x"});
    EXPECT_EQ(record_result(total_steps), Phase::MAIN_MENU);
    EXPECT_EQ(read_bytes("TOP10.TBL"), format_records(FULL));
    EXPECT_EQ(std::filesystem::last_write_time("TOP10.TBL"), written);
    EXPECT_EQ(inkey(), "x") << "no name window took a key";
    // The point lies inside the rectangle that the name window would cover.
    EXPECT_EQ(point(300, 240), 0) << "nothing was drawn";
}

TEST_F(RecordEntryPhase, QualifyingResultIsSavedAndReadBack) {
    total_steps = 350;
    push_keys({"A", ",", "B", KEY_ENTER});
    EXPECT_EQ(record_result(total_steps), Phase::RECORD_TABLE);
    // 350 falls between 300 at place 3 and 400 at place 4. The comma makes the writer put the name
    // in quotes; without them the reader would cut it at the comma.
    const RecordTable expected = insert_result(FULL, 4, "A,B", 350);
    EXPECT_EQ(read_bytes("TOP10.TBL"), format_records(expected));
    EXPECT_TRUE(record_table == expected) << "the table in memory came from the file";
    EXPECT_NE(read_bytes("TOP10.TBL").find("\r\n\"A,B\"\r\n 350 \r\n"), std::string::npos);
}

// Names the entry takes come back from the file as typed.
TEST_F(RecordEntryPhase, TypedNamesRoundTrip) {
    const std::vector<std::vector<std::string>> typings = {
        {",", ",", KEY_ENTER}, {" ", " ", "x", KEY_ENTER}, {CYRILLIC.substr(0, 1), ",", " ", KEY_ENTER}};
    // Totals 90, 80 and 70 each beat the current place 1, so each new entry is found at index 0,
    // and after three of them N1 has moved to index 3.
    double total = 90;
    for (const auto& keys : typings) {
        for (const std::string& key : keys) headless_push_key(key);
        total_steps = static_cast<int>(total);
        ASSERT_EQ(record_result(total_steps), Phase::RECORD_TABLE);
        std::string typed;
        for (const std::string& key : keys)
            if (key != KEY_ENTER) typed += key;
        EXPECT_EQ(record_table[0].record_name, typed);
        EXPECT_EQ(record_table[0].record_steps, total);
        total -= 10;
    }
    EXPECT_EQ(record_table[3].record_name, "N1");
}

// Two games that read the same table finish one after the other: the later result goes into the
// table the earlier one left, at the place it takes there, or nowhere when it no longer ranks.
TEST_F(RecordEntryPhase, TwoGamesOfOneTableBothKeepTheirResults) {
    const RecordTable read_at_start = record_table;
    total_steps = 350;
    push_keys({"A", KEY_ENTER});
    ASSERT_EQ(record_result(total_steps), Phase::RECORD_TABLE);
    // Puts back the table from before the first save, as a second game would hold it that had
    // loaded the file earlier. The file itself already contains A.
    record_table = read_at_start;
    total_steps = 360;   // place 4 of the table it read, place 5 of the file now
    push_keys({"B", KEY_ENTER});
    ASSERT_EQ(record_result(total_steps), Phase::RECORD_TABLE);
    const RecordTable both = insert_result(insert_result(FULL, 4, "A", 350), 5, "B", 360);
    EXPECT_EQ(read_bytes("TOP10.TBL"), format_records(both));
    EXPECT_TRUE(record_table == both);

    // The two inserts pushed out 1200 and then 900. The old table in memory still ends in 1200, so
    // 1150 qualifies there and the name is asked for, but the file's table no longer has a place
    // for it.
    record_table = read_at_start;
    total_steps = 1150;   // beat place 10 of the table it read, 1200, but not the 900 now there
    push_keys({"C", KEY_ENTER});
    EXPECT_EQ(record_result(total_steps), Phase::RECORD_TABLE);
    EXPECT_EQ(read_bytes("TOP10.TBL"), format_records(both)) << "no result of the others was pushed out";
}

// A save that finds the file locked by another waits, then works on the table the other left in
// its place: here the other is this test, holding the lock while it puts a new table in place.
TEST_F(RecordEntryPhase, SaveWaitsForTheLockAndReadsTheNewFile) {
    const int held = ::open("TOP10.TBL", O_RDONLY);
    // flock works on the open file and not on its name, and a descriptor opened for reading is
    // enough to hold it exclusively.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    total_steps = 360;
    push_keys({"B", KEY_ENTER});
    // Empties the output buffers before the fork, so that the child does not inherit text it could
    // print a second time.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // A forked child shares the parent's lock through its copy of the descriptor. If it kept that
    // copy open, the parent's close would not release the lock and the child would wait on itself.
    // The alarm ends a child that hangs, and _exit keeps it from running the parent's remaining
    // tests and clean-up.
    if (child == 0) {
        ::close(held);   // the lock stays with the parent's descriptor
        ::alarm(20);
        ::_exit(run_to_program_end([] {
                    // Any end of the program other than the normal one after the save becomes exit
                    // status 1. total_steps is a static, so the lambda needs no capture.
                    record_result(total_steps);
                    end_program(EXIT_NORMAL);
                }) == EXIT_NORMAL
                    ? 0
                    : 1);
    }
    ::usleep(200 * 1000);   // time for the child to reach the lock; the outcome does not depend on it
    // The new table is written under another name and renamed over the old one, so the name now
    // leads to a different file than the one locked. A save that went on with the file it had
    // waited for would miss A's 350.
    write_bytes("other.tbl", format_records(insert_result(FULL, 4, "A", 350)));
    std::filesystem::rename("other.tbl", "TOP10.TBL");
    ::close(held);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by its alarm did not exit by itself, so a hang fails here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The child's memory still held FULL, where 360 takes place 4. Place 5 in the file shows that
    // it ranked the result again in the table it found after the wait.
    EXPECT_EQ(read_bytes("TOP10.TBL"), format_records(insert_result(insert_result(FULL, 4, "A", 350), 5, "B", 360)));
}
