// Fuzzes the music command language on the headless backend's virtual clock. The input is cut
// at line feeds into strings played one after another, so the music state carries over as in
// the game. A last foreground wait lets every queued note start; each must have a pitch of the
// tone generator and a finite, positive length.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/text_lines.h"
#include "platform/headless/headless.h"
#include "services/sound.h"

// The lowest and the highest pitch the divisors give: C of octave 0 and B of octave 6.
constexpr double LOWEST_HZ = 1193180.0 / 18078;
constexpr double HIGHEST_HZ = 1193180.0 / (9642 >> 6);

static bool sane(const HeadlessTone& tone) {
    const bool pitch = tone.frequency_hz == 0 ||
                       (tone.frequency_hz >= LOWEST_HZ - 1e-6 && tone.frequency_hz <= HIGHEST_HZ + 1e-6);
    return pitch && std::isfinite(tone.duration_seconds) && tone.duration_seconds > 0 &&
           std::isfinite(tone.start_seconds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    if (!install_headless(HeadlessOptions{}, &error)) std::abort();
    reset_music_state();
    for (std::string_view line : lines_of(std::string_view(reinterpret_cast<const char*>(data), size))) play_music(line);
    play_music("MF");
    for (const HeadlessTone& tone : headless_tone_log())
        if (!sane(tone)) std::abort();
    return 0;
}
