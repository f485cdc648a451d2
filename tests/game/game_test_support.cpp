// Helpers of the game tests.
#include "game_test_support.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

#include "game/level_setup.h"
#include "common/cp866.h"
#include "services/input_clock.h"
#include "services/screen.h"
#include "services/sound.h"
#include "test_support.h"

// Works in ticks: the time is rounded up to a whole tick, then moved half a tick on. Taking off
// 1e-6 first absorbs floating-point error: a product of 29.0000000001 still gives tick 29, so
// 29.5, where a bare ceil would give 30.5.
double clock_for_tick_reading(double seconds) {
    return (std::ceil(seconds * TICKS_PER_SECOND - 1e-6) + 0.5) / TICKS_PER_SECOND;
}

void start_scripted_run(const std::vector<std::string>& lines, double clock_seconds) {
    // One file per process: ctest runs several test processes at once.
    const std::string path =
        ::testing::TempDir() + "game_test_script_" + std::to_string(getpid()) + ".txt";
    {
        // The inner block closes the stream, so the lines are flushed to disk before the install
        // reads them.
        std::ofstream script(path);
        for (const std::string& line : lines) script << line << '\n';
    }
    HeadlessOptions options;
    options.script_path = path;
    options.clock_start_seconds = clock_seconds;
    std::string error;
    const bool installed = install_headless(options, &error);
    std::remove(path.c_str());   // read whole at the install
    // A failed assertion returns from this helper only; the calling test runs on.
    ASSERT_TRUE(installed) << error;
    screen = Screen{};
    reset_music_state();
}

void start_attempt(int level) {
    ASSERT_TRUE(set_screen_mode(12));
    game_state.level = level;
    game_state.mowers_left = 3;
    game_state.total_steps = 0;
    game_state.field_steps.clear();
    // The figures must be set first, since start_level depends on them: with mowers_left at -1 it
    // returns GAME_OVER instead of PLAY.
    ASSERT_EQ(start_level(), Phase::PLAY);
}

// Changes codes only: cells_done keeps its value, so a test that relies on that count sets it
// itself.
void fill_field(int code) {
    for (int x = 0; x < GRID_COLUMNS; ++x)
        for (int y = 0; y < GRID_ROWS; ++y)
            cell_code(x, y) = x >= 1 && x <= 30 && y >= 1 && y <= 20 ? code : CELL_GRASS;
}

void put_mower(int column, int row) {
    game_state.mower_x = column_to_pixel(column);
    game_state.mower_y = row_to_pixel(row);
}

::testing::AssertionResult shows_text(int row, int column, const std::string& cp866_text, int colour) {
    // Printing the same text in the same colour over it changes no pixel exactly when it is there.
    static uint8_t before[sizeof screen.pixels];
    std::memcpy(before, screen.pixels, sizeof before);
    const int saved_colour = current_color(), saved_row = cursor_row(), saved_column = cursor_column();
    set_color(colour);
    locate(row, column);
    print_text(cp866_text);
    const bool same = std::memcmp(before, screen.pixels, sizeof before) == 0;
    // A mismatch has drawn over the picture, so pixels, colour and cursor are put back before
    // either return.
    std::memcpy(screen.pixels, before, sizeof before);
    set_color(saved_colour);
    locate(saved_row, saved_column);
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "row " << row << ", column " << column << " does not show \""
                                         << from_cp866(cp866_text) << "\" in colour " << colour;
}

// Takes in the ring too: after fill_field(CELL_MOWN) it finds 30 × 20 = 600 mown cells, and grass
// in the others.
int count_cells(int code) {
    int count = 0;
    for (int x = 0; x < GRID_COLUMNS; ++x)
        for (int y = 0; y < GRID_ROWS; ++y) count += cell_code(x, y) == code;
    return count;
}

std::vector<double> click_times() {
    std::vector<double> times;
    for (const HeadlessTone& tone : tone_log())
        if (tone.frequency_hz == 250) times.push_back(tone.start_seconds);
    return times;
}
