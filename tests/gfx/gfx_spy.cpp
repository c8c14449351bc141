// Recording drawing services for the call-order tests (see gfx_spy.h).
#include "tests/gfx/gfx_spy.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

enum SpyKind { KIND_BITMAP, KIND_PEN, KIND_BRUSH, KIND_FONT };

struct GfxObject {
    SpyKind kind;
    std::string name;
    bool stock;
    uint32_t* bits;
    size_t pixel_count;  // bitmaps: width x height
};

struct GfxContext {
    GfxObject* selected[4];
    int32_t bk_mode;
    uint32_t bk_color;
    uint32_t text_color;
};

namespace {

std::vector<std::string> log_lines;
int32_t live_objects = 0;
int32_t live_contexts = 0;
int32_t serial[4] = {0, 0, 0, 0};
bool fail_bitmaps = false;
bool fail_contexts = false;
SpyFont last_font{};

GfxObject stock_objects[4] = {{KIND_BITMAP, "stock_bitmap", true, nullptr, 0},
                              {KIND_PEN, "stock_pen", true, nullptr, 0},
                              {KIND_BRUSH, "stock_brush", true, nullptr, 0},
                              {KIND_FONT, "stock_font", true, nullptr, 0}};
GfxObject null_brush_object{KIND_BRUSH, "null_brush", true, nullptr, 0};

const char* kind_name(SpyKind kind) {
    switch (kind) {
        case KIND_BITMAP:
            return "bitmap";
        case KIND_PEN:
            return "pen";
        case KIND_BRUSH:
            return "brush";
        case KIND_FONT:
            return "font";
    }
    return "?";
}

GfxObject* new_object(SpyKind kind) {
    GfxObject* object = new GfxObject{kind, "", false, nullptr, 0};
    object->name = std::string(kind_name(kind)) + std::to_string(++serial[kind]);
    ++live_objects;
    return object;
}

std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", v);
    return text;
}

void add(const std::string& line) { log_lines.push_back(line); }

std::string name_of(GfxObject* object) { return object ? object->name : "null"; }

}  // namespace

void spy_clear_log() {
    log_lines.clear();
    fail_bitmaps = false;
    fail_contexts = false;
}
void spy_reset() {
    spy_clear_log();
    for (int32_t& n : serial) n = 0;
}
const std::vector<std::string>& spy_log() { return log_lines; }
std::vector<std::string> spy_lines(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : log_lines) {
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    }
    return out;
}
int32_t spy_live_objects() { return live_objects; }
int32_t spy_live_contexts() { return live_contexts; }
void spy_fail_bitmaps(bool on) { fail_bitmaps = on; }
void spy_fail_contexts(bool on) { fail_contexts = on; }
SpyFont spy_last_font() { return last_font; }

SpyContextState spy_context_state(GfxContext* dc) {
    return SpyContextState{name_of(dc->selected[KIND_BITMAP]),
                           name_of(dc->selected[KIND_PEN]),
                           name_of(dc->selected[KIND_BRUSH]),
                           name_of(dc->selected[KIND_FONT]),
                           dc->bk_mode,
                           dc->bk_color,
                           dc->text_color};
}

GfxObject* gfx_create_bitmap(int32_t width, int32_t height, uint32_t** bits) {
    if (fail_bitmaps) {
        add("create_bitmap " + std::to_string(width) + "x" + std::to_string(height) + " failed");
        *bits = nullptr;
        return nullptr;
    }
    GfxObject* object = new_object(KIND_BITMAP);
    object->bits = static_cast<uint32_t*>(
        std::calloc(static_cast<size_t>(width) * static_cast<size_t>(height), 4));
    object->pixel_count = static_cast<size_t>(width) * static_cast<size_t>(height);
    *bits = object->bits;
    add("create_bitmap " + std::to_string(width) + "x" + std::to_string(height) + " " +
        object->name);
    return object;
}

// Zeroes the whole bitmap, as on Windows; not logged, so the recorded calls
// read the same whichever way a clear is done.
bool gfx_clear_bitmap(GfxObject* bitmap) {
    if (!bitmap || !bitmap->bits) return false;
    std::memset(bitmap->bits, 0, bitmap->pixel_count * 4);
    return true;
}

void gfx_flush() { add("flush"); }

GfxContext* gfx_create_context() {
    if (fail_contexts) {
        add("create_context failed");
        return nullptr;
    }
    ++live_contexts;
    add("create_context");
    return new GfxContext{
        {&stock_objects[0], &stock_objects[1], &stock_objects[2], &stock_objects[3]},
        GFX_OPAQUE,
        0xFFFFFF,
        0};
}

GfxObject* gfx_select(GfxContext* dc, GfxObject* object) {
    add("select " + name_of(object));
    GfxObject* previous = dc->selected[object->kind];
    dc->selected[object->kind] = object;
    return previous;
}

bool gfx_delete_object(GfxObject* object) {
    add("delete " + name_of(object));
    if (!object || object->stock) return true;
    --live_objects;
    std::free(object->bits);
    delete object;
    return true;
}

bool gfx_delete_context(GfxContext* dc) {
    add("delete_context");
    --live_contexts;
    delete dc;
    return true;
}

bool gfx_copy(GfxContext*, int32_t x, int32_t y, int32_t width, int32_t height, GfxContext*,
              int32_t sx, int32_t sy) {
    add("copy " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
        std::to_string(height) + " from " + std::to_string(sx) + " " + std::to_string(sy));
    return true;
}

bool gfx_copy_keyed(GfxContext*, int32_t x, int32_t y, int32_t width, int32_t height, GfxContext*,
                    int32_t sx, int32_t sy, int32_t src_width, int32_t src_height, uint32_t key) {
    add("copy_keyed " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) +
        " " + std::to_string(height) + " from " + std::to_string(sx) + " " + std::to_string(sy) +
        " " + std::to_string(src_width) + " " + std::to_string(src_height) + " key " + hex(key));
    return true;
}

bool gfx_stretch(GfxContext*, int32_t, int32_t, int32_t, int32_t, GfxContext*, int32_t, int32_t,
                 int32_t, int32_t) {
    add("stretch");
    return true;
}

GfxObject* gfx_create_pen(int32_t width, uint32_t color) {
    GfxObject* object = new_object(KIND_PEN);
    add("create_pen " + std::to_string(width) + " " + hex(color) + " " + object->name);
    return object;
}

GfxObject* gfx_create_brush(uint32_t color) {
    GfxObject* object = new_object(KIND_BRUSH);
    add("create_brush " + hex(color) + " " + object->name);
    return object;
}

GfxObject* gfx_null_brush() { return &null_brush_object; }

bool gfx_fill_rect(GfxContext*, const GfxRect* rect, GfxObject* brush) {
    add("fill_rect " + std::to_string(rect->left) + " " + std::to_string(rect->top) + " " +
        std::to_string(rect->right) + " " + std::to_string(rect->bottom) + " " + name_of(brush));
    return true;
}

bool gfx_rectangle(GfxContext* dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    add("rectangle " + std::to_string(left) + " " + std::to_string(top) + " " +
        std::to_string(right) + " " + std::to_string(bottom) + " " +
        name_of(dc->selected[KIND_PEN]) + " " + name_of(dc->selected[KIND_BRUSH]));
    return true;
}

bool gfx_ellipse(GfxContext* dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    add("ellipse " + std::to_string(left) + " " + std::to_string(top) + " " +
        std::to_string(right) + " " + std::to_string(bottom) + " " +
        name_of(dc->selected[KIND_PEN]) + " " + name_of(dc->selected[KIND_BRUSH]));
    return true;
}

bool gfx_move_to(GfxContext*, int32_t x, int32_t y) {
    add("move_to " + std::to_string(x) + " " + std::to_string(y));
    return true;
}

bool gfx_line_to(GfxContext* dc, int32_t x, int32_t y) {
    add("line_to " + std::to_string(x) + " " + std::to_string(y) + " " +
        name_of(dc->selected[KIND_PEN]));
    return true;
}

bool gfx_polygon(GfxContext* dc, const GfxPoint* points, int32_t count) {
    std::string line = "polygon " + std::to_string(count);
    for (int32_t i = 0; i < count && i < 4; ++i) {
        line += " " + std::to_string(points[i].x) + "," + std::to_string(points[i].y);
    }
    if (count > 4) {
        line += " ... " + std::to_string(points[count - 1].x) + "," +
                std::to_string(points[count - 1].y);
    }
    add(line + " " + name_of(dc->selected[KIND_PEN]) + " " + name_of(dc->selected[KIND_BRUSH]));
    return true;
}

GfxObject* gfx_create_font(const GfxFontDesc* desc) {
    GfxObject* object = new_object(KIND_FONT);
    last_font.desc = *desc;
    last_font.face = desc->face;
    last_font.desc.face = nullptr;
    add("create_font " + object->name);
    return object;
}

uint32_t gfx_set_text_color(GfxContext* dc, uint32_t color) {
    add("text_color " + hex(color));
    const uint32_t previous = dc->text_color;
    dc->text_color = color;
    return previous;
}

uint32_t gfx_set_bk_color(GfxContext* dc, uint32_t color) {
    add("bk_color " + hex(color));
    const uint32_t previous = dc->bk_color;
    dc->bk_color = color;
    return previous;
}

int32_t gfx_set_bk_mode(GfxContext* dc, int32_t mode) {
    add("bk_mode " + std::to_string(mode));
    const int32_t previous = dc->bk_mode;
    dc->bk_mode = mode;
    return previous;
}

bool gfx_text_out(GfxContext*, int32_t x, int32_t y, const char* text, int32_t length) {
    add("text_out " + std::to_string(x) + " " + std::to_string(y) + " " +
        std::string(text, static_cast<size_t>(length)) + " " + std::to_string(length));
    return true;
}
