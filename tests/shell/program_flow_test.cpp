// The run as a whole: start-up from the record file, the ends by the menu and by a closed
// window, the new game's figures, and both fatal failures with their messages and exit status.
#include "shell/program_flow.h"

#include <filesystem>

#include "game/game_state.h"
#include "platform/backend.h"
#include "records/record_file.h"
#include "screen_probe.h"
#include "services/fatal_failure.h"
#include "services/input_clock.h"
#include "test_support.h"

static const std::string RECORD_MESSAGE = "Good file TOP10.TBL not found !!!";
static const std::string DISPLAY_MESSAGE = "Sorry, you must have SVGA graphics to play game ZELMARO";

class ProgramFlow : public FreshRun {
protected:
    void SetUp() override {
        FreshRun::SetUp();
        end_runs_after(60);
    }
    void install_default_table() {
        std::filesystem::copy_file(source_path("data/TOP10.TBL"), folder.path() / "TOP10.TBL");
    }
    ScratchFolder folder;
};

// The message alone at the top left of a cleared text screen, in white.
static void expect_text_screen_message(const std::string& message) {
    EXPECT_EQ(screen.mode, 0);
    EXPECT_EQ(text_row(1), message + std::string(80 - message.size(), ' '));
    for (size_t column = 0; column < message.size(); ++column)
        EXPECT_EQ(screen.text_colours[0][column], 15) << column + 1;
    for (int row = 2; row <= 25; ++row) EXPECT_EQ(text_row(row), std::string(80, ' ')) << row;
    EXPECT_EQ(cursor_row(), 2);
}

struct StartUpEnd {
    const char* name;
    std::vector<std::string> keys;   // after the key that ends the title; none: the window closes
};

class ProgramEnds : public ProgramFlow, public ::testing::WithParamInterface<StartUpEnd> {};

TEST_P(ProgramEnds, WithStatusZero) {
    install_default_table();
    headless_push_key("t");
    for (const std::string& key : GetParam().keys) headless_push_key(key);
    end_runs_after(30);   // the window is closed while the menu waits
    EXPECT_EQ(run_to_program_end(run_program), EXIT_NORMAL);
    EXPECT_EQ(screen.mode, 12);
    EXPECT_LT(run_seconds(), GetParam().keys.empty() ? 31 : 29);
    EXPECT_TRUE(record_table == parse_records(read_bytes("TOP10.TBL")));
}

INSTANTIATE_TEST_SUITE_P(
    Run, ProgramEnds,
    ::testing::Values(StartUpEnd{"EscapeInMenu", {KEY_ESCAPE}},
                      StartUpEnd{"ExitItem", {KEY_DOWN, KEY_DOWN, KEY_ENTER}},
                      StartUpEnd{"HelpThenEscape", {KEY_DOWN, KEY_ENTER, "a", "b", KEY_ESCAPE}},
                      StartUpEnd{"WindowClosed", {}}),
    name_field);

TEST_F(ProgramFlow, NewGameResetsTheGameFigures) {
    game_state.level = 3;
    game_state.mowers_left = -1;
    game_state.total_steps = 2150;
    EXPECT_EQ(start_new_game(), Phase::LEVEL_START);
    EXPECT_EQ(game_state.level, 1);
    EXPECT_EQ(game_state.mowers_left, 3);
    EXPECT_EQ(game_state.total_steps, 0);
}

TEST_F(ProgramFlow, MissingRecordFileStopsBeforeAnythingElse) {
    headless_push_key("x");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_to_program_end(run_program), EXIT_FATAL);
    const std::string detail = "zelmaro: " + (folder.path() / "TOP10.TBL").string() +
                               ": missing (start the game in the folder that holds it, or give --user-data or "
                               "--data-dir DIR for a folder of its own that gets the shipped table)\n";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), RECORD_MESSAGE + "\n" + detail)
        << "the message, then the path, the reason and a hint";
    expect_text_screen_message(RECORD_MESSAGE);
    EXPECT_FALSE(std::filesystem::exists("TOP10.TBL")) << "no table is made up";
}

TEST_F(ProgramFlow, ShortRecordFileIsTheRecordFailure) {
    std::string bytes = read_bytes(source_path("data/TOP10.TBL"));
    bytes.erase(bytes.rfind("\r\n", bytes.size() - 3) + 2);   // 19 lines: the last total is gone
    write_bytes("TOP10.TBL", bytes);
    headless_push_key("x");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_to_program_end(run_program), EXIT_FATAL);
    ::testing::internal::GetCapturedStderr();
    expect_text_screen_message(RECORD_MESSAGE);
}

static MachineState (*headless_state)() = nullptr;

// A window closed while the message waits for its key still ends the run as a failure.
TEST_F(ProgramFlow, ClosedWindowDuringMessageIsStillFailure) {
    headless_state = backend.machine_state;
    backend.machine_state = [] {   // a window's keyboard
        MachineState state = headless_state();
        state.keys_may_come = true;
        return state;
    };
    headless_request_quit();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_to_program_end(run_program), EXIT_FATAL);
    EXPECT_EQ(::testing::internal::GetCapturedStderr().substr(0, RECORD_MESSAGE.size() + 1), RECORD_MESSAGE + "\n");
}

// Where no key can come (no window, no script keys left), the message does not wait at all.
TEST_F(ProgramFlow, MessageWithNoKeyToComeEndsAtOnce) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_to_program_end([] { fatal_message("Cannot save TOP10.TBL: Permission denied"); }), EXIT_FATAL);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Cannot save TOP10.TBL: Permission denied\n");
    EXPECT_EQ(text_row(1).substr(0, 40), "Cannot save TOP10.TBL: Permission denied");
    EXPECT_EQ(run_seconds(), 0) << "not one poll for a key";
}

TEST_F(ProgramFlow, MessageStaysUntilAKey) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_to_program_end([] {
                  headless_push_key("x");
                  fatal_error(Failure::RECORD_FILE);
              }),
              EXIT_FATAL);
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(inkey().empty()) << "the key ended the message";
    EXPECT_FALSE(backend.machine_state().quit);
}

// In mode 12 the message is drawn over a cleared graphics screen, white at row 1, column 1.
TEST_F(ProgramFlow, DisplayFailureOnGraphicsScreen) {
    ASSERT_TRUE(set_screen_mode(12));
    fill_box(0, 0, 639, 479, 2);
    set_color(11);
    headless_push_key("x");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_to_program_end([] { fatal_error(Failure::DISPLAY); }), EXIT_FATAL);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), DISPLAY_MESSAGE + "\n");
    EXPECT_EQ(screen.mode, 12);
    EXPECT_TRUE(text_shows(1, 1, DISPLAY_MESSAGE, 15));
    EXPECT_EQ(point(8 * 56, 0), 0) << "the screen was cleared";
    EXPECT_EQ(point(320, 240), 0);
}

// A mode the display cannot show, asked for before anything was shown.
TEST_F(ProgramFlow, RefusedModeIsTheDisplayFailure) {
    headless_push_key("x");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_to_program_end([] { require_screen_mode(13); }), EXIT_FATAL);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), DISPLAY_MESSAGE + "\n");
    expect_text_screen_message(DISPLAY_MESSAGE);
}

TEST_F(ProgramFlow, EndProgramCarriesItsStatus) {
    EXPECT_EQ(run_to_program_end([] { end_program(); }), EXIT_NORMAL);
    EXPECT_EQ(run_to_program_end([] { end_program(EXIT_FATAL); }), EXIT_FATAL);
}
