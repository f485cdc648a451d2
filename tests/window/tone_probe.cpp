// Tone probe for the real-window test: reads the raw samples SDL's disk audio driver wrote
// (signed 16-bit, mono, the machine's byte order) and checks the first sounding stretches, each
// found between silent samples, for their pitch (by zero crossings) and length.
// Usage: tone_probe FILE RATE_HZ FREQUENCY_HZ/SECONDS...; exit status 1 on any mismatch.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

constexpr double PITCH_TOLERANCE = 0.005;      // relative
constexpr double LENGTH_TOLERANCE_SECONDS = 0.002;

struct Stretch {
    size_t start, end;   // samples [start, end) are all non-zero
    double frequency_hz;
};

// The pitch of a square wave from its sign changes: two per period.
static double pitch_hz(const std::vector<int16_t>& samples, const Stretch& s, double rate_hz) {
    size_t first = 0, last = 0, changes = 0;
    for (size_t i = s.start + 1; i < s.end; ++i) {
        if ((samples[i] > 0) == (samples[i - 1] > 0)) continue;
        if (changes++ == 0) first = i;
        last = i;
    }
    return changes < 3 ? 0 : (changes - 1) / 2.0 / ((last - first) / rate_hz);
}

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: tone_probe FILE RATE_HZ FREQUENCY_HZ/SECONDS...\n");
        return 2;
    }
    FILE* file = std::fopen(argv[1], "rb");
    if (!file) {
        std::fprintf(stderr, "tone_probe: cannot read %s\n", argv[1]);
        return 2;
    }
    std::vector<int16_t> samples;
    int16_t block[4096];
    for (size_t count; (count = std::fread(block, sizeof block[0], 4096, file)) > 0;)
        samples.insert(samples.end(), block, block + count);
    std::fclose(file);
    const double rate_hz = std::atof(argv[2]);

    // A square wave takes two values, +A and -A; anything else means the samples are not in
    // the format they were asked for.
    int amplitude = 0;
    std::vector<Stretch> stretches;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] == 0) continue;
        if (amplitude == 0) amplitude = std::abs(samples[i]);
        if (std::abs(samples[i]) != amplitude) {
            std::fprintf(stderr, "tone_probe: sample %zu is %d, not 0 or +-%d\n", i, samples[i], amplitude);
            return 1;
        }
        if (stretches.empty() || stretches.back().end != i) stretches.push_back({i, i, 0});
        stretches.back().end = i + 1;
    }
    for (Stretch& s : stretches) s.frequency_hz = pitch_hz(samples, s, rate_hz);

    int failures = 0;
    for (int i = 3; i < argc; ++i) {
        double frequency_hz = 0, seconds = 0;
        if (std::sscanf(argv[i], "%lf/%lf", &frequency_hz, &seconds) != 2) {
            std::fprintf(stderr, "tone_probe: bad tone %s\n", argv[i]);
            return 2;
        }
        const size_t n = static_cast<size_t>(i - 3);
        if (n >= stretches.size()) {
            std::fprintf(stderr, "tone %zu: missing (only %zu tones sound)\n", n + 1, stretches.size());
            ++failures;
            continue;
        }
        const Stretch& s = stretches[n];
        const double found_seconds = (s.end - s.start) / rate_hz;
        if (std::fabs(s.frequency_hz - frequency_hz) > PITCH_TOLERANCE * frequency_hz ||
            std::fabs(found_seconds - seconds) > LENGTH_TOLERANCE_SECONDS) {
            std::fprintf(stderr, "tone %zu at %.3f s: %.2f Hz for %.4f s, expected %.2f Hz for %.4f s\n", n + 1,
                         s.start / rate_hz, s.frequency_hz, found_seconds, frequency_hz, seconds);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
