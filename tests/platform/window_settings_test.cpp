// The settings file: a setting the player changes round-trips, the lines of other names and the
// comments stay as they are, a bad line is skipped with its own warning while the others count,
// and an unreadable file gives the defaults with one warning.
#include "platform/sdl/window_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "screen_probe.h"
#include "test_support.h"

namespace fs = std::filesystem;

class SettingsFile : public ::testing::Test {
protected:
    fs::path folder = fs::temp_directory_path() / ("zelmaro_settings_" + std::to_string(getpid()));
    std::string path = (folder / "zelmaro" / "zelmaro.conf").string();
    void SetUp() override { fs::remove_all(folder); }
    void TearDown() override { fs::remove_all(folder); }
    void write(const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string text() {
        std::ostringstream bytes;
        bytes << std::ifstream(path, std::ios::binary).rdbuf();
        return bytes.str();
    }
    // The settings read, what standard error said meanwhile, and the warning for the title.
    WindowSettings read(std::string* warning, std::string* title_warning = nullptr) {
        std::string first;
        testing::internal::CaptureStderr();
        WindowSettings settings = read_settings(path, &first);
        *warning = testing::internal::GetCapturedStderr();
        if (title_warning) *title_warning = first;
        return settings;
    }
};

TEST_F(SettingsFile, NoFileGivesTheDefaultsWithoutAWord) {
    std::string warning;
    const WindowSettings settings = read(&warning);
    EXPECT_EQ(warning, "");
    EXPECT_EQ(settings.scale, 0);
    EXPECT_FALSE(settings.fullscreen);
    EXPECT_EQ(settings.volume, 100);
    EXPECT_TRUE(settings.sound);
    EXPECT_EQ(settings.lang, "");
}

TEST_F(SettingsFile, EverySettingIsReadAndAChangedOneRoundTripsAlone) {
    const std::string kept = "# the player's own note\nscale = 2\nfullscreen = no\naspect = square\n"
                             "integer-scale = yes\nspeaker = square\nvolume = 70\nsound = on\nlang = en\n"
                             "world = http://table.example:8080/\nworld-name = Мария 2\n"
                             "colour = green\n\n";
    write(kept);
    std::string warning;
    WindowSettings settings = read(&warning);
    EXPECT_EQ(warning, "zelmaro: the settings file " + path + ", line 12: colour is no setting; the line is skipped\n");
    EXPECT_EQ(settings.scale, 2);
    EXPECT_FALSE(settings.fullscreen);
    EXPECT_TRUE(settings.square_pixels);
    EXPECT_TRUE(settings.integer_scale);
    EXPECT_EQ(settings.speaker, SpeakerSound::SQUARE);
    EXPECT_EQ(settings.volume, 70);
    EXPECT_TRUE(settings.sound);
    EXPECT_EQ(settings.lang, "en");
    EXPECT_EQ(settings.world, "http://table.example:8080") << "the trailing slash goes";
    EXPECT_EQ(settings.world_name, "Мария 2");

    ASSERT_TRUE(write_setting(path, "volume", "40"));
    ASSERT_TRUE(write_setting(path, "sound", "off"));
    ASSERT_TRUE(write_setting(path, "fullscreen", "yes"));
    std::string expected = kept;
    expected.replace(expected.find("volume = 70"), 11, "volume = 40");
    expected.replace(expected.find("sound = on"), 10, "sound = off");
    expected.replace(expected.find("fullscreen = no"), 15, "fullscreen = yes");
    EXPECT_EQ(text(), expected) << "only the changed lines differ";
    settings = read(&warning);
    EXPECT_EQ(settings.volume, 40);
    EXPECT_FALSE(settings.sound);
    EXPECT_TRUE(settings.fullscreen);
    EXPECT_EQ(settings.scale, 2);
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        EXPECT_EQ(entry.path().filename(), "zelmaro.conf") << "no temporary file is left";
}

TEST_F(SettingsFile, ASettingIsWrittenWhereNoFileWasYet) {
    ASSERT_TRUE(write_setting(path, "sound", "off"));
    EXPECT_EQ(text(), "sound = off\n");
}

// Each bad line is skipped with its own warning, and every good line beside it still counts.
TEST_F(SettingsFile, ABadLineIsSkippedWithItsWarningAndTheOthersCount) {
    const std::string WORLD_ADDRESS = "an address http://HOST[:PORT] or https://HOST[:PORT]";
    const std::string WORLD_NAME = "1 to 8 letters (Latin or Cyrillic), digits, blanks or printable signs, not all blanks";
    const struct {
        std::string bad_line;
        std::string fault;
    } cases[] = {
        {"fullscreen = ja", "fullscreen needs no or yes, not \"ja\""},
        {"fullscren = yes", "fullscren is no setting"},
        {"volume = 200", "volume needs a whole number from 0 to 100, not \"200\""},
        {"scale = two", "scale needs a whole number from 1 to 16, not \"two\""},
        {"sound = maybe", "sound needs off or on, not \"maybe\""},
        {"lang = de", "lang needs ru or en, not \"de\""},
        {"fullscreen", "\"fullscreen\" is no name = value line"},
        {"= 3", "\"= 3\" is no name = value line"},
        // a world server only by http or https, by a host and a port alone
        {"world = file:///etc/passwd", "world needs " + WORLD_ADDRESS + ", not \"file:///etc/passwd\""},
        {"world = http://host/api?x=1", "world needs " + WORLD_ADDRESS + ", not \"http://host/api?x=1\""},
        {"world = http://", "world needs " + WORLD_ADDRESS + ", not \"http://\""},
        {"world = ftp://host", "world needs " + WORLD_ADDRESS + ", not \"ftp://host\""},
        // a name the name window can type, of 1 to 8 characters
        {"world-name = NINECHARS", "world-name needs " + WORLD_NAME + ", not \"NINECHARS\""},
        {"world-name = \u2551", "world-name needs " + WORLD_NAME + ", not \"\u2551\""},
    };
    for (const auto& [bad_line, fault] : cases) {
        write("scale = 2\n" + bad_line + "\nvolume = 50\nsound = off\n");
        std::string warning, title_warning;
        const WindowSettings settings = read(&warning, &title_warning);
        EXPECT_EQ(settings.scale, 2) << bad_line;
        EXPECT_EQ(settings.volume, 50) << bad_line;
        EXPECT_FALSE(settings.sound) << bad_line;
        EXPECT_EQ(warning, "zelmaro: the settings file " + path + ", line 2: " + fault + "; the line is skipped\n");
        EXPECT_EQ(title_warning, "settings file line 2: " + fault);
    }
}

TEST_F(SettingsFile, EveryBadLineIsWarnedAboutAndTheTitleTellsTheFirst) {
    write("fullscreen = ja\nvolume = 50\naspect = wide\n");
    std::string warning, title_warning;
    EXPECT_EQ(read(&warning, &title_warning).volume, 50);
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 2) << warning;
    EXPECT_NE(warning.find("line 3: aspect needs filled or square"), std::string::npos) << warning;
    EXPECT_EQ(title_warning, "settings file line 1: fullscreen needs no or yes, not \"ja\"");
}

// Some editors begin a UTF-8 file with a byte order mark.
TEST_F(SettingsFile, AByteOrderMarkIsReadAsNothing) {
    write("\xEF\xBB\xBFvolume = 30\nsound = off\n");
    std::string warning;
    const WindowSettings settings = read(&warning);
    EXPECT_EQ(warning, "");
    EXPECT_EQ(settings.volume, 30);
    EXPECT_FALSE(settings.sound);
    ASSERT_TRUE(write_setting(path, "volume", "40"));
    EXPECT_EQ(read(&warning).volume, 40);
    EXPECT_EQ(text().find("volume = 30"), std::string::npos) << "the line after the mark is the one rewritten";
}

// The player's misspelt line stays for the player to mend, and a line another program keeps stays.
TEST_F(SettingsFile, ALineOfAnUnknownNameStaysWhenASettingIsWritten) {
    write("fullscren = yes\nvolume = 50\n");
    ASSERT_TRUE(write_setting(path, "volume", "60"));
    EXPECT_EQ(text(), "fullscren = yes\nvolume = 60\n");
}

// Read by the player nobody, for whom a file of root's alone cannot be opened.
TEST_F(SettingsFile, AnUnreadableFileGivesTheDefaultsAndOneWarning) {
    write("scale = 3\n");
    fs::permissions(path, fs::perms::owner_write);
    hand_to_child(folder);
    hand_to_child(fs::path(path).parent_path());
    const ChildRun run = run_in_child([this] {
        std::string title_warning;
        const WindowSettings settings = read_settings(path, &title_warning);
        std::exit(settings.scale == 0 && title_warning == "the settings file cannot be read" ? 0 : 1);
    });
    EXPECT_EQ(run.exit_status, 0) << run.error_output;
    EXPECT_EQ(std::count(run.error_output.begin(), run.error_output.end(), '\n'), 1) << run.error_output;
}

// The settings file is changed as the record table is: through a temporary made new, under any
// name a planted file may hold; its mode kept; a link of the player's own written through; and
// the temporary of a window that was killed taken away.
TEST_F(SettingsFile, PlantedNamesBesideTheFileAreNeitherFollowedNorInTheWay) {
    const fs::path folder_of_file = fs::path(path).parent_path();
    const std::string pid = std::to_string(getpid());
    // A FIFO under such a name would hold the window until a signal: the alarm ends the test.
    for (const bool fifo : {false, true}) {
        write("volume = 50\n");
        write_bytes(folder / "victim", "the player's own\n");
        for (const std::string& name : {"zelmaro.conf.new-" + pid, "zelmaro.conf.zelmaro-save-" + pid + "-1"}) {
            if (fifo)
                ASSERT_EQ(::mkfifo((folder_of_file / name).c_str(), 0600), 0);
            else
                fs::create_symlink(folder / "victim", folder_of_file / name);
        }
        ::alarm(20);
        EXPECT_TRUE(write_setting(path, "volume", "70"));
        ::alarm(0);
        EXPECT_EQ(text(), "volume = 70\n");
        EXPECT_EQ(read_bytes(folder / "victim"), "the player's own\n");
        fs::remove_all(folder);
    }
}

TEST_F(SettingsFile, TheFileKeepsItsMode) {
    for (const fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                                 fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read}) {
        write("sound = on\n");
        fs::permissions(path, mode);
        ASSERT_TRUE(write_setting(path, "sound", "off"));
        EXPECT_EQ(text(), "sound = off\n");
        EXPECT_EQ(fs::status(path).permissions(), mode);
        fs::remove(path);
    }
}

TEST_F(SettingsFile, ALinkOfThePlayersOwnIsWrittenThrough) {
    const fs::path dotfiles = folder / "dotfiles" / "zelmaro.conf";
    fs::create_directories(dotfiles.parent_path());
    write_bytes(dotfiles, "# kept in the player's dotfiles\nvolume = 20\n");
    fs::create_directories(fs::path(path).parent_path());
    fs::create_symlink(dotfiles, path);
    ASSERT_TRUE(write_setting(path, "volume", "30"));
    EXPECT_TRUE(fs::is_symlink(path)) << "the link was replaced by a file";
    EXPECT_EQ(read_bytes(dotfiles), "# kept in the player's dotfiles\nvolume = 30\n");
}

TEST_F(SettingsFile, AKilledWindowsTemporaryGoesAtTheNextRewrite) {
    write("volume = 50\n");
    const std::string stale = path + ".zelmaro-save-999999999-1";
    write_bytes(stale, "volume = 10\n");
    ASSERT_TRUE(write_setting(path, "volume", "60"));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_EQ(text(), "volume = 60\n");
}
