// The installed backend: main fills it once with the SDL or the headless operations.
#include "platform/backend.h"

Backend backend;
