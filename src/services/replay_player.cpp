// The player walks the items reading by reading, straight from the file's tokens, and paces the
// clock's steps by the machine's.
#include "services/replay_player.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/backend.h"
#include "services/clock_rate.h"
#include "services/screen.h"

constexpr double MAX_SPEED = 8;

struct Player {
    bool playing = false;
    const Replay* replay = nullptr;
    ReplayItemReader items;
    bool has_item = false;
    ReplayItem item;               // the next item to apply
    uint64_t steps_done = 0;       // of the clock item at hand
    uint64_t next_item_reading = 0;
    uint64_t reading = 0;          // the next reading to hand out
    uint64_t end_reading = 0;      // no reading of this index or later was taken
    bool end_closed = false;       // the window was closed there
    double ticks = 0;
    bool focus = true;
    bool clock_moved = false;      // at the reading just taken
    bool paced = false;
    double speed = 1;
    bool held = false;
    double held_since = 0;
    double anchor_seconds = 0;     // the machine's clock at which the replay's clock stood at anchor_ticks
    double anchor_ticks = 0;
    bool stopped = false, ran_out = false, closed = false;
    bool diverged = false;
    uint64_t divergence = 0;
    bool last_in_play = false;     // the reading before was taken while play ran
    double unsettled_step = 0;     // the longest step in play since the last look at the focus
    double longest_play_step = 0;
};

static Player player;

static void show_speed() {
    if (!player.paced) return;
    char text[32];
    std::snprintf(text, sizeof text, player.held ? "replay held" : player.speed == 1 ? "replay" : "replay %g×",
                  player.speed);
    set_notice(text);
}

// Takes the next item of the text at hand; its gap counts from the item before.
static void take_next_item() {
    player.has_item = next_replay_item(&player.items, &player.item);
    player.steps_done = 0;
    if (player.has_item) player.next_item_reading += player.item.gap;
}

void begin_playback(const Replay& replay, bool paced, double machine_seconds) {
    player = Player{};
    player.playing = true;
    player.replay = &replay;
    player.items.rest = replay.items;
    player.paced = paced;
    player.ticks = static_cast<double>(replay.start_ticks);
    player.anchor_ticks = player.ticks;
    player.anchor_seconds = machine_seconds;
    player.end_reading = replay.result ? replay.result->readings : replay.item_readings;
    player.end_closed = replay.result && replay.result->end == ReplayEnd::CLOSED;
    take_next_item();
    show_speed();
}

bool replay_playing() { return player.playing; }

bool playback_holds_name_window() { return !player.replay->name_items.empty(); }

void play_name_window() {
    player.items.rest = player.replay->name_items;
    player.end_reading = player.replay->name_window_end;
    player.end_closed = false;
    take_next_item();   // all the game's items are played: the gap counts from its last
}

void end_playback() {
    player.playing = false;
    set_notice("");
}

// Applies the items of the reading being taken; a key or button goes to *reading.
static void apply_items(PlayedReading* reading) {
    while (player.has_item && player.next_item_reading == player.reading) {
        const ReplayItem& item = player.item;
        switch (item.change) {
            case ReplayChange::KEY: reading->key = item.key; break;
            case ReplayChange::BUTTON: reading->button = item.button; break;
            case ReplayChange::FOCUS: player.focus = item.focus; break;
            case ReplayChange::CLOCK:
                player.ticks += static_cast<double>(item.ticks);
                player.clock_moved = true;
                break;
        }
        if (item.change == ReplayChange::CLOCK && ++player.steps_done < item.repeat * (1 + item.more_gaps.size())) {
            player.next_item_reading += replay_step_gap(item, player.steps_done);
            continue;
        }
        take_next_item();
    }
}

// The clock's step to this reading counts when this reading and the one before were taken while
// play ran. A backend tells the focus lost after the machine slept, so a step that the game's next
// look at the focus finds lost is the held game's.
static void measure_play_step(ReadingKind kind, double ticks_before, const PlayedReading& reading) {
    const bool in_play = screen.context.showing == Showing::PLAY_RUNNING;
    if (in_play && player.last_in_play)
        player.unsettled_step = std::max(player.unsettled_step, reading.clock_ticks - ticks_before);
    if (kind == ReadingKind::FOCUS && !reading.focus) player.unsettled_step = 0;
    if (kind == ReadingKind::FOCUS || !in_play) {
        player.longest_play_step = std::max(player.longest_play_step, player.unsettled_step);
        player.unsettled_step = 0;
    }
    player.last_in_play = in_play;
}

PlayedReading next_played_reading(ReadingKind kind) {
    PlayedReading reading;
    player.clock_moved = false;
    if (player.reading >= player.end_reading) {
        (player.end_closed ? player.closed : player.ran_out) = true;
        reading.clock_ticks = player.ticks;
        reading.focus = player.focus;
        return reading;
    }
    const double ticks_before = player.ticks;
    apply_items(&reading);
    // A key where the game read none: it went another way, and ends there.
    if ((!reading.key.empty() || reading.button) && kind != ReadingKind::KEY && !player.diverged) {
        player.diverged = true;
        player.divergence = player.reading;
    }
    if (kind != ReadingKind::KEY) {
        reading.key.clear();
        reading.button.reset();
    }
    ++player.reading;
    reading.clock_ticks = player.ticks;
    reading.focus = player.focus;
    measure_play_step(kind, ticks_before, reading);
    return reading;
}

double playback_due_seconds() {
    if (player.held) return std::numeric_limits<double>::infinity();
    if (!player.paced || !player.clock_moved) return -std::numeric_limits<double>::infinity();
    return player.anchor_seconds + (player.ticks - player.anchor_ticks) / TICKS_PER_SECOND / player.speed;
}

// The replay's clock as the machine's clock stands now, at most where it has got to.
static double replay_ticks_at(double machine_seconds) {
    const double ticks = player.anchor_ticks + (machine_seconds - player.anchor_seconds) * TICKS_PER_SECOND * player.speed;
    return std::min(ticks, player.ticks);
}

void playback_viewer_key(const std::string& key, double machine_seconds) {
    const double at = player.held ? player.held_since : machine_seconds;
    if (key == " ") {
        if (player.held) player.anchor_seconds += machine_seconds - player.held_since;
        player.held = !player.held;
        player.held_since = machine_seconds;
    } else if ((key == KEY_RIGHT && player.speed < MAX_SPEED) || (key == KEY_LEFT && player.speed > 1)) {
        player.anchor_ticks = replay_ticks_at(at);
        player.anchor_seconds = at;
        player.speed *= key == KEY_RIGHT ? 2 : 0.5;
    } else if (key == KEY_ESCAPE) {
        player.stopped = true;
    }
    show_speed();
}

bool playback_stopped() { return player.stopped || player.diverged; }
bool playback_ran_out() { return player.ran_out; }
bool playback_closed() { return player.closed; }
std::optional<uint64_t> playback_divergence() {
    return player.diverged ? std::optional(player.divergence) : std::nullopt;
}
uint64_t playback_readings() { return player.reading; }
double playback_longest_play_step() { return std::max(player.longest_play_step, player.unsettled_step); }
