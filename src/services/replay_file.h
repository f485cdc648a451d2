// The replay file: one game's readings as text, its record table at the start and its result.
// The reader takes only what the writer makes, within fixed caps, and says why when it refuses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "services/clock_rate.h"

// Version 2 adds the readings of the name window after the result, and last, for a world game,
// its session; version 1 files still play.
constexpr int REPLAY_FORMAT_VERSION = 2;
constexpr std::string_view REPLAY_FORMAT_NAME = "zelmaro-replay";
constexpr size_t REPLAY_FILE_LIMIT = 4 << 20;
// A game in the window reads a few times a tick, some five million readings in a day's pause;
// a whole game headless, polling every virtual millisecond, takes under two million. Beyond
// these no game goes, and the check of any file stays within a second or two.
constexpr uint64_t REPLAY_MAX_READINGS = uint64_t{1} << 25;
// Two days of the clock: a day's pause and far more play than any game lasts.
constexpr uint64_t REPLAY_MAX_TICKS = 2 * TICKS_PER_DAY;
constexpr int REPLAY_TABLE_PLACES = 10;

// What changed at one reading of the game: a key read (in inkey form), a pad's button read as
// it is (in the name window), the clock moving on by whole ticks, or the keyboard focus as read. A clock item stands for a round of steps of
// `ticks` each, the first `gap` readings after the item before and each further one the next of
// `more_gaps` after the one before it; the round comes `repeat` times in a row.
enum class ReplayChange { KEY, BUTTON, CLOCK, FOCUS };

constexpr size_t REPLAY_MAX_ROUND = 8;   // clock steps in one round

struct ReplayItem {
    uint64_t gap = 0;       // readings since the item before (or since reading 0)
    ReplayChange change = ReplayChange::KEY;
    std::string key;        // KEY
    PadButton button = PadButton::A;   // BUTTON
    uint64_t ticks = 1;     // CLOCK
    std::vector<uint64_t> more_gaps;   // CLOCK
    uint64_t repeat = 1;    // CLOCK
    bool focus = true;      // FOCUS
};

// The readings from the item before to the item's last step.
uint64_t replay_item_readings(const ReplayItem& item);
// The gap before step `step` (0 the first) of a clock item.
uint64_t replay_step_gap(const ReplayItem& item, uint64_t step);

enum class ReplayEnd { FINISHED, LOST, ABANDONED, CLOSED };

struct ReplayResult {
    ReplayEnd end = ReplayEnd::CLOSED;
    int level = 1;                 // the field the game ended on; 4 after the third
    int mowers_lost = 0;
    std::vector<int> field_steps;  // of each field passed
    int total = 0;
    uint64_t readings = 0;         // readings from the Enter to the result, the Enter included

    bool operator==(const ReplayResult&) const = default;
};

struct ReplayPlace {
    std::string name;   // code page 866 bytes
    double total = 0;
};

// The items stay in the file's tokens, read one at a time as they are played: whatever a file
// holds, it takes no more memory than its text.
struct Replay {
    int format_version = REPLAY_FORMAT_VERSION;
    std::string program_version;
    std::string language;
    std::vector<ReplayPlace> table;   // places 1 to 10 at the Enter
    uint64_t start_ticks = 0;         // the clock at the Enter, in ticks since the run's midnight
    std::string items;                // the tokens from the Enter to the result
    uint64_t item_readings = 0;       // the readings the items cover, from reading 0
    std::optional<ReplayResult> result;   // none in a file cut short
    std::string name_items;           // the tokens of the name window, after the result's last reading
    uint64_t name_window_end = 0;     // the reading after the name window's last item
    std::optional<std::string> player_name;   // the name typed for a result that entered the table
    std::optional<std::string> world_session;   // a world game's: the session the server gave it
};

// Goes through tokens one item at a time.
struct ReplayItemReader {
    std::string_view rest;
};
// The next item; false at the end, or at a token that is none (parse_replay refuses those).
bool next_replay_item(ReplayItemReader* reader, ReplayItem* item);

// One reading at which something changed, as a reader of the file sees it: the reading's index
// (the Enter is 0), the clock then in ticks since the run's midnight, what changed, and whether
// it is in the name window, after the result.
struct ReplayReading {
    uint64_t index = 0;
    uint64_t clock_ticks = 0;
    ReplayItem change;   // one step of it: gap and repeat are those of the item it came from
    bool in_name_window = false;
};
struct ReplayReadings {
    const Replay* replay = nullptr;
    ReplayItemReader items;
    bool in_name_window = false;
    ReplayItem item;
    uint64_t steps_left = 0;
    uint64_t step = 0;
    uint64_t index = 0;
    uint64_t clock_ticks = 0;
};
ReplayReadings replay_readings(const Replay& replay);
// The next reading that changed something; false after the last.
bool next_replay_reading(ReplayReadings* readings, ReplayReading* reading);

// The first line, the table and the start clock.
std::string format_replay_head(const Replay& replay);
// The items in the file's tokens, in lines of about 72 characters. Clock steps of the same
// ticks in a row wait in `steps` (their gaps), at most a few hundred, until another item comes;
// then rounds of steps that repeat become one token each.
struct ReplayTokens {
    std::string text;          // the lines made so far; the last one may still grow
    size_t line_length = 0;
    std::vector<uint64_t> steps;
    uint64_t step_ticks = 1;
};
void add_replay_item(ReplayTokens* tokens, const ReplayItem& item);
// Writes out the waiting run and ends the line.
void end_replay_tokens(ReplayTokens* tokens);
std::string format_replay_result(const ReplayResult& result);
std::string format_replay_name(const std::string& name);
std::string format_replay_world(const std::string& session);
// Bytes as the file writes them: outside ! to ~, and %, as %XX.
std::string encode_replay_bytes(std::string_view bytes);
// The replay in text, written again from what was read.
std::string format_replay(const Replay& replay);

// The replay in text; false with a one-line reason in *error when it is no replay of a format
// version this program plays, is damaged, or holds what no game can have read (two keys at one
// reading, more readings or clock than any game takes). A file cut short after its items is
// read without result.
bool parse_replay(std::string_view text, Replay* replay, std::string* error);
// "finished: 3 fields passed, 1 mower lost, steps 512 498 530, total 1540" and the like.
std::string describe_replay_result(const ReplayResult& result);
// The first item in which two results differ, told as "total 1540, recorded 1541"; "" when none.
std::string replay_result_difference(const ReplayResult& played, const ReplayResult& recorded);
