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

// The facing for the mower's next step; never onto a stone or the edge ring while the field can
// be completed. A field whose unmown cells cannot all be reached is given up: the mower keeps
// its facing and runs on to an early loss, which brings a new field.
Facing plan_step(const FieldGrid& field, const MowerView& mower);
