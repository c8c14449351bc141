// What a test controls of the null host (host.cpp): the one face of an
// emulated host (platform/emu/controls.h).
#pragma once

#include "platform/emu/controls.h"

extern const HostControls null_controls;
