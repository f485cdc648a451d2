// The cell and pixel rules of the field model: known cells, and the rounding of a computed
// position to its cell with ties to even.
#include "game/game_state.h"

#include <gtest/gtest.h>

#include "test_support.h"

struct CellCase {
    double x, y;
    int column, row;
};

class PixelToCell : public ::testing::TestWithParam<CellCase> {};

TEST_P(PixelToCell, RoundsTiesToEven) {
    EXPECT_EQ(pixel_to_column(GetParam().x), GetParam().column);
    EXPECT_EQ(pixel_to_row(GetParam().y), GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(Field, PixelToCell,
                         ::testing::Values(CellCase{320, 220, 16, 9},    // the mower's start
                                           CellCase{220, 200, 11, 8},    // the fixed stone
                                           CellCase{0, 40, 0, 0},        // the ring's corner
                                           CellCase{620, 460, 31, 21},   // the opposite corner
                                           CellCase{30, 50, 2, 0},       // 1.5 → 2, 0.5 → 0
                                           CellCase{50, 70, 2, 2},       // 2.5 → 2, 1.5 → 2
                                           CellCase{329.9, 229.9, 16, 9},
                                           CellCase{330.1, 230.1, 17, 10}),
                         [](const auto& info) {
                             return "At" + number_name(info.param.x) + "_" + number_name(info.param.y);
                         });

TEST(CellGeometry, CellsMapBackToTheirPixels) {
    for (int column = 0; column <= 31; ++column) EXPECT_EQ(pixel_to_column(column_to_pixel(column)), column);
    for (int row = 0; row <= 21; ++row) EXPECT_EQ(pixel_to_row(row_to_pixel(row)), row);
    EXPECT_EQ(column_to_pixel(1), 20);
    EXPECT_EQ(row_to_pixel(1), 60);
    EXPECT_EQ(row_to_pixel(20) + CELL_SIZE - 1, 459) << "the mowable field ends at pixel row 459";
}
