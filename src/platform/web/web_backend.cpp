// The browser backend: the C++ side of the page's canvas, keyboard, focus and tone generator,
// whose browser side is web_library.js. The clock is the page's monotonic clock from the local
// time of day at the start; waits sleep (Asyncify), and a key wakes them early.
#include "platform/web/web_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/cp866.h"
#include "common/numbers.h"
#include "common/palette.h"
#include "platform/backend.h"

extern "C" {
// Implemented in web_library.js.
int web_open(const uint32_t* palette_rgb, int colours, const char* key_names);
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

constexpr int KEY_CAPACITY = 16;   // the longest key: one character in UTF-8, or a key's name
constexpr int BROWSER_FUNCTION_KEYS = 10;   // F11 and F12 stay the browser's and the page's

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

// The names of the keys the game takes from the page, one a line; the page leaves others alone.
static std::string browser_key_names() {
    std::string names;
    for (const NamedKey& named : NAMED_KEYS) names += std::string(named.browser_name) + "\n";
    for (int number = 1; number <= BROWSER_FUNCTION_KEYS; ++number) names += "F" + std::to_string(number) + "\n";
    return names;
}

// The inkey form of a key the page names; "" for none.
static std::string key_of_browser_name(std::string_view name) {
    for (const NamedKey& named : NAMED_KEYS)
        if (name == named.browser_name) return named.key;
    int number = 0;
    if (name.size() >= 2 && name[0] == 'F' && whole_number(name.substr(1), &number) && number >= 1 &&
        number <= BROWSER_FUNCTION_KEYS)
        return function_key(number);
    return "";
}

static bool web_open_display() {
    if (!web_open(PALETTE_RGB, PALETTE_SIZE, browser_key_names().c_str())) return false;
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
    if (frame.context.notice != web.notice) {
        web.notice = frame.context.notice;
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

// The page hands over a typed character as UTF-8 (a positive length) or a key's name (a negative
// length).
static bool web_poll_input(Input* input) {
    uint8_t bytes[KEY_CAPACITY];
    const int length = web_take_key(bytes, KEY_CAPACITY);
    if (length == 0) return false;
    const std::string text(reinterpret_cast<const char*>(bytes), std::abs(length));
    std::string key = length < 0 ? key_of_browser_name(text) : to_cp866(text);
    if (key.empty()) return false;   // a character code page 866 lacks is no key
    *input = std::move(key);
    return true;
}

static double web_clock_seconds() { return web.start_seconds + (web_now_ms() - web.start_ms) * web.clock_speed / 1000; }

static void web_wait_until(double clock_seconds) {
    web_sleep(std::max(0.0, (clock_seconds - web_clock_seconds()) * 1000 / web.clock_speed));
}

static MachineState web_machine_state() { return {false, 0, web_focus() != 0}; }

void install_web_backend(double clock_speed) {
    web = WebState{};
    web.clock_speed = clock_speed;
    backend = Backend{web_open_display, web_present,    web_tone,          web_poll_input,      web_clock_seconds,
                      web_wait_until,   web_wait_until, web_machine_state, web_close};
}
