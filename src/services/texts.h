// The language of the texts on screen, chosen once at start: Russian, as the game always was, or
// English. Every screen keeps its Russian texts where it draws them and asks here for the text
// to show; the English set is one table, each text fitted to its Russian text's length.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/language.h"

void set_language(Language language);
Language current_language();

// The text to show in code page 866 for a Russian text (UTF-8) followed by trailing_blanks
// blanks: that text itself, or under English its English text padded with blanks to the same
// length. A text the English set does not hold shows as the Russian.
std::string shown_text(std::string_view russian_utf8, int trailing_blanks = 0);

struct EnglishText {
    const char* russian;   // UTF-8, the key
    const char* english;   // UTF-8, at most as long as the Russian with its trailing blanks
};
// The whole English set, for the check that every text fits its place.
std::span<const EnglishText> english_texts();
