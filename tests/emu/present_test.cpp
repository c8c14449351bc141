// The emulated presentation's paints: a whole-target enlargement of a screen
// with its scanlines is handed to the host as the screen, its scale and its
// scanline strength, and the window image built from it (deferred, fused in
// one pass) is exactly what the stretch followed by the lines draws at
// once; anything else is drawn at once and handed over as a finished image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/emu/emu.h"
#include "platform/emu/host.h"
#include "platform/gfx.h"
#include "platform/headless/headless.h"
#include "platform/present.h"
#include "platform/raster/raster.h"
#include "platform/scanlines.h"
#include "platform/window.h"

namespace {

intptr_t quiet_proc(PlatformWindow*, uint32_t, uintptr_t, intptr_t) { return 0; }

// A bitmap with a context, drawn into as the engine's surfaces are.
struct Bitmap {
    GfxObject* bitmap = nullptr;
    GfxContext* dc = nullptr;
    uint32_t* bits = nullptr;
    int32_t width = 0, height = 0;
    Bitmap(int32_t w, int32_t h) : width(w), height(h) {
        bitmap = gfx_create_bitmap(w, h, &bits);
        dc = gfx_create_context();
        gfx_select(dc, bitmap);
    }
    ~Bitmap() {
        gfx_delete_context(dc);
        gfx_delete_object(bitmap);
    }
    // Picture row y (top-down) of the bottom-up memory.
    uint32_t* row(int32_t y) { return bits + static_cast<size_t>(height - 1 - y) * width; }
};

// A busy screen: neighbouring pixels differ, the top byte is not always 0
// (it must not show), and every channel value turns up.
void fill_screen(Bitmap& s, uint32_t seed) {
    uint32_t v = seed * 2654435761u + 1;
    for (int32_t y = 0; y < s.height; ++y)
        for (int32_t x = 0; x < s.width; ++x) {
            v = v * 1664525u + 1013904223u;
            s.row(y)[x] = v;
        }
}

// The rule as the window draws it, written out plainly: each window pixel
// is its screen pixel; on row k * scale (k >= 1, scale > 1, strength > 0)
// each channel c becomes c * (1 - a) + 0.5 truncated, a the strength,
// halved in column 0.
std::vector<uint32_t> reference_image(Bitmap& screen, int32_t width, int32_t height, int32_t scale,
                                      float strength) {
    std::vector<uint32_t> out(static_cast<size_t>(width) * scale * height * scale);
    const float a = strength > 1.0f ? 1.0f : strength;
    for (int32_t y = 0; y < height * scale; ++y)
        for (int32_t x = 0; x < width * scale; ++x) {
            uint32_t p = screen.row(y / scale)[x / scale] & 0xFFFFFF;
            if (scale > 1 && y > 0 && y % scale == 0 && a > 0.0f) {
                const float alpha = x == 0 ? a * 0.5f : a;
                uint32_t q = 0;
                for (int shift : {0, 8, 16}) {
                    const uint32_t c = p >> shift & 0xFF;
                    q |= static_cast<uint32_t>(static_cast<float>(c) * (1.0f - alpha) + 0.5f)
                         << shift;
                }
                p = q;
            }
            out[static_cast<size_t>(y) * width * scale + x] = p;
        }
    return out;
}

std::vector<uint32_t> upright(const HostImage& image) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            out.push_back(image.top_row[y * image.stride + x] & 0xFFFFFF);
    return out;
}

// One emulated render target over a window, the way the engine opens it.
class Paints : public ::testing::Test {
  protected:
    PresentFactory* factory = nullptr;
    PresentTarget* target = nullptr;
    PresentInterop* interop = nullptr;
    PresentBrush* brush = nullptr;
    int32_t width = 0, height = 0;

    void SetUp() override { hl_reset(); }
    void TearDown() override {
        close();
        hl_reset();
        emu_want_changed_rows(false);
    }

    void open(int32_t w, int32_t h, float strength) {
        WindowClass cls{"PAINTTEST", 0, quiet_proc, win_module_handle()};
        win_register_class(&cls);
        PlatformWindow* window =
            win_create("PAINTTEST", "t", WIN_STYLE_OVERLAPPED, 0, 0, 0, 0, win_module_handle());
        ASSERT_NE(window, nullptr);
        factory = present_create_factory();
        target = present_create_target(factory, window, static_cast<uint32_t>(w),
                                       static_cast<uint32_t>(h));
        ASSERT_NE(target, nullptr);
        interop = present_query_interop(target);
        brush = strength > 0.0f ? present_create_brush(target, 0, 0, 0, strength) : nullptr;
        width = w;
        height = h;
    }
    void close() {
        present_release_brush(brush);
        present_release_interop(interop);
        present_release_target(target);
        present_release_factory(factory);
        brush = nullptr;
        interop = nullptr;
        target = nullptr;
        factory = nullptr;
    }

    // The scanlines as the engine draws them, lines first..last.
    void draw_lines(int32_t scale, int32_t screen_height, int32_t first, int32_t last) {
        if (!brush) return;
        const int32_t count = scanline_count(screen_height, scale);
        for (int32_t k = first; k <= last && k <= count; ++k) {
            const ScanlineSegment l = scanline_segment(k, scale, width);
            present_draw_line(target, l.x0, l.y0, l.x1, l.y1, brush, SCANLINE_THICKNESS);
        }
    }

    // Any drawing call on the target's context: it must see the pixels the
    // paint has drawn so far.
    GfxContext* touch() {
        GfxContext* dc = present_get_dc(interop);
        gfx_copy(dc, 0, 0, 0, 0, dc, 0, 0);
        return dc;
    }

    HostPaint last_paint() {
        HostPaint paint{};
        EXPECT_TRUE(hl_last_paint(&paint));
        return paint;
    }
};

// When, in a paint of a screen with its lines, another drawing call touches
// the target.
enum Touch { NEVER, AFTER_STRETCH, HALF_WAY, AFTER_LINES };

struct ComposeCase {
    int32_t screen_width, screen_height, scale;
    float strength;
    Touch touch;
};

TEST_F(Paints, DeferredAndDrawnPaintsEqualTheRule) {
    const ComposeCase cases[] = {
        {192, 320, 3, 1.0f, NEVER},    {192, 320, 3, 0.5f, NEVER},
        {192, 320, 3, 0.0f, NEVER},    {192, 320, 2, 0.37f, AFTER_STRETCH},
        {192, 320, 1, 1.0f, NEVER},    {7, 5, 6, 1.0f, HALF_WAY},
        {7, 5, 6, 0.37f, NEVER},       {7, 5, 2, 0.0f, AFTER_LINES},
        {1, 1, 3, 1.0f, NEVER},        {1, 1, 1, 0.37f, AFTER_STRETCH},
        {13, 3, 6, 0.37f, HALF_WAY},   {13, 3, 3, 2.0f, NEVER},
        {13, 3, 2, 1.0f, AFTER_LINES}, {3, 13, 1, 0.0f, NEVER},
        {3, 13, 2, 0.5f, NEVER},       {192, 320, 6, 0.37f, AFTER_LINES},
    };
    for (const ComposeCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.screen_width << "x" << c.screen_height << " scale " << c.scale
                     << " strength " << c.strength << " touch " << c.touch);
        hl_reset();
        const int32_t s = c.scale;
        // The engine's screen is the full window size; its top-left corner
        // is shown.
        Bitmap screen(c.screen_width * s, c.screen_height * s);
        fill_screen(screen, static_cast<uint32_t>(c.screen_width * 31 + s));
        const std::vector<uint32_t> want =
            reference_image(screen, c.screen_width, c.screen_height, s, c.strength);

        open(c.screen_width * s, c.screen_height * s, c.strength);
        present_begin_draw(target);
        GfxContext* dc = present_get_dc(interop);
        ASSERT_TRUE(
            gfx_stretch(dc, 0, 0, width, height, screen.dc, 0, 0, c.screen_width, c.screen_height));
        if (c.touch == AFTER_STRETCH) touch();
        const int32_t half = c.screen_height / 2;
        draw_lines(s, c.screen_height, 1, half);
        if (c.touch == HALF_WAY) touch();
        draw_lines(s, c.screen_height, half + 1, c.screen_height);
        if (c.touch == AFTER_LINES) touch();
        present_release_dc(interop);
        present_end_draw(target);

        const HostPaint paint = last_paint();
        EXPECT_EQ(paint.width, width);
        EXPECT_EQ(paint.height, height);
        // Untouched, the host gets the screen to enlarge; a target touched
        // by another call has drawn the paint, which is then handed over
        // finished.
        const bool lined = brush && s > 1;
        if (c.touch == NEVER) {
            ASSERT_EQ(paint.picture.scale, s);
            EXPECT_EQ(paint.picture.width, c.screen_width);
            EXPECT_EQ(paint.picture.height, c.screen_height);
            EXPECT_EQ(paint.picture.scanline_strength,
                      lined ? (c.strength > 1.0f ? 1.0f : c.strength) : 0.0f);
            std::vector<uint32_t> composed(want.size());
            emu_compose_picture(paint.picture, composed.data(), width);
            EXPECT_EQ(composed, want) << "composed from the picture";
        } else {
            EXPECT_EQ(paint.picture.scale, 0);
            EXPECT_EQ(paint.picture.top_row, nullptr);
        }
        EXPECT_EQ(upright(emu_paint_image(paint)), want) << "the finished image";
        int32_t w = 0, h = 0;
        const uint32_t* shown = hl_window_image(&w, &h);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(std::vector<uint32_t>(shown, shown + want.size()), want) << "headless window";
        std::vector<uint32_t> from_surface(want.size());
        hl_compose_window(screen.bits, screen.width, screen.height, c.screen_width, c.screen_height,
                          s, lined ? c.strength : 0.0f, from_surface.data());
        EXPECT_EQ(from_surface, want) << "composed from the surface";
        close();
    }
}

// Paints that are not a whole screen enlarged with its lines: drawn at once,
// handed over as a finished image only, equal to the same calls drawn on a
// target that was touched first (which draws everything at once).
enum Odd {
    OFFSET_STRETCH,
    UNEVEN_STRETCH,
    PART_OF_SCREEN_WIDE,
    SOME_LINES,
    GREY_LINE,
    SLANTED_LINE,
    NO_STRETCH
};

TEST_F(Paints, OtherPaintsAreDrawnAtOnceAndHandedOverFinished) {
    for (Odd odd : {OFFSET_STRETCH, UNEVEN_STRETCH, PART_OF_SCREEN_WIDE, SOME_LINES, GREY_LINE,
                    SLANTED_LINE, NO_STRETCH}) {
        SCOPED_TRACE(::testing::Message() << "case " << odd);
        Bitmap screen(24, 30);
        fill_screen(screen, 7u + odd);
        std::vector<uint32_t> images[2];
        for (int eager = 0; eager < 2; ++eager) {
            hl_reset();
            open(24, 30, 0.6f);
            PresentBrush* grey = present_create_brush(target, 0.5f, 0.5f, 0.5f, 0.6f);
            present_begin_draw(target);
            GfxContext* dc = eager ? touch() : present_get_dc(interop);
            switch (odd) {
                case OFFSET_STRETCH:
                    gfx_stretch(dc, 1, 0, 24, 30, screen.dc, 0, 0, 8, 10);
                    break;
                case UNEVEN_STRETCH:
                    gfx_stretch(dc, 0, 0, 24, 30, screen.dc, 0, 0, 7, 10);
                    break;
                case PART_OF_SCREEN_WIDE:
                    gfx_stretch(dc, 0, 0, 24, 30, screen.dc, 1, 0, 8, 10);
                    break;
                default:
                    gfx_stretch(dc, 0, 0, 24, 30, screen.dc, 0, 0, 8, 10);
                    break;
            }
            if (odd == NO_STRETCH) {
                // A later paint that draws nothing: the window keeps what the
                // first one drew.
                draw_lines(3, 10, 1, 10);
                present_end_draw(target);
                present_begin_draw(target);
                if (eager) touch();
            } else if (odd == SOME_LINES) {
                draw_lines(3, 10, 1, 4);
            } else if (odd == GREY_LINE) {
                draw_lines(3, 10, 1, 3);
                const ScanlineSegment l = scanline_segment(4, 3, width);
                present_draw_line(target, l.x0, l.y0, l.x1, l.y1, grey, 1.0f);
                draw_lines(3, 10, 5, 10);
            } else if (odd == SLANTED_LINE) {
                draw_lines(3, 10, 1, 10);
                present_draw_line(target, 0.5f, 0.5f, 20.5f, 9.5f, brush, 1.0f);
            } else {
                draw_lines(3, 10, 1, 10);
            }
            present_end_draw(target);
            const HostPaint paint = last_paint();
            const bool plain = odd == NO_STRETCH && !eager;
            EXPECT_EQ(paint.picture.scale, plain ? 3 : 0);
            if (!plain) {
                EXPECT_EQ(paint.picture.top_row, nullptr);
            }
            images[eager] = upright(emu_paint_image(paint));
            present_release_brush(grey);
            close();
        }
        EXPECT_EQ(images[0].size(), 24u * 30u);
        EXPECT_EQ(images[0], images[1]);
    }
}

// The paint's picture is the screen as it was stretched: drawing the screen
// again afterwards (the next frame, on its own thread) changes nothing the
// host reads; and a paint is readable only until the next one.
TEST_F(Paints, APaintHoldsItsScreenUntilTheNext) {
    Bitmap screen(36, 60);
    fill_screen(screen, 3);
    const std::vector<uint32_t> want = reference_image(screen, 12, 20, 3, 0.75f);
    open(36, 60, 0.75f);
    present_begin_draw(target);
    gfx_stretch(present_get_dc(interop), 0, 0, 36, 60, screen.dc, 0, 0, 12, 20);
    draw_lines(3, 20, 1, 20);
    present_end_draw(target);
    const HostPaint first = last_paint();
    fill_screen(screen, 4);
    EXPECT_TRUE(emu_paint_current(first));
    std::vector<uint32_t> composed(want.size());
    emu_compose_picture(first.picture, composed.data(), 36);
    EXPECT_EQ(composed, want);
    EXPECT_EQ(upright(emu_paint_image(first)), want);

    present_begin_draw(target);
    present_end_draw(target);
    const HostPaint second = last_paint();
    EXPECT_NE(second.serial, first.serial);
    EXPECT_FALSE(emu_paint_current(first));
    EXPECT_EQ(emu_paint_image(first).top_row, nullptr);
    // The window still shows the first paint's image.
    EXPECT_EQ(upright(emu_paint_image(second)), want);
    close();
    EXPECT_FALSE(emu_paint_current(second));
}

// Each paint's picture says which screen rows differ from the paint just
// before, so a window that keeps its pixels redraws only those: none when
// the screen is the same, the rows drawn anew, and every row when the
// paint before showed something else (no picture, another scale or
// strength) or there was none.
enum PaintStep {
    SAME,      // the screen stretched again, unchanged
    TWO_ROWS,  // rows 2 and 7 drawn anew, one of them with the same pixels
    NOTHING,   // a paint that draws nothing: the window keeps the picture
    SCALE_2,   // a larger screen at half the scale
    NO_LINES,  // the screen without its scanlines
    TOUCHED,   // the picture drawn on by another call: no plain picture
    TWICE,     // two stretches in one paint, the second with rows changed
};

TEST_F(Paints, APictureSaysWhichRowsChangedSinceThePaintBefore) {
    constexpr int32_t ALL = -1;
    struct Step {
        PaintStep what;
        std::vector<int32_t> rows;  // the rows to redraw; {ALL}: every one
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool host_reads = true;  // the host reads which rows changed
    };
    const std::vector<Case> cases = {
        {"first paint, then the same screen", {{SAME, {ALL}}, {SAME, {}}, {SAME, {}}}},
        {"rows drawn anew", {{SAME, {ALL}}, {TWO_ROWS, {7}}, {SAME, {}}}},
        {"a paint that draws nothing", {{SAME, {ALL}}, {NOTHING, {}}, {TWO_ROWS, {7}}}},
        {"another scale and back", {{SAME, {ALL}}, {SCALE_2, {ALL}}, {SCALE_2, {}}, {SAME, {ALL}}}},
        {"the lines dropped and back",
         {{SAME, {ALL}}, {NO_LINES, {ALL}}, {NO_LINES, {}}, {SAME, {ALL}}}},
        {"a paint drawn at once between",
         {{SAME, {ALL}}, {TOUCHED, {}}, {SAME, {ALL}}, {SAME, {}}}},
        {"two stretches in one paint", {{SAME, {ALL}}, {TWICE, {ALL}}, {SAME, {}}}},
        // A host that does not read the rows is told every row is new, and
        // no row is compared for it.
        {"a host that does not read them",
         {{SAME, {ALL}}, {SAME, {ALL}}, {TWO_ROWS, {ALL}}, {NOTHING, {ALL}}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hl_reset();
        emu_want_changed_rows(c.host_reads);
        open(24, 30, 0.6f);
        Bitmap screen(12, 15);  // 8 x 10 of it at scale 3, all of it at 2
        fill_screen(screen, 5);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE(::testing::Message() << "paint " << i);
            present_begin_draw(target);
            GfxContext* dc = present_get_dc(interop);
            const int32_t scale = step.what == SCALE_2 ? 2 : 3;
            const int32_t sw = 24 / scale, sh = 30 / scale;
            if (step.what == TWO_ROWS) {
                screen.row(2)[1] = screen.row(2)[1];  // the same value: no change
                screen.row(7)[3] ^= 0x00010000u;
            }
            if (step.what == TWICE) {
                gfx_stretch(dc, 0, 0, 24, 30, screen.dc, 0, 0, sw, sh);
                screen.row(4)[0] ^= 0x000100u;
            }
            if (step.what != NOTHING) gfx_stretch(dc, 0, 0, 24, 30, screen.dc, 0, 0, sw, sh);
            if (step.what != NO_LINES && step.what != NOTHING) draw_lines(scale, sh, 1, sh);
            if (step.what == TOUCHED) touch();
            present_end_draw(target);
            const HostPicture p = last_paint().picture;
            if (step.what == TOUCHED) {
                EXPECT_EQ(p.scale, 0);
                continue;
            }
            ASSERT_EQ(p.scale, scale);
            std::vector<int32_t> rows;
            if (!p.row_changed) {
                rows = {ALL};
            } else {
                for (int32_t r = 0; r < p.height; ++r)
                    if (p.row_changed[r]) rows.push_back(r);
                EXPECT_EQ(p.rows_changed, static_cast<int32_t>(rows.size()));
                if (static_cast<int32_t>(rows.size()) == p.height) rows = {ALL};
            }
            EXPECT_EQ(rows, step.rows);
            // Whatever it says changed, the picture is the screen as it is.
            for (int32_t r = 0; r < sh; ++r)
                EXPECT_EQ(std::memcmp(p.top_row + r * p.stride, screen.row(r), sw * 4u), 0) << r;
        }
        close();
    }
}

// A host that reads no picture of some paints (emu_want_pictures) gets
// them without one, and no window image of them; the first paint that
// stretches the screen after it asks again is whole: its picture, its
// image and its account of changed rows are those of a first paint.
TEST_F(Paints, PaintsWhosePictureNobodyReadsKeepNone) {
    enum Kind {
        KEPT,       // read: the screen stretched with its lines
        NOT_KEPT,   // the same, not read
        TOUCHED,    // not read, and drawn on by another call too
        NO_STRETCH  // read, but the paint draws nothing
    };
    struct Case {
        const char* name;
        std::vector<Kind> paints;
    };
    const std::vector<Case> cases = {
        {"kept, not kept, kept", {KEPT, NOT_KEPT, KEPT, KEPT}},
        {"none kept before the first", {NOT_KEPT, NOT_KEPT, KEPT}},
        {"drawn on while not kept", {KEPT, TOUCHED, KEPT}},
        {"nothing drawn after a paint not kept", {KEPT, NOT_KEPT, NO_STRETCH, KEPT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hl_reset();
        emu_want_changed_rows(true);
        open(24, 30, 0.6f);
        Bitmap screen(8, 10);
        bool whole_before = false;  // the paint before had its whole picture
        for (size_t i = 0; i < c.paints.size(); ++i) {
            const Kind kind = c.paints[i];
            SCOPED_TRACE(::testing::Message() << "paint " << i);
            // Every paint that is read shows the same screen; the others
            // another one each.
            fill_screen(screen, kind == KEPT ? 1u : static_cast<uint32_t>(i + 2));
            const std::vector<uint32_t> want = reference_image(screen, 8, 10, 3, 0.6f);
            emu_want_pictures(kind == KEPT || kind == NO_STRETCH);
            present_begin_draw(target);
            GfxContext* dc = present_get_dc(interop);
            if (kind != NO_STRETCH) {
                gfx_stretch(dc, 0, 0, 24, 30, screen.dc, 0, 0, 8, 10);
                draw_lines(3, 10, 1, 10);
            }
            if (kind == TOUCHED) touch();
            present_end_draw(target);
            const HostPaint paint = last_paint();
            int32_t w = 0, h = 0;
            if (kind != KEPT) {
                EXPECT_EQ(paint.picture.scale, 0);
                EXPECT_EQ(paint.picture.top_row, nullptr);
                EXPECT_EQ(emu_paint_image(paint).top_row, nullptr);
                EXPECT_EQ(hl_window_image(&w, &h), nullptr);
                whole_before = false;
                continue;
            }
            ASSERT_EQ(paint.picture.scale, 3);
            std::vector<uint32_t> composed(want.size());
            emu_compose_picture(paint.picture, composed.data(), 24);
            EXPECT_EQ(composed, want);
            EXPECT_EQ(upright(emu_paint_image(paint)), want);
            const uint32_t* shown = hl_window_image(&w, &h);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(std::vector<uint32_t>(shown, shown + want.size()), want);
            // After a whole paint of the same screen no row changed; after
            // one without its picture (or none) every row is new.
            const int32_t changed =
                paint.picture.row_changed ? paint.picture.rows_changed : paint.picture.height;
            EXPECT_EQ(changed, whole_before ? 0 : paint.picture.height);
            whole_before = true;
        }
        close();
        emu_want_changed_rows(false);
    }
}

// Rows composed a band at a time (a window that keeps its pixels redraws
// only the rows that changed) make the same image as the whole, and touch
// no window row outside their band.
TEST(ComposeRows, BandsMakeTheWholeImage) {
    struct Case {
        int32_t width, height, scale;
        float strength;
    };
    for (const Case c : {Case{192, 320, 3, 1.0f}, Case{7, 5, 6, 0.37f}, Case{13, 3, 2, 0.0f},
                         Case{5, 4, 1, 1.0f}}) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " scale " << c.scale);
        Bitmap screen(c.width, c.height);
        fill_screen(screen, 11);
        const HostPicture picture{screen.row(0), c.width,    c.height, -screen.width,
                                  c.scale,       c.strength, nullptr,  c.height};
        const int32_t w = c.width * c.scale, h = c.height * c.scale;
        std::vector<uint32_t> whole(static_cast<size_t>(w) * h);
        emu_compose_picture(picture, whole.data(), w);
        std::vector<uint32_t> banded(whole.size(), 0xDEADBEEF);
        const int32_t cut = c.height / 2;
        emu_compose_rows(picture, 0, 1, banded.data(), w);
        for (size_t i = static_cast<size_t>(c.scale) * w; i < banded.size(); ++i)
            ASSERT_EQ(banded[i], 0xDEADBEEFu) << "beyond the first band";
        emu_compose_rows(picture, cut, c.height - cut, banded.data(), w);
        emu_compose_rows(picture, 1, cut - 1, banded.data(), w);
        EXPECT_EQ(banded, whole);
    }
}

// The tables a graphics-side translation uses are the rule's own.
TEST(ScanlineTables, AreTheRuleAtFullAndEdgeCoverage) {
    for (float strength : {0.0f, 0.37f, 0.5f, 1.0f, 1.5f}) {
        uint8_t full[256], edge[256];
        emu_scanline_tables(strength, full, edge);
        const float a = strength > 1.0f ? 1.0f : strength;
        for (uint32_t c = 0; c < 256; ++c) {
            EXPECT_EQ(full[c], static_cast<uint32_t>(static_cast<float>(c) * (1.0f - a) + 0.5f))
                << strength << " " << c;
            EXPECT_EQ(edge[c],
                      static_cast<uint32_t>(static_cast<float>(c) * (1.0f - a * 0.5f) + 0.5f))
                << strength << " " << c;
        }
    }
}

}  // namespace
