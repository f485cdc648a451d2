// The installed backend: main fills it once with the SDL or the headless operations; and the
// world link, filled only when a world server is named.
#include "platform/backend.h"

Backend backend;
WorldLink world_link;
