// The autoplay: the program plays by itself from the main menu on, typing into the keyboard
// buffer the keys a player would press, until a key from the keyboard hands the game back.
#pragma once

// Starts typing from the next inkey on. report_games > 0 is the report mode: a line per game
// played on standard output, and after that many games a summary and the end of the run.
void start_autoplay(int report_games = 0);
// False once a key from the keyboard has stopped the autoplay (or before it started).
bool autoplay_running();
