// The program entry: reads the options, installs the SDL or the headless backend and hands the
// rest of the run to run.cpp.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/numbers.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/window_settings.h"
#include "run.h"
#include "services/program_end.h"
#include "services/replay.h"
#include "services/screen.h"
#include "services/texts.h"
#include "shell/data_folder.h"
#include "shell/replays.h"

constexpr int EXIT_BAD_OPTIONS = 2;

static const char* USAGE =
    "Usage: zelmaro [--scale N] [--fullscreen] [--integer-scale] [--mute] [--volume N]\n"
    "               [--aspect=square] [--speaker=SOUND] [--screenshot-dir DIR] [--autoplay]\n"
    "               [--data-dir DIR | --user-data] [--record-to DIR] [--lang LANG]\n"
    "       zelmaro --headless --script FILE [--clock SECONDS] [--audio-log FILE] [--data-dir DIR]\n"
    "               [--record-to DIR] [--lang LANG]\n"
    "       zelmaro --headless --autoplay --games N [--clock SECONDS] [--data-dir DIR] [--record-to DIR]\n"
    "               [--lang LANG]\n"
    "       zelmaro [--headless [--script FILE]] --replay FILE | --replay-place N [--final-snapshot FILE]\n"
    "       zelmaro --verify FILE [--final-snapshot FILE]\n"
    "       zelmaro --help | --version\n"
    "Mow three fields of grass with as few steps as possible; the ten best totals are kept in\n"
    "the record table TOP10.TBL.\n"
    "\n"
    "Window options:\n"
    "  --scale N        window of N times 640x480 (default, and when N does not fit the\n"
    "                   desktop: the largest that fits)\n"
    "  --fullscreen     start in full screen (Alt+Enter or F11 toggles it)\n"
    "  --integer-scale  whole multiples of 640x480 only, in the window and full screen\n"
    "                   (default: the largest 4:3 picture that fits, sharp)\n"
    "  --mute           no sound\n"
    "  --volume N       the sound at N per cent, 0 to 100 (F7 and F8 turn it down and up by\n"
    "                   a tenth, F9 off and on)\n"
    "  --speaker=SOUND  cone (the default): as a small speaker sounds; square: the raw square wave\n"
    "  --aspect=square  the 320x200 and 640x400 screens with square pixels between black bands\n"
    "                   (default: every screen fills the same 4:3 frame, as on the original display)\n"
    "  --screenshot-dir DIR\n"
    "                   where F12 saves the screen as zelmaro-YYYYMMDD-HHMMSS.png (made when\n"
    "                   first needed; default: $XDG_PICTURES_DIR/Zelmaro, else ~/Pictures/Zelmaro)\n"
    "The window title tells when play is paused, the volume for a few seconds after F7, F8 or\n"
    "F9, and when a screenshot was saved. A game controller plays too: D-pad or left stick (one\n"
    "arrow a push) as the arrows, A and Start as Enter (Start pauses play), B and Back as\n"
    "Escape (in the main menu they do nothing). At the name entry Up and Down choose the yellow\n"
    "candidate letter (A-Z, then the Cyrillic capitals, 0-9, the blank), Right or A takes it,\n"
    "Left or B takes the last letter back, Start ends the name.\n"
    "The window keeps its settings in $XDG_CONFIG_HOME/zelmaro/zelmaro.conf (else\n"
    "~/.config/zelmaro/zelmaro.conf), name = value lines: scale, fullscreen, integer-scale,\n"
    "aspect, speaker, volume, sound, lang. The options above win over them; full screen, the\n"
    "volume and the sound changed in the window are kept there.\n"
    "\n"
    "Record table (without these options: TOP10.TBL of the current directory, which must exist):\n"
    "  --data-dir DIR   work in DIR (made when missing), for the table and relative snapshot\n"
    "                   files; a DIR without TOP10.TBL first gets the shipped one\n"
    "  --user-data      --data-dir with the player's folder: $XDG_DATA_HOME/zelmaro, else\n"
    "                   ~/.local/share/zelmaro\n"
    "\n"
    "Headless runs (no window, no sound device, a virtual clock):\n"
    "  --script FILE    timed commands, one a line: AT_SECONDS COMMAND (at most 86400)\n"
    "  --clock SECONDS  seconds since midnight at the start (default 43200)\n"
    "  --audio-log FILE one line per tone or rest as it starts:\n"
    "                   start seconds, frequency Hz (0: rest), duration seconds\n"
    "\n"
    "The virtual clock starts at 0 s of the run and moves only while the program waits: 1 ms\n"
    "for every keyboard poll, and the length of every delay and tune it waits for. Commands run\n"
    "in order once the clock reaches their time (seconds since the run began); a line starting\n"
    "with # is a comment. Commands:\n"
    "  key NAME         NAME: up down left right enter esc backspace tab pause space f1..f12\n"
    "  key char N       the code page 866 byte N (1-255)\n"
    "  key text STRING  the rest of the line (UTF-8), one key per character\n"
    "  pad BUTTON       a game controller's button: up down left right a b start back\n"
    "  snapshot FILE    the screen now: FILE.png (640x480, 320x200 or 640x400 palette image)\n"
    "                   or FILE.txt (text screen: 25 UTF-8 lines, trailing blanks trimmed);\n"
    "                   a relative FILE is taken from the working directory\n"
    "  blur / focus     the window loses / regains the keyboard focus\n"
    "  quit             ends the program, as closing the window does\n"
    "The run also ends once the last command has been carried out. A bad script line is reported\n"
    "with its number and exit status 2.\n"
    "\n"
    "Autoplay:\n"
    "  --autoplay       the program plays by itself from the main menu on; any key hands the game\n"
    "                   back to the player\n"
    "  --games N        with --headless --autoplay: a line for each game on standard output,\n"
    "                   and after N games a summary and the end (no script is needed); game k\n"
    "                   starts at the --clock time plus k x 40 s (modulo a day), so every run\n"
    "                   meets the same fields; its results enter TOP10.TBL like a player's\n"
    "\n"
    "Replays (every game from the Enter on the menu's game item to its result):\n"
    "  --record-to DIR  keep the replays in DIR (made when missing), in any mode; without it\n"
    "                   the window keeps them in replays/ of the data folder of --data-dir or\n"
    "                   --user-data, and a plain run keeps none. Kept: the last 50 games and\n"
    "                   the games of the table's entries\n"
    "  --replay FILE    play a replay back, in the window at its own pace: Space holds and goes\n"
    "                   on, Right and Left make it 2, 4, 8 times faster and slower again, Escape\n"
    "                   ends it; it ends where the game would ask for a name, telling the result\n"
    "  --replay-place N play the replay kept for place N (1-10) of the table (in the folder of\n"
    "                   --record-to, else replays/ of the data folder, by default the player's)\n"
    "  --verify FILE    play a replay headless at full speed, with its own record table, and\n"
    "                   print its result; exit status 0 when it is the one recorded, 3 when not\n"
    "  --final-snapshot FILE\n"
    "                   headless or --verify: the last picture of the replay as FILE (.png or .txt)\n"
    "\n"
    "Other options:\n"
    "  --lang LANG      the language of the texts on screen: ru (Russian, the default) or en\n"
    "                   (English); the record table is the same in both\n"
    "  --help           this text\n"
    "  --version        the version\n"
    "\n"
    "Exit status: 0 when the player leaves the game or closes the window, 1 after a fatal failure\n"
    "(no record table, no display, an unusable data folder, a table that cannot be saved), 2 for\n"
    "bad options, a bad script, a file that is no replay or one cut short before its result, or a\n"
    "snapshot or audio log that cannot be written; 3 for a replay that does not come to its\n"
    "recorded result.\n";

struct Options {
    bool headless = false;
    HeadlessOptions headless_options;
    SdlOptions sdl_options;
    bool help = false;
    bool version = false;
    std::string data_folder;   // --data-dir
    bool user_data = false;
    bool autoplay = false;
    int report_games = 0;      // --games
    Language language = Language::RUSSIAN;
    std::string record_folder;   // --record-to, absolute
    std::string replay_path;     // --replay or --verify
    int replay_place = 0;        // --replay-place
    bool verify = false;
    std::string final_snapshot;
};

// A whole number from low to high, for the options that count.
static bool parse_count(std::string_view text, int low, int high, int* count) {
    double number;
    if (!whole_number(text, &number) || number != std::floor(number) || number < low || number > high) return false;
    *count = static_cast<int>(number);
    return true;
}

// False with a one-line message in *error for an unknown, incomplete or misplaced option.
static bool parse_options(int argc, char** argv, Options* options, std::string* error) {
    bool window_option = false, headless_option = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view option = argv[i];
        bool takes_value = option == "--script" || option == "--clock" || option == "--audio-log" ||
                           option == "--scale" || option == "--data-dir" || option == "--games" ||
                           option == "--screenshot-dir" || option == "--volume" || option == "--lang" ||
                           option == "--record-to" || option == "--replay" || option == "--replay-place" ||
                           option == "--verify" || option == "--final-snapshot";
        if (takes_value && i + 1 >= argc) {
            *error = std::string(option) + " needs a value";
            return false;
        }
        std::string_view value = takes_value ? argv[++i] : "";
        double number = 0;
        if (option == "--help" || option == "-h") {
            options->help = true;
        } else if (option == "--version") {
            options->version = true;
        } else if (option == "--data-dir") {
            if (value.empty()) {
                *error = "--data-dir needs a folder";
                return false;
            }
            options->data_folder = value;
        } else if (option == "--user-data") {
            options->user_data = true;
        } else if (option == "--autoplay") {
            options->autoplay = true;
        } else if (option == "--games") {
            if (!parse_count(value, 1, 1000000, &options->report_games)) {
                *error = "--games needs a whole number from 1 to 1000000";
                return false;
            }
        } else if (option == "--lang") {
            const std::optional<Language> language = language_named(value);
            if (!language) {
                *error = "--lang needs ru or en";
                return false;
            }
            options->language = *language;
        } else if (option == "--record-to") {
            if (value.empty()) {
                *error = "--record-to needs a folder";
                return false;
            }
            options->record_folder = std::filesystem::absolute(value).string();   // before the data folder
        } else if (option == "--replay" || option == "--verify") {
            options->replay_path = std::filesystem::absolute(value).string();
            options->verify = option == "--verify";
        } else if (option == "--replay-place") {
            if (!parse_count(value, 1, 10, &options->replay_place)) {
                *error = "--replay-place needs a place from 1 to 10";
                return false;
            }
        } else if (option == "--final-snapshot") {
            options->final_snapshot = std::filesystem::absolute(value).string();
        } else if (option == "--headless") {
            options->headless = true;
        } else if (option == "--script") {
            options->headless_options.script_path = value;
            headless_option = true;
        } else if (option == "--audio-log") {
            options->headless_options.audio_log_path = value;
            headless_option = true;
        } else if (option == "--clock") {
            if (!whole_number(value, &number) || number < 0 || number >= 86400) {
                *error = "--clock needs seconds since midnight, 0 to 86399.999999";
                return false;
            }
            options->headless_options.clock_start_seconds = number;
            headless_option = true;
        } else if (option == "--scale") {
            if (!parse_count(value, 1, 16, &options->sdl_options.scale)) {
                *error = "--scale needs a whole number from 1 to 16";
                return false;
            }
            window_option = true;
        } else if (option == "--volume") {
            if (!parse_count(value, 0, 100, &options->sdl_options.volume)) {
                *error = "--volume needs a whole number from 0 to 100";
                return false;
            }
            options->sdl_options.sound = true;
            window_option = true;
        } else if (option == "--fullscreen") {
            options->sdl_options.fullscreen = true;
            window_option = true;
        } else if (option == "--integer-scale") {
            options->sdl_options.integer_scale = true;
            window_option = true;
        } else if (option == "--aspect=square") {
            options->sdl_options.square_pixels = true;
            window_option = true;
        } else if (option == "--screenshot-dir") {
            if (value.empty()) {
                *error = "--screenshot-dir needs a folder";
                return false;
            }
            // Absolute now: the run moves into the data folder later.
            options->sdl_options.screenshot_folder = std::filesystem::absolute(value).string();
            window_option = true;
        } else if (option == "--mute") {
            options->sdl_options.mute = true;
            window_option = true;
        } else if (option.starts_with("--speaker=")) {
            std::string_view sound = option.substr(option.find('=') + 1);
            if (sound != "cone" && sound != "square") {
                *error = "--speaker needs cone or square";
                return false;
            }
            options->sdl_options.speaker = sound == "cone" ? SpeakerSound::CONE : SpeakerSound::SQUARE;
            window_option = true;
        } else {
            *error = "unknown option " + std::string(option) + " (try --help)";
            return false;
        }
    }
    const bool replay = !options->replay_path.empty() || options->replay_place > 0;
    if (options->verify) options->headless = true;
    if (!options->replay_path.empty() + (options->replay_place > 0) > 1 ||
        (options->verify && options->replay_place > 0)) {
        *error = "--replay, --replay-place and --verify each name the one replay to play";
    } else if (replay && options->autoplay) {
        *error = "a replay plays on its own: no --autoplay";
    } else if (!options->replay_path.empty() && !options->record_folder.empty()) {
        *error = "a replay records nothing: no --record-to (--replay-place takes it as the folder to look in)";
    } else if (options->verify && !options->headless_options.script_path.empty()) {
        *error = "--verify plays at full speed with no script (--headless --replay FILE --script FILE does)";
    } else if (!options->final_snapshot.empty() && !(replay && options->headless)) {
        *error = "--final-snapshot needs --verify or --headless with --replay";
    } else if (!options->final_snapshot.empty() && !options->final_snapshot.ends_with(".png") &&
               !options->final_snapshot.ends_with(".txt")) {
        *error = "--final-snapshot needs a file ending in .png or .txt";
    } else if (options->user_data && !options->data_folder.empty()) {
        *error = "--data-dir and --user-data name two different folders";
    } else if (options->headless && window_option) {
        *error = "--scale, --fullscreen, --integer-scale, --mute, --volume, --aspect, --speaker and --screenshot-dir are for the window, not --headless";
    } else if (!options->headless && headless_option) {
        *error = "--script, --clock and --audio-log need --headless";
    } else if (options->report_games > 0 && !(options->autoplay && options->headless)) {
        *error = "--games needs --headless --autoplay";
    } else if (options->headless && options->headless_options.script_path.empty() &&
               options->report_games == 0 && !replay) {
        *error = "--headless needs --script FILE (or --autoplay --games N, or --replay FILE)";
    }
    return error->empty();
}

static bool find_place_replay(Options* options, std::string* error) {
    if (options->data_folder.empty() && options->record_folder.empty()) options->user_data = true;
    if ((options->user_data || !options->data_folder.empty()) && !enter_chosen_folder(options->data_folder, options->user_data, false, error)) return false;
    options->user_data = false;
    options->data_folder.clear();
    std::error_code failure;
    const std::string folder = options->record_folder.empty()
                                   ? (std::filesystem::current_path(failure) / REPLAY_FOLDER_NAME).string()
                                   : options->record_folder;
    options->record_folder.clear();
    return find_kept_replay(folder, options->replay_place, &options->replay_path, error);
}

// The replay to play; --verify takes only one that holds its result.
static bool read_replay(const Options& options, Replay* replay, std::string* error) {
    if (!read_replay_file(options.replay_path, replay, error)) return false;
    if (!options.verify || replay->result) return true;
    *error = "the replay " + options.replay_path + " is cut short before its result";
    return false;
}

// The window's kept settings, under the options of the command line that follow; a headless
// run reads none.
static void take_kept_settings(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--headless" || std::string_view(argv[i]) == "--verify") return;
    SdlOptions& window = options->sdl_options;
    window.settings_path = settings_path();
    const WindowSettings kept = read_settings(window.settings_path);
    window.scale = kept.scale;
    window.fullscreen = kept.fullscreen;
    window.square_pixels = kept.square_pixels;
    window.integer_scale = kept.integer_scale;
    window.speaker = kept.speaker;
    window.volume = kept.volume;
    window.sound = kept.sound;
    if (const std::optional<Language> language = language_named(kept.lang)) options->language = *language;
}

int main(int argc, char** argv) {
    Options options;
    std::string error;
    take_kept_settings(argc, argv, &options);
    if (!parse_options(argc, argv, &options, &error)) {
        std::fprintf(stderr, "zelmaro: %s\n", error.c_str());
        return EXIT_BAD_OPTIONS;
    }
    if (options.help) {
        std::fputs(USAGE, stdout);
        return EXIT_NORMAL;
    }
    if (options.version) {
        std::fputs("zelmaro " ZELMARO_VERSION "\n", stdout);
        return EXIT_NORMAL;
    }
    set_language(options.language);
    if (options.replay_place > 0 && !find_place_replay(&options, &error)) {
        std::fprintf(stderr, "zelmaro: %s\n", error.c_str());
        return EXIT_BAD_OPTIONS;
    }
    Replay replay;
    if (!options.replay_path.empty() && !read_replay(options, &replay, &error)) {
        std::fprintf(stderr, "zelmaro: %s\n", error.c_str());
        return EXIT_BAD_OPTIONS;
    }
    if (options.headless) {
        if (!install_headless(options.headless_options, &error)) {
            std::fprintf(stderr, "zelmaro: %s\n", error.c_str());
            return EXIT_SCRIPT_ERROR;
        }
    } else {
        if (options.sdl_options.screenshot_folder.empty() && !pictures_folder().empty())
            options.sdl_options.screenshot_folder = pictures_folder() + "/Zelmaro";
        install_sdl_backend(options.sdl_options);
    }
    const char* display = std::getenv("DISPLAY");
    const std::string no_display_hint = std::string("no display was found (") +
                                        (display && *display ? "the one DISPLAY names does not answer" : "DISPLAY is not set") + ")";
    int exit_status = run({.data_folder = options.data_folder,
                           .user_data = options.user_data,
                           .autoplay = options.autoplay,
                           .report_games = options.report_games,
                           .no_display_hint = no_display_hint,
                           .record_folder = options.record_folder,
                           .keeps_replays = !options.headless,
                           .replay = options.replay_path.empty() ? nullptr : &replay,
                           .replay_paced = !options.verify});
    if (!options.final_snapshot.empty() && !write_snapshot(options.final_snapshot, screen_frame(), &error)) {
        std::fprintf(stderr, "zelmaro: %s\n", error.c_str());
        exit_status = EXIT_SCRIPT_ERROR;
    }
    return exit_status;
}
