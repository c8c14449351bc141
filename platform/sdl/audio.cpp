// The sound device on SDL audio. SDL asks for sound in its own buffer
// sizes on its audio thread; each request is filled from the emulated wave
// queue (emu_audio_pull), whose done callbacks therefore run on that
// thread. Any SDL audio driver works, including the disk driver
// (SDL_AUDIODRIVER=disk, SDL_DISKAUDIOFILE) that records what would be
// heard. A machine without a sound device gets one line on stderr and a
// silent game.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "platform/emu/emu.h"
#include "platform/emu/host.h"
#include "platform/process.h"
#include "platform/sdl/sdl_host.h"

namespace {

constexpr uint16_t DEVICE_FRAMES = 4096;

SDL_AudioDeviceID device = 0;

void fill(void*, Uint8* stream, int length) {
    emu_audio_pull(stream, static_cast<uint32_t>(length));
}

// alsa-lib writes its own diagnostics to stderr when it finds no sound card
// (several lines per attempt); SDL reports the failure itself, which is
// what the host passes on. The library is the one SDL loads later.
void silent_alsa_errors(const char*, int, const char*, int, const char*, ...) {}

void quiet_alsa() {
    static bool done = false;
    if (done) return;
    done = true;
    void* lib = dlopen("libasound.so.2", RTLD_LAZY);
    if (!lib) return;
    using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler")))
        set(silent_alsa_errors);
}

// The missing sound is told once a window is up: a program that cannot
// open one says only that, the failure that matters.
bool said = false;
bool window_up = false;
char pending[256] = "";

void say_silent(const char* why) {
    if (said || pending[0]) return;
    std::snprintf(pending, sizeof pending, "%s: no sound device (%s); playing without sound\n",
                  proc_name(), why && *why ? why : "unknown reason");
    if (window_up) sdl_audio_report();
}

// At exit the device is closed, which waits for SDL's audio thread, so no
// done callback runs while the program's statics are destroyed. The rest of
// SDL is left to the end of the process: quitting it unloads the display
// libraries with memory of theirs still held.
void close_at_exit() { sdl_audio_shutdown(); }

}  // namespace

void sdl_audio_report() {
    window_up = true;
    if (said || !pending[0]) return;
    said = true;
    std::fputs(pending, stderr);
}

bool host_audio_open(uint32_t sample_rate, uint16_t channels, uint16_t bits_per_sample) {
    if (device) return false;
    quiet_alsa();
    sdl_quiet_log();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        say_silent(SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(sample_rate);
    want.format = bits_per_sample == 16 ? AUDIO_S16LSB : AUDIO_U8;
    want.channels = static_cast<Uint8>(channels);
    want.samples = DEVICE_FRAMES;
    want.callback = fill;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        say_silent(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    static bool exit_hook_set = false;
    if (!exit_hook_set) std::atexit(close_at_exit);
    exit_hook_set = true;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void host_audio_close() { sdl_audio_shutdown(); }

void sdl_audio_shutdown() {
    if (!device) return;
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
