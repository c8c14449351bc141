// A recording stand-in for the drawing services: every call is written to a
// log as one line of text, objects are named by kind and serial number
// ("pen3", "brush2", "font1"; a context's initial objects are "stock_pen",
// "stock_brush", "stock_font", "stock_bitmap"; the null brush "null_brush").
// Bitmaps get real pixel memory; nothing is drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx.h"

// Forgets the log and the failure switches; objects stay as they are.
void spy_clear_log();
// Also restarts the serial numbers of object names (call with no objects live).
void spy_reset();
const std::vector<std::string>& spy_log();
// Log lines starting with prefix.
std::vector<std::string> spy_lines(const std::string& prefix);

// Objects created and not yet deleted, over all kinds (stock objects excluded).
int32_t spy_live_objects();
int32_t spy_live_contexts();

// The next creations of this kind fail (return null) while the switch is on.
void spy_fail_bitmaps(bool on);
void spy_fail_contexts(bool on);

// The last font request, as passed.
struct SpyFont {
    GfxFontDesc desc;
    std::string face;
};
SpyFont spy_last_font();

// A context's state.
struct SpyContextState {
    std::string bitmap, pen, brush, font;
    int32_t bk_mode;
    uint32_t bk_color;
    uint32_t text_color;
};
SpyContextState spy_context_state(GfxContext* dc);
