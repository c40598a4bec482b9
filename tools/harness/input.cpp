/*
 * Hands one harness input to the headless platform as the window message for its kind. Only the
 * two key kinds pass on their value, and closing has a call of its own.
 */
#include "tools/harness/input.h"

#include "platform/headless/headless.h"

namespace harness {

void Post(const Input& input) {
    switch (input.kind) {
        case Input::Key:
            headless::PostInput(WM_KEYDOWN, input.value);
            return;
        case Input::SysKey:
            headless::PostInput(WM_SYSKEYDOWN, input.value, kAltKeyData);
            return;
        case Input::Focus:
            headless::PostInput(WM_SETFOCUS);
            return;
        case Input::Close:
            headless::PostClose();
            return;
        case Input::Frames:
            return;
    }
}

}  // namespace harness
