// zelmaro-server: the world table, on the system's clock.
#include <chrono>

#include "server/server_program.h"

int main(int argc, char** argv) {
    return run_server_program(argc, argv, [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    });
}
