// The display objects behind the Direct3D 8 and D3DX8 declarations, as the
// backends and the headless controls see them.
#pragma once

#include "platform/compositor.h"
#include "platform/d3d8.h"

namespace platform {

enum ObjectKind { kDirect3D, kDevice, kSurface, kTexture, kSprite, kObjectKinds };

// Objects of a kind created and not yet released to zero.
int LiveCount(ObjectKind kind);

// The back buffer of the device created last, while that device lives.
const PixelBuffer* CurrentBackBuffer();
// Whether that device was created full screen.
bool CurrentDeviceFullScreen();

// On: every draw composed as it is made, the whole frame every time (what a
// frame composed only where it changed must equal). Off, as the game plays:
// only what changed since the last present (redraw.h).
void ComposeWholeFrames(bool on);
// The next composition covers the whole screen, as after a mode switch.
void ComposeWholeScreenNext();

}  // namespace platform
