// Code page 866, the character set of every text on screen and in TOP10.TBL: conversion from and
// to UTF-8, and the Unicode character each code's glyph shows.
#pragma once

#include <string>
#include <string_view>

// The character shown for each code; codes below 32 show the usual symbols (☺ ☻ ♥ … ↑ ↓ → ←).
char32_t cp866_to_unicode(unsigned char code);
// True when the bytes are UTF-8 in its shortest form: no stray or missing continuation byte, no
// overlong encoding, no surrogate, nothing beyond U+10FFFF.
bool is_utf8(std::string_view text);
// UTF-8 text to CP866 bytes; characters the code page lacks are dropped.
std::string to_cp866(std::string_view utf8);
// CP866 bytes to UTF-8, every byte by its glyph.
std::string from_cp866(std::string_view cp866);
