// Controllers: each opened as SDL announces it and closed as it goes. The left stick types one
// arrow per push out of its dead zone, a circle round the middle: the arrow of the axis pushed
// further, so a diagonal push turns the mower once. It must come back near the middle before it
// types again, so a stick held over types nothing more.
#include "platform/sdl/sdl_gamepad.h"

#include <cmath>
#include <cstdlib>
#include <map>

constexpr double STICK_PUSHED = 16000;    // of 32767: beyond this distance from the middle it is pushed
constexpr double STICK_RELEASED = 8000;   // within this it is back in the middle

struct Gamepads {
    bool open = false;
    std::map<SDL_JoystickID, SDL_GameController*> controllers;
    std::map<SDL_JoystickID, bool> pushed;   // the left stick out of its dead zone
};

static Gamepads gamepads;

void open_gamepads() { gamepads.open = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }

void close_gamepads() {
    for (auto& [id, controller] : gamepads.controllers) SDL_GameControllerClose(controller);
    gamepads.controllers.clear();
    gamepads.pushed.clear();
    if (gamepads.open) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    gamepads.open = false;
}

static bool button_of(Uint8 sdl_button, PadButton* button) {
    switch (sdl_button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: *button = PadButton::UP; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: *button = PadButton::DOWN; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: *button = PadButton::LEFT; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: *button = PadButton::RIGHT; return true;
        case SDL_CONTROLLER_BUTTON_A: *button = PadButton::A; return true;
        case SDL_CONTROLLER_BUTTON_B: *button = PadButton::B; return true;
        case SDL_CONTROLLER_BUTTON_START: *button = PadButton::START; return true;
        case SDL_CONTROLLER_BUTTON_BACK: *button = PadButton::BACK; return true;
        default: return false;
    }
}

// The arrow of a left stick pushed out of its dead zone; "" while it stays pushed. The stick's
// position is read whole, as SDL already holds both axes when the first of their events comes.
static std::string stick_key(const SDL_ControllerAxisEvent& motion) {
    if (motion.axis != SDL_CONTROLLER_AXIS_LEFTX && motion.axis != SDL_CONTROLLER_AXIS_LEFTY) return "";
    const auto found = gamepads.controllers.find(motion.which);
    if (found == gamepads.controllers.end()) return "";
    const double x = SDL_GameControllerGetAxis(found->second, SDL_CONTROLLER_AXIS_LEFTX);
    const double y = SDL_GameControllerGetAxis(found->second, SDL_CONTROLLER_AXIS_LEFTY);
    const double distance = std::hypot(x, y);
    bool& pushed = gamepads.pushed[motion.which];
    if (distance < STICK_RELEASED) pushed = false;
    if (pushed || distance < STICK_PUSHED) return "";
    pushed = true;
    if (std::abs(x) >= std::abs(y)) return pad_key(x < 0 ? PadButton::LEFT : PadButton::RIGHT, Play::NONE);
    return pad_key(y < 0 ? PadButton::UP : PadButton::DOWN, Play::NONE);
}

std::string gamepad_key(const SDL_Event& event, Play play) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: {   // here the number of the device, not yet its id
            const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(event.cdevice.which);
            if (gamepads.controllers.count(id)) return "";
            if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which))
                gamepads.controllers[id] = controller;
            return "";
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto found = gamepads.controllers.find(event.cdevice.which); found != gamepads.controllers.end()) {
                SDL_GameControllerClose(found->second);
                gamepads.controllers.erase(found);
                gamepads.pushed.erase(event.cdevice.which);
            }
            return "";
        case SDL_CONTROLLERBUTTONDOWN: {
            PadButton button;
            return button_of(event.cbutton.button, &button) ? pad_key(button, play) : "";
        }
        case SDL_CONTROLLERAXISMOTION: return stick_key(event.caxis);
        default: return "";
    }
}
