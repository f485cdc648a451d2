// The speaker: turns the tone generator's square wave into samples, either raw or as a small
// cone speaker gives it out (band-limited edges at their exact times, then the cone's response).
// Pure computation, so the audio callback and the measurements share it.
#pragma once

#include <cstdint>

enum class SpeakerSound { CONE, SQUARE };

// One second-order filter section (direct form II transposed).
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
};

// Times are counted in samples from the time of the next sample to come out, kept fractional so
// that pitches and note lengths stay exact.
struct Speaker {
    SpeakerSound sound = SpeakerSound::CONE;
    double sample_rate_hz = 48000;
    bool idle = true;             // no tone since the queue last ran dry
    double frequency_hz = 0;      // of the tone sounding; 0: a rest
    double tone_left = 0;         // until the tone ends
    double half_period = 0;
    double to_edge = 0;           // until the square's next edge
    double level = 0;             // the square now: -1, 0 or 1
    double pending[4] = {};       // what edges already passed still add to the next four samples
    uint32_t sample_number = 0;   // of the next sample; picks its place in `pending`
    Biquad high_pass, low_pass;
};

Speaker make_speaker(SpeakerSound sound, double sample_rate_hz);
// True when the tone has ended (or none sounds yet) and the next one is wanted.
bool speaker_needs_tone(const Speaker& speaker);
// The next tone (0 Hz: a rest) begins where the last one ended, or at once after a pause; the
// square's phase runs on while the frequency stays the same.
void start_speaker_tone(Speaker& speaker, double frequency_hz, double seconds);
// No tone follows: the square falls silent where the last one ended.
void stop_speaker(Speaker& speaker);
// Writes up to `count` samples; returns fewer when the tone ends before, so the next can start.
int render_speaker(Speaker& speaker, int16_t* samples, int count);
// Idle and the cone has come to rest: every further sample is 0 until the next tone.
bool speaker_at_rest(const Speaker& speaker);
