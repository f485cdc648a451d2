// The music command language and single tones, heard through the headless tone log.
#include <gtest/gtest.h>

#include "services/input_clock.h"
#include "services/sound.h"
#include "test_support.h"

using SoundTest = FreshRun;

// Tones only, without the rests between them.
static std::vector<HeadlessTone> tones_sounded() {
    std::vector<HeadlessTone> tones;
    for (const HeadlessTone& tone : tone_log())
        if (tone.frequency_hz > 0) tones.push_back(tone);
    return tones;
}

struct PitchCase {
    const char* commands;
    double frequency_hz;
};

// Failure messages show the music string.
template <typename Case>
static auto operator<<(std::ostream& out, const Case& c) -> decltype(c.commands, out) {
    return out << '"' << c.commands << '"';
}

class PitchTest : public ::testing::TestWithParam<PitchCase> {
protected:
    void SetUp() override { start_fresh_run(); }
};

// 1 193 180 Hz over the octave-0 divisor shifted right by the octave.
TEST_P(PitchTest, NoteSoundsAtItsDivisorFrequency) {
    play_music(GetParam().commands);
    auto tones = tones_sounded();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_NEAR(tones[0].frequency_hz, GetParam().frequency_hz, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Divisors, PitchTest,
    ::testing::Values(PitchCase{"O0C", 66.00}, PitchCase{"O0A", 110.00}, PitchCase{"O0B", 123.75},
                      PitchCase{"C", 1056.85},        // octave 4 by default: 18078 >> 4 = 1129
                      PitchCase{"O4A", 1762.45},      // 10847 >> 4 = 677
                      PitchCase{"O2C#", 280.48},      // 17016 >> 2 = 4254
                      PitchCase{"o2c+", 280.48},      // lower case, + for sharp
                      PitchCase{"O3E-", 627.00},      // D sharp: 15225 >> 3 = 1903
                      PitchCase{"O6B", 7954.53},      // 9642 >> 6 = 150
                      PitchCase{"O1B#", 264.04},      // C of octave 2: 18078 >> 2 = 4519
                      PitchCase{"O2C-", 247.50},      // B of octave 1: 9642 >> 1 = 4821
                      PitchCase{"O1>C", 264.04}, PitchCase{"O1<C", 66.00}),
    [](const auto& info) { return spelled_name(info.param.commands); });

struct DurationCase {
    const char* commands;
    double tone_seconds;
    double rest_seconds;   // 0: no rest follows
};

class DurationTest : public ::testing::TestWithParam<DurationCase> {
protected:
    void SetUp() override { start_fresh_run(); }
};

// 240 / (tempo × length) seconds, split into tone and rest by the articulation.
TEST_P(DurationTest, NoteLastsByTempoLengthAndArticulation) {
    play_music(GetParam().commands);
    auto log = tone_log();
    ASSERT_EQ(log.size(), GetParam().rest_seconds > 0 ? 2u : 1u);
    EXPECT_NEAR(log[0].duration_seconds, GetParam().tone_seconds, 1e-9);
    if (log.size() == 2) {
        EXPECT_EQ(log[1].frequency_hz, 0);
        EXPECT_NEAR(log[1].duration_seconds, GetParam().rest_seconds, 1e-9);
        EXPECT_NEAR(log[1].start_seconds, log[0].start_seconds + log[0].duration_seconds, 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, DurationTest,
    ::testing::Values(DurationCase{"C", 0.4375, 0.0625},          // quarter at 120: 0.5 s
                      DurationCase{"L8C", 0.21875, 0.03125}, DurationCase{"C16", 0.109375, 0.015625},
                      DurationCase{"L8C2", 0.875, 0.125},         // the note's own length wins
                      DurationCase{"T60C", 0.875, 0.125}, DurationCase{"T240L1C", 0.875, 0.125},
                      DurationCase{"MLC", 0.5, 0}, DurationCase{"MSC", 0.375, 0.125},
                      DurationCase{"MLMNC", 0.4375, 0.0625}, DurationCase{"MLC.", 0.75, 0},
                      DurationCase{"MLC..", 1.125, 0}, DurationCase{"MLT210O1L8C", 240.0 / (210 * 8), 0}),
    [](const auto& info) { return spelled_name(info.param.commands); });

TEST_F(SoundTest, RestLastsItsLengthInSilence) {
    play_music("P8");
    ASSERT_EQ(tone_log().size(), 1u);
    EXPECT_EQ(tone_log()[0].frequency_hz, 0);
    EXPECT_NEAR(tone_log()[0].duration_seconds, 0.25, 1e-9);
}

TEST_F(SoundTest, ForegroundReturnsOnceTheNotesHaveSounded) {
    play_music("CDE");
    EXPECT_NEAR(run_seconds(), 1.5, 1e-6);
    EXPECT_EQ(tone_log().size(), 6u);
}

TEST_F(SoundTest, StateCarriesOverFromOneStringToTheNext) {
    play_music("MLO2L8T60");
    play_music("C");
    auto tones = tones_sounded();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_NEAR(tones[0].frequency_hz, 264.04, 0.01);
    EXPECT_NEAR(tones[0].duration_seconds, 0.5, 1e-9);
}

// The level start tune, then the barrel tune: the second plays at the tempo left by the first.
TEST_F(SoundTest, BackgroundTunesQueueOneAfterTheOtherAtTheTempoLeft) {
    play_music("MBT210O1L8CDEDCDL4ECC");
    EXPECT_EQ(run_seconds(), 0);
    play_music("MBO0L32EFGEFDC");
    EXPECT_EQ(run_seconds(), 0);
    EXPECT_TRUE(tone_log().size() == 1u);   // the first note has started at once
    delay(3);
    auto tones = tones_sounded();
    ASSERT_EQ(tones.size(), 16u);
    double first_tune_seconds = 6 * 240.0 / (210 * 8) + 3 * 240.0 / (210 * 4);
    EXPECT_NEAR(tones[9].start_seconds, first_tune_seconds, 1e-6);
    const double octave_0_hz[] = {82.50, 88.00, 99.00, 82.50, 88.00, 74.25, 66.00};   // E F G E F D C
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(tones[9 + i].frequency_hz, octave_0_hz[i], 0.01);
        EXPECT_NEAR(tones[9 + i].start_seconds, first_tune_seconds + i * 240.0 / (210 * 32), 1e-6);
    }
}

TEST_F(SoundTest, WithoutATempoSetNotesPlayAtTheDefault) {
    play_music("MBO0L32EFGEFDC");
    delay(1);
    auto log = tone_log();
    ASSERT_EQ(log.size(), 14u);
    EXPECT_NEAR(log[0].duration_seconds + log[1].duration_seconds, 0.0625, 1e-9);
    EXPECT_NEAR(log[13].start_seconds + log[13].duration_seconds, 7 * 0.0625, 1e-6);
}

// The level-passed tune sets no mode: after an MB string it runs on in the background.
TEST_F(SoundTest, ModeStaysBackgroundUntilAStringSetsForeground) {
    play_music("MBT210O1L8C");
    delay(1);
    double before = run_seconds();
    play_music("T160O1>L20CDEDCDL10ECC");
    EXPECT_EQ(run_seconds(), before);
    delay(2);
    auto tones = tones_sounded();
    ASSERT_EQ(tones.size(), 10u);
    EXPECT_NEAR(tones[1].frequency_hz, 264.04, 0.01);   // octave 2
    EXPECT_NEAR(tones[1].start_seconds, before, 1e-6);
}

TEST_F(SoundTest, ForegroundTuneHoldsTheCallerUntilItHasSounded) {
    play_music("T160O1>L20CDEDCDL10ECC");
    EXPECT_NEAR(run_seconds(), 6 * 240.0 / (160 * 20) + 3 * 240.0 / (160 * 10), 1e-6);
    EXPECT_EQ(tones_sounded().size(), 9u);
    play_music("MB");
    play_music("MFC");
    EXPECT_NEAR(run_seconds(), 0.9 + 0.15, 1e-6);   // MF holds the caller again, L10 still set
}

TEST_F(SoundTest, ClickIsAHalfTickTone) {
    sound(250, 0.5);
    EXPECT_EQ(run_seconds(), 0);
    ASSERT_EQ(tone_log().size(), 1u);
    EXPECT_EQ(tone_log()[0].frequency_hz, 250);
    EXPECT_NEAR(tone_log()[0].duration_seconds, 0.5 / 18.2, 1e-9);
}

TEST_F(SoundTest, ClickWaitsBehindTheBackgroundTune) {
    play_music("MBL8C");
    sound(250, 0.5);
    delay(1);
    ASSERT_EQ(tone_log().size(), 3u);
    EXPECT_NEAR(tone_log()[2].start_seconds, 0.25, 1e-6);
}

TEST_F(SoundTest, ClosedWindowEndsAForegroundTune) {
    headless_request_quit();
    EXPECT_EQ(run_to_program_end([] { play_music("CDEFG"); }), 0);
}

struct MalformedCase {
    const char* commands;
    int tones;             // tones that sound
    double last_seconds;   // whole length of the last note (tone and rest); 0: not checked
};

class MalformedMusicTest : public ::testing::TestWithParam<MalformedCase> {
protected:
    void SetUp() override { start_fresh_run(); }
};

// Bad commands are skipped and numbers out of range clamped; nothing reads past the string.
TEST_P(MalformedMusicTest, IsHarmless) {
    play_music(GetParam().commands);
    auto log = tone_log();
    EXPECT_EQ(tones_sounded().size(), static_cast<size_t>(GetParam().tones));
    if (GetParam().last_seconds > 0) {
        ASSERT_GE(log.size(), 2u);
        EXPECT_NEAR(log[log.size() - 2].duration_seconds + log.back().duration_seconds,
                    GetParam().last_seconds, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Strings, MalformedMusicTest,
    ::testing::Values(MalformedCase{"", 0, 0}, MalformedCase{"XYZ", 0, 0}, MalformedCase{"M", 0, 0},
                      MalformedCase{"MZC", 1, 0.5}, MalformedCase{"T", 0, 0}, MalformedCase{"O", 0, 0},
                      MalformedCase{"L", 0, 0}, MalformedCase{"#-+.", 0, 0}, MalformedCase{"C#", 1, 0.5},
                      MalformedCase{"C-", 1, 0.5}, MalformedCase{"T9999C", 1, 240.0 / (255 * 4)},
                      MalformedCase{"T1C", 1, 240.0 / (32 * 4)}, MalformedCase{"L0C", 1, 2.0},
                      MalformedCase{"L999C", 1, 240.0 / (120 * 64)}, MalformedCase{"C0", 1, 2.0},
                      MalformedCase{"C99999999999999999999", 1, 240.0 / (120 * 64)},
                      MalformedCase{"O99C", 1, 0.5}, MalformedCase{"P0", 0, 0},
                      MalformedCase{"<<<<<<<<<<C>>>>>>>>>>>>>>B#", 2, 0.5}, MalformedCase{"12345", 0, 0},
                      MalformedCase{" , ; C , ; ", 1, 0.5}),
    [](const auto& info) { return spelled_name(info.param.commands); });

// Dots stretch a note by half each, up to a dotted whole note at the slowest tempo; a long run
// of them once made a note last for ever and the wait for it overflow the clock.
TEST_F(SoundTest, ManyDotsStretchANoteOnlySoFar) {
    play_music("MBMLT32L1C" + std::string(2000, '.') + "P1" + std::string(2000, '.'));
    delay(12);   // the rest starts when the note has sounded
    ASSERT_EQ(tone_log().size(), 2u);
    EXPECT_DOUBLE_EQ(tone_log()[0].duration_seconds, 11.25);
    EXPECT_DOUBLE_EQ(tone_log()[1].duration_seconds, 11.25);
    EXPECT_NEAR(tone_log()[1].start_seconds, 11.25, 1e-6);
}

TEST_F(SoundTest, OctaveIsClampedToItsRange) {
    play_music("O99C<<<<<<<<<<C");
    auto tones = tones_sounded();
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_NEAR(tones[0].frequency_hz, 4231.13, 0.01);   // octave 6
    EXPECT_NEAR(tones[1].frequency_hz, 66.00, 0.01);
}
