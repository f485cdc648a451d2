// Helpers of the game tests: scripted headless runs, a field laid out for a test, and checks
// of the texts and pixels the game leaves on the screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_state.h"

// Puts one tick's reading of timer() at `seconds` (a clock time reached by a whole tick) in the
// middle of its tick, so the clock reads exactly that tick.
double clock_for_tick_reading(double seconds);
// A fresh headless run whose script holds these lines ("3.5 key esc", ...); the run ends
// after the last line.
void start_scripted_run(const std::vector<std::string>& lines,
                        double clock_seconds = 43200);
// The first attempt at the field: mode 12, a new game's figures with this level, and
// start_level, which lays out and draws the field.
void start_attempt(int level);
// Every cell of the mowable field gets this code, the ring and the rest of the grid grass.
void fill_field(int code);
// The mower's cell, by column and row.
void put_mower(int column, int row);
// The screen shows the code page 866 text at row, column in this colour on black.
::testing::AssertionResult shows_text(int row, int column, const std::string& cp866_text, int colour);
// Counts of the cells of layer 0 holding `code` in columns 0–32, rows 0–23.
int count_cells(int code);
// Clicks of the steps (250 Hz tones) in the tone log, their start times in run seconds.
std::vector<double> click_times();
