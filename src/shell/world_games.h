// The player's games on the world table: a game that a player starts, with a world link, opens
// a session at its Enter and is sent at its result; its clock keeps to the server's time meanwhile.
#pragma once

// At the Enter that starts a game from the clock reading start_ticks: true when it is a world
// game. Only the player's own game is one: never one the autoplay starts, never a playback.
bool begin_world_game(double start_ticks);
// A player's game came to its result: its replay, as recorded to its result, goes to the link,
// which sends a world game's.
void send_world_game();
// Before the replay's end: the session, when the server gave one.
void name_world_game_session();
// The game is over, its name window too: the clock takes the server's time again.
void end_world_game();
