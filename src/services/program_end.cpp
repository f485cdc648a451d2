// The end of the program. Exit status: 0 after the menu's exit or a window close, 1 after a
// failure.
#include "services/program_end.h"

void end_program(int exit_status) { throw ProgramEnd{exit_status}; }
