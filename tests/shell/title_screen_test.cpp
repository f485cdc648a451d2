// The title sequence on the virtual clock: the caption stretch pixel by pixel, a key ending the
// sequence at every stage, how long each card stays, and the texts of the cards and the picture.
#include "shell/title_screen.h"

#include <algorithm>
#include <vector>

#include "screen_probe.h"
#include "services/input_clock.h"
#include "test_support.h"

static const std::string AUTHOR = to_cp866("Команда проекта ZELMARO");
static const std::string PRESENTS = to_cp866("      Представляет     ");
static const std::string ACKNOWLEDGEMENT = to_cp866(" При помощи языка C++ и библиотеки SDL");

// What the title sequence was seen doing, from inside the keyboard polls.
struct Watch {
    int polls = 0;
    double presentation_seconds = -1;   // first poll with the credits card cleared away
    double picture_seconds = -1;        // first poll on the 640×480 screen
    int key_at_poll = -1;               // that poll finds a key
    int presentation_key_poll = -1;     // that poll of the presentation card finds a key
    double key_at_seconds = -1;         // the first poll from then on finds a key
    std::vector<uint8_t> first_poll_pixels;   // the screen as the stretch began
};
static Watch watch;
static void (*plain_idle)(double);

static bool credits_acknowledgement_shown() {
    for (int y = 168; y <= 175; ++y)
        for (int x = 0; x < 320; ++x)
            if (point(x, y) == 7) return true;
    return false;
}

static std::vector<uint8_t> screen_pixels() {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) pixels.push_back(static_cast<uint8_t>(point(x, y)));
    return pixels;
}

static void watching_idle(double next_tick_seconds) {
    plain_idle(next_tick_seconds);
    const double now = run_seconds();
    if (++watch.polls == 1) watch.first_poll_pixels = screen_pixels();
    if (watch.presentation_seconds < 0 && screen.mode == 7 && !credits_acknowledgement_shown()) {
        watch.presentation_seconds = now;
        if (watch.presentation_key_poll > 0)
            watch.key_at_poll = watch.polls + watch.presentation_key_poll - 1;
    }
    if (watch.picture_seconds < 0 && screen.mode == 12) watch.picture_seconds = now;
    if (watch.polls == watch.key_at_poll || (watch.key_at_seconds >= 0 && now >= watch.key_at_seconds)) {
        headless_push_key("x");
        watch.key_at_poll = -1;
        watch.key_at_seconds = -1;
    }
}

static void start_watched_run(double clock_seconds = DEFAULT_CLOCK_START_SECONDS) {
    start_fresh_run(clock_seconds);
    end_runs_after(60);   // a wait that never ends fails the test instead of hanging it
    watch = Watch{};
    plain_idle = backend.idle;
    backend.idle = watching_idle;
}

static bool glyph_lit(char code, int x, int y) {
    return FONT_8X8[static_cast<unsigned char>(code)][y] & (0x80 >> x);
}

// The pixel at (x, y) once the stretch has copied `rows_done` source rows (10: all) over the
// screen `before`: rows 70 to 69 + 2 · rows_done of columns 63 to 246 take source row
// (y + 88) / 2, dark grey made white; every other pixel, column 247 included, stays.
static int stretched(const std::vector<uint8_t>& before, int x, int y, int rows_done = 10) {
    if (y < 70 || y > 69 + 2 * rows_done || x < 63 || x > 246) return before[y * 320 + x];
    const int c = before[(y + 88) / 2 * 320 + x];
    return c == 8 ? 15 : c;
}

// Pixels of rows first_row to last_row that differ from the stretch of `before`; the first few
// are reported.
static int wrong_pixels(const std::vector<uint8_t>& before, int rows_done, int first_row = 0,
                        int last_row = 199) {
    int wrong = 0;
    for (int y = first_row; y <= last_row; ++y)
        for (int x = 0; x < 320; ++x) {
            const int expected = stretched(before, x, y, rows_done);
            if (point(x, y) != expected && wrong++ < 3)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << point(x, y) << ", expected " << expected;
        }
    return wrong;
}

// A card's caption as printed: the text from row 11, column 9 (pixel row 80, column 64), dark
// grey on black.
static std::vector<uint8_t> printed_caption(const std::string& cp866) {
    std::vector<uint8_t> pixels(320 * 200, 0);
    for (size_t i = 0; i < cp866.size(); ++i)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (glyph_lit(cp866[i], x, y)) pixels[(80 + y) * 320 + 64 + 8 * i + x] = 8;
    return pixels;
}

// The caption area of a card shows the text stretched by `rows_done` source rows.
static bool caption_shows(const std::string& cp866, int rows_done = 10) {
    return wrong_pixels(printed_caption(cp866), rows_done, 60, 99) == 0;
}

// The text at row, column of the 320×200 screen, in the 8×8 font, opaque in colour.
static bool card_text_shows(int row, int column, const std::string& cp866, int colour) {
    for (size_t i = 0; i < cp866.size(); ++i)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const int expected = glyph_lit(cp866[i], x, y) ? colour : 0;
                if (point(8 * (column - 1) + 8 * static_cast<int>(i) + x, 8 * (row - 1) + y) != expected)
                    return false;
            }
    return true;
}

static bool card_row_blank(int row) {
    for (int y = 8 * (row - 1); y < 8 * row; ++y)
        for (int x = 0; x < 320; ++x)
            if (point(x, y) != 0) return false;
    return true;
}

TEST(TitleStretch, DoublesTheCaptionRowsInPlaceTurningDarkGreyWhite) {
    start_watched_run();
    ASSERT_TRUE(set_screen_mode(7));
    // Every colour, dark grey among them, at every place the stretch reads, writes or spares.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) pset(x, y, (x * 5 + y * 3) % 16);
    const std::vector<uint8_t> before = screen_pixels();

    EXPECT_FALSE(stretch_caption());

    EXPECT_EQ(wrong_pixels(before, 10), 0);
    EXPECT_EQ(watch.polls, 10) << "one key poll after each of the source rows 79 to 88";
}

TEST(TitleStretch, KeyStopsItAfterTheSourceRowJustCopied) {
    for (int rows_done : {1, 4, 10}) {
        SCOPED_TRACE(rows_done);
        start_watched_run();
        ASSERT_TRUE(set_screen_mode(7));
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) pset(x, y, (x + y) % 16);
        const std::vector<uint8_t> before = screen_pixels();
        watch.key_at_poll = rows_done;

        EXPECT_TRUE(stretch_caption());

        EXPECT_EQ(watch.polls, rows_done);
        EXPECT_TRUE(inkey().empty()) << "the key is taken";
        EXPECT_EQ(wrong_pixels(before, rows_done), 0);
    }
}

TEST(TitleScreen, CreditsCardPrintsTheAcknowledgementOnRow22FromColumn1) {
    start_watched_run();
    watch.key_at_seconds = 1.0;

    EXPECT_EQ(show_title_screen(), Phase::MAIN_MENU);

    EXPECT_EQ(screen.mode, 7);
    ASSERT_EQ(ACKNOWLEDGEMENT.size(), 38u);
    EXPECT_TRUE(card_text_shows(22, 1, ACKNOWLEDGEMENT, 7));
    EXPECT_TRUE(card_row_blank(21));
    EXPECT_TRUE(card_row_blank(23));
    ASSERT_EQ(AUTHOR.size(), 23u);
    EXPECT_TRUE(caption_shows(AUTHOR));
}

TEST(TitleScreen, CreditsCaptionIsPrintedDarkGreyAtRow11Column9BeforeItsStretch) {
    start_watched_run();
    watch.key_at_poll = 1;   // the first poll comes after source row 79, which holds no caption

    show_title_screen();

    // Rows 0 to 159, above the acknowledgement.
    const std::vector<uint8_t> caption = printed_caption(AUTHOR);
    ASSERT_EQ(watch.first_poll_pixels.size(), caption.size());
    EXPECT_TRUE(std::equal(caption.begin(), caption.begin() + 160 * 320, watch.first_poll_pixels.begin()));
}

// Where a key at a given moment leaves the sequence. The credits card holds until about 2.5 s,
// the presentation card until about 4.5 s; the picture waits for ever.
struct KeyCase {
    const char* name;
    int key_stage;            // 1 or 2: key_at_poll counts the polls of that card; 0: by time
    int key_at_poll;
    double key_at_seconds;
    int mode;                 // the screen the menu takes over
    const std::string* caption;   // the card left showing, nullptr for the picture
    int rows_stretched;
};

class TitleKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TitleKeys, EndTheSequenceWhereTheyCome) {
    const KeyCase& c = GetParam();
    start_watched_run();
    watch.key_at_poll = c.key_stage == 1 ? c.key_at_poll : -1;
    watch.presentation_key_poll = c.key_stage == 2 ? c.key_at_poll : -1;
    watch.key_at_seconds = c.key_stage == 0 ? c.key_at_seconds : -1;

    EXPECT_EQ(show_title_screen(), Phase::MAIN_MENU);

    EXPECT_EQ(screen.mode, c.mode);
    EXPECT_EQ(watch.presentation_seconds >= 0, c.caption != &AUTHOR)
        << "the second card only after the first";
    EXPECT_EQ(watch.picture_seconds >= 0, c.mode == 12) << "the picture only after both cards";
    if (c.caption) {
        EXPECT_TRUE(caption_shows(*c.caption, c.rows_stretched));
    }
    EXPECT_TRUE(inkey().empty()) << "no key reaches the menu";
    if (c.key_stage == 0) {
        EXPECT_NEAR(run_seconds(), c.key_at_seconds, 0.002) << "ended at the key";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Title, TitleKeys,
    ::testing::Values(KeyCase{"FirstPollOfFirstStretch", 1, 1, 0, 7, &AUTHOR, 1},
                      KeyCase{"InFirstStretch", 1, 4, 0, 7, &AUTHOR, 4},
                      KeyCase{"LateInFirstStretch", 1, 7, 0, 7, &AUTHOR, 7},
                      KeyCase{"LastPollOfFirstStretch", 1, 10, 0, 7, &AUTHOR, 10},
                      KeyCase{"WhileCreditsHold", 0, 0, 1.0, 7, &AUTHOR, 10},
                      KeyCase{"JustBeforeCreditsEnd", 0, 0, 2.45, 7, &AUTHOR, 10},
                      KeyCase{"InSecondStretch", 2, 4, 0, 7, &PRESENTS, 4},
                      KeyCase{"LastPollOfSecondStretch", 2, 10, 0, 7, &PRESENTS, 10},
                      KeyCase{"WhilePresentationHolds", 0, 0, 3.5, 7, &PRESENTS, 10},
                      KeyCase{"OnThePicture", 0, 0, 6.0, 12, nullptr, 0},
                      KeyCase{"LongAfter", 0, 0, 50.0, 12, nullptr, 0}),
    name_field);

// How long the cards stay on the 18.2 Hz clock: the credits card 2.5 s after its stretch, the
// presentation card 2 s after its own, each counted from a clock reading, so up to one tick short.
class TitleTimings : public ::testing::TestWithParam<double> {};

TEST_P(TitleTimings, CardsHoldTwoAndAHalfThenTwoSeconds) {
    start_watched_run(GetParam());
    watch.key_at_seconds = 8.0;

    show_title_screen();

    const double tick = 1 / TICKS_PER_SECOND;
    const double stretch = 0.010;   // ten polls of a millisecond
    EXPECT_GT(watch.presentation_seconds, stretch + 2.5 - tick);
    EXPECT_LE(watch.presentation_seconds, stretch + 2.5 + tick);
    const double second_card = watch.picture_seconds - watch.presentation_seconds;
    EXPECT_GT(second_card, stretch + 2.0 - tick);
    EXPECT_LE(second_card, stretch + 2.0 + tick);
    EXPECT_EQ(screen.mode, 12);
}

// Noon, on a tick boundary; and a second before midnight, off it, so the first card's wait runs
// across midnight.
INSTANTIATE_TEST_SUITE_P(Title, TitleTimings, ::testing::Values(DEFAULT_CLOCK_START_SECONDS, 86399.0),
                         [](const auto& info) { return "Clock" + number_name(info.param); });

TEST(TitleScreen, PictureShowsBandPlatesAndTheirTexts) {
    start_watched_run();
    watch.key_at_seconds = 6.0;

    show_title_screen();

    ASSERT_EQ(screen.mode, 12);
    EXPECT_TRUE(text_shows(10, 20, to_cp866(" Версия 1.1 "), 15));
    const std::string place = to_cp866(" МОСКВА, 2026 год ");
    ASSERT_EQ(place.size(), 18u);
    EXPECT_TRUE(text_shows(4, 60, place, 15));
    EXPECT_EQ(point(2, 12), 9) << "the title band";
    EXPECT_EQ(point(418, 88), 9);
    EXPECT_EQ(point(101, 150), 0) << "the version plate's black inner frame";
    EXPECT_EQ(point(102, 150), 7) << "the grey plate";
    EXPECT_EQ(point(150, 150), 0) << "the black frame round the version";
    EXPECT_EQ(point(151, 150), 15) << "the white frame inside it";
}

// The strings under the mower and across the stone fill with P7,15 and draw on without a C.
TEST(TitleScreen, StrokesAfterAFillInAStringAreGrey) {
    start_watched_run();
    watch.key_at_seconds = 6.0;

    show_title_screen();

    for (int y = 280; y <= 285; ++y) EXPECT_EQ(point(470, y), 7) << "the mower's platform edge, row " << y;
    EXPECT_EQ(point(400, 397), 7) << "the line across the stone";
}
