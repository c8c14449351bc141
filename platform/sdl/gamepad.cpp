// Game controllers as keys: the d-pad and the left stick hold the arrow
// keys, A and Start hold Space. Controllers are opened as they are plugged
// in and closed as they go; each one's buttons feed the key table like a
// second keyboard (presses are counted, so a key held on the keyboard and
// the pad stays down until both let go). The stick holds an arrow past
// half its travel and lets go below a third, so a resting stick that
// drifts near the threshold does not chatter.
//
// A virtual controller (sdl.h) stands in for a real one in tests: SDL
// reports it through the same events as a hot-plugged device.
#include <atomic>

#include "platform/emu/emu.h"
#include "platform/keys.h"
#include "platform/sdl/sdl.h"
#include "platform/sdl/sdl_host.h"

namespace {

constexpr int PADS = 4;
constexpr int32_t PRESS = 16384;    // half the stick's travel
constexpr int32_t RELEASE = 10923;  // a third

enum Hold { UP, DOWN, LEFT, RIGHT, A, START, STICK_LEFT, STICK_RIGHT, STICK_UP, STICK_DOWN, HOLDS };
constexpr int32_t HOLD_CODE[HOLDS] = {WIN_VK_UP,    WIN_VK_DOWN,  WIN_VK_LEFT, WIN_VK_RIGHT,
                                      WIN_VK_SPACE, WIN_VK_SPACE, WIN_VK_LEFT, WIN_VK_RIGHT,
                                      WIN_VK_UP,    WIN_VK_DOWN};

struct Pad {
    SDL_GameController* controller;
    SDL_JoystickID id;
    bool held[HOLDS];
};

Pad pads[PADS] = {};
bool started = false;

void set_hold(Pad& pad, int which, bool down) {
    if (pad.held[which] == down) return;
    pad.held[which] = down;
    emu_key(HOLD_CODE[which], down);
}

void release(Pad& pad) {
    for (int h = 0; h < HOLDS; ++h) set_hold(pad, h, false);
}

Pad* pad_of(SDL_JoystickID id) {
    for (Pad& pad : pads)
        if (pad.controller && pad.id == id) return &pad;
    return nullptr;
}

void open_pad(int device_index) {
    if (!SDL_IsGameController(device_index)) return;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    if (pad_of(id)) return;
    for (Pad& pad : pads) {
        if (pad.controller) continue;
        SDL_GameController* controller = SDL_GameControllerOpen(device_index);
        if (!controller) return;
        pad = Pad{controller, id, {}};
        return;
    }
}

void close_pad(SDL_JoystickID id) {
    Pad* pad = pad_of(id);
    if (!pad) return;
    release(*pad);
    SDL_GameControllerClose(pad->controller);
    *pad = Pad{};
}

int hold_of_button(uint8_t button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return UP;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return DOWN;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return LEFT;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return RIGHT;
        case SDL_CONTROLLER_BUTTON_A:
            return A;
        case SDL_CONTROLLER_BUTTON_START:
            return START;
        default:
            return -1;
    }
}

// One direction of the stick with hysteresis.
void stick(Pad& pad, int negative, int positive, int32_t value) {
    auto decide = [&](int which, int32_t travel) {
        if (travel >= PRESS)
            set_hold(pad, which, true);
        else if (travel < RELEASE)
            set_hold(pad, which, false);
    };
    decide(negative, -value);
    decide(positive, value);
}

// The virtual controller and what was asked of it, from any thread.
SDL_Joystick* virtual_stick = nullptr;
int virtual_index = -1;
constexpr int VIRTUAL_BUTTONS = SDL_CONTROLLER_BUTTON_MAX;
constexpr int VIRTUAL_AXES = SDL_CONTROLLER_AXIS_MAX;
// -1 (or INT32_MIN): nothing asked since the last time.
std::atomic<int8_t> virtual_buttons[VIRTUAL_BUTTONS] = {};
std::atomic<int32_t> virtual_axes[VIRTUAL_AXES] = {};
std::atomic<bool> virtual_dirty{false};

}  // namespace

void sdl_pads_start() {
    if (started) return;
    started = true;
    // Controllers are read only while the window has the focus.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) open_pad(i);
}

void sdl_pads_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            open_pad(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            close_pad(event.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            Pad* pad = pad_of(event.cbutton.which);
            int hold = hold_of_button(event.cbutton.button);
            if (pad && hold >= 0) set_hold(*pad, hold, event.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            Pad* pad = pad_of(event.caxis.which);
            if (!pad) break;
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                stick(*pad, STICK_LEFT, STICK_RIGHT, event.caxis.value);
            else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                stick(*pad, STICK_UP, STICK_DOWN, event.caxis.value);
            break;
        }
        default:
            break;
    }
}

void sdl_pads_forget() {
    for (Pad& pad : pads)
        for (bool& held : pad.held) held = false;
}

namespace {

std::atomic<int8_t> plug_request{-1};

void attach_virtual() {
    if (virtual_stick) return;
    sdl_pads_start();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = VIRTUAL_AXES;
    desc.nbuttons = VIRTUAL_BUTTONS;
    desc.name = "Quillar virtual controller";
    virtual_index = SDL_JoystickAttachVirtualEx(&desc);
    if (virtual_index < 0) return;
    virtual_stick = SDL_JoystickOpen(virtual_index);
}

void detach_virtual() {
    if (!virtual_stick) return;
    SDL_JoystickClose(virtual_stick);
    SDL_JoystickDetachVirtual(virtual_index);
    virtual_stick = nullptr;
    virtual_index = -1;
}

}  // namespace

void sdl_virtual_pad_plug(bool plugged) {
    plug_request.store(plugged ? 1 : 0);
    virtual_dirty.store(true);
}

void sdl_virtual_pad_button(int32_t button, bool down) {
    if (button < 0 || button >= VIRTUAL_BUTTONS) return;
    virtual_buttons[button].store(down ? 1 : 0);
    virtual_dirty.store(true);
}

void sdl_virtual_pad_axis(int32_t axis, int32_t value) {
    if (axis < 0 || axis >= VIRTUAL_AXES) return;
    virtual_axes[axis].store(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
    virtual_dirty.store(true);
}

void sdl_pads_apply_virtual() {
    if (!virtual_dirty.exchange(false)) return;
    const int8_t plug = plug_request.exchange(-1);
    if (plug == 1) attach_virtual();
    if (plug == 0) detach_virtual();
    if (!virtual_stick) return;
    for (int b = 0; b < VIRTUAL_BUTTONS; ++b) {
        int8_t state = virtual_buttons[b].exchange(-1);
        if (state >= 0) SDL_JoystickSetVirtualButton(virtual_stick, b, static_cast<Uint8>(state));
    }
    for (int a = 0; a < VIRTUAL_AXES; ++a) {
        int32_t value = virtual_axes[a].exchange(INT32_MIN);
        if (value != INT32_MIN)
            SDL_JoystickSetVirtualAxis(virtual_stick, a, static_cast<Sint16>(value));
    }
}
