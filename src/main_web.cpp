// The browser entry: reads the address, installs the web backend and hands the rest of the run to
// run.cpp, in the data folder the page keeps in the browser's storage (web/records.js mounts and
// fills it before this runs), with the autoplay for ?autoplay in the address.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "platform/web/web_backend.h"
#include "records/record_file.h"
#include "run.h"

static const std::string DATA_FOLDER = "/data";
constexpr double MAX_CLOCK_SPEED = 100;

EM_JS(int, address_has, (const char* name), { return new URLSearchParams(location.search).has(UTF8ToString(name)); });

// The number given for the parameter; not a number when it is missing or none.
EM_JS(double, address_number, (const char* name), {
    var value = new URLSearchParams(location.search).get(UTF8ToString(name));
    return value === null || value.length == 0 ? NaN : Number(value);
});

// The page asks before it takes an uploaded table, and when the program has ended on the stored
// one: the same capped read and parse as the load at start, so the page never stores a table
// the game would refuse. Why the file at path is refused; "" when the game can read it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_records_refusal(const char* path) {
    static std::string reason;
    std::string bytes;
    reason.clear();
    if (read_record_file(path, &bytes, &reason)) parse_records(bytes, &reason);
    return reason.c_str();
}

int main() {
    // ?speed=N runs the clock N times faster, so that whole games can be watched or tested.
    double clock_speed = 1;
    if (address_has("speed")) {
        double asked = address_number("speed");
        if (asked >= 1 && asked <= MAX_CLOCK_SPEED)
            clock_speed = asked;
        else
            std::fprintf(stderr, "zelmaro: ?speed needs a number from 1 to 100; the clock runs at 1\n");
    }
    install_web_backend(clock_speed);
    return run({DATA_FOLDER, false, address_has("autoplay") != 0, 0, ""});
}
