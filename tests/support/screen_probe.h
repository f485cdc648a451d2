// Helpers for the tests that read the screen: what a text cell of mode 12 shows, the text rows of
// mode 0, a scratch working folder, and a guard that turns a hung wait into a program end.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "common/cp866.h"
#include "services/font_tables.h"
#include "services/screen.h"

// True when the 8×16 cell at text row, column (1-based) of mode 12 shows the glyph of `code`
// opaque in `colour`.
inline bool cell_shows(int row, int column, unsigned char code, int colour) {
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            const int expected = FONT_8X16[code][y] & (0x80 >> x) ? colour : 0;
            if (point(8 * (column - 1) + x, 16 * (row - 1) + y) != expected) return false;
        }
    return true;
}

// True when the text (code page 866) stands at row, column of mode 12 in colour.
inline bool text_shows(int row, int column, const std::string& cp866, int colour) {
    for (size_t i = 0; i < cp866.size(); ++i)
        if (!cell_shows(row, column + static_cast<int>(i), static_cast<unsigned char>(cp866[i]), colour))
            return false;
    return true;
}

// Row 1 to 25 of the text screen as UTF-8, code 0 as a blank, all 80 columns.
inline std::string text_row(int row) {
    std::string cp866(reinterpret_cast<const char*>(screen.text_chars[row - 1]), 80);
    for (char& c : cp866)
        if (c == '\0') c = ' ';
    return from_cp866(cp866);
}

inline std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh empty folder that is the working directory while the object lives.
class ScratchFolder {
public:
    ScratchFolder() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "zelmaro-" + std::string(test->name()) + "-" + std::to_string(::getpid());
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~ScratchFolder() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_, previous_;
};

// Ends a run that would otherwise wait for a key for ever: past `limit_seconds` of virtual time
// the next poll finds the window closed. Install after start_fresh_run; a second call moves the limit.
struct RunLimit {
    static inline double limit_seconds = 0;
    static inline void (*headless_idle)(double) = nullptr;
    static void idle(double next_tick_seconds) {
        headless_idle(next_tick_seconds);
        if (headless_run_seconds() > limit_seconds) headless_request_quit();
    }
};

inline void end_runs_after(double limit_seconds) {
    RunLimit::limit_seconds = limit_seconds;
    if (backend.idle == RunLimit::idle) return;
    RunLimit::headless_idle = backend.idle;
    backend.idle = RunLimit::idle;
}
