// Keys as the game knows them: Windows virtual-key codes, from the USB HID
// usage numbers that SDL uses as scancodes.
#pragma once

namespace platform {
// 0 for a key the game has no code for.
int VirtualKeyFromScancode(int scancode);
}  // namespace platform
