// The SDL backend's tones, in both speaker sounds: rendered by the speaker alone, and played by
// the tone output through SDL's disk audio driver, which writes the samples to a file. Both are
// heard the same way: by the square's edges, the steepest changes of the signal, which a
// speaker's slow response to the bass leaves in place.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/speaker.h"

namespace {

constexpr double RATE_HZ = 48000;
constexpr int BUFFER_SAMPLES = 256;         // as the audio callback is asked for
constexpr double TONE_CLOCK_HZ = 1193180;
constexpr double CLICK_HZ = 250;
constexpr double CLICK_SECONDS = 0.5 / 18.2;
// The start tune's notes: C, D and E of octave 1; eighths at tempo 210 sound 7/8 of
// 240 / (210 * 8) s and rest the last eighth, a fractional number of samples.
const double C1_HZ = TONE_CLOCK_HZ / (18078 >> 1);
const double D1_HZ = TONE_CLOCK_HZ / (16070 >> 1);
const double E1_HZ = TONE_CLOCK_HZ / (14463 >> 1);
constexpr double EIGHTH_SECONDS = 240.0 / (210 * 8);
constexpr double PITCH_TOLERANCE = 0.005;   // relative
constexpr double LENGTH_TOLERANCE_SECONDS = 0.001;
constexpr double EDGE_SHARE = 0.3;          // of the steepest change, to count as an edge
constexpr double PAUSE_GAP_SECONDS = 0.01;  // edges further apart belong to two tones

struct Tone {
    double frequency_hz;
    double seconds;
};

struct Heard {
    double start_seconds;
    double seconds;        // from the first edge to the last
    double frequency_hz;   // from the edges between, each half a period after the last
};

// The tones in the samples, by their edges: runs of changes of one sign steeper than a share of
// the steepest, each placed at its centre of weight. A tone's first edge starts it, its last
// ends it (the fall to silence), and those between are its half periods.
std::vector<Heard> hear(const std::vector<int16_t>& samples) {
    std::vector<double> changes(samples.size() + 1);   // silence before and after
    for (size_t i = 0; i < changes.size(); ++i)
        changes[i] = (i < samples.size() ? samples[i] : 0) - (i > 0 ? samples[i - 1] : 0);
    double steepest = 0;
    for (double change : changes) steepest = std::max(steepest, std::fabs(change));
    std::vector<double> edges;
    double weight = 0, moment = 0, sign = 0;
    for (size_t i = 0; i <= changes.size(); ++i) {
        double change = i < changes.size() ? changes[i] : 0;
        bool steep = std::fabs(change) > EDGE_SHARE * steepest;
        if (weight > 0 && (!steep || change * sign < 0)) {
            edges.push_back(moment / weight);
            weight = moment = 0;
        }
        if (!steep) continue;
        weight += std::fabs(change);
        moment += std::fabs(change) * static_cast<double>(i);
        sign = change;
    }
    std::vector<Heard> heard;
    for (size_t first = 0, last = 0; first < edges.size(); first = ++last) {
        while (last + 1 < edges.size() && edges[last + 1] - edges[last] < PAUSE_GAP_SECONDS * RATE_HZ) ++last;
        double half_periods = static_cast<double>(last - first) - 1;
        double frequency_hz =
            half_periods > 0 ? half_periods * RATE_HZ / 2 / (edges[last - 1] - edges[first]) : 0;
        heard.push_back({edges[first] / RATE_HZ, (edges[last] - edges[first]) / RATE_HZ, frequency_hz});
    }
    return heard;
}

void expect_heard(const std::vector<Heard>& heard, const std::vector<Tone>& tones) {
    std::string listing;
    for (const Heard& h : heard)
        listing += " " + std::to_string(h.frequency_hz) + " Hz for " + std::to_string(h.seconds) + " s at " +
                   std::to_string(h.start_seconds) + " s;";
    ASSERT_EQ(heard.size(), tones.size()) << "heard:" << listing;
    for (size_t i = 0; i < tones.size(); ++i) {
        SCOPED_TRACE("tone " + std::to_string(i + 1));
        EXPECT_NEAR(heard[i].frequency_hz, tones[i].frequency_hz, PITCH_TOLERANCE * tones[i].frequency_hz);
        EXPECT_NEAR(heard[i].seconds, tones[i].seconds, LENGTH_TOLERANCE_SECONDS);
    }
}

// The tones one after another, as the audio callback renders them buffer by buffer, then
// `silence_seconds` after the last.
std::vector<int16_t> render(SpeakerSound sound, const std::vector<Tone>& tones, double silence_seconds,
                            Speaker* speaker_after = nullptr) {
    Speaker speaker = make_speaker(sound, RATE_HZ);
    double seconds = silence_seconds;
    for (const Tone& tone : tones) seconds += tone.seconds;
    std::vector<int16_t> samples(static_cast<size_t>(seconds * RATE_HZ) / BUFFER_SAMPLES * BUFFER_SAMPLES);
    size_t next_tone = 0;
    for (int16_t* buffer = samples.data(); buffer < samples.data() + samples.size(); buffer += BUFFER_SAMPLES) {
        for (int done = 0; done < BUFFER_SAMPLES;
             done += render_speaker(speaker, buffer + done, BUFFER_SAMPLES - done)) {
            if (!speaker_needs_tone(speaker)) continue;
            if (next_tone == tones.size()) {
                stop_speaker(speaker);
                continue;
            }
            start_speaker_tone(speaker, tones[next_tone].frequency_hz, tones[next_tone].seconds);
            ++next_tone;
        }
    }
    if (speaker_after) *speaker_after = speaker;
    return samples;
}

class SpeakerTest : public ::testing::TestWithParam<SpeakerSound> {};

INSTANTIATE_TEST_SUITE_P(BothSounds, SpeakerTest, ::testing::Values(SpeakerSound::CONE, SpeakerSound::SQUARE),
                         [](const auto& info) { return info.param == SpeakerSound::CONE ? "cone" : "square"; });

// The start tune twice: notes and rests of fractional sample lengths, which must neither drift
// nor lose their pitch.
TEST_P(SpeakerTest, NotesKeepPitchLengthAndPlace) {
    std::vector<Tone> tones, notes;
    for (int round = 0; round < 2; ++round) {
        for (double frequency_hz : {C1_HZ, D1_HZ, E1_HZ, D1_HZ, C1_HZ, D1_HZ}) {
            tones.push_back({frequency_hz, EIGHTH_SECONDS * 7 / 8});
            tones.push_back({0, EIGHTH_SECONDS / 8});
        }
        for (double frequency_hz : {E1_HZ, C1_HZ, C1_HZ}) {
            tones.push_back({frequency_hz, 2 * EIGHTH_SECONDS * 7 / 8});
            tones.push_back({0, 2 * EIGHTH_SECONDS / 8});
        }
    }
    for (const Tone& tone : tones)
        if (tone.frequency_hz > 0) notes.push_back(tone);
    std::vector<Heard> heard = hear(render(GetParam(), tones, 0.1));
    expect_heard(heard, notes);
    // Each note starts where the tones before it end, to a sample.
    double start_seconds = 0;
    for (size_t i = 0, note = 0; i < tones.size() && note < heard.size(); start_seconds += tones[i++].seconds) {
        if (tones[i].frequency_hz == 0) continue;
        EXPECT_NEAR(heard[note].start_seconds - heard[0].start_seconds, start_seconds, 1 / RATE_HZ)
            << "note " << note + 1;
        ++note;
    }
}

// Tones of one frequency run on as one: the phase does not restart between them.
TEST_P(SpeakerTest, ToneOfTheSameFrequencyRunsOn) {
    EXPECT_EQ(render(GetParam(), {{CLICK_HZ, 0.0123}, {CLICK_HZ, 0.0234}}, 0.05),
              render(GetParam(), {{CLICK_HZ, 0.0123 + 0.0234}}, 0.05));
}

// Once the queue has run dry the speaker falls silent and comes to rest soon, so the device may
// pause; until it has come to rest, pausing would cut off its last sound.
TEST_P(SpeakerTest, ComesToRestSoonAfterTheLastTone) {
    Speaker speaker;
    std::vector<int16_t> samples = render(GetParam(), {{E1_HZ, 0.1}}, 0.035, &speaker);
    EXPECT_TRUE(speaker_at_rest(speaker));
    std::vector<int16_t> later(BUFFER_SAMPLES, 1);
    EXPECT_EQ(render_speaker(speaker, later.data(), BUFFER_SAMPLES), BUFFER_SAMPLES);
    EXPECT_EQ(later, std::vector<int16_t>(BUFFER_SAMPLES, 0));
    expect_heard(hear(samples), {{E1_HZ, 0.1}});
}

// The tone output as the game uses it, with SDL's disk driver for a device: paused until the
// first tone, playing while tones sound, paused again once they have, and playing again for a
// later click.
TEST_P(SpeakerTest, DiskDriverPlaysTheClickAndANoteAtTheirPitch) {
    std::string file = ::testing::TempDir() + "tone_output_" + std::to_string(static_cast<int>(GetParam())) +
                       ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ASSERT_TRUE(open_tone_output(GetParam()));
    auto becomes_paused = [] {
        for (int i = 0; i < 2000 && !pause_idle_tone_output(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return pause_idle_tone_output();
    };
    EXPECT_TRUE(pause_idle_tone_output());
    queue_tone_output(CLICK_HZ, CLICK_SECONDS);
    queue_tone_output(0, 0.05);
    queue_tone_output(E1_HZ, EIGHTH_SECONDS * 7 / 8);
    EXPECT_FALSE(pause_idle_tone_output());
    EXPECT_TRUE(becomes_paused());
    queue_tone_output(0, 0.05);
    queue_tone_output(CLICK_HZ, CLICK_SECONDS);
    EXPECT_TRUE(becomes_paused());
    close_tone_output();

    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<int16_t> samples(bytes.size() / sizeof(int16_t));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(int16_t));
    std::remove(file.c_str());
    expect_heard(hear(samples),
                 {{CLICK_HZ, CLICK_SECONDS}, {E1_HZ, EIGHTH_SECONDS * 7 / 8}, {CLICK_HZ, CLICK_SECONDS}});
}

}  // namespace
