// The recorder counts the readings and keeps their changes, writing whole lines as they fill.
#include "services/replay_recorder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/write_all.h"
#include "platform/backend.h"

struct Recorder {
    int fd = -1;
    std::string path;
    ReplayTokens tokens;
    uint64_t reading = 0;        // the reading being taken; the Enter is reading 0
    uint64_t last_item = 0;      // the reading of the last item
    double ticks = 0;            // the clock at the reading before
    bool focus = true;
    bool at_result = false;      // the game's readings are written; the name window's follow
    std::string to_result;       // what was written up to the result, the result's line included
    std::optional<std::string> world_session;
};

static Recorder recorder;

// Writes what is ready; a failure stops the recording, never the game.
static void write_out(const std::string& text) {
    if (!recorder.at_result) recorder.to_result += text;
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
    if (recorder.fd < 0) return;
    ++recorder.reading;
    if (clock_ticks == recorder.ticks) return;
    ReplayItem item;
    item.change = ReplayChange::CLOCK;
    item.ticks = static_cast<uint64_t>(clock_ticks - recorder.ticks);
    recorder.ticks = clock_ticks;
    add_item(item);
}

void note_key(const std::string& key) {
    if (recorder.fd < 0 || key.empty()) return;
    ReplayItem item;
    item.key = key;
    add_item(item);
}

void note_button(PadButton button) {
    if (recorder.fd < 0) return;
    ReplayItem item;
    item.change = ReplayChange::BUTTON;
    item.button = button;
    add_item(item);
}

void note_focus(bool focus) {
    if (recorder.fd < 0 || focus == recorder.focus) return;
    recorder.focus = focus;
    ReplayItem item;
    item.change = ReplayChange::FOCUS;
    item.focus = focus;
    add_item(item);
}

void write_recorded_result(ReplayResult result) {
    if (recorder.fd < 0 || recorder.at_result) return;
    result.readings = recorder.reading + 1;
    end_replay_tokens(&recorder.tokens);
    write_out(recorder.tokens.text + format_replay_result(result));
    recorder.tokens = ReplayTokens{};
    recorder.at_result = true;
}

const std::string& recorded_to_result() { return recorder.to_result; }

void name_world_session(const std::string& session) { recorder.world_session = session; }

void end_recording(const std::optional<std::string>& player_name) {
    if (recorder.fd < 0) return;
    end_replay_tokens(&recorder.tokens);
    if (recorder.at_result) write_out(recorder.tokens.text);   // the name window's readings
    if (player_name && recorder.fd >= 0) write_out(format_replay_name(*player_name));
    if (recorder.world_session && recorder.fd >= 0) write_out(format_replay_world(*recorder.world_session));
    if (recorder.fd < 0) return;
    // A write that the disk refuses late shows only at the sync or the close.
    // A device or pipe that cannot be synced (EINVAL) holds nothing to lose by it.
    const bool synced = ::fsync(recorder.fd) == 0 || errno == EINVAL;
    const int sync_error = errno;
    if (::close(recorder.fd) != 0 || !synced)
        std::fprintf(stderr, "zelmaro: cannot write the replay %s: %s; it may not be whole\n", recorder.path.c_str(),
                     std::strerror(synced ? errno : sync_error));
    recorder.fd = -1;
}
