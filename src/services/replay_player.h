// The replay's player at the readings: in playback, the key, focus and clock readings of the
// game come from the replay instead of the machine, paced by its clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/exit_status.h"
#include "services/replay_file.h"

// Plays `replay` from its reading 0. Unpaced, every reading comes at once (the check at full
// speed); paced, a reading on which the clock moves on waits until the machine's clock has
// gone as far, at the viewer's speed.
void begin_playback(const Replay& replay, bool paced, double machine_seconds);
bool replay_playing();
// The replay holds the readings of the name window, after the result.
bool playback_holds_name_window();
// Goes on past the result into the name window, to its last reading.
void play_name_window();
// Ends the playback: readings come from the machine again.
void end_playback();

enum class ReadingKind { KEY, FOCUS, CLOCK };
struct PlayedReading {
    double clock_ticks = 0;
    std::string key;        // KEY: the key read, "" for none
    std::optional<PadButton> button;   // KEY: a pad's button read as it is
    bool focus = true;
};
// Moves on to the next reading. The caller then waits until playback_due_seconds.
PlayedReading next_played_reading(ReadingKind kind);
// The machine's clock at which the reading just taken falls due: at once when unpaced, never
// while held.
double playback_due_seconds();
// A key of the viewer's: Space holds and goes on, Right and Left double and halve the speed
// (1 to 8 times), Escape stops.
void playback_viewer_key(const std::string& key, double machine_seconds);
// Where the playback stands: the viewer stopped it or the game did not read a key the replay
// holds (the game went another way), the readings ran past the recorded end, or the recorded
// window close was reached.
bool playback_stopped();
bool playback_ran_out();
bool playback_closed();
// The first reading at which the game did not read a key the replay holds, if any.
std::optional<uint64_t> playback_divergence();
// Readings handed out so far.
uint64_t playback_readings();
// The longest step of the clock, in ticks, between two readings taken while play ran (the
// context PLAY_RUNNING), but for a step that the game's next look at the focus found lost.
double playback_longest_play_step();
