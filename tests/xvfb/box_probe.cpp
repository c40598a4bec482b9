// One box as the game shows it, for the real-window tests: over a shown
// window when TW_BOX_OVER_WINDOW is set, with TW_BOX_TEXT as its text.
#include <cstdlib>

#include "platform/win32.h"

namespace {
LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    HWND window = nullptr;
    if (std::getenv("TW_BOX_OVER_WINDOW") != nullptr) {
        WNDCLASSEXA windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = "Probe";
        RegisterClassExA(&windowClass);
        window = CreateWindowExA(0, "Probe", "Probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 648, 514,
                                 nullptr, nullptr, instance, nullptr);
    }
    const char* text = std::getenv("TW_BOX_TEXT");
    MessageBoxA(window, text != nullptr ? text : "", "Tumblewick", MB_OK);
    return 0;
}
