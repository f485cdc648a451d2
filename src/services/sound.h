// Sound services: the music command language with its persistent state, and single tones.
// Everything goes through one note queue that the backend sounds in order.
#pragma once

#include <string_view>

// Queues the string's notes; in foreground mode returns once they have sounded.
void play_music(std::string_view commands);
// One tone of frequency_hz for duration_ticks / 18.2 seconds.
void sound(double frequency_hz, double duration_ticks);
// Back to octave 4, length 4, tempo 120, normal articulation, foreground; queue emptied.
void reset_music_state();
