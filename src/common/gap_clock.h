// A machine's clock with its gaps left out: time lost beyond a sleep the program meant, longer
// than a second (a suspended machine, a frozen tab, a stopped process), does not count, and the
// backend reports the focus lost until the next key, so a gap is a held game and the game never
// sees its clock jump while play runs.
#pragma once

constexpr double GAP_SECONDS = 1;

struct GapClock {
    double last = -1;          // the machine's clock at the last reading; -1 before any
    double slept_until = 0;    // until when the last sleep meant to sleep
    double gaps = 0;           // left out of the clock so far
    bool after_gap = false;    // a gap came, and no key since
};

// The machine's clock reading `now` (seconds) less the gaps up to it.
double read_gap_clock(GapClock* clock, double now);
// A sleep of `seconds` from the last reading begins; infinity for a sleep until an event alone,
// which may last any time.
void sleep_on_gap_clock(GapClock* clock, double seconds);
// A sleep until an event ends at `now`.
void wake_on_gap_clock(GapClock* clock, double now);
