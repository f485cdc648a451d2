// The program entry: reads the options, installs the SDL or the headless backend and hands the
// rest of the run to run.cpp.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/cp866.h"
#include "common/listing.h"
#include "common/numbers.h"
#include "common/world_name.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/window_settings.h"
#include "platform/world/world_http.h"
#include "run.h"
#include "services/program_end.h"
#include "services/replay_file.h"
#include "services/screen.h"
#include "services/texts.h"
#include "shell/data_folder.h"
#include "shell/kept_replays.h"

// The ways to call the program; the options themselves are told by their table below.
static const char* SYNOPSIS =
    "Usage: zelmaro [--scale N] [--fullscreen | --window] [--integer-scale | --no-integer-scale]\n"
    "               [--mute] [--volume N] [--aspect=square] [--speaker=SOUND]\n"
    "               [--screenshot-dir DIR] [--autoplay]\n"
    "               [--data-dir DIR | --user-data] [--record-to DIR] [--lang LANG]\n"
    "       zelmaro --headless --script FILE [--clock SECONDS] [--audio-log FILE] [--data-dir DIR]\n"
    "               [--record-to DIR] [--lang LANG]\n"
    "       zelmaro --headless --autoplay --games N [--clock SECONDS] [--data-dir DIR] [--record-to DIR]\n"
    "               [--lang LANG]\n"
    "       zelmaro [--headless [--script FILE]] --replay FILE | --replay-place N [--final-snapshot FILE]\n"
    "       zelmaro --verify FILE [--final-snapshot FILE]\n"
    "       zelmaro --world URL --world-table | --watch ID | --watch-place N\n"
    "       zelmaro --help | --version\n"
    "An option's value comes as the next word or after an equals sign: --scale 2 or --scale=2.\n"
    "Mow three fields of grass with as few steps as possible; the ten best totals are kept in\n"
    "the record table TOP10.TBL.\n"
    "\n";

// usage_text() appends this after the last option part. The numbers are written out by hand, so a
// change to an EXIT_ constant has to be made here as well.
static const char* EXIT_STATUSES =
    "Exit status: 0 when the player leaves the game or closes the window, 1 after a fatal failure\n"
    "(no record table, no display, an unusable data folder, a table that cannot be saved), 2 for\n"
    "bad options, a bad script, a file that is no replay or one cut short before its result, or a\n"
    "snapshot or audio log that cannot be written; 3 for a replay that does not come to its\n"
    "recorded result or name.\n";

// The defaults mean "not given": parse_options tests for empty strings, zero counts and false
// flags, so an option's take must not store such a value for something the user did ask for.
struct Options {
    bool headless = false;
    HeadlessOptions headless_options;
    // The WindowSettings base of this member is what take_setting and the settings file fill; main
    // assigns that base on its own and leaves the other members alone.
    SdlOptions sdl_options;      // with the language, of --lang or the settings file
    bool help = false;
    bool version = false;
    std::string data_folder;     // --data-dir
    bool user_data = false;
    bool autoplay = false;
    // 0 means no --games. take_count refuses anything below 1, so a given count cannot be mistaken
    // for an absent one.
    int report_games = 0;        // --games
    std::string record_folder;   // --record-to, absolute
    // Both options write this one path and verify tells them apart, so when both are given the
    // later one wins: --verify a --replay b plays b as a plain replay.
    std::string replay_path;     // --replay or --verify
    int replay_place = 0;        // --replay-place
    bool verify = false;
    std::string final_snapshot;
    bool world_table = false;
    std::string watch_id;        // --watch
    int watch_place = 0;         // --watch-place
};

// Where an option may be given: any run, the window's only, or headless runs' only.
enum class Mode { ANY, WINDOW, HEADLESS };

// An option --name. A setting's option takes its value by the settings' rules; take sets the
// option's own part (for a setting, nothing or what it brings besides) and is false for a value
// it cannot have, which `needs` tells.
struct Option {
    // Held without the two dashes: option_named compares it with the word after its "--" has been
    // cut off.
    std::string_view name;
    // An empty text also tells take_option that the option takes no value. The leading blank or
    // equals sign matters to the usage alone; on the command line both spellings work for every
    // option with a value.
    std::string_view value;   // in the usage, with what comes before it: " N", "=SOUND"; "" for none
    Mode mode;
    bool setting;
    // Null where take_setting does the whole job. A false return makes take_option report the
    // option as wrongly used, so a plain switch has to return true even when it turns something
    // off.
    bool (*take)(Options* options, std::string_view value);
    // Completes the message "--name needs ...". It is unused for a setting, whose wording comes
    // from setting_values, and stays empty where take cannot fail.
    std::string_view needs;
    std::string_view help;    // the usage's lines for it
};

// A whole number from low to high, for the options that count.
static bool take_count(std::string_view text, int low, int high, int* count) {
    // Both ends belong to the range, so with 1 to 10 the text "10" passes and "11" does not.
    // *count is written after the checks and keeps its old value on failure.
    int number = 0;
    if (!whole_number(text, &number) || number < low || number > high) return false;
    *count = number;
    return true;
}

// A folder's name, absolute: the run moves into the data folder later.
static bool take_folder(std::string_view value, std::string* folder) {
    // An empty value, as in --record-to=, is refused here, because an empty string in Options
    // means that the option was not given.
    if (value.empty()) return false;
    *folder = std::filesystem::absolute(value).string();
    return true;
}

// The switches use the value of their own assignment as the result. Turning on gives true
// directly; turning off, as in --window, assigns false and negates it to true, since a bare false
// would be reported as a bad value. --volume goes through take_setting first and then also sets
// sound, so naming a volume brings the sound back on over a kept setting.
static const Option WINDOW_OPTIONS[] = {
    {"scale", " N", Mode::WINDOW, true, nullptr, "",
     "window of N times 640x480 (default, and when N does not fit the\n"
     "desktop: the largest that fits)"},
    {"fullscreen", "", Mode::WINDOW, false,
     [](Options* o, std::string_view) { return o->sdl_options.fullscreen = true; }, "",
     "start in full screen (Alt+Enter or F11 toggles it)"},
    {"window", "", Mode::WINDOW, false,
     [](Options* o, std::string_view) { return !(o->sdl_options.fullscreen = false); }, "",
     "start in a window, also when full screen was kept"},
    {"integer-scale", "", Mode::WINDOW, false,
     [](Options* o, std::string_view) { return o->sdl_options.integer_scale = true; }, "",
     "whole multiples of 640x480 only, in the window and full screen\n"
     "(default: the largest 4:3 picture that fits, sharp)"},
    {"no-integer-scale", "", Mode::WINDOW, false,
     [](Options* o, std::string_view) { return !(o->sdl_options.integer_scale = false); }, "",
     "the largest 4:3 picture that fits, also when integer-scale = yes is kept"},
    {"mute", "", Mode::WINDOW, false, [](Options* o, std::string_view) { return o->sdl_options.mute = true; }, "",
     "no sound"},
    {"volume", " N", Mode::WINDOW, true, [](Options* o, std::string_view) { return o->sdl_options.sound = true; }, "",
     "the sound at N per cent, 0 to 100 (F7 and F8 turn it down and up by\n"
     "a tenth, F9 off and on)"},
    {"speaker", "=SOUND", Mode::WINDOW, true, nullptr, "",
     "cone (the default): as a small speaker sounds; square: the raw square wave"},
    {"aspect", "=square", Mode::WINDOW, true, nullptr, "",
     "the 320x200 and 640x400 screens with square pixels between black bands\n"
     "(default: every screen fills the same 4:3 frame, as on the original display)"},
    {"screenshot-dir", " DIR", Mode::WINDOW, false,
     [](Options* o, std::string_view value) { return take_folder(value, &o->sdl_options.screenshot_folder); },
     "a folder",
     "where F12 saves the screen as zelmaro-YYYYMMDD-HHMMSS.png (made when\n"
     "first needed; default: $XDG_PICTURES_DIR/Zelmaro, else ~/Pictures/Zelmaro)"},
};

static const Option RECORD_TABLE_OPTIONS[] = {
    {"data-dir", " DIR", Mode::ANY, false,
     [](Options* o, std::string_view value) {
         // Kept as typed, relative or not, unlike the folders that go through take_folder. An
         // empty value is stored too, but the false returned next ends the run.
         o->data_folder = value;
         return !value.empty();
     }, "a folder",
     "work in DIR (made when missing), for the table and relative snapshot\n"
     "files; a DIR without TOP10.TBL first gets the shipped one"},
    {"user-data", "", Mode::ANY, false, [](Options* o, std::string_view) { return o->user_data = true; }, "",
     "--data-dir with the player's folder: $XDG_DATA_HOME/zelmaro, else\n"
     "~/.local/share/zelmaro"},
};

// --headless itself has Mode::ANY. Mode::HEADLESS marks the options that require it, and
// options_of would otherwise list --headless among those that "need --headless".
static const Option HEADLESS_RUN_OPTIONS[] = {
    {"headless", "", Mode::ANY, false, [](Options* o, std::string_view) { return o->headless = true; }, "",
     "a run of a script, of the autoplay's games or of a replay"},
    {"script", " FILE", Mode::HEADLESS, false,
     [](Options* o, std::string_view value) {
         // An empty value, as in --script=, passes here, but parse_options then sees an empty path
         // and treats the run as one without a script.
         o->headless_options.script_path = value;
         return true;
     }, "",
     "timed commands, one a line: AT_SECONDS COMMAND (at most 86400)"},
    {"clock", " SECONDS", Mode::HEADLESS, false,
     [](Options* o, std::string_view value) {
         double seconds = 0;
         // The upper limit is exclusive: 86400 would be midnight of the next day, which is 0
         // again.
         if (!whole_number(value, &seconds) || seconds < 0 || seconds >= 86400) return false;
         o->headless_options.clock_start_seconds = seconds;
         return true;
     },
     "seconds since midnight, 0 to 86399.999999", "seconds since midnight at the start (default 43200)"},
    {"audio-log", " FILE", Mode::HEADLESS, false,
     [](Options* o, std::string_view value) {
         o->headless_options.audio_log_path = value;
         return true;
     }, "",
     "one line per tone or rest as it starts:\n"
     "start seconds, frequency Hz (0: rest), duration seconds"},
};

// --games has Mode::ANY because Mode::HEADLESS would express half of its condition; parse_options
// tests for --headless and --autoplay together.
static const Option AUTOPLAY_OPTIONS[] = {
    {"autoplay", "", Mode::ANY, false, [](Options* o, std::string_view) { return o->autoplay = true; }, "",
     "the program plays by itself from the main menu on; any key hands the game\n"
     "back to the player"},
    {"games", " N", Mode::ANY, false,
     [](Options* o, std::string_view value) { return take_count(value, 1, 1000000, &o->report_games); },
     "a whole number from 1 to 1000000",
     "with --headless --autoplay: a line for each game on standard output,\n"
     "and after N games a summary and the end (no script is needed); game k\n"
     "starts at the --clock time plus k x 40 s (modulo a day), so every run\n"
     "meets the same fields; its results enter TOP10.TBL like a player's"},
};

static const Option REPLAY_OPTIONS[] = {
    {"record-to", " DIR", Mode::ANY, false,
     [](Options* o, std::string_view value) { return take_folder(value, &o->record_folder); }, "a folder",
     "keep the replays in DIR (made when missing), in any mode; without it\n"
     "the window keeps them in replays/ of the data folder of --data-dir or\n"
     "--user-data, and a plain run keeps none. Kept: the last 50 games and\n"
     "the games of the table's entries"},
    {"replay", " FILE", Mode::ANY, false,
     [](Options* o, std::string_view value) {
         o->replay_path = std::filesystem::absolute(value).string();
         // Undoes an earlier --verify, so that the path just stored is played as a replay.
         // Headless mode is not affected, as parse_options derives it from verify after the last
         // option is read.
         o->verify = false;
         return true;
     },
     "",
     "play a replay back, in the window at its own pace: Space holds and goes\n"
     "on, Right and Left make it 2, 4, 8 times faster and slower again, Escape\n"
     "ends it; it ends at the result, or after the name window, telling it"},
    {"replay-place", " N", Mode::ANY, false,
     [](Options* o, std::string_view value) { return take_count(value, 1, 10, &o->replay_place); },
     "a place from 1 to 10",
     "play the replay kept for place N (1-10) of the table (in the folder of\n"
     "--record-to, else replays/ of the data folder, by default the player's)"},
    {"verify", " FILE", Mode::ANY, false,
     [](Options* o, std::string_view value) {
         o->replay_path = std::filesystem::absolute(value).string();
         return o->verify = true;
     },
     "",
     "play a replay headless at full speed, with its own record table, and\n"
     "print its result and the clock's longest step in play; exit status 0\n"
     "when the result (and the name typed, where the replay holds the name\n"
     "window) is the one recorded, 3 when not"},
    {"final-snapshot", " FILE", Mode::ANY, false,
     [](Options* o, std::string_view value) {
         // main writes this file after run() has returned, when a relative name could already
         // point into the data folder; hence the absolute path now. The file's ending is checked
         // in parse_options.
         o->final_snapshot = std::filesystem::absolute(value).string();
         return true;
     },
     "", "headless or --verify: the last picture of the replay as FILE (.png or .txt)"},
};

// Serves both as the number of entries asked for in print_world_table and as the highest
// --watch-place. The "1 to 100" in that option's needs text is written by hand and has to change
// with it.
constexpr int WORLD_TABLE_PRINTED = 100;   // the server's longest

static const Option WORLD_OPTIONS[] = {
    {"world", " URL", Mode::ANY, true, nullptr, "",
     "send the player's games to the world table of the server at URL\n"
     "(http://HOST:PORT): the game's clock is the server's time of day, a\n"
     "session is asked for at the Enter that starts a game, and its result is\n"
     "sent at once, under --world-name; the title and standard error tell\n"
     "what became of it. The game never waits for the server"},
    {"world-name", " NAME", Mode::ANY, true, nullptr, "", "the player's name on the world table, 1 to 8 characters"},
    {"world-table", "", Mode::ANY, false, [](Options* o, std::string_view) { return o->world_table = true; }, "",
     "print the world table, all time and this week, and end"},
    {"watch", " ID", Mode::ANY, false,
     [](Options* o, std::string_view value) {
         o->watch_id = value;
         return !value.empty();
     }, "a game's id",
     "play the replay of the world table's game ID, as --replay does"},
    {"watch-place", " N", Mode::ANY, false,
     [](Options* o, std::string_view value) { return take_count(value, 1, WORLD_TABLE_PRINTED, &o->watch_place); },
     "a place from 1 to 100", "play the replay of place N of the world table (all time)"},
};

// --help and --version just set flags here. main acts on them after the whole command line has
// been accepted, so --help next to an unknown option gives the error, not the usage.
static const Option OTHER_OPTIONS[] = {
    {"lang", " LANG", Mode::ANY, true, nullptr, "",
     "the language of the texts on screen: ru (Russian, the default) or en\n"
     "(English); the record table is the same in both"},
    {"help", "", Mode::ANY, false, [](Options* o, std::string_view) { return o->help = true; }, "", "this text"},
    {"version", "", Mode::ANY, false, [](Options* o, std::string_view) { return o->version = true; }, "",
     "the version"},
};

// The usage's parts in order: a heading, the options, and what follows them. "{settings}"
// stands for the settings' names.
struct UsagePart {
    std::string_view heading;
    // A view of one of the static tables above, not a copy; those tables live as long as the
    // program does.
    std::span<const Option> options;
    std::string_view after;
};

// This is the lookup table as well as the usage: option_named and options_of walk it. A new option
// table has to be entered here, or its options are unknown on the command line.
static const UsagePart USAGE_PARTS[] = {
    {"Window options:", WINDOW_OPTIONS,
     "The window title tells when play is paused, the volume for a few seconds after F7, F8 or\n"
     "F9, when a screenshot was saved, and the first bad line of the settings file. A game\n"
     "controller plays too: D-pad or left stick (one arrow a push) as the arrows, A and Start as\n"
     "Enter (Start pauses play), B and Back as Escape (in the main menu they do nothing). At the\n"
     "name entry Up and Down choose the yellow candidate letter (A-Z, then the Cyrillic capitals,\n"
     "0-9, the blank; its alphabet stands beside the field: LAT, the Cyrillic one or 0-9), Right\n"
     "or A takes it, Left or B takes the last letter back, Start ends the name.\n"
     "The window keeps its settings in $XDG_CONFIG_HOME/zelmaro/zelmaro.conf (else\n"
     "~/.config/zelmaro/zelmaro.conf), name = value lines of\n"
     "{settings}.\n"
     "A bad line is skipped with a warning, the others count. The options above win over them;\n"
     "full screen, the volume and the sound changed in the window are kept there.\n"},
    {"Record table (without these options: TOP10.TBL of the current directory, which must exist):",
     RECORD_TABLE_OPTIONS, ""},
    {"Headless runs (no window, no sound device, a virtual clock):", HEADLESS_RUN_OPTIONS,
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
     "with its number and exit status 2.\n"},
    {"Autoplay:", AUTOPLAY_OPTIONS, ""},
    {"Replays (every game from the Enter on the menu's game item to its result):", REPLAY_OPTIONS, ""},
    {"World table (only a player's game is a world game: no autoplay, no playback):", WORLD_OPTIONS, ""},
    {"Other options:", OTHER_OPTIONS, ""},
};

// Text column where the help begins. "  --integer-scale" has 17 characters and is padded with 2
// blanks; "  --no-integer-scale" has 20, so its help starts on the next line.
constexpr size_t USAGE_HELP_COLUMN = 19;

static std::string usage_text() {
    std::string usage = SYNOPSIS;
    for (const UsagePart& part : USAGE_PARTS) {
        usage += std::string(part.heading) + "\n";
        for (const Option& option : part.options) {
            std::string left = "  --" + std::string(option.name) + std::string(option.value);
            // The comparison is strict so that at least one blank separates option and help: 18
            // characters get one, 19 already move the help to a line of its own.
            left = left.size() < USAGE_HELP_COLUMN ? left + std::string(USAGE_HELP_COLUMN - left.size(), ' ')
                                                   : left + "\n" + std::string(USAGE_HELP_COLUMN, ' ');
            std::string help(option.help);
            // Indents the continuation lines. The next search starts at the blanks just inserted,
            // which hold no newline, so each newline is handled once and the loop ends.
            for (size_t line = help.find('\n'); line != std::string::npos; line = help.find('\n', line + 1))
                help.insert(line + 1, USAGE_HELP_COLUMN, ' ');
            usage += left + help + "\n";
        }
        std::string after(part.after);
        // The 10 below is the length of "{settings}", and the two must change together. One
        // occurrence per part is replaced; parts without the mark pass through unchanged.
        if (const size_t settings = after.find("{settings}"); settings != std::string::npos)
            after.replace(settings, 10, setting_names());
        // The extra newline makes the blank line between parts in both cases: after a text that
        // already ends its own line, and after an empty one, where the last option's line was just
        // ended.
        usage += after + "\n";
    }
    return usage + EXIT_STATUSES;
}

// Returns a pointer into a static table, valid for the whole run, or null for an unknown name. The
// match is exact, so abbreviations are not recognised.
static const Option* option_named(std::string_view name) {
    for (const UsagePart& part : USAGE_PARTS)
        for (const Option& option : part.options)
            if (option.name == name) return &option;
    return nullptr;
}

// "--a, --b and --c": the options of a mode.
static std::string options_of(Mode mode) {
    // Reading the names from the tables keeps the messages in step with them. Mode::HEADLESS gives
    // "--script, --clock and --audio-log", to which parse_options adds "need --headless".
    std::vector<std::string> names;
    for (const UsagePart& part : USAGE_PARTS)
        for (const Option& option : part.options)
            if (option.mode == mode) names.push_back("--" + std::string(option.name));
    return listed(names, " and ");
}

// Takes one option and its value (the next word, or after an equals sign); false with a
// message in *error.
static bool take_option(int argc, char** argv, int* i, Options* options, Mode* mode, std::string* error) {
    // word, name and value are views into argv, which outlives them; a take that keeps the value
    // copies it into a string.
    std::string_view word = argv[*i];
    if (word == "-h") word = "--help";
    // The first equals sign splits the word, so a value may contain more of them: --data-dir=a=b
    // gives "a=b". Without one, equals is npos and the substr below takes the whole word as the
    // name.
    const size_t equals = word.find('=');
    const std::string_view name = word.substr(0, equals);
    // A word without the two dashes gives null and ends as an unknown option, so the program
    // accepts no free-standing arguments.
    const Option* option = name.starts_with("--") ? option_named(name.substr(2)) : nullptr;
    if (!option) {
        *error = "unknown option " + std::string(word) + " (try --help)";
        return false;
    }
    const bool takes_value = !option->value.empty();
    if (!takes_value && equals != std::string_view::npos) {
        *error = std::string(name) + " takes no value";
        return false;
    }
    // This catches the end of the command line and nothing else. A following word is taken as the
    // value whatever it looks like: in --data-dir --mute the folder is called "--mute".
    if (takes_value && equals == std::string_view::npos && *i + 1 >= argc) {
        *error = std::string(name) + " needs a value";
        return false;
    }
    // The increment in the last branch moves the caller's loop index, so parse_options does not
    // read the value again as an option. An empty value after the equals sign is passed on as
    // such, for take or take_setting to judge.
    const std::string_view value = !takes_value                        ? ""
                                   : equals != std::string_view::npos ? word.substr(equals + 1)
                                                                      : argv[++*i];
    // The order counts: take runs after take_setting has accepted the value, so its extra effect
    // is not applied for a refused one. An option that is no setting goes straight to take.
    if ((option->setting && !take_setting(option->name, value, &options->sdl_options)) ||
        (option->take && !option->take(options, value))) {
        *error = std::string(name) + " needs " +
                 (option->setting ? setting_values(option->name) : std::string(option->needs));
        return false;
    }
    *mode = option->mode;
    return true;
}

// False with a one-line message in *error for an unknown, incomplete or misplaced option.
static bool parse_options(int argc, char** argv, Options* options, std::string* error) {
    // These remember that an option of the mode was seen. They are judged after the loop because
    // --headless may come later on the line than the options that depend on it.
    bool window_option = false, headless_option = false;
    for (int i = 1; i < argc; ++i) {
        Mode mode = Mode::ANY;
        if (!take_option(argc, argv, &i, options, &mode, error)) return false;
        window_option = window_option || mode == Mode::WINDOW;
        headless_option = headless_option || mode == Mode::HEADLESS;
    }
    const bool watch = !options->watch_id.empty() || options->watch_place > 0;
    const bool replay = !options->replay_path.empty() || options->replay_place > 0 || watch;
    // Set before the checks below, so that --verify counts as headless there: it permits
    // --final-snapshot and refuses the window options.
    if (options->verify) options->headless = true;
    // The tests add up as 0 or 1 each: --replay-place 2 with --watch-place 3 gives 0 + 1 + 0 + 1 =
    // 2, which is too many. --replay and --verify share a path and count once. From here on the
    // first failing check supplies the message, so a general check must not be put before a more
    // telling one.
    if (!options->replay_path.empty() + (options->replay_place > 0) + !options->watch_id.empty() +
                (options->watch_place > 0) > 1 ||
        (options->verify && (options->replay_place > 0 || watch))) {
        *error = "--replay, --replay-place, --watch, --watch-place and --verify each name the one replay to play";
    } else if (options->world_table && (replay || options->verify || options->autoplay)) {
        *error = "--world-table prints the table and plays nothing";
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
        *error = options_of(Mode::WINDOW) + " are for the window, not --headless";
    } else if (!options->headless && headless_option) {
        *error = options_of(Mode::HEADLESS) + " need --headless";
    } else if (options->report_games > 0 && !(options->autoplay && options->headless)) {
        *error = "--games needs --headless --autoplay";
    } else if (options->headless && options->headless_options.script_path.empty() &&
               options->report_games == 0 && !replay && !options->world_table) {
        *error = "--headless needs --script FILE (or --autoplay --games N, or --replay FILE)";
    }
    // Success is read from the message alone, so *error has to be empty on entry. On failure
    // *options may be partly filled and is not to be used.
    return error->empty();
}

// Prints the world table, all time and this week; the exit status.
static int print_world_table(const std::string& address) {
    // Each period is fetched and printed before the next one is asked for, so if the second
    // request fails the all-time table is already on standard output.
    for (const char* period : {"all", "week"}) {
        std::vector<WorldEntry> entries;
        std::string error;
        if (!fetch_world_table(address, period, WORLD_TABLE_PRINTED, &entries, &error)) {
            std::fprintf(stderr, "zelmaro: %s\n", error.c_str());
            return EXIT_FATAL;
        }
        // The string_view makes this a comparison of the text; == on two const char* would compare
        // addresses.
        std::printf("%s\n", std::string_view(period) == "all" ? "World table, all time:" : "World table, this week:");
        if (entries.empty()) std::printf("  no games yet\n");
        for (const WorldEntry& entry : entries) {
            std::string steps;
            for (int field : entry.field_steps) steps += (steps.empty() ? "" : " ") + std::to_string(field);
            // The "%*s" with an empty string pads the name by hand, because printf counts bytes
            // and a Cyrillic letter takes two in UTF-8. Code page 866 has one byte per character,
            // so its size is the width shown: five Cyrillic letters count as 5, not 10, leaving 3
            // blanks for a longest name of 8. "%.10s" prints at most the first ten bytes of the
            // date.
            std::printf("%5d  %s%*s %6d  %-14s %.10s  %s\n", entry.place, entry.name.c_str(),
                        static_cast<int>(WORLD_NAME_LONGEST - to_cp866(entry.name).size()), "", entry.total,
                        steps.c_str(), entry.date.c_str(), entry.id.c_str());
        }
    }
    return EXIT_NORMAL;
}

// The replay of the world game --watch names, or of the place --watch-place names.
static bool read_world_replay(const Options& options, Replay* replay, std::string* error) {
    const std::string& address = options.sdl_options.world;
    // Stays in use when --watch was given; parse_options has made sure that --watch and
    // --watch-place do not come together.
    std::string id = options.watch_id;
    if (options.watch_place > 0) {
        std::vector<WorldEntry> entries;
        // Asks for no more entries than it takes to reach the place: for place 3 it requests three
        // and uses entries[2]. Fewer entries back mean that the table is shorter than that.
        if (!fetch_world_table(address, "all", options.watch_place, &entries, error)) return false;
        if (static_cast<int>(entries.size()) < options.watch_place) {
            *error = "the world table has no place " + std::to_string(options.watch_place);
            return false;
        }
        id = entries[options.watch_place - 1].id;
    }
    std::string text;
    // The callee's message is kept and prefixed with the game's id; the right-hand side is built
    // in full before it replaces *error.
    if (!fetch_world_replay(address, id, &text, error)) {
        *error = "the world game " + id + ": " + *error;
        return false;
    }
    if (parse_replay(text, replay, error)) return true;
    *error = "the world game " + id + " is no replay: " + *error;
    return false;
}

// The world link for the player's games: needs the server and a name. A missing name leaves
// the games unsent, with a word why, and the game as it is.
static void connect_world(const Options& options) {
    const WindowSettings& settings = options.sdl_options;
    // Without a server there is nothing to connect, and the games of a --games run are autoplay,
    // which is kept off the world table. Both return quietly, since neither is a mistake by the
    // user.
    if (settings.world.empty() || options.report_games > 0) return;
    if (settings.world_name.empty()) {
        std::fprintf(stderr, "zelmaro: the world table needs the player's name (--world-name NAME, or a line\n"
                             "world-name = NAME in the settings file); the games are not sent\n");
        return;
    }
    install_world_link(settings.world, settings.world_name);
}

// The replay to play; --verify takes only one that holds its result.
static bool read_replay(const Options& options, Replay* replay, std::string* error) {
    // A replay without a result passes for --replay, which can still show it up to where it stops.
    // --verify has nothing to compare such a playback with, so it is refused before it starts.
    if (!read_replay_file(options.replay_path, replay, error)) return false;
    if (!options.verify || replay->result) return true;
    *error = "the replay " + options.replay_path + " is cut short before its result";
    return false;
}

// The steps go from cheap to costly: options, help, settings, world requests and replay files,
// then the backend and run(). A bad option or an unreadable replay thus ends the program before a
// window is opened.
int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!parse_options(argc, argv, &options, &error)) {
        std::fprintf(stderr, "zelmaro: %s\n", error.c_str());
        return EXIT_BAD_OPTIONS;
    }
    if (options.help) {
        std::fputs(usage_text().c_str(), stdout);
        return EXIT_NORMAL;
    }
    if (options.version) {
        // The literals are joined at compile time, so ZELMARO_VERSION has to be defined as a
        // quoted string.
        std::fputs("zelmaro " ZELMARO_VERSION "\n", stdout);
        return EXIT_NORMAL;
    }
    // A window takes its kept settings, and the command line's options again over them.
    if (!options.headless) {
        // The first parse was needed to learn whether there is a window at all. Starting again
        // from fresh options puts the layers in order, defaults, then file, then command line:
        // with volume 30 in the file and --volume 80 the result is 80. A headless run does not
        // read the file and so does not depend on it.
        Options kept;
        kept.sdl_options.settings_path = settings_path();
        static_cast<WindowSettings&>(kept.sdl_options) =
            read_settings(kept.sdl_options.settings_path, &kept.sdl_options.settings_warning);
        // The result needs no test: the same words were accepted above, and the checks between
        // options read nothing that the settings file fills.
        parse_options(argc, argv, &kept, &error);
        options = kept;
    }
    // Done after the settings are merged, so that a kept language counts, and before any text is
    // shown. A name that language_named does not know leaves the current language in place.
    if (const std::optional<Language> language = language_named(options.sdl_options.lang)) set_language(*language);
    // The kept replays are looked for among the player's by default.
    if (options.replay_place > 0 && options.data_folder.empty() && options.record_folder.empty())
        options.user_data = true;
    const bool watch = !options.watch_id.empty() || options.watch_place > 0;
    // Tested here and not in parse_options because the server may come from the settings file,
    // which is read after the first parse. A headless run skips that file and has to be given
    // --world itself.
    if ((options.world_table || watch) && options.sdl_options.world.empty()) {
        std::fprintf(stderr, "zelmaro: %s needs --world URL (or a line world = URL in the settings file)\n",
                     options.world_table ? "--world-table" : options.watch_place ? "--watch-place" : "--watch");
        return EXIT_BAD_OPTIONS;
    }
    if (options.world_table) return print_world_table(options.sdl_options.world);
    // Declared at this level because run() receives a pointer to it, so it has to live until run()
    // has returned.
    Replay replay;
    // A replay file that cannot be used counts as a bad option, while a failure to get a world
    // game, further down, ends with the fatal status.
    if (!options.replay_path.empty() && !read_replay(options, &replay, &error)) {
        std::fprintf(stderr, "zelmaro: %s\n", error.c_str());
        return EXIT_BAD_OPTIONS;
    }
    if (watch && !read_world_replay(options, &replay, &error)) {
        std::fprintf(stderr, "zelmaro: %s\n", error.c_str());
        return EXIT_FATAL;
    }
    // Any form of playback skips the world link, so old games are not offered to the server as new
    // ones.
    if (!watch && options.replay_path.empty() && options.replay_place == 0) connect_world(options);
    if (options.headless) {
        // One of the two backends has to be installed before run() is called. The headless one can
        // refuse its options and tells why in error; the SDL one returns nothing to test here.
        if (!install_headless(options.headless_options, &error)) {
            std::fprintf(stderr, "zelmaro: %s\n", error.c_str());
            return EXIT_SCRIPT_ERROR;
        }
    } else {
        // A folder from --screenshot-dir is left as it is. If pictures_folder() has no answer
        // either, the name stays empty and is passed to the backend that way.
        if (options.sdl_options.screenshot_folder.empty() && !pictures_folder().empty())
            options.sdl_options.screenshot_folder = pictures_folder() + "/Zelmaro";
        install_sdl_backend(options.sdl_options);
    }
    // getenv gives null for an unset variable, so the pointer is tested before its first
    // character; a variable set to nothing is described as not set. The hint is prepared on every
    // run, since main does not know yet whether the display will open.
    const char* display = std::getenv("DISPLAY");
    const std::string no_display_hint = std::string("no display was found (") +
                                        (display && *display ? "the one DISPLAY names does not answer" : "DISPLAY is not set") + ")";
    // Designated initializers must keep the order in which the struct declares its members. A
    // replay from a file or the world table goes in as a pointer, null when there is none;
    // --replay-place goes in as a number, because main does not open that replay itself. Pacing is
    // turned off for --verify alone.
    int exit_status = run({.data_folder = options.data_folder,
                           .user_data = options.user_data,
                           .autoplay = options.autoplay,
                           .report_games = options.report_games,
                           .no_display_hint = no_display_hint,
                           .record_folder = options.record_folder,
                           .keeps_replays = !options.headless,
                           .replay = options.replay_path.empty() && !watch ? nullptr : &replay,
                           .replay_place = options.replay_place,
                           .replay_paced = !options.verify});
    // Taken after run() has returned, so the frame is the last one of the playback. A failed write
    // replaces the status of run(), even that of a replay that missed its result; a successful one
    // leaves it unchanged.
    if (!options.final_snapshot.empty() && !write_snapshot(options.final_snapshot, screen_frame(), &error)) {
        std::fprintf(stderr, "zelmaro: %s\n", error.c_str());
        exit_status = EXIT_OUTPUT_FAILED;
    }
    return exit_status;
}
