// The world link handed to the page's Zelmaro.world (world.js), whose requests answer later;
// every call returns at once. The page tells the outcomes itself, over the picture and in its
// view.
#include "platform/web/web_world.h"

#include <emscripten.h>

#include <cmath>
#include <string>

#include "platform/backend.h"

EM_JS(double, world_server_time, (), { return Zelmaro.world.serverTime(); });
EM_JS(int, world_open_session, (double ticks), { return Zelmaro.world.openSession(ticks) ? 1 : 0; });
EM_JS(void, world_send_game, (const char* replay), { Zelmaro.world.sendGame(UTF8ToString(replay)); });
EM_JS(int, world_session, (char* id, int capacity), {
    var session = Zelmaro.world.session();
    if (!session || lengthBytesUTF8(session) >= capacity) return 0;
    stringToUTF8(session, id, capacity);
    return 1;
});

constexpr int SESSION_CAPACITY = 128;

void install_web_world_link() {
    world_link.server_time = [](double* seconds_of_day) {
        *seconds_of_day = world_server_time();
        return !std::isnan(*seconds_of_day);
    };
    world_link.open_session = [](int64_t start_ticks) { return world_open_session(static_cast<double>(start_ticks)) != 0; };
    world_link.send_game = [](const std::string& replay) { world_send_game(replay.c_str()); };
    world_link.session = [](std::string* id) {
        char text[SESSION_CAPACITY];
        if (!world_session(text, sizeof text)) return false;
        *id = text;
        return true;
    };
    world_link.next_outcome = [](std::string*) { return false; };
}
