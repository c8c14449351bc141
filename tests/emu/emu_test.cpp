// The emulated services on their own, without the engine: the message
// queue's order, the key table with counted presses, captions turned into
// UTF-8, and the wave queue as a device pulls from it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/emu/emu.h"
#include "platform/emu/emu_internal.h"
#include "platform/emu/observer.h"
#include "platform/headless/headless.h"
#include "platform/window.h"

namespace {

std::vector<uint32_t> dispatched;

intptr_t record_proc(PlatformWindow*, uint32_t message, uintptr_t, intptr_t) {
    dispatched.push_back(message);
    return 0;
}

class Emu : public ::testing::Test {
  protected:
    void SetUp() override {
        hl_reset();
        dispatched.clear();
    }
    void TearDown() override { hl_reset(); }

    PlatformWindow* visible_window() {
        WindowClass cls{"EMUTEST", 0, record_proc, win_module_handle()};
        EXPECT_TRUE(win_register_class(&cls));
        PlatformWindow* w =
            win_create("EMUTEST", "t", WIN_STYLE_OVERLAPPED, 0, 0, 100, 100, win_module_handle());
        EXPECT_NE(w, nullptr);
        win_set_style(w, win_get_style(w) | WIN_STYLE_VISIBLE);
        return w;
    }
};

TEST_F(Emu, QueueHandsOutCloseDisplayChangeQuitThenPaint) {
    PlatformWindow* w = visible_window();
    ASSERT_NE(w, nullptr);
    win_post_quit(0);
    emu_post_display_change();
    emu_post_close();
    std::vector<uint32_t> order;
    WindowMessage msg{};
    for (int i = 0; i < 6; ++i) {
        win_get_message(&msg);
        if (msg.message) order.push_back(msg.message);
    }
    // The paint comes once: handing it out validated the window.
    const std::vector<uint32_t> expect = {WIN_MSG_CLOSE, WIN_MSG_DISPLAYCHANGE, WIN_MSG_QUIT,
                                          WIN_MSG_PAINT};
    EXPECT_EQ(order, expect);
    win_invalidate(w);
    win_get_message(&msg);
    EXPECT_EQ(msg.message, WIN_MSG_PAINT);
    EXPECT_TRUE(win_destroy(w));
    EXPECT_EQ(dispatched, (std::vector<uint32_t>{WIN_MSG_CREATE, WIN_MSG_DESTROY}));
}

TEST_F(Emu, RegisteringTheClassAgainRenewsItAnotherNameIsRefused) {
    WindowClass cls{"EMUTEST", 1, record_proc, win_module_handle()};
    EXPECT_TRUE(win_register_class(&cls));
    cls.styles = 3;
    EXPECT_TRUE(win_register_class(&cls));
    HlWindowInfo info{};
    hl_window_info(&info);
    EXPECT_EQ(info.class_styles, 3u);
    WindowClass other{"OTHER", 0, record_proc, win_module_handle()};
    EXPECT_FALSE(win_register_class(&other));
    // Also while a window of the class exists.
    PlatformWindow* w = win_create("EMUTEST", "t", 0, 0, 0, 50, 50, win_module_handle());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(win_register_class(&cls));
    EXPECT_EQ(win_create("EMUTEST", "second", 0, 0, 0, 50, 50, win_module_handle()), nullptr);
    win_destroy(w);
}

TEST_F(Emu, PressesAreCountedAndSidesHoldTheGenericCode) {
    struct Step {
        int32_t code;
        bool down;
        std::vector<int32_t> held;  // every code down afterwards
    };
    const Step steps[] = {
        {0x0D, true, {0x0D}},              // Enter
        {0x0D, true, {0x0D}},              // the keypad's Enter, same code
        {0x0D, false, {0x0D}},             // one of them up: still down
        {0xA0, true, {0x0D, 0x10, 0xA0}},  // left Shift: Shift too
        {0xA1, true, {0x0D, 0x10, 0xA0, 0xA1}},
        {0xA0, false, {0x0D, 0x10, 0xA1}},  // right Shift still holds Shift
        {0xA1, false, {0x0D}},
        {0x0D, false, {}},
        {0x0D, false, {}},  // a stray up does not wrap the count
        {0x0D, true, {0x0D}},
    };
    for (const Step& s : steps) {
        emu_key(s.code, s.down);
        std::vector<int32_t> held;
        for (int32_t c = 0; c < 256; ++c)
            if (win_async_key_state(c) & 0x8000) held.push_back(c);
        EXPECT_EQ(held, s.held) << "after " << s.code << (s.down ? " down" : " up");
    }
    // Losing the foreground lets every key go.
    emu_set_focus(false);
    EXPECT_EQ(win_async_key_state(0x0D), 0);
    emu_set_focus(true);
    EXPECT_EQ(win_async_key_state(0x0D), 0);
    emu_key(0x0D, true);  // counts start again from nothing
    emu_key(0x0D, false);
    EXPECT_EQ(win_async_key_state(0x0D), 0);
}

TEST_F(Emu, CaptionsTurnFromCodePage1252IntoUtf8) {
    struct Row {
        const char* text;
        size_t size;
        const char* utf8;
    };
    const Row rows[] = {
        {"QUILLAR", 64, "QUILLAR"},
        {"caf\xE9", 64, "caf\xC3\xA9"},
        {"\x80 5", 64, "\xE2\x82\xAC 5"},  // the euro sign
        {"\x93quoted\x94", 64, "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
        {"\x81", 64, "\xEF\xBF\xBD"},  // unassigned
        {"\xFF", 64, "\xC3\xBF"},
        {"ab\xE9", 4, "ab"},  // no half character at the end
        {"", 1, ""},
    };
    for (const Row& row : rows) {
        char out[64];
        std::memset(out, 'x', sizeof out);
        emu_caption_utf8(row.text, out, row.size);
        EXPECT_STREQ(out, row.utf8) << row.text;
    }
}

// ---- The wave queue -----------------------------------------------------------

struct Played {
    std::vector<std::string> events;
    int blocks = 0;
};
Played played;

void on_done(WaveDevice*, uint32_t message, uintptr_t, uintptr_t block, uintptr_t) {
    played.events.push_back(
        "done " + std::to_string(message) + " " +
        std::to_string(static_cast<const WaveBlock*>(reinterpret_cast<void*>(block))->length));
}

// The observer sees each block whole before the device's callback gets it.
void on_played(void*, const WaveBlock* block, uint32_t frame_bytes) {
    ++played.blocks;
    played.events.push_back("seen " + std::to_string(block->length / frame_bytes));
}

TEST_F(Emu, DevicePullsBlocksInOrderThenSilence) {
    played = Played{};
    const WaveFormat format{WAVE_FORMAT_PCM, 2, 192000, 192000 * 4, 4, 16, 0};
    WaveDevice* device = nullptr;
    ASSERT_EQ(wave_open(&device, &format, on_done, 0), 0u);
    const EmuObserver watch{nullptr, nullptr, nullptr, nullptr, on_played};
    emu_observe(&watch);
    std::vector<int16_t> a(8, 1000), b(4, -7);  // 4 and 2 sample frames
    WaveBlock blocks[2]{};
    blocks[0] = {a.data(), 16, 0, 0, nullptr};
    blocks[1] = {b.data(), 8, 0, 0, nullptr};
    for (WaveBlock& block : blocks) {
        ASSERT_EQ(wave_prepare(device, &block, sizeof block), 0u);
        ASSERT_EQ(wave_write(device, &block, sizeof block), 0u);
    }
    int16_t out[16];
    std::memset(out, 0x55, sizeof out);
    // Part of the first block, then the rest of it, the second and silence.
    EXPECT_EQ(emu_audio_pull(out, 12), 12u);
    EXPECT_TRUE(played.events.empty());
    EXPECT_EQ(emu_audio_pull(out + 6, 20), 12u);
    const std::vector<int16_t> expect = {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000,
                                         -7,   -7,   -7,   -7,   0,    0,    0,    0};
    EXPECT_EQ(std::vector<int16_t>(out, out + 16), expect);
    const std::vector<std::string> events = {"seen 4", "done 957 16", "seen 2", "done 957 8"};
    EXPECT_EQ(played.events, events);
    EXPECT_EQ(played.blocks, 2);
    emu_observe(nullptr);
}

TEST_F(Emu, WaveQueueRefusals) {
    WaveDevice* device = nullptr;
    const WaveFormat bad_align{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 3, 16, 0};
    EXPECT_NE(wave_open(&device, &bad_align, on_done, 0), 0u);
    EXPECT_EQ(device, nullptr);
    const WaveFormat bytes{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
    ASSERT_EQ(wave_open(&device, &bytes, on_done, 0), 0u);
    std::vector<uint8_t> data(4, 9);
    WaveBlock blocks[17]{};
    for (WaveBlock& block : blocks) block = {data.data(), 4, 0, 0, nullptr};
    EXPECT_NE(wave_write(device, &blocks[0], sizeof(WaveBlock)), 0u);  // not prepared
    for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(wave_prepare(device, &blocks[i], sizeof(WaveBlock)), 0u);
        EXPECT_EQ(wave_write(device, &blocks[i], sizeof(WaveBlock)), 0u) << i;
    }
    ASSERT_EQ(wave_prepare(device, &blocks[16], sizeof(WaveBlock)), 0u);
    EXPECT_NE(wave_write(device, &blocks[16], sizeof(WaveBlock)), 0u);  // 16 slots
    // 8-bit silence is the middle value.
    uint8_t out[70];
    EXPECT_EQ(emu_audio_pull(out, sizeof out), 64u);
    EXPECT_EQ(out[63], 9);
    EXPECT_EQ(out[64], 0x80);
    EXPECT_EQ(out[69], 0x80);
}

}  // namespace
