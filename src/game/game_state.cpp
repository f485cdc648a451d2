// The one field grid and the one game state of the run; every entry starts at 0.
#include "game/game_state.h"

FieldGrid field_grid;
GameState game_state;
