// The game's window open on an X display, and a connection of the probe's own that sends an
// event to a window already destroyed, as SDL's wake-up of its own wait can as the game closes:
// the error is dropped while the window is open and after SDL has closed, when SDL's late one
// is read; the program goes on and says so. Then a request of another kind to that window must
// still end it as Xlib's errors always did (status 1, the failed request told).
#include <X11/Xlib.h>

#include <cstdio>

#include "platform/backend.h"
#include "platform/sdl/sdl_backend.h"

static void send_to(Display* display, Window window) {
    XEvent wake{};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = window;
    wake.xclient.format = 32;
    XSendEvent(display, window, False, NoEventMask, &wake);
}

int main() {
    SdlOptions options;
    options.scale = 1;
    options.mute = true;
    install_sdl_backend(options);
    if (!backend.open_display()) return 2;
    Display* other = XOpenDisplay(nullptr);
    if (!other) return 2;
    const Window gone = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 8, 8, 0, 0, 0);
    XDestroyWindow(other, gone);
    send_to(other, gone);
    XSync(other, False);
    std::puts("a send to a destroyed window is dropped while the window is open");
    send_to(other, gone);
    backend.close();
    XSync(other, False);
    std::puts("a send to a destroyed window is dropped after the window closed");
    std::fflush(stdout);
    XMapWindow(other, gone);
    XSync(other, False);
    std::puts("a map of a destroyed window went unnoticed");
    return 0;
}
