// Control of the headless backend, for tests and tools. The game links the
// same platform calls either way; only tests and tools include this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/setup_step.h"
#include "platform/win32.h"

namespace headless {

// Forget the window, the queue, every record, every hook and every planned
// failure; display available, audio available, composition on.
void Reset();

// Focus follows Windows: a window created visible gets WM_SETFOCUS inside
// CreateWindowExA (after WM_CREATE), and so does a hidden or minimised window
// that ShowWindow(SW_SHOWDEFAULT) brings back. Later gains are scripted.

// As in Windows, the WM_QUIT of PostQuitMessage is taken only once no other
// message waits, and the queue holds at most 4096 messages, of which at most
// 200 keys going down; a close, Escape or Alt+F4 always finds a place.

// Queue a message as if it came from the user (a key, a focus gain, a close).
// It is delivered to the main window through PeekMessageA in order.
void PostInput(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// The window's close button: WM_CLOSE, which default processing turns into
// DestroyWindow and WM_DESTROY.
void PostClose();
// Messages the full queue turned away since Reset.
size_t DroppedInput();

// Called each time PeekMessageA finds the queue empty, before it returns.
// The hook may post input; when it does, PeekMessageA returns that message
// instead of letting the caller draw a frame.
typedef void (*IdleHook)(void* user);
void SetIdleHook(IdleHook hook, void* user);

// Called at every Sleep (the end of each frame), after the clock advanced.
typedef void (*SleepHook)(DWORD milliseconds, void* user);
void SetSleepHook(SleepHook hook, void* user);

// Virtual clock: Sleep and waiting sounds advance it and return at once.
uint64_t Milliseconds();
int FramesSlept();  // number of Sleep calls since Reset

// Every PlaySoundA call since Reset (or the last Take).
struct SoundCall {
    int id;          // resource number, or -1 for a name that is not a number
    uint32_t flags;  // as passed
};
const std::vector<SoundCall>& SoundCalls();
std::vector<SoundCall> TakeSoundCalls();

// Every message box since Reset (or the last Take), texts as UTF-8.
// DXTraceA's report is recorded with caption "DXTrace" and its message text.
struct Box {
    std::string caption;
    std::string text;
};
const std::vector<Box>& Boxes();
std::vector<Box> TakeBoxes();
// The whole text of the last DXTraceA report, as its box would show it.
const std::string& TraceReport();

// Window-system calls whose order tests check.
struct WindowCall {
    enum Kind { Show, Cursor, Update } kind;
    int value;  // the ShowWindow command, or the ShowCursor argument
};
const std::vector<WindowCall>& WindowCalls();
void ClearWindowCalls();
bool WindowExists();
bool WindowVisible();  // shown (minimised counts as shown)
bool WindowMinimized();
std::string WindowClassName();
std::string WindowCaption();

// The back buffer of the current device as it stands, 640 x 480, 0x00RRGGBB
// per pixel; null while no device exists.
const uint32_t* BackBuffer();
// What the last Present showed, 640 x 480; null before the first Present.
const uint32_t* PresentedFrame();
int PresentCount();
// True while the current device was created full screen.
bool FullScreen();

// Planned failures: the next matching call fails once. A LoadImages plan
// names the picture (resource number) whose next load fails, texture or
// surface; the other steps take no picture.
using FailPoint = platform::SetupStep;
void FailNext(FailPoint point, int picture = 0);
// No display at all: every Direct3DCreate8 returns null until Reset.
void SetDisplayAvailable(bool available);
// No audio device: sounds are recorded but never wait.
void SetAudioAvailable(bool available);
// Pixel work off (the display's pixels go to platform::NoPixels()): the
// calls still happen and are recorded, no pixels move, pictures are checked
// to be there but not decoded. Pictures made while it is off hold no pixels,
// and draw nothing even if it is switched on again; the back buffer is
// always there.
void SetComposition(bool on);

// Decoded pictures kept for the process, across Reset, so a tool that
// starts the game again and again decodes each picture once (a new
// resource source still brings its own). Off by default.
void KeepDecodedPictures(bool keep);

// Frames are composed only where they changed since the last present. On,
// every draw is composed as it is made and every frame whole, as the oracle
// the other way is held to. For the process, across Reset; off by default.
void ComposeWholeFrames(bool on);

// Live display objects of each kind (those not yet released to zero).
struct LiveObjects {
    int direct3d, devices, surfaces, textures, sprites;  // a device's back buffer counts among the surfaces
    bool operator==(const LiveObjects&) const = default;
};
LiveObjects Live();

// Resources come from the program's own table unless a source is put in
// front of it, so a test can hand the platform bytes of its own making.
// Null (and Reset) give the program's own back.
typedef bool (*ResourceSource)(int kind, int id, ResourceBytes* out);
void SetResourceSource(ResourceSource source);

}  // namespace headless
