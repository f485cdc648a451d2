// The end of the program: the orderly end that unwinds every phase.
#pragma once

#include "common/exit_status.h"

// Thrown by end_program and caught by main, so every phase unwinds in order.
struct ProgramEnd {
    int exit_status;
};

[[noreturn]] void end_program(int exit_status = EXIT_NORMAL);
