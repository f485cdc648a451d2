// The speaker. A naive square puts every edge on a whole sample, and the harmonics above half the
// sample rate fold back as whistles between the true ones. The cone sound instead gives each
// edge the step response of a cubic B-spline (four samples wide, so the output lags two samples)
// centred on its exact time, which leaves those folded harmonics some 80 dB below the
// fundamental up to octave 4 (bench/speaker_bench.cpp measures it), and then passes the result
// through the cone's band: a high-pass and a low-pass.
#include "platform/sdl/speaker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

constexpr double AMPLITUDE = 6000;         // of the square, in sample units
constexpr double CONE_LOW_HZ = 120;        // below this a small cone hardly moves air
constexpr double CONE_HIGH_HZ = 4500;      // above this it cannot follow
constexpr double BUTTERWORTH_Q = std::numbers::sqrt2 / 2;
// A cone whose filter states have all fallen below this is at rest: at the output that is a
// sixteenth of a sample unit, which changes no sample. They are set to zero then, so the device
// may pause soon after the last tone and no state decays into slow denormal numbers.
constexpr double REST_LEVEL = 1e-5;
constexpr int EDGE_SAMPLES = 4;            // the samples one edge reaches

// The cubic B-spline's integral: 0 up to u = -2, 1 from u = 2, and symmetric about (0, 1/2).
static double band_limited_step(double u) {
    if (u > 0) return 1 - band_limited_step(-u);
    if (u <= -2) return 0;
    if (u <= -1) return std::pow(2 + u, 4) / 24;
    return 0.5 + (4 * u - 2 * u * u * u - 0.75 * u * u * u * u) / 6;
}

// The second-order Butterworth sections of the cone's band.
static Biquad make_filter(bool high_pass, double corner_hz, double sample_rate_hz) {
    double w = 2 * std::numbers::pi * corner_hz / sample_rate_hz;
    double alpha = std::sin(w) / (2 * BUTTERWORTH_Q);
    double a0 = 1 + alpha;
    double side = (high_pass ? 1 + std::cos(w) : 1 - std::cos(w)) / 2 / a0;   // b0 and b2
    Biquad filter;
    filter.b0 = side;
    filter.b1 = high_pass ? -2 * side : 2 * side;
    filter.b2 = side;
    filter.a1 = -2 * std::cos(w) / a0;
    filter.a2 = (1 - alpha) / a0;
    return filter;
}

static double run_filter(Biquad& filter, double x) {
    double y = filter.b0 * x + filter.z1;
    filter.z1 = filter.b1 * x - filter.a1 * y + filter.z2;
    filter.z2 = filter.b2 * x - filter.a2 * y;
    return y;
}

Speaker make_speaker(SpeakerSound sound, double sample_rate_hz) {
    Speaker speaker;
    speaker.sound = sound;
    speaker.sample_rate_hz = sample_rate_hz;
    speaker.high_pass = make_filter(true, CONE_LOW_HZ, sample_rate_hz);
    speaker.low_pass = make_filter(false, CONE_HIGH_HZ, sample_rate_hz);
    return speaker;
}

// A step of the square at `at` samples from the next sample, -1 < at <= 0: the level takes the
// whole step at once, `pending` the difference between it and the band-limited step.
static void set_level(Speaker& speaker, double at, double level) {
    if (level == speaker.level) return;
    if (speaker.sound == SpeakerSound::CONE) {
        for (int i = 0; i < EDGE_SAMPLES; ++i)
            speaker.pending[(speaker.sample_number + i) % EDGE_SAMPLES] +=
                (level - speaker.level) * (band_limited_step(i - at - 2) - 1);
    }
    speaker.level = level;
}

bool speaker_needs_tone(const Speaker& speaker) { return speaker.idle || speaker.tone_left <= 0; }

void start_speaker_tone(Speaker& speaker, double frequency_hz, double seconds) {
    // Above half the sample rate a tone is inaudible, and its edges would swamp the renderer.
    if (!(frequency_hz > 0) || frequency_hz >= speaker.sample_rate_hz / 2) frequency_hz = 0;
    double length = seconds > 0 ? seconds * speaker.sample_rate_hz : 0;
    if (!speaker.idle && frequency_hz == speaker.frequency_hz) {
        speaker.tone_left += length;
        return;
    }
    double start = speaker.idle ? 0 : speaker.tone_left;
    set_level(speaker, start, frequency_hz > 0 ? 1 : 0);
    speaker.idle = false;
    speaker.frequency_hz = frequency_hz;
    speaker.half_period = frequency_hz > 0 ? speaker.sample_rate_hz / (2 * frequency_hz) : 0;
    speaker.to_edge = start + speaker.half_period;
    speaker.tone_left = start + length;
}

void stop_speaker(Speaker& speaker) {
    if (speaker.idle) return;
    set_level(speaker, speaker.tone_left, 0);
    speaker.idle = true;
    speaker.frequency_hz = 0;
}

// The square is silent and no edge reaches a coming sample.
static bool square_silent(const Speaker& speaker) {
    return speaker.level == 0 &&
           std::ranges::all_of(speaker.pending, [](double p) { return p == 0; });
}

bool speaker_at_rest(const Speaker& speaker) {
    return speaker.idle && square_silent(speaker) && speaker.high_pass.z1 == 0 && speaker.high_pass.z2 == 0 &&
           speaker.low_pass.z1 == 0 && speaker.low_pass.z2 == 0;
}

static int16_t next_sample(Speaker& speaker) {
    double value = speaker.level;
    if (speaker.sound == SpeakerSound::CONE) {
        double& pending = speaker.pending[speaker.sample_number % EDGE_SAMPLES];
        value = run_filter(speaker.low_pass, run_filter(speaker.high_pass, value + pending));
        pending = 0;
    }
    ++speaker.sample_number;
    return static_cast<int16_t>(std::lround(std::clamp(value * AMPLITUDE, -32767.0, 32767.0)));
}

// Zeroes the filter states once the square is silent and they have died away.
static void let_cone_settle(Speaker& speaker) {
    if (!square_silent(speaker)) return;
    for (Biquad* filter : {&speaker.high_pass, &speaker.low_pass})
        if (std::fabs(filter->z1) > REST_LEVEL || std::fabs(filter->z2) > REST_LEVEL) return;
    for (Biquad* filter : {&speaker.high_pass, &speaker.low_pass}) filter->z1 = filter->z2 = 0;
}

int render_speaker(Speaker& speaker, int16_t* samples, int count) {
    if (speaker_at_rest(speaker)) {
        std::fill(samples, samples + count, 0);
        return count;
    }
    int done = 0;
    for (; done < count; ++done) {
        // Everything up to this sample's time, in order; of an edge and the tone's end at the
        // same time the end comes first, so a tone of the same frequency after it runs on.
        while (speaker.frequency_hz > 0 && speaker.to_edge <= 0 && speaker.to_edge < speaker.tone_left) {
            set_level(speaker, speaker.to_edge, -speaker.level);
            speaker.to_edge += speaker.half_period;
        }
        if (!speaker.idle && speaker.tone_left <= 0) break;
        samples[done] = next_sample(speaker);
        speaker.to_edge -= 1;
        speaker.tone_left -= 1;
    }
    let_cone_settle(speaker);
    return done;
}
