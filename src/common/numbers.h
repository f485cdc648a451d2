// Reading numbers from text, in the program's two ways.
#pragma once

#include <string_view>

// The record table's reading: the longest decimal number at the start of the text (a sign,
// digits with a point, an exponent); 0 when there is none. Out of a double's range it is the
// infinity of its sign when too large, 0 when too small. Never an error.
double leading_number(std::string_view text);

// Options, script lines and replays: the whole word is a finite number, or it is refused (false,
// *value untouched), as std::from_chars reads it: a minus but no plus, no blanks.
bool whole_number(std::string_view word, double* value);
bool whole_number(std::string_view word, int* value);
