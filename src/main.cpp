// The program entry: reads the options, installs the SDL or the headless backend, opens the
// display, moves into the data folder and runs the program until it ends.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "autoplay/autoplay.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/sdl/sdl_backend.h"
#include "shell/data_folder.h"
#include "shell/program_flow.h"

constexpr int EXIT_BAD_OPTIONS = 2;

static const char* USAGE =
    "Usage: zelmaro [--scale N] [--fullscreen] [--mute] [--aspect=square] [--speaker=SOUND]\n"
    "               [--screenshot-dir DIR] [--autoplay] [--data-dir DIR | --user-data]\n"
    "       zelmaro --headless --script FILE [--clock SECONDS] [--audio-log FILE] [--data-dir DIR]\n"
    "       zelmaro --headless --autoplay --games N [--clock SECONDS] [--data-dir DIR]\n"
    "       zelmaro --help | --version\n"
    "Mow three fields of grass with as few steps as possible; the ten best totals are kept in\n"
    "the record table TOP10.TBL.\n"
    "\n"
    "Window options:\n"
    "  --scale N        window of N times 640x480 (default, and when N does not fit the\n"
    "                   desktop: the largest that fits)\n"
    "  --fullscreen     start in full screen (Alt+Enter or F11 toggles it)\n"
    "  --mute           no sound\n"
    "  --speaker=SOUND  cone (the default): as a small speaker sounds; square: the raw square wave\n"
    "  --aspect=square  the 320x200 and 640x400 screens with square pixels between black bands\n"
    "                   (default: every screen fills the same 4:3 frame, as on the original display)\n"
    "  --screenshot-dir DIR\n"
    "                   where F12 saves the screen as zelmaro-YYYYMMDD-HHMMSS.png (made when\n"
    "                   first needed; default: $XDG_PICTURES_DIR/Zelmaro, else ~/Pictures/Zelmaro)\n"
    "The window title tells when play is paused and when a screenshot was saved. A game\n"
    "controller plays too: D-pad or left stick as the arrows, A and Start as Enter (Start pauses\n"
    "play), B and Back as Escape; names are typed on the keyboard.\n"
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
    "Other options:\n"
    "  --help           this text\n"
    "  --version        the version\n"
    "\n"
    "Exit status: 0 when the player leaves the game or closes the window, 1 after a fatal failure\n"
    "(no record table, no display, an unusable data folder, a table that cannot be saved), 2 for\n"
    "bad options, a bad script, or a snapshot or audio log that cannot be written.\n";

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
};

static bool parse_number(std::string_view text, double* value) {
    auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return fault == std::errc() && end == text.data() + text.size() && std::isfinite(*value);
}

// False with a one-line message in *error for an unknown, incomplete or misplaced option.
static bool parse_options(int argc, char** argv, Options* options, std::string* error) {
    bool window_option = false, headless_option = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view option = argv[i];
        bool takes_value = option == "--script" || option == "--clock" || option == "--audio-log" ||
                           option == "--scale" || option == "--data-dir" || option == "--games" ||
                           option == "--screenshot-dir";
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
            if (!parse_number(value, &number) || number != std::floor(number) || number < 1 || number > 1e6) {
                *error = "--games needs a whole number from 1 to 1000000";
                return false;
            }
            options->report_games = static_cast<int>(number);
        } else if (option == "--headless") {
            options->headless = true;
        } else if (option == "--script") {
            options->headless_options.script_path = value;
            headless_option = true;
        } else if (option == "--audio-log") {
            options->headless_options.audio_log_path = value;
            headless_option = true;
        } else if (option == "--clock") {
            if (!parse_number(value, &number) || number < 0 || number >= 86400) {
                *error = "--clock needs seconds since midnight, 0 to 86399.999999";
                return false;
            }
            options->headless_options.clock_start_seconds = number;
            headless_option = true;
        } else if (option == "--scale") {
            if (!parse_number(value, &number) || number != std::floor(number) || number < 1 || number > 16) {
                *error = "--scale needs a whole number from 1 to 16";
                return false;
            }
            options->sdl_options.scale = static_cast<int>(number);
            window_option = true;
        } else if (option == "--fullscreen") {
            options->sdl_options.fullscreen = true;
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
    if (options->user_data && !options->data_folder.empty()) {
        *error = "--data-dir and --user-data name two different folders";
    } else if (options->headless && window_option) {
        *error = "--scale, --fullscreen, --mute, --aspect, --speaker and --screenshot-dir are for the window, not --headless";
    } else if (!options->headless && headless_option) {
        *error = "--script, --clock and --audio-log need --headless";
    } else if (options->report_games > 0 && !(options->autoplay && options->headless)) {
        *error = "--games needs --headless --autoplay";
    } else if (options->headless && options->headless_options.script_path.empty() &&
               options->report_games == 0) {
        *error = "--headless needs --script FILE (or --autoplay --games N)";
    }
    return error->empty();
}

// Moves the run into the folder of --data-dir or --user-data; false with a message in *error.
static bool enter_chosen_folder(const Options& options, std::string* error) {
    if (!options.user_data) return enter_data_folder(options.data_folder, error);
    std::string folder = user_data_folder();
    if (folder.empty()) {
        *error = "Cannot find the data folder: neither XDG_DATA_HOME nor HOME is set";
        return false;
    }
    return enter_data_folder(folder, error);
}

int main(int argc, char** argv) {
    Options options;
    std::string error;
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
    if (!backend.open_display()) {
        backend.close();
        // No window at all: standard error is the only place left for the display message, and
        // for what was missing.
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "%s\nzelmaro: no display was found (%s)\n",
                     std::string(failure_message(Failure::DISPLAY)).c_str(),
                     display && *display ? "the one DISPLAY names does not answer" : "DISPLAY is not set");
        return EXIT_FATAL;
    }
    int exit_status = EXIT_NORMAL;
    try {
        // A data folder that cannot be used is shown in the window, as started from a desktop
        // menu no one would read standard error.
        if ((options.user_data || !options.data_folder.empty()) && !enter_chosen_folder(options, &error))
            fatal_message(error);
        if (options.autoplay) start_autoplay(options.report_games);
        run_program();
    } catch (const ProgramEnd& end) {
        exit_status = end.exit_status;
    }
    backend.close();
    return exit_status;
}
