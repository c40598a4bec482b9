// One question SDL cannot answer: is there a window manager to make a
// window full screen? A bare X server (Xvfb, a kiosk) has none.
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_box.h"

#if defined(TW_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace platform::sdl {

// Gives true, which leaves full screen to SDL, wherever the question does not arise: a build
// without X11, another video driver, or a window SDL can tell nothing about. Only on X11 can the
// answer be false, and there it rests on one property of the root window.
bool WindowManagerCanGoFullScreen(SDL_Window* window) {
#if defined(TW_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL compares this version with its own before it fills the struct, so it has to be set ahead
    // of the call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return true;
    Display* display = info.info.x11.display;
    // True asks only for an atom that already exists. None means no client has named this property
    // on the server, so no window manager has announced itself and there is nothing to read.
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Asks for one item of type WINDOW. A missing property comes back with type None, and one of
    // another type with a count of 0; the server may still hand over a buffer then, so it is freed
    // whatever the outcome.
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

#if defined(TW_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
namespace {
// A window destroyed under the game (another program's XDestroyWindow) is
// the user closing it: the errors that follow from calls on it are expected,
// never a reason to end the game in the display library's exit.
::Window watched = 0;
bool gone = false;
// The handler that was in place before ours; errors that do not concern a lost window go on to it.
XErrorHandler before = nullptr;

// Xlib's default handler ends the process, so this one stands in front of it. The first error
// naming the watched window sets the flag, and from then on every error is swallowed, because
// later calls can fail on other resources too.
int OnXError(Display* display, XErrorEvent* error) {
    if (watched != 0 && error->resourceid == watched)
        gone = true;
    if (gone)
        return 0;
    return before != nullptr ? before(display, error) : 0;
}
}  // namespace
#endif

// Starts afresh for a new window and forgets that an earlier one was lost. A window without an X11
// id leaves nothing watched, so neither the error handler nor the event check can then set the
// flag.
void WatchWindow(SDL_Window* window) {
#if defined(TW_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    watched = static_cast<::Window>(X11WindowOf(window));
    gone = false;
    if (watched == 0)
        return;
    // On a second call the handler found in place is our own. Keeping it as the one to pass errors
    // to would make OnXError call itself without end.
    XErrorHandler current = XSetErrorHandler(&OnXError);
    if (current != &OnXError)
        before = current;
    // SDL keeps these native messages off by default; without this the queue would carry no
    // DestroyNotify for WindowGoneEvent to see.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#else
    (void)window;
#endif
}

bool WindowGoneEvent(const SDL_SysWMmsg* message) {
#if defined(TW_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    // The subsystem and then the event type are tested first because they say which member of each
    // union holds data. The result is the lasting flag, not a verdict on this message: once the
    // window is lost, any later message gives true as well.
    if (message != nullptr && message->subsystem == SDL_SYSWM_X11 && watched != 0 &&
        message->msg.x11.event.type == DestroyNotify &&
        message->msg.x11.event.xdestroywindow.window == watched)
        gone = true;
#else
    (void)message;
#endif
    return WindowGone();
}

bool WindowGone() {
#if defined(TW_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    return gone;
#else
    return false;
#endif
}

// Lets the X server draw the text into an off-screen bitmap and copies that back as pixels. The
// output is written only once the image has arrived, so a false return leaves it as it was.
bool DrawTextLines(SDL_Window* window, const std::string& text, int width, TextPicture* out) {
#if defined(TW_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || width <= 0 || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    static XFontStruct* font = nullptr;  // loaded once, kept to the end
    // Asks first for an upright 12-point Latin-1 font of any family, then for the server's usual
    // "fixed" alias. If both fail the pointer stays null and the next call tries again.
    if (font == nullptr)
        font = XLoadQueryFont(display, "-*-*-medium-r-normal--*-120-*-*-*-*-iso8859-1");
    if (font == nullptr)
        font = XLoadQueryFont(display, "fixed");
    if (font == nullptr)
        return false;
    // The core font speaks Latin-1; the status is our own words and numbers.
    std::string latin;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            latin += static_cast<char>(c);
        } else if ((c >> 5) == 6 && i + 1 < text.size()) {
            // A two-byte UTF-8 sequence: five bits from the lead, six from the next byte. For C3
            // A9 that is 3 << 6 | 0x29 = 0xE9, which Latin-1 has; a code of 0x100 or more becomes
            // a question mark.
            unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            latin += code < 0x100 ? static_cast<char>(code) : '?';
            ++i;
        } else if (c >= 0xC0) {
            // The lead byte of a longer sequence gives one question mark, and its following bytes,
            // 0x80 to 0xBF, match no branch and vanish. A three-byte character thus takes one
            // place, not three.
            latin += '?';
        }
    }
    auto measure = [](const std::string& s) {
        return XTextWidth(font, s.c_str(), static_cast<int>(s.size()));
    };
    std::vector<std::string> lines = WrapText(latin, width, measure);
    int lineHeight = font->ascent + font->descent;
    // Starts at 1 because X refuses a pixmap of zero width, as blank text would ask for. A line
    // still wider than the limit is cut off at it.
    int widest = 1;
    for (const std::string& line : lines) widest = std::max(widest, std::min(width, measure(line)));
    int height = lineHeight * static_cast<int>(lines.size());
    Pixmap pixmap = XCreatePixmap(display, DefaultRootWindow(display), widest, height, 1);
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XSetFont(display, gc, font->fid);
    // A new pixmap holds undefined bits, so it is cleared to 0 before the text is drawn in 1.
    XSetForeground(display, gc, 0);
    XFillRectangle(display, pixmap, gc, 0, 0, widest, height);
    XSetForeground(display, gc, 1);
    // X places text by its baseline, hence the ascent. With an ascent of 11 and a descent of 3 the
    // baselines lie at 11, 25 and 39.
    for (size_t i = 0; i < lines.size(); ++i)
        XDrawString(display, pixmap, gc, 0, static_cast<int>(i) * lineHeight + font->ascent, lines[i].c_str(),
                    static_cast<int>(lines[i].size()));
    // The image is a copy on our side, so the pixmap can go before its pixels are read.
    XImage* image = XGetImage(display, pixmap, 0, 0, widest, height, 1, XYPixmap);
    XFreeGC(display, gc);
    XFreePixmap(display, pixmap);
    if (image == nullptr)
        return false;
    out->width = widest;
    out->height = height;
    out->pixels.assign(static_cast<size_t>(widest) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < widest; ++x)
            if (XGetPixel(image, x, y) != 0)
                out->pixels[static_cast<size_t>(y) * widest + x] = 0xFFFFFFFFu;
    XDestroyImage(image);
    return true;
#else
    (void)window;
    (void)text;
    (void)width;
    (void)out;
    return false;
#endif
}

// No X window has the id 0, so it can stand for "none"; WatchWindow relies on that.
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
