// The tone generator of the SDL backend: tones handed over from the game thread through a
// single-producer/single-consumer ring and drained by the audio callback through the speaker.
#pragma once

#include "platform/sdl/speaker.h"

// Opens the audio device, paused until the first tone; false (and silence) when none opens.
bool open_tone_output(SpeakerSound sound);
// Queues a tone (0 Hz: a rest) behind the others and lets the device play; dropped when no
// device is open.
void queue_tone_output(double frequency_hz, double seconds);
// Pauses the device once every queued tone has sounded and the speaker has come to rest, so the
// audio thread sleeps; the game thread calls it between polls. True while paused (or closed).
bool pause_idle_tone_output();
void close_tone_output();
// How loud the tones come out, 0 (silence) to 1 (full); any time, from the game thread.
void set_tone_volume(double volume);
