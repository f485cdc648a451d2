// A finished game's entry into the table: qualification, place, the name window and the save.
#pragma once

#include <string>

#include "records/record_file.h"
#include "services/phase.h"

constexpr int NAME_LENGTH = 8;
constexpr int NAME_ROW = 17;
constexpr int NAME_COLUMN = 37;
constexpr int NAME_COLOUR = 11;   // the name, and the text colour the window leaves
constexpr int CANDIDATE_COLOUR = 14;   // a pad player's letter at the cursor, not yet taken

// The name typed for the last result that entered the table.
extern std::string player_name;

// The place 1 to 10 that a total takes in the table, below every equal total; 0 when it does
// not beat place 10.
int find_new_place(const RecordTable& table, double total_steps);
// The table with the result at new_place and the places below moved down; the old place 10 goes.
RecordTable insert_result(const RecordTable& table, int new_place, const std::string& name,
                          double total_steps);
// Draws the name window over the screen and returns the typed name, "No Name" for none.
std::string enter_name();
// Enters a finished game's total into the file when it qualifies: RECORD_TABLE after the name,
// the save (which enters the pending results first) and the reload, MAIN_MENU at once when it
// does not qualify. A lock held elsewhere past the wait ends the program with the result kept
// pending.
Phase record_result(int total_steps);
// At the start: the pending results beside the table enter it, when its lock is free now; else
// they wait for the next save or start, and standard error says so.
void enter_pending_results();
