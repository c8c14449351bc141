// The headless host's instruments: the one observer of the emulation's
// services (platform/emu/observer.h), installed before main and again by
// every hl_reset. It keeps the presentation call log and the count of
// presentation objects alive, makes the services fail that a test switched
// on, counts and logs what the window manager was asked besides its record,
// and counts the wave blocks played and hands them to the sound sink.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/audio.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/instruments.h"

namespace {

constexpr size_t LOG_LIMIT = 64 * 1024;

std::mutex log_mutex;  // present_log and window_counts
std::string present_log;
HlWindowInfo window_counts{};  // only the counted fields are used
std::atomic<int32_t> live_objects{0};
std::atomic<uint32_t> failures{EMU_FAIL_NONE};
std::atomic<uint64_t> blocks_played{0};
std::atomic<bool> log_wanted{true};  // hl_log_present_calls

std::mutex sink_mutex;
HlAudioSink sink = nullptr;
void* sink_user = nullptr;

bool on_present_call(void*, const char* entry, int32_t objects) {
    if (objects) live_objects.fetch_add(objects);
    // A run that reads no log has none made: the emulation stops formatting
    // entries once this says no more are taken.
    if (!log_wanted.load(std::memory_order_relaxed)) return false;
    std::lock_guard<std::mutex> hold(log_mutex);
    if (present_log.size() >= LOG_LIMIT) return false;
    if (*entry) {
        present_log += entry;
        present_log += ';';
    }
    return present_log.size() < LOG_LIMIT;
}

bool on_present_fails(void*, EmuPresentFailure service) { return (failures.load() & service) != 0; }

void icon_log_add(const char* what, int32_t size, const char* name) {
    char* log = window_counts.icon_log;
    const size_t used = strnlen(log, sizeof window_counts.icon_log);
    std::snprintf(log + used, sizeof window_counts.icon_log - used, "%s %d %s;", what, size,
                  name ? name : "(null)");
}

void on_window_event(void*, EmuWindowEvent event, int32_t size, const char* name) {
    std::lock_guard<std::mutex> hold(log_mutex);
    switch (event) {
        case EMU_ARROW_CURSOR:
            ++window_counts.arrow_cursor_sets;
            break;
        case EMU_QUIT_POSTED:
            ++window_counts.quit_posted;
            break;
        case EMU_ICON_LOAD:
            ++window_counts.icon_loads;
            icon_log_add("load", size, name);
            break;
        case EMU_ICON_SET_SMALL:
        case EMU_ICON_SET_BIG:
            ++window_counts.icons_set;
            icon_log_add(event == EMU_ICON_SET_SMALL ? "set small" : "set big", size, name);
            break;
    }
}

void on_block_played(void*, const WaveBlock* block, uint32_t frame_bytes) {
    blocks_played.fetch_add(1);
    HlAudioSink to = nullptr;
    void* user = nullptr;
    {
        std::lock_guard<std::mutex> hold(sink_mutex);
        to = sink;
        user = sink_user;
    }
    if (to) to(static_cast<const int16_t*>(block->data), block->length / frame_bytes, user);
}

constexpr EmuObserver instruments{nullptr, on_present_call, on_present_fails, on_window_event,
                                  on_block_played};

}  // namespace

void hl_instruments_install() { emu_observe(&instruments); }

void hl_log_present_calls(bool log) { log_wanted.store(log); }

void hl_instruments_reset() {
    {
        std::lock_guard<std::mutex> hold(log_mutex);
        present_log.clear();
        window_counts = HlWindowInfo{};
    }
    live_objects.store(0);
    failures.store(EMU_FAIL_NONE);
    blocks_played.store(0);
    log_wanted.store(true);
    std::lock_guard<std::mutex> hold(sink_mutex);
    sink = nullptr;
    sink_user = nullptr;
}

void hl_instruments_audio_restart() { blocks_played.store(0); }

// ---- What the control panel reads and sets ---------------------------------------

void hl_window_info(HlWindowInfo* info) {
    if (!info) return;
    EmuWindowRecord record{};
    emu_window_record(&record);
    std::lock_guard<std::mutex> hold(log_mutex);
    *info = window_counts;
    static_cast<EmuWindowRecord&>(*info) = record;
}

void hl_fail_present(uint32_t what) { failures.store(what); }
int32_t hl_present_live_objects() { return live_objects.load(); }

size_t hl_present_log(char* out, size_t size) {
    std::lock_guard<std::mutex> hold(log_mutex);
    if (out && size) {
        size_t n = present_log.size() < size - 1 ? present_log.size() : size - 1;
        std::memcpy(out, present_log.data(), n);
        out[n] = '\0';
    }
    return present_log.size();
}

void hl_audio_set_sink(HlAudioSink to, void* user) {
    std::lock_guard<std::mutex> hold(sink_mutex);
    sink = to;
    sink_user = user;
}

uint64_t hl_audio_blocks_played() { return blocks_played.load(); }
