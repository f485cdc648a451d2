// The drawing command language.
#include "services/screen.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "services/screen_internal.h"

// A command that lacks its numbers, or a letter that is no command, is skipped.
void draw_macro(std::string_view commands) {
    size_t at = 0;
    // Set by B and cleared by the next move that is carried out; being local, it does not reach
    // into the next string, unlike the colour and the last point.
    bool blank_move = false;
    auto skip_blanks = [&] {
        while (at < commands.size() && commands[at] == ' ') ++at;
    };
    // Takes unsigned digits only, so the minus of "M-5,3" makes the M fail, and the main loop then
    // skips the rest character by character.
    auto read_number = [&](int& value) {
        skip_blanks();
        if (at >= commands.size() || commands[at] < '0' || commands[at] > '9') return false;
        value = 0;
        for (; at < commands.size() && commands[at] >= '0' && commands[at] <= '9'; ++at)
            value = std::min(value * 10 + (commands[at] - '0'), COORD_LIMIT);
        return true;
    };
    // On failure whatever was read stays consumed: "M5U3" loses the 5 and goes on at U.
    auto read_pair = [&](int& first, int& second) {
        if (!read_number(first)) return false;
        skip_blanks();
        if (at >= commands.size() || commands[at] != ',') return false;
        ++at;
        return read_number(second);
    };
    auto move_pen = [&](int x, int y) {
        // The sum of the last point and a long step can pass COORD_LIMIT, so it is held again
        // before it is stored.
        x = clamp_coord(x);
        y = clamp_coord(y);
        if (!blank_move) line_pixels(drawing.last_x, drawing.last_y, x, y, drawing.pen_colour);
        set_last_point(x, y);
        blank_move = false;
    };
    // Steps of the eight direction letters, in the order U D L R E F G H.
    static constexpr int STEPS[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    static constexpr std::string_view DIRECTIONS = "UDLREFGH";
    int n, m;
    for (skip_blanks(); at < commands.size(); skip_blanks()) {
        char command = static_cast<char>(std::toupper(static_cast<unsigned char>(commands[at++])));
        size_t direction = DIRECTIONS.find(command);
        if (direction != std::string_view::npos) {
            // E5 from (10,20) ends at (15,15). A letter without a number moves nothing and leaves
            // a pending B in force.
            if (read_number(n)) move_pen(drawing.last_x + STEPS[direction][0] * n, drawing.last_y + STEPS[direction][1] * n);
        } else if (command == 'M') {
            if (read_pair(n, m)) move_pen(n, m);
        } else if (command == 'B') {
            blank_move = true;
        } else if (command == 'C') {
            if (read_number(n)) drawing.pen_colour = colour_index(n);
        } else if (command == 'P') {
            if (read_pair(n, m)) paint(drawing.last_x, drawing.last_y, n, m);
        }
    }
}
