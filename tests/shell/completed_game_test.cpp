// A whole game's end: the passed third field hands over to the record entry, the table screen and
// the menu, with the table saved on the way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/game_state.h"
#include "game/level_setup.h"
#include "game/mower.h"
#include "records/record_display.h"
#include "records/record_file.h"
#include "records/record_insertion.h"
#include "screen_probe.h"
#include "shell/program_flow.h"
#include "test_support.h"

// The passed third field hands over to the entry: the field is set up one cell from completion
// through the game's own operations, and the name is typed by the script.
TEST(CompletedGame, EntersTheTableAndReturnsToTheMenu) {
    ScratchFolder folder;
    std::ofstream("script.txt") << "3.0 snapshot passed.png\n"
                                   "3.1 key space\n"
                                   "4.0 key text Ёж,ИК\n"
                                   "4.5 snapshot name.png\n"
                                   "4.6 key enter\n"
                                   "5.0 snapshot table.png\n"
                                   "5.1 key space\n"
                                   "9.0 quit\n";
    HeadlessOptions options;
    options.script_path = "script.txt";
    std::string error;
    ASSERT_TRUE(install_headless(options, &error)) << error;
    screen = Screen{};
    std::filesystem::copy_file(source_path("data/TOP10.TBL"), "TOP10.TBL");
    load_records();
    const RecordTable shipped = record_table;
    ASSERT_TRUE(set_screen_mode(12));
    start_new_game();
    game_state.level = 3;
    game_state.total_steps = 700 + 650;
    ASSERT_EQ(start_level(), Phase::PLAY);
    // Everything mown but the start cell, which the first step completes.
    for (int column = 1; column <= 30; ++column)
        for (int row = 1; row <= 20; ++row)
            if (cell_code(column, row) != CELL_STONE) cell_code(column, row) = CELL_MOWN;
    cell_code(pixel_to_column(START_X), pixel_to_row(START_Y)) = CELL_GRASS;
    game_state.cells_done = 598;
    game_state.steps = 800;

    EXPECT_EQ(place_mower(), Phase::RECORD_ENTRY);
    EXPECT_EQ(game_state.level, 4);
    EXPECT_EQ(game_state.total_steps, 2150);
    EXPECT_EQ(record_result(game_state.total_steps), Phase::RECORD_TABLE);
    EXPECT_EQ(show_record_table(), Phase::MAIN_MENU);
    EXPECT_LT(run_seconds(), 9) << "every wait ended on its key";

    const RecordTable expected = insert_result(shipped, 1, to_cp866("Ёж,ИК"), 2150);
    EXPECT_TRUE(record_table == expected);
    EXPECT_EQ(read_bytes("TOP10.TBL"), format_records(expected));
    EXPECT_EQ(read_bytes("TOP10.TBL").substr(0, 17), "\"" + to_cp866("Ёж,ИК") + "\"\r\n 2150 \r\n");
    for (const char* snapshot : {"passed.png", "name.png", "table.png"}) EXPECT_TRUE(std::filesystem::exists(snapshot));
    if (const char* keep = std::getenv("ZELMARO_KEEP_SNAPSHOTS"))
        for (const char* snapshot : {"passed.png", "name.png", "table.png"})
            std::filesystem::copy_file(snapshot, std::filesystem::path(keep) / snapshot,
                                       std::filesystem::copy_options::overwrite_existing);
}
