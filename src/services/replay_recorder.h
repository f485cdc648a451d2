// The replay's recorder at the readings: while a game is recorded, every key, focus and clock
// reading that inkey, display_has_focus and timer take is counted and its changes written to
// the file, a line at a time.
#pragma once

#include <optional>
#include <string>

#include "services/replay_file.h"

// Starts recording into the open file: the head of `replay` (its start clock set here), and
// the Enter that chose the game as reading 0.
void begin_recording(int fd, const std::string& path, Replay replay, double clock_ticks);
bool replay_recording();
// One reading, with the clock in whole ticks as it stood; then the key or focus it read.
void note_reading(double clock_ticks);
void note_key(const std::string& key);
void note_button(PadButton button);
void note_focus(bool focus);
// The result (its reading count filled in here), after the items; the file stays open for the
// name window's readings and the name.
void write_recorded_result(ReplayResult result);
// The replay as written up to its result, which it ends with (whole, as a world game is sent).
const std::string& recorded_to_result();
// A world game's session, written last.
void name_world_session(const std::string& session);
// The name window's readings and the name typed for the result, if any, and the world game's
// session; closes the file.
void end_recording(const std::optional<std::string>& player_name);
