// Controllers: each opened as SDL announces it and closed as it goes. The left stick presses one
// arrow per push out of its dead zone, a circle round the middle: the arrow of the axis pushed
// further, so a diagonal push turns the mower once. It must come back near the middle before it
// presses again, so a stick held over presses nothing more.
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

// SDL would look at the open controllers every millisecond of a wait for events; the window
// asks for their news itself, as often as a press must be answered.
void open_gamepads() {
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    gamepads.open = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

bool update_gamepads() {
    if (gamepads.open) SDL_GameControllerUpdate();
    return !gamepads.controllers.empty();
}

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

// The arrow of a left stick pushed out of its dead zone; none while it stays pushed. The stick's
// position is read whole, as SDL already holds both axes when the first of their events comes.
static std::optional<PadButton> stick_arrow(const SDL_ControllerAxisEvent& motion) {
    if (motion.axis != SDL_CONTROLLER_AXIS_LEFTX && motion.axis != SDL_CONTROLLER_AXIS_LEFTY) return std::nullopt;
    const auto found = gamepads.controllers.find(motion.which);
    if (found == gamepads.controllers.end()) return std::nullopt;
    const double x = SDL_GameControllerGetAxis(found->second, SDL_CONTROLLER_AXIS_LEFTX);
    const double y = SDL_GameControllerGetAxis(found->second, SDL_CONTROLLER_AXIS_LEFTY);
    const double distance = std::hypot(x, y);
    bool& pushed = gamepads.pushed[motion.which];
    if (distance < STICK_RELEASED) pushed = false;
    if (pushed || distance < STICK_PUSHED) return std::nullopt;
    pushed = true;
    if (std::abs(x) >= std::abs(y)) return x < 0 ? PadButton::LEFT : PadButton::RIGHT;
    return y < 0 ? PadButton::UP : PadButton::DOWN;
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
