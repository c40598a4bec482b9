// The four steps of the display set-up that report a failure of their own:
// the names a test or a replay plans a refusal by.
#pragma once

namespace platform {

enum class SetupStep {
    CreateD3DObject,   // Direct3DCreate8 returns null
    CheckDisplayMode,  // CheckDeviceType fails
    CreateD3DDevice,   // CreateDevice fails
    LoadImages,        // one picture load fails: the one the plan names
};
constexpr int kSetupSteps = 4;

}  // namespace platform
