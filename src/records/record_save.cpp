// The save of the record table: lock, read the file as it is now, change the table, and put
// the new bytes in place so that at every moment the file holds the old table or the new one.
#include "records/record_save.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "services/fatal_failure.h"

enum class Outcome { SAVED, RETRY, FAILED };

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

// The bytes in a new file beside `path`, under a name no other file has: O_EXCL creates it new
// and follows no link planted under that name. It takes the mode and, for root, the owner of
// `like`; without one, the mode a new file gets. Its name in *temporary; 0 or the error.
static int write_temporary(const std::string& path, const std::string& bytes, const struct stat* like,
                           std::string* temporary) {
    *temporary = path + ".XXXXXX";
    const OpenFile file(::mkostemp(temporary->data(), O_CLOEXEC));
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
    ::unlink(temporary->c_str());
    return error;
}

// The new file takes the old one's name in one step: 0, or the error.
static int replace_whole(const std::string& path, const std::string& bytes, const struct stat& old) {
    std::string temporary;
    if (const int error = write_temporary(path, bytes, &old, &temporary)) return error;
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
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
    std::string temporary;
    if (const int error = write_temporary(path, bytes, nullptr, &temporary)) return failed(reason, error);
    const bool linked = ::link(temporary.c_str(), path.c_str()) == 0;
    const int error = errno;
    ::unlink(temporary.c_str());
    if (linked) {
        sync_folder(path);
        return Outcome::SAVED;
    }
    return error == EEXIST ? Outcome::RETRY : failed(reason, error);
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
    const OpenFile table(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (table.fd < 0) return errno == ENOENT ? Outcome::RETRY : failed(reason, errno);
    // A file system without locks still gets its save, only without the lock.
    while (::flock(table.fd, LOCK_EX) != 0 && errno == EINTR) {
    }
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
    if (held.st_nlink == 1) {
        const int error = replace_whole(path, new_bytes, held);
        if (error == 0) return Outcome::SAVED;
        // A folder that the player may not write into, or not replace this file in (a sticky one).
        if (error != EACCES && error != EPERM) return failed(reason, error);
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
