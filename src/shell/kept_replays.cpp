// The kept replays: each game's file of its own in the folder, the last games and the table's
// games kept and the others this program wrote removed, and a table place's replay found.
#include "shell/kept_replays.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <tuple>
#include <vector>

#include "common/kept_file.h"
#include "common/regular_file.h"
#include "records/record_file.h"

namespace fs = std::filesystem;

constexpr int KEPT_LAST_GAMES = 50;
constexpr std::string_view FILE_PREFIX = "game-";
constexpr std::string_view FILE_SUFFIX = ".replay";
constexpr int NAMES_PER_SECOND = 1000;

struct KeptFolder {
    std::string folder;     // "" keeps none
    int folder_fd = -1;     // the folder opened while a game is recorded
    std::string own_name;   // the recorded game's file
};

static KeptFolder kept_folder;

void keep_replays_in(const std::string& folder) { kept_folder.folder = folder; }

const std::string& kept_replays_folder() { return kept_folder.folder; }

// The whole replay file; false with the reason when it cannot be read.
static bool read_file(const std::string& path, std::string* bytes, std::string* reason) {
    *reason = file_fault_reason(read_regular_file(path, REPLAY_FILE_LIMIT, bytes), REPLAY_FILE_LIMIT);
    return reason->empty();
}

bool read_replay_file(const std::string& path, Replay* replay, std::string* error) {
    std::string bytes, reason;
    if (!read_file(path, &bytes, &reason) || !parse_replay(bytes, replay, &reason)) {
        *error = "the replay " + path + ": " + reason;
        return false;
    }
    return true;
}

// The folder of the replays, made when missing and opened, so that every file of the game is
// made, read and removed in the very folder that was checked; -1 with the reason when another
// user's link on its way leads elsewhere, or it cannot be made or opened.
static int open_replay_folder(const std::string& folder, bool make, std::string* reason) {
    *reason = foreign_link_fault(folder);
    if (!reason->empty()) return -1;
    std::error_code failure;
    if (make) fs::create_directories(folder, failure);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return -1;
    }
    // The links may have changed meanwhile: the folder opened must be the one checked.
    *reason = foreign_link_fault(folder);
    struct stat opened, now;
    if (reason->empty() && (::fstat(fd, &opened) != 0 || ::stat(folder.c_str(), &now) != 0 ||
                            opened.st_ino != now.st_ino || opened.st_dev != now.st_dev))
        *reason = "it was changed while it was opened";
    if (reason->empty()) return fd;
    ::close(fd);
    return -1;
}

// game-YYYYMMDD-HHMMSS-NNN.replay by the local time, for the player to read; the keeping goes by
// the order the files were written in. The file is locked for as long as the game writes it, so
// that no other game's pruning takes it; one that a pruning took before the lock is passed by.
static int create_replay_file(std::string* name) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    for (int number = 0; number < NAMES_PER_SECOND; ++number) {
        char text[64];
        std::snprintf(text, sizeof text, "%s%s-%03d%s", FILE_PREFIX.data(), stamp, number, FILE_SUFFIX.data());
        *name = text;
        const int fd = ::openat(kept_folder.folder_fd, text, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return fd;
        struct stat status;
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &status) == 0 && status.st_nlink > 0) return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

int create_kept_replay_file(std::string* path, std::string* reason) {
    kept_folder.folder_fd = open_replay_folder(kept_folder.folder, true, reason);
    const int fd = kept_folder.folder_fd >= 0 ? create_replay_file(&kept_folder.own_name) : -1;
    if (fd >= 0) {
        *path = (fs::path(kept_folder.folder) / kept_folder.own_name).string();
        return fd;
    }
    if (reason->empty()) *reason = std::strerror(errno);
    close_kept_folder();
    return -1;
}

void remove_kept_replay_file() {
    ::unlinkat(kept_folder.folder_fd, kept_folder.own_name.c_str(), 0);
    close_kept_folder();
}

void close_kept_folder() {
    if (kept_folder.folder_fd >= 0) ::close(kept_folder.folder_fd);
    kept_folder.folder_fd = -1;
}

struct KeptReplay {
    std::string name;
    struct stat status;
    bool unfinished_head = false;   // the game that made it never got its first line written
    std::optional<Replay> replay;   // none when the file is ours but cannot be read whole
};

// A file the game began but whose first line it never finished (a full disk): empty, or a part
// of the first line.
static bool unfinished_head(const std::string& bytes) {
    const std::string format = std::string(REPLAY_FORMAT_NAME) + " ";
    return bytes.find('\n') == std::string::npos &&
           (bytes.size() < format.size() ? format.starts_with(bytes) : bytes.starts_with(format));
}

// The file of the folder opened as a plain file, never through a link; -1 else.
static int open_plain_file(int folder_fd, const std::string& name, struct stat* status) {
    const int fd = ::openat(folder_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 && ::fstat(fd, status) == 0 && S_ISREG(status->st_mode)) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

// The files of this format that the game wrote, and those it began without a first line, in the
// order they were last written (of two at the same moment, by name).
static std::vector<KeptReplay> kept_replays(int folder_fd) {
    std::vector<KeptReplay> kept;
    const int listing = ::dup(folder_fd);
    DIR* folder = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!folder) {
        if (listing >= 0) ::close(listing);
        return kept;
    }
    ::rewinddir(folder);
    while (const dirent* entry = ::readdir(folder)) {
        KeptReplay file{entry->d_name, {}, false, std::nullopt};
        if (!file.name.starts_with(FILE_PREFIX) || !file.name.ends_with(FILE_SUFFIX)) continue;
        const int fd = open_plain_file(folder_fd, file.name, &file.status);
        if (fd < 0) continue;
        std::string bytes, reason;
        reason = file_fault_reason(read_regular_file(fd, REPLAY_FILE_LIMIT, &bytes), REPLAY_FILE_LIMIT);
        ::close(fd);
        file.unfinished_head = reason.empty() && unfinished_head(bytes);
        if (!file.unfinished_head && !bytes.starts_with(std::string(REPLAY_FORMAT_NAME) + " ")) continue;
        Replay replay;
        if (reason.empty() && parse_replay(bytes, &replay, &reason)) file.replay = std::move(replay);
        kept.push_back(std::move(file));
    }
    ::closedir(folder);
    const auto written = [](const KeptReplay& file) {
        return std::tuple(file.status.st_mtim.tv_sec, file.status.st_mtim.tv_nsec, file.name);
    };
    std::sort(kept.begin(), kept.end(), [&](const KeptReplay& a, const KeptReplay& b) { return written(a) < written(b); });
    return kept;
}

// For each place of the table, the index of its replay in `kept` or -1: the finished game of
// the entry's name and total; of two such, the older goes with the higher place.
static std::array<int, RECORD_PLACES> table_replays(const std::vector<KeptReplay>& kept, const RecordTable& table) {
    std::array<int, RECORD_PLACES> found;
    found.fill(-1);
    std::vector<bool> taken(kept.size());
    for (int place = 0; place < RECORD_PLACES; ++place) {
        const RecordEntry& entry = table[place];
        if (entry.record_steps >= EMPTY_TOTAL) continue;
        for (size_t i = 0; i < kept.size() && found[place] < 0; ++i) {
            const std::optional<Replay>& replay = kept[i].replay;
            if (taken[i] || !replay || !replay->result || replay->result->end != ReplayEnd::FINISHED ||
                replay->player_name != entry.record_name || replay->result->total != entry.record_steps)
                continue;
            taken[i] = true;
            found[place] = static_cast<int>(i);
        }
    }
    return found;
}

// Removes the file if it is the player's, still the one that was read, and no game writes it
// (holds its lock).
static void remove_unwritten(const KeptReplay& file) {
    struct stat now;
    const int fd = open_plain_file(kept_folder.folder_fd, file.name, &now);
    if (fd < 0) return;
    if (now.st_uid == ::geteuid() && now.st_ino == file.status.st_ino && now.st_dev == file.status.st_dev &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlinkat(kept_folder.folder_fd, file.name.c_str(), 0);
    ::close(fd);
}

void prune_kept_replays() {
    const std::vector<KeptReplay> kept = kept_replays(kept_folder.folder_fd);
    std::vector<bool> keep(kept.size());
    int last_games = 0;
    const auto keep_game = [&](size_t i) {
        keep[i] = true;
        ++last_games;
    };
    for (size_t i = 0; i < kept.size(); ++i)
        if (kept[i].name == kept_folder.own_name) keep_game(i);
    for (size_t i = kept.size(); i-- > 0 && last_games < KEPT_LAST_GAMES;)
        if (!keep[i] && !kept[i].unfinished_head) keep_game(i);
    for (int index : table_replays(kept, record_table))
        if (index >= 0) keep[index] = true;
    for (size_t i = 0; i < kept.size(); ++i)
        if (!keep[i]) remove_unwritten(kept[i]);
}

bool find_kept_replay(const std::string& folder, int place, std::string* path, std::string* error) {
    std::string reason;
    const std::optional<RecordTable> table = read_records(find_record_file(), &reason);
    if (!table) {
        *error = "cannot read the record table " + std::string(RECORD_FILE_NAME) + ": " + reason;
        return false;
    }
    const int folder_fd = open_replay_folder(folder, false, &reason);
    const std::vector<KeptReplay> kept = folder_fd >= 0 ? kept_replays(folder_fd) : std::vector<KeptReplay>{};
    if (folder_fd >= 0) ::close(folder_fd);
    const int index = table_replays(kept, *table)[place - 1];
    if (index < 0) {
        *error = "no replay of place " + std::to_string(place) + " is kept in " + folder;
        return false;
    }
    *path = (fs::path(folder) / kept[index].name).string();
    return true;
}
