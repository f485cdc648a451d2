// The player's name on the world table: what the game's own name window can type, and what the
// server takes.
#pragma once

#include <string>
#include <string_view>

constexpr size_t WORLD_NAME_LONGEST = 8;

// "" when the UTF-8 text is a world name: 1 to 8 characters of the blank, printable ASCII but the
// double quote, and the Cyrillic letters, not all blanks; otherwise what is wrong with it.
std::string world_name_fault(std::string_view utf8);
