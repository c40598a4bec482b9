// What the SDL backend's files share.
#pragma once

namespace platform::sdl {
// Moves SDL's events into the message queue and keeps the picture up.
void Pump();
// Ends sound and video before SDL goes.
void ShutDownAudio();
void ShutDownVideo();
// Audio devices coming and going.
void AudioDeviceEvent(bool added, bool capture, unsigned which);
}  // namespace platform::sdl
