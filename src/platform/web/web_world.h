// The world link of the browser: the page's world.js makes the requests, the program reads
// what their answers left.
#pragma once

// Fills world_link with the page's operations; the page sends nothing before the player agrees.
void install_web_world_link();
