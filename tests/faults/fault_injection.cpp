// A preload library for the tests: one chosen C library call fails with a chosen error at its
// N-th call, or a write returns fewer bytes than asked, below the program, where a disk, a quota
// or a signal would make it fail; or the call waits before it is made, to widen a race.
//   ZELMARO_FAULTS="call:N:ERROR[,call:N:ERROR...]"   ERROR: EIO ENOSPC EDQUOT EINTR EACCES,
//                                                    short (a write of half the bytes), or pause
//                                                    (the call made after 2 s)
//   ZELMARO_FAULT_COUNTS=FILE                        each call's count, written when disarmed
// Calls are counted only between the program's zelmaro_faults_arm() and zelmaro_faults_disarm(),
// and never on standard input, output and error, so the program's messages always get out.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

enum Call { OPEN, OPEN64, OPENAT, OPENAT64, OPEN_2, READ, WRITE, PWRITE, PWRITE64, FSYNC, FDATASYNC, FTRUNCATE,
            FCHMOD, FCHOWN, RENAME, UNLINK, CLOSE, FLOCK, CALLS };
const char* const CALL_NAMES[CALLS] = {"open",     "open64", "openat",    "openat64",  "__open_2", "read",
                                       "write",    "pwrite", "pwrite64",  "fsync",     "fdatasync", "ftruncate",
                                       "fchmod",   "fchown", "rename",    "unlink",    "close",    "flock"};
constexpr int SHORT_WRITE = -1;
constexpr int PAUSE = -2;
constexpr timespec PAUSE_LENGTH{2, 0};

struct Fault {
    int call;
    long at;     // the call's number, counted from 1 after arming
    int error;   // errno to fail with, or SHORT_WRITE
};

Fault faults[16];
int fault_count = 0;
long counts[CALLS];
bool armed = false;

int error_by_name(const char* name) {
    static const struct { const char* name; int error; } ERRORS[] = {
        {"EIO", EIO}, {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EINTR", EINTR}, {"EACCES", EACCES},
        {"short", SHORT_WRITE}, {"pause", PAUSE}};
    for (const auto& known : ERRORS)
        if (std::strcmp(name, known.name) == 0) return known.error;
    return 0;
}

// Reads ZELMARO_FAULTS once; a fault it cannot read stops the program, so no sweep runs blind.
__attribute__((constructor)) void read_faults() {
    const char* asked = std::getenv("ZELMARO_FAULTS");
    if (!asked || !*asked) return;
    char copy[1024];
    std::snprintf(copy, sizeof copy, "%s", asked);
    char* rest = copy;
    for (char* item; (item = strsep(&rest, ",")) != nullptr;) {
        char call[32], error[16];
        long at = 0;
        Fault fault{-1, 0, 0};
        if (std::sscanf(item, "%31[^:]:%ld:%15s", call, &at, error) == 3)
            for (int known = 0; known < CALLS; ++known)
                if (std::strcmp(call, CALL_NAMES[known]) == 0) fault = {known, at, error_by_name(error)};
        if (fault.call < 0 || fault.at < 1 || fault.error == 0 || fault_count == 16) {
            std::fprintf(stderr, "fault injection: cannot read the fault \"%s\"\n", item);
            std::_Exit(125);
        }
        faults[fault_count++] = fault;
    }
}

// Counts the call; the fault planned for this call, or nullptr. A pause is waited out here.
const Fault* next_fault(Call call, int fd = -1) {
    if (!armed || (fd >= 0 && fd <= STDERR_FILENO)) return nullptr;
    const long number = ++counts[call];
    for (int i = 0; i < fault_count; ++i) {
        if (faults[i].call != call || faults[i].at != number) continue;
        if (faults[i].error != PAUSE) return &faults[i];
        nanosleep(&PAUSE_LENGTH, nullptr);
    }
    return nullptr;
}

// True, with errno set, when the call is to fail now; a short write never fails.
bool fails(Call call, int fd = -1) {
    const Fault* fault = next_fault(call, fd);
    if (!fault || fault->error == SHORT_WRITE) return false;
    errno = fault->error;
    return true;
}

// The count a write is to take: all of it, half of it for a short write, or -1 (errno set).
ssize_t planned_count(Call call, int fd, size_t count) {
    const Fault* fault = next_fault(call, fd);
    if (!fault) return static_cast<ssize_t>(count);
    if (fault->error == SHORT_WRITE) return static_cast<ssize_t>(count > 1 ? count / 2 : count);
    errno = fault->error;
    return -1;
}

template <typename Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

mode_t mode_argument(int flags, va_list arguments) {
    return flags & (O_CREAT | O_TMPFILE) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" {

void zelmaro_faults_arm() { armed = true; }

void zelmaro_faults_disarm() {
    armed = false;
    const char* path = std::getenv("ZELMARO_FAULT_COUNTS");
    if (!path || !*path) return;
    FILE* file = std::fopen(path, "w");
    if (!file) return;
    for (int call = 0; call < CALLS; ++call) std::fprintf(file, "%s %ld\n", CALL_NAMES[call], counts[call]);
    std::fclose(file);
}

#define OPEN_WRAPPER(name, call)                                                               \
    int name(const char* path, int flags, ...) {                                               \
        va_list arguments;                                                                     \
        va_start(arguments, flags);                                                            \
        const mode_t mode = mode_argument(flags, arguments);                                   \
        va_end(arguments);                                                                     \
        if (fails(call)) return -1;                                                            \
        static const auto next = real<int (*)(const char*, int, ...)>(#name);                  \
        return next(path, flags, mode);                                                        \
    }
OPEN_WRAPPER(open, OPEN)
OPEN_WRAPPER(open64, OPEN64)

#define OPENAT_WRAPPER(name, call)                                                             \
    int name(int folder, const char* path, int flags, ...) {                                   \
        va_list arguments;                                                                     \
        va_start(arguments, flags);                                                            \
        const mode_t mode = mode_argument(flags, arguments);                                   \
        va_end(arguments);                                                                     \
        if (fails(call)) return -1;                                                            \
        static const auto next = real<int (*)(int, const char*, int, ...)>(#name);             \
        return next(folder, path, flags, mode);                                                \
    }
OPENAT_WRAPPER(openat, OPENAT)
OPENAT_WRAPPER(openat64, OPENAT64)

int __open_2(const char* path, int flags) {
    if (fails(OPEN_2)) return -1;
    static const auto next = real<int (*)(const char*, int)>("__open_2");
    return next(path, flags);
}

ssize_t read(int fd, void* buffer, size_t count) {
    if (fails(READ, fd)) return -1;
    static const auto next = real<ssize_t (*)(int, void*, size_t)>("read");
    return next(fd, buffer, count);
}

ssize_t write(int fd, const void* buffer, size_t count) {
    const ssize_t planned = planned_count(WRITE, fd, count);
    if (planned < 0) return -1;
    static const auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
    return next(fd, buffer, static_cast<size_t>(planned));
}

#define PWRITE_WRAPPER(name, call)                                                             \
    ssize_t name(int fd, const void* buffer, size_t count, off_t offset) {                     \
        const ssize_t planned = planned_count(call, fd, count);                                \
        if (planned < 0) return -1;                                                            \
        static const auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>(#name);    \
        return next(fd, buffer, static_cast<size_t>(planned), offset);                         \
    }
PWRITE_WRAPPER(pwrite, PWRITE)
PWRITE_WRAPPER(pwrite64, PWRITE64)

#define FD_WRAPPER(name, call)                                                                 \
    int name(int fd) {                                                                         \
        if (fails(call, fd)) return -1;                                                        \
        static const auto next = real<int (*)(int)>(#name);                                    \
        return next(fd);                                                                       \
    }
FD_WRAPPER(fsync, FSYNC)
FD_WRAPPER(fdatasync, FDATASYNC)

int close(int fd) {
    // A close that fails still closes on this system, as an interrupted one does.
    static const auto next = real<int (*)(int)>("close");
    if (!fails(CLOSE, fd)) return next(fd);
    const int error = errno;
    next(fd);
    errno = error;
    return -1;
}

int ftruncate(int fd, off_t length) {
    if (fails(FTRUNCATE, fd)) return -1;
    static const auto next = real<int (*)(int, off_t)>("ftruncate");
    return next(fd, length);
}

int fchmod(int fd, mode_t mode) {
    if (fails(FCHMOD, fd)) return -1;
    static const auto next = real<int (*)(int, mode_t)>("fchmod");
    return next(fd, mode);
}

int fchown(int fd, uid_t owner, gid_t group) {
    if (fails(FCHOWN, fd)) return -1;
    static const auto next = real<int (*)(int, uid_t, gid_t)>("fchown");
    return next(fd, owner, group);
}

int rename(const char* from, const char* to) {
    if (fails(RENAME)) return -1;
    static const auto next = real<int (*)(const char*, const char*)>("rename");
    return next(from, to);
}

int unlink(const char* path) {
    if (fails(UNLINK)) return -1;
    static const auto next = real<int (*)(const char*)>("unlink");
    return next(path);
}

int flock(int fd, int operation) {
    if (fails(FLOCK, fd)) return -1;
    static const auto next = real<int (*)(int, int)>("flock");
    return next(fd, operation);
}

}  // extern "C"
