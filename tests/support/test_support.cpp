// The shared test fixture: fresh headless runs, keys, program ends and the tone log.
#include "test_support.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>

#include "services/screen.h"
#include "services/sound.h"
#include "shell/program_flow.h"

void start_fresh_run(double clock_seconds) {
    HeadlessOptions options;
    options.clock_start_seconds = clock_seconds;
    std::string error;
    ASSERT_TRUE(install_headless(options, &error)) << error;
    screen = Screen{};
    reset_music_state();
}

void push_keys(std::initializer_list<std::string> keys) {
    for (const std::string& key : keys) headless_push_key(key);
}

int run_to_program_end(const std::function<void()>& body) {
    try {
        body();
    } catch (const ProgramEnd& end) {
        return end.exit_status;
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
}

const std::vector<HeadlessTone>& tone_log() { return headless_tone_log(); }

double run_seconds() { return headless_run_seconds(); }

std::string source_path(const std::string& relative) {
    const char* root = std::getenv("ZELMARO_SOURCE_DIR");
    return std::string(root ? root : ".") + "/" + relative;
}

// The unprivileged user of the children: nobody, in its own group.
static std::pair<uid_t, gid_t> unprivileged_user() {
    const passwd* nobody = ::getpwnam("nobody");
    return nobody ? std::pair{nobody->pw_uid, nobody->pw_gid} : std::pair<uid_t, gid_t>{65534, 65534};
}

ChildRun run_in_child(const std::function<void()>& body, bool as_root) {
    int error_pipe[2];
    if (::pipe(error_pipe) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    std::cerr.flush();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(error_pipe[0]);
        ::dup2(error_pipe[1], STDERR_FILENO);
        ::alarm(20);
        const auto [uid, gid] = unprivileged_user();
        if (!as_root && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0))
            ::_exit(99);
        int status = 200;
        try {
            body();
        } catch (const ProgramEnd& end) {
            status = end.exit_status;
        }
        std::cerr.flush();
        std::fflush(nullptr);
        ::_exit(status);
    }
    ::close(error_pipe[1]);
    ChildRun run;
    char block[4096];
    for (ssize_t count; (count = ::read(error_pipe[0], block, sizeof block)) > 0;) run.error_output.append(block, count);
    ::close(error_pipe[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "no child process";
        return run;
    }
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status) == 200 ? -1 : WEXITSTATUS(status);
    EXPECT_NE(run.exit_status, 99) << "the child could not become an unprivileged user";
    return run;
}

void hand_to_child(const std::filesystem::path& path) {
    if (::geteuid() != 0) return;
    const auto [uid, gid] = unprivileged_user();
    EXPECT_EQ(::lchown(path.c_str(), uid, gid), 0) << path;
}

std::string file_state(const std::filesystem::path& path) {
    std::error_code error;
    const auto type = std::filesystem::symlink_status(path, error).type();
    std::string state = std::to_string(static_cast<int>(type));
    if (type == std::filesystem::file_type::symlink) return state + " -> " + std::filesystem::read_symlink(path).string();
    if (type != std::filesystem::file_type::regular || std::filesystem::file_size(path) >= (1 << 20)) return state;
    std::ifstream file(path, std::ios::binary);
    return state + " " + std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
