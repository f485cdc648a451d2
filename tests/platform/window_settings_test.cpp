// The settings file: a setting the player changes round-trips, the lines of other names and the
// comments stay as they are, and a malformed or unreadable file gives the defaults with one warning.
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
    // The settings read, and what standard error said meanwhile.
    WindowSettings read(std::string* warning) {
        testing::internal::CaptureStderr();
        WindowSettings settings = read_settings(path);
        *warning = testing::internal::GetCapturedStderr();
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
    EXPECT_EQ(warning, "");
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

TEST_F(SettingsFile, AMalformedFileGivesTheDefaultsAndOneWarning) {
    for (const std::string bad : {"scale = 2\nvolume = 200\n", "scale = two\n", "fullscreen\n", "sound = maybe\n",
                                  "= 3\n", "lang = de\n", "aspect = wide\nvolume = 1\n",
                                  // a world server only by http or https, by a host and a port alone
                                  "world = file:///etc/passwd\n", "world = http://host/api?x=1\n", "world = http://\n",
                                  "world = http://a b\n", "world = ftp://host\n",
                                  // a name the name window can type, of 1 to 8 characters
                                  "world-name = \n", "world-name = NINECHARS\n",
                                  "world-name =    \n", "world-name = ╬\n"}) {
        write(bad);
        std::string warning;
        const WindowSettings settings = read(&warning);
        EXPECT_EQ(settings.scale, 0) << bad;
        EXPECT_EQ(settings.volume, 100) << bad;
        EXPECT_TRUE(settings.sound) << bad;
        EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << bad << warning;
        EXPECT_NE(warning.find("the defaults hold"), std::string::npos) << warning;
    }
}

// Read by the player nobody, for whom a file of root's alone cannot be opened.
TEST_F(SettingsFile, AnUnreadableFileGivesTheDefaultsAndOneWarning) {
    write("scale = 3\n");
    fs::permissions(path, fs::perms::owner_write);
    hand_to_child(folder);
    hand_to_child(fs::path(path).parent_path());
    const ChildRun run = run_in_child([this] {
        const WindowSettings settings = read_settings(path);
        std::exit(settings.scale == 0 ? 0 : 1);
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
