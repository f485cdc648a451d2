// The tone generator: the game thread writes (frequency, seconds) into a lock-free ring, the
// audio callback reads it and renders the tones through the speaker. Only the game thread pauses
// and resumes the device: it resumes with every tone it queues, and pauses once the callback
// reports a silent buffer after taking every tone queued so far, so no tone is lost between the
// two threads and no sound is cut short.
// SDL's audio thread runs on while a device is paused, writing silence buffer after buffer, so
// the pause holds the device's lock instead: the thread sleeps on it, before the callback, until
// the next tone. The last buffer it wrote is silent, so a driver that repeats it repeats silence.
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <array>
#include <atomic>
#include <cstdint>

constexpr int AUDIO_RATE_HZ = 48000;
constexpr int AUDIO_BUFFER_SAMPLES = 256;   // about 5 ms, so a click is heard with its step
constexpr size_t TONE_RING_SIZE = 4096;     // far more notes than the longest tune holds

struct ToneRequest {
    double frequency_hz;
    double seconds;
};

struct ToneOutput {
    SDL_AudioDeviceID device = 0;
    bool paused = true;               // the game thread holds the lock; only it reads and writes this
    std::array<ToneRequest, TONE_RING_SIZE> ring{};
    std::atomic<size_t> written{0};   // tones handed over; only the game thread writes it
    std::atomic<size_t> read{0};      // tones taken; only the callback writes it
    std::atomic<size_t> read_when_silent{0};   // tones taken when a buffer last came out all
                                               // silent; only the callback writes it
    Speaker speaker;                  // the callback's own
    std::atomic<float> volume{1};     // 0 to 1, set by the game thread; 0 is silence
};

static ToneOutput tone_output;

static void fill_audio(void*, Uint8* stream, int length_bytes) {
    auto* samples = reinterpret_cast<int16_t*>(stream);
    int count = length_bytes / static_cast<int>(sizeof(int16_t));
    Speaker& speaker = tone_output.speaker;
    size_t read = tone_output.read.load(std::memory_order_relaxed);
    // Begun at rest with nothing queued, this buffer comes out all silent.
    const size_t read_before = read;
    const bool silent =
        speaker_at_rest(speaker) && read == tone_output.written.load(std::memory_order_acquire);
    for (int done = 0; done < count; done += render_speaker(speaker, samples + done, count - done)) {
        if (!speaker_needs_tone(speaker)) continue;
        if (read == tone_output.written.load(std::memory_order_acquire)) {   // the queue ran dry
            stop_speaker(speaker);
            continue;
        }
        const ToneRequest& tone = tone_output.ring[read % TONE_RING_SIZE];
        start_speaker_tone(speaker, tone.frequency_hz, tone.seconds);
        tone_output.read.store(++read, std::memory_order_release);
    }
    if (silent) tone_output.read_when_silent.store(read_before, std::memory_order_release);
    const float volume = tone_output.volume.load(std::memory_order_relaxed);
    if (volume < 1)
        for (int i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(samples[i] * volume);
}

void set_tone_volume(double volume) { tone_output.volume.store(static_cast<float>(volume), std::memory_order_relaxed); }

bool open_tone_output(SpeakerSound sound) {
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
    tone_output.written = tone_output.read = tone_output.read_when_silent = 0;
    tone_output.speaker = make_speaker(sound, obtained.freq);
    SDL_LockAudioDevice(tone_output.device);   // held until the first tone
    tone_output.paused = true;
    SDL_PauseAudioDevice(tone_output.device, 0);
    return true;
}

void queue_tone_output(double frequency_hz, double seconds) {
    if (tone_output.device == 0) return;
    size_t written = tone_output.written.load(std::memory_order_relaxed);
    if (written - tone_output.read.load(std::memory_order_acquire) >= TONE_RING_SIZE) return;   // full
    tone_output.ring[written % TONE_RING_SIZE] = {frequency_hz, seconds};
    tone_output.written.store(written + 1, std::memory_order_release);
    if (tone_output.paused) SDL_UnlockAudioDevice(tone_output.device);
    tone_output.paused = false;
}

bool pause_idle_tone_output() {
    if (!tone_output.paused && tone_output.read_when_silent.load(std::memory_order_acquire) ==
                                   tone_output.written.load(std::memory_order_relaxed)) {
        SDL_LockAudioDevice(tone_output.device);
        tone_output.paused = true;
    }
    return tone_output.paused;
}

void close_tone_output() {
    if (tone_output.device == 0) return;
    if (tone_output.paused) SDL_UnlockAudioDevice(tone_output.device);   // closing waits for the thread
    SDL_CloseAudioDevice(tone_output.device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    tone_output.device = 0;
    tone_output.paused = true;
}
