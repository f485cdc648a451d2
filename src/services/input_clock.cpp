// Keyboard, clock and random numbers: inkey over the backend's key buffer, the 18.2 Hz tick
// clock since midnight, the waits, and the random generator with its last number. Every key,
// focus and clock reading of the game passes the replay's recorder, or comes from its player.
#include "services/input_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>

#include "platform/backend.h"
#include "services/program_end.h"
#include "services/replay_player.h"
#include "services/replay_recorder.h"
#include "services/screen.h"

// Sums of note lengths carry rounding noise far below this; a wait that short is no wait.
constexpr double CLOCK_SLACK_SECONDS = 1e-9;

static RandomState random_state;

struct Keyboard {
    Typist typist = nullptr;
    std::deque<std::string> typed;   // by the typist, read after the keyboard's own keys
    bool waiting = false;            // inside wait_for_key
    bool typing = false;             // inside the typist: its clock readings are not the game's
    // What the last poll left, against which the next tells a program waiting for a key alone.
    bool clock_read = true;          // timer was read since the last poll
    bool found_nothing = false;      // the last poll found no key
    int drawing_state[4] = {};       // the last point and the text cursor at the last poll
};

static Keyboard keyboard;

struct WorldTime {
    WorldClock clock = WorldClock::BETWEEN_GAMES;
    double offset_seconds = 0;   // from the machine's clock to the one the game reads
};

static WorldTime world_time;

// Sets the flag for its lifetime, so it is cleared also when the program ends meanwhile.
struct Raised {
    bool& flag;
    explicit Raised(bool& raised) : flag(raised) { flag = true; }
    ~Raised() { flag = false; }
};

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

// Whole ticks since the midnight before the run (with a world link, since the server's
// midnight); keeps counting past the next midnight.
static double tick_count() {
    return std::floor((backend.clock_seconds() + world_time.offset_seconds) * TICKS_PER_SECOND);
}

// The machine's clock when the game's reaches `ticks`.
static double machine_seconds_at(double ticks) { return ticks / TICKS_PER_SECOND - world_time.offset_seconds; }

void set_world_clock(WorldClock clock) { world_time.clock = clock; }

// Before a reading of the player's: the server's time, as far as the game may take it now.
static void keep_world_time() {
    double server_seconds = 0;
    if (!world_link.server_time || world_time.clock == WorldClock::OTHER_GAME || !world_link.server_time(&server_seconds))
        return;
    const double offset = server_seconds - backend.clock_seconds();
    if (world_time.clock == WorldClock::BETWEEN_GAMES ||
        (screen.context.showing == Showing::PLAY_HELD && offset > world_time.offset_seconds))
        world_time.offset_seconds = offset;
}

// The ticks of a reading the replay keeps.
static double reading_ticks() {
    keep_world_time();
    return tick_count();
}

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

// The next key from the keyboard or the pad, in inkey form, or a pad's button that types no key
// on this screen as it is; false when none is waiting.
static bool poll_key_or_button(Input* input) {
    if (!backend.poll_input(input)) return false;
    if (const PadButton* button = std::get_if<PadButton>(input)) {
        std::string key = pad_key(*button, screen.context.showing);
        if (!key.empty()) *input = std::move(key);
    }
    return true;
}

// In playback a reading waits until the replay's clock is due on the machine's; the machine's
// keys meanwhile are the viewer's. The viewer's Escape, and a recorded window close, end there.
static PlayedReading played_reading(ReadingKind kind) {
    PlayedReading reading = next_played_reading(kind);
    for (;;) {
        end_if_quit();
        for (Input input; poll_key_or_button(&input);)
            if (const std::string* key = std::get_if<std::string>(&input)) playback_viewer_key(*key, backend.clock_seconds());
        if (playback_stopped() || playback_closed() || playback_ran_out()) end_program(EXIT_NORMAL);
        const double due = playback_due_seconds();
        if (backend.clock_seconds() >= due) return reading;
        show_changed_screen();
        backend.wait_until(std::min(due, backend.clock_seconds() + 0.1));
    }
}

// A program that polls again after finding no key, and since then read no clock, typed no keys
// itself and changed nothing on the screen, not even where it draws next (the last point, the
// cursor), waits for a key alone: before the next event nothing it looks at can change. A loop
// that works on between polls (a picture drawn row by row) moves where it draws; one that only
// redraws a mark does not.
static bool only_an_event_can_change() {
    const int drawing_state[4] = {last_point_x(), last_point_y(), cursor_row(), cursor_column()};
    const bool same_drawing_state = std::equal(std::begin(drawing_state), std::end(drawing_state), keyboard.drawing_state);
    std::copy(std::begin(drawing_state), std::end(drawing_state), keyboard.drawing_state);
    const bool clock_read = keyboard.clock_read;
    keyboard.clock_read = false;
    return keyboard.found_nothing && !clock_read && !keyboard.typist && keyboard.typed.empty() && !screen.changed &&
           same_drawing_state;
}

// The keyboard's key or pad's button, else a key the typist typed, else "".
static Input typed_input() {
    Input input;
    if (poll_key_or_button(&input)) {
        if (keyboard.typist) set_typist(nullptr);   // the player takes over
        return input;
    }
    if (keyboard.typist) {
        const Raised typing(keyboard.typing);
        keyboard.typist();
    }
    if (keyboard.typed.empty()) return std::string();
    std::string key = std::move(keyboard.typed.front());
    keyboard.typed.pop_front();
    return key;
}

Input inkey_or_button() {
    if (replay_playing()) {
        show_changed_screen();
        PlayedReading reading = played_reading(ReadingKind::KEY);
        if (reading.button) return *reading.button;
        return std::move(reading.key);
    }
    const double next_change = only_an_event_can_change() ? INFINITY : machine_seconds_at(tick_count() + 1);
    show_changed_screen();
    backend.idle(next_change);
    end_if_quit();
    Input input = typed_input();
    const std::string* key = std::get_if<std::string>(&input);
    keyboard.found_nothing = key && key->empty();
    note_reading(reading_ticks());
    if (key)
        note_key(*key);
    else
        note_button(std::get<PadButton>(input));   // a button as it is comes only at the name entry
    return input;
}

std::string inkey() {
    Input input = inkey_or_button();
    std::string* key = std::get_if<std::string>(&input);
    return key ? std::move(*key) : std::string();
}

void wait_for_key() {
    const Raised waiting(keyboard.waiting);   // cleared also when a closed window ends the wait
    // A box that waits for its key in the middle of play is no play: Pause is not offered there.
    const Showing showing = screen.context.showing;
    if (showing == Showing::PLAY_RUNNING) set_showing(Showing::NOTHING_SPECIAL);
    while (inkey().empty()) {
    }
    set_showing(showing);
}

bool waiting_for_key() { return keyboard.waiting; }

void set_typist(Typist typist) {
    keyboard.typist = typist;
    keyboard.typed.clear();
}

Typist current_typist() { return keyboard.typist; }

void type_key(const std::string& key) { keyboard.typed.push_back(key); }

bool display_has_focus() {
    if (replay_playing()) return played_reading(ReadingKind::FOCUS).focus;
    const bool focus = backend.machine_state().focus;
    note_reading(reading_ticks());
    note_focus(focus);
    return focus;
}

// The clock as the game reads it: from the replay in playback, noted while recording.
static double read_ticks() {
    if (keyboard.typing) return tick_count();
    if (replay_playing()) return played_reading(ReadingKind::CLOCK).clock_ticks;
    const double ticks = reading_ticks();
    note_reading(ticks);
    return ticks;
}

double timer() {
    keyboard.clock_read = true;
    return std::fmod(read_ticks(), TICKS_PER_DAY) / TICKS_PER_SECOND;
}

double clock_ticks() { return tick_count(); }

double seconds_since(double earlier) {
    double seconds = std::fmod(timer() - earlier, SECONDS_PER_DAY);
    return seconds < 0 ? seconds + SECONDS_PER_DAY : seconds;
}

void delay(double seconds) {
    if (replay_playing()) return;   // the replay's clock paces the readings that follow
    double target_ticks = tick_count() + std::nearbyint(seconds * TICKS_PER_SECOND);
    for (;;) {
        end_if_quit();
        if (tick_count() >= target_ticks) return;
        show_changed_screen();
        backend.wait_until(machine_seconds_at(target_ticks));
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

RandomState random_state_now() { return random_state; }

void restore_random_state(const RandomState& saved) { random_state = saved; }

double rnd(double x) {
    if (x == 0) return random_state.last;
    if (x < 0) randomize(x);
    return next_random();
}
