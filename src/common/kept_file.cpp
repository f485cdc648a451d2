// A kept file's change: the links on its way checked, the lock, the read of what it holds now,
// and the new bytes put in place through an exclusive temporary, renamed or rewritten in place.
#include "common/kept_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <thread>

enum class Outcome { SAVED, RETRY, FAILED };

// The most links one path may pass, as the system allows.
constexpr int MAX_LINKS = 40;

// A descriptor that is closed, and so unlocked, on every way out.
struct OpenFile {
    explicit OpenFile(int descriptor) : fd(descriptor) {}
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    const int fd;
};

static std::deque<std::string> parts_of(std::string_view path) {
    std::deque<std::string> parts;
    while (!path.empty()) {
        const size_t slash = std::min(path.find('/'), path.size());
        if (slash > 0) parts.emplace_back(path.substr(0, slash));
        path.remove_prefix(std::min(slash + 1, path.size()));
    }
    return parts;
}

// The path walked part by part as the system resolves it, each link's own words put in its place,
// so that every link met is checked, those of folders and of what links lead to too.
std::string foreign_link_fault(const std::string& path) {
    std::string reached = path.starts_with('/') ? "" : ".";
    std::deque<std::string> rest = parts_of(path);
    for (int links = 0; !rest.empty();) {
        const std::string part = rest.front();
        rest.pop_front();
        if (part == ".") continue;
        const std::string next = reached + "/" + part;
        struct stat link, file;
        if (part == ".." || ::lstat(next.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            reached = next;
            continue;
        }
        if (++links > MAX_LINKS) return "";   // the open fails on such a path itself
        if (link.st_uid != ::geteuid() && ::stat(next.c_str(), &file) == 0 && file.st_uid != link.st_uid) {
            if (links == 1 && rest.empty())
                return "it is a link that neither the player nor the owner of the file it leads to made; it is not "
                       "followed";
            return "it leads through " + next.substr(next.starts_with("./") ? 2 : 0) +
                   ", a link that neither the player nor the owner of what it leads to made; it is not followed";
        }
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(next, error).string();
        if (error) return "";
        if (target.starts_with('/')) reached = "";
        std::deque<std::string> target_parts = parts_of(target);
        rest.insert(rest.begin(), target_parts.begin(), target_parts.end());
    }
    return "";
}

constexpr int BRIEF_LOCK_TRIES = 300;
constexpr std::chrono::milliseconds BRIEF_LOCK_PAUSE{10};

bool lock_briefly(int fd, std::string* reason) {
    for (int tries = 0; tries < BRIEF_LOCK_TRIES; ++tries) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR)) return true;
        std::this_thread::sleep_for(BRIEF_LOCK_PAUSE);
    }
    *reason = "another program held its lock for 3 s";
    return false;
}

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
// system that cannot sync a folder still has the new file in place.
static void sync_folder(const std::string& path) {
    const OpenFile folder(::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd >= 0) ::fsync(folder.fd);
}

// The temporaries of a change carry this after the file's name, then the changing process's id.
constexpr std::string_view TEMPORARY_TAG = ".zelmaro-save-";

static std::string name_in_folder(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A new file beside `path` under a name only a change makes: O_EXCL creates it new and follows
// no link planted under that name, which is passed by for the next number. The descriptor, or -1.
static int create_temporary(const std::string& path, mode_t mode, std::string* temporary) {
    const std::string stem = path + std::string(TEMPORARY_TAG) + std::to_string(::getpid()) + "-";
    for (int number = 1; number <= 100; ++number) {
        *temporary = stem + std::to_string(number);
        const int fd = ::open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Removes the temporary; a failure is added to the reason, and the next change takes it away.
static void remove_temporary(const std::string& temporary, std::string* reason) {
    if (::unlink(temporary.c_str()) == 0 || errno == ENOENT) return;
    *reason += "; the temporary " + name_in_folder(temporary) + " is left behind: " + std::strerror(errno);
}

// The process id in a temporary's name of the file at `path`, or 0 when it is no such name.
static pid_t temporary_owner(const std::string& path, const std::string& name) {
    const std::string stem = name_in_folder(path) + std::string(TEMPORARY_TAG);
    if (!name.starts_with(stem)) return 0;
    const char* digits = name.c_str() + stem.size();
    pid_t pid = 0;
    const auto [end, fault] = std::from_chars(digits, name.c_str() + name.size(), pid);
    return fault == std::errc() && end != digits && *end == '-' ? pid : 0;
}

// Under the lock: the temporaries of changes killed mid-way, or whose removal failed, whose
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

// The bytes over the file's own, and its length cut to theirs only where it was longer, so a
// file system that cannot cut a file still takes bytes of the old length or more.
static bool overwrite(int fd, const std::string& bytes) {
    struct stat status;
    return write_all_at(fd, bytes, 0) && ::fstat(fd, &status) == 0 &&
           (status.st_size == static_cast<off_t>(bytes.size()) || ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0) &&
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
    if (!overwrite(file.fd, old_bytes)) *reason += std::string("; the old file could not be put back: ") + std::strerror(errno);
    return Outcome::FAILED;
}

// A file where there was none: linked into place only if no file took the name meanwhile, in
// which case the change starts again on that file.
static Outcome create_new(const std::string& path, const std::string& bytes, std::string* reason) {
    std::string temporary, left;
    if (const int error = write_temporary(path, bytes, nullptr, &temporary, &left)) {
        failed(reason, error);
        *reason += left;
        return Outcome::FAILED;
    }
    const bool linked = ::link(temporary.c_str(), path.c_str()) == 0;
    const int error = errno;
    remove_temporary(temporary, &left);
    // Saved all the same: the temporary's removal failing only leaves it for the next change.
    if (!left.empty()) std::cerr << "zelmaro: " << name_in_folder(path) << " saved" << left << '\n';
    if (linked) {
        sync_folder(path);
        return Outcome::SAVED;
    }
    return error == EEXIST ? Outcome::RETRY : failed(reason, error);
}

static Outcome try_update(const std::string& name, const FileUpdate& update, std::string* reason) {
    if (std::string foreign = foreign_link_fault(name); !foreign.empty()) {
        *reason = foreign;
        return Outcome::FAILED;
    }
    char* resolved = ::realpath(name.c_str(), nullptr);
    if (!resolved) {
        struct stat link;
        if (errno != ENOENT) return failed(reason, errno);
        if (::lstat(name.c_str(), &link) == 0) {
            *reason = "it is a link to a file that is not there";
            return Outcome::FAILED;
        }
        const std::optional<std::string> bytes = update.change(nullptr, reason);
        return bytes ? create_new(name, *bytes, reason) : Outcome::FAILED;
    }
    const std::string path = resolved;
    std::free(resolved);
    const OpenFile file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.fd < 0) return errno == ENOENT ? Outcome::RETRY : failed(reason, errno);
    if (!update.lock(file.fd, reason)) return Outcome::FAILED;
    // A change that held the lock meanwhile may have put a new file in place, or the links on the
    // way may have been changed: the file is looked up again, and the new one locked next.
    struct stat held, now;
    if (::fstat(file.fd, &held) != 0) return failed(reason, errno);
    if (std::string foreign = foreign_link_fault(name); !foreign.empty()) {
        *reason = foreign;
        return Outcome::FAILED;
    }
    if (::stat(name.c_str(), &now) != 0 || now.st_dev != held.st_dev || now.st_ino != held.st_ino) return Outcome::RETRY;
    std::string old_bytes;
    if (!update.read(file.fd, &old_bytes, reason)) return Outcome::FAILED;
    const std::optional<std::string> new_bytes = update.change(&old_bytes, reason);
    if (!new_bytes) return Outcome::FAILED;
    remove_stale_temporaries(path);
    if (held.st_nlink == 1) {
        std::string left;
        const int error = replace_whole(path, *new_bytes, held, &left);
        if (error == 0) return Outcome::SAVED;
        // A folder that the player may not write into, or not replace this file in (a sticky one).
        if ((error != EACCES && error != EPERM) || !left.empty()) {
            failed(reason, error);
            *reason += left;
            return Outcome::FAILED;
        }
    }
    return rewrite_in_place(path, old_bytes, *new_bytes, reason);
}

bool update_file(const std::string& name, const FileUpdate& update, std::string* reason) {
    Outcome outcome;
    while ((outcome = try_update(name, update, reason)) == Outcome::RETRY) {
    }
    return outcome == Outcome::SAVED;
}

bool create_file(const std::string& path, const std::string& bytes, std::string* reason) {
    return create_new(path, bytes, reason) != Outcome::FAILED;
}
