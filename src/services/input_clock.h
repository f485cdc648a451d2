// Keyboard, clock and random numbers: inkey, timer in 18.2 Hz ticks since midnight, delay,
// rnd and randomize.
#pragma once

#include <cstdint>
#include <string>

#include "platform/backend.h"   // the keys in inkey form
#include "services/clock_rate.h"

// The oldest waiting key: "" when none, one byte, or 0 and a scan code. Never waits.
// A closed window ends the program from here.
std::string inkey();
// The key a controller's button types on a screen showing `showing`, "" for none: the arrows,
// A as Enter, B and Back as Escape, Start as Pause in play and as Enter elsewhere. In the main
// menu B and Back type nothing (its exit item ends the program). At the name entry Left and B
// type Backspace and Start Enter; Up, Down, Right and A type nothing, for the entry chooses
// its letters from them itself. Back there types Escape, which the entry ignores.
std::string pad_key(PadButton button, Showing showing);
// As inkey, but a controller's button that types no key on this screen comes as it is.
Input inkey_or_button();
// Polls inkey until a key comes, and discards it.
void wait_for_key();
// True while wait_for_key waits.
bool waiting_for_key();

// A program of ours that types keys for the player (the autoplay): while one is set, inkey calls
// it before reading the keys it typed. A key from the keyboard unsets it and drops the keys it
// typed: the player takes over, and that key is read as usual.
using Typist = void (*)();
void set_typist(Typist typist);   // nullptr: none
Typist current_typist();
// Puts a key (in inkey form) into the keyboard buffer behind the keys already typed.
void type_key(const std::string& key);
// False while the window lacks the keyboard focus.
bool display_has_focus();
// With a world link, the clock the game reads is the server's time of day: between games it is
// taken anew at every reading; a world game's clock runs on by the machine's, and is set forward
// to the server's only while play is held; any other game's runs on as it started.
enum class WorldClock { BETWEEN_GAMES, WORLD_GAME, OTHER_GAME };
void set_world_clock(WorldClock clock);
// Seconds since midnight, in whole ticks.
double timer();
// Whole ticks of the machine's clock since the midnight before the run, as no game reading.
double clock_ticks();
// Seconds from `earlier` (a timer reading) to now, taken modulo a day so waits survive midnight.
double seconds_since(double earlier);
// Waits seconds × 18.2 ticks, rounded to the nearest tick. A closed window ends the program.
void delay(double seconds);
// Waits until backend.clock_seconds() reaches clock_seconds. A closed window ends the program.
void wait_until_clock(double clock_seconds);
double rnd();
double rnd(double x);
void randomize(double seed);

// The random generator's whole state, put back after a look ahead that must leave the game's
// sequence as it was.
struct RandomState {
    uint64_t state = 0x2545F4914F6CDD1DULL;   // the sequence before any randomize
    double last = 0;
};
RandomState random_state_now();
void restore_random_state(const RandomState& saved);
