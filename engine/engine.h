// The engine's own slots, which no other module of it provides: slot 13 and
// shutdown (slot 52). engine_open itself is declared with the table in
// engine/api.h.
#pragma once

#include <cstdint>

// Slot 13: always 0.
int32_t query_reserved();
// Slot 52: closes the stores in the reverse order of engine_open.
void engine_shutdown();
