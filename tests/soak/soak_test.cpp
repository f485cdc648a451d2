// Long runs: the whole program played over and over on random keys, with its memory and the
// record file checked after every run, and saves killed at random moments, after each of which
// the record file must still load and hold either the old or the new table.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "screen_probe.h"
#include "game/game_state.h"
#include "platform/backend.h"
#include "records/record_file.h"
#include "records/record_save.h"
#include "services/input_clock.h"
#include "services/sound.h"
#include "shell/program_flow.h"
#include "test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// Bounds of the games soak: runs, real seconds, and virtual seconds of one run, after which the
// run is ended as a closed window ends it.
constexpr int SOAK_RUNS = 2000;
constexpr double SOAK_SECONDS = 30;
constexpr double RUN_SECONDS = 600;
// Runs before the memory is first measured, and the growth allowed after them.
constexpr int WARM_UP_RUNS = 10;
constexpr long MEMORY_SLACK_BYTES = 4L << 20;

// Bounds of the killed saves.
constexpr int KILLS = 300;
constexpr double KILL_SECONDS = 10;
constexpr int LONGEST_KILL_DELAY_US = 4000;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's quarantine holds freed memory back, so the resident size says nothing; its
// leak checker watches the same runs instead.
constexpr bool MEMORY_MEASURED = false;
#else
constexpr bool MEMORY_MEASURED = true;
#endif

double elapsed_seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long resident_bytes() {
    long pages_total = 0, pages_resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    if (std::fscanf(statm, "%ld %ld", &pages_total, &pages_resident) != 2) pages_resident = 0;
    std::fclose(statm);
    return pages_resident * sysconf(_SC_PAGESIZE);
}

// The random player: a key now and then, mostly arrows. Now and then it also mows the rest of
// the field for the player (all but one cell), so that games pass their fields, finish and put
// their results into the table rather than only ever losing mowers.
struct RandomPlayer {
    std::mt19937 random{20240611};
    double next_key_seconds = 0;
    bool at_game_start = false;   // the figures a new game starts with, before its first step
    int games = 0;
} player;

std::string random_key() {
    static const std::string KEYS[] = {KEY_UP,     KEY_DOWN,      KEY_LEFT,  KEY_RIGHT, KEY_UP,
                                       KEY_DOWN,   KEY_LEFT,      KEY_RIGHT, KEY_ENTER, KEY_ENTER,
                                       KEY_ESCAPE, KEY_BACKSPACE, KEY_PAUSE};
    const unsigned pick = player.random() % 16;
    if (pick < std::size(KEYS)) return KEYS[pick];
    return std::string(1, static_cast<char>(1 + player.random() % 255));   // any single byte
}

bool random_player_key(Input* key) {
    const double now = headless_run_seconds();
    if (now < player.next_key_seconds) return false;
    player.next_key_seconds = now + 0.02 + (player.random() % 600) / 1000.0;
    const bool at_game_start = game_state.level == 1 && game_state.mowers_left == 3 &&
                               game_state.steps == 0 && game_state.total_steps == 0;
    player.games += at_game_start && !player.at_game_start;
    player.at_game_start = at_game_start;
    if (player.random() % 40 == 0) game_state.cells_done = std::max(game_state.cells_done, 598);
    *key = random_key();
    return true;
}

MachineState (*headless_machine_state)() = nullptr;

MachineState run_time_is_up() {
    MachineState state = headless_machine_state();
    state.quit = state.quit || headless_run_seconds() >= RUN_SECONDS;
    return state;
}

// One run of the program on a fresh headless backend whose keys come from the random player;
// the exit status.
int play_one_run() {
    HeadlessOptions options;
    options.clock_start_seconds = player.random() % 86400;   // midnight passes now and then
    std::string error;
    EXPECT_TRUE(install_headless(options, &error)) << error;
    backend.poll_input = random_player_key;
    headless_machine_state = backend.machine_state;
    backend.machine_state = run_time_is_up;
    player.next_key_seconds = 0;
    screen = Screen{};
    reset_music_state();
    try {
        run_program();
    } catch (const ProgramEnd& end) {
        return end.exit_status;
    }
}

TEST(Soak, RandomGamesKeepMemoryAndTheRecordFile) {
    ScratchFolder folder;
    const std::string shipped = read_bytes(source_path("data/TOP10.TBL"));
    write_bytes("TOP10.TBL", shipped);
    std::string last_bytes = shipped;
    const Clock::time_point start = Clock::now();
    long baseline_bytes = 0;
    int runs = 0, saves = 0;
    for (; runs < SOAK_RUNS && elapsed_seconds(start) < SOAK_SECONDS; ++runs) {
        ASSERT_EQ(play_one_run(), EXIT_NORMAL) << "run " << runs;
        const std::string bytes = read_bytes("TOP10.TBL");
        const std::optional<RecordTable> table = parse_records(bytes);
        ASSERT_TRUE(table) << "run " << runs << " left a record file that does not load";
        ASSERT_EQ(format_records(*table), bytes) << "run " << runs << " left a file of another layout";
        saves += bytes != last_bytes;
        last_bytes = bytes;
        if (!MEMORY_MEASURED) continue;
        if (runs + 1 == WARM_UP_RUNS) baseline_bytes = resident_bytes();
        if (runs + 1 > WARM_UP_RUNS) {
            ASSERT_LE(resident_bytes(), baseline_bytes + MEMORY_SLACK_BYTES)
                << "run " << runs << ": memory grew from " << baseline_bytes << " bytes";
        }
    }
    std::printf("%d runs, %d games in %.1f s; %d runs saved a new table\n", runs, player.games,
                elapsed_seconds(start), saves);
    EXPECT_GT(saves, 0) << "no run reached the record entry, so the soak never saved";
}

// Two tables of different lengths, so a file mixed of both could not pass for either.
RecordTable table_named(const std::string& prefix, double first_total) {
    RecordTable table;
    for (int place = 0; place < RECORD_PLACES; ++place)
        table[place] = {prefix + std::to_string(place + 1), first_total + 10 * place};
    return table;
}

using KilledSave = FreshRun;

// A child saves the two tables in turn, without pause, until it is killed; after every kill the
// file must load and be one of the two tables, byte for byte.
TEST_F(KilledSave, LeavesTheOldOrTheNewTable) {
    ScratchFolder folder;
    const RecordTable old_table = table_named("OLD", 100), new_table = table_named("NEWER", 2000);
    const std::string old_bytes = format_records(old_table), new_bytes = format_records(new_table);
    write_bytes("TOP10.TBL", old_bytes);
    std::mt19937 random(7);
    const Clock::time_point start = Clock::now();
    int kills = 0, old_seen = 0, new_seen = 0;
    for (; kills < KILLS && elapsed_seconds(start) < KILL_SECONDS; ++kills) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int save = 0;; ++save) save_records(save % 2 == 0 ? new_table : old_table);
        }
        ::usleep(random() % LONGEST_KILL_DELAY_US);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself, status " << status;
        const std::string bytes = read_bytes("TOP10.TBL");
        ASSERT_TRUE(parse_records(bytes)) << "kill " << kills << " left a file that does not load";
        ASSERT_TRUE(bytes == old_bytes || bytes == new_bytes) << "kill " << kills << " left:\n" << bytes;
        old_seen += bytes == old_bytes;
        new_seen += bytes == new_bytes;
        int temporaries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            const std::string name = entry.path().filename();
            // A killed save may leave its temporary file, under a name of its own, which the
            // next save removes: one at most is ever there.
            temporaries += name.starts_with("TOP10.TBL.zelmaro-save-");
            ASSERT_TRUE(name == "TOP10.TBL" || name.starts_with("TOP10.TBL.zelmaro-save-")) << name;
        }
        ASSERT_LE(temporaries, 1) << "kill " << kills << ": the temporaries of killed saves stay";
    }
    std::printf("%d kills: %d left the old table, %d the new\n", kills, old_seen, new_seen);
    EXPECT_GT(old_seen, 0);
    EXPECT_GT(new_seen, 0);
}

}  // namespace
