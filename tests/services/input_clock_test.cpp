// Keyboard, clock, waits and random numbers over the headless backend's virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "services/input_clock.h"
#include "services/screen.h"
#include "test_support.h"

using InputTest = FreshRun;

constexpr double TICK = 1 / 18.2;

TEST_F(InputTest, InkeyWithNoKeyReturnsEmptyAfterOneMillisecond) {
    EXPECT_EQ(inkey(), "");
    EXPECT_NEAR(run_seconds(), 0.001, 1e-9);
    EXPECT_EQ(inkey(), "");
    EXPECT_NEAR(run_seconds(), 0.002, 1e-9);
}

TEST_F(InputTest, InkeyReturnsKeysOldestFirstWithExtendedKeysAsTwoCharacters) {
    push_keys({"a", KEY_UP, KEY_ESCAPE, std::string("\0;", 2)});
    std::string up = inkey() == "a" ? inkey() : "";
    ASSERT_EQ(up.size(), 2u);
    EXPECT_EQ(up[0], '\0');
    EXPECT_EQ(up[1], 'H');
    EXPECT_EQ(inkey(), "\x1b");
    EXPECT_EQ(inkey(), std::string("\0;", 2));
    EXPECT_EQ(inkey(), "");
}

// The pad's map, button by button across what is shown. "" types nothing: B and Back in the
// main menu, and the buttons the name entry turns into letters itself.
TEST(PadKey, ButtonsTypeTheirKeysByWhatIsShown) {
    const Showing showings[] = {Showing::NOTHING_SPECIAL, Showing::PLAY_RUNNING, Showing::PLAY_HELD,
                                Showing::MAIN_MENU, Showing::NAME_ENTRY};
    const std::string ESC = KEY_ESCAPE, ENT = KEY_ENTER, BS = KEY_BACKSPACE, PAUSE = KEY_PAUSE;
    struct Row {
        PadButton button;
        std::string keys[std::size(showings)];   // in the order of showings
    };
    const Row map[] = {
        {PadButton::UP, {KEY_UP, KEY_UP, KEY_UP, KEY_UP, ""}},
        {PadButton::DOWN, {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, ""}},
        {PadButton::LEFT, {KEY_LEFT, KEY_LEFT, KEY_LEFT, KEY_LEFT, BS}},
        {PadButton::RIGHT, {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, ""}},
        {PadButton::A, {ENT, ENT, ENT, ENT, ""}},
        {PadButton::B, {ESC, ESC, ESC, "", BS}},
        {PadButton::BACK, {ESC, ESC, ESC, "", ESC}},
        {PadButton::START, {ENT, PAUSE, PAUSE, ENT, ENT}},
    };
    for (const Row& row : map)
        for (size_t i = 0; i < std::size(showings); ++i)
            EXPECT_EQ(pad_key(row.button, showings[i]), row.keys[i])
                << "showing " << static_cast<int>(showings[i]) << ", button " << static_cast<int>(row.button);
}

// A button that types no key reads as no key, and comes as it is to the screen that asks for
// buttons; a button that types one comes as its key.
TEST_F(InputTest, AButtonWithoutAKeyComesAsItIs) {
    set_showing(Showing::MAIN_MENU);
    headless_push_button(PadButton::B);
    headless_push_button(PadButton::BACK);
    headless_push_button(PadButton::DOWN);
    EXPECT_EQ(inkey(), "");
    EXPECT_EQ(std::get<PadButton>(inkey_or_button()), PadButton::BACK);
    EXPECT_EQ(std::get<std::string>(inkey_or_button()), KEY_DOWN);
    set_showing(Showing::NOTHING_SPECIAL);
}

// A changed context is a changed frame: the backend is handed it at the next wait.
TEST_F(InputTest, AChangedContextIsHandedOverAtTheNextWait) {
    static Context shown;
    backend.present = [](const Frame& frame) { shown = frame.context; };
    screen.changed = false;
    set_showing(Showing::MAIN_MENU);
    set_notice("waiting for the table");
    inkey();
    EXPECT_EQ(shown, (Context{Showing::MAIN_MENU, "waiting for the table"}));
    set_showing(Showing::NOTHING_SPECIAL);
    set_notice("");
    inkey();
    EXPECT_EQ(shown, Context{});
}

TEST_F(InputTest, WaitForKeyTakesExactlyOneKey) {
    push_keys({"x", "y"});
    wait_for_key();
    EXPECT_EQ(inkey(), "y");
}

TEST_F(InputTest, ClosedWindowEndsTheProgramFromInkeyAndWaits) {
    headless_request_quit();
    EXPECT_EQ(run_to_program_end([] { inkey(); }), 0);
    EXPECT_EQ(run_to_program_end([] { wait_for_key(); }), 0);
    EXPECT_EQ(run_to_program_end([] { delay(1); }), 0);
}

// The level start's pause: 1.6 s is 29 ticks.
TEST_F(InputTest, DelayCountsWholeTicks) {
    double start = timer();
    delay(1.6);
    EXPECT_NEAR(timer() - start, 29 * TICK, 1e-9);
    EXPECT_NEAR(run_seconds(), 29 * TICK, 1e-6);
}

// Started 0.03 s into a tick, a one-tick delay ends at the next tick, 0.025 s later.
TEST_F(InputTest, DelayEndsWhenTheTickCountReachesItsTarget) {
    start_fresh_run(43200.03);
    delay(TICK);
    EXPECT_NEAR(run_seconds(), TICK - 0.03, 1e-6);
    double before = run_seconds();
    delay(0);
    delay(-1);
    delay(0.02);   // rounds to no tick
    EXPECT_EQ(run_seconds(), before);
}

TEST_F(InputTest, TimerHasTickResolution) {
    start_fresh_run(43200.05);
    EXPECT_DOUBLE_EQ(timer(), 43200);
    for (int i = 0; i < 5; ++i) inkey();   // 43200.055 is past the tick at 43200.0549
    EXPECT_DOUBLE_EQ(timer(), 43200 + TICK);
}

TEST_F(InputTest, TimerStartsAgainFromZeroAtMidnight) {
    start_fresh_run(86399.99);
    double before = timer();
    EXPECT_NEAR(before, 1572479 * TICK, 1e-6);
    delay(3 * TICK);
    EXPECT_NEAR(timer(), 2 * TICK, 1e-6);
    EXPECT_NEAR(seconds_since(before), 3 * TICK, 1e-6);
}

TEST_F(InputTest, SecondsSinceCountsFromAnEarlierReading) {
    double before = timer();
    delay(1);
    EXPECT_NEAR(seconds_since(before), 18 * TICK, 1e-9);
}

// What each poll let the backend wait for: the clock reading to wake at, or infinity for the
// next event alone. The headless clock still moves on by a poll's cost.
static std::vector<double> wakes;
static void (*headless_idle)(double);
static void recording_idle(double next_tick_seconds) {
    wakes.push_back(next_tick_seconds);
    headless_idle(next_tick_seconds);
}

// A pass of the main menu's loop: its mark drawn again, then a poll.
static std::string menu_pass(int mark_colour = 11) {
    draw_box(255, 140, 384, 163, mark_colour);
    return inkey();
}

// The main menu reads no clock: once its picture is shown and a poll found no key, its wait
// lasts until the next event. A clock read, a typist, a changed picture, a key just found or a
// loop that draws on somewhere else each wakes the next wait at the next tick.
TEST_F(InputTest, AWaitForAKeyAloneLastsUntilTheNextEvent) {
    ASSERT_TRUE(set_screen_mode(12));
    headless_idle = backend.idle;
    backend.idle = recording_idle;
    wakes.clear();
    const double tick = std::floor(backend.clock_seconds() * 18.2 + 1) / 18.2;
    menu_pass();   // the picture drawn: shown first
    menu_pass();
    menu_pass();
    timer();
    menu_pass();
    set_typist([] {});
    menu_pass();
    set_typist(nullptr);
    menu_pass();
    menu_pass(15);   // the mark in another colour
    menu_pass(15);
    push_keys({"x", "y"});
    EXPECT_EQ(menu_pass(15), "x");
    EXPECT_EQ(menu_pass(15), "y");   // after a key, a poll looks for the next at once
    EXPECT_EQ(menu_pass(15), "");
    for (int row = 300; row < 303; ++row) {   // black drawn on black, a row further each pass
        draw_line(0, row, 639, row, 0);
        inkey();
    }
    const std::vector<bool> until_an_event = {false, true, true, false, false, true, false, true, true, false,
                                              false, false, false, false};
    ASSERT_EQ(wakes.size(), until_an_event.size());
    for (size_t i = 0; i < wakes.size(); ++i) {
        EXPECT_EQ(std::isinf(wakes[i]), until_an_event[i]) << "poll " << i;
        if (!until_an_event[i]) EXPECT_NEAR(wakes[i], tick, 0.06) << "poll " << i << " wakes at the next tick";
    }
    EXPECT_NEAR(run_seconds(), 0.014, 1e-9) << "the virtual clock still moves on by a poll's cost";
}

TEST(RandomTest, NumbersLieInTheUnitIntervalAndSpreadEvenly) {
    randomize(43200.5);
    int bins[10] = {};
    for (int i = 0; i < 10000; ++i) {
        double x = rnd();
        ASSERT_GE(x, 0);
        ASSERT_LT(x, 1);
        ++bins[static_cast<int>(x * 10)];
    }
    for (int count : bins) {
        EXPECT_GT(count, 900);
        EXPECT_LT(count, 1100);
    }
}

TEST(RandomTest, ZeroRepeatsTheLastNumber) {
    double x = rnd(1);
    EXPECT_EQ(rnd(0), x);
    EXPECT_EQ(rnd(0), x);
    EXPECT_NE(rnd(1), x);
}

TEST(RandomTest, SameSeedGivesTheSameSequence) {
    auto sequence = [](double seed) {
        randomize(seed);
        std::vector<double> numbers;
        for (int i = 0; i < 20; ++i) numbers.push_back(rnd());
        return numbers;
    };
    EXPECT_EQ(sequence(43200.0549), sequence(43200.0549));
    EXPECT_NE(sequence(43200.0549), sequence(43200.1099));   // seeds one tick apart
    std::set<double> firsts;
    for (int tick = 0; tick < 100; ++tick) firsts.insert(sequence(43200 + tick * TICK)[0]);
    EXPECT_EQ(firsts.size(), 100u);
}

TEST(RandomTest, NegativeArgumentRestartsTheSequence) {
    double first = rnd(-7);
    double second = rnd();
    EXPECT_EQ(rnd(-7), first);
    EXPECT_EQ(rnd(), second);
    EXPECT_NE(rnd(-8), first);
}

// The clock with a world link: the server's time of day as the fake link tells it, the
// machine's (headless, virtual) clock beside it.
class WorldClockTest : public FreshRun {
protected:
    static inline double server_seconds = 0;
    void SetUp() override {
        start_fresh_run(43200);
        server_seconds = 3600;   // an hour past midnight on the server
        world_link.server_time = [](double* seconds) {
            *seconds = server_seconds;
            return true;
        };
    }
    void TearDown() override {
        // Back to the machine's own clock for the tests that follow.
        set_world_clock(WorldClock::BETWEEN_GAMES);
        server_seconds = backend.clock_seconds();
        timer();
        world_link = WorldLink{};
    }
};

TEST_F(WorldClockTest, BetweenGamesTheClockReadsTheServersTime) {
    EXPECT_NEAR(timer(), 3600, TICK);
    server_seconds = 3700;
    EXPECT_NEAR(timer(), 3700, TICK);
}

// A world game's clock runs on by the machine's; the server's time moves it only forward and
// only while play is held. Any other game keeps its clock as it started.
TEST_F(WorldClockTest, AGamesClockFollowsTheServerOnlyAsItsKindAllows) {
    struct Case {
        WorldClock clock;
        Showing showing;
        double server_jump;
        double moved;   // how far the clock moves at the next reading
    };
    const Case cases[] = {
        {WorldClock::WORLD_GAME, Showing::PLAY_RUNNING, 5, 0},
        {WorldClock::WORLD_GAME, Showing::PLAY_HELD, 5, 5},
        {WorldClock::WORLD_GAME, Showing::PLAY_HELD, -5, 0},
        {WorldClock::OTHER_GAME, Showing::PLAY_HELD, 5, 0},
        {WorldClock::BETWEEN_GAMES, Showing::NOTHING_SPECIAL, -5, -5},
    };
    for (const Case& c : cases) {
        set_world_clock(WorldClock::BETWEEN_GAMES);
        server_seconds = 3600;
        const double before = timer();
        set_world_clock(c.clock);
        set_showing(c.showing);
        server_seconds += c.server_jump;
        EXPECT_NEAR(timer() - before, c.moved, 2 * TICK) << static_cast<int>(c.clock) << " " << c.server_jump;
        set_showing(Showing::NOTHING_SPECIAL);
    }
}
