// The tone generator of the SDL backend: tones handed over from the game thread through a
// single-producer/single-consumer ring and drained by the audio callback through the speaker.
#pragma once

#include "platform/sdl/speaker.h"

// Opens the audio device; false (and silence) when none opens.
bool open_tone_output(SpeakerSound sound);
// Queues a tone (0 Hz: a rest) behind the others; dropped when no device is open.
void queue_tone_output(double frequency_hz, double seconds);
void close_tone_output();
