// The browser entry: installs the web backend, works in the data folder the page keeps in the
// browser's storage (the web backend's records.js mounts and fills it before this runs),
// starts the autoplay for ?autoplay in the address, takes the language the page chose, and runs
// the program until it ends.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "common/regular_file.h"
#include "platform/web/web_backend.h"
#include "platform/web/web_world.h"
#include "records/record_file.h"
#include "run.h"
#include "services/replay_file.h"
#include "services/texts.h"
#include "shell/kept_replays.h"

static const std::string DATA_FOLDER = "/data";
constexpr double MAX_CLOCK_SPEED = 100;

EM_JS(int, address_has, (const char* name), { return new URLSearchParams(location.search).has(UTF8ToString(name)); });

// The number given for the parameter; not a number when it is missing or none.
EM_JS(double, address_number, (const char* name), {
    var value = new URLSearchParams(location.search).get(UTF8ToString(name));
    return value === null || value.length == 0 ? NaN : Number(value);
});

// ?replay=NAME: a file of the data folder, named without a way out of it (replays/NAME, or the
// one the page took from the player); empty when the address asks for none.
EM_JS(int, address_replay, (char* name, int capacity), {
    var value = new URLSearchParams(location.search).get('replay');
    if (value === null || lengthBytesUTF8(value) >= capacity) return 0;
    stringToUTF8(value, name, capacity);
    return 1;
});

static std::string replay_to_watch() {
    char asked[256];
    if (!address_replay(asked, sizeof asked)) return "";
    const std::string name = asked;
    const std::string folder = std::string(REPLAY_FOLDER_NAME) + "/";
    const std::string_view file = std::string_view(name).substr(name.starts_with(folder) ? folder.size() : 0);
    constexpr std::string_view PLAIN = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-";
    if (file.empty() || file[0] == '.' || file.find_first_not_of(PLAIN) != std::string_view::npos) return "";
    return DATA_FOLDER + "/" + name;
}

// The page asks before it takes an uploaded table, and when the program has ended on the stored
// one: the same capped read and parse as the load at start, so the page never stores a table
// the game would refuse. Why the file at path is refused; "" when the game can read it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_records_refusal(const char* path) {
    static std::string reason;
    std::string bytes;
    reason.clear();
    if (read_record_file(path, &bytes, &reason)) parse_records(bytes, &reason);
    return reason.c_str();
}

// The page asks before it starts a replay, so that a file the reader refuses leaves the running
// game where it was: the same capped read and parse as at the start. Why the file at path is
// refused; "" when the game can play it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_replay_refusal(const char* path) {
    static std::string reason;
    std::string bytes;
    Replay replay;
    reason = file_fault_reason(read_regular_file(path, REPLAY_FILE_LIMIT, &bytes), REPLAY_FILE_LIMIT);
    if (reason.empty()) parse_replay(bytes, &replay, &reason);
    return reason.c_str();
}

// The page hands over the player's language as --lang LANG (language.js beside the web backend).
static void take_language(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string_view(argv[i]) == "--lang")
            if (const auto language = language_named(argv[i + 1])) set_language(*language);
}

int main(int argc, char** argv) {
    take_language(argc, argv);
    // ?speed=N runs the clock N times faster, so that whole games can be watched or tested.
    double clock_speed = 1;
    if (address_has("speed")) {
        double asked = address_number("speed");
        if (asked >= 1 && asked <= MAX_CLOCK_SPEED)
            clock_speed = asked;
        else
            std::fprintf(stderr, "zelmaro: ?speed needs a number from 1 to 100; the clock runs at 1\n");
    }
    install_web_backend(clock_speed);
    // Only a game at the clock's own pace can be a world game.
    if (clock_speed == 1) install_web_world_link();
    // A replay that cannot be read is told and the game starts as usual.
    Replay replay;
    std::string error;
    const std::string watched = replay_to_watch();
    const bool watching = !watched.empty() && read_replay_file(watched, &replay, &error);
    if (!error.empty()) std::fprintf(stderr, "zelmaro: %s\n", error.c_str());
    return run({.data_folder = DATA_FOLDER,
                .autoplay = address_has("autoplay") != 0,
                .keeps_replays = true,
                .replay = watching ? &replay : nullptr,
                .replay_paced = true});
}
