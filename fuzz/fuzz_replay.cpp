// Fuzzes the replay reader: any bytes are either refused with a reason or read as a replay
// whose text, written again, reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Replay replay;
    std::string error;
    if (!parse_replay(bytes, &replay, &error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    const std::string text = format_replay(replay);
    Replay back;
    if (!parse_replay(text, &back, &error) || format_replay(back) != text || back.result != replay.result ||
        back.player_name != replay.player_name)
        std::abort();
    return 0;
}
