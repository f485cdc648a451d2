// The end of the program: the exit statuses, the fatal failures with their messages, and the
// orderly end that unwinds every phase.
#pragma once

#include <string_view>

enum class Failure { RECORD_FILE, DISPLAY };

constexpr int EXIT_NORMAL = 0;
constexpr int EXIT_FATAL = 1;

// Thrown by end_program and caught by main, so every phase unwinds in order.
struct ProgramEnd {
    int exit_status;
};

// The exact words shown for a failure kind.
std::string_view failure_message(Failure kind);
// The message of the failure kind at the top left in white, then the end. A detail (the path
// and the reason) goes to standard error only, on a line of its own after the message.
[[noreturn]] void fatal_error(Failure kind, std::string_view detail = {});
// A failure of neither kind (the record file cannot be written): same orderly end, own message.
[[noreturn]] void fatal_message(std::string_view message, std::string_view detail = {});
[[noreturn]] void end_program(int exit_status = EXIT_NORMAL);
// Sets mode 12, 7 or 0, or ends with the display failure.
void require_screen_mode(int mode);
