// The zelmaro-server program: its options and commands, on a clock the caller gives (the
// system's in the installed program, a test's own in the tests' build).
#pragma once

#include "server/world_clock.h"

int run_server_program(int argc, char** argv, const ServerClock& clock);
