// The save of the record table: lock, read the file as it is now, change the table, and put
// the new bytes in place so that at every moment the file holds the old table or the new one.
#include "records/record_save.h"

#include <sys/file.h>

#include <cerrno>
#include <chrono>
#include <iostream>
#include <thread>

#include "common/kept_file.h"
#include "services/fatal_failure.h"
#include "services/input_clock.h"
#include "services/screen.h"

constexpr double LOCK_POLL_SECONDS = 0.1;
// A virtual clock passes the services' wait in no time: another process still gets real time to
// let go of the lock.
constexpr std::chrono::milliseconds LOCK_POLL_REAL_PAUSE{10};

// The one place that tells the player that the save waits for the lock (waiting), and that the
// wait is over, by the lock or by giving up (not waiting); standard error has only the first.
static void tell_lock_wait(bool waiting) {
    if (waiting)
        std::cerr << "zelmaro: another game or program holds the lock on " << RECORD_FILE_NAME
                  << "; waiting up to " << LOCK_WAIT_SECONDS << " s to save\n";
    set_notice(waiting ? "waiting for the lock on the record table" : "");
}

// The exclusive lock, polled through the services' waits, so the window stays served and its
// close still ends the program. False, with the reason, after LOCK_WAIT_SECONDS, or at once
// when not waiting; *held then. A file system without locks still gets its save, only without
// the lock.
static bool lock_table(int fd, LockWait wait, std::string* reason, bool* held) {
    double wait_start = -1;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR)) break;
        if (errno == EINTR) continue;
        if (wait == LockWait::NOT_AT_ALL) {
            *held = true;
            *reason = "another game or program holds its lock";
            return false;
        }
        if (wait_start < 0) {
            wait_start = timer();
            tell_lock_wait(true);
        } else if (seconds_since(wait_start) >= LOCK_WAIT_SECONDS) {
            tell_lock_wait(false);
            *held = true;
            *reason = "another game or program held its lock for " + std::to_string(LOCK_WAIT_SECONDS) + " s";
            return false;
        }
        delay(LOCK_POLL_SECONDS);
        std::this_thread::sleep_for(LOCK_POLL_REAL_PAUSE);
    }
    if (wait_start >= 0) tell_lock_wait(false);
    return true;
}

std::string record_file_name() { return find_record_file().value_or(std::string(RECORD_FILE_NAME)); }

bool try_update_records(const RecordChange& change, LockWait wait, std::string* reason, bool* lock_held) {
    *lock_held = false;
    const FileUpdate update{
        [&](int fd, std::string* why) { return lock_table(fd, wait, why, lock_held); }, read_record_bytes,
        [&](const std::string* now, std::string* why) -> std::optional<std::string> {
            if (!now) return format_records(change(record_table));
            const std::optional<RecordTable> table_now = parse_records(*now, why);
            if (!table_now) return std::nullopt;
            return format_records(change(*table_now));
        }};
    return update_file(record_file_name(), update, reason);
}

void update_records(const RecordChange& change) {
    std::string reason;
    bool lock_held = false;
    if (!try_update_records(change, LockWait::UP_TO_LIMIT, &reason, &lock_held))
        fatal_message("Cannot save " + record_file_name() + ": " + reason);
}

void save_records(const RecordTable& entries) {
    update_records([&](const RecordTable&) { return entries; });
}

bool create_record_file(const std::string& bytes, std::string* reason) {
    return create_file(std::string(RECORD_FILE_NAME), bytes, reason);
}
