// Numbers as the screen prints them and the record file holds them.
#pragma once

#include <string>

// The text print_number shows: " 100 ", "-1 ", " .25 ".
std::string format_number(double value);
