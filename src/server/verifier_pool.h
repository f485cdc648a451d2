// The verifiers: threads that take pending games from the database's queue, judge each, and
// record the verdict; a game whose verifier's server died is taken again when its lease ends.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/metrics.h"
#include "server/storage.h"
#include "server/verifier_process.h"
#include "server/world_clock.h"

// Where the game's verification is found and how it may run.
struct VerifierSetup {
    std::string game;          // the zelmaro program
    VerifierLimits limits;
};

// The verdict of a replay's own checks: a replay of this format at all, a finished game, the
// game's verification in a process of its own, and the clock's steps in play that it tells;
// `kind` names a rejection's reason for the counters.
struct Judgement {
    Verdict verdict;
    std::string kind;
};
Judgement judge_replay(const std::string& replay_text, const VerifierSetup& setup, Metrics* metrics);
// The same for a world game, its timing against its session first.
Judgement judge_world_game(const PendingGame& game, const VerifierSetup& setup, Metrics* metrics);

class VerifierPool {
public:
    // `on_verdict` is called after each verdict is recorded.
    VerifierPool(Storage* storage, Metrics* metrics, ServerClock clock, VerifierSetup setup, int verifiers,
                 std::function<void()> on_verdict);
    ~VerifierPool();
    // A game was queued: a waiting verifier looks at once.
    void wake();

private:
    void verify_games(const std::string& owner);

    Storage* storage_;
    Metrics* metrics_;
    ServerClock clock_;
    VerifierSetup setup_;
    std::function<void()> on_verdict_;
    std::mutex mutex_;
    std::condition_variable queued_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
