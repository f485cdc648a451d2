// The end of the program: the exit statuses and the orderly end that unwinds every phase.
#pragma once

constexpr int EXIT_NORMAL = 0;
constexpr int EXIT_FATAL = 1;

// Thrown by end_program and caught by main, so every phase unwinds in order.
struct ProgramEnd {
    int exit_status;
};

[[noreturn]] void end_program(int exit_status = EXIT_NORMAL);
