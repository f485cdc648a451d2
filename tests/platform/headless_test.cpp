// The headless harness: scripts of timed keys, snapshots, quit and focus, the audio log, and
// the scripts it refuses to load. A tiny program loop stands in for the game.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/backend.h"
#include "services/input_clock.h"
#include "services/screen.h"
#include "services/sound.h"
#include "shell/program_flow.h"
#include "test_support.h"

namespace fs = std::filesystem;

// Reads in binary, so comparisons are byte for byte. A file that cannot be opened gives an empty
// string, which is why a test that relies on the contents first checks that they are not empty.
static std::string read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Replaces what the file held. The temporary stream closes at the end of the statement, so the
// text is in the file before the caller goes on.
static void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A key as inkey gave it, with the run's clock read just after it.
struct Arrival {
    std::string key;
    double run_seconds;
};

// The stand-in program: a blank mode 12 screen; every key paints the next 20-pixel band in the
// next colour and clicks at a pitch of its own.
static std::vector<Arrival> arrivals;

// It never returns: the script's quit or its last command ends it inside one of its calls, so it
// must be started through run_to_program_end. Band n fills rows (n - 1) * 20 to n * 20 - 1, band 3
// for example rows 40 to 59. The 480 rows hold 24 bands, so a script for it may give at most 24
// keys.
static void tiny_program() {
    screen.mode = 12;
    screen.width = 640;
    screen.height = 480;
    screen.changed = true;
    for (;;) {
        std::string key = inkey();
        if (key.empty()) continue;
        // The arrival is stored before the band is computed, so bands count from 1 and the first
        // key paints colour 1, not the black of colour 0.
        arrivals.push_back({key, run_seconds()});
        int band = static_cast<int>(arrivals.size());
        std::fill(screen.pixels + (band - 1) * 20 * 640, screen.pixels + band * 20 * 640, band % 16);
        screen.changed = true;
        // The first key sounds at 210 Hz and the second at 220 Hz, so a line of the audio log can
        // be matched to its key.
        sound(200 + 10 * band, 0.5);
    }
}

// Each test works in a temporary folder of its own and installs the headless backend through load,
// or through run when the tiny program is to play the script. Tests that need another program, or
// options of their own, call load or install_headless and start the program themselves.
class HarnessTest : public ::testing::Test {
protected:
    fs::path folder;

    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');   // parameterised tests: "Name/3"
        // The process number and the test's name keep tests that run at the same time out of each
        // other's folders.
        folder = fs::temp_directory_path() / ("zelmaro_harness_" + std::to_string(getpid()) + "_" + name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        start_fresh_run();
        arrivals.clear();
    }
    // The backend is closed first, since its audio log may lie in the folder that is then deleted.
    void TearDown() override {
        backend.close();
        fs::remove_all(folder);
    }

    // Installs the script (with {dir} standing for the test's folder); false and the message when
    // it does not load.
    bool load(std::string script, std::string* error, bool with_audio_log = false) {
        // Each pass searches from the start again, so the loop ends only because the folder's own
        // path does not contain {dir}. The 5 is the length of that mark.
        for (size_t at; (at = script.find("{dir}")) != std::string::npos;) script.replace(at, 5, folder.string());
        HeadlessOptions options;
        options.script_path = (folder / "script.txt").string();
        if (with_audio_log) options.audio_log_path = (folder / "audio.log").string();
        write_file(options.script_path, script);
        // A test may load more than once, so the screen and the music state start anew each time.
        // For the same reason a test must set its screen after load, not before.
        screen = Screen{};
        reset_music_state();
        return install_headless(options, error);
    }

    // Plays the script with the tiny program and returns the exit status. The backend is closed
    // before the return, so the files can be read at once, while arrivals and the run's clock keep
    // their last values. A failed load is only noted with EXPECT_TRUE, because the ASSERT macros
    // need a function that returns void.
    int run(const std::string& script, bool with_audio_log = false) {
        std::string error;
        EXPECT_TRUE(load(script, &error, with_audio_log)) << error;
        arrivals.clear();
        int status = run_to_program_end(tiny_program);
        backend.close();
        return status;
    }
};

// The text command types two letters, so the two key commands give three arrivals.
static const char* PLAY_SCRIPT =
    "# two keys and three snapshots\n"
    "\n"
    "0.1 snapshot {dir}/before.png\n"
    "0.25 key up\n"
    "0.3 key text Да\n"
    "   0.5 snapshot {dir}/after.png\n"
    "1.0 quit\n";

// The times are exact because the clock is virtual: an inkey call moves it on by one millisecond.
// Both letters are due at 0.3, the first is read then, and the call that reads the second brings
// the clock to 0.301.
TEST_F(HarnessTest, KeysArriveWhenTheClockReachesTheirTime) {
    EXPECT_EQ(run(PLAY_SCRIPT), 0);
    ASSERT_EQ(arrivals.size(), 3u);
    EXPECT_EQ(arrivals[0].key, KEY_UP);
    EXPECT_NEAR(arrivals[0].run_seconds, 0.25, 1e-9);
    EXPECT_EQ(arrivals[1].key, "\x84");   // Д in code page 866
    EXPECT_NEAR(arrivals[1].run_seconds, 0.3, 1e-9);
    EXPECT_EQ(arrivals[2].key, "\xA0");   // а, one key per call
    EXPECT_NEAR(arrivals[2].run_seconds, 0.301, 1e-9);
    EXPECT_NEAR(run_seconds(), 1.0, 1e-9);
}

// The first run's contents are kept in strings, since the second run writes to the same names.
// That the two pictures differ shows that a snapshot takes the screen as it stands at its own
// time.
TEST_F(HarnessTest, SameScriptGivesTheSameFilesTwice) {
    run(PLAY_SCRIPT, true);
    std::string before = read_file(folder / "before.png");
    std::string after = read_file(folder / "after.png");
    std::string audio = read_file(folder / "audio.log");
    ASSERT_FALSE(before.empty());
    EXPECT_NE(before, after);
    run(PLAY_SCRIPT, true);
    EXPECT_EQ(read_file(folder / "before.png"), before);
    EXPECT_EQ(read_file(folder / "after.png"), after);
    EXPECT_EQ(read_file(folder / "audio.log"), audio);
}

TEST_F(HarnessTest, AudioLogHasOneLinePerToneAsItStarts) {
    run(PLAY_SCRIPT, true);
    // The columns are start, pitch and length in seconds. A length of 0.5 is in ticks of 1/18.2 s,
    // hence 0.027473. The third key comes at 0.301, while the second tone still sounds, so its
    // tone starts at 0.3 + 0.027473.
    EXPECT_EQ(read_file(folder / "audio.log"),
              "0.250000 210.00 0.027473\n"
              "0.300000 220.00 0.027473\n"
              "0.327473 230.00 0.027473\n");   // queued behind the click before it
}

// The RGB bytes of a PNG of width × height; empty when it cannot be read or has another size.
static std::vector<uint8_t> rgb_pixels(const std::filesystem::path& path, unsigned width, unsigned height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    // The format must be set before PNG_IMAGE_SIZE, which computes the buffer from it: three bytes
    // a pixel here.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    // The size is compared only after png_image_finish_read, which releases what the first step
    // allocated. A return between the two would need png_image_free.
    if (image.width != width || image.height != height) return {};
    return rgb;
}

// Snapshot pixels through the palette: the up key painted band 1 in blue (colour 1).
TEST_F(HarnessTest, PngSnapshotShowsTheScreenThroughThePalette) {
    run(PLAY_SCRIPT);
    const std::vector<uint8_t> rgb = rgb_pixels(folder / "after.png", 640, 480);
    ASSERT_FALSE(rgb.empty());
    auto pixel = [&](int x, int y) {
        // Rows follow each other from the top without padding, so the pixel's number times three
        // is its first byte.
        const uint8_t* p = &rgb[(y * 640 + x) * 3];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    EXPECT_EQ(pixel(0, 0), 0x0000AA);     // band 1: colour 1
    EXPECT_EQ(pixel(639, 30), 0x00AA00);  // band 2: colour 2
    EXPECT_EQ(pixel(320, 50), 0x00AAAA);  // band 3: colour 3
    // Three bands end at row 59, so the bottom row is still blank.
    EXPECT_EQ(pixel(320, 479), 0x000000);
}

TEST_F(HarnessTest, PaletteIsTheAdaptersDefault) {
    std::string error;
    // The script serves only to install the backend. The picture is taken by calling
    // write_snapshot directly, without running a program.
    ASSERT_TRUE(load("0 quit\n", &error)) << error;
    screen.mode = 7;
    screen.width = 320;
    screen.height = 200;
    // The first 16 pixels of the top row take one colour each, so pixel n of the file shows
    // palette entry n. The picture keeps the screen's own 320 × 200.
    for (int colour = 0; colour < 16; ++colour) screen.pixels[colour] = static_cast<uint8_t>(colour);
    ASSERT_TRUE(write_snapshot((folder / "palette.png").string(), screen_frame(), &error)) << error;
    const std::vector<uint8_t> rgb = rgb_pixels(folder / "palette.png", 320, 200);
    ASSERT_FALSE(rgb.empty());
    // Colour 6 breaks the pattern of the dark colours: it is brown, 0xAA5500, with half the green.
    const int expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                              0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int colour = 0; colour < 16; ++colour)
        EXPECT_EQ((rgb[colour * 3] << 16) | (rgb[colour * 3 + 1] << 8) | rgb[colour * 3 + 2], expected[colour])
            << "colour " << colour;
}

TEST_F(HarnessTest, TextSnapshotIsTheTextScreenInUtf8) {
    std::string error;
    ASSERT_TRUE(load("0 quit\n", &error)) << error;
    screen.mode = 0;
    screen.width = 640;
    screen.height = 400;
    // Every cell is set to a blank, so what the file leaves out at the ends of rows is blanks.
    for (auto& row : screen.text_chars) std::fill(std::begin(row), std::end(row), ' ');
    const char* line = "\x88\xa3\xe0\xa0 \xb3\x1a";   // "Игра │→"
    // Seven bytes go to row 2 from column 3. The byte 0x1A must come out as the arrow it shows on
    // screen, not as a control character.
    std::copy(line, line + 7, screen.text_chars[2] + 3);
    screen.text_chars[24][79] = '!';
    ASSERT_TRUE(write_snapshot((folder / "page.txt").string(), screen_frame(), &error)) << error;
    // Each of the 25 rows gives one line, without its trailing blanks: two empty rows, the text,
    // 21 empty rows (3 to 23), and the last row, whose 79 blanks stay because a mark follows them.
    std::string expected = "\n\n   Игра │→\n" + std::string(21, '\n') + std::string(79, ' ') + "!\n";
    EXPECT_EQ(read_file(folder / "page.txt"), expected);
}

// The snapshot is written through the descriptor of its exclusive open: a file the player's
// umask makes read-only is still written, where a second open by name would be refused.
TEST_F(HarnessTest, SnapshotsAreWrittenThroughTheirOwnOpen) {
    std::string error;
    ASSERT_TRUE(load("0 quit\n", &error)) << error;
    hand_to_child(folder);
    for (const char* name : {"shot.png", "page.txt"}) {
        screen = Screen{};
        ASSERT_TRUE(set_screen_mode(name == std::string("page.txt") ? 0 : 12));
        // The umask belongs to the process, so it is changed in a child and the test keeps its
        // own. With 0277 a file created with mode 0666 ends up as 0400, readable by its owner and
        // writable by nobody.
        const ChildRun run = run_in_child([&] {
            ::umask(0277);
            std::string child_error;
            if (!write_snapshot((folder / name).string(), screen_frame(), &child_error)) {
                std::fprintf(stderr, "%s\n", child_error.c_str());
                end_program(EXIT_FATAL);
            }
        });
        // The body calls end_program only when the snapshot fails, so -1 is the result of a body
        // that reached its end.
        EXPECT_EQ(run.exit_status, -1) << name << ": " << run.error_output;
        EXPECT_GT(fs::file_size(folder / name), 0u) << name;
        // The first pass leaves the script and shot.png, two entries. The second, whose name
        // begins with p, adds page.txt as the third. A leftover temporary file would raise the
        // count.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2 + (name[0] == 'p'))
            << "only the script and the snapshots";
    }
}

// The tiny program's screen is in mode 12, which has no text to write. The failed snapshot ends
// the run at 0.2, before the quit that would give status 0.
TEST_F(HarnessTest, TextSnapshotOfAGraphicsScreenEndsTheRunWithStatusTwo) {
    EXPECT_EQ(run("0.1 key up\n0.2 snapshot {dir}/field.txt\n0.3 quit\n"), 2);
    EXPECT_FALSE(fs::exists(folder / "field.txt"));
}

// Without a quit the run ends with status 0 once the last command is done, so the snapshot is
// complete and the clock stands at its time.
TEST_F(HarnessTest, LastCommandEndsTheRun) {
    EXPECT_EQ(run("0.2 key esc\n0.5 snapshot {dir}/last.png\n"), 0);
    EXPECT_TRUE(fs::exists(folder / "last.png"));
    EXPECT_NEAR(run_seconds(), 0.5, 1e-9);
}

// A wait carries out the commands due within it at their own times, and stops at a quit.
TEST_F(HarnessTest, WaitsRunThroughScriptCommandsAtTheirTimes) {
    std::string error;
    ASSERT_TRUE(load("1.0 key text a\n2.0 blur\n2.5 quit\n", &error)) << error;
    screen.mode = 12;
    // 29 ticks are about 1.593 s: past the key at 1.0, which then waits for inkey, and short of
    // the blur at 2.0, so the focus is still there.
    delay(29 / 18.2);
    EXPECT_NEAR(run_seconds(), 29 / 18.2, 1e-6);
    EXPECT_EQ(inkey(), "a");
    EXPECT_TRUE(backend.machine_state().focus);
    // This wait would last beyond 11 s. It carries out the blur at 2.0 and is cut off by the quit
    // at 2.5.
    EXPECT_EQ(run_to_program_end([] { delay(10); }), 0);
    EXPECT_FALSE(backend.machine_state().focus);
    EXPECT_NEAR(run_seconds(), 2.5, 1e-9);
}

TEST_F(HarnessTest, BlurAndFocusToggleTheFocus) {
    std::string error;
    ASSERT_TRUE(load("0.2 blur\n0.4 focus\n0.6 quit\n", &error)) << error;
    std::vector<bool> focus;
    run_to_program_end([&] {
        for (;;) {
            inkey();
            focus.push_back(backend.machine_state().focus);
        }
    });
    // Entry i holds the focus at i + 1 milliseconds. The call that reaches 0.600 meets the quit
    // and does not return, so 599 entries remain.
    ASSERT_EQ(focus.size(), 599u);
    EXPECT_TRUE(focus[198]);     // 0.199 s
    EXPECT_FALSE(focus[199]);    // 0.200 s
    EXPECT_FALSE(focus[398]);
    EXPECT_TRUE(focus[399]);
}

TEST_F(HarnessTest, NamedKeysGiveTheirInkeyForms) {
    // Commands with the same time are carried out in the order of the script. The quit comes a
    // second later, which leaves time to read all the keys at one millisecond a call.
    run("0 key enter\n0 key esc\n0 key backspace\n0 key tab\n0 key space\n0 key pause\n"
        "0 key down\n0 key left\n0 key right\n0 key f1\n0 key f10\n0 key f11\n0 key f12\n"
        "0 key char 200\n1 quit\n");
    std::vector<std::string> keys;
    for (const Arrival& arrival : arrivals) keys.push_back(arrival.key);
    // An extended key is a NUL followed by its scan code. The NUL is built by count, since a
    // string made from a literal "\0" would be empty.
    auto extended = [](int scan_code) { return std::string(1, '\0') + static_cast<char>(scan_code); };
    EXPECT_EQ(keys, (std::vector<std::string>{"\r", "\x1b", "\b", "\t", " ", KEY_PAUSE, KEY_DOWN, KEY_LEFT,
                                              KEY_RIGHT, extended(59), extended(68), extended(133),
                                              extended(134), "\xC8"}));
}

// A controller types only the keys a player needs; Start pauses only a picture that shows play.
TEST_F(HarnessTest, PadButtonsGiveTheirKeys) {
    // B and Back both give Escape. Start gives Enter here, where the test does not set play as
    // showing.
    run("0 pad up\n0 pad down\n0 pad left\n0 pad right\n0 pad a\n0 pad b\n0 pad back\n0 pad start\n1 quit\n");
    std::vector<std::string> keys;
    for (const Arrival& arrival : arrivals) keys.push_back(arrival.key);
    EXPECT_EQ(keys, (std::vector<std::string>{KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_ENTER, KEY_ESCAPE,
                                              KEY_ESCAPE, KEY_ENTER}));
}

TEST_F(HarnessTest, PadStartPausesPlay) {
    for (Showing showing : {Showing::PLAY_RUNNING, Showing::PLAY_HELD}) {
        std::string error;
        ASSERT_TRUE(load("0.1 pad start\n0.2 quit\n", &error)) << error;
        // Set before the program starts, because the pad command at 0.1 chooses its key by what
        // the picture shows. Running and held play both turn Start into the pause key.
        set_showing(showing);
        std::vector<std::string> keys;
        run_to_program_end([&] {
            for (;;)
                if (std::string key = inkey(); !key.empty()) keys.push_back(key);
        });
        EXPECT_EQ(keys, std::vector<std::string>{KEY_PAUSE}) << static_cast<int>(showing);
        // The next pass installs a backend again, so this one is closed first.
        backend.close();
    }
}

// A run ends at its last command at the latest, and a script without commands has no such point.
TEST_F(HarnessTest, AScriptOfCommentsAloneIsRefused) {
    std::string error;
    EXPECT_FALSE(load("# nothing but a comment\n", &error));
    EXPECT_NE(error.find("the script has no commands"), std::string::npos) << error;
}

// What is not a regular file is refused at once, before anything waits on it.
struct UnusableScript {
    // make puts the unusable thing at the path it is given. It is a plain function pointer, so the
    // cases can only use lambdas without captures.
    const char* name;
    void (*make)(const fs::path& path);
    const char* reason;
};

// Without this, a failing case would be printed as the raw bytes of its pointers.
static std::ostream& operator<<(std::ostream& out, const UnusableScript& script) { return out << script.name; }

// HarnessTest already derives from ::testing::Test, so the parameter comes from
// WithParamInterface. TestWithParam would bring in a second Test base.
class UnusableScriptTest : public HarnessTest, public ::testing::WithParamInterface<UnusableScript> {};

// It calls install_headless directly, because load would first write a script of its own to this
// path. The whole message is compared, path and reason included.
TEST_P(UnusableScriptTest, IsRefusedAtOnce) {
    const fs::path path = folder / "script.txt";
    GetParam().make(path);
    HeadlessOptions options;
    options.script_path = path.string();
    std::string error;
    EXPECT_FALSE(install_headless(options, &error));
    EXPECT_EQ(error, "cannot read the script " + path.string() + ": " + GetParam().reason);
}

// Opening a FIFO for reading can block until a writer comes, and /dev/zero never reaches an end,
// so a check that came too late would hang here. The device is reached through a link, so the kind
// that counts is that of the link's target.
INSTANTIATE_TEST_SUITE_P(
    Files, UnusableScriptTest,
    ::testing::Values(
        UnusableScript{"Missing", [](const fs::path&) {}, "No such file or directory"},
        UnusableScript{"Fifo", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); },
                       "not a regular file"},
        UnusableScript{"Folder", [](const fs::path& path) { fs::create_directory(path); }, "not a regular file"},
        UnusableScript{"EndlessDevice", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); },
                       "not a regular file"},
        UnusableScript{"TooLarge",
                       [](const fs::path& path) {
                           // The file begins with a valid command and is then stretched to one
                           // byte over 16 << 20 = 16777216, so only its size can be the reason for
                           // the refusal.
                           write_file(path, "1 quit\n");
                           fs::resize_file(path, (16 << 20) + 1);
                       },
                       "larger than 16777216 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

// Keys can still come while keys wait or a key command is still ahead, and not after that.
TEST_F(HarnessTest, KeysMayComeWhileTheScriptHasKeysAhead) {
    std::string error;
    ASSERT_TRUE(load("0.5 key up\n1.0 blur\n2.0 quit\n", &error)) << error;
    EXPECT_TRUE(backend.machine_state().keys_may_come);
    // The clock is now past the key at 0.5, so no key command is ahead and the answer rests on the
    // unread key alone.
    delay(0.6);
    EXPECT_TRUE(backend.machine_state().keys_may_come) << "the key waits in the buffer";
    EXPECT_EQ(inkey(), KEY_UP);
    EXPECT_FALSE(backend.machine_state().keys_may_come) << "only a blur and a quit are left";
    // A key pushed from outside the script counts like one of the script's own.
    headless_push_key("x");
    EXPECT_TRUE(backend.machine_state().keys_may_come);
    backend.close();
    ASSERT_TRUE(load("0.5 pad a\n1.0 quit\n", &error)) << error;
    EXPECT_TRUE(backend.machine_state().keys_may_come) << "a controller's button is a key to come";
}

// A full disk under the audio log ends the run at the first wait after the first tone, with the
// reason.
TEST_F(HarnessTest, AudioLogWriteErrorEndsTheRun) {
    HeadlessOptions options;
    // /dev/full opens like any file but refuses each write for lack of space, so installing
    // succeeds and the error appears only once a tone is logged.
    options.audio_log_path = "/dev/full";
    std::string error;
    ASSERT_TRUE(install_headless(options, &error)) << error;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_to_program_end([] {
                  sound(440, 1);
                  delay(1);
              }),
              EXIT_SCRIPT_ERROR);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "zelmaro: cannot write the audio log /dev/full: No space left on device\n");
}

// A snapshot that cannot be written whole leaves the file of its name as it was, and no part.
TEST_F(HarnessTest, SnapshotWriteErrorLeavesNoPartialFile) {
    const fs::path shot = folder / "shot.png";
    write_file(shot, "the picture before");
    hand_to_child(folder);
    hand_to_child(shot);
    screen.mode = 12;
    screen.width = 640;
    screen.height = 480;
    // The product wraps at 32 bits and its top four bits give a colour from 0 to 15: the pixels
    // begin 0, 9, 3. So varied a picture compresses poorly, which takes the PNG past the limit of
    // 1000 bytes.
    for (int i = 0; i < 640 * 480; ++i) screen.pixels[i] = static_cast<uint8_t>((i * 2654435761u) >> 28);
    // The size limit holds for a whole process, so it is set in a child. SIGXFSZ must be ignored
    // before the write: by default it ends the process, and when ignored the write fails with
    // "File too large" instead.
    const ChildRun run = run_in_child([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};   // the run's files stop at 1000 bytes
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool written = write_snapshot(shot.string(), screen_frame(), &error);
        std::fprintf(stderr, "%s", error.c_str());
        end_program(written ? 0 : 1);
    });
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_TRUE(run.error_output.ends_with("snapshot " + shot.string() + ": cannot write the file: File too large"))
        << run.error_output;
    EXPECT_EQ(read_file(shot), "the picture before");
    // This test loads no script, so the old picture is the only entry, and a partial file beside
    // it would make two.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// The folder is empty, so the path names nothing. Installing must fail with a message, before any
// program runs.
TEST_F(HarnessTest, MissingScriptIsRefused) {
    HeadlessOptions options;
    options.script_path = (folder / "none.txt").string();
    std::string error;
    EXPECT_FALSE(install_headless(options, &error));
    EXPECT_NE(error.find("cannot read the script"), std::string::npos) << error;
}
