#include "platform/window_system.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "platform/backend.h"
#include "platform/media.h"
#include "platform/program.h"
#include "platform/text.h"
#include "platform/unsupported.h"

namespace platform {
namespace {

struct Queued {
    MSG message;
    bool toMainWindow;  // resolved when taken, so input may be scripted before the window exists
    bool first;         // goes ahead of everything else waiting
};

std::map<std::string, WNDCLASSEXA> classes;
std::vector<std::unique_ptr<Window>> windows;  // never shrinks before a reset: handles stay unique
// Whether a message asks for the game to end: a close, a destroy, or the
// keys that quit (Escape) or close (Alt+F4). These are never turned away.
bool EndsTheGame(const MSG& message) {
    switch (message.message) {
        case WM_CLOSE:
        case WM_DESTROY:
        case WM_QUIT:
            return true;
        case WM_KEYDOWN:
            return message.wParam == VK_ESCAPE;
        case WM_SYSKEYDOWN:
            return message.wParam == VK_F4;
        default:
            return false;
    }
}

// Only a key going down has work behind it; releases cost nothing to handle.
bool IsKeyDown(UINT message) {
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
}

// A fixed ring, so that messages coming and going allocate nothing. Keys
// going down that wait are bounded far below its size: a Tab rebuilds the
// display (about 50 ms measured under Xvfb), so a close behind 200 Tabs is
// honoured within about 10 s, and within 15 s until a Tab takes 75 ms. A burst
// of 200 Tabs is kept whole and ends in the mode it started from. Nobody types
// that far ahead: the game takes any other key in well under a frame, and a
// key held through the longest cue (3.3 s) repeats about 100 times. Further
// keys are dropped and counted. A request to end the game always finds a place.
class MessageQueue {
public:
    static constexpr size_t kCapacity = 4096;
    static constexpr size_t kMaxWaitingKeys = 200;
    void Push(const Queued& entry) {
        bool key = IsKeyDown(entry.message.message);
        if (EndsTheGame(entry.message)) {
            if (count == kCapacity && !DropNewestThatMayGo())
                return;  // every place holds a request to end: the game ends all the same
        } else if (count == kCapacity || (key && keys == kMaxWaitingKeys)) {
            ++dropped;
            return;
        }
        if (key)
            ++keys;
        if (!entry.first) {
            entries[(first + count++) % kCapacity] = entry;
            return;
        }
        // Behind the other requests of its kind, ahead of the rest.
        size_t at = 0;
        while (at < count && At(at).first) ++at;
        first = (first + kCapacity - 1) % kCapacity;
        ++count;
        for (size_t k = 0; k < at; ++k) At(k) = At(k + 1);
        At(at) = entry;
    }
    size_t Size() const { return count; }
    Queued& At(size_t i) { return entries[(first + i) % kCapacity]; }
    void Erase(size_t i) {
        if (IsKeyDown(At(i).message.message))
            --keys;
        if (i == 0) {
            first = (first + 1) % kCapacity;
            --count;
            return;
        }
        for (size_t k = i; k + 1 < count; ++k) At(k) = At(k + 1);
        --count;
    }
    void Clear() { first = count = keys = dropped = 0; }
    bool Empty() const { return count == 0; }
    size_t Dropped() const { return dropped; }

private:
    bool DropNewestThatMayGo() {
        for (size_t i = count; i-- > 0;)
            if (!EndsTheGame(At(i).message)) {
                Erase(i);
                ++dropped;
                return true;
            }
        return false;
    }
    Queued entries[kCapacity];
    size_t first = 0;
    size_t count = 0;
    size_t keys = 0;
    size_t dropped = 0;
};

MessageQueue queue;
bool quitPosted = false;
int quitCode = 0;
int cursorCount = 0;

// Icons: handles point into this table; the entry holds the resource number.
constexpr int kMaxIcons = 16;
int iconIds[kMaxIcons];
int iconCount = 0;
// Handles of things that have no state: the address is all there is to them.
int whiteBrush;
int programInstance;
int arrowCursor;

bool Matches(const MSG& message, HWND window, UINT filterMin, UINT filterMax) {
    if (window != nullptr && message.hwnd != window)
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return message.message >= filterMin && message.message <= filterMax;
}

bool TakeQueued(MSG* out, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    for (size_t i = 0; i < queue.Size(); ++i) {
        MSG message = queue.At(i).message;
        if (queue.At(i).toMainWindow)
            message.hwnd = MainWindow();
        if (!Matches(message, window, filterMin, filterMax))
            continue;
        if (out != nullptr)
            *out = message;
        if (removeFlags & PM_REMOVE)
            queue.Erase(i);
        return true;
    }
    return false;
}

// Windows keeps the quit request apart and hands it out once nothing else waits.
bool TakeQuit(MSG* out, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!quitPosted)
        return false;
    if (!(filterMin == 0 && filterMax == 0) && (WM_QUIT < filterMin || WM_QUIT > filterMax))
        return false;
    if (out != nullptr) {
        *out = MSG{};
        out->message = WM_QUIT;
        out->wParam = static_cast<WPARAM>(quitCode);
        out->time = static_cast<DWORD>(backend::Milliseconds());
    }
    if (removeFlags & PM_REMOVE)
        quitPosted = false;
    return true;
}

}  // namespace

int IconResource(HICON icon) {
    for (int i = 0; i < iconCount; ++i)
        if (icon == reinterpret_cast<HICON>(&iconIds[i]))
            return iconIds[i];
    return 0;
}

Window* FindWindowRecord(HWND window) {
    if (window == nullptr)
        return nullptr;
    for (auto& record : windows)
        if (HandleOf(*record) == window)
            return record->destroyed ? nullptr : record.get();
    return nullptr;
}

HWND MainWindow() {
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (!(*it)->destroyed)
            return HandleOf(**it);
    return nullptr;
}

Window* LastWindowRecord() {
    return windows.empty() ? nullptr : windows.back().get();
}

HWND HandleOf(const Window& window) {
    return reinterpret_cast<HWND>(const_cast<Window*>(&window));
}

LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* record = FindWindowRecord(window);
    if (record == nullptr || record->procedure == nullptr)
        return 0;
    return record->procedure(window, message, wParam, lParam);
}

void PostToQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    PostToQueue(window, message, wParam, lParam, false);
}

void PostEndRequest(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    PostToQueue(window, message, wParam, lParam, true);
}

void PostToQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool ahead) {
    Queued entry{};
    entry.first = ahead;
    entry.message.hwnd = window;
    entry.message.message = message;
    entry.message.wParam = wParam;
    entry.message.lParam = lParam;
    entry.message.time = static_cast<DWORD>(backend::Milliseconds());
    entry.toMainWindow = window == nullptr;
    queue.Push(entry);
}

bool QueueEmpty() {
    return queue.Empty() && !quitPosted;
}

size_t DroppedMessages() {
    return queue.Dropped();
}

void ResetWindowSystem() {
    classes.clear();
    windows.clear();
    queue.Clear();
    quitPosted = false;
    quitCode = 0;
    cursorCount = 0;
}

[[noreturn]] void Unsupported(const char* file, int line, const char* what) {
    std::fprintf(stderr, "%s:%d: not supported by this platform layer: %s\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}

}  // namespace platform

using namespace platform;

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
        IS_INTRESOURCE(windowClass->lpszClassName))
        return 0;
    std::string name = Utf8FromWindows1252(windowClass->lpszClassName);
    if (classes.count(name) != 0)
        return 0;  // already registered, as Windows answers
    classes[name] = *windowClass;
    return static_cast<ATOM>(0xC000 + classes.size());
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    if (!IS_INTRESOURCE(name))
        return nullptr;  // icons by name: the game has none
    int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
    if (instance == nullptr) {
        if (name != IDI_APPLICATION)
            return nullptr;
        id = 0;
    } else {
        ResourceBytes bytes{};
        if (!LookUpResource(kResourceIcon, id, &bytes))
            return nullptr;
    }
    for (int i = 0; i < iconCount; ++i)
        if (iconIds[i] == id)
            return reinterpret_cast<HICON>(&iconIds[i]);
    if (iconCount == kMaxIcons)
        return nullptr;
    iconIds[iconCount] = id;
    return reinterpret_cast<HICON>(&iconIds[iconCount++]);
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    // The arrow is the only pointer there is.
    if (instance != nullptr || name != IDC_ARROW)
        return nullptr;
    return reinterpret_cast<HCURSOR>(&arrowCursor);
}

HGDIOBJ GetStockObject(int object) {
    return object == WHITE_BRUSH ? &whiteBrush : nullptr;
}

HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE, void*) {
    if (className == nullptr || IS_INTRESOURCE(className))
        return nullptr;
    if (parent != nullptr || menu != nullptr)
        TW_UNSUPPORTED("child windows and menus");
    auto found = classes.find(Utf8FromWindows1252(className));
    if (found == classes.end())
        return nullptr;

    auto record = std::make_unique<Window>();
    record->procedure = found->second.lpfnWndProc;
    record->className = found->first;
    record->caption = Utf8FromWindows1252(windowName);
    record->style = style;
    record->x = x;
    record->y = y;
    record->width = width;
    record->height = height;
    record->smallIcon = found->second.hIconSm;
    windows.push_back(std::move(record));
    Window& window = *windows.back();
    HWND handle = HandleOf(window);

    backend::WindowCreated(window);
    if (SendToWindow(handle, WM_CREATE) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    if (style & WS_VISIBLE) {
        window.visible = true;
        backend::WindowShown(window, backend::kShownAtCreation);
    }
    return handle;
}

BOOL DestroyWindow(HWND handle) {
    Window* window = FindWindowRecord(handle);
    if (window == nullptr)
        return FALSE;
    SendToWindow(handle, WM_DESTROY);
    window->destroyed = true;
    window->visible = false;
    backend::WindowDestroyed(*window);
    return TRUE;
}

BOOL ShowWindow(HWND handle, int command) {
    Window* window = FindWindowRecord(handle);
    if (window == nullptr)
        return FALSE;
    BOOL wasVisible = window->visible ? TRUE : FALSE;
    switch (command) {
        case SW_HIDE:
            window->visible = false;
            break;
        case SW_SHOWMINIMIZED:
            window->visible = true;
            window->minimized = true;
            break;
        case SW_SHOWDEFAULT:
            window->visible = true;
            window->minimized = false;
            break;
        default:
            TW_UNSUPPORTED("ShowWindow command");
    }
    backend::WindowShown(*window, command);
    return wasVisible;
}

BOOL UpdateWindow(HWND handle) {
    Window* window = FindWindowRecord(handle);
    if (window == nullptr)
        return FALSE;
    backend::WindowUpdated(*window);
    SendToWindow(handle, WM_PAINT);
    return TRUE;
}

BOOL SetWindowTextA(HWND handle, LPCSTR text) {
    Window* window = FindWindowRecord(handle);
    if (window == nullptr)
        return FALSE;
    window->caption = Utf8FromWindows1252(text != nullptr ? text : "");
    backend::WindowRetitled(*window);
    return TRUE;
}

int ShowCursor(BOOL show) {
    cursorCount += show ? 1 : -1;
    backend::CursorShown(show, cursorCount);
    return cursorCount;
}

BOOL PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (removeFlags & ~PM_REMOVE)
        TW_UNSUPPORTED("PeekMessageA flags");
    backend::PumpEvents();
    if (TakeQueued(message, window, filterMin, filterMax, removeFlags))
        return TRUE;
    if (TakeQuit(message, filterMin, filterMax, removeFlags))
        return TRUE;
    backend::Idle();
    if (TakeQueued(message, window, filterMin, filterMax, removeFlags))
        return TRUE;
    return TakeQuit(message, filterMin, filterMax, removeFlags) ? TRUE : FALSE;
}

// Character messages are not used by the game; there is nothing to translate into.
BOOL TranslateMessage(const MSG*) {
    return FALSE;
}

LRESULT DispatchMessageA(const MSG* message) {
    if (message == nullptr)
        return 0;
    return SendToWindow(message->hwnd, message->message, message->wParam, message->lParam);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_SYSKEYDOWN:
            // Alt+F4 asks the window to close; every other Alt key is nobody's.
            if (wParam == VK_F4)
                SendToWindow(window, WM_CLOSE);
            return 0;
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        default:
            return 0;
    }
}

void PostQuitMessage(int exitCode) {
    quitPosted = true;
    quitCode = exitCode;
}

// Nothing is ever waiting to be painted: frames are presented, not painted.
BOOL ValidateRect(HWND window, const RECT*) {
    return FindWindowRecord(window) != nullptr ? TRUE : FALSE;
}

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    if (type != MB_OK)
        TW_UNSUPPORTED("message boxes other than MB_OK");
    backend::ShowBox(Utf8FromWindows1252(caption != nullptr ? caption : "Error"), Utf8FromWindows1252(text));
    return 1;  // IDOK
}

void Sleep(DWORD milliseconds) {
    if (FastForward())
        return;
    backend::Pause(milliseconds);
}

HINSTANCE GetModuleHandleA(LPCSTR name) {
    if (name != nullptr)
        return nullptr;  // only the program itself is known
    return reinterpret_cast<HINSTANCE>(&programInstance);
}
