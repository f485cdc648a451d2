// The fatal failures: their messages on the screen, then the end of the program.
#pragma once

#include <string_view>

#include "services/program_end.h"

enum class Failure { RECORD_FILE, DISPLAY };

// The exact words shown for a failure kind.
std::string_view failure_message(Failure kind);
// The message of the failure kind at the top left in white, then the end. A detail (the path
// and the reason) goes to standard error only, on a line of its own after the message.
[[noreturn]] void fatal_error(Failure kind, std::string_view detail = {});
// A failure of neither kind (the record file cannot be written): same orderly end, own message.
[[noreturn]] void fatal_message(std::string_view message, std::string_view detail = {});
// Sets mode 12, 7 or 0, or ends with the display failure.
void require_screen_mode(int mode);
