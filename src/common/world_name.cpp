// The world name's alphabet, in code page 866.
#include "common/world_name.h"

#include "common/cp866.h"

static bool in_world_alphabet(unsigned char code) {
    return (code >= 0x20 && code < 0x7F) ||   // the blank and printable ASCII
           (code >= 0x80 && code <= 0xAF) ||  // А to п
           (code >= 0xE0 && code <= 0xF1);    // р to я, Ё, ё
}

std::string world_name_fault(std::string_view utf8) {
    if (!is_utf8(utf8)) return "the name is not UTF-8";
    const std::string codes = to_cp866(utf8);
    if (from_cp866(codes) != utf8) return "the name holds a character the game cannot show";
    if (codes.empty()) return "the name is empty";
    if (codes.size() > WORLD_NAME_LONGEST) return "the name is longer than 8 characters";
    bool only_blanks = true;
    for (unsigned char code : codes) {
        if (!in_world_alphabet(code)) return "the name holds a character the name window cannot type";
        if (code != ' ') only_blanks = false;
    }
    if (only_blanks) return "the name is all blanks";
    return "";
}
