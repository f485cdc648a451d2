// The gaps of a machine's clock: time lost beyond the sleeps the program meant, over a second,
// left out and told; a sleep until an event may last any time.
#include <gtest/gtest.h>

#include <cmath>

#include "common/gap_clock.h"

TEST(GapClock, LeavesOutOnlyTimeLostBeyondTheSleepsMeant) {
    struct Case {
        const char* what;
        double sleep;      // from the reading at 10 s; 0 for none, infinity until an event
        double next;       // the next reading
        double shown;      // what it reads
        bool gap;
    };
    const Case cases[] = {
        {"readings close together", 0, 10.5, 10.5, false},
        {"a second lost, no more", 0, 11, 11, false},
        {"two seconds lost", 0, 12, 10, true},
        {"a sleep that lasted as meant", 5, 15.2, 15.2, false},
        {"a sleep that lasted two and a half seconds more", 5, 17.5, 15, true},
        {"a sleep until an event, an hour long", INFINITY, 3610, 3610, false},
    };
    for (const Case& c : cases) {
        GapClock clock;
        EXPECT_EQ(read_gap_clock(&clock, 10), 10) << c.what;
        if (c.sleep > 0) sleep_on_gap_clock(&clock, c.sleep);
        if (std::isinf(c.sleep)) wake_on_gap_clock(&clock, c.next);
        EXPECT_DOUBLE_EQ(read_gap_clock(&clock, c.next), c.shown) << c.what;
        EXPECT_EQ(clock.after_gap, c.gap) << c.what;
        EXPECT_DOUBLE_EQ(read_gap_clock(&clock, c.next + 0.25), c.shown + 0.25) << c.what << ": the clock runs on";
    }
}
