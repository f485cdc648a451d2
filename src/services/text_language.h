// The language of the texts the program shows; a replay names it.
#pragma once

#include <string>

inline std::string text_language = "ru";
