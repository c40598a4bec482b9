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
#include <string>
#include <thread>
#include <vector>

#include "tools/common/options.h"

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
    cli::Options cli("tw_x_send", "close WINDOW | tab WINDOW COUNT [PAUSE_MS]",
                     "Sends a window a close request from the window manager, or COUNT Tab presses.");
    std::vector<std::string> words;
    if (int status = cli.Parse(argc, argv, &words, 2, 4); status >= 0)
        return status;
    long long window = 0, count = 0, pause = 0;
    if (!cli::Options::ReadNumber(words[1], 0, 0xFFFFFFFFll, &window))
        return cli.Misuse("WINDOW " + cli::Options::NumberProblem(0, 0xFFFFFFFFll, words[1]));
    if (words[0] == "tab" && (words.size() < 3 || !cli::Options::ReadNumber(words[2], 0, 1000000, &count) ||
                              (words.size() == 4 && !cli::Options::ReadNumber(words[3], 0, 60000, &pause))))
        return cli.Misuse("tab takes WINDOW COUNT (0 to 1000000) [PAUSE_MS (0 to 60000)]");
    if (words[0] != "tab" && (words[0] != "close" || words.size() != 2))
        return cli.Misuse("close WINDOW or tab WINDOW COUNT [PAUSE_MS]");
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 1;
    bool sent = true;
    if (words[0] == "close") {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = static_cast<Window>(window);
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        sent = XSendEvent(display, static_cast<Window>(window), False, NoEventMask, &event) != 0;
    } else {
        KeyCode code = XKeysymToKeycode(display, XK_Tab);
        for (int i = 0; i < count && sent; ++i) {
            if (i > 0 && pause > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(pause));
            sent = SendKey(display, static_cast<Window>(window), code, true) &&
                   SendKey(display, static_cast<Window>(window), code, false);
            XFlush(display);
        }
    }
    XSync(display, False);
    XCloseDisplay(display);
    return sent ? 0 : 1;
}
