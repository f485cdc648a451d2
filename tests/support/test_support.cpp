// The shared test fixture: fresh headless runs, keys, program ends and the tone log.
#include "test_support.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>

#include "services/screen.h"
#include "services/sound.h"
#include "services/program_end.h"

// The screen is reset before the mode is set, so nothing drawn by an earlier test remains. If the
// mode cannot be set, the fatal failure keeps the test body from running.
void DrawingScreen::SetUp() {
    screen = Screen{};
    ASSERT_TRUE(set_screen_mode(12));
    set_color(15);
}

// A failed install leaves only this function: the caller carries on with the failure recorded.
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

// Only ProgramEnd is caught, so any other exception passes through to the caller. A body that
// returns normally is a test failure and gives -1.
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
    // Without the variable the path is relative to the working directory at the time it is used,
    // which ScratchFolder changes.
    const char* root = std::getenv("ZELMARO_SOURCE_DIR");
    return std::string(root ? root : ".") + "/" + relative;
}

static std::string spelled_character(unsigned char c) {
    switch (c) {
        case ' ': return "_";
        case '#': return "Sharp";
        case '+': return "Plus";
        case '-': return "Minus";
        case '.': return "Dot";
        case ',': return "Comma";
        case ';': return "Semicolon";
        case '<': return "Less";
        case '>': return "Greater";
    }
    // The range check comes first so that no locale can let a byte above 0x7F through as a letter;
    // such bytes get the hex form, 0x9F giving "x9F".
    if (c < 0x80 && (std::isalnum(c) || c == '_')) return std::string(1, static_cast<char>(c));
    char code[4];
    std::snprintf(code, sizeof code, "x%02X", c);
    return code;
}

std::string spelled_name(std::string_view text) {
    if (text.empty()) return "Empty";
    std::string name;
    for (size_t start = 0, end; start < text.size(); start = end) {
        // Each pass takes one run of equal characters. "aa<<<" splits at 2 and 5 into "aa" and
        // "3Less", while "<<" is too short to count and gives "LessLess".
        end = text.find_first_not_of(text[start], start);
        if (end == std::string_view::npos) end = text.size();
        const std::string spelled = spelled_character(text[start]);
        // A long run of one sign reads better counted: "<<<<" gives "4Less".
        if (spelled.size() > 1 && end - start > 2) {
            name += std::to_string(end - start) + spelled;
        } else {
            for (size_t k = start; k < end; ++k) name += spelled;
        }
    }
    return name;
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
    // Output still buffered at the fork would be copied into the child and written twice.
    std::cerr.flush();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(error_pipe[0]);
        ::dup2(error_pipe[1], STDERR_FILENO);
        ::alarm(20);
        const auto [uid, gid] = unprivileged_user();
        // The user id goes last, because without root the process could no longer change its
        // groups.
        if (!as_root && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0))
            ::_exit(99);
        // 200 means the body returned without a ProgramEnd, which the parent reports as -1; 99 is
        // likewise taken, for a failed change of user.
        int status = 200;
        try {
            body();
        } catch (const ProgramEnd& end) {
            status = end.exit_status;
        }
        // _exit does not flush stdio buffers, so anything unwritten would be lost.
        std::cerr.flush();
        std::fflush(nullptr);
        ::_exit(status);
    }
    ::close(error_pipe[1]);
    ChildRun run;
    char block[4096];
    // The pipe is drained before the wait, since a child blocked on a full pipe would never exit.
    // The loop ends once no write end is open, hence the parent's own is closed first.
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
    // lchown changes a symbolic link itself and leaves its target alone.
    EXPECT_EQ(::lchown(path.c_str(), uid, gid), 0) << path;
}

// Gives a string to compare before and after an action. A link is described by its target's path
// without being followed, and a missing file gives just its type. Content counts only for regular
// files below 1 MiB, so a change inside a larger one does not show.
std::string file_state(const std::filesystem::path& path) {
    std::error_code error;
    const auto type = std::filesystem::symlink_status(path, error).type();
    std::string state = std::to_string(static_cast<int>(type));
    if (type == std::filesystem::file_type::symlink) return state + " -> " + std::filesystem::read_symlink(path).string();
    if (type != std::filesystem::file_type::regular || std::filesystem::file_size(path) >= (1 << 20)) return state;
    std::ifstream file(path, std::ios::binary);
    return state + " " + std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
