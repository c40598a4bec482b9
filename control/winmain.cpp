#include "control/frame_keys.h"
#include "control/game_state.h"
#include "platform/d3dx8.h"
#include "platform/settings.h"

namespace {
constexpr int kSmallIcon = 140;
}

void RegisterWindowClass(HINSTANCE instance) {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszMenuName = nullptr;
    // CreateMainWindow finds the class by this exact name, so the two strings must change
    // together.
    windowClass.lpszClassName = "Tumblewick";
    windowClass.hIconSm = LoadIconA(instance, MAKEINTRESOURCE(kSmallIcon));
    RegisterClassExA(&windowClass);
}

void CreateMainWindow(HINSTANCE instance) {
    // 648 x 514 outside gives a 640 x 480 drawing area inside the frame.
    mainWindow = CreateWindowExA(0, "Tumblewick", "Tumblewick", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                                 648, 514, nullptr, nullptr, instance, nullptr);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    RegisterWindowClass(instance);
    CreateMainWindow(instance);

    // The player's last display, remembered by the platform (or the one a resumed
    // game was left in); tests and tools start in full screen.
    windowed = platform::StartsInWindow() ? 1 : 0;
    NewGame();

    renderer.SetWindow(mainWindow);
    HRESULT result = renderer.GetContext().Init(windowed);
    if (result == 0) {
        ShowWindow(mainWindow, SW_SHOWDEFAULT);
        UpdateWindow(mainWindow);
        if (!windowed)
            ShowCursor(FALSE);
        RunLoop();
    } else {
        DXTraceA(__FILE__, __LINE__, result, renderer.GetContext().GetErrorText(), TRUE);
        return 1;  // a game that never came up has failed, whatever its boxes said
    }
    return 0;
}
