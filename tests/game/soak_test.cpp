// Long runs of random play: the five keys pressed and let go at random, the
// window losing and regaining the focus. Display-synchronised for 100 000
// frames (meant for the ASan+UBSan build) and threaded for 3 600 frames
// (meant for the TSan build). No crash, exit status 0, and the memory of
// the last 10 000 frames no higher than that of the first: the heap in use
// always, and the resident size outside ASan (whose quarantine keeps freed
// blocks, such as the brush every filled rectangle creates and releases, out
// of reuse and so grows the resident size without any leak).
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <vector>
#include <malloc.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of heap bytes in use.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
constexpr bool RESIDENT_IS_FLAT = false;
#else
constexpr bool RESIDENT_IS_FLAT = true;
#endif

#include "platform/headless/headless.h"
#include "tests/game/game_harness.h"

namespace {

long resident_kb() {
    long pages_total = 0, pages_resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    const int n = std::fscanf(f, "%ld %ld", &pages_total, &pages_resident);
    std::fclose(f);
    return n == 2 ? pages_resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// Bytes of heap in use.
long heap_in_use() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
    return static_cast<long>(mallinfo2().uordblks);
#endif
}

struct Monkey {
    std::mt19937 random{20261222};
    bool down[5] = {};
    uint32_t focus_back = 0;
    uint32_t scenes_seen = 0;
    const Scene* last = nullptr;
    void before(uint32_t frame) {
        static const int32_t keys[5] = {VK_SPACE, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN};
        for (int k = 0; k < 5; ++k) {
            // Presses of a few frames, every 30 frames or so per key.
            const uint32_t roll = random() % 1000;
            if (!down[k] && roll < 35)
                down[k] = true;
            else if (down[k] && roll < 400)
                down[k] = false;
            hl_set_key(keys[k], down[k]);
        }
        if (focus_back == 0 && random() % 700 == 0) {
            hl_set_focus(false);
            focus_back = frame + 1 + random() % 90;
        } else if (focus_back && frame >= focus_back) {
            hl_set_focus(true);
            focus_back = 0;
        }
        if (game_current_scene() != last) {
            last = game_current_scene();
            ++scenes_seen;
        }
    }
};

void soak(uint32_t frames, int32_t refresh) {
    Monkey monkey;
    long first_max = 0, last_max = 0;
    long heap_first = 0, heap_last = 0;
    harness::GameRun r;
    r.frames = frames;
    r.refresh = refresh;
    r.history = false;
    r.before = [&](uint32_t f) { monkey.before(f); };
    std::vector<long> series;  // every 10 000 frames
    r.after = [&](uint32_t f) {
        if (f % 100 != 0) return;
        const long kb = resident_kb();
        const long heap = heap_in_use();
        if (f % 10000 == 0) series.push_back(kb);
        if (f > 1000 && f <= 10000) {
            first_max = std::max(first_max, kb);
            heap_first = std::max(heap_first, heap);
        }
        if (f > frames - 10000) {
            last_max = std::max(last_max, kb);
            heap_last = std::max(heap_last, heap);
        }
    };
    r.run();
    EXPECT_EQ(r.status, 0);
    EXPECT_GE(r.frames_run, frames);
    EXPECT_GT(monkey.scenes_seen, 10u) << "the random keys should move the game on";
    if (frames >= 20000) {
        ASSERT_GT(first_max, 0);
        ASSERT_GT(heap_first, 0);
        EXPECT_LE(heap_last, heap_first + 64 * 1024)
            << "heap bytes in use: first " << heap_first << ", last " << heap_last;
        if (RESIDENT_IS_FLAT) {
            EXPECT_LE(last_max, first_max + 512)
                << "resident kB: first " << first_max << ", last " << last_max;
        }
        std::printf("heap in use: %ld bytes over frames 1000-10000, %ld over the last 10000\n",
                    heap_first, heap_last);
        std::printf("resident memory: %ld kB over frames 1000-10000, %ld kB over the last 10000\n",
                    first_max, last_max);
        for (size_t i = 0; i < series.size(); ++i)
            std::printf("  frame %zu: %ld kB\n", (i + 1) * 10000, series[i]);
    }
}

TEST(Soak, RandomPlayDisplaySynchronised) { soak(100000, 60); }

TEST(Soak, RandomPlayThreaded) { soak(3600, 59); }

}  // namespace
