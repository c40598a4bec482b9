// Handles on the SDL backend for its own tests: a virtual gamepad, events
// pushed as the system would send them, and a look at the sound playing.
// Built only into the SDL backend's test program; free of SDL for its callers.
#pragma once

namespace platform::sdl::testing {

// Before anything else: pads are heard without focus, and the drivers are
// the dummy ones unless the environment names others.
void Prepare();

int AttachPad();  // a virtual game controller; its handle, or -1
void PressPad(int pad, int button, bool down);
void DetachPad(int pad);

// As the keyboard would: a key going down (or repeating) with Alt held or not.
void PushKey(int scancode, bool alt, bool repeat);
void PushClose();      // the window's close box
void PushFocusGain();  // the window gaining the focus

// The mixer's loudness in percent (0 while muted).
int MixerLoudness();

bool AudioOpen();
bool AudioRunning();  // the open device is really playing (not paused, not gone)
bool SoundPlaying();  // something is being played now
bool SoundLooping();
// The device goes away as if unplugged: it is closed under the backend, which
// hears of it at the next look at the queue.
void LoseAudioDevice();

}  // namespace platform::sdl::testing
