// The world clock: the server's time of day in the game's ticks (18.2 a second since midnight
// UTC), the window in which a session may start, and the timing of a world game's replay against
// its session and the moment it was sent.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "services/clock_rate.h"

struct Replay;

constexpr int64_t MS_PER_DAY = 86400000;

// The ticks since midnight UTC at a moment given in milliseconds since 1970.
int64_t world_ticks(int64_t unix_ms);
// The moment, nearest to `now_ms`, at which the world clock reads `ticks` (a reading just
// before midnight, read just after it, lies in the day before).
int64_t moment_of_ticks(int64_t ticks, int64_t now_ms);
// "" when a game may start from the clock reading `ticks` at `now_ms`: between 10 s before the
// server's time and 2 s after it; otherwise why not.
std::string session_reading_fault(int64_t ticks, int64_t now_ms);

// The replay's first and last clock readings, in ticks since the run's midnight (the reader
// holds a replay's clock to two days).
struct ReplayClock {
    int64_t first_ticks = 0;
    int64_t last_ticks = 0;
};
ReplayClock read_replay_clock(const Replay& replay);

// The session a world game was started in: the reading it started from and the moment that
// reading stood for.
struct WorldSession {
    int64_t start_ticks = 0;
    int64_t start_ms = 0;
};
// "" when the replay's clock keeps to the server's time: it starts at the session's reading, and
// its last reading is no later than 2 s after the moment it was sent and no earlier than 30 s
// before; otherwise the reason in words.
std::string world_timing_fault(const Replay& replay, const WorldSession& session, int64_t arrived_ms);

// "" when the clock's longest step between two readings in play, in ticks, is one that 2 s of
// the clock can make; otherwise the reason in words. Elsewhere (the level start, the boxes, a
// held game, the name window) the clock may jump.
std::string play_step_fault(int64_t longest_step_ticks);

// The server's time, in milliseconds since 1970 (UTC): the system's clock, or a test's own.
using ServerClock = std::function<int64_t()>;
