// Fuel barrels: where they may lie, their age in whole seconds (across midnight too), the
// scan that removes them, the repainted ground and the picture.
#include <gtest/gtest.h>

#include <cmath>

#include "game/barrels.h"
#include "game/game_state.h"
#include "game_test_support.h"
#include "platform/backend.h"
#include "services/input_clock.h"
#include "services/screen.h"
#include "test_support.h"

namespace {

// Stones everywhere a barrel may lie except on cell (x, y) of mown grass.
void leave_one_free_cell(int x, int y) {
    // The order matters: fill_field writes columns 1 to 30 of rows 1 to 20, the chosen cell with
    // them, so the mown cell has to be set after it.
    fill_field(CELL_STONE);
    cell_code(x, y) = CELL_MOWN;
}

// Takes a clock time, not a timer() reading, so callers convert with clock_for_tick_reading first
// and add a day when the reading has passed midnight.
void let_clock_reach(double clock_seconds) { backend.wait_until(clock_seconds); }

// A scanned_at below placed_at means the scan comes on the next day.
struct AgeCase {
    double placed_at;    // timer() reading at the placement
    double scanned_at;   // timer() reading at the scan
    bool removed;
};

class BarrelAge : public ::testing::TestWithParam<AgeCase> {};

// The age is the difference of the two readings' whole seconds, not the time that really passed:
// 100.9 to 104.0 is 104 - 100 = 4 and the barrel goes, while 100.0 to 103.9 is 103 - 100 = 3 and
// it stays, though it lay there longer.
TEST_P(BarrelAge, GoesAtAScanOnceItsWholeSecondAgeIsFour) {
    const AgeCase& c = GetParam();
    start_fresh_run(clock_for_tick_reading(c.placed_at));
    // Guards the test itself: the clock is set a little past the wanted tick, and that must not
    // carry the reading into the next whole second, or the ages in the table would no longer hold.
    ASSERT_EQ(std::floor(timer()), std::floor(c.placed_at));
    ASSERT_TRUE(set_screen_mode(12));
    // With a single cell left, the barrel has to land on (7, 12), whatever cell would be picked
    // otherwise.
    leave_one_free_cell(7, 12);
    place_barrel();
    ASSERT_EQ(cell_code(7, 12), CELL_BARREL_ON_MOWN);
    // timer() starts again at midnight but the clock runs on. For 86399.5 and 3.1 a day is added,
    // so the wait ends about 3.6 s after the placement, and the whole-second age is 3 + 86400 -
    // 86399 = 4.
    let_clock_reach(clock_for_tick_reading(c.scanned_at) + (c.scanned_at < c.placed_at ? SECONDS_PER_DAY : 0));
    ASSERT_EQ(std::floor(timer()), std::floor(c.scanned_at));
    expire_barrels();
    EXPECT_EQ(cell_code(7, 12), c.removed ? CELL_MOWN : CELL_BARREL_ON_MOWN);
}

INSTANTIATE_TEST_SUITE_P(Ages, BarrelAge,
                         ::testing::Values(AgeCase{100.9, 104.0, true},     // 3.1 s, whole seconds 4
                                           AgeCase{100.0, 103.9, false},    // 3.9 s, whole seconds 3
                                           AgeCase{100.0, 104.0, true},
                                           AgeCase{86399.5, 3.1, true},     // across midnight: 4
                                           AgeCase{86398.5, 1.0, false}),   // across midnight: 3
                         [](const auto& info) {
                             return "Placed" + number_name(info.param.placed_at) + "_Scanned" +
                                    number_name(info.param.scanned_at);
                         });

TEST(PlaceBarrel, LiesOnlyOnGrassOrMownCellsOfColumns3To27AndRows2To20) {
    start_fresh_run();
    ASSERT_TRUE(set_screen_mode(12));
    fill_field(CELL_GRASS);
    // Stones on every odd column of row 10 put forbidden cells in the middle of the allowed area,
    // not just around it.
    for (int x = 1; x <= 30; x += 2) cell_code(x, 10) = CELL_STONE;
    // Columns 3 to 27 by rows 2 to 20 make 475 cells, 13 of them stones here, so 462 are free and
    // 300 barrels fit.
    for (int n = 0; n < 300; ++n) place_barrel();   // the clock stands still: none goes
    int barrels = 0;
    for (int x = 0; x < GRID_COLUMNS; ++x)
        for (int y = 0; y < GRID_ROWS; ++y) {
            // Relies on the order of the cell codes: the barrel codes lie above CELL_STONE, the
            // plain grounds do not.
            if (cell_code(x, y) <= CELL_STONE) continue;
            ++barrels;
            EXPECT_TRUE(x >= 3 && x <= 27 && y >= 2 && y <= 20) << x << "," << y;
            EXPECT_EQ(cell_code(x, y), CELL_BARREL_ON_GRASS);
        }
    EXPECT_EQ(barrels, 300) << "one new barrel per placement, never two on a cell";
    for (int x = 1; x <= 30; x += 2) EXPECT_EQ(cell_code(x, 10), CELL_STONE);
}

TEST(ExpireBarrels, RemovesEveryOldBarrelAndKeepsTheNewOne) {
    start_fresh_run(clock_for_tick_reading(500));
    ASSERT_TRUE(set_screen_mode(12));
    fill_field(CELL_GRASS);
    // These barrels are set straight into the grid, so both the code and the time layer have to be
    // written; the scan takes the age from the latter.
    for (int x : {4, 9, 20}) {
        cell_code(x, 6) = CELL_BARREL_ON_GRASS;
        field_grid.cells[x][6][LAYER_BARREL_TIME] = 500;
    }
    cell_code(21, 6) = CELL_BARREL_ON_GRASS;
    field_grid.cells[21][6][LAYER_BARREL_TIME] = 503;
    let_clock_reach(clock_for_tick_reading(504));
    // No call to expire_barrels here: the placement itself has to bring the scan. At 504 the
    // barrels of 500 are 4 seconds old and go, the one of 503 is 1 second old and stays.
    place_barrel();
    EXPECT_EQ(count_cells(CELL_BARREL_ON_GRASS), 2) << "the barrel of 503 and the new one";
    EXPECT_EQ(cell_code(21, 6), CELL_BARREL_ON_GRASS);
    for (int x : {4, 9, 20}) EXPECT_EQ(cell_code(x, 6), CELL_GRASS);
}

struct RemoveCase {
    const char* name;
    int code;
    int ground_code;
    int colour;
};

class RemoveBarrel : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(RemoveBarrel, RepaintsTheCellWithoutItsTopRowAndLeftColumn) {
    const RemoveCase& c = GetParam();
    start_fresh_run();
    ASSERT_TRUE(set_screen_mode(12));
    // Colour 14 is neither ground's colour, so each pixel that the removal leaves alone can be
    // told from one it repaints.
    fill_box(0, 0, 639, 479, 14);
    cell_code(8, 8) = c.code;
    // Cell (8, 8) begins at pixel (160, 200), from 20 * 8 and 20 * 8 + 40; the barrel is drawn 10
    // pixels right of that corner and 3 below it.
    draw_barrel(170, 203);
    remove_barrel(8, 8);
    EXPECT_EQ(cell_code(8, 8), c.ground_code);
    for (int y = 201; y <= 219; ++y)
        for (int x = 161; x <= 179; ++x) ASSERT_EQ(point(x, y), c.colour) << x << "," << y;
    // The left column, the top row and the first column of the next cell must keep the 14.
    EXPECT_EQ(point(160, 210), 14);
    EXPECT_EQ(point(170, 200), 14);
    EXPECT_EQ(point(180, 210), 14);
}

INSTANTIATE_TEST_SUITE_P(Grounds, RemoveBarrel,
                         ::testing::Values(RemoveCase{"OnMown", CELL_BARREL_ON_MOWN, CELL_MOWN, 8},
                                           RemoveCase{"OnGrass", CELL_BARREL_ON_GRASS, CELL_GRASS, 2}),
                         name_field);

TEST(DrawBarrel, LightRedTopRedBodyWhiteOutlineInsideTheCell) {
    start_fresh_run();
    ASSERT_TRUE(set_screen_mode(12));
    fill_box(160, 200, 179, 219, 2);
    draw_barrel(170, 203);
    EXPECT_EQ(point(170, 203), 12);
    EXPECT_EQ(point(170, 214), 4);
    EXPECT_EQ(point(162, 208), 15);   // left side
    EXPECT_EQ(point(178, 208), 15);   // right side
    EXPECT_EQ(point(179, 203), 15);   // the rim reaches 9 pixels out
    // remove_barrel leaves this column and row unpainted, so a barrel pixel here would stay on the
    // screen after the barrel is gone.
    for (int y = 200; y <= 219; ++y) EXPECT_EQ(point(160, y), 2) << "nothing in the left column, " << y;
    for (int x = 160; x <= 179; ++x) EXPECT_EQ(point(x, 200), 2) << "nothing in the top row, " << x;
}

}  // namespace
