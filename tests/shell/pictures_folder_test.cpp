// The pictures folder by the desktop's rules: user-dirs.dirs first, then the environment, then
// ~/Pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "shell/data_folder.h"

namespace fs = std::filesystem;

// Checks which folder pictures_folder picks, with a throwaway home folder for each case. The
// fixture makes the folder and later restores HOME, and the test body writes user-dirs.dirs and
// sets the environment from the case's fields before it makes the call. The environment belongs to
// the whole process, so what one case sets must be undone before the next.
struct PicturesCase {
    const char* name;
    const char* user_dirs;         // the file's text; nullptr: no file
    bool config_home;              // XDG_CONFIG_HOME names the file's folder, not ~/.config
    const char* pictures_variable; // XDG_PICTURES_DIR; nullptr: unset
    const char* expected;          // below HOME when relative
};

// GoogleTest prints a parameter through this operator; without it a failing case would show up as
// raw bytes, as these cases are given no name generator.
static std::ostream& operator<<(std::ostream& out, const PicturesCase& c) { return out << c.name; }

class PicturesFolder : public ::testing::TestWithParam<PicturesCase> {
protected:
    // The process id keeps test programs running at the same time out of each other's folder.
    fs::path home = fs::temp_directory_path() / ("zelmaro_pictures_" + std::to_string(getpid()));
    // Read when the fixture is built, before the test body points HOME at the throwaway folder.
    std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    void SetUp() override { fs::create_directories(home / ".config"); }
    void TearDown() override {
        fs::remove_all(home);
        setenv("HOME", old_home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_PICTURES_DIR");
    }
};

TEST_P(PicturesFolder, FollowsTheDesktopsRules) {
    const PicturesCase& c = GetParam();
    setenv("HOME", home.c_str(), 1);
    fs::path config = home / ".config";
    if (c.config_home) {
        // The .config folder stays without a file here, so the right answer can only come from
        // XDG_CONFIG_HOME.
        config = home / "elsewhere";
        fs::create_directories(config);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // pictures_folder reads it.
    if (c.user_dirs) std::ofstream(config / "user-dirs.dirs") << c.user_dirs;
    if (c.pictures_variable) setenv("XDG_PICTURES_DIR", c.pictures_variable, 1);
    // A relative "Bilder" becomes the home folder's path plus /Bilder; a value with a leading
    // slash is compared as it stands.
    const std::string expected = c.expected[0] == '/' ? c.expected : (home / c.expected).string();
    EXPECT_EQ(pictures_folder(), expected);
}

// None of the expected folders is created by the test, so the answer must not depend on their
// existence. Values without quotes, or quoted but relative, count as no entry and fall through to
// Pictures.
INSTANTIATE_TEST_SUITE_P(
    Cases, PicturesFolder,
    ::testing::Values(
        PicturesCase{"NoFile", nullptr, false, nullptr, "Pictures"},
        PicturesCase{"HomeRelative", "# from xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                     "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", false, nullptr, "Bilder"},
        PicturesCase{"Absolute", "XDG_PICTURES_DIR=\"/srv/pictures\"\n", false, nullptr, "/srv/pictures"},
        PicturesCase{"InConfigHome", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n", true, nullptr, "Fotos"},
        PicturesCase{"FileBeforeEnvironment", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", false, "/srv/other", "Bilder"},
        PicturesCase{"EnvironmentWithoutEntry", "XDG_MUSIC_DIR=\"$HOME/Musik\"\n", false, "/srv/other", "/srv/other"},
        PicturesCase{"RelativeEnvironmentIgnored", nullptr, false, "pictures", "Pictures"},
        PicturesCase{"OtherFormsIgnored", "XDG_PICTURES_DIR=Bilder\nXDG_PICTURES_DIR=\"Bilder\"\n", false, nullptr,
                     "Pictures"}));
