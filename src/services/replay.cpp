// The recorder counts the readings and keeps their changes, writing whole lines as they fill;
// the player walks the items reading by reading and paces the clock's steps by the machine's.
#include "services/replay.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "common/write_all.h"
#include "platform/backend.h"
#include "services/clock_rate.h"
#include "services/screen.h"

constexpr double MAX_SPEED = 8;

struct Recorder {
    int fd = -1;
    std::string path;
    ReplayTokens tokens;
    uint64_t reading = 0;        // the reading being taken; the Enter is reading 0
    uint64_t last_item = 0;      // the reading of the last item
    double ticks = 0;            // the clock at the reading before
    bool focus = true;
    bool at_result = false;      // the readings are all written; the name may follow
};

static Recorder recorder;

// Writes what is ready; a failure stops the recording, never the game.
static void write_out(const std::string& text) {
    if (write_all(recorder.fd, text)) return;
    std::fprintf(stderr, "zelmaro: cannot write the replay %s: %s; the game goes on without it\n",
                 recorder.path.c_str(), std::strerror(errno));
    ::close(recorder.fd);
    recorder.fd = -1;
}

// The finished lines go out as soon as a line is full: a short write now and then.
static void write_full_lines() {
    std::string& text = recorder.tokens.text;
    const size_t full = text.size() - recorder.tokens.line_length;
    if (full == 0) return;
    write_out(text.substr(0, full));
    text.erase(0, full);
}

static void add_item(ReplayItem item) {
    item.gap = recorder.reading - recorder.last_item;
    recorder.last_item = recorder.reading;
    add_replay_item(&recorder.tokens, item);
    write_full_lines();
}

void begin_recording(int fd, const std::string& path, Replay replay, double clock_ticks) {
    recorder = Recorder{};
    recorder.fd = fd;
    recorder.path = path;
    recorder.ticks = clock_ticks;
    replay.start_ticks = static_cast<uint64_t>(clock_ticks);
    write_out(format_replay_head(replay));
    if (recorder.fd < 0) return;
    ReplayItem enter;
    enter.key = KEY_ENTER;
    add_item(enter);
}

bool replay_recording() { return recorder.fd >= 0; }

void note_reading(double clock_ticks) {
    if (recorder.fd < 0 || recorder.at_result) return;
    ++recorder.reading;
    if (clock_ticks == recorder.ticks) return;
    ReplayItem item;
    item.change = ReplayChange::CLOCK;
    item.ticks = static_cast<uint64_t>(clock_ticks - recorder.ticks);
    recorder.ticks = clock_ticks;
    add_item(item);
}

void note_key(const std::string& key) {
    if (recorder.fd < 0 || recorder.at_result || key.empty()) return;
    ReplayItem item;
    item.key = key;
    add_item(item);
}

void note_focus(bool focus) {
    if (recorder.fd < 0 || recorder.at_result || focus == recorder.focus) return;
    recorder.focus = focus;
    ReplayItem item;
    item.change = ReplayChange::FOCUS;
    item.focus = focus;
    add_item(item);
}

void write_recorded_result(ReplayResult result) {
    if (recorder.fd < 0) return;
    result.readings = recorder.reading + 1;
    end_replay_tokens(&recorder.tokens);
    write_out(recorder.tokens.text + format_replay_result(result));
    recorder.tokens = ReplayTokens{};
    recorder.at_result = true;
}

void end_recording(const std::optional<std::string>& player_name) {
    if (recorder.fd < 0) return;
    if (player_name) write_out(format_replay_name(*player_name));
    if (recorder.fd < 0) return;
    // A write that the disk refuses late shows only at the sync or the close.
    const bool synced = ::fsync(recorder.fd) == 0;
    const int sync_error = errno;
    if (::close(recorder.fd) != 0 || !synced)
        std::fprintf(stderr, "zelmaro: cannot write the replay %s: %s; it may not be whole\n", recorder.path.c_str(),
                     std::strerror(synced ? errno : sync_error));
    recorder.fd = -1;
}

// ---- Playback ----

struct Player {
    bool playing = false;
    std::vector<ReplayItem> items;
    size_t next_item = 0;
    uint64_t repeats_done = 0;     // steps of the clock item at next_item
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
    uint64_t divergence = 0;
};

static Player player;

static void show_speed() {
    if (!player.paced) return;
    char text[32];
    std::snprintf(text, sizeof text, player.held ? "replay held" : player.speed == 1 ? "replay" : "replay %g×",
                  player.speed);
    set_notice(text);
}

void begin_playback(const Replay& replay, bool paced, double machine_seconds) {
    player = Player{};
    player.playing = true;
    player.items = replay.items;
    player.paced = paced;
    player.ticks = static_cast<double>(replay.start_ticks);
    player.anchor_ticks = player.ticks;
    player.anchor_seconds = machine_seconds;
    uint64_t readings = 0;
    for (const ReplayItem& item : replay.items) readings += replay_item_readings(item);
    player.end_reading = replay.result ? replay.result->readings : readings + 1;
    player.end_closed = replay.result && replay.result->end == ReplayEnd::CLOSED;
    if (!player.items.empty()) player.next_item_reading = player.items[0].gap;
    show_speed();
}

bool replay_playing() { return player.playing; }

void end_playback() {
    player.playing = false;
    set_notice("");
}

// Applies the items of the reading being taken; a key goes to *key.
static void apply_items(std::string* key) {
    while (player.next_item < player.items.size() && player.next_item_reading == player.reading) {
        const ReplayItem& item = player.items[player.next_item];
        switch (item.change) {
            case ReplayChange::KEY: *key = item.key; break;
            case ReplayChange::FOCUS: player.focus = item.focus; break;
            case ReplayChange::CLOCK:
                player.ticks += static_cast<double>(item.ticks);
                player.clock_moved = true;
                break;
        }
        if (item.change == ReplayChange::CLOCK && ++player.repeats_done < item.repeat * (1 + item.more_gaps.size())) {
            player.next_item_reading += replay_step_gap(item, player.repeats_done);
            continue;
        }
        player.repeats_done = 0;
        if (++player.next_item < player.items.size()) player.next_item_reading += player.items[player.next_item].gap;
    }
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
    std::string key;
    apply_items(&key);
    if (!key.empty() && kind != ReadingKind::KEY && player.divergence == 0) player.divergence = player.reading;
    if (kind == ReadingKind::KEY) reading.key = key;
    ++player.reading;
    reading.clock_ticks = player.ticks;
    reading.focus = player.focus;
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

bool playback_stopped() { return player.stopped; }
bool playback_ran_out() { return player.ran_out; }
bool playback_closed() { return player.closed; }
uint64_t playback_divergence() { return player.divergence; }
uint64_t playback_readings() { return player.reading; }
