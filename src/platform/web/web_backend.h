// The browser backend: the screen in a canvas, the keyboard from the page, Web Audio for the
// tones, and waits that sleep so the page stays alive.
#pragma once

// Fills `backend` with the browser's operations. clock_speed > 1 runs the clock that many times
// faster than real time (the browser test plays whole games that way).
void install_web_backend(double clock_speed);
