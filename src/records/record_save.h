// Saving the record table file: under an exclusive lock, the table as the file holds it now is
// changed and the file replaced whole, so two games that finish together both keep their result.
#pragma once

#include <functional>
#include <string>

#include "records/record_file.h"

// The longest a save waits for the lock on the table before it gives up.
constexpr int LOCK_WAIT_SECONDS = 10;

// Makes the new table from the one the file holds when the save begins.
using RecordChange = std::function<RecordTable(const RecordTable& now)>;

// How long a save waits for a lock held elsewhere.
enum class LockWait { UP_TO_LIMIT, NOT_AT_ALL };

// update_records without the end: false with the reason; *lock_held tells whether the lock,
// held elsewhere, was what failed.
bool try_update_records(const RecordChange& change, LockWait wait, std::string* reason, bool* lock_held);
// The record file's name in the current directory, as the saves and the messages use it.
std::string record_file_name();
// Locks the record file, reads it (a missing file counts as record_table) and replaces it by
// change(what it holds), as update_file does: a link on the way that neither the player nor the
// owner of what it leads to made is refused. A file with several names, or in a folder that takes
// no new file, is rewritten in place. A lock held elsewhere is waited for up to
// LOCK_WAIT_SECONDS. A failure ends the program with a message naming the file and the reason;
// the file keeps its old table. Temporaries of saves whose process is gone go.
void update_records(const RecordChange& change);
// Replaces the file by the entries, as update_records does.
void save_records(const RecordTable& entries);
// Makes TOP10.TBL of the bytes in the current directory, unless a record file appears there
// meanwhile. False with the reason when it cannot be made.
bool create_record_file(const std::string& bytes, std::string* reason);
