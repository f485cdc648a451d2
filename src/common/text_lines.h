// A text cut into its lines, as the scripts, the replays and the fuzzers read them.
#pragma once

#include <string_view>
#include <vector>

// The lines of `text` without their line feeds; a last line without one counts too, and the
// empty text has none.
std::vector<std::string_view> lines_of(std::string_view text);
