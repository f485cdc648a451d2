// The world link of the desktop builds: the world table's server reached over HTTP with libcurl,
// in a thread of its own, and the few requests that the program makes before any game (the
// table to print, a replay to watch), which may wait.
#pragma once

#include <string>
#include <vector>

// Fills world_link with the operations on the server at `address` (http:// or https://, with
// no path), under the player's world name, and starts its thread, which asks the server's time
// at once and then every half minute. The thread ends with the program.
void install_world_link(const std::string& address, const std::string& world_name);

struct WorldEntry {
    int place = 0;
    std::string name;   // UTF-8
    int total = 0;
    std::vector<int> field_steps;
    std::string date;   // as the server writes it: 2027-01-03T00:12:34Z
    std::string id;
};

// The server's table, all time or this week ("all" or "week"), at most `limit` entries; false
// with the reason in *error.
bool fetch_world_table(const std::string& address, const std::string& period, int limit,
                       std::vector<WorldEntry>* entries, std::string* error);
// The replay of the world game `id`; false with the reason in *error.
bool fetch_world_replay(const std::string& address, const std::string& id, std::string* replay, std::string* error);
