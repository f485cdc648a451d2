// Replays at the readings: the recorder over the headless backend writes what the game read,
// the file's tokens merge equal clock steps and read back exactly, and the player hands the same
// readings back, paced by the viewer's speed and hold.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "services/input_clock.h"
#include "services/replay_player.h"
#include "services/replay_recorder.h"
#include "services/replay_file.h"
#include "test_support.h"

using ReplayTest = FreshRun;

// The text is read only after end_replay_tokens has closed the run, so the strings expected from
// this helper end with the newline of the last line.
static std::string tokens_of(std::initializer_list<ReplayItem> items) {
    ReplayTokens tokens;
    for (const ReplayItem& item : items) add_replay_item(&tokens, item);
    end_replay_tokens(&tokens);
    return tokens.text;
}

// A gap counts readings from the item before, not time; ticks is how far the clock moved at that
// reading. One tick is left out of the token, so (4) gives "4t" and (4, 29) gives "4t29".
static ReplayItem clock_item(uint64_t gap, uint64_t ticks = 1) {
    ReplayItem item;
    item.change = ReplayChange::CLOCK;
    item.gap = gap;
    item.ticks = ticks;
    return item;
}

// The change stays at its default, which the tokens expected below show to be a key ("k"). The key
// is given raw; escaping it is left to add_replay_item.
static ReplayItem key_item(uint64_t gap, const std::string& key) {
    ReplayItem item;
    item.gap = gap;
    item.key = key;
    return item;
}

// The items of the replay, through the reader that plays them.
static std::vector<ReplayItem> items_of(const Replay& replay) {
    // A repeated token comes back as a single item with its repeat count, not as one item per
    // step, so sizes checked on this list count tokens.
    std::vector<ReplayItem> items;
    ReplayItemReader reader{replay.items};
    for (ReplayItem item; next_replay_item(&reader, &item);) items.push_back(item);
    return items;
}

static std::string whole_replay(const std::string& body, const std::string& result) {
    Replay head;
    head.program_version = "1.1";
    head.language = "ru";
    for (int place = 0; place < REPLAY_TABLE_PLACES; ++place) head.table.push_back({"No Name", 5000});
    head.table[0] = {"\x80\xa2 %x", 812};
    head.start_ticks = 786240;
    return format_replay_head(head) + body + result;
}

// Only steps equal in both gap and ticks merge: three of gap 3 become "3t*3", while gap 4 with 1
// tick and gap 4 with 29 ticks stay apart. Control bytes and the percent sign itself are written
// as % and two hex digits, so a key can't be mistaken for token syntax.
TEST(ReplayTokens, EqualClockStepsInARowBecomeOneToken) {
    ReplayItem lost;
    lost.change = ReplayChange::FOCUS;
    lost.gap = 2;
    lost.focus = false;
    EXPECT_EQ(tokens_of({key_item(0, KEY_ENTER), clock_item(3), clock_item(3), clock_item(3), clock_item(4),
                         clock_item(4, 29), key_item(0, KEY_UP), lost, key_item(1, "%")}),
              "0k%0D 3t*3 4t 4t29 0k%00H 2f0 1k%25\n");
}

TEST(ReplayTokens, RoundsOfStepsThatRepeatBecomeOneToken) {
    ReplayTokens tokens;
    add_replay_item(&tokens, key_item(0, KEY_ENTER));
    // Sixty steps in all, twelve rounds of 3 3 3 3 4. Merging just the equal neighbours would give
    // "3t*4 4t" twelve times; the expected text needs the whole round to be recognised.
    for (int round = 0; round < 12; ++round)
        for (uint64_t gap : {3, 3, 3, 3, 4}) add_replay_item(&tokens, clock_item(gap));
    add_replay_item(&tokens, clock_item(5));
    end_replay_tokens(&tokens);
    EXPECT_EQ(tokens.text, "0k%0D 3,3,3,3,4t*12 5t\n");
    Replay replay;
    std::string error;
    // The last step falls on reading 12 * 16 + 5 = 197, so the result's 207 readings leave room
    // for it; a count of 197 or less would get the replay refused.
    ASSERT_TRUE(parse_replay(whole_replay(tokens.text, "result lost level 1 lost 4 steps - total 0 readings 207\n"),
                             &replay, &error))
        << error;
    const std::vector<ReplayItem> items = items_of(replay);
    ASSERT_EQ(items.size(), 3u);
    // One round spans 3 + 3 + 3 + 3 + 4 = 16 readings, and the item covers twelve of them.
    EXPECT_EQ(replay_item_readings(items[1]), 16u * 12);
    // Steps count from zero and wrap round the five gaps: step 9 is place 9 % 5 = 4, the closing
    // gap of the second round.
    EXPECT_EQ(replay_step_gap(items[1], 9), 4u);
}

// A hundred tokens "7ka" with blanks between take about 400 characters, so at 72 to a line they
// need at least six lines. The count also shows that equal keys in a row are not merged as clock
// steps are; merged, they would fit on one line.
TEST(ReplayTokens, LinesStayShort) {
    ReplayTokens tokens;
    for (int i = 0; i < 100; ++i) {
        add_replay_item(&tokens, key_item(7, "a"));
    }
    end_replay_tokens(&tokens);
    std::istringstream lines(tokens.text);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) EXPECT_LE(line.size(), 72u);
    EXPECT_GT(count, 5);
}

TEST(ReplayFile, ReadsBackWhatIsWritten) {
    ReplayResult result;
    result.end = ReplayEnd::FINISHED;
    result.level = 4;
    result.mowers_lost = 1;
    result.field_steps = {600, 610, 620};
    result.total = 1830;
    // The readings must reach past the last item: the body ends at 3 * 3 + 4 + 4 + 0 + 2 = 19,
    // well below 50.
    result.readings = 50;
    const std::string text = whole_replay("0k%0D 3t*3 4t 4t29 0k%00H 2f0\n", format_replay_result(result)) +
                             format_replay_name("AB C");
    Replay replay;
    std::string error;
    ASSERT_TRUE(parse_replay(text, &replay, &error)) << error;
    EXPECT_EQ(replay.table[0].name, "\x80\xa2 %x");
    EXPECT_EQ(replay.table[0].total, 812);
    EXPECT_EQ(replay.start_ticks, 786240u);
    const std::vector<ReplayItem> items = items_of(replay);
    // Six tokens, six items: "3t*3" counts once and carries its three steps in repeat.
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[1].repeat, 3u);
    EXPECT_EQ(items[3].ticks, 29u);
    EXPECT_EQ(items[4].key, KEY_UP);
    EXPECT_FALSE(items[5].focus);
    EXPECT_EQ(replay.result, result);
    EXPECT_EQ(replay.player_name, "AB C");
    EXPECT_EQ(describe_replay_result(result),
              "finished: 3 fields passed, 1 mower lost, steps 600 610 620, total 1830");
}

// A finished game's result after 20 readings.
static ReplayResult finished_result() {
    ReplayResult result;
    result.end = ReplayEnd::FINISHED;
    result.level = 4;
    result.field_steps = {600, 610, 620};
    result.total = 1830;
    result.readings = 20;
    return result;
}

// The name window's readings after the result, a pad's button among them, read back and walked
// reading by reading, the clock counted from the start.
TEST(ReplayFile, ReadsTheNameWindowAndWalksTheReadings) {
    const ReplayResult result = finished_result();
    // Gaps run on across the result. The body ends at reading 9 + 4 = 13, so "7kA" falls on 20,
    // the first reading after the result's 20 (0 to 19). The rest follow at 22, 23, 24 and 26.
    const std::string text = whole_replay("0k%0D 3t*3 4t2\n", format_replay_result(result) + "7kA 2t 1pup 1pa 2k%0D\n") +
                             format_replay_name("AB");
    Replay replay;
    std::string error;
    ASSERT_TRUE(parse_replay(text, &replay, &error)) << error;
    // Formatting the parsed replay must give the same bytes, so the merged tokens and the line
    // breaks have to survive the round trip.
    EXPECT_EQ(format_replay(replay), text);
    // The end is one past the last item, which is at reading 26.
    EXPECT_EQ(replay.name_window_end, 27u);
    ReplayReadings readings = replay_readings(replay);
    std::vector<std::string> walked;
    // The walk opens up repeats: "3t*3" gives readings 3, 6 and 9, one tick each, and "4t2" moves
    // the clock from 3 to 5. An "n" marks readings from the name window.
    for (ReplayReading reading; next_replay_reading(&readings, &reading);)
        walked.push_back(std::to_string(reading.index) + "@" + std::to_string(reading.clock_ticks - replay.start_ticks) +
                         (reading.in_name_window ? "n" : ""));
    EXPECT_EQ(walked, (std::vector<std::string>{"0@0", "3@1", "6@2", "9@3", "13@5", "20@5n", "22@6n", "23@6n",
                                                "24@6n", "26@6n"}));
    // Here "2kA" would fall on reading 13 + 2 = 15, inside the 20 readings the result already
    // covers.
    const std::string early = whole_replay("0k%0D 3t*3 4t2\n", format_replay_result(result) + "2kA\n");
    EXPECT_FALSE(parse_replay(early, &replay, &error));
    EXPECT_NE(error.find("the name window comes before the result"), std::string::npos) << error;
}

// A world game's session comes last: after the name, or in its place; read back as written,
// and nothing but it there.
TEST(ReplayFile, AWorldGameNamesItsSessionLast) {
    const std::string lost = "result lost level 1 lost 4 steps - total 0 readings 10\n";
    // The body used below ends at reading 9, so a gap of 11 puts the first name key on reading 20,
    // just after the finished result.
    const std::string named = format_replay_result(finished_result()) + "11kA 2k%0D\n" + format_replay_name("AB");
    for (const std::string& end : {lost, named}) {
        const std::string text = whole_replay("0k%0D 3t*3\n", end) + format_replay_world("9f3a0c1d");
        Replay replay;
        std::string error;
        ASSERT_TRUE(parse_replay(text, &replay, &error)) << error;
        EXPECT_EQ(replay.world_session, "9f3a0c1d");
        EXPECT_EQ(format_replay(replay), text);
    }
    // Refused are a second session, a world line without a session, and an item after the session.
    for (const std::string& wrong : {format_replay_world("a") + format_replay_world("b"), std::string("world\n"),
                                     format_replay_world("a") + "7kA\n"}) {
        Replay replay;
        std::string error;
        EXPECT_FALSE(parse_replay(whole_replay("0k%0D 3t*3\n", lost) + wrong, &replay, &error)) << wrong;
    }
}

// A file cut short keeps every whole item up to its end, the last line's too; a token the cut
// may have split ("4t2" of "4t29") goes, one followed by a blank stays. So in the name window.
TEST(ReplayFile, CutShortKeepsItsLastLine) {
    // Both bodies keep four items. In the first "4t2" touches the end of the file and is dropped;
    // in the second the blank proves "2k%00H" complete. The last kept item is at reading 3 + 5 + 2
    // = 10, which makes 11 readings with reading 0.
    for (const char* body : {"0k%0D 3t\n5t 2k%00H 4t2", "0k%0D 3t\n5t 2k%00H "}) {
        Replay replay;
        std::string error;
        ASSERT_TRUE(parse_replay(whole_replay(body, ""), &replay, &error)) << error;
        EXPECT_FALSE(replay.result);
        EXPECT_EQ(items_of(replay).size(), 4u) << body;
        EXPECT_EQ(replay.item_readings, 11u) << body;
    }
    // Cut inside the name window ("1pu" of "1pup"): the result stays, the window to "2t".
    ReplayResult result;
    result.end = ReplayEnd::FINISHED;
    result.level = 4;
    result.field_steps = {600, 610, 620};
    result.total = 1830;
    result.readings = 20;
    Replay replay;
    std::string error;
    ASSERT_TRUE(parse_replay(whole_replay("0k%0D 3t*3 4t2\n", format_replay_result(result) + "7kA 2t 1pu"), &replay,
                             &error)) << error;
    EXPECT_EQ(replay.result, result);
    // "7kA" is at reading 13 + 7 = 20 and "2t" at 22, so the window ends at 23 once the split
    // token is gone.
    EXPECT_EQ(replay.name_window_end, 23u);
    EXPECT_FALSE(replay.player_name);
}

// The name becomes the test's name, line stands in for the replay's first line, and error is a
// part of the message that must appear. The line is a std::string so that it can hold a NUL byte.
struct FirstLine {
    const char* name;
    std::string line;
    std::string error;
};

class ReplayFirstLine : public testing::TestWithParam<FirstLine> {};

TEST_P(ReplayFirstLine, IsCheckedWhole) {
    const std::string text = whole_replay("0k%0D\n", "result lost level 1 lost 4 steps - total 0 readings 99\n");
    Replay replay;
    std::string error;
    // The cut is made at the first newline and keeps it, so everything below the first line stays
    // valid and only the replaced line can cause the refusal.
    EXPECT_FALSE(parse_replay(GetParam().line + text.substr(text.find('\n')), &replay, &error));
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

// Each case changes one thing in an otherwise good line. The case with a NUL passes its length,
// 40, because a plain C string would stop at the NUL and lose the language.
INSTANTIATE_TEST_SUITE_P(Head, ReplayFirstLine, testing::Values(
    FirstLine{"UnknownLanguage", "zelmaro-replay 2 program 1.1 language xx", "line 1: the first line is not"},
    FirstLine{"NulInVersion", std::string("zelmaro-replay 2 program 1.\0 language ru", 40), "line 1: the first line is not"},
    FirstLine{"LeadingZero", "zelmaro-replay 01 program 1.1 language ru", "line 1: no format version"},
    FirstLine{"VersionZero", "zelmaro-replay 0 program 1.1 language ru", "made in replay format version 0"},
    FirstLine{"TwoSpaces", "zelmaro-replay 2 program 1.1  language ru", "line 1: the first line is not"},
    FirstLine{"TrailingSpace", "zelmaro-replay 2 program 1.1 language ru ", "line 1: the first line is not"},
    FirstLine{"NewerVersion", "zelmaro-replay 3 program 1.1 language ru", "this program plays versions 1 and 2 only"}),
    name_field);

// The body replaces the items between a good head and a good result; error is a part of the
// expected message, not the whole of it.
struct BadBody {
    const char* name;
    std::string body;
    std::string error;
};

class ReplayBadBody : public testing::TestWithParam<BadBody> {};

TEST_P(ReplayBadBody, IsRefusedWithItsReason) {
    // With 99 readings the result leaves room for the short bodies, so they fail for their own
    // reason. "99t" alone is too late: its step is on reading 99, while 99 readings are numbered 0
    // to 98.
    const std::string result = "result lost level 1 lost 4 steps - total 0 readings 99\n";
    Replay replay;
    std::string error;
    EXPECT_FALSE(parse_replay(whole_replay(GetParam().body, result), &replay, &error));
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

// The limits are tried just past their edge. A day is 18.2 * 86400 = 1572480 ticks, so 1572481 in
// one step is refused, and two full days plus one tick is too much clock in total. A key may share
// a reading with a clock step, but not with another key, even when a line break separates the two.
INSTANTIATE_TEST_SUITE_P(Tokens, ReplayBadBody, testing::Values(
    BadBody{"NoGap", "0k%0D t\n", "not an item: \"t\""},
    BadBody{"UnknownLetter", "0k%0D 5x\n", "not an item"},
    BadBody{"EmptyKey", "0k%0D 5k\n", "not an item"},
    BadBody{"LongKey", "0k%0D 5k%00H%00\n", "not an item"},
    BadBody{"BadHex", "0k%0D 5k%4\n", "not an item"},
    BadBody{"RawByte", "0k%0D 5k\x80\n", "not an item"},
    BadBody{"FocusTwo", "0k%0D 5f2\n", "not an item"},
    BadBody{"RepeatZero", "0k%0D 5t*0\n", "not an item"},
    BadBody{"NoTicks", "0k%0D 5t0\n", "not an item"},
    BadBody{"StillClockRepeated", "0k%0D 0t0*33554431 0t0*33554431\n", "not an item"},
    BadBody{"SignedGap", "0k%0D +5t\n", "not an item"},
    BadBody{"MoreThanADay", "0k%0D 5t1572481\n", "not an item"},
    BadBody{"RoundTooLong", "0k%0D 1,1,1,1,1,1,1,1,1t\n", "not an item"},
    BadBody{"RoundOfKeys", "0k%0D 1,1k%41\n", "not an item"},
    BadBody{"EmptyGapInRound", "0k%0D 1,,1t\n", "not an item"},
    BadBody{"NoEnter", "5t\n", "no Enter"},
    BadBody{"EscapeFirst", "0k%1B 5t\n", "no Enter"},
    BadBody{"TwoKeysAtOneReading", "0k%0D 5t 0k%00H 0k%00P\n", "two keys at reading 5"},
    BadBody{"TwoKeysAcrossLines", "0k%0D 5k%00H\n0k%00P\n", "line 14: two keys at reading 5"},
    BadBody{"UnknownButton", "0k%0D 5pz\n", "not an item"},
    BadBody{"MoreClockThanTwoDays", "0k%0D 1t1572480*2 1t\n", "more clock than any game takes"},
    BadBody{"ResultTooSoon", "0k%0D 99t\n", "the result comes before the last item"}), name_field);

// Just one difference is named, in a fixed order: the end outranks the steps, and the steps
// outrank the total. So a changed total goes unmentioned while the steps differ too, and an empty
// list of steps reads as "none".
TEST(ReplayFile, ResultsDifferAtTheFirstItem) {
    ReplayResult recorded;
    recorded.end = ReplayEnd::LOST;
    recorded.mowers_lost = 4;
    recorded.total = 0;
    ReplayResult played = recorded;
    EXPECT_EQ(replay_result_difference(played, recorded), "");
    played.total = 12;
    played.field_steps = {12};
    EXPECT_EQ(replay_result_difference(played, recorded), "steps 12, recorded none");
    played.end = ReplayEnd::ABANDONED;
    EXPECT_EQ(replay_result_difference(played, recorded), "end abandoned, recorded lost");
}

// The recorder writes the game's readings as they come; the player gives the same back.
TEST_F(ReplayTest, PlaybackHandsBackTheRecordedReadings) {
    char path[] = "/tmp/zelmaro-replay-test-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    Replay head;
    head.program_version = "test";
    head.language = "ru";
    for (int place = 0; place < REPLAY_TABLE_PLACES; ++place) head.table.push_back({"No Name", 5000});
    begin_recording(fd, path, head, clock_ticks());
    push_keys({"a"});
    std::vector<std::string> keys;
    std::vector<double> clocks;
    std::vector<bool> focus;
    // Each pass takes three readings in a fixed order, key, focus, clock, numbered 3i + 1 to 3i +
    // 3 after the Enter at reading 0. The key pushes and focus changes come before the readings of
    // their pass, so they show up in that same pass.
    for (int i = 0; i < 300; ++i) {
        if (i == 100) push_keys({KEY_LEFT});
        if (i == 150) headless_set_focus(false);
        if (i == 200) headless_set_focus(true);
        keys.push_back(inkey());
        focus.push_back(display_has_focus());
        clocks.push_back(timer());
    }
    ReplayResult result;
    result.end = ReplayEnd::ABANDONED;
    write_recorded_result(result);
    end_recording(std::nullopt);
    std::ifstream file(path);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ::unlink(path);
    Replay replay;
    std::string error;
    ASSERT_TRUE(parse_replay(text, &replay, &error)) << error << "\n" << text;
    // 300 passes of three readings, and the Enter: 901.
    EXPECT_EQ(replay.result->readings, 901u);
    // The size holds only if unchanged readings are left out and the clock steps are merged; a
    // token for each of the 901 readings would not fit.
    EXPECT_LT(text.size(), 1500u) << text;

    start_fresh_run(1000);   // another clock: the replay's is handed back
    begin_playback(replay, false, 0);
    EXPECT_EQ(inkey(), KEY_ENTER);   // reading 0, the Enter that chose the game
    for (int i = 0; i < 300; ++i) {
        // The readings are asked for in the order they were recorded, so every call meets a
        // reading of its own kind; the check for divergence after the loop relies on that.
        ASSERT_EQ(inkey(), keys[i]) << "reading " << 3 * i + 1;
        ASSERT_EQ(display_has_focus(), focus[i]) << "reading " << 3 * i + 2;
        ASSERT_EQ(timer(), clocks[i]) << "reading " << 3 * i + 3;
    }
    EXPECT_FALSE(playback_divergence());
    // All 901 readings are used up by now, so one more key asked for ends the program normally
    // instead of falling back to live input.
    EXPECT_EQ(run_to_program_end([] { inkey(); }), EXIT_NORMAL);
    EXPECT_TRUE(playback_ran_out());
    // Playback is begun and ended without a handle, as state shared by the whole program, so it is
    // ended here before another test runs.
    end_playback();
}

// The clock's steps fall due on the machine's clock at the viewer's speed; a hold stops them.
TEST(ReplayPacing, SpeedAndHoldMoveTheDueTimes) {
    Replay replay;
    replay.start_ticks = 1000;
    // Three steps of 182 ticks at 18.2 ticks a second: they lie 10, 20 and 30 s into the replay.
    replay.items = tokens_of({key_item(0, KEY_ENTER), clock_item(1, 182), clock_item(1, 182), clock_item(1, 182)});
    replay.item_readings = 4;
    // The machine's clock stands at 50 when the replay starts, so at recorded speed the first step
    // is due at 50 + 10 = 60.
    begin_playback(replay, true, 50);
    next_played_reading(ReadingKind::KEY);
    EXPECT_LT(playback_due_seconds(), 0) << "the Enter is due at once";
    next_played_reading(ReadingKind::CLOCK);
    EXPECT_DOUBLE_EQ(playback_due_seconds(), 60);   // 182 ticks: 10 s after the start
    playback_viewer_key(KEY_RIGHT, 55);             // twice as fast from 5 s on
    // At 55 the replay is 5 s in; the 5 s left to the step take 2.5 s at double speed.
    EXPECT_DOUBLE_EQ(playback_due_seconds(), 57.5);
    playback_viewer_key(" ", 56);                   // held at 7 s of the replay
    EXPECT_TRUE(std::isinf(playback_due_seconds()));
    playback_viewer_key(" ", 66);                   // ten seconds later it goes on
    // The hold began at 7 s of the replay, so 3 s were left: 1.5 s at double speed, counted from
    // 66. The time held is not made up for.
    EXPECT_DOUBLE_EQ(playback_due_seconds(), 67.5);
    next_played_reading(ReadingKind::CLOCK);
    // The next step lies 10 s further on in the replay, 5 s at double speed after 67.5.
    EXPECT_DOUBLE_EQ(playback_due_seconds(), 72.5);
    playback_viewer_key(KEY_LEFT, 70);
    // At 70 the replay has reached 10 + 2 * 2.5 = 15 s; the 5 s left now pass at the recorded
    // speed.
    EXPECT_DOUBLE_EQ(playback_due_seconds(), 75);
    playback_viewer_key(KEY_LEFT, 70);   // no slower than as recorded
    EXPECT_DOUBLE_EQ(playback_due_seconds(), 75);
    end_playback();
}
