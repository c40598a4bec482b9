// One question SDL cannot answer: is there a window manager to make a
// window full screen? A bare X server (Xvfb, a kiosk) has none.
#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/sdl/sdl_backend.h"

#if defined(TW_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace platform::sdl {

bool WindowManagerCanGoFullScreen(SDL_Window* window) {
#if defined(TW_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return true;
    Display* display = info.info.x11.display;
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                    &format, &count, &after, &data);
    bool present = status == Success && type == XA_WINDOW && count == 1;
    if (data != nullptr)
        XFree(data);
    return present;
#else
    (void)window;
    return true;
#endif
}

unsigned long X11WindowOf(SDL_Window* window) {
#if defined(TW_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return static_cast<unsigned long>(info.info.x11.window);
#else
    (void)window;
    return 0;
#endif
}

}  // namespace platform::sdl
