// The gaps of a machine's clock, found against the sleeps the program meant.
#include "common/gap_clock.h"

#include <algorithm>

double read_gap_clock(GapClock* clock, double now) {
    const double lost = now - std::max(clock->last, clock->slept_until);
    if (clock->last >= 0 && lost > GAP_SECONDS) {
        clock->gaps += lost;
        clock->after_gap = true;
    }
    clock->last = now;
    return now - clock->gaps;
}

void sleep_on_gap_clock(GapClock* clock, double seconds) { clock->slept_until = clock->last + seconds; }

void wake_on_gap_clock(GapClock* clock, double now) { clock->slept_until = now; }
