// SDL ends its own wait for events with an event it sends to the window on a second connection
// to the X server, and the server may carry that out after the first connection has destroyed
// the window (the player closed the game just then). The error comes back as SDL closes that
// connection, and Xlib's default handler would then end the program with status 1. A send to a
// window no more is harmless.
#pragma once

// From now on an X error of a send to a window that is gone is dropped; every other error is
// handled as before. Called before SDL's video starts: SDL keeps the handler it finds behind its
// own and puts it back before it closes its connections, where the late error is read.
void drop_sends_to_closed_windows();
