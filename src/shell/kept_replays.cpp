// The kept replays: each game's file of its own in the folder, the last games and the table's
// games kept and the others this program wrote removed, and a table place's replay found.
#include "shell/kept_replays.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <vector>

#include "common/regular_file.h"
#include "records/record_file.h"

namespace fs = std::filesystem;

constexpr int KEPT_LAST_GAMES = 50;
constexpr std::string_view FILE_PREFIX = "game-";
constexpr std::string_view FILE_SUFFIX = ".replay";
constexpr int NAMES_PER_SECOND = 1000;

struct KeptFolder {
    std::string folder;   // "" keeps none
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

// game-YYYYMMDD-HHMMSS-NNN.replay by the local time: the names sort as the games were played.
int create_kept_replay_file(std::string* path) {
    std::error_code failure;
    fs::create_directories(kept_folder.folder, failure);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    for (int number = 0; number < NAMES_PER_SECOND; ++number) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%s-%03d%s", FILE_PREFIX.data(), stamp, number, FILE_SUFFIX.data());
        *path = (fs::path(kept_folder.folder) / name).string();
        const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

struct KeptReplay {
    std::string path;
    std::optional<Replay> replay;   // none when the file is ours but cannot be read whole
};

// The files of this format that the game wrote, oldest first.
static std::vector<KeptReplay> kept_replays(const std::string& folder) {
    std::vector<KeptReplay> kept;
    std::error_code failure;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, failure)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(FILE_PREFIX) || !name.ends_with(FILE_SUFFIX) || !entry.is_regular_file(failure) ||
            entry.is_symlink(failure))
            continue;
        std::string bytes, reason;
        read_file(entry.path().string(), &bytes, &reason);
        if (!bytes.starts_with(std::string(REPLAY_FORMAT_NAME) + " ")) continue;
        Replay replay;
        KeptReplay file{entry.path().string(), std::nullopt};
        if (reason.empty() && parse_replay(bytes, &replay, &reason)) file.replay = std::move(replay);
        kept.push_back(std::move(file));
    }
    std::sort(kept.begin(), kept.end(), [](const KeptReplay& a, const KeptReplay& b) { return a.path < b.path; });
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

void prune_kept_replays() {
    const std::vector<KeptReplay> kept = kept_replays(kept_folder.folder);
    std::vector<bool> keep(kept.size());
    for (size_t i = kept.size() > KEPT_LAST_GAMES ? kept.size() - KEPT_LAST_GAMES : 0; i < kept.size(); ++i) keep[i] = true;
    for (int index : table_replays(kept, record_table))
        if (index >= 0) keep[index] = true;
    for (size_t i = 0; i < kept.size(); ++i)
        if (!keep[i]) ::unlink(kept[i].path.c_str());
}

bool find_kept_replay(const std::string& folder, int place, std::string* path, std::string* error) {
    std::string reason;
    const std::optional<RecordTable> table = read_records(find_record_file(), &reason);
    if (!table) {
        *error = "cannot read the record table " + std::string(RECORD_FILE_NAME) + ": " + reason;
        return false;
    }
    const std::vector<KeptReplay> kept = kept_replays(folder);
    const int index = table_replays(kept, *table)[place - 1];
    if (index < 0) {
        *error = "no replay of place " + std::to_string(place) + " is kept in " + folder;
        return false;
    }
    *path = kept[index].path;
    return true;
}
