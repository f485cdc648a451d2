// Controllers: each opened as SDL announces it and closed as it goes. The left stick presses an
// arrow once per push out of its dead zone; it must come back near the middle before the same
// axis presses again, so a stick held over presses nothing more.
#include "platform/sdl/sdl_gamepad.h"

#include <array>
#include <cstdlib>
#include <map>

constexpr int STICK_PUSHED = 16000;    // of 32767: beyond this an axis is pushed
constexpr int STICK_RELEASED = 8000;   // within this it is back in the middle

struct Gamepads {
    bool open = false;
    std::map<SDL_JoystickID, SDL_GameController*> controllers;
    std::map<SDL_JoystickID, std::array<bool, SDL_CONTROLLER_AXIS_MAX>> pushed;   // an axis out of its dead zone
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

static std::optional<PadButton> button_of(Uint8 sdl_button) {
    switch (sdl_button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::UP;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DOWN;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::LEFT;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::RIGHT;
        case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
        case SDL_CONTROLLER_BUTTON_START: return PadButton::START;
        case SDL_CONTROLLER_BUTTON_BACK: return PadButton::BACK;
        default: return std::nullopt;
    }
}

// The arrow of a left-stick axis pushed out of its dead zone; none while it stays pushed.
static std::optional<PadButton> stick_arrow(const SDL_ControllerAxisEvent& motion) {
    if (motion.axis != SDL_CONTROLLER_AXIS_LEFTX && motion.axis != SDL_CONTROLLER_AXIS_LEFTY) return std::nullopt;
    bool& pushed = gamepads.pushed[motion.which][motion.axis];
    if (std::abs(motion.value) < STICK_RELEASED) pushed = false;
    if (pushed || std::abs(motion.value) < STICK_PUSHED) return std::nullopt;
    pushed = true;
    if (motion.axis == SDL_CONTROLLER_AXIS_LEFTX) return motion.value < 0 ? PadButton::LEFT : PadButton::RIGHT;
    return motion.value < 0 ? PadButton::UP : PadButton::DOWN;
}

std::optional<PadButton> gamepad_button(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: {   // here the number of the device, not yet its id
            const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(event.cdevice.which);
            if (gamepads.controllers.count(id)) return std::nullopt;
            if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which))
                gamepads.controllers[id] = controller;
            return std::nullopt;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto found = gamepads.controllers.find(event.cdevice.which); found != gamepads.controllers.end()) {
                SDL_GameControllerClose(found->second);
                gamepads.controllers.erase(found);
                gamepads.pushed.erase(event.cdevice.which);
            }
            return std::nullopt;
        case SDL_CONTROLLERBUTTONDOWN: return button_of(event.cbutton.button);
        case SDL_CONTROLLERAXISMOTION: return stick_arrow(event.caxis);
        default: return std::nullopt;
    }
}
