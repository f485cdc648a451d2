// The autoplay's route planner: from a snapshot of the field and the mower, the direction of the
// next step, so that every unmown cell is covered in few steps and the tank never runs dry.
#pragma once

#include "game/game_state.h"

// What the planner knows of the mower besides the field.
struct MowerView {
    int column = 0, row = 0;    // the mower's cell
    Facing facing = Facing::LEFT;
    float fuel = 0;             // litres
    int cells_done = 0;
    int barrel_litres = 0;
    double step_seconds = 0;    // from one step to the next
    double clock_seconds = 0;   // a timer reading, against which the barrels' ages are counted
};

// Whether an attempt with the mower on this cell can still complete the field: the cell holds
// no stone and the unmown cells it reaches are at least those still to count.
bool attempt_completable(const FieldGrid& field, int column, int row, int cells_done);
// The facing for the mower's next step; never onto a stone or the edge ring while the field can
// be completed. A field that cannot be completed is given up: the mower heads for the nearest
// stone or ring cell, whose loss brings a new field soonest.
Facing plan_step(const FieldGrid& field, const MowerView& mower);
