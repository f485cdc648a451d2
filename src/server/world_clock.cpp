// The world clock and the timing checks of a world game.
#include "server/world_clock.h"

#include <cmath>
#include <cstdio>

#include "services/clock_rate.h"
#include "services/replay_file.h"

// Converts between milliseconds and clock ticks, and holds a world game to the server's time at
// three points. session_reading_fault judges the reading a session starts from, world_timing_fault
// compares the replay's length with the time that really passed, and play_step_fault limits a
// single jump in play. The checks keep no state and return "" for a pass or a sentence for a
// rejection.
constexpr int64_t EARLIEST_START_MS = -10000;   // a reading this long before the server's time
constexpr int64_t LATEST_START_MS = 2000;       // and this long after it may start a session
constexpr int64_t LATEST_END_MS = 2000;         // the last reading after the submission came
constexpr int64_t LONGEST_WAIT_MS = 30000;      // and before it
constexpr int64_t LONGEST_PLAY_STEP_MS = 2000;  // the clock between two readings while play runs

// Rounds to the nearest millisecond: 1 tick gives 55, 182 ticks give 10000.
static int64_t ticks_to_ms(int64_t ticks) {
    return static_cast<int64_t>(std::llround(static_cast<double>(ticks) * 1000.0 / TICKS_PER_SECOND));
}

// Whole seconds for messages only; 2400 ms reads as "2", so a text may show the very limit that
// was passed.
static std::string seconds_text(int64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(ms) / 1000.0);
    return text;
}

// The second remainder brings moments before 1970 into range: -1 becomes 86399999.
static int64_t ms_of_day(int64_t unix_ms) { return ((unix_ms % MS_PER_DAY) + MS_PER_DAY) % MS_PER_DAY; }

// Rounds down, so a tick counts once it is complete: 54 ms after midnight reads 0, 55 ms reads 1.
int64_t world_ticks(int64_t unix_ms) {
    return static_cast<int64_t>(std::floor(static_cast<double>(ms_of_day(unix_ms)) * TICKS_PER_SECOND / 1000.0));
}

// Places the reading in the day of now_ms, then moves it a day if it lies over half a day off. At
// 1 s after midnight, reading 1572380 first lands 86393505 ms ahead; less a day, it is 6495 ms
// behind.
int64_t moment_of_ticks(int64_t ticks, int64_t now_ms) {
    int64_t moment = now_ms - ms_of_day(now_ms) + ticks_to_ms(ticks);
    if (moment - now_ms > MS_PER_DAY / 2) moment -= MS_PER_DAY;
    if (now_ms - moment > MS_PER_DAY / 2) moment += MS_PER_DAY;
    return moment;
}

std::string session_reading_fault(int64_t ticks, int64_t now_ms) {
    if (ticks < 0 || ticks >= TICKS_PER_DAY)
        return "the clock reading " + std::to_string(ticks) + " is no time of day";
    const int64_t offset_ms = moment_of_ticks(ticks, now_ms) - now_ms;
    if (offset_ms >= EARLIEST_START_MS && offset_ms <= LATEST_START_MS) return "";
    return "the clock reading " + std::to_string(ticks) + " is " + seconds_text(std::abs(offset_ms)) + " s " +
           (offset_ms < 0 ? "behind" : "ahead of") + " the server's time (" + std::to_string(world_ticks(now_ms)) + ")";
}

ReplayClock read_replay_clock(const Replay& replay) {
    // Both start at the first reading, so a replay without further readings has length zero.
    ReplayClock clock{static_cast<int64_t>(replay.start_ticks), static_cast<int64_t>(replay.start_ticks)};
    ReplayReadings readings = replay_readings(replay);
    for (ReplayReading reading; next_replay_reading(&readings, &reading);)
        clock.last_ticks = static_cast<int64_t>(reading.clock_ticks);
    return clock;
}

std::string world_timing_fault(const Replay& replay, const WorldSession& session, int64_t arrived_ms) {
    if (static_cast<int64_t>(replay.start_ticks) != session.start_ticks)
        return "the replay starts at the clock reading " + std::to_string(replay.start_ticks) + ", its session at " +
               std::to_string(session.start_ticks);
    const ReplayClock clock = read_replay_clock(replay);
    // Measured from the session's server moment, not the replay's date. With start_ms 1000000 and
    // 1820 ticks played, the end is 1100000, and arrivals from 1098000 to 1130000 pass.
    const int64_t ended_ms = session.start_ms + ticks_to_ms(clock.last_ticks - clock.first_ticks);
    if (ended_ms > arrived_ms + LATEST_END_MS)
        return "the replay's clock runs " + seconds_text(ended_ms - arrived_ms) + " s past the moment it was sent";
    if (arrived_ms - ended_ms > LONGEST_WAIT_MS)
        return "sent " + seconds_text(arrived_ms - ended_ms) + " s after the game ended";
    return "";
}

// 37 ticks count as 36, about 1978 ms, and pass; 38 count as 37, about 2033 ms, and fail. The
// message gives the full step, here 2.1 s.
std::string play_step_fault(int64_t longest_step_ticks) {
    // Readings in whole ticks: two moments 2 s apart may read one tick more than 2 s holds.
    if (static_cast<double>(longest_step_ticks - 1) * 1000.0 / TICKS_PER_SECOND < LONGEST_PLAY_STEP_MS) return "";
    char text[96];
    std::snprintf(text, sizeof text, "the clock jumps %.1f s between two readings in play, more than %.0f s",
                  static_cast<double>(longest_step_ticks) / TICKS_PER_SECOND, LONGEST_PLAY_STEP_MS / 1000.0);
    return text;
}
