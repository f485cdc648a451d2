// Judging a game and the verifiers' loop over the queue.
#include "server/verifier_pool.h"

#include <chrono>
#include <cstdio>

#include "server/random_id.h"
#include "services/replay_file.h"

constexpr int64_t LEASE_MS = 60000;   // longer than a verification may take
constexpr auto IDLE_LOOK = std::chrono::milliseconds(250);   // another server may have queued one

static std::string steps_text(const std::vector<int>& steps) {
    std::string text;
    for (int field_steps : steps) {
        if (!text.empty()) text += ' ';
        text += std::to_string(field_steps);
    }
    return text;
}

static Judgement rejection(const std::string& reason, const std::string& kind) { return {{false, reason, 0, ""}, kind}; }

// The replay read by the server's own reader; the reason when it is none.
static std::string read_replay(const std::string& text, Replay* replay) {
    std::string error;
    return parse_replay(text, replay, &error) ? "" : error;
}

static Judgement judge_read_replay(const Replay& replay, const std::string& text, const VerifierSetup& setup,
                                   Metrics* metrics) {
    if (!replay.result) return rejection("the replay was cut short before its result", "cut_short");
    if (replay.result->end != ReplayEnd::FINISHED) return rejection("not a finished game", "not_finished");
    const auto started = std::chrono::steady_clock::now();
    const VerifierRun run = run_verifier(setup.game, text, setup.limits);
    metrics->count_verification(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    if (const std::string fault = verification_fault(run); !fault.empty()) return rejection(fault, "verification");
    return {{true, "", replay.result->total, steps_text(replay.result->field_steps)}, ""};
}

Judgement judge_replay(const std::string& replay_text, const VerifierSetup& setup, Metrics* metrics) {
    Replay replay;
    if (const std::string fault = read_replay(replay_text, &replay); !fault.empty()) return rejection(fault, "format");
    return judge_read_replay(replay, replay_text, setup, metrics);
}

Judgement judge_world_game(const PendingGame& game, const VerifierSetup& setup, Metrics* metrics) {
    Replay replay;
    if (const std::string fault = read_replay(game.replay, &replay); !fault.empty()) return rejection(fault, "format");
    const std::string timing = world_timing_fault(replay, {game.start_ticks, game.start_ms}, game.arrived_ms);
    if (!timing.empty()) return rejection(timing, "timing");
    return judge_read_replay(replay, game.replay, setup, metrics);
}

VerifierPool::VerifierPool(Storage* storage, Metrics* metrics, ServerClock clock, VerifierSetup setup, int verifiers,
                           std::function<void()> on_verdict)
    : storage_(storage), metrics_(metrics), clock_(std::move(clock)), setup_(std::move(setup)),
      on_verdict_(std::move(on_verdict)) {
    const std::string server = random_id(8);
    for (int i = 0; i < verifiers; ++i)
        threads_.emplace_back(&VerifierPool::verify_games, this, server + "-" + std::to_string(i));
}

VerifierPool::~VerifierPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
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
        if (!game) {
            std::unique_lock lock(mutex_);
            queued_.wait_for(lock, IDLE_LOOK, [&] { return stopping_; });
            continue;
        }
        const Judgement judgement = judge_world_game(*game, setup_, metrics_);
        try {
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
        on_verdict_();
    }
}
