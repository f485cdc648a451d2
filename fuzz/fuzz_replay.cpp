// Fuzzes the replay reader: any bytes are either refused with a reason or read as a replay
// whose text, written again, reads back to the same text; and the world table's server reads
// its clock as moving forward, a game sent as its clock ends being on time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/world_clock.h"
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
    const ReplayClock clock = read_replay_clock(replay);
    if (clock.last_ticks < clock.first_ticks) std::abort();
    const int64_t session_ms = moment_of_ticks(static_cast<int64_t>(replay.start_ticks) % TICKS_PER_DAY, 0);
    const WorldSession session{static_cast<int64_t>(replay.start_ticks), session_ms};
    const int64_t ended_ms = session_ms + static_cast<int64_t>(static_cast<double>(clock.last_ticks - clock.first_ticks) * 1000.0 / 18.2);
    if (!world_timing_fault(replay, session, ended_ms).empty()) std::abort();
    return 0;
}
