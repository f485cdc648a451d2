/*
 * Filters X errors, passing the rest to the handler found at installation.
 */
#include "platform/sdl/x_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

static XErrorHandler earlier_handler = nullptr;

static int handle_x_error(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return earlier_handler(display, error);
}

void drop_sends_to_closed_windows() {
    // A second install would save handle_x_error itself, to call itself without end.
    if (!earlier_handler) earlier_handler = XSetErrorHandler(handle_x_error);
}
