// The player's name on the world table, as the server takes it and the game and the page check
// it before they send it.
#pragma once

#include <string>
#include <string_view>

constexpr size_t WORLD_NAME_LONGEST = 8;

// "" when the UTF-8 text is a world name: 1 to 8 characters of code page 866's letters (Latin and
// Cyrillic), digits, the blank and printable ASCII, not all blanks; otherwise why not.
std::string world_name_fault(std::string_view utf8);
