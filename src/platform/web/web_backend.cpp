// The browser backend: the C++ side of the page's canvas, keyboard, gamepad, focus and tone
// generator, whose browser side is web_library.js (the page's own controls are web/page.js; the scripts beside this file run inside the program
// for the page: its storage, language and replays).
// The clock is the page's monotonic clock from the local time of day at the start, less the
// gaps in which the page did not run; waits sleep (Asyncify), and a key wakes them early.
#include "platform/web/web_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "common/cp866.h"
#include "common/gap_clock.h"
#include "common/palette.h"
#include "platform/backend.h"

extern "C" {
// Implemented in web_library.js.
int web_open(const uint32_t* palette_rgb, int colours, const char* key_names);
void web_show(const uint8_t* pixels, int width, int height);
void web_context(const char* showing, const char* notice);
void web_queue_tone(double frequency_hz, double seconds);
int web_take_key(uint8_t* bytes, int capacity);
double web_now_ms();
double web_start_seconds();
void web_sleep(double ms);
int web_focus();
void web_close();
}

constexpr int KEY_CAPACITY = 16;   // the longest key: one character in UTF-8, or a key's name

struct WebState {
    double clock_speed = 1;
    double start_seconds = 0;        // local seconds since midnight when the display opened
    double start_ms = 0;
    GapClock gaps;                   // of the page's clock, in seconds
    int shown_width = 0;
    int shown_height = 0;
    Context shown_context;
    uint8_t shown_pixels[FRAME_MAX_WIDTH * FRAME_MAX_HEIGHT] = {};
};

static WebState web;

// The names of the keys the game takes from the page, one a line; the page leaves all others,
// Tab and the function keys among them, to the browser.
static std::string browser_key_names() {
    std::string names;
    for (const NamedKey& named : NAMED_KEYS)
        if (named.key != KEY_TAB) names += std::string(named.browser_name) + "\n";
    return names;
}

// The key or pad button the page names, if any.
static std::optional<Input> input_of_browser_name(std::string_view name) {
    for (const NamedKey& named : NAMED_KEYS)
        if (name == named.browser_name) return named.key;
    constexpr std::string_view PAD_PREFIX = "pad:";
    if (name.substr(0, PAD_PREFIX.size()) != PAD_PREFIX) return std::nullopt;
    for (const NamedPadButton& pad : NAMED_PAD_BUTTONS)
        if (name.substr(PAD_PREFIX.size()) == pad.name) return pad.button;
    return std::nullopt;
}

// What the program shows, as the page names it.
static const char* showing_name(Showing showing) {
    switch (showing) {
    case Showing::NOTHING_SPECIAL: return "other";
    case Showing::PLAY_RUNNING: return "play";
    case Showing::PLAY_HELD: return "held";
    case Showing::MAIN_MENU: return "menu";
    case Showing::NAME_ENTRY: return "name";
    }
    return "other";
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
    if (frame.context != web.shown_context) {
        web.shown_context = frame.context;
        web_context(showing_name(frame.context.showing), frame.context.notice.c_str());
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

// The page hands over a typed character as UTF-8 (a positive length), or a key's or a pad
// button's name (a negative length).
static bool web_poll_input(Input* input) {
    uint8_t bytes[KEY_CAPACITY];
    const int length = web_take_key(bytes, KEY_CAPACITY);
    if (length == 0) return false;
    web.gaps.after_gap = false;   // the player is back
    const std::string text(reinterpret_cast<const char*>(bytes), std::abs(length));
    if (length < 0) {
        std::optional<Input> named = input_of_browser_name(text);
        if (named) *input = std::move(*named);
        return named.has_value();
    }
    std::string key = to_cp866(text);
    if (key.empty()) return false;   // a character code page 866 lacks is no key
    *input = std::move(key);
    return true;
}

static double web_clock_seconds() {
    return web.start_seconds + (read_gap_clock(&web.gaps, web_now_ms() / 1000) - web.start_ms / 1000) * web.clock_speed;
}

static void web_wait_until(double clock_seconds) {
    const double ms = std::max(0.0, (clock_seconds - web_clock_seconds()) * 1000 / web.clock_speed);
    sleep_on_gap_clock(&web.gaps, ms / 1000);
    web_sleep(ms);
    if (std::isinf(ms)) wake_on_gap_clock(&web.gaps, web_now_ms() / 1000);
}

static MachineState web_machine_state() { return {false, 0, web_focus() != 0 && !web.gaps.after_gap}; }

void install_web_backend(double clock_speed) {
    web = WebState{};
    web.clock_speed = clock_speed;
    backend = Backend{web_open_display, web_present,    web_tone,          web_poll_input,      web_clock_seconds,
                      web_wait_until,   web_wait_until, web_machine_state, web_close};
}
