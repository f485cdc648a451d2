// The browser backend: the C++ side of the page's canvas, keyboard, focus and tone generator,
// whose browser side is web_library.js. The clock is the page's monotonic clock from the local
// time of day at the start; waits sleep (Asyncify), and a key wakes them early.
#include "platform/web/web_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/cp866.h"
#include "common/palette.h"
#include "platform/backend.h"

extern "C" {
// Implemented in web_library.js.
int web_open(const uint32_t* palette_rgb, int colours);
void web_show(const uint8_t* pixels, int width, int height);
void web_queue_tone(double frequency_hz, double seconds);
int web_take_key(uint8_t* bytes, int capacity);
double web_now_ms();
double web_start_seconds();
void web_sleep(double ms);
int web_focus();
void web_close();
void web_notice(const char* text);
}

constexpr int KEY_CAPACITY = 8;   // the longest key: one character in UTF-8, or 0 and a scan code

struct WebState {
    double clock_speed = 1;
    double start_seconds = 0;        // local seconds since midnight when the display opened
    double start_ms = 0;
    int shown_width = 0;
    int shown_height = 0;
    uint8_t shown_pixels[FRAME_MAX_WIDTH * FRAME_MAX_HEIGHT] = {};
    std::string notice;
};

static WebState web;

static bool web_open_display() {
    if (!web_open(PALETTE_RGB, PALETTE_SIZE)) return false;
    web.start_seconds = web_start_seconds();
    web.start_ms = web_now_ms();
    return true;
}

// Eight pixels at a time: the comparison runs on every pass of the game's loops.
static bool same_pixels(const uint8_t* a, const uint8_t* b, int size) {
    int i = 0;
    for (uint64_t x, y; i + 8 <= size; i += 8) {
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) return false;
    }
    return std::equal(a + i, a + size, b + i);
}

// The game redraws some marks on every pass of its loops; an unchanged picture is not copied.
static void web_present(const Frame& frame) {
    if (frame.notice != web.notice) {
        web.notice = frame.notice;
        web_notice(web.notice.c_str());
    }
    const int size = frame.width * frame.height;
    if (frame.width == web.shown_width && frame.height == web.shown_height &&
        same_pixels(frame.pixels, web.shown_pixels, size))
        return;
    std::copy(frame.pixels, frame.pixels + size, web.shown_pixels);
    web.shown_width = frame.width;
    web.shown_height = frame.height;
    web_show(web.shown_pixels, frame.width, frame.height);
}

static void web_tone(double frequency_hz, double seconds) { web_queue_tone(frequency_hz, seconds / web.clock_speed); }

// The page hands over a typed character as UTF-8 (a positive length) or a key already in inkey
// form (a negative length).
static bool web_poll_key(std::string* key) {
    uint8_t bytes[KEY_CAPACITY];
    const int length = web_take_key(bytes, KEY_CAPACITY);
    if (length == 0) return false;
    const std::string text(reinterpret_cast<const char*>(bytes), std::abs(length));
    *key = length < 0 ? text : to_cp866(text);
    return !key->empty();   // a character code page 866 lacks is no key
}

static double web_clock_seconds() { return web.start_seconds + (web_now_ms() - web.start_ms) * web.clock_speed / 1000; }

static void web_wait_until(double clock_seconds) {
    web_sleep(std::max(0.0, (clock_seconds - web_clock_seconds()) * 1000 / web.clock_speed));
}

static MachineState web_machine_state() { return {false, 0, web_focus() != 0}; }

void install_web_backend(double clock_speed) {
    web = WebState{};
    web.clock_speed = clock_speed;
    backend = Backend{web_open_display, web_present,    web_tone,          web_poll_key,      web_clock_seconds,
                      web_wait_until,   web_wait_until, web_machine_state, web_close};
}
