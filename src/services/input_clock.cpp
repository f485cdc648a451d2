// Keyboard, clock and random numbers: inkey over the backend's key buffer, the 18.2 Hz tick
// clock since midnight, the waits, and the random generator with its last number.
#include "services/input_clock.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>

#include "platform/backend.h"
#include "services/program_end.h"
#include "services/screen.h"

constexpr double TICKS_PER_DAY = SECONDS_PER_DAY * TICKS_PER_SECOND;
// Sums of note lengths carry rounding noise far below this; a wait that short is no wait.
constexpr double CLOCK_SLACK_SECONDS = 1e-9;

struct RandomState {
    uint64_t state = 0x2545F4914F6CDD1DULL;   // the sequence before any randomize
    double last = 0;
};

static RandomState random_state;

struct Keyboard {
    Typist typist = nullptr;
    std::deque<std::string> typed;   // by the typist, read after the keyboard's own keys
    bool waiting = false;            // inside wait_for_key
};

static Keyboard keyboard;

// Every wait first hands a changed picture over to be shown.
static void show_changed_screen() {
    if (!screen.changed) return;
    screen.changed = false;
    backend.present(screen_frame());
}

// A closed window ends the program wherever the game waits.
static void end_if_quit() {
    MachineState state = backend.machine_state();
    if (state.quit) end_program(state.exit_status);
}

// Whole ticks since the midnight before the run; keeps counting past the next midnight.
static double tick_count() { return std::floor(backend.clock_seconds() * TICKS_PER_SECOND); }

// The name entry takes its letters from Up, Down, Right and A itself.
static std::string name_entry_key(PadButton button) {
    switch (button) {
        case PadButton::LEFT: case PadButton::B: return KEY_BACKSPACE;
        case PadButton::START: return KEY_ENTER;
        case PadButton::BACK: return KEY_ESCAPE;
        case PadButton::UP: case PadButton::DOWN: case PadButton::RIGHT: case PadButton::A: break;
    }
    return "";
}

std::string pad_key(PadButton button, Showing showing) {
    if (showing == Showing::NAME_ENTRY) return name_entry_key(button);
    switch (button) {
        case PadButton::UP: return KEY_UP;
        case PadButton::DOWN: return KEY_DOWN;
        case PadButton::LEFT: return KEY_LEFT;
        case PadButton::RIGHT: return KEY_RIGHT;
        case PadButton::START:
            return showing == Showing::PLAY_RUNNING || showing == Showing::PLAY_HELD ? KEY_PAUSE : KEY_ENTER;
        case PadButton::A: return KEY_ENTER;
        case PadButton::B: case PadButton::BACK: break;
    }
    // A slip of the thumb never ends the program from the menu: its exit item does.
    return showing == Showing::MAIN_MENU ? "" : KEY_ESCAPE;
}

Input inkey_or_button() {
    show_changed_screen();
    backend.idle((tick_count() + 1) / TICKS_PER_SECOND);
    end_if_quit();
    Input input;
    if (backend.poll_input(&input)) {
        if (keyboard.typist) set_typist(nullptr);   // the player takes over
        if (const PadButton* button = std::get_if<PadButton>(&input)) {
            std::string key = pad_key(*button, screen.context.showing);
            if (!key.empty()) input = std::move(key);
        }
        return input;
    }
    if (keyboard.typist) keyboard.typist();
    if (keyboard.typed.empty()) return std::string();
    std::string key = std::move(keyboard.typed.front());
    keyboard.typed.pop_front();
    return key;
}

std::string inkey() {
    Input input = inkey_or_button();
    std::string* key = std::get_if<std::string>(&input);
    return key ? std::move(*key) : std::string();
}

void wait_for_key() {
    // Cleared also when a closed window ends the program from inside the wait.
    struct Waiting {
        Waiting() { keyboard.waiting = true; }
        ~Waiting() { keyboard.waiting = false; }
    } waiting;
    while (inkey().empty()) {
    }
}

bool waiting_for_key() { return keyboard.waiting; }

void set_typist(Typist typist) {
    keyboard.typist = typist;
    keyboard.typed.clear();
}

Typist current_typist() { return keyboard.typist; }

void type_key(const std::string& key) { keyboard.typed.push_back(key); }

bool display_has_focus() { return backend.machine_state().focus; }

double timer() { return std::fmod(tick_count(), TICKS_PER_DAY) / TICKS_PER_SECOND; }

double seconds_since(double earlier) {
    double seconds = std::fmod(timer() - earlier, SECONDS_PER_DAY);
    return seconds < 0 ? seconds + SECONDS_PER_DAY : seconds;
}

void delay(double seconds) {
    double target_ticks = tick_count() + std::nearbyint(seconds * TICKS_PER_SECOND);
    for (;;) {
        end_if_quit();
        if (tick_count() >= target_ticks) return;
        show_changed_screen();
        backend.wait_until(target_ticks / TICKS_PER_SECOND);
    }
}

void wait_until_clock(double clock_seconds) {
    for (;;) {
        end_if_quit();
        if (backend.clock_seconds() >= clock_seconds - CLOCK_SLACK_SECONDS) return;
        show_changed_screen();
        backend.wait_until(clock_seconds);
    }
}

// splitmix64: a 64-bit counter through a strong mix; its top 24 bits make a single-precision
// number in [0, 1).
static double next_random() {
    uint64_t z = (random_state.state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    random_state.last = static_cast<double>(z >> 40) / 16777216.0;
    return random_state.last;
}

void randomize(double seed) {
    std::memcpy(&random_state.state, &seed, sizeof seed);   // every bit of the seed counts
}

double rnd() { return next_random(); }

double rnd(double x) {
    if (x == 0) return random_state.last;
    if (x < 0) randomize(x);
    return next_random();
}
