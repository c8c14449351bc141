// The host table (host_cases.txt) in-process, over any host whose keys,
// focus, display rate and frames a test controls: the engine's own window,
// keys, paints and pacing, with each case's actions taken between two exact
// frames. host_test.cpp runs it over the headless host, null_host_test.cpp
// over the null host (platform/null), each instantiating HostTable (below)
// with the host's HostControls (platform/emu/controls.h).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/api.h"
#include "platform/emu/controls.h"
#include "platform/emu/host.h"
#include "platform/emu/observer.h"
#include "platform/system.h"
#include "testkit/changing_screen.h"
#include "tests/host/host_cases.h"

namespace host_driver {

inline const HostControls* controls = nullptr;

using host_table::Case;

constexpr int32_t SCREEN_W = 192;
constexpr int32_t SCREEN_H = 320;
constexpr int32_t IDLE_FRAMES = 3;  // the run's first frames, before the case acts

inline const std::vector<Case>& cases() {
    static const std::vector<Case> all = host_table::read_cases(QUILLAR_HOST_CASES);
    return all;
}

// One run of the engine on a 192 x 320 screen at the automatic scale.
struct EngineRun {
    const EngineApi* api = nullptr;
    std::function<int32_t(uint32_t)> body;
    uint32_t frame = 0;

    static EngineRun*& current() {
        static EngineRun* run = nullptr;
        return run;
    }
    static int32_t trampoline() {
        EngineRun* run = current();
        return run->body(++run->frame);
    }

    // The display's rate is read when the engine opens.
    bool open(const char* title = "QUILLAR HOST", float scanlines = 0.0f, int32_t refresh = 60) {
        controls->reset();
        controls->set_refresh_rate(refresh);
        api = engine_open();
        return api && api->cfg_screen(SCREEN_W, SCREEN_H, 0) && api->cfg_title(title) &&
               api->cfg_scanlines(scanlines);
    }
    void run(std::function<int32_t(uint32_t)> frame_body) {
        body = std::move(frame_body);
        current() = this;
        api->run(trampoline);
    }
    ~EngineRun() {
        if (api) api->shutdown();
        controls->reset();
    }
};

// The per-frame actions of a case, applied before the frame's poll.
struct Script {
    std::vector<std::string> before;  // index: frame - 1
};

inline Script script_of(const Case& c, int idle) {
    Script s;
    s.before.assign(idle, "");
    for (const host_table::Step& step : c.steps) {
        s.before.push_back(step.action);
        for (int i = 1; i < step.frames; ++i) s.before.push_back("");
    }
    return s;
}

inline void act(uint32_t frame, void* user) {
    const auto* s = static_cast<const Script*>(user);
    if (frame > s->before.size()) return;
    const std::string& a = s->before[frame - 1];
    if (a == "down") controls->set_key(VK_SPACE, true);
    if (a == "up") controls->set_key(VK_SPACE, false);
    if (a == "tap") {
        controls->set_key(VK_SPACE, true);
        controls->set_key(VK_SPACE, false);
    }
    if (a == "blur") controls->set_focus(false);
    if (a == "focus") controls->set_focus(true);
}

inline std::string space_over(const Case& c, int idle) {
    EngineRun r;
    EXPECT_TRUE(r.open());
    Script s = script_of(c, idle);
    controls->set_frame_begin_hook(act, &s);
    std::string letters;
    const uint32_t frames = static_cast<uint32_t>(s.before.size());
    r.run([&](uint32_t frame) {
        letters += host_table::letter(r.api->key_state(VK_SPACE));
        return frame < frames ? 1 : 0;
    });
    return letters;
}

// The table was read: no kind of case is left out for want of its file.
inline void TableIsRead() {
    for (const char* kind :
         {"keys", "frames", "window", "picture", "changes", "paint", "close", "pacing"})
        EXPECT_FALSE(host_table::cases_of(cases(), kind).empty()) << kind;
}

inline void KeysOverARun() {
    for (const Case& c : host_table::cases_of(cases(), "keys")) {
        SCOPED_TRACE(c.name);
        const std::string seen = space_over(c, IDLE_FRAMES);
        EXPECT_EQ(host_table::collapse(seen), host_table::seen_on(c, controls->name)) << seen;
    }
}

inline void KeysFrameByFrame() {
    for (const Case& c : host_table::cases_of(cases(), "frames")) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(space_over(c, 0), c.seen);
    }
}

inline void CaptionAndCentre() {
    for (const Case& c : host_table::cases_of(cases(), "window")) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.fields.size(), 2u);
        const int32_t scale = std::stoi(c.fields[1]);
        EngineRun r;
        ASSERT_TRUE(r.open(c.fields[0].c_str()));
        EmuWindowRecord info{};
        r.run([&](uint32_t frame) {
            emu_window_record(&info);
            return frame < 3 ? 1 : 0;
        });
        EXPECT_STREQ(info.caption, c.fields[0].c_str());
        EXPECT_EQ(info.client_width, scale * SCREEN_W);
        EXPECT_EQ(info.client_height, scale * SCREEN_H);
        // The outer window, frame and all, in the middle of the work area.
        EXPECT_EQ(info.x, (1920 - info.outer_width) / 2);
        EXPECT_EQ(info.y, (1080 - info.outer_height) / 2);
        EXPECT_TRUE(info.visible);
    }
}

// A channel of c on a scanline row covered by the given share.
inline uint32_t darkened(uint32_t c, float alpha) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float v = static_cast<float>(c >> shift & 0xFF) * (1.0f - alpha) + 0.5f;
        out |= static_cast<uint32_t>(v) << shift;
    }
    return out;
}

// Runs frames 1..last of the changing screen (changing_screen.h; before
// its first change, columns and rows of colour, so a block out of place
// shows).
inline void run_changing_screen(EngineRun& r, uint32_t last) {
    r.run([&](uint32_t frame) {
        // The screen is whole blocks of 8 x 8.
        for (int32_t y = 0; y < SCREEN_H; y += 8)
            for (int32_t x = 0; x < SCREEN_W; x += 8)
                r.api->draw_rect(x, y, x + 8, y + 8, 0, host_table::changing_pixel(x, y, frame), 1);
        return frame < last ? 1 : 0;
    });
}

// Runs the changing screen to frame last and checks that the window shows
// frame last's exactly, with the case's scanlines.
inline void expect_window_shows(const Case& c, const char* title, uint32_t last) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.fields.size(), 1u);
    const float strength = std::stof(c.fields[0]);
    EngineRun r;
    ASSERT_TRUE(r.open(title, strength));
    run_changing_screen(r, last);
    int32_t width = 0;
    int32_t height = 0;
    const uint32_t* image = controls->window_image(&width, &height);
    ASSERT_NE(image, nullptr);
    const int32_t scale = width / SCREEN_W;
    ASSERT_EQ(scale, 3);
    ASSERT_EQ(height, scale * SCREEN_H);
    int off = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint32_t want = host_table::changing_pixel(x / scale, y / scale, last);
            if (y % scale == 0 && y > 0 && strength > 0.0f)
                want = darkened(want, strength * (x == 0 ? 0.5f : 1.0f));
            off += image[static_cast<size_t>(y) * width + x] != want;
        }
    EXPECT_EQ(off, 0);
}

inline void PictureWithScanlines() {
    for (const Case& c : host_table::cases_of(cases(), "picture"))
        expect_window_shows(c, "QUILLAR HOST PICTURE", 2);
}

// The window shows the last of a screen that changed a band at a time and
// then held still, exactly.
inline void PictureThatChanges() {
    for (const Case& c : host_table::cases_of(cases(), "changes"))
        expect_window_shows(c, "QUILLAR HOST CHANGES", host_table::CHANGES_HELD + 10);
}

// The engine's paint is handed over as the screen, its scale and its
// scanline strength: what lets a host enlarge it on the graphics side. A
// paint the emulation does not recognise arrives as a finished image only
// (scale 0, no pixels), which every host shows the same, only slower.
inline void PaintIsTheScreenItsScaleAndStrength() {
    for (const Case& c : host_table::cases_of(cases(), "paint")) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.fields.size(), 1u);
        const float strength = std::stof(c.fields[0]);
        const uint32_t last = 2;
        EngineRun r;
        ASSERT_TRUE(r.open("QUILLAR HOST PAINT", strength));
        run_changing_screen(r, last);
        HostPaint paint{};
        ASSERT_TRUE(controls->last_paint(&paint));
        const HostPicture& p = paint.picture;
        EXPECT_EQ(paint.width, 3 * SCREEN_W);
        EXPECT_EQ(paint.height, 3 * SCREEN_H);
        EXPECT_EQ(p.scale, 3);
        EXPECT_EQ(p.scanline_strength, strength);
        ASSERT_NE(p.top_row, nullptr);
        ASSERT_EQ(p.width, SCREEN_W);
        ASSERT_EQ(p.height, SCREEN_H);
        int off = 0;
        for (int32_t y = 0; y < SCREEN_H; ++y)
            for (int32_t x = 0; x < SCREEN_W; ++x)
                off += (p.top_row[y * p.stride + x] & 0xFFFFFF) !=
                       host_table::changing_pixel(x, y, last);
        EXPECT_EQ(off, 0);
    }
}

inline void CloseBoxEndsTheRun() {
    for (const Case& c : host_table::cases_of(cases(), "close")) {
        SCOPED_TRACE(c.name);
        EngineRun r;
        ASSERT_TRUE(r.open());
        uint32_t frames = 0;
        r.run([&](uint32_t frame) {
            frames = frame;
            if (frame == 5) controls->request_close();
            return frame < 1000 ? 1 : 0;  // the close ends it long before
        });
        EXPECT_LT(frames, 20u);
        EXPECT_EQ(sys_exit_status(), std::stoi(c.fields.at(0)));
    }
}

inline void PacingMode() {
    for (const Case& c : host_table::cases_of(cases(), "pacing")) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.fields.size(), 2u);
        EngineRun r;
        ASSERT_TRUE(r.open("QUILLAR HOST PACING", 0.0f, std::stoi(c.fields[0])));
        const std::thread::id ui = std::this_thread::get_id();
        int elsewhere = 0;
        r.run([&](uint32_t frame) {
            elsewhere += std::this_thread::get_id() != ui;
            return frame < 10 ? 1 : 0;
        });
        EXPECT_EQ(elsewhere, c.fields[1] == "thread" ? 10 : 0);
    }
}

}  // namespace host_driver

// A host's controls as a case's parameter prints as the host's name (CTest
// names the cases Name/HostTable.Case/host, the same in every build).
inline void PrintTo(const HostControls* controls, std::ostream* out) { *out << controls->name; }

// The table's tests, for a driver to instantiate with its host's controls:
// INSTANTIATE_TEST_SUITE_P(Name, HostTable, ::testing::Values(&CONTROLS)).
class HostTable : public ::testing::TestWithParam<const HostControls*> {
  protected:
    void SetUp() override { host_driver::controls = GetParam(); }
};

TEST_P(HostTable, TableIsRead) { host_driver::TableIsRead(); }
TEST_P(HostTable, KeysOverARun) { host_driver::KeysOverARun(); }
TEST_P(HostTable, KeysFrameByFrame) { host_driver::KeysFrameByFrame(); }
TEST_P(HostTable, CaptionAndCentre) { host_driver::CaptionAndCentre(); }
TEST_P(HostTable, PictureWithScanlines) { host_driver::PictureWithScanlines(); }
TEST_P(HostTable, PictureThatChanges) { host_driver::PictureThatChanges(); }
TEST_P(HostTable, PaintIsTheScreenItsScaleAndStrength) {
    host_driver::PaintIsTheScreenItsScaleAndStrength();
}
TEST_P(HostTable, CloseBoxEndsTheRun) { host_driver::CloseBoxEndsTheRun(); }
TEST_P(HostTable, PacingMode) { host_driver::PacingMode(); }
