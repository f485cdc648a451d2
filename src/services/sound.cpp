// Sound services: the music command language with its persistent state (octave, length, tempo,
// articulation, mode), single tones, and the clock time at which the note queue runs dry.
#include "services/sound.h"

#include <algorithm>
#include <cctype>

#include "platform/backend.h"
#include "services/input_clock.h"

// The tone generator divides this clock by a divisor.
constexpr double TONE_CLOCK_HZ = 1193180.0;
// Octave-0 divisors from C upwards by semitone.
constexpr int OCTAVE_0_DIVISORS[12] = {18078, 17016, 16070, 15225, 14463, 13559,
                                       12761, 12052, 11418, 10847, 10220, 9642};
// Semitone of the letters A to G above C.
constexpr int LETTER_SEMITONES[7] = {9, 11, 0, 2, 4, 5, 7};
constexpr int MAX_OCTAVE = 6;
// Keeps a long run of digits from overflowing; every such number is out of range anyway.
constexpr int NUMBER_CAP = 100000;
// A dotted whole note at the slowest tempo: each dot stretches a note by half, but no note past
// this, so a long run of dots cannot hold the game for ever.
constexpr double LONGEST_NOTE_SECONDS = 240.0 / 32 * 1.5;

enum class Articulation { NORMAL, LEGATO, STACCATO };

struct MusicState {
    int octave = 4;
    int length = 4;      // 1/n notes
    int tempo = 120;     // quarter notes per minute
    Articulation articulation = Articulation::NORMAL;
    bool background = false;
    double queue_end_seconds = 0;   // backend clock time at which everything queued has sounded
};

static MusicState music_state;

void reset_music_state() { music_state = MusicState{}; }

// Hands one tone (0 Hz: a rest) to the backend, behind whatever is queued.
static void queue_tone(double frequency_hz, double seconds) {
    double start_seconds = std::max(backend.clock_seconds(), music_state.queue_end_seconds);
    music_state.queue_end_seconds = start_seconds + seconds;
    backend.queue_tone(frequency_hz, seconds);
}

void sound(double frequency_hz, double duration_ticks) {
    if (duration_ticks > 0) queue_tone(std::max(frequency_hz, 0.0), duration_ticks / TICKS_PER_SECOND);
}

// The digits at `at`, if any; `at` moves past them.
static bool read_number(std::string_view text, size_t& at, int& number) {
    if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return false;
    number = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
        number = std::min(number * 10 + (text[at++] - '0'), NUMBER_CAP);
    return true;
}

// Seconds of a note or rest: its own length if one follows, else the default, then its dots.
static double read_note_seconds(std::string_view text, size_t& at) {
    int length = music_state.length;
    if (read_number(text, at, length)) length = std::clamp(length, 1, 64);
    double seconds = 240.0 / (music_state.tempo * length);
    for (; at < text.size() && text[at] == '.'; ++at)
        seconds = std::min(seconds * 1.5, LONGEST_NOTE_SECONDS);
    return seconds;
}

// A note sounds for part of its time and is silent for the rest, by articulation.
static void queue_note(double frequency_hz, double seconds) {
    double sounding = music_state.articulation == Articulation::LEGATO     ? seconds
                      : music_state.articulation == Articulation::STACCATO ? seconds * 3 / 4
                                                                           : seconds * 7 / 8;
    queue_tone(frequency_hz, sounding);
    if (sounding < seconds) queue_tone(0, seconds - sounding);
}

// Semitone 0-11 above C, possibly pushed into the next or previous octave by # + -.
static double note_frequency_hz(int semitone, int octave) {
    if (semitone < 0) {
        semitone += 12;
        --octave;
    } else if (semitone > 11) {
        semitone -= 12;
        ++octave;
    }
    octave = std::clamp(octave, 0, MAX_OCTAVE);
    return TONE_CLOCK_HZ / (OCTAVE_0_DIVISORS[semitone] >> octave);
}

// Sets the mode or articulation named by the letter after M; false for any other letter.
static bool set_music_mode(char letter) {
    switch (letter) {
        case 'B': music_state.background = true; return true;
        case 'F': music_state.background = false; return true;
        case 'N': music_state.articulation = Articulation::NORMAL; return true;
        case 'L': music_state.articulation = Articulation::LEGATO; return true;
        case 'S': music_state.articulation = Articulation::STACCATO; return true;
        default: return false;
    }
}

// Unknown letters and stray characters are skipped; numbers out of range are clamped.
void play_music(std::string_view commands) {
    size_t at = 0;
    while (at < commands.size()) {
        char command = static_cast<char>(std::toupper(static_cast<unsigned char>(commands[at++])));
        int number = 0;
        switch (command) {
            case 'M':
                if (at < commands.size() &&
                    set_music_mode(static_cast<char>(std::toupper(static_cast<unsigned char>(commands[at])))))
                    ++at;
                break;
            case 'T':
                if (read_number(commands, at, number)) music_state.tempo = std::clamp(number, 32, 255);
                break;
            case 'O':
                if (read_number(commands, at, number)) music_state.octave = std::clamp(number, 0, MAX_OCTAVE);
                break;
            case 'L':
                if (read_number(commands, at, number)) music_state.length = std::clamp(number, 1, 64);
                break;
            case '>': music_state.octave = std::min(music_state.octave + 1, MAX_OCTAVE); break;
            case '<': music_state.octave = std::max(music_state.octave - 1, 0); break;
            case 'P': queue_tone(0, read_note_seconds(commands, at)); break;
            case 'A': case 'B': case 'C': case 'D': case 'E': case 'F': case 'G': {
                int semitone = LETTER_SEMITONES[command - 'A'];
                char accidental = at < commands.size() ? commands[at] : ' ';
                if (accidental == '#' || accidental == '+' || accidental == '-') {
                    semitone += accidental == '-' ? -1 : 1;
                    ++at;
                }
                double frequency_hz = note_frequency_hz(semitone, music_state.octave);
                queue_note(frequency_hz, read_note_seconds(commands, at));
                break;
            }
            default: break;   // blanks, "," and ";" and anything unknown
        }
    }
    if (!music_state.background) wait_until_clock(music_state.queue_end_seconds);
}
