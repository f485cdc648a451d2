// The title sequence: the credits and presentation cards with their caption stretch, and the
// title picture (mower, ground, title band with the word ZELMARO, plates, barrel, stone,
// strawberries), each picture a table of drawing steps drawn by one loop.
#include "shell/title_screen.h"

#include <variant>
#include <vector>

#include "game/level_setup.h"
#include "services/fatal_failure.h"
#include "services/input_clock.h"
#include "services/picture.h"
#include "services/screen.h"
#include "services/texts.h"

constexpr int CARD_MODE = 7;
constexpr int PICTURE_MODE = 12;
constexpr int DARK_GREY = 8;
constexpr int WHITE = 15;
constexpr int ACKNOWLEDGEMENT_COLOUR = 7;
constexpr double CREDITS_SECONDS = 2.5;
constexpr double PRESENTATION_SECONDS = 2;

// The card caption: text row 11 from column 9, pixel rows 80 to 87.
constexpr int CAPTION_ROW = 11;
constexpr int CAPTION_COLUMN = 9;
constexpr int STRETCH_FIRST_SOURCE_ROW = 79;
constexpr int STRETCH_LAST_SOURCE_ROW = 88;
constexpr int STRETCH_FIRST_TARGET_ROW = 70;
constexpr int STRETCH_FIRST_COLUMN = 63;
constexpr int STRETCH_LAST_COLUMN = 246;

// The credits. The acknowledgement (38 characters) starts at row 21, column 10, where it does
// not fit, so the print rule puts it on row 22 from column 1.
constexpr int ACKNOWLEDGEMENT_ROW = 21;
constexpr int ACKNOWLEDGEMENT_COLUMN = 10;
static const char ACKNOWLEDGEMENT[] = " При помощи языка C++ и библиотеки SDL";   // 38 characters
static const char AUTHOR[] = "Команда проекта ZELMARO";                            // 23 characters
static const char PRESENTS[] = "      Представляет     ";                          // 23 characters

// Angles in radians, derived from 3.14 rather than pi: the arcs end where that value puts them.
constexpr double HALF_TURN = 3.14;
constexpr double QUARTER_TURN = HALF_TURN / 2;           // 1.57
constexpr double THREE_QUARTERS = HALF_TURN * 3 / 2;     // 4.71
constexpr double EIGHTH_TURN = HALF_TURN / 4;            // 0.785

// The title picture's own steps beside the drawing calls: the word and the strawberries.
struct TitleWord {};
struct Strawberry { double x0, y0; };
using TitleStep = std::variant<PictureStep, TitleWord, Strawberry>;

// The word ZELMARO: white outline capitals on pixel rows 20 to 80, drawn with double strokes.
// Stems and bars are 10-pixel boxes with a centre line; slanted and curved strokes are pairs of
// lines and nested arcs about 10 pixels apart. x is counted from the letter's left edge.
struct Stem { double x1, y1, x2, y2; };   // a box, its centre line along the longer side
using LetterStroke = std::variant<PictureStep, Stem>;
struct Letter {
    double width;
    std::vector<LetterStroke> strokes;
};

constexpr double WORD_LEFT = 10;
constexpr double LETTER_GAP = 10;

static const Letter WORD_LETTERS[] = {
    {46, {Stem{0, 20, 46, 30}, Stem{0, 70, 46, 80},                      // Z
          Line{33, 30, 0, 70, WHITE}, Line{46, 30, 13, 70, WHITE}}},
    {42, {Stem{0, 20, 10, 80}, Stem{10, 20, 42, 30}, Stem{10, 45, 36, 55},   // E
          Stem{10, 70, 42, 80}}},
    {40, {Stem{0, 20, 10, 80}, Stem{10, 70, 40, 80}}},                   // L
    {58, {Stem{0, 20, 10, 80}, Stem{48, 20, 58, 80},                     // M
          Line{10, 20, 29, 58, WHITE}, Line{48, 20, 29, 58, WHITE},
          Line{10, 40, 29, 78, WHITE}, Line{48, 40, 29, 78, WHITE}}},
    {54, {Line{0, 80, 20, 20, WHITE}, Line{20, 20, 34, 20, WHITE},       // A
          Line{34, 20, 54, 80, WHITE}, Line{0, 80, 10, 80, WHITE}, Line{44, 80, 54, 80, WHITE},
          Line{10, 80, 16, 62, WHITE}, Line{44, 80, 38, 62, WHITE}, Line{16, 62, 38, 62, WHITE},
          Line{19, 53, 35, 53, WHITE}, Line{19, 53, 27, 29, WHITE}, Line{35, 53, 27, 29, WHITE}}},
    {48, {Stem{0, 20, 10, 80},                                           // R
          Line{10, 20, 28, 20, WHITE}, Arc{28, 38, 20, WHITE, THREE_QUARTERS, QUARTER_TURN, 0.9},
          Line{28, 56, 10, 56, WHITE},
          Line{10, 30, 28, 30, WHITE}, Arc{28, 38, 10, WHITE, THREE_QUARTERS, QUARTER_TURN, 0.8},
          Line{28, 46, 10, 46, WHITE},
          Line{20, 56, 37, 80, WHITE}, Line{31, 55, 48, 80, WHITE}, Line{37, 80, 48, 80, WHITE}}},
    {54, {Circle{27, 50, 30, WHITE, 30.0 / 27}, Circle{27, 50, 20, WHITE, 20.0 / 17}}},   // O
};

static const TitleStep TITLE_PICTURE[] = {
    // The lawn mower, right of centre.
    Circle{480, 240, 50, 15, 3},
    Circle{480, 240, 20, 15, 4},
    Paint{470, 240, 7, 15},
    Arc{480, 240, 35, 8, QUARTER_TURN, HALF_TURN, 3.5},
    Arc{480, 240, 35, 8, THREE_QUARTERS, 0, 3.5},
    Arc{470, 240, 50, 15, 2, 3, 3},
    Arc{390, 240, 50, 15, 2, 3, 3},
    Line{480, 290, 465, 290, 15},
    Line{480, 189, 460, 189, 15},
    Arc{460, 240, 50, 15, QUARTER_TURN, HALF_TURN, 3},
    Circle{445, 265, 25, 15, 4},
    Paint{445, 265, 4, 15},
    Line{444, 289, 350, 289, 15},
    Line{444, 241, 350, 241, 15},
    Arc{350, 265, 25, 15, QUARTER_TURN, THREE_QUARTERS, 3},
    Paint{350, 265, 12, 15},
    Arc{381, 265, 25, 15, QUARTER_TURN, THREE_QUARTERS, 3},
    Arc{400, 265, 25, 8, 2, HALF_TURN, 3},
    Arc{413, 265, 25, 15, QUARTER_TURN, THREE_QUARTERS, 3},
    Arc{435, 265, 25, 8, HALF_TURN, HALF_TURN * 2.5 / 2, 2},
    Arc{428, 241, 7, 9, HALF_TURN, 0, 1.0 / 3},
    Line{435, 241, 435, 238, 9},
    Line{421, 241, 421, 238, 9},
    Circle{428, 238, 7, 9, 1.0 / 3},
    Paint{428, 238, 9, 9},
    Paint{428, 241, 9, 9},
    Macro{"bm450,280c15r20g20l128e20bd5p7,15bm470,280d5g20u5d5l128u5"},
    Line{390, 295, 420, 295, 8},
    Line{370, 297, 340, 297, 8},
    Arc{350, 305, 20, 15, HALF_TURN, 0, 1.0 / 5},
    Arc{395, 305, 20, 15, HALF_TURN, 0, 1.0 / 5},
    Arc{440, 305, 20, 15, HALF_TURN, EIGHTH_TURN, 1.0 / 5},
    Arc{450, 295, 20, 15, HALF_TURN * 3.2 / 2, EIGHTH_TURN, 1.0 / 5},
    Macro{"bm435,235l40u20r20l20e10r25g10e10"},
    Line{435, 235, 443, 225, 15},
    Arc{415, 235, 20, 15, 0, QUARTER_TURN},
    Arc{424, 225, 20, 15, 0, QUARTER_TURN},
    Arc{380, 240, 50, 15, QUARTER_TURN, HALF_TURN, 3},
    Arc{400, 240, 50, 15, 3.2 / 4, HALF_TURN, 3},
    Line{380, 189, 400, 189, 15},
    Line{417, 235, 417, 240, 15},
    Paint{416, 240, 7, 15},
    Macro{"bm440,203c15e20l30g20d2bm440,203d8r1u8e20l30g20bm432,183m420,163d1m431,183"},
    Circle{420, 163, 2, 11},
    Circle{419, 160, 2, 11},
    Circle{418, 157, 2, 11},
    Line{460, 183, 477, 163, 15},
    Line{461, 183, 478, 163, 15},
    Circle{478, 163, 2, 11},
    Circle{480, 162, 2, 11},
    Circle{482, 161, 2, 11},
    Circle{484, 160, 2, 11},
    Circle{486, 159, 2, 11},
    // The ground: green outlines around the mower's shadow and a field edge, then two fills.
    Macro{"bm580,0c2m430,170f7r20e30f5d10g22r20f10m500,270m639,100bm630,100"},
    Macro{"bm500,270c2d15g30l155u20e20u30e20u20e25r25f10e10h20e15m430,170"},
    Macro{"bm340,0c2m0,350"},
    Paint{341, 0, 2, 2},
    Paint{639, 1, 10, 2},
    // The title band.
    FilledBox{0, 10, 420, 90, 9},
    TitleWord{},
    // The version plate; its text fills the inner frame exactly.
    Box{100, 110, 299, 193, 15},
    Paint{101, 111, 7, 15},
    Box{101, 111, 298, 192, 0},
    Box{151, 143, 248, 160, 15},
    Box{150, 142, 249, 161, 0},
    Text{10, 20, " Версия 1.1 "},
    // The place-and-year plate (18 characters).
    Box{450, 30, 637, 81, 15},
    Paint{451, 31, 7, 15},
    Box{449, 29, 638, 82, 0},
    Box{471, 47, 616, 64, 15},
    Box{470, 46, 617, 65, 0},
    Text{4, 60, " МОСКВА, 2026 год "},
    // The fuel barrel, left.
    Circle{150, 250, 70, 15, 1.0 / 3},
    Paint{150, 250, 12, 15},
    Arc{150, 400, 70, 15, HALF_TURN, 0, 1.0 / 3},
    Line{219, 253, 219, 403, 15},
    Line{81, 253, 81, 403, 15},
    Paint{150, 400, 4, 15},
    Arc{150, 300, 70, 15, HALF_TURN, 0, 1.0 / 3},
    Arc{150, 350, 70, 15, HALF_TURN, 0, 1.0 / 3},
    Circle{190, 250, 10, 15, 1.0 / 3},
    Paint{190, 250, 9, 15},
    // The stone, below the mower.
    Macro{"bm400,350c15m380,385g20m350,430f20r50m460,420u20h50l9bd5p7,15bu5m400,400h18f18d10m370,450"},
    Macro{"bm360,405c15m390,425bm420,450u20h20m460,400m420,430l33"},
    // The light green strip at the lower right; the line runs partly off the screen.
    Line{470, 480, 640, 280, 10},
    Paint{639, 479, 10, 10},
    // Strawberries along a rising diagonal at the left.
    Strawberry{10, 300},
    Strawberry{30, 280},
    Strawberry{50, 260},
    Strawberry{110, 200},
};

static void draw_stem(const Stem& s, double x0) {
    draw_box(x0 + s.x1, s.y1, x0 + s.x2, s.y2, WHITE);
    if (s.y2 - s.y1 > s.x2 - s.x1) {
        const double x = x0 + (s.x1 + s.x2) / 2;
        draw_line(x, s.y1, x, s.y2, WHITE);
    } else {
        const double y = (s.y1 + s.y2) / 2;
        draw_line(x0 + s.x1, y, x0 + s.x2, y, WHITE);
    }
}

static void draw_title_word();

// x0 shifts a letter's strokes to its place in the word.
static void draw_stroke(const LetterStroke& stroke, double x0) {
    if (const Stem* stem = std::get_if<Stem>(&stroke)) draw_stem(*stem, x0);
    else draw_step(std::get<PictureStep>(stroke), x0, 0);
}

static void draw_title_step(const TitleStep& step) {
    if (const PictureStep* drawing = std::get_if<PictureStep>(&step)) draw_step(*drawing, 0, 0);
    else if (const Strawberry* strawberry = std::get_if<Strawberry>(&step)) draw_strawberry(strawberry->x0, strawberry->y0);
    else draw_title_word();
}

static void draw_title_word() {
    double x0 = WORD_LEFT;
    for (const Letter& letter : WORD_LETTERS) {
        for (const LetterStroke& stroke : letter.strokes) draw_stroke(stroke, x0);
        x0 += letter.width + LETTER_GAP;
    }
}

bool stretch_caption() {
    int target_row = STRETCH_FIRST_TARGET_ROW;
    // Row y goes to rows 2y − 88 and 2y − 87, at or below where it is read, so working
    // downwards reads every pixel before it is overwritten.
    for (int source_row = STRETCH_FIRST_SOURCE_ROW; source_row <= STRETCH_LAST_SOURCE_ROW; ++source_row) {
        for (int column = STRETCH_FIRST_COLUMN; column <= STRETCH_LAST_COLUMN; ++column) {
            int c = point(column, source_row);
            if (c == DARK_GREY) c = WHITE;
            pset(column, target_row, c);
            pset(column, target_row + 1, c);
        }
        target_row += 2;
        if (!inkey().empty()) return true;
    }
    return false;
}

static void print_line(int row, int column, int colour, const char* utf8) {
    locate(row, column);
    set_color(colour);
    print_text(shown_text(utf8));
    new_line();
}

// Holds a card for the given time after its stretch; true when a key cut it short.
static bool hold_card(double seconds) {
    const double card_start = timer();
    while (seconds_since(card_start) < seconds)
        if (!inkey().empty()) return true;
    return false;
}

Phase show_title_screen() {
    require_screen_mode(CARD_MODE);
    print_line(ACKNOWLEDGEMENT_ROW, ACKNOWLEDGEMENT_COLUMN, ACKNOWLEDGEMENT_COLOUR, ACKNOWLEDGEMENT);
    print_line(CAPTION_ROW, CAPTION_COLUMN, DARK_GREY, AUTHOR);
    if (stretch_caption() || hold_card(CREDITS_SECONDS)) return Phase::MAIN_MENU;

    cls();
    print_line(CAPTION_ROW, CAPTION_COLUMN, DARK_GREY, PRESENTS);
    if (stretch_caption() || hold_card(PRESENTATION_SECONDS)) return Phase::MAIN_MENU;

    require_screen_mode(PICTURE_MODE);
    for (const TitleStep& step : TITLE_PICTURE) draw_title_step(step);
    wait_for_key();
    return Phase::MAIN_MENU;
}
