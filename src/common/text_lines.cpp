// The lines of a text, each up to its line feed.
#include "common/text_lines.h"

#include <algorithm>

bool next_line(std::string_view* text, std::string_view* line) {
    if (text->empty()) return false;
    const size_t end = std::min(text->find('\n'), text->size());
    *line = text->substr(0, end);
    text->remove_prefix(std::min(end + 1, text->size()));
    return true;
}

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    std::string_view line;
    while (next_line(&text, &line)) lines.push_back(line);
    return lines;
}
