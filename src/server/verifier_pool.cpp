// Judging a game and the verifiers' loop over the queue.
#include "server/verifier_pool.h"

#include <chrono>
#include <cstdio>
#include <optional>

#include "server/random_id.h"
#include "services/replay_file.h"

// Each thread takes one pending game under a lease, judges it without holding the mutex, records
// the verdict, and only then counts and announces it. Judging has two stages: check_replay reads
// the text in this process, then judge_check turns what it found into a verdict and starts the
// game's own process only when nothing cheaper has rejected the replay. The threads share the
// storage, the metrics and the setup; mutex_ guards stopping_. A lease has to outlast a judgement,
// or a second verifier may take the same game meanwhile.
constexpr int64_t LEASE_MS = 60000;   // longer than a verification may take
constexpr auto IDLE_LOOK = std::chrono::milliseconds(250);   // another server may have queued one

// Puts blanks between the counts and none at either end: {12, 7} gives "12 7", an empty list "".
static std::string steps_text(const std::vector<int>& steps) {
    std::string text;
    for (int field_steps : steps) {
        if (!text.empty()) text += ' ';
        text += std::to_string(field_steps);
    }
    return text;
}

static Judgement rejection(const std::string& reason, const std::string& kind) { return {{false, reason, 0, ""}, kind}; }

// What the server's own reading of a replay tells: why it is no replay, or its result and
// (for a world game) why its timing fails.
struct ReplayCheck {
    std::string fault;
    std::string fault_kind;
    std::optional<ReplayResult> result;
};

// With no world game there is no session to measure against, so the timing check is skipped.
static ReplayCheck check_replay(const std::string& text, const std::optional<PendingGame>& world_game) {
    ReplayCheck check;
    Replay replay;
    if (!parse_replay(text, &replay, &check.fault)) {
        check.fault_kind = "format";
    } else if (world_game) {
        check.fault = world_timing_fault(replay, {world_game->start_ticks, world_game->start_ms}, world_game->arrived_ms);
        if (!check.fault.empty()) check.fault_kind = "timing";
    }
    // Copied even beside a fault; judge_check looks at the fault first, so such a result is not
    // used.
    check.result = replay.result;
    return check;
}

// The check's verdict, the game's own verification last.
static Judgement judge_check(const ReplayCheck& check, const std::string& text, const VerifierSetup& setup,
                             Metrics* metrics) {
    if (!check.fault.empty()) return rejection(check.fault, check.fault_kind);
    // Has to come before the next check, which reads through the optional.
    if (!check.result) return rejection("the replay was cut short before its result", "cut_short");
    if (check.result->end != ReplayEnd::FINISHED) return rejection("not a finished game", "not_finished");
    const auto started = std::chrono::steady_clock::now();
    const VerifierRun run = run_verifier(setup.game, text, setup.limits);
    metrics->count_verification(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    // This goes before the step check: a run that told no step yields -1, which play_step_fault
    // would let pass.
    if (const std::string fault = verification_fault(run); !fault.empty()) return rejection(fault, "verification");
    if (const std::string fault = play_step_fault(longest_play_step(run)); !fault.empty()) return rejection(fault, "timing");
    // Total and steps come from the replay's recorded result, which the run above has just
    // confirmed.
    return {{true, "", check.result->total, steps_text(check.result->field_steps)}, ""};
}

Judgement judge_replay(const std::string& replay_text, const VerifierSetup& setup, Metrics* metrics) {
    return judge_check(check_replay(replay_text, std::nullopt), replay_text, setup, metrics);
}

Judgement judge_world_game(const PendingGame& game, const VerifierSetup& setup, Metrics* metrics) {
    return judge_check(check_replay(game.replay, game), game.replay, setup, metrics);
}

VerifierPool::VerifierPool(Storage* storage, Metrics* metrics, ServerClock clock, VerifierSetup setup, int verifiers,
                           std::function<void()> on_verdict)
    : storage_(storage), metrics_(metrics), clock_(std::move(clock)), setup_(std::move(setup)),
      on_verdict_(std::move(on_verdict)) {
    // The random part keeps owner names apart between servers on one database, the number between
    // threads of one server; record_verdict tells by the owner whether the lease is still held.
    const std::string server = random_id(8);
    for (int i = 0; i < verifiers; ++i)
        threads_.emplace_back(&VerifierPool::verify_games, this, server + "-" + std::to_string(i));
}

VerifierPool::~VerifierPool() {
    {
        // Set under the mutex, so a verifier cannot test the flag, miss the notification and then
        // sleep on.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    // A verifier in the middle of a game finishes it first, so this can last as long as a
    // judgement. The storage and metrics must outlive the pool.
    for (std::thread& thread : threads_) thread.join();
}

void VerifierPool::wake() { queued_.notify_one(); }

void VerifierPool::verify_games(const std::string& owner) {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        std::optional<PendingGame> game;
        try {
            const int64_t now = clock_();
            game = storage_->take_pending(owner, now, now + LEASE_MS);
        } catch (const DatabaseError& error) {
            std::fprintf(stderr, "zelmaro-server: the queue cannot be read: %s\n", error.what());
        }
        // An empty queue and a failed read both land here, so a database in trouble is asked again
        // after a pause, not in a tight loop. Stopping cuts the pause short.
        if (!game) {
            std::unique_lock lock(mutex_);
            queued_.wait_for(lock, IDLE_LOOK, [&] { return stopping_; });
            continue;
        }
        Judgement judgement;
        try {
            judgement = judge_world_game(*game, setup_, metrics_);
        } catch (const std::exception& error) {
            // The server's own trouble (memory, the temporary folder): the game stays pending and
            // is taken again when its lease ends.
            std::fprintf(stderr, "zelmaro-server: game %s cannot be checked now: %s\n", game->id.c_str(), error.what());
            continue;
        }
        try {
            // Counting and announcing come after this, so a verifier that lost its lease does
            // neither.
            if (!storage_->record_verdict(game->id, owner, judgement.verdict)) continue;   // another took it over
        } catch (const DatabaseError& error) {
            std::fprintf(stderr, "zelmaro-server: the verdict on game %s cannot be kept: %s\n", game->id.c_str(),
                         error.what());
            continue;
        }
        if (judgement.verdict.accepted) {
            metrics_->count_acceptance();
            std::fprintf(stderr, "zelmaro-server: game %s accepted, total %d\n", game->id.c_str(),
                         judgement.verdict.total);
        } else {
            metrics_->count_rejection(judgement.kind);
            std::fprintf(stderr, "zelmaro-server: game %s rejected: %s\n", game->id.c_str(),
                         judgement.verdict.reason.c_str());
        }
        // Runs on the verifier's thread with no lock held, possibly on several at once, so the
        // callback must bear concurrent calls; an exception leaving it would end the program.
        on_verdict_();
    }
}
