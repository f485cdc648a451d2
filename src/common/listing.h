// Names listed in a sentence.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// "a, b and c" (last_joint " and "), "a or b" (" or ").
inline std::string listed(const std::vector<std::string>& items, std::string_view last_joint) {
    std::string list;
    for (size_t i = 0; i < items.size(); ++i)
        list += (i == 0 ? "" : i + 1 == items.size() ? std::string(last_joint) : ", ") + items[i];
    return list;
}
