// The world game's part in a game: the session asked for at the Enter, the game sent at its
// result, and the clock held to the server's time as the world clock's rules say.
#include "shell/world_games.h"

#include "platform/backend.h"
#include "services/input_clock.h"
#include "services/replay_player.h"
#include "services/replay_recorder.h"

static bool players_game = false;
static bool world_game = false;

bool begin_world_game(double start_ticks) {
    players_game = world_link.open_session && !current_typist() && !replay_playing();
    world_game = players_game && world_link.open_session(static_cast<int64_t>(start_ticks));
    set_world_clock(world_game ? WorldClock::WORLD_GAME : WorldClock::OTHER_GAME);
    return world_game;
}

void send_world_game() {
    if (players_game && replay_recording()) world_link.send_game(recorded_to_result());
}

void name_world_game_session() {
    std::string session;
    if (world_game && world_link.session(&session)) name_world_session(session);
}

void end_world_game() {
    players_game = world_game = false;
    set_world_clock(WorldClock::BETWEEN_GAMES);
}
