// Results that a lock held by another game or program kept out of the table: each kept in a file
// of its own beside the table, TOP10.TBL.zelmaro-pending-PID-N, made new as the table's
// temporaries are, and entered at the next save or start that gets the table's lock.
#pragma once

#include <string>
#include <vector>

#include "records/record_file.h"

// Keeps the result beside the table of that name; the file's name in *kept, or false with the
// reason.
bool keep_pending_result(const std::string& table_name, const RecordEntry& result, std::string* kept, std::string* reason);

// True when any file beside the table looks like a pending result.
bool has_pending_results(const std::string& table_name);

struct PendingResult {
    std::string path;
    int fd = -1;          // held open with its lock while it is being entered
    RecordEntry result;
};
// Under the table's lock: the player's pending results beside it, each locked for this process,
// so that no other enters it meanwhile; one another process is entering is passed by, and so is
// a file that holds no result.
std::vector<PendingResult> take_pending_results(const std::string& table_name);
// Lets the results go: with entered, their files are removed and each is told on standard error.
void release_pending_results(std::vector<PendingResult>* pending, bool entered);
