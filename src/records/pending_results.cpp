// A pending result's file is a record table of the one result, read and written by the table's
// own rules.
#include "records/pending_results.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "common/cp866.h"
#include "common/kept_file.h"

// Holds results in files beside the record table until a save can enter them. Keeping writes a
// whole table with the result in first place, then reads it back before reporting success. Taking
// scans the folder for matching names and hands back open, locked descriptors. Releasing closes
// them, which drops the locks, and deletes the files only if the results were entered, so after a
// failed save they can be taken again.
static const std::string PENDING_TAG = ".zelmaro-pending-";

static std::string folder_of(const std::string& name) {
    const std::string folder = std::filesystem::path(name).parent_path().string();
    // A bare name such as TOP10.TBL has no parent path, so the current directory stands in.
    return folder.empty() ? "." : folder;
}

bool keep_pending_result(const std::string& table_name, const RecordEntry& result, std::string* kept,
                         std::string* reason) {
    RecordTable alone;
    alone[0] = result;
    const std::string stem = table_name + PENDING_TAG + std::to_string(::getpid()) + "-";
    // The process id keeps running processes apart and the number separates results within one, as
    // in TOP10.TBL.zelmaro-pending-4711-1. After 100 numbers without success the call fails.
    for (int number = 1; number <= 100; ++number) {
        *kept = stem + std::to_string(number);
        struct stat taken;
        // lstat does not follow links, so even a dangling symbolic link counts as a taken name.
        if (::lstat(kept->c_str(), &taken) == 0) continue;
        if (!create_file(*kept, format_records(alone), reason)) return false;
        // A name taken meanwhile is not this file: it must hold the result and be the player's.
        std::string bytes, fault;
        const std::optional<RecordTable> read = read_record_file(*kept, &bytes, &fault) ? parse_records(bytes) : std::nullopt;
        if (::lstat(kept->c_str(), &taken) == 0 && taken.st_uid == ::geteuid() && read && (*read)[0] == result)
            return true;
    }
    *reason = "no new file could be made beside it";
    return false;
}

// PID-NUMBER after the tag: a pending result's own name, not a temporary on the way to one.
static bool is_pending_number(std::string_view rest) {
    const auto digits = [](std::string_view part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    const size_t dash = rest.find('-');
    // "4711-2" passes; "4711-" fails on its empty second part, and "4711-2-3" on the dash left in
    // it.
    return dash != std::string_view::npos && digits(rest.substr(0, dash)) && digits(rest.substr(dash + 1));
}

// The names beside the table that a pending result's file has.
static std::vector<std::string> pending_paths(const std::string& table_name) {
    std::vector<std::string> paths;
    const std::string folder = folder_of(table_name);
    const std::string stem = std::filesystem::path(table_name).filename().string() + PENDING_TAG;
    std::error_code error;
    std::filesystem::directory_iterator entry(folder, error), end;
    // The error code replaces exceptions: a folder that cannot be read gives no paths, and a
    // failure midway keeps those already found.
    for (; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.starts_with(stem) && is_pending_number(std::string_view(name).substr(stem.size())))
            paths.push_back(folder == "." ? name : folder + "/" + name);
    }
    return paths;
}

bool has_pending_results(const std::string& table_name) { return !pending_paths(table_name).empty(); }

std::vector<PendingResult> take_pending_results(const std::string& table_name) {
    std::vector<PendingResult> pending;
    for (const std::string& path : pending_paths(table_name)) {
        PendingResult result{path};
        // O_NOFOLLOW refuses a symbolic link at the name, and O_NONBLOCK keeps a FIFO there from
        // stalling the open.
        result.fd = ::open(result.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat status;
        std::string bytes, reason;
        std::optional<RecordTable> table;
        // The checks use the open descriptor, so they concern the very file that is read. The lock
        // comes before the read, and a failed step closes the descriptor.
        if (result.fd >= 0 && ::fstat(result.fd, &status) == 0 && S_ISREG(status.st_mode) &&
            status.st_uid == ::geteuid() && ::flock(result.fd, LOCK_EX | LOCK_NB) == 0 &&
            read_record_bytes(result.fd, &bytes, &reason) && (table = parse_records(bytes))) {
            result.result = (*table)[0];
            pending.push_back(result);
        } else if (result.fd >= 0) {
            ::close(result.fd);
        }
    }
    return pending;
}

void release_pending_results(std::vector<PendingResult>* pending, bool entered) {
    for (const PendingResult& result : *pending) {
        if (entered) {
            std::cerr << "zelmaro: the result of " << from_cp866(result.result.record_name) << ", "
                      << static_cast<long>(result.result.record_steps) << " steps, kept in " << result.path
                      << " while another held the table's lock, is now in the table";
            // The name goes before the descriptor closes, while the lock is still held.
            if (::unlink(result.path.c_str()) != 0)
                std::cerr << "; its file cannot be removed (" << std::strerror(errno) << "): remove it, or it enters again";
            std::cerr << '\n';
        }
        ::close(result.fd);
    }
    // Emptying the list keeps a second call from closing the same descriptor numbers again.
    pending->clear();
}
