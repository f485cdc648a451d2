// The file of an F12 screenshot: a new file, never one that is there already or a link.
#pragma once

#include <string>

// Creates stem.png in folder, or stem-2.png, stem-3.png ... when a name is taken (by a file, a
// link or anything else), exclusively and without following links. The descriptor open for
// writing and the path in *path, or -1 with errno.
int create_screenshot_file(const std::string& folder, const std::string& stem, std::string* path);
