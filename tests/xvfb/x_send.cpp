// Sends a window what the window manager or the keyboard would, straight to
// the window whatever has the focus:
//   x_send close WINDOW              the close box (WM_DELETE_WINDOW)
//   x_send tab WINDOW COUNT [MS]     COUNT Tabs pressed and released, MS apart
// xdotool's own key --window types through the keyboard whenever the window
// has the focus, and a Tab pressed there and released after the focus moved
// stays down and repeats.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

bool SendKey(Display* display, Window window, KeyCode code, bool down) {
    XEvent event = {};
    event.xkey.type = down ? KeyPress : KeyRelease;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.subwindow = None;
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = code;
    return XSendEvent(display, window, True, down ? KeyPressMask : KeyReleaseMask, &event) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 1;
    Window window = std::strtoul(argv[2], nullptr, 0);
    bool sent = true;
    if (std::strcmp(argv[1], "close") == 0) {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
    } else if (std::strcmp(argv[1], "tab") == 0 && argc >= 4) {
        int count = std::atoi(argv[3]);
        int pause = argc > 4 ? std::atoi(argv[4]) : 0;
        KeyCode code = XKeysymToKeycode(display, XK_Tab);
        for (int i = 0; i < count && sent; ++i) {
            if (i > 0 && pause > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(pause));
            sent = SendKey(display, window, code, true) && SendKey(display, window, code, false);
            XFlush(display);
        }
    } else {
        return 2;
    }
    XSync(display, False);
    XCloseDisplay(display);
    return sent ? 0 : 1;
}
