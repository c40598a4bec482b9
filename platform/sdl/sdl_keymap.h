// Keys as the game knows them: Windows virtual-key codes, from SDL's
// scancodes (the USB HID usage numbers) and game controller buttons.
#pragma once

namespace platform {
// 0 for a key the game has no code for.
int VirtualKeyFromScancode(int scancode);

// A gamepad button, numbered as SDL's game controller buttons, to the key it
// stands for: the D-pad is the arrows, the south button Space, the west
// button Shift, Start opens the help. 0 for the rest: no button quits.
int VirtualKeyFromGamepadButton(int button);
// Whether holding the button repeats it, as a held key does.
bool GamepadButtonRepeats(int button);
}  // namespace platform
