// The speaker: its cost per audio buffer, and how clean its tones come out. For each sound (the
// cone and the raw square) and tone (the step click, a note of the start tune, notes of octave 4)
// the counter non_harmonic_dB gives the energy at frequencies that are no harmonic of the tone
// (a naive square's harmonics folded back below half the sample rate) relative to the
// fundamental, measured on the 16-bit samples the device gets. The goal: -60 dB or lower.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "platform/sdl/speaker.h"

namespace {

constexpr double SAMPLE_RATE_HZ = 48000;
constexpr int BUFFER_SAMPLES = 256;            // one audio callback's worth
constexpr double TONE_CLOCK_HZ = 1193180;      // divided by a note's divisor
constexpr int SETTLE_SAMPLES = 4800;           // the cone's answer to the onset dies away
constexpr int WINDOW_SAMPLES = 48000;
constexpr double ENDLESS_SECONDS = 1e9;

struct Tone {
    const char* name;
    double frequency_hz;
};

const Tone TONES[] = {
    {"click_250Hz", 250},
    {"start_tune_E1", TONE_CLOCK_HZ / (14463 >> 1)},
    {"C4", TONE_CLOCK_HZ / (18078 >> 4)},
    {"G4", TONE_CLOCK_HZ / (12052 >> 4)},
    {"B4", TONE_CLOCK_HZ / (9642 >> 4)},
};

// Every harmonic (the mean included) is measured by a Hann-windowed transform at its exact
// frequency and taken away; what remains belongs to no harmonic. Returns its energy over the
// fundamental's, in dB.
double non_harmonic_db(const std::vector<int16_t>& samples, double frequency_hz) {
    const size_t count = samples.size();
    std::vector<double> window(count), rest(samples.begin(), samples.end());
    double window_sum = 0;
    for (size_t i = 0; i < count; ++i) {
        window[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * (i + 0.5) / count);
        window_sum += window[i];
    }
    double fundamental_energy = 0;
    for (int k = 0; k * frequency_hz < SAMPLE_RATE_HZ / 2; ++k) {
        const std::complex<double> turn =
            std::polar(1.0, 2 * std::numbers::pi * k * frequency_hz / SAMPLE_RATE_HZ);
        std::complex<double> sum = 0, phasor = 1;
        for (size_t i = 0; i < count; ++i, phasor *= std::conj(turn)) sum += window[i] * samples[i] * phasor;
        const std::complex<double> amplitude = sum / window_sum * (k == 0 ? 1.0 : 2.0);
        phasor = 1;
        for (size_t i = 0; i < count; ++i, phasor *= turn) {
            double part = (amplitude * phasor).real();
            rest[i] -= part;
            if (k == 1) fundamental_energy += window[i] * part * part;
        }
    }
    double rest_energy = 0;
    for (size_t i = 0; i < count; ++i) rest_energy += window[i] * rest[i] * rest[i];
    return 10 * std::log10(rest_energy / fundamental_energy);
}

void BM_speaker(benchmark::State& state, SpeakerSound sound, double frequency_hz) {
    Speaker speaker = make_speaker(sound, SAMPLE_RATE_HZ);
    start_speaker_tone(speaker, frequency_hz, ENDLESS_SECONDS);
    std::vector<int16_t> samples(SETTLE_SAMPLES + WINDOW_SAMPLES);
    render_speaker(speaker, samples.data(), static_cast<int>(samples.size()));
    for (auto _ : state) {
        render_speaker(speaker, samples.data(), BUFFER_SAMPLES);
        benchmark::DoNotOptimize(samples.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * BUFFER_SAMPLES);

    speaker = make_speaker(sound, SAMPLE_RATE_HZ);
    start_speaker_tone(speaker, frequency_hz, ENDLESS_SECONDS);
    render_speaker(speaker, samples.data(), static_cast<int>(samples.size()));
    samples.erase(samples.begin(), samples.begin() + SETTLE_SAMPLES);
    state.counters["non_harmonic_dB"] = non_harmonic_db(samples, frequency_hz);
}

[[maybe_unused]] const bool REGISTERED = [] {
    for (auto [sound, sound_name] : {std::pair{SpeakerSound::CONE, "cone"}, {SpeakerSound::SQUARE, "square"}})
        for (const Tone& tone : TONES)
            benchmark::RegisterBenchmark((std::string("BM_speaker/") + sound_name + "/" + tone.name).c_str(),
                                         BM_speaker, sound, tone.frequency_hz);
    return true;
}();

}  // namespace
