// The square-wave tone generator: the game thread writes (frequency, seconds) into a lock-free
// ring, the audio callback reads it. Time is kept in fractional samples, so note lengths do not
// drift; the phase runs on across samples and restarts only when the frequency changes.
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

constexpr int AUDIO_RATE_HZ = 48000;
constexpr int AUDIO_BUFFER_SAMPLES = 256;   // about 5 ms, so a click is heard with its step
constexpr size_t TONE_RING_SIZE = 4096;     // far more notes than the longest tune holds
constexpr int16_t SQUARE_AMPLITUDE = 6000;

struct ToneRequest {
    double frequency_hz;
    double seconds;
};

struct ToneOutput {
    SDL_AudioDeviceID device = 0;
    double sample_rate_hz = AUDIO_RATE_HZ;
    std::array<ToneRequest, TONE_RING_SIZE> ring{};
    std::atomic<size_t> written{0};   // tones handed over; only the game thread writes it
    std::atomic<size_t> read{0};      // tones taken; only the callback writes it
    // The callback's own state.
    double frequency_hz = 0;
    double samples_left = 0;
    double phase = 0;                 // 0 to 1 over one period
};

static ToneOutput tone_output;

// Takes the next tones until one has samples left; false when the ring is empty.
static bool take_next_tone() {
    while (tone_output.samples_left <= 0) {
        size_t read = tone_output.read.load(std::memory_order_relaxed);
        if (read == tone_output.written.load(std::memory_order_acquire)) return false;
        ToneRequest tone = tone_output.ring[read % TONE_RING_SIZE];
        tone_output.read.store(read + 1, std::memory_order_release);
        if (tone.frequency_hz != tone_output.frequency_hz) tone_output.phase = 0;
        tone_output.frequency_hz = tone.frequency_hz;
        tone_output.samples_left += tone.seconds * tone_output.sample_rate_hz;
    }
    return true;
}

static void fill_audio(void*, Uint8* stream, int length_bytes) {
    auto* samples = reinterpret_cast<int16_t*>(stream);
    int count = length_bytes / static_cast<int>(sizeof(int16_t));
    for (int i = 0; i < count; ++i) {
        if (!take_next_tone()) {   // the queue ran dry: silence until the next tone comes
            tone_output.frequency_hz = 0;
            tone_output.samples_left = 0;
            samples[i] = 0;
            continue;
        }
        samples[i] = tone_output.frequency_hz <= 0 ? 0
                     : tone_output.phase < 0.5     ? SQUARE_AMPLITUDE
                                                   : static_cast<int16_t>(-SQUARE_AMPLITUDE);
        tone_output.phase += tone_output.frequency_hz / tone_output.sample_rate_hz;
        tone_output.phase -= std::floor(tone_output.phase);
        tone_output.samples_left -= 1;
    }
}

bool open_tone_output() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = AUDIO_RATE_HZ;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = AUDIO_BUFFER_SAMPLES;
    wanted.callback = fill_audio;
    SDL_AudioSpec obtained{};
    tone_output.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (tone_output.device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    tone_output.sample_rate_hz = obtained.freq;
    SDL_PauseAudioDevice(tone_output.device, 0);
    return true;
}

void queue_tone_output(double frequency_hz, double seconds) {
    if (tone_output.device == 0) return;
    size_t written = tone_output.written.load(std::memory_order_relaxed);
    if (written - tone_output.read.load(std::memory_order_acquire) >= TONE_RING_SIZE) return;   // full
    tone_output.ring[written % TONE_RING_SIZE] = {frequency_hz, seconds};
    tone_output.written.store(written + 1, std::memory_order_release);
}

void close_tone_output() {
    if (tone_output.device == 0) return;
    SDL_CloseAudioDevice(tone_output.device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    tone_output.device = 0;
}
