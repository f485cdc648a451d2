// The fixture every test program shares: a fresh headless run (virtual clock, blank screen,
// music state at its start), keys pushed into the buffer, and runs that must end the program.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless.h"
#include "services/program_end.h"

// A fresh headless backend whose clock starts at clock_seconds, screen = Screen{} and the music
// state reset. The run has no script: it ends only when a test asks.
void start_fresh_run(double clock_seconds = DEFAULT_CLOCK_START_SECONDS);
// Keys in inkey form ("a", KEY_UP, KEY_ENTER ...) enter the keyboard buffer, in order.
void push_keys(std::initializer_list<std::string> keys);
// Runs body, which must end the program; the exit status, or -1 (and a test failure) when body
// returned instead.
int run_to_program_end(const std::function<void()>& body);
// The tones and rests that have started sounding since the fresh run began.
const std::vector<HeadlessTone>& tone_log();
// Virtual seconds since the fresh run began.
double run_seconds();
// A file of the source tree, from the relative path ("data/TOP10.TBL").
std::string source_path(const std::string& relative);

// Names of parameterized cases, which take only letters, digits and '_'.
// The case's own `name` field.
inline constexpr auto name_field = [](const auto& info) { return std::string(info.param.name); };
// A text with its other characters spelled out: "O2C#" gives "O2CSharp", "M10 20" "M10_20",
// ",,,," "4Comma", "" "Empty".
std::string spelled_name(std::string_view text);
// A number in its shortest exact form, spelled: -0.5 gives "Minus0Dot5".
template <typename Number>
std::string number_name(Number value) {
    char text[32];
    return spelled_name({text, std::to_chars(text, text + sizeof text, value).ptr});
}
// What a body run in a child process did.
struct ChildRun {
    int exit_status = -1;   // of the program end; -1 when the body returned
    int signal = 0;         // the signal that killed the child (a crash, or a hang stopped), or 0
    std::string error_output;   // its standard error
};
// Runs body in a child process. As root the child first becomes the user nobody, so that the
// file permissions apply to it as to any player; with as_root it stays root. A body that runs
// longer than 20 s is stopped by SIGALRM.
ChildRun run_in_child(const std::function<void()>& body, bool as_root = false);
// Gives the file or folder (not what a link names) to the user of run_in_child; nothing
// unless this process is root.
void hand_to_child(const std::filesystem::path& path);

// What a path is now, for comparing before and after: its kind, where a link leads, and the
// bytes of a regular file below 1 MiB. A FIFO or a device is never opened.
std::string file_state(const std::filesystem::path& path);

// Starts every test on a fresh run.
class FreshRun : public ::testing::Test {
protected:
    void SetUp() override { start_fresh_run(); }
};

// Starts every drawing test on a clean mode 12 screen from a real mode switch: the text and the
// pen white, the cursor home.
class DrawingScreen : public ::testing::Test {
protected:
    void SetUp() override;
};
