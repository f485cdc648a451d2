// The SDL backend itself on SDL's dummy video driver: a virtual game controller plugged in,
// pressed, pushed and pulled out, the keypad without NumLock, the sound keys, and the window
// title of a held play, of the sound, of a saved screenshot and of a notice.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/sdl_backend.h"
#include "services/input_clock.h"

namespace fs = std::filesystem;

class SdlWindow : public ::testing::Test {
protected:
    fs::path shots;
    SDL_Joystick* pad = nullptr;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);   // asked for by name, so the backend takes it
        // The dummy window never gets the keyboard focus, without which SDL holds back controllers.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        shots = fs::temp_directory_path() / ("zelmaro_sdl_" + std::to_string(getpid())) / "Pictures" / "Zelmaro";
        fs::remove_all(shots.parent_path().parent_path());
        SdlOptions options;
        options.scale = 1;
        options.mute = true;
        options.screenshot_folder = shots.string();
        install_sdl_backend(options);
        ASSERT_TRUE(backend.open_display());
    }
    void TearDown() override {
        if (pad) SDL_JoystickClose(pad);
        backend.close();
        fs::remove_all(shots.parent_path().parent_path());
    }

    // Lets the backend take in what happened, then every key it typed, its pad buttons read
    // as the services read them on a screen showing `showing`.
    std::vector<std::string> keys() {
        backend.idle(backend.clock_seconds());
        std::vector<std::string> typed;
        for (Input input; backend.poll_input(&input);) {
            const PadButton* button = std::get_if<PadButton>(&input);
            typed.push_back(button ? pad_key(*button, showing) : std::get<std::string>(input));
        }
        return typed;
    }
    Showing showing = Showing::NOTHING_SPECIAL;
    void plug_in_pad() {
        SDL_VirtualJoystickDesc description{};
        description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        description.naxes = SDL_CONTROLLER_AXIS_MAX;
        description.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        description.name = "virtual pad";
        const int device = SDL_JoystickAttachVirtualEx(&description);
        ASSERT_GE(device, 0) << SDL_GetError();
        pad = SDL_JoystickOpen(device);
        ASSERT_NE(pad, nullptr) << SDL_GetError();
        keys();
    }
    void press(SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(pad, button, SDL_PRESSED);
        pressed = keys();
        SDL_JoystickSetVirtualButton(pad, button, SDL_RELEASED);
        EXPECT_TRUE(keys().empty()) << "a release types nothing";
    }
    void push_key(SDL_Scancode scancode, Uint16 mod) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        event.key.keysym.mod = mod;
        SDL_PushEvent(&event);
    }
    std::vector<std::string> pressed;
    static std::string title() { return SDL_GetWindowTitle(SDL_GetWindowFromID(1)); }
};

using Keys = std::vector<std::string>;

TEST_F(SdlWindow, ControllerButtonsTypeTheirKeys) {
    plug_in_pad();
    struct Case {
        SDL_GameControllerButton button;
        std::string key;
    };
    for (const Case& c : {Case{SDL_CONTROLLER_BUTTON_DPAD_UP, KEY_UP}, Case{SDL_CONTROLLER_BUTTON_DPAD_DOWN, KEY_DOWN},
                          Case{SDL_CONTROLLER_BUTTON_DPAD_LEFT, KEY_LEFT},
                          Case{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, KEY_RIGHT}, Case{SDL_CONTROLLER_BUTTON_A, KEY_ENTER},
                          Case{SDL_CONTROLLER_BUTTON_B, KEY_ESCAPE}, Case{SDL_CONTROLLER_BUTTON_BACK, KEY_ESCAPE},
                          Case{SDL_CONTROLLER_BUTTON_START, KEY_ENTER}, Case{SDL_CONTROLLER_BUTTON_X, ""}}) {
        press(c.button);
        EXPECT_EQ(pressed, c.key.empty() ? Keys{} : Keys{c.key}) << "button " << c.button;
    }
}

// SDL looks at an open controller only when the window asks it to, so a wait for events with no
// end must still come back to ask: a press made meanwhile ends it.
TEST_F(SdlWindow, APressEndsAWaitWithNoEnd) {
    plug_in_pad();
    std::thread presser([this] {
        SDL_Delay(200);
        SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    });
    Input input;
    while (!backend.poll_input(&input)) backend.idle(INFINITY);
    presser.join();
    EXPECT_EQ(std::get<PadButton>(input), PadButton::A);
}

TEST_F(SdlWindow, StartPausesAPictureOfPlay) {
    plug_in_pad();
    static const uint8_t pixels[640 * 480] = {};
    for (Showing shown : {Showing::PLAY_RUNNING, Showing::PLAY_HELD, Showing::NOTHING_SPECIAL, Showing::MAIN_MENU,
                          Showing::NAME_ENTRY}) {
        showing = shown;
        backend.present(Frame{640, 480, pixels, nullptr, 12, {shown, ""}});
        press(SDL_CONTROLLER_BUTTON_START);
        const bool play = shown == Showing::PLAY_RUNNING || shown == Showing::PLAY_HELD;
        EXPECT_EQ(pressed, Keys{play ? KEY_PAUSE : KEY_ENTER}) << static_cast<int>(shown);
    }
}

// One arrow per push out of the dead zone; a stick held over or drifting near the middle types
// nothing more.
TEST_F(SdlWindow, LeftStickTypesOneArrowPerPush) {
    plug_in_pad();
    struct Move {
        SDL_GameControllerAxis axis;
        Sint16 value;
        Keys typed;
    };
    const Move moves[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 6000, {}},          {SDL_CONTROLLER_AXIS_LEFTX, 30000, {KEY_RIGHT}},
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, {}},         {SDL_CONTROLLER_AXIS_LEFTX, 12000, {}},
        {SDL_CONTROLLER_AXIS_LEFTX, 30000, {}},         {SDL_CONTROLLER_AXIS_LEFTX, 0, {}},
        {SDL_CONTROLLER_AXIS_LEFTX, -30000, {KEY_LEFT}}, {SDL_CONTROLLER_AXIS_LEFTX, 0, {}},
        {SDL_CONTROLLER_AXIS_LEFTY, -30000, {KEY_UP}},
        {SDL_CONTROLLER_AXIS_LEFTY, 0, {}},             {SDL_CONTROLLER_AXIS_LEFTY, 30000, {KEY_DOWN}},
        {SDL_CONTROLLER_AXIS_RIGHTX, 30000, {}},
    };
    for (const Move& move : moves) {
        SDL_JoystickSetVirtualAxis(pad, move.axis, move.value);
        EXPECT_EQ(keys(), move.typed) << "axis " << move.axis << " at " << move.value;
    }
}

// The dead zone is a circle: a diagonal push types one arrow, of the axis pushed further, and a
// stick swept round the edge, or drifting within the circle's wide margin, types nothing more.
TEST_F(SdlWindow, ADiagonalPushTypesOneArrow) {
    plug_in_pad();
    struct Push {
        Sint16 x, y;
        Keys typed;
    };
    const Push pushes[] = {
        {9000, -9000, {}},         // 12700 from the middle: not yet pushed
        {20000, -28000, {KEY_UP}}, {28000, -20000, {}}, {30000, 0, {}}, {7000, 5000, {}}, {5000, 4000, {}},
        {-30000, 12000, {KEY_LEFT}}, {-5000, 5000, {}},
        {14000, 14000, {KEY_RIGHT}},   // as far on both: across
        {0, 0, {}},
    };
    for (const Push& push : pushes) {
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, push.x);
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, push.y);
        EXPECT_EQ(keys(), push.typed) << "stick at " << push.x << ", " << push.y;
    }
}

// F9 turns the sound off and on, F7 and F8 the volume down and up by tenths (between 0 and
// 100); the title tells it, and the game sees none of these keys.
TEST_F(SdlWindow, SoundKeysAreTheWindowsAndToldInTheTitle) {
    struct Press {
        SDL_Scancode key;
        std::string title;
    };
    const Press presses[] = {
        {SDL_SCANCODE_F9, "Zelmaro — sound off"},  {SDL_SCANCODE_F9, "Zelmaro — volume 100%"},
        {SDL_SCANCODE_F8, "Zelmaro — volume 100%"}, {SDL_SCANCODE_F7, "Zelmaro — volume 90%"},
        {SDL_SCANCODE_F9, "Zelmaro — sound off"},  {SDL_SCANCODE_F7, "Zelmaro — volume 80%"},
    };
    for (const Press& press : presses) {
        push_key(press.key, KMOD_NONE);
        EXPECT_TRUE(keys().empty()) << "the game saw " << SDL_GetScancodeName(press.key);
        EXPECT_EQ(title(), press.title) << "after " << SDL_GetScancodeName(press.key);
    }
    for (int i = 0; i < 12; ++i) push_key(SDL_SCANCODE_F7, KMOD_NONE);
    keys();
    EXPECT_EQ(title(), "Zelmaro — volume 0%");
    push_key(SDL_SCANCODE_F6, KMOD_NONE);
    EXPECT_EQ(keys(), Keys{function_key(6)}) << "the other function keys are the game's";
}

// At scale 1 the 640 × 400 page fills 480 window rows, each of its rows 1.2 of them: a white
// row lands on one window row at full strength or on two that share it, never on three.
TEST_F(SdlWindow, AOneRowStrokeOfThePageStaysOnOneOrTwoRows) {
    static uint8_t pixels[640 * 400];
    // The dummy display has SDL's software renderer alone, so the window draws into its surface.
    ASSERT_EQ(SDL_GetRenderer(SDL_GetWindowFromID(1)), nullptr);
    for (int row = 0; row < 400; row += 3) {
        std::fill(std::begin(pixels), std::end(pixels), 0);
        std::fill(pixels + row * 640, pixels + (row + 1) * 640, 15);
        backend.present(Frame{640, 400, pixels, nullptr, 0, {}});
        backend.wait_until(backend.clock_seconds() + 0.02);   // shown at most once a refresh
        keys();
        const SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(1));
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        ASSERT_EQ(surface->w, 640);
        const uint32_t* shown = static_cast<const uint32_t*>(surface->pixels);
        std::vector<int> lit;   // the window rows the stroke reaches, with their strength
        int strength = 0;
        for (int y = 0; y < 480; ++y) {
            const int green = (shown[y * surface->pitch / 4 + 320] >> 8) & 255;
            if (green > 0) lit.push_back(y);
            strength += green;
        }
        ASSERT_FALSE(lit.empty()) << "row " << row;
        EXPECT_LE(lit.size(), 2u) << "row " << row << " lands on rows " << lit.front() << "-" << lit.back();
        EXPECT_EQ(lit.back() - lit.front() + 1, static_cast<int>(lit.size())) << "row " << row;
        EXPECT_NEAR(strength, 1.2 * 255, 0.25 * 255) << "row " << row;
    }
}

// What the sound keys set is kept in the settings file, each line as it changes.
TEST_F(SdlWindow, TheSoundKeysAreKeptInTheSettingsFile) {
    backend.close();
    const fs::path settings = shots.parent_path() / "zelmaro.conf";
    SdlOptions options;
    options.scale = 1;
    options.mute = true;
    options.volume = 50;
    options.settings_path = settings.string();
    install_sdl_backend(options);
    ASSERT_TRUE(backend.open_display());
    const auto kept = [&] {
        std::ifstream file(settings);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    push_key(SDL_SCANCODE_F8, KMOD_NONE);
    keys();
    EXPECT_EQ(kept(), "volume = 60\n") << "the sound was on already";
    push_key(SDL_SCANCODE_F9, KMOD_NONE);
    keys();
    EXPECT_EQ(kept(), "volume = 60\nsound = off\n");
    push_key(SDL_SCANCODE_F7, KMOD_NONE);
    keys();
    EXPECT_EQ(kept(), "volume = 50\nsound = on\n");
}

TEST_F(SdlWindow, ControllersComeAndGo) {
    plug_in_pad();
    const int device_count = SDL_NumJoysticks();
    SDL_JoystickClose(pad);
    pad = nullptr;
    ASSERT_EQ(SDL_JoystickDetachVirtual(device_count - 1), 0) << SDL_GetError();
    EXPECT_TRUE(keys().empty());
    plug_in_pad();
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(pressed, Keys{KEY_ENTER}) << "a controller plugged in again plays";
}

TEST_F(SdlWindow, KeypadArrowsWithoutNumLock) {
    const SDL_Scancode pad_keys[] = {SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_6,
                                     SDL_SCANCODE_KP_ENTER};
    for (SDL_Scancode key : pad_keys) push_key(key, KMOD_NONE);
    EXPECT_EQ(keys(), (Keys{KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_ENTER}));
    push_key(SDL_SCANCODE_KP_8, KMOD_NUM);   // with NumLock its digit comes as text
    EXPECT_TRUE(keys().empty());
}

TEST_F(SdlWindow, TitleTellsOfAHeldPlayAndASavedScreenshot) {
    static const uint8_t pixels[640 * 480] = {};
    keys();
    EXPECT_EQ(title(), "Zelmaro");
    backend.present(Frame{640, 480, pixels, nullptr, 12, {Showing::PLAY_HELD, ""}});
    keys();
    EXPECT_EQ(title(), "Zelmaro — paused");
    backend.present(Frame{640, 480, pixels, nullptr, 12, {Showing::PLAY_RUNNING, ""}});
    keys();
    EXPECT_EQ(title(), "Zelmaro");
    backend.present(Frame{640, 480, pixels, nullptr, 12, {Showing::PLAY_RUNNING, "replay 2×"}});
    keys();
    EXPECT_EQ(title(), "Zelmaro — replay 2×") << "a notice, such as a replay's speed, after the name";
    backend.present(Frame{640, 480, pixels, nullptr, 12, {Showing::PLAY_RUNNING, ""}});
    keys();
    EXPECT_EQ(title(), "Zelmaro");
    backend.present(Frame{640, 480, pixels, nullptr, 12, {Showing::PLAY_HELD, "saving"}});
    keys();
    EXPECT_EQ(title(), "Zelmaro — saving") << "a notice comes before the pause";
    backend.present(Frame{640, 480, pixels, nullptr, 12, {Showing::PLAY_RUNNING, ""}});
    keys();

    push_key(SDL_SCANCODE_F12, KMOD_NONE);
    EXPECT_TRUE(keys().empty()) << "the game does not see F12";
    ASSERT_TRUE(fs::is_directory(shots)) << "the folder is made when first needed";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(shots)) names.push_back(entry.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(title(), "Zelmaro — screenshot saved: " + names[0]);
    backend.present(Frame{640, 480, pixels, nullptr, 12, {Showing::PLAY_HELD, ""}});
    const double saved_at = backend.clock_seconds();
    while (title() != "Zelmaro — paused" && backend.clock_seconds() < saved_at + 10) backend.wait_until(saved_at + 10);
    EXPECT_EQ(title(), "Zelmaro — paused") << "a held play is told again after the note";
    EXPECT_NEAR(backend.clock_seconds() - saved_at, 3, 0.5) << "the note stays a few seconds";
}
