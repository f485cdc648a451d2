// The only door between the presentation services and the machine: what both sides share (the
// frame handed over to be shown with what it shows, the keys in inkey form and the pad's
// buttons, the palette) and the one record of operations that each backend (SDL window,
// headless test run, browser) fills and main installs once; and the link to a world table's
// server, which main installs only when one is named.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "common/palette.h"

// Keys in inkey form: one code page 866 byte, or 0 and a scan code for an extended key.
inline const std::string KEY_UP("\0H", 2);
inline const std::string KEY_DOWN("\0P", 2);
inline const std::string KEY_LEFT("\0K", 2);
inline const std::string KEY_RIGHT("\0M", 2);
inline const std::string KEY_PAUSE("\0E", 2);
inline const std::string KEY_ENTER("\r");
inline const std::string KEY_ESCAPE("\x1b");
inline const std::string KEY_BACKSPACE("\b");
inline const std::string KEY_TAB("\t");

// The keys with a name, once for every backend that gets keys by name: the headless script's
// name, the browser's (KeyboardEvent.key) and the inkey form. Function keys are named besides.
struct NamedKey {
    std::string_view script_name;
    std::string_view browser_name;
    std::string key;
};
inline const NamedKey NAMED_KEYS[] = {
    {"up", "ArrowUp", KEY_UP},          {"down", "ArrowDown", KEY_DOWN},       {"left", "ArrowLeft", KEY_LEFT},
    {"right", "ArrowRight", KEY_RIGHT}, {"enter", "Enter", KEY_ENTER},         {"esc", "Escape", KEY_ESCAPE},
    {"backspace", "Backspace", KEY_BACKSPACE}, {"tab", "Tab", KEY_TAB},        {"pause", "Pause", KEY_PAUSE},
    {"space", " ", " "},
};
// f1..f10 are 0 and 59..68, f11 and f12 0 and 133, 134.
inline std::string function_key(int number) {
    return std::string(1, '\0') + static_cast<char>(number <= 10 ? 58 + number : 122 + number);
}

// A controller's buttons (the left stick pushes the arrows), handed over as they are: the
// services turn them into keys by what the program shows.
enum class PadButton { UP, DOWN, LEFT, RIGHT, A, B, START, BACK };
// The buttons' names, for the headless script's `pad` command and the page (which hands them
// over among the keys as "pad:" and the name).
struct NamedPadButton {
    std::string_view name;
    PadButton button;
};
inline constexpr NamedPadButton NAMED_PAD_BUTTONS[] = {
    {"up", PadButton::UP}, {"down", PadButton::DOWN}, {"left", PadButton::LEFT}, {"right", PadButton::RIGHT},
    {"a", PadButton::A},   {"b", PadButton::B},       {"start", PadButton::START}, {"back", PadButton::BACK},
};

// What a poll hands over: a typed key in inkey form, or a controller's button.
using Input = std::variant<std::string, PadButton>;

// What the program shows, set by the phases, for a backend to tell the player (the window's
// title); the services map the pad buttons by it.
enum class Showing { NOTHING_SPECIAL, PLAY_RUNNING, PLAY_HELD, MAIN_MENU, NAME_ENTRY };

struct Context {
    Showing showing = Showing::NOTHING_SPECIAL;
    std::string notice;   // a short text for a wait the player should know about; empty when none
    bool operator==(const Context&) const = default;
};

// The largest frame: the 640 × 480 screen.
constexpr int FRAME_MAX_WIDTH = 640;
constexpr int FRAME_MAX_HEIGHT = 480;
constexpr int TEXT_SCREEN_ROWS = 25;
constexpr int TEXT_SCREEN_COLUMNS = 80;

// The picture as the services hand it over; the pointers stay valid for the whole run.
struct Frame {
    int width = 0;                    // 0 before the first mode is set
    int height = 0;
    const uint8_t* pixels = nullptr;  // width × height palette indices, row by row
    // On the text screen its characters too (code page 866), so it can be read back as text;
    // nullptr on a graphics screen.
    const uint8_t (*text_chars)[TEXT_SCREEN_COLUMNS] = nullptr;
    int mode = -1;                    // the display mode it was drawn in
    Context context;                  // what the picture shows
};

// What the machine says at every wait.
struct MachineState {
    bool quit = false;       // the window was closed, or the headless run is over
    int exit_status = 0;     // the status the program ends with after a quit
    bool focus = true;       // the window holds the keyboard focus
    bool keys_may_come = true;   // a key can still arrive: a keyboard, or script keys to come
};

struct Backend {
    bool (*open_display)();                                   // false: no display can be shown
    void (*present)(const Frame& frame);   // the picture changed; shown at the backend's pace
    void (*queue_tone)(double frequency_hz, double seconds);   // 0 Hz: a rest; played in order
    bool (*poll_input)(Input* input);                         // the next key or button; never waits
    double (*clock_seconds)();     // monotonic, counted from the midnight before the run began
    // Before a poll: yield until an event or the clock reading next_tick_seconds, when what the
    // game reads can change next; infinity when only an event can change it (headless: advance
    // the virtual clock by a poll's cost).
    void (*idle)(double next_tick_seconds);
    void (*wait_until)(double clock_seconds);   // lets time pass towards clock_seconds; may
                                                // return sooner (after a short sleep, or an event)
    MachineState (*machine_state)();
    void (*close)();
};

extern Backend backend;

// The link to the world table's server. Every operation returns at once: the requests go out
// in a thread of their own (or the page's), so no poll, step or drawing waits for the network.
// Without a world server every operation is null and no connection is ever opened.
struct WorldLink {
    // The server's time of day (seconds since midnight UTC) as its latest answer told it,
    // counted on by the machine's clock since; false before any answer.
    bool (*server_time)(double* seconds_of_day);
    // A player's game starts from this clock reading, in ticks since midnight: a session is
    // asked for. False, with the reason told as an outcome, when no answer has come yet to
    // take the server's time from: the game is then no world game.
    bool (*open_session)(int64_t start_ticks);
    // A player's game came to its result: its replay, ending there. A world game's goes to the
    // server with its session, once the session is given, under the player's world name.
    void (*send_game)(const std::string& replay);
    // The session the server gave the world game that started last; false while there is none.
    bool (*session)(std::string* id);
    // The next word on the world game for the player ("sent", "world place 17", or why it was
    // no world game or was refused); false when there is none. Each is also told on standard
    // error as it comes.
    bool (*next_outcome)(std::string* text);
    // Set by the backend: called from the link's thread when an outcome comes, to wake a wait.
    void (*wake)();
};

extern WorldLink world_link;
