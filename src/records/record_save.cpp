// The save of the record table: lock, read the file as it is now, change the table, and put
// the new bytes in place so that at every moment the file holds the old table or the new one.
#include "records/record_save.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <thread>

#include "services/fatal_failure.h"
#include "services/input_clock.h"
#include "services/screen.h"

enum class Outcome { SAVED, RETRY, FAILED };

constexpr double LOCK_POLL_SECONDS = 0.1;
// A virtual clock passes the services' wait in no time: another process still gets real time to
// let go of the lock.
constexpr std::chrono::milliseconds LOCK_POLL_REAL_PAUSE{10};

// A descriptor that is closed, and so unlocked, on every way out, a failure's message included.
struct OpenFile {
    explicit OpenFile(int descriptor) : fd(descriptor) {}
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    const int fd;
};

static Outcome failed(std::string* reason, int error) {
    *reason = std::strerror(error);
    return Outcome::FAILED;
}

static bool write_all_at(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (written < 0 && errno == EINTR) continue;
        if (written == 0) errno = EIO;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(written));
        offset += written;
    }
    return true;
}

static std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A rename or a link lasts through a power cut only once its folder is synced too. A file
// system that cannot sync a folder still has the new table in place.
static void sync_folder(const std::string& path) {
    const OpenFile folder(::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd >= 0) ::fsync(folder.fd);
}

// The temporaries of a save carry this after the table's name, then the saving process's id.
constexpr std::string_view TEMPORARY_TAG = ".zelmaro-save-";

static std::string name_in_folder(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A new file beside `path` under a name only a save makes: O_EXCL creates it new and follows no
// link planted under that name, which is passed by for the next number. The descriptor, or -1.
static int create_temporary(const std::string& path, mode_t mode, std::string* temporary) {
    const std::string stem = path + std::string(TEMPORARY_TAG) + std::to_string(::getpid()) + "-";
    for (int number = 1; number <= 100; ++number) {
        *temporary = stem + std::to_string(number);
        const int fd = ::open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Removes the temporary; a failure is added to the reason, and the next save takes it away.
static void remove_temporary(const std::string& temporary, std::string* reason) {
    if (::unlink(temporary.c_str()) == 0 || errno == ENOENT) return;
    *reason += "; the temporary " + name_in_folder(temporary) + " is left behind: " + std::strerror(errno);
}

// The process id in a temporary's name of the table at `path`, or 0 when it is no such name.
static pid_t temporary_owner(const std::string& path, const std::string& name) {
    const std::string stem = name_in_folder(path) + std::string(TEMPORARY_TAG);
    if (!name.starts_with(stem)) return 0;
    const char* digits = name.c_str() + stem.size();
    pid_t pid = 0;
    const auto [end, fault] = std::from_chars(digits, name.c_str() + name.size(), pid);
    return fault == std::errc() && end != digits && *end == '-' ? pid : 0;
}

// Under the lock: the temporaries of saves killed mid-way, or whose removal failed, whose
// process is gone and which are the player's. No other file is touched.
static void remove_stale_temporaries(const std::string& path) {
    std::error_code error;
    std::filesystem::directory_iterator entry(folder_of(path), error), end;
    for (; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        const pid_t pid = temporary_owner(path, name);
        if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        const std::string stale = folder_of(path) + "/" + name;
        struct stat status;
        if (::lstat(stale.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid())
            ::unlink(stale.c_str());
    }
}

// The bytes in a new temporary beside `path`. It takes the mode and, for root, the owner of
// `like`; without one, the mode a new file gets. Its name in *temporary; 0 or the error, with
// the words of a temporary left behind in *left.
static int write_temporary(const std::string& path, const std::string& bytes, const struct stat* like,
                    std::string* temporary, std::string* left) {
    const OpenFile file(create_temporary(path, 0600, temporary));
    if (file.fd < 0) return errno;
    mode_t mode = 0;
    if (!like) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const bool written = (!like || ::geteuid() != 0 || ::fchown(file.fd, like->st_uid, like->st_gid) == 0) &&
                         ::fchmod(file.fd, like ? like->st_mode & 07777 : mode) == 0 &&
                         write_all_at(file.fd, bytes, 0) && ::fsync(file.fd) == 0;
    if (written) return 0;
    const int error = errno;
    remove_temporary(*temporary, left);
    return error;
}

// The new file takes the old one's name in one step: 0, or the error (and in *left the words
// of a temporary left behind).
static int replace_whole(const std::string& path, const std::string& bytes, const struct stat& old, std::string* left) {
    std::string temporary;
    if (const int error = write_temporary(path, bytes, &old, &temporary, left)) return error;
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        remove_temporary(temporary, left);
        return error;
    }
    sync_folder(path);
    return 0;
}

static bool overwrite(int fd, const std::string& bytes) {
    return write_all_at(fd, bytes, 0) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
           ::fsync(fd) == 0;
}

// For a file with several names, which a rename would split, or in a folder that takes no new
// file: the file itself is rewritten, and given its old bytes back when the new ones fail.
static Outcome rewrite_in_place(const std::string& path, const std::string& old_bytes,
                                const std::string& new_bytes, std::string* reason) {
    const OpenFile file(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (file.fd < 0) return failed(reason, errno);
    if (overwrite(file.fd, new_bytes)) return Outcome::SAVED;
    failed(reason, errno);
    if (!overwrite(file.fd, old_bytes)) *reason += std::string("; the old table could not be put back: ") + std::strerror(errno);
    return Outcome::FAILED;
}

// A table where there was none: linked into place only if no file took the name meanwhile, in
// which case the save starts again on that file.
static Outcome create_table(const std::string& path, const std::string& bytes, std::string* reason) {
    std::string temporary, left;
    if (const int error = write_temporary(path, bytes, nullptr, &temporary, &left)) {
        failed(reason, error);
        *reason += left;
        return Outcome::FAILED;
    }
    const bool linked = ::link(temporary.c_str(), path.c_str()) == 0;
    const int error = errno;
    remove_temporary(temporary, &left);
    // Saved all the same: the temporary's removal failing only leaves it for the next save.
    if (!left.empty()) std::cerr << "zelmaro: " << name_in_folder(path) << " saved" << left << '\n';
    if (linked) {
        sync_folder(path);
        return Outcome::SAVED;
    }
    return error == EEXIST ? Outcome::RETRY : failed(reason, error);
}

// The one place that tells the player that the save waits for the lock (waiting), and that the
// wait is over, by the lock or by giving up (not waiting); standard error has only the first.
static void tell_lock_wait(bool waiting) {
    if (waiting)
        std::cerr << "zelmaro: another game or program holds the lock on " << RECORD_FILE_NAME
                  << "; waiting up to " << LOCK_WAIT_SECONDS << " s to save\n";
    set_notice(waiting ? "waiting for the lock on the record table" : "");
}

// The exclusive lock, polled through the services' waits, so the window stays served and its
// close still ends the program. False, with the reason, after LOCK_WAIT_SECONDS. A file system
// without locks still gets its save, only without the lock.
static bool lock_table(int fd, std::string* reason) {
    double wait_start = -1;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR)) break;
        if (errno == EINTR) continue;
        if (wait_start < 0) {
            wait_start = timer();
            tell_lock_wait(true);
        } else if (seconds_since(wait_start) >= LOCK_WAIT_SECONDS) {
            tell_lock_wait(false);
            *reason = "another game or program held its lock for " + std::to_string(LOCK_WAIT_SECONDS) + " s";
            return false;
        }
        delay(LOCK_POLL_SECONDS);
        std::this_thread::sleep_for(LOCK_POLL_REAL_PAUSE);
    }
    if (wait_start >= 0) tell_lock_wait(false);
    return true;
}

static Outcome try_save(const std::string& name, const RecordChange& change, std::string* reason) {
    char* resolved = ::realpath(name.c_str(), nullptr);
    if (!resolved) {
        struct stat link;
        if (errno != ENOENT) return failed(reason, errno);
        if (::lstat(name.c_str(), &link) == 0) {
            *reason = "it is a link to a file that is not there";
            return Outcome::FAILED;
        }
        return create_table(name, format_records(change(record_table)), reason);
    }
    const std::string path = resolved;
    std::free(resolved);
    if (const std::string foreign = foreign_link_fault(name); !foreign.empty()) {
        *reason = foreign;
        return Outcome::FAILED;
    }
    const OpenFile table(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (table.fd < 0) return errno == ENOENT ? Outcome::RETRY : failed(reason, errno);
    if (!lock_table(table.fd, reason)) return Outcome::FAILED;
    // A save that held the lock meanwhile may have put a new file in place: that one is locked next.
    struct stat held, now;
    if (::fstat(table.fd, &held) != 0) return failed(reason, errno);
    if (::stat(path.c_str(), &now) != 0 || now.st_dev != held.st_dev || now.st_ino != held.st_ino)
        return Outcome::RETRY;
    std::string old_bytes;
    if (!read_record_bytes(table.fd, &old_bytes, reason)) return Outcome::FAILED;
    const std::optional<RecordTable> table_now = parse_records(old_bytes, reason);
    if (!table_now) return Outcome::FAILED;
    const std::string new_bytes = format_records(change(*table_now));
    remove_stale_temporaries(path);
    if (held.st_nlink == 1) {
        std::string left;
        const int error = replace_whole(path, new_bytes, held, &left);
        if (error == 0) return Outcome::SAVED;
        // A folder that the player may not write into, or not replace this file in (a sticky one).
        if ((error != EACCES && error != EPERM) || !left.empty()) {
            failed(reason, error);
            *reason += left;
            return Outcome::FAILED;
        }
    }
    return rewrite_in_place(path, old_bytes, new_bytes, reason);
}

void update_records(const RecordChange& change) {
    const std::string name = find_record_file().value_or(std::string(RECORD_FILE_NAME));
    std::string reason;
    Outcome outcome;
    while ((outcome = try_save(name, change, &reason)) == Outcome::RETRY) {
    }
    if (outcome == Outcome::FAILED) fatal_message("Cannot save " + name + ": " + reason);
}

void save_records(const RecordTable& entries) {
    update_records([&](const RecordTable&) { return entries; });
}

bool create_record_file(const std::string& bytes, std::string* reason) {
    return create_table(std::string(RECORD_FILE_NAME), bytes, reason) != Outcome::FAILED;
}
