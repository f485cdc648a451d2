// The only door between the presentation services and the machine.
// Each backend (SDL window, headless test run) fills one Backend record; main installs it once.
#pragma once

#include <cstdint>
#include <string>

struct Backend {
    bool (*open_display)();                                   // false: no display can be shown
    void (*present)(const uint8_t* pixels, int width, int height);   // palette indices, row by row
    void (*queue_tone)(double frequency_hz, double seconds);   // 0 Hz: a rest; played in order
    bool (*poll_key)(std::string* key);                       // next typed key in inkey form; never waits
    double (*clock_seconds)();     // monotonic, counted from the midnight before the run began
    void (*idle)();                // a poll found nothing: yield, or advance virtual time
    void (*wait_until)(double clock_seconds);   // lets time pass towards clock_seconds; may
                                                // return sooner (after a short sleep, or an event)
    bool (*quit_requested)();      // the window was closed (or the script said quit)
    bool (*has_focus)();           // the window holds the keyboard focus
    void (*close)();
    bool (*keys_may_come)();       // a key can still arrive: a keyboard, or script keys to come
};

extern Backend backend;
