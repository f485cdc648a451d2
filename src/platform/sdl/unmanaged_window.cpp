// The X window placed by hand where no window manager names itself on the root window.
#include "platform/sdl/unmanaged_window.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// A window manager that follows the desktop conventions names its own window on the root.
static bool window_manager_runs(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &left, &data) == Success &&
                       count > 0;
    if (data) XFree(data);
    return found;
}

void place_unmanaged_window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    if (window_manager_runs(display)) return;
    SDL_Rect place;
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) {
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &place) != 0) return;
    } else {
        SDL_GetWindowPosition(window, &place.x, &place.y);
        SDL_GetWindowSize(window, &place.w, &place.h);
    }
    XMoveResizeWindow(display, info.info.x11.window, place.x, place.y, place.w, place.h);
    XSync(display, False);
}
