// A text cut into its lines, as the scripts, the replays and the fuzzers read them.
#pragma once

#include <string_view>
#include <vector>

// Takes the next line off the front of `text`, without its line feed; false when the text is
// all read. A last line without a line feed counts too.
bool next_line(std::string_view* text, std::string_view* line);
// The lines of `text` without their line feeds; a last line without one counts too, and the
// empty text has none.
std::vector<std::string_view> lines_of(std::string_view text);
