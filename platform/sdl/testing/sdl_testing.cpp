/*
 * Lets a test act as the player and the system towards the SDL backend. Virtual pads live in a
 * table of eight slots, and the slot number is the handle that pressing and detaching take. Keys,
 * window events and the loss of the sound device go through SDL's event queue, so they have an
 * effect only when the backend next reads it. Questions about sound are passed to the backend's
 * own functions. Prepare comes first, since SDL picks its drivers from the environment when they
 * start.
 */
#include "platform/sdl/testing/sdl_testing.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/sdl/sdl_backend.h"

namespace platform::sdl::testing {

void Prepare() {
    // The last argument, 0, keeps a value the environment already has.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_Init(SDL_INIT_EVENTS);
}

namespace {
SDL_Joystick* joysticks[8];
int deviceIndices[8];
}  // namespace

// Takes the first free slot. A pad that SDL attaches but cannot open leaves its slot null, and so
// free.
int AttachPad() {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0)
        return -1;
    for (int pad = 0; pad < 8; ++pad)
        if (joysticks[pad] == nullptr) {
            joysticks[pad] = SDL_JoystickOpen(index);
            deviceIndices[pad] = index;
            return joysticks[pad] != nullptr ? pad : -1;
        }
    return -1;
}

void PressPad(int pad, int button, bool down) {
    if (pad < 0 || pad >= 8 || joysticks[pad] == nullptr)
        return;
    // This only stores the button's state in the virtual pad; the update below makes SDL notice
    // the change and queue its events.
    SDL_JoystickSetVirtualButton(joysticks[pad], button, down ? 1 : 0);
    SDL_JoystickUpdate();
}

void DetachPad(int pad) {
    if (pad < 0 || pad >= 8 || joysticks[pad] == nullptr)
        return;
    // Read before the close, while the handle is still valid. Device indices shift when another
    // pad leaves, so the device to detach is found again by this id.
    SDL_JoystickID id = SDL_JoystickInstanceID(joysticks[pad]);
    SDL_JoystickClose(joysticks[pad]);
    joysticks[pad] = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id)
            SDL_JoystickDetachVirtual(i);
}

int MixerLoudness() {
    return Loudness();
}

// Only the scancode and modifiers are filled in; the key symbol stays 0, so a reader of the event
// must go by the scancode.
void PushKey(int scancode, bool alt, bool repeat) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    event.key.keysym.mod = alt ? KMOD_LALT : KMOD_NONE;
    SDL_PushEvent(&event);
}

namespace {
// SDL numbers its windows from 1, so the first two ids are tried when no window has the keyboard
// focus. With no window found the event still goes out, with window id 0.
void PushWindowEvent(Uint8 what) {
    SDL_Window* window = SDL_GetKeyboardFocus();
    if (window == nullptr)
        window = SDL_GetWindowFromID(1);
    if (window == nullptr)
        window = SDL_GetWindowFromID(2);
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    event.window.windowID = window != nullptr ? SDL_GetWindowID(window) : 0;
    SDL_PushEvent(&event);
}
}  // namespace

void PushClose() {
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
}
void PushFocusGain() {
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
}

bool AudioOpen() {
    return AudioDevice() != 0;
}
bool AudioRunning() {
    return AudioDevice() != 0 && SDL_GetAudioDeviceStatus(AudioDevice()) == SDL_AUDIO_PLAYING;
}
bool SoundPlaying() {
    return AudioPlaying(nullptr);
}
bool SoundLooping() {
    bool looping = false;
    return AudioPlaying(&looping) && looping;
}

void LoseAudioDevice() {
    unsigned device = AudioDevice();
    if (device == 0)
        return;
    // Closed first, so that by the time the backend reads the event the device no longer works.
    // The event is pushed by hand, marked as an output device and not a capture one.
    SDL_CloseAudioDevice(device);
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_AUDIODEVICEREMOVED;
    event.adevice.which = device;
    event.adevice.iscapture = 0;
    SDL_PushEvent(&event);
}

}  // namespace platform::sdl::testing
