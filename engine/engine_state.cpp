// The state the engine core's modules share: the configuration with its
// lock, whether the engine is open, the icon request, and the flags that end
// the frame loop. It calls nothing of the modules that use it.
#include "engine/engine_state.h"

#include <cstring>
#include <mutex>

std::atomic<bool> stop_requested{false};
std::atomic<bool> thread_quit{false};
std::atomic<bool> thread_running{false};

namespace {

EngineConfig config;
bool is_open = false;
// Read by setters that the frame callback may call on game_thread.
std::atomic<bool> config_locked{false};

// The icon request lives beside the configuration and survives engine_open:
// it starts clear when the process starts; the window's paint consumes it.
std::mutex icon_mutex;
bool icon_pending = false;
char icon_name[ICON_NAME_MAX + 1] = {};

}  // namespace

void config_store_open() {
    config_locked.store(false);
    std::memset(&config, 0, sizeof config);
    config.frame_rate = 60;
    config.width = 320;
    config.height = 240;
    config.scale = 1;
}

const EngineConfig& engine_config() { return config; }
bool engine_is_open() { return is_open; }
void engine_set_open(bool open) { is_open = open; }
void engine_lock_config() { config_locked.store(true); }

int32_t cfg_frame_rate(uint32_t rate) {
    if (config_locked.load()) return 0;
    config.frame_rate = rate;
    return 1;
}

int32_t cfg_screen(int32_t width, int32_t height, int32_t scale) {
    if (config_locked.load()) return 0;
    config.width = static_cast<uint16_t>(width);
    config.height = static_cast<uint16_t>(height);
    config.scale = static_cast<uint8_t>(scale);
    return 1;
}

int32_t cfg_title(const char* title) {
    if (config_locked.load() || !title) return 0;
    size_t length = strnlen(title, TITLE_MAX + 1);
    if (length > TITLE_MAX) return 0;
    std::memcpy(config.title, title, length + 1);
    return 1;
}

int32_t cfg_scanlines(float strength) {
    if (config_locked.load()) return 0;
    // A value that is not a number fails neither test and is stored; it makes
    // no brush, since only a strength above 0 does.
    if (strength < 0.0f || strength > 1.0f) return 0;
    config.scanline_strength = strength;
    return 1;
}

void cfg_icon(const char* name) {
    size_t length = name ? strnlen(name, ICON_NAME_MAX + 1) : 0;
    std::lock_guard<std::mutex> hold(icon_mutex);
    if (length >= 1 && length <= ICON_NAME_MAX) std::memcpy(icon_name, name, length + 1);
    icon_pending = true;
}

bool engine_take_icon_request(char* name) {
    std::lock_guard<std::mutex> hold(icon_mutex);
    if (!icon_pending) return false;
    std::memcpy(name, icon_name, sizeof icon_name);
    icon_pending = false;
    return true;
}
