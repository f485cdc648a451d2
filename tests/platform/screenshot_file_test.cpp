// The window's screenshot files: each a new file made by an exclusive open that follows no link,
// under the next free name of its second.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/sdl/screenshot_file.h"

namespace fs = std::filesystem;

class ScreenshotFile : public ::testing::Test {
protected:
    fs::path folder = fs::temp_directory_path() / ("zelmaro_screenshot_" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
};

// Taken names (a link to a file of the player's, a link to nowhere, a plain file) are passed by,
// and none of them, nor what they lead to, is touched.
TEST_F(ScreenshotFile, TakesTheNextFreeNameAndFollowsNoLink) {
    std::ofstream(folder / "victim") << "mine";
    fs::create_symlink(folder / "victim", folder / "shot.png");
    fs::create_symlink(folder / "nowhere", folder / "shot-2.png");
    std::ofstream(folder / "shot-3.png") << "earlier";
    std::string path;
    const int fd = create_screenshot_file(folder.string(), "shot", &path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(path, (folder / "shot-4.png").string());
    EXPECT_EQ(fs::file_size(folder / "victim"), 4u);
    EXPECT_FALSE(fs::exists(folder / "nowhere")) << "the dangling link was followed";
    EXPECT_EQ(fs::file_size(folder / "shot-3.png"), 7u);
}

TEST_F(ScreenshotFile, FirstShotTakesThePlainName) {
    std::string path;
    const int fd = create_screenshot_file(folder.string(), "shot", &path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(path, (folder / "shot.png").string());
}

TEST_F(ScreenshotFile, FolderThatIsNotThereFailsWithTheReason) {
    std::string path;
    errno = 0;
    EXPECT_EQ(create_screenshot_file((folder / "missing").string(), "shot", &path), -1);
    EXPECT_EQ(errno, ENOENT);
}
