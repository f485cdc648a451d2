// The shared PNG writer: palette indices in, the adapter's colours out at the right places,
// and a clear false when the file cannot be written.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "common/png_writer.h"

namespace fs = std::filesystem;

class PngWriterTest : public ::testing::Test {
protected:
    fs::path folder = fs::temp_directory_path() / ("zelmaro_png_" + std::to_string(getpid()));
    void SetUp() override { fs::create_directories(folder); }
    void TearDown() override { fs::remove_all(folder); }
};

// A 3 × 2 picture, not square and of odd width, so a swapped or padded row shows; 16 + 12 keeps
// only its low four bits.
TEST_F(PngWriterTest, WritesEveryPixelThroughThePalette) {
    const uint8_t pixels[] = {0, 1, 9, 15, 16 + 12, 7};
    const std::string path = (folder / "tiny.png").string();
    ASSERT_TRUE(write_palette_png(path, pixels, 3, 2));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_COLORMAP);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    const unsigned expected[] = {0x000000, 0x0000AA, 0x5555FF, 0xFFFFFF, 0xFF5555, 0xAAAAAA};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(static_cast<unsigned>(rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2]), expected[i])
            << "pixel " << i;
}

TEST_F(PngWriterTest, RefusesWhatCannotBeWritten) {
    const uint8_t pixel = 0;
    EXPECT_FALSE(write_palette_png((folder / "missing" / "shot.png").string(), &pixel, 1, 1));
    EXPECT_FALSE(write_palette_png((folder / "empty.png").string(), &pixel, 0, 0));
    EXPECT_FALSE(fs::exists(folder / "empty.png"));
}
