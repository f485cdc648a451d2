// One replay checked by the game's own `--verify`, in a process of its own: an empty temporary
// folder, no input, and limits on processor time, memory, file size and wall time, so a replay
// that crashes, hangs or grows in it harms nothing else.
#pragma once

#include <cstdint>
#include <string>

struct VerifierLimits {
    int cpu_seconds = 10;
    int64_t memory_bytes = int64_t{1} << 30;
    int wall_seconds = 20;
};

// How the verifying process ended and what it wrote (each stream cut at 64 KiB).
struct VerifierRun {
    int exit_status = -1;   // -1 when it did not exit by itself
    int signal = 0;         // the signal that ended it, if one did
    bool timed_out = false; // killed at the wall-time limit
    std::string output;
    std::string errors;
};

// Runs `game --verify FILE` on the replay's text.
VerifierRun run_verifier(const std::string& game, const std::string& replay_text, const VerifierLimits& limits);

// "" when the run found the result the replay records (and, where it proves one, its name) and
// told the clock's longest step in play; otherwise the reason in words.
std::string verification_fault(const VerifierRun& run);
// The clock's longest step between two readings in play, in ticks, as the run told it; -1 when
// it told none.
int64_t longest_play_step(const VerifierRun& run);
