// The verifying process: started by fork and exec, watched through its output pipes and its
// deadline, and its output read for the verdict.
#include "server/verifier_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/exit_status.h"
#include "common/write_all.h"

constexpr size_t OUTPUT_CAP = 64 << 10;
constexpr int64_t FILE_SIZE_LIMIT = 1 << 20;   // --verify writes nothing; a replay cannot make it
constexpr const char* REPLAY_NAME = "game.replay";

// The child's side, between fork and exec: only calls that are safe there.
[[noreturn]] static void exec_verifier(const char* folder, const char* const* argv, int output_fd, int errors_fd,
                                       const VerifierLimits& limits) {
    setpgid(0, 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int input = open("/dev/null", O_RDONLY);
    if (chdir(folder) != 0 || input < 0 || dup2(input, 0) < 0 || dup2(output_fd, 1) < 0 || dup2(errors_fd, 2) < 0)
        _exit(127);
    close_range(3, ~0U, 0);
    const rlimit cpu{static_cast<rlim_t>(limits.cpu_seconds), static_cast<rlim_t>(limits.cpu_seconds + 1)};
    const rlimit memory{static_cast<rlim_t>(limits.memory_bytes), static_cast<rlim_t>(limits.memory_bytes)};
    const rlimit file_size{FILE_SIZE_LIMIT, FILE_SIZE_LIMIT};
    const rlimit no_core{0, 0};
    if (setrlimit(RLIMIT_CPU, &cpu) != 0 || (limits.memory_bytes > 0 && setrlimit(RLIMIT_AS, &memory) != 0) ||
        setrlimit(RLIMIT_FSIZE, &file_size) != 0 || setrlimit(RLIMIT_CORE, &no_core) != 0)
        _exit(127);
    execv(argv[0], const_cast<char* const*>(argv));
    _exit(127);
}

// Reads both pipes until they close or the deadline passes; false at the deadline.
static bool read_until_closed(int output_fd, int errors_fd, int wall_seconds, VerifierRun* run) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wall_seconds);
    pollfd fds[2] = {{output_fd, POLLIN, 0}, {errors_fd, POLLIN, 0}};
    std::string* texts[2] = {&run->output, &run->errors};
    int open_pipes = 2;
    while (open_pipes > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                fds[i].fd = -1;
                --open_pipes;
            } else if (texts[i]->size() < OUTPUT_CAP) {
                texts[i]->append(buffer, std::min<size_t>(static_cast<size_t>(got), OUTPUT_CAP - texts[i]->size()));
            }
        }
    }
    return true;
}

VerifierRun run_verifier(const std::string& game, const std::string& replay_text, const VerifierLimits& limits) {
    VerifierRun run;
    std::string folder_template = (std::filesystem::temp_directory_path() / "zelmaro-verify-XXXXXX").string();
    if (!mkdtemp(folder_template.data())) {
        run.errors = "cannot make a temporary folder";
        return run;
    }
    const std::string folder = folder_template;
    std::error_code ignored;
    const std::string replay_path = folder + "/" + REPLAY_NAME;
    const int replay_fd = open(replay_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool written = replay_fd >= 0 && write_all(replay_fd, replay_text);
    if (replay_fd >= 0) close(replay_fd);
    int output_pipe[2], errors_pipe[2];
    if (!written || pipe2(output_pipe, O_CLOEXEC) != 0) {
        std::filesystem::remove_all(folder, ignored);
        run.errors = "cannot hand the replay to the verifier";
        return run;
    }
    if (pipe2(errors_pipe, O_CLOEXEC) != 0) {
        close(output_pipe[0]);
        close(output_pipe[1]);
        std::filesystem::remove_all(folder, ignored);
        run.errors = "cannot hand the replay to the verifier";
        return run;
    }
    const char* argv[] = {game.c_str(), "--verify", REPLAY_NAME, nullptr};
    const pid_t child = fork();
    if (child == 0) exec_verifier(folder.c_str(), argv, output_pipe[1], errors_pipe[1], limits);
    close(output_pipe[1]);
    close(errors_pipe[1]);
    if (child > 0) {
        setpgid(child, child);   // also here, so the kill below never misses the group
        run.timed_out = !read_until_closed(output_pipe[0], errors_pipe[0], limits.wall_seconds, &run);
        if (run.timed_out) kill(-child, SIGKILL);
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        kill(-child, SIGKILL);   // whatever it left behind in its group
        if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    } else {
        run.errors = "cannot start the verifier";
    }
    close(output_pipe[0]);
    close(errors_pipe[0]);
    std::filesystem::remove_all(folder, ignored);
    return run;
}

// The rest of the first line of `text` that starts with `prefix`; "" when none does.
static std::string line_after(const std::string& text, const std::string& prefix) {
    for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
        if (text.compare(at, prefix.size(), prefix) == 0) {
            const size_t from = at + prefix.size();
            return text.substr(from, text.find('\n', from) - from);
        }
        if (text.find('\n', at) == std::string::npos) break;
    }
    return "";
}

constexpr const char* PLAY_STEP_LINE = "the clock's longest step in play: ";

// `--verify` prints the result it found; then "the result is the one recorded" or "differs from
// the recorded result: WHAT"; then, for a replay that names a player, whether the name typed is
// the recorded one; last the clock's longest step in play. Status 0 when all is as recorded,
// 3 when not; a file it refuses gets one line on standard error, "zelmaro: the replay FILE:
// WHY", and status 2.
std::string verification_fault(const VerifierRun& run) {
    if (run.timed_out) return "the verification did not end in time";
    if (run.signal == SIGXCPU || run.signal == SIGKILL) return "the verification ran out of processor time";
    if (run.signal == SIGXFSZ) return "the verification wrote more than any check may";
    if (run.signal != 0) return "the verification crashed (signal " + std::to_string(run.signal) + ")";
    const bool result_recorded = run.output.find("\nthe result is the one recorded\n") != std::string::npos;
    if (run.exit_status == EXIT_NORMAL && result_recorded) {
        if (longest_play_step(run) < 0) return "the verification does not tell the clock's steps in play";
        return "";
    }
    if (run.exit_status == EXIT_REPLAY_DIFFERS) {
        const std::string name = line_after(run.output, "differs from the recorded name: ");
        if (result_recorded && !name.empty()) return "the replay does not type the name it records: " + name;
        const std::string difference = line_after(run.output, "differs from the recorded result: ");
        if (!difference.empty()) return "the replay does not come to its result: " + difference;
        return "the replay does not come to its result";
    }
    if (run.exit_status == EXIT_BAD_OPTIONS) {
        std::string reason = run.errors.substr(0, run.errors.find('\n'));
        const std::string prefix = std::string("the replay ") + REPLAY_NAME + ": ";
        if (const size_t at = reason.find(prefix); at != std::string::npos) reason.erase(0, at + prefix.size());
        if (!reason.empty()) return reason;
    }
    if (run.exit_status < 0) return "the verifier could not run: " + run.errors;
    return "the verification failed with status " + std::to_string(run.exit_status);
}

int64_t longest_play_step(const VerifierRun& run) {
    const std::string step = line_after(run.output, PLAY_STEP_LINE);
    int64_t ticks = -1;
    const auto [end, error] = std::from_chars(step.data(), step.data() + step.size(), ticks);
    if (error != std::errc() || std::string_view(end) != (ticks == 1 ? " tick" : " ticks")) return -1;
    return ticks;
}
