// A game controller as SDL sees one, for the window test and bench/cpu_usage.sh: preloaded into
// the game, it plugs SDL's own virtual controller in as soon as the game starts SDL's
// game-controller subsystem. With ZELMARO_PAD_FIFO naming a FIFO, each byte written there
// presses a button for 0.3 s and lets it go for 0.3 s: 'a' A, 's' Start. SDL hears of a virtual
// button only as the game asks, once a tick, so a press and the pause after it must each outlast
// the slowest tick of a sanitized build on a busy machine.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

static void press_buttons(SDL_Joystick* pad, const char* fifo_path) {
    std::FILE* fifo = std::fopen(fifo_path, "rb");
    for (int byte; fifo && (byte = std::fgetc(fifo)) != EOF;) {
        const int button = byte == 's' ? SDL_CONTROLLER_BUTTON_START : SDL_CONTROLLER_BUTTON_A;
        SDL_JoystickSetVirtualButton(pad, button, SDL_PRESSED);
        SDL_Delay(300);
        SDL_JoystickSetVirtualButton(pad, button, SDL_RELEASED);
        SDL_Delay(300);
    }
}

extern "C" int SDL_InitSubSystem(Uint32 flags) {
    using InitSubSystem = int (*)(Uint32);
    static const auto init_sub_system = reinterpret_cast<InitSubSystem>(dlsym(RTLD_NEXT, "SDL_InitSubSystem"));
    const int result = init_sub_system(flags);
    if (result != 0 || !(flags & SDL_INIT_GAMECONTROLLER)) return result;
    const int device =
        SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    SDL_Joystick* pad = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
    if (const char* fifo = std::getenv("ZELMARO_PAD_FIFO"); pad && fifo) std::thread(press_buttons, pad, fifo).detach();
    return result;
}
