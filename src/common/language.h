// The languages of the texts on screen, by the names the command line, the settings file, the
// page and the replays give them.
#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>

enum class Language { RUSSIAN, ENGLISH };

// Each language's name, in the order of Language.
inline constexpr std::string_view LANGUAGE_NAMES[] = {"ru", "en"};

// Nothing for a name of no language.
inline std::optional<Language> language_named(std::string_view name) {
    for (size_t i = 0; i < std::size(LANGUAGE_NAMES); ++i)
        if (LANGUAGE_NAMES[i] == name) return static_cast<Language>(i);
    return std::nullopt;
}

inline std::string_view language_name(Language language) { return LANGUAGE_NAMES[static_cast<size_t>(language)]; }
