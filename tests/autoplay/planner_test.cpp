// The route planner on fields laid out by hand: its route covers every free cell without
// entering a stone or the edge ring, it tells a field attempt that can be completed from one
// that cannot and ends the latter soonest, and it detours to a barrel when the fuel calls for
// one, also where the field cannot be finished without it.
#include "autoplay/planner.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <ostream>
#include <utility>
#include <vector>

#include "game/mowing.h"
#include "test_support.h"

struct Stones {
    const char* name;
    std::vector<std::pair<int, int>> cells;   // besides the fixed stone at (11, 8)
    int column, row;                          // the mower's first cell
    Facing facing;
};

// A field of grass with these stones, and the mower's view of it at the start of an attempt.
static MowerView lay_out(FieldGrid& field, const Stones& stones) {
    field = FieldGrid{};
    field.cells[11][8][LAYER_CODE] = CELL_STONE;
    for (auto [column, row] : stones.cells) field.cells[column][row][LAYER_CODE] = CELL_STONE;
    MowerView view;
    view.column = stones.column;
    view.row = stones.row;
    view.facing = stones.facing;
    view.fuel = FUEL_CAP;
    view.cells_done = static_cast<int>(stones.cells.size());
    view.barrel_litres = 100;
    view.step_seconds = 5 / 18.2;
    view.clock_seconds = 43200;
    return view;
}

static bool on_field(int column, int row) { return column >= 1 && column <= 30 && row >= 1 && row <= 20; }

// One step as the game takes it: the cell left is charged, counted, its barrel taken and mown;
// the completing step makes no move. False once the field is complete.
static bool take_step(FieldGrid& field, MowerView& view, Facing facing) {
    int& code = field.cells[view.column][view.row][LAYER_CODE];
    view.fuel = std::min(view.fuel, FUEL_CAP);
    if (code == CELL_GRASS || code == CELL_BARREL_ON_GRASS) ++view.cells_done;
    if (code == CELL_GRASS) view.fuel -= GRASS_COST_LITRES;
    if (code == CELL_MOWN) view.fuel -= MOWN_COST_LITRES;
    if (code > CELL_STONE) view.fuel += view.barrel_litres;
    code = CELL_MOWN;
    if (view.cells_done >= CELLS_TO_MOW) return false;
    view.facing = facing;
    view.column += facing == Facing::LEFT ? -1 : facing == Facing::RIGHT ? 1 : 0;
    view.row += facing == Facing::UP ? -1 : facing == Facing::DOWN ? 1 : 0;
    view.clock_seconds += view.step_seconds;
    return true;
}

static void PrintTo(const Stones& stones, std::ostream* out) { *out << stones.name; }

class Route : public ::testing::TestWithParam<Stones> {};

// Steps as the game takes them: the cell left is mown and counted, then the mower moves.
TEST_P(Route, CoversEveryFreeCellAndEntersNoStoneNorRing) {
    static FieldGrid field;
    MowerView view = lay_out(field, GetParam());
    const int free_cells = CELLS_TO_MOW - view.cells_done;
    int steps = 0;
    for (;;) {
        ASSERT_LT(steps, STEP_LIMIT) << "the route does not end";
        if (!take_step(field, view, plan_step(field, view))) break;
        ++steps;
        ASSERT_TRUE(on_field(view.column, view.row)) << "onto the ring at step " << steps;
        ASSERT_NE(field.cells[view.column][view.row][LAYER_CODE], CELL_STONE)
            << "onto a stone at step " << steps;
    }
    for (int column = 1; column <= 30; ++column)
        for (int row = 1; row <= 20; ++row)
            EXPECT_NE(field.cells[column][row][LAYER_CODE], CELL_GRASS) << column << ", " << row;
    // Every free cell but the last takes a step; the rest are steps over mown cells.
    EXPECT_LE(steps, free_cells * 21 / 20) << steps << " steps for " << free_cells;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, Route,
    ::testing::Values(
        Stones{"OpenFieldFacingTheRing", {}, 1, 5, Facing::LEFT},
        Stones{"AHandfulOfStones", {{3, 3}, {20, 4}, {8, 15}, {25, 17}, {14, 11}, {29, 2}}, 16, 9,
               Facing::UP},
        // Dead ends: a pocket in the corner, a corridor along the top edge, a cell boxed in on
        // three sides next to the start.
        Stones{"PocketsAndCorridors",
               {{2, 1}, {2, 2}, {2, 3}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 2}, {15, 9}, {16, 8}, {16, 10},
                {30, 19}},
               16, 9, Facing::RIGHT},
        Stones{"AWallAcrossWithOneGap",
               {{20, 1}, {20, 2}, {20, 3}, {20, 4}, {20, 5}, {20, 6}, {20, 7}, {20, 8}, {20, 9}, {20, 11},
                {20, 12}, {20, 13}, {20, 14}, {20, 15}, {20, 16}, {20, 17}, {20, 18}, {20, 19}, {20, 20}},
               16, 9, Facing::DOWN}),
    name_field);

struct Attempt {
    const char* name;
    std::vector<std::pair<int, int>> stones;   // besides the fixed stone
    int stones_counted;                        // two stones on one cell count twice
    bool completable;
};

static void PrintTo(const Attempt& attempt, std::ostream* out) { *out << attempt.name; }

class Completable : public ::testing::TestWithParam<Attempt> {};

// From the start cell: no stone on it, and its region holds every cell still to count.
TEST_P(Completable, WhenTheStartCellsRegionHoldsTheCellsToCount) {
    static FieldGrid field;
    const Attempt& attempt = GetParam();
    lay_out(field, {"", attempt.stones, 16, 9, Facing::LEFT});
    EXPECT_EQ(attempt_completable(field, 16, 9, attempt.stones_counted), attempt.completable);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, Completable,
    ::testing::Values(Attempt{"OpenField", {}, 0, true}, Attempt{"StoneOnTheStartCell", {{16, 9}}, 1, false},
                      Attempt{"ACornerCellBoxedIn", {{2, 1}, {1, 2}}, 2, false},
                      // A third stone fell on one of the two: its count makes up for the boxed cell.
                      Attempt{"ABoxedCellWithinTheSlack", {{2, 1}, {1, 2}}, 3, true},
                      Attempt{"TheStartBoxedIn", {{15, 9}, {17, 9}, {16, 8}, {16, 10}}, 4, false}),
    name_field);

// A cell boxed in by stones cannot be mown, so the field cannot be completed: the mower drives to
// the nearest stone or ring cell, whose loss brings a new field soonest.
TEST(Planner, EndsAFieldItCannotCompleteOnTheNearestStoneOrRing) {
    static FieldGrid field;
    // From the start cell the fixed stone at (11, 8) is six steps away, the ring nine.
    for (Facing facing : {Facing::LEFT, Facing::RIGHT, Facing::UP, Facing::DOWN}) {
        MowerView view = lay_out(field, {"Boxed", {{2, 1}, {1, 2}}, 16, 9, facing});
        int steps = 0;
        while (on_field(view.column, view.row) && field.cells[view.column][view.row][LAYER_CODE] != CELL_STONE) {
            ASSERT_LT(steps, 30) << "the mower does not end the attempt";
            take_step(field, view, plan_step(field, view));
            ++steps;
        }
        EXPECT_EQ(steps, 6) << "facing " << static_cast<int>(facing);
    }
    MowerView view = lay_out(field, {"Boxed", {{2, 1}, {1, 2}}, 1, 5, Facing::DOWN});
    EXPECT_EQ(plan_step(field, view), Facing::LEFT) << "the ring is next to the mower";
}

// The mower stands in mown grass with a barrel on mown grass four cells to its right and the
// only grass left far to its left, along column 1.
class BarrelDetour : public ::testing::Test {
protected:
    void SetUp() override {
        view = lay_out(field, {"", {}, 10, 10, Facing::UP});
        for (int column = 2; column <= 30; ++column)
            for (int row = 1; row <= 20; ++row) field.cells[column][row][LAYER_CODE] = CELL_MOWN;
        field.cells[11][8][LAYER_CODE] = CELL_STONE;
        field.cells[14][10][LAYER_CODE] = CELL_BARREL_ON_MOWN;
        field.cells[14][10][LAYER_BARREL_TIME] = 43200;
        view.cells_done = CELLS_TO_MOW - 20;   // column 1
    }
    static inline FieldGrid field;
    MowerView view;
};

TEST_F(BarrelDetour, FetchesTheBarrelWhenTheFuelWouldNotLast) {
    view.fuel = 30;
    EXPECT_EQ(plan_step(field, view), Facing::RIGHT);
}

TEST_F(BarrelDetour, MowsOnWhenTheFuelLasts) {
    view.fuel = 300;
    EXPECT_EQ(plan_step(field, view), Facing::LEFT);
}

// The barrel is taken on arrival, before its cell is charged: leaving this cell and crossing the
// three mown cells before it take 8 litres, so 9 reach it and 8 do not.
TEST_F(BarrelDetour, FetchesABarrelTheLastLitresReach) {
    view.fuel = 9;
    EXPECT_EQ(plan_step(field, view), Facing::RIGHT);
    view.fuel = 8;
    EXPECT_NE(plan_step(field, view), Facing::RIGHT);
}

// Nineteen steps away, with fuel for the rest of the field but little to spare, the barrel is
// worth the trip while it is sure to stay most of the way, but not once it is old enough to go
// at any step's placement.
TEST_F(BarrelDetour, HeadsForAFreshBarrelButLetsAnOldOneGo) {
    for (int column = 2; column <= 5; ++column)
        for (int row = 1; row <= 20; ++row) field.cells[column][row][LAYER_CODE] = CELL_GRASS;
    view.cells_done = CELLS_TO_MOW - 100;   // columns 1 to 5
    view.column = 15;
    view.row = 1;
    view.fuel = 122;
    field.cells[14][10][LAYER_CODE] = CELL_MOWN;
    field.cells[15][20][LAYER_CODE] = CELL_BARREL_ON_MOWN;
    field.cells[15][20][LAYER_BARREL_TIME] = 43200;
    EXPECT_EQ(plan_step(field, view), Facing::DOWN);
    view.clock_seconds = 43204;
    EXPECT_EQ(plan_step(field, view), Facing::LEFT);
}

// Four single cells of grass up the mower's column, every other cell: the way over them takes
// eleven litres, far less than the tank holds, though four patches would each be a trip of
// their own to a rougher count.
TEST_F(BarrelDetour, MowsOnWhenTheCoveragesRouteTakesLessThanTheTank) {
    for (int row = 1; row <= 20; ++row) field.cells[1][row][LAYER_CODE] = CELL_MOWN;
    for (int row : {8, 6, 4, 2}) field.cells[10][row][LAYER_CODE] = CELL_GRASS;
    view.cells_done = CELLS_TO_MOW - 4;
    view.fuel = 40;
    EXPECT_EQ(plan_step(field, view), Facing::UP);
    view.fuel = 16;
    EXPECT_EQ(plan_step(field, view), Facing::RIGHT) << "with fuel for the way but no reserve";
}

// With the tank low the coverage heads right for the grass of column 12 rather than left for
// the cell at (2, 10), where no barrel comes. The barrel on mown grass on its way, four steps
// ahead, gives what the field lacks: the mower mows on, leaving the one two steps behind it.
TEST_F(BarrelDetour, CountsTheBarrelOnTheCoveragesWay) {
    for (int row = 1; row <= 20; ++row) {
        field.cells[1][row][LAYER_CODE] = CELL_MOWN;
        field.cells[12][row][LAYER_CODE] = CELL_GRASS;
    }
    field.cells[2][10][LAYER_CODE] = CELL_GRASS;
    field.cells[14][10][LAYER_CODE] = CELL_MOWN;
    for (int column : {3, 9}) {
        field.cells[column][10][LAYER_CODE] = CELL_BARREL_ON_MOWN;
        field.cells[column][10][LAYER_BARREL_TIME] = 43200;
    }
    view.cells_done = CELLS_TO_MOW - 21;
    view.column = 5;
    view.facing = Facing::RIGHT;
    view.fuel = 50;
    EXPECT_EQ(plan_step(field, view), Facing::RIGHT);
    field.cells[9][10][LAYER_CODE] = CELL_MOWN;
    EXPECT_EQ(plan_step(field, view), Facing::LEFT) << "without the barrel on the way";
}

// Nine mown cells from the grass of column 1 and its twenty cells take 38 litres, more than the
// tank holds: the field is finished only by way of the barrel four steps away.
TEST_F(BarrelDetour, FinishesAFieldThatNeedsTheBarrel) {
    view.fuel = 30;
    int steps = 0;
    for (;;) {
        ASSERT_LT(steps, 200) << "the route does not end";
        ASSERT_GT(view.fuel, 0) << "the tank ran dry at step " << steps;
        if (!take_step(field, view, plan_step(field, view))) break;
        ++steps;
    }
    EXPECT_EQ(field.cells[14][10][LAYER_CODE], CELL_MOWN) << "the barrel was taken";
}

// Two ways of grass lead round to a barrel at the top: on the left one cell wide, two steps
// longer; on the right along the border of a wide patch, which a way there would thin to a
// ragged edge. The mower takes the strip.
TEST(Planner, ReachesABarrelAlongAStripRatherThanAPatchsBorder) {
    static FieldGrid field;
    MowerView view = lay_out(field, {"", {}, 15, 20, Facing::UP});
    for (int column = 1; column <= 30; ++column)
        for (int row = 1; row <= 20; ++row) {
            const bool strip = column == 9 || (column >= 9 && column <= 20 && (row == 1 || row == 20));
            field.cells[column][row][LAYER_CODE] = strip || column >= 20 ? CELL_GRASS : CELL_MOWN;
        }
    field.cells[15][20][LAYER_CODE] = CELL_MOWN;
    field.cells[15][1][LAYER_CODE] = CELL_BARREL_ON_GRASS;
    field.cells[15][1][LAYER_BARREL_TIME] = 43200;
    int grass = 0;
    for (int column = 1; column <= 30; ++column)
        for (int row = 1; row <= 20; ++row) grass += field.cells[column][row][LAYER_CODE] != CELL_MOWN;
    view.cells_done = CELLS_TO_MOW - grass;
    view.fuel = 60;
    EXPECT_EQ(plan_step(field, view), Facing::LEFT);
}
