// The PC's clock: 18.2 ticks a second, counted from midnight. Written once; the clock, the waits
// and the replay's pacing derive from it.
#pragma once

constexpr double TICKS_PER_SECOND = 18.2;
constexpr double SECONDS_PER_DAY = 86400.0;
constexpr long long TICKS_PER_DAY = 1572480;
static_assert(TICKS_PER_DAY == SECONDS_PER_DAY * TICKS_PER_SECOND);
