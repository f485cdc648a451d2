// The world table server's pieces: the world clock and a game's timing, the world name, the
// verifying process and its verdict, the rate limit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "server/rate_limit.h"
#include "server/verifier_process.h"
#include "server/world_clock.h"
#include "common/world_name.h"
#include "services/replay_file.h"

// Checks how a recorded game is judged before it can enter the world table: its clock readings,
// its timing against a session, its player's name and the outcome of replaying it. The functions
// ending in _fault answer with text, and an empty string means accepted, so most tests compare
// exact wording. replay_of_a_minute feeds the timing tests with a parsed replay; fake_game writes
// a script that run_verifier starts as the game, and verification_fault then turns the finished
// run into a verdict. Times are passed in as plain milliseconds, so the clock and rate limit tests
// never wait.
constexpr int64_t DAY_START_MS = 1798761600000;   // a midnight UTC

TEST(WorldClock, TicksAndMomentsAcrossMidnight) {
    EXPECT_EQ(world_ticks(DAY_START_MS), 0);
    // The clock runs at 18.2 ticks a second and only whole ticks count, so one second gives 18.
    EXPECT_EQ(world_ticks(DAY_START_MS + 1000), 18);
    EXPECT_EQ(world_ticks(DAY_START_MS - 1), TICKS_PER_DAY - 1);
    // A reading just before midnight, read just after it, stood for the day before.
    EXPECT_NEAR(moment_of_ticks(TICKS_PER_DAY - 18, DAY_START_MS + 500), DAY_START_MS - 989, 1);
    // The other way round: 18 ticks (989 ms) read half a second before midnight belong to the day
    // about to begin.
    EXPECT_NEAR(moment_of_ticks(18, DAY_START_MS - 500), DAY_START_MS + 989, 1);
}

TEST(WorldClock, SessionReadingsFrom10sBeforeTo2sAfter) {
    // One hour is exactly 65520 ticks, so no rounding blurs the limits below and none of the small
    // offsets crosses midnight.
    const int64_t now = DAY_START_MS + 3600000;
    const int64_t ticks = world_ticks(now);
    const struct {
        int64_t offset_ticks;
        bool acceptable;
    } cases[] = {{0, true}, {-180, true}, {-183, false}, {36, true}, {38, false}, {TICKS_PER_DAY, false}};
    // At 18.2 ticks a second, -180 is 9.9 s early and passes, -183 is 10.05 s and does not; 36 is
    // 1.98 s late and passes, 38 is 2.09 s and does not. A whole day added names the same time of
    // day but is refused: readings outside the day are not wrapped round.
    for (const auto& c : cases)
        EXPECT_EQ(session_reading_fault(ticks + c.offset_ticks, now).empty(), c.acceptable) << c.offset_ticks;
    EXPECT_NE(session_reading_fault(-1, now), "");
}

// A replay from the clock reading `start`: 182 rounds of three steps of 2 ticks (1092 ticks, 60 s)
// to its result, then `name_window` as the items after it.
static Replay replay_of_a_minute(uint64_t start, const std::string& name_window = "") {
    std::string text = "zelmaro-replay 2 program 1.1 language ru\n";
    for (int place = 1; place <= 10; ++place) text += "place " + std::to_string(place) + " 5000 =%8F\n";
    text += "clock " + std::to_string(start) + "\n0k%0D 3,3,4t2*182\n";
    text += "result finished level 4 lost 0 steps 1,1,1 total 3 readings 1821\n" + name_window;
    Replay replay;
    std::string error;
    // ASSERT_TRUE would not compile here, since it returns without a value; after a failure the
    // test goes on with whatever replay was parsed.
    EXPECT_TRUE(parse_replay(text, &replay, &error)) << error;
    return replay;
}

TEST(WorldClock, ReplayTimingAgainstSessionAndArrival) {
    const Replay replay = replay_of_a_minute(1000);
    const ReplayClock clock = read_replay_clock(replay);
    EXPECT_EQ(clock.first_ticks, 1000);
    EXPECT_EQ(clock.last_ticks, 1000 + 1092);
    const WorldSession session{1000, DAY_START_MS};
    // 1092 ticks at 18.2 a second are 60 s, counted from the session's moment. The reading 1000
    // need not match that moment's time of day: only the distance from the first reading matters.
    const int64_t ended = DAY_START_MS + 60000;
    const struct {
        WorldSession session;
        int64_t arrived_ms;
        std::string fault;
    } cases[] = {
        {session, ended, ""},
        {session, ended - 2000, ""},
        {session, ended + 30000, ""},
        {session, ended - 2100, "the replay's clock runs 2 s past the moment it was sent"},
        {session, ended + 95000, "sent 95 s after the game ended"},
        {{1001, DAY_START_MS}, ended, "the replay starts at the clock reading 1000, its session at 1001"},
    };
    // An arrival 2 s before the computed end is still accepted and one 2.1 s before it is not; 30
    // s after it is accepted, 95 s is not.
    for (const auto& c : cases) EXPECT_EQ(world_timing_fault(replay, c.session, c.arrived_ms), c.fault);
}

TEST(WorldClock, TheNameWindowsClockCountsToo) {
    // Ten seconds in the name window, then the name's Enter.
    const Replay replay = replay_of_a_minute(1000, "5t182 3k%0D\nname =A\n");
    EXPECT_EQ(read_replay_clock(replay).last_ticks, 1000 + 1092 + 182);
    // The clock ends 70 s after the session opened, but the replay arrives after 60 s, hence the
    // 10 s.
    EXPECT_EQ(world_timing_fault(replay, {1000, DAY_START_MS}, DAY_START_MS + 60000),
              "the replay's clock runs 10 s past the moment it was sent");
}

TEST(WorldClock, StepsInPlayOf2sAtTheMost) {
    // 2 s are 36.4 ticks: two readings 2 s apart may be 37 whole ticks apart.
    for (const int64_t ticks : {0, 1, 36, 37}) EXPECT_EQ(play_step_fault(ticks), "") << ticks;
    EXPECT_EQ(play_step_fault(38), "the clock jumps 2.1 s between two readings in play, more than 2 s");
    EXPECT_EQ(play_step_fault(60), "the clock jumps 3.3 s between two readings in play, more than 2 s");
}

TEST(WorldName, Alphabet) {
    const struct {
        const char* name;
        bool valid;
    } cases[] = {{"Автомат", true}, {"Bob 2", true}, {"ЁжиК!?", true}, {"12345678", true}, {"123456789", false},
                 {"", false}, {"   ", false}, {"a\tb", false}, {"☺", false}, {"╬", false}, {"日本", false},
                 {"\xff", false}, {"<b>&\"", true}};
    // Length is counted in characters, not bytes: the seven Cyrillic letters take 14 bytes in
    // UTF-8 and pass, while nine digits fail. Spaces are allowed within a name but cannot make up
    // all of it.
    for (const auto& c : cases) EXPECT_EQ(world_name_fault(c.name).empty(), c.valid) << c.name;
}

// A stand-in for the game: a shell script in a temporary folder.
static std::string fake_game(const std::string& body) {
    // The process id keeps test programs running side by side apart. Within one process each call
    // reuses the same path, so a script must be finished with before the next is written.
    const std::string path = (std::filesystem::temp_directory_path() / ("fake-zelmaro-" + std::to_string(getpid()))).string();
    // The temporary stream closes at the end of this statement. Linux refuses to execute a file
    // still open for writing.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

// The script does the checking itself: its tests are chained with &&, so a wrong argument, an
// extra file (even a hidden one) or any input leaves a non-zero exit status and no verdict lines.
TEST(VerifierProcess, RunsInAnEmptyFolderWithNoInput) {
    const std::string game = fake_game(
        "[ \"$1 $2\" = '--verify game.replay' ] && [ \"$(ls -A)\" = game.replay ] && [ \"$(cat)\" = '' ] &&"
        " echo 'finished: 3 fields passed' && echo 'the result is the one recorded' &&"
        " echo \"the clock's longest step in play: 3 ticks\"");
    const VerifierRun run = run_verifier(game, "a replay\n", {});
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(verification_fault(run), "");
    EXPECT_EQ(longest_play_step(run), 3);
    std::filesystem::remove(game);
}

// The limits are processor seconds, bytes of memory and seconds of real time, in that order. A
// sleep uses no processor time, so only the last can stop it; the busy loop spends its one
// processor second long before its 20 real ones.
TEST(VerifierProcess, HangsCrashesAndGrowthAreRejected) {
    const struct {
        const char* body;
        VerifierLimits limits;
        const char* fault;
    } cases[] = {
        {"exec sleep 30", {10, 1 << 30, 1}, "the verification did not end in time"},
        {"while :; do :; done", {1, 1 << 30, 20}, "the verification ran out of processor time"},
        {"kill -SEGV $$", {}, "the verification crashed (signal 11)"},
        {"exec head -c 2000000 /dev/zero > big", {}, "the verification wrote more than any check may"},
        {"echo 'zelmaro: the replay game.replay: line 3: not an item: \"x\"' >&2; exit 2", {},
         "line 3: not an item: \"x\""},
        {"echo 'finished: 3 fields passed, 0 mowers lost, steps 648 655 708, total 2011';"
         "echo 'differs from the recorded result: total 2011, recorded 1998'; exit 3",
         {}, "the replay does not come to its result: total 2011, recorded 1998"},
        {"echo 'finished: 3 fields passed, 0 mowers lost, steps 648 655 708, total 2011';"
         "echo 'the result is the one recorded'; echo 'differs from the recorded name: typed =A, recorded =B'; exit 3",
         {}, "the replay does not type the name it records: typed =A, recorded =B"},
        {"echo 'finished: 3 fields passed, 0 mowers lost, steps 648 655 708, total 2011';"
         "echo 'the result is the one recorded'", {}, "the verification does not tell the clock's steps in play"},
        {"echo 'finished: 3 fields passed, 0 mowers lost, steps 648 655 708, total 2011';"
         "echo 'the result is the one recorded'; echo \"the clock's longest step in play: 3 tick\"", {},
         "the verification does not tell the clock's steps in play"},
        {"echo 'finished: 3 fields passed'; echo 'differs from the recorded result: total 2011, recorded 1998';"
         "echo \"the clock's longest step in play: 1 tick\"; exit 0", {}, "the verification failed with status 0"},
        {"exit 0", {}, "the verification failed with status 0"},
    };
    for (const auto& c : cases) {
        const std::string game = fake_game(c.body);
        // Exit status 0 alone is not enough: the output must also confirm the recorded result and
        // give the longest step in the expected form, which "3 tick" is not.
        EXPECT_EQ(verification_fault(run_verifier(game, "x\n", c.limits)), c.fault) << c.body;
        std::filesystem::remove(game);
    }
    // A program that cannot be started gives status 127, as in a shell, and so ends as an ordinary
    // rejection.
    EXPECT_EQ(verification_fault(run_verifier("/nonexistent/zelmaro", "x\n", {})), "the verification failed with status 127");
}

TEST(VerifierProcess, MemoryIsLimited) {
    const std::string game = fake_game("exec awk 'BEGIN { s = \"x\"; while (1) s = s s }'");
    // The string doubles each round, so it passes 256 MB after about 28 rounds, well within the
    // time limits; a timeout here would mean that memory was not what stopped it.
    const VerifierRun run = run_verifier(game, "x\n", {10, 256 << 20, 20});
    EXPECT_FALSE(run.timed_out);
    EXPECT_NE(verification_fault(run).find("memory"), std::string::npos) << verification_fault(run);
    std::filesystem::remove(game);
}

TEST(RateLimit, ThirtyAMinuteAndThenTheWait) {
    RateLimit limit(30);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(limit.charge("192.0.2.1", 1000 + i * 1000), 0) << i;
    // The request made at 1000 leaves the minute at 61000, so the wait from 31000 is 30 s. This
    // refused request is not counted itself, or the one at 61001 would still find 30 in its
    // minute.
    EXPECT_EQ(limit.charge("192.0.2.1", 31000), 30);
    EXPECT_EQ(limit.charge("192.0.2.2", 31000), 0);   // another address has its own count
    EXPECT_EQ(limit.charge("192.0.2.1", 61001), 0);   // the first request left the minute
}
