// The shared test fixture: fresh headless runs, keys, program ends and the tone log.
#include "test_support.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "services/screen.h"
#include "services/sound.h"
#include "services/program_end.h"

void start_fresh_run(double clock_seconds) {
    HeadlessOptions options;
    options.clock_start_seconds = clock_seconds;
    std::string error;
    ASSERT_TRUE(install_headless(options, &error)) << error;
    screen = Screen{};
    reset_music_state();
}

void push_keys(std::initializer_list<std::string> keys) {
    for (const std::string& key : keys) headless_push_key(key);
}

int run_to_program_end(const std::function<void()>& body) {
    try {
        body();
    } catch (const ProgramEnd& end) {
        return end.exit_status;
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
}

const std::vector<HeadlessTone>& tone_log() { return headless_tone_log(); }

double run_seconds() { return headless_run_seconds(); }

std::string source_path(const std::string& relative) {
    const char* root = std::getenv("ZELMARO_SOURCE_DIR");
    return std::string(root ? root : ".") + "/" + relative;
}

static std::string spelled_character(unsigned char c) {
    switch (c) {
        case ' ': return "_";
        case '#': return "Sharp";
        case '+': return "Plus";
        case '-': return "Minus";
        case '.': return "Dot";
        case ',': return "Comma";
        case ';': return "Semicolon";
        case '<': return "Less";
        case '>': return "Greater";
    }
    if (c < 0x80 && (std::isalnum(c) || c == '_')) return std::string(1, static_cast<char>(c));
    char code[4];
    std::snprintf(code, sizeof code, "x%02X", c);
    return code;
}

std::string spelled_name(std::string_view text) {
    if (text.empty()) return "Empty";
    std::string name;
    for (size_t start = 0, end; start < text.size(); start = end) {
        end = text.find_first_not_of(text[start], start);
        if (end == std::string_view::npos) end = text.size();
        const std::string spelled = spelled_character(text[start]);
        // A long run of one sign reads better counted: "<<<<" gives "4Less".
        if (spelled.size() > 1 && end - start > 2) {
            name += std::to_string(end - start) + spelled;
        } else {
            for (size_t k = start; k < end; ++k) name += spelled;
        }
    }
    return name;
}
