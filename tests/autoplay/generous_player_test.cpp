// The generous player looks ahead on the game's own field and random sequence, so it must leave
// both as the game left them; and its tank runs dry only where barrels must fill it.
#include "autoplay/generous_player.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/game_state.h"
#include "game/level_setup.h"
#include "game/mowing.h"
#include "services/input_clock.h"

TEST(GenerousPlayer, LeavesTheFieldAndTheRandomSequenceAsTheGameLeftThem) {
    reset_field_grid();
    lay_stones(3, [] { return 43210.0; });
    randomize(12.5);
    rnd();
    const FieldGrid laid = field_grid;
    const RandomState before = random_state_now();
    generous_player_keeps_fuel(3, game_state.cells_done, 786432);
    EXPECT_EQ(std::memcmp(&laid, &field_grid, sizeof laid), 0);
    const double next = rnd();
    restore_random_state(before);
    EXPECT_EQ(rnd(), next) << "the game's next random number is the one it would have drawn";
}

// 100 litres at a litre a step: a field with at most 100 cells to count needs no barrel.
TEST(GenerousPlayer, KeepsFuelWhereTheTankAloneReaches) {
    reset_field_grid();
    for (long long placed : {0LL, 786432LL, 1500000LL})
        EXPECT_TRUE(generous_player_keeps_fuel(1, CELLS_TO_MOW - 100, placed)) << placed;
}
