// The box runs in a child process: Xlib's locale and font set-up stay out
// of the game, and a box is one process to end. The child dies with the
// game (a kill -9 too) and holds none of its files or sockets.
#include "platform/sdl/sdl_box.h"

#include <csignal>

#include "platform/sdl/sdl_backend.h"

#if defined(TW_HAVE_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <errno.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#endif

namespace platform::sdl {
namespace {
// Pid of the child showing a box, 0 when there is none. ShowOwnBox writes it and EndBox may read
// it inside a signal handler, hence the type.
volatile sig_atomic_t boxProcess = 0;
}

// Kills the child outright; the waitpid in ShowOwnBox then returns and the game goes on from
// there.
void EndBox() {
#if defined(TW_HAVE_X11)
    pid_t box = static_cast<pid_t>(boxProcess);
    // Zero must not reach kill, where it would mean the game's whole process group.
    if (box > 0)
        kill(box, SIGKILL);
#endif
}

#if defined(TW_HAVE_X11)
namespace {

constexpr int kPadding = 12;  // as the layout reckons it
constexpr unsigned long kPaper = 0xE8E4DC, kDark = 0x202020, kLight = 0xF8F6F2;

// What RunBox sets up and Draw and OnButton read. It exists only in the child, so the display,
// font and window are released by the process ending.
struct Box {
    Display* display = nullptr;
    Window window = 0;
    XFontSet font = nullptr;
    GC gc = nullptr;
    int ascent = 0, lineHeight = 0;
    std::vector<std::string> lines;
    // Place is in screen coordinates, while the button's position below is relative to the window.
    ScreenArea place;
    int buttonX = 0, buttonY = 0, buttonWidth = 0, buttonHeight = 0;
    bool pressed = false;
    unsigned long background = 0, ink = 0, button = 0;  // as the screen's pixels name them
};

// A colour of ours as a pixel of the screen, which may have few colours.
unsigned long Pixel(Display* display, unsigned long rgb, bool light) {
    XColor colour = {};
    // Spreads 8 bits over X's 16: 0xE8 * 257 is 0xE8E8, and 0xFF becomes full 0xFFFF.
    colour.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257);
    colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257);
    colour.blue = static_cast<unsigned short>((rgb & 0xFF) * 257);
    int screen = DefaultScreen(display);
    if (XAllocColor(display, DefaultColormap(display, screen), &colour))
        return colour.pixel;
    // With no colour cell to be had, paper and button turn white and ink black, so the text still
    // stands out.
    return light ? WhitePixel(display, screen) : BlackPixel(display, screen);
}

int Measure(XFontSet font, const std::string& text) {
    return Xutf8TextEscapement(font, text.c_str(), static_cast<int>(text.size()));
}

// Repaints the whole window from the box's state, so the event loop can call it after any change
// without tracking what was damaged.
void Draw(Box& box) {
    XSetForeground(box.display, box.gc, box.background);
    XFillRectangle(box.display, box.window, box.gc, 0, 0, box.place.width, box.place.height);
    XSetForeground(box.display, box.gc, box.ink);
    // Xutf8DrawString places text by its baseline, so the first line starts one ascent below the
    // padding.
    int y = kPadding + box.ascent;
    for (const std::string& line : box.lines) {
        if (y > box.buttonY - kPadding / 2)
            break;  // a text taller than the screen shows what fits above the button
        Xutf8DrawString(box.display, box.window, box.font, box.gc, kPadding, y, line.c_str(),
                        static_cast<int>(line.size()));
        y += box.lineHeight;
    }
    // While held down the button takes the paper's colour and only its outline remains.
    XSetForeground(box.display, box.gc, box.pressed ? box.background : box.button);
    XFillRectangle(box.display, box.window, box.gc, box.buttonX, box.buttonY, box.buttonWidth,
                   box.buttonHeight);
    XSetForeground(box.display, box.gc, box.ink);
    // XDrawRectangle covers one pixel more than the width and height it is given; less one, the
    // outline stays inside the filled button.
    XDrawRectangle(box.display, box.window, box.gc, box.buttonX, box.buttonY, box.buttonWidth - 1,
                   box.buttonHeight - 1);
    const std::string ok = "OK";
    Xutf8DrawString(box.display, box.window, box.font, box.gc,
                    box.buttonX + (box.buttonWidth - Measure(box.font, ok)) / 2,
                    box.buttonY + (box.buttonHeight - box.lineHeight) / 2 + box.ascent, ok.c_str(), 2);
    // Sends the drawing now instead of leaving it until the event loop next waits.
    XFlush(box.display);
}

// Right and bottom edges are outside: a button at 100 that is 80 wide takes x from 100 to 179.
bool OnButton(const Box& box, int x, int y) {
    return x >= box.buttonX && x < box.buttonX + box.buttonWidth && y >= box.buttonY &&
           y < box.buttonY + box.buttonHeight;
}

// Sets a property holding a single atom. Xlib expects format 32 data as longs, which an Atom is,
// so its address can be passed directly.
void SetAtom(Display* display, Window window, const char* property, const char* value) {
    Atom atom = XInternAtom(display, value, False);
    XChangeProperty(display, window, XInternAtom(display, property, False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&atom), 1);
}

// The child's whole life: 0 once the box was closed by the user.
int RunBox(const std::string& caption, const std::string& text, const ScreenArea& screen, Window owner) {
    // The font set takes its character sets from the locale, so this must come before
    // XCreateFontSet. A locale that is missing, unknown to X or not UTF-8 gives way to C.UTF-8,
    // for character handling only.
    if (std::setlocale(LC_ALL, "") == nullptr || !XSupportsLocale() ||
        std::strstr(std::setlocale(LC_CTYPE, nullptr), "UTF-8") == nullptr)
        std::setlocale(LC_CTYPE, "C.UTF-8");
    Box box;
    box.display = XOpenDisplay(nullptr);
    if (box.display == nullptr)
        return 3;
    char** missing = nullptr;
    int missingCount = 0;
    char* fallback = nullptr;
    // Each pattern list is tried in turn until one yields a font set; the list of missing
    // character sets is freed on every try, successful or not.
    for (const char* name :
         {"-*-*-medium-r-normal--*-120-*-*-*-*-*-*,-*-*-*-*-*--*-120-*-*-*-*-*-*,fixed", "fixed"}) {
        box.font = XCreateFontSet(box.display, name, &missing, &missingCount, &fallback);
        if (missing != nullptr)
            XFreeStringList(missing);
        if (box.font != nullptr)
            break;
    }
    if (box.font == nullptr)
        return 3;
    XFontSetExtents* extents = XExtentsOfFontSet(box.font);
    // The extent's y is negative above the baseline. With y -11 and height 14, ascent is 11 and
    // lineHeight 16, two pixels being added between lines.
    box.ascent = -extents->max_logical_extent.y;
    box.lineHeight = extents->max_logical_extent.height + 2;

    XFontSet font = box.font;
    box.lines =
        WrapText(text, TextWidthOn(screen), [font](const std::string& s) { return Measure(font, s); });
    int textWidth = 0;
    for (const std::string& line : box.lines) {
        // WrapText leaves spaces hanging at line ends, and they must not widen the box. A line of
        // spaces alone finds npos, which plus 1 is 0, and measures as empty.
        std::string shown = line.substr(0, line.find_last_not_of(' ') + 1);
        textWidth = std::max(textWidth, Measure(box.font, shown));
    }
    box.buttonWidth = std::max(80, Measure(box.font, "OK") + 24);
    box.buttonHeight = box.lineHeight + 12;
    int width = std::max(textWidth, box.buttonWidth) + 2 * kPadding;
    // Three lines of 16 with a button of 28 give 12 + 48 + 12 + 28 + 12 = 112.
    int height = kPadding + static_cast<int>(box.lines.size()) * box.lineHeight + kPadding +
                 box.buttonHeight + kPadding;
    box.place = PlaceBox(width, height, screen);
    // The button is laid out from the placed size, not the wanted one, because PlaceBox may have
    // shrunk the box. At a height of 112 it sits at 112 - 12 - 28 = 72; Draw then stops at
    // baselines beyond 66.
    box.buttonX = (box.place.width - box.buttonWidth) / 2;
    box.buttonY = box.place.height - kPadding - box.buttonHeight;

    box.background = Pixel(box.display, kPaper, true);
    box.ink = Pixel(box.display, kDark, false);
    box.button = Pixel(box.display, kLight, true);
    int number = DefaultScreen(box.display);
    box.window = XCreateSimpleWindow(box.display, RootWindow(box.display, number), box.place.x, box.place.y,
                                     box.place.width, box.place.height, 0, box.ink, box.background);
    XSizeHints* size = XAllocSizeHints();
    // Equal minimum and maximum sizes ask the window manager for a fixed size, which the layout
    // relies on: nothing here recomputes it after a resize.
    size->flags = USPosition | USSize | PPosition | PSize | PMinSize | PMaxSize;
    size->x = box.place.x;
    size->y = box.place.y;
    size->width = size->min_width = size->max_width = box.place.width;
    size->height = size->min_height = size->max_height = box.place.height;
    XClassHint* names = XAllocClassHint();
    names->res_name = const_cast<char*>("tumblewick-box");
    names->res_class = const_cast<char*>("Tumblewick");
    Xutf8SetWMProperties(box.display, box.window, caption.c_str(), caption.c_str(), nullptr, 0, size, nullptr,
                         names);
    XFree(size);
    XFree(names);
    // The caption again as plain UTF-8, for window managers that read this property before the
    // older one.
    XChangeProperty(box.display, box.window, XInternAtom(box.display, "_NET_WM_NAME", False),
                    XInternAtom(box.display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(caption.c_str()),
                    static_cast<int>(caption.size()));
    SetAtom(box.display, box.window, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG");
    SetAtom(box.display, box.window, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE");
    if (owner != 0)
        XSetTransientForHint(box.display, box.window, owner);
    // Asks for the title bar's close button to arrive as a ClientMessage, checked in the loop
    // below, instead of the connection being cut.
    Atom close = XInternAtom(box.display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(box.display, box.window, &close, 1);
    // Selected before mapping, or the first MapNotify and Expose could be missed and the box stay
    // blank.
    XSelectInput(box.display, box.window,
                 ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                     StructureNotifyMask);
    box.gc = XCreateGC(box.display, box.window, 0, nullptr);
    XMapRaised(box.display, box.window);

    // The closing key last pressed in this box; NoSymbol until then, so a release whose press went
    // to another window is ignored.
    KeySym armedKey = NoSymbol;
    for (;;) {
        XEvent event;
        XNextEvent(box.display, &event);
        switch (event.type) {
            case Expose:
                // Count tells how many Expose events still follow; one full repaint at the last is
                // enough.
                if (event.xexpose.count == 0)
                    Draw(box);
                break;
            case MapNotify:
                // Some window managers place a new dialog by rules of their own.
                XMoveWindow(box.display, box.window, box.place.x, box.place.y);
                // Focus waits for MapNotify because X answers with an error when the window is not
                // yet viewable.
                XSetInputFocus(box.display, box.window, RevertToParent, CurrentTime);
                break;
            case KeyPress: {
                // A key closes the box once let go, so that the key that closed
                // one box (or a key held since before) never closes the next.
                KeySym key = XLookupKeysym(&event.xkey, 0);
                if (key == XK_Return || key == XK_KP_Enter || key == XK_space || key == XK_Escape)
                    armedKey = key;
                break;
            }
            case KeyRelease:
                if (armedKey != NoSymbol && XLookupKeysym(&event.xkey, 0) == armedKey)
                    return 0;
                break;
            case ButtonPress:
                box.pressed = OnButton(box, event.xbutton.x, event.xbutton.y);
                Draw(box);
                break;
            case ButtonRelease:
                // Press and release must both fall on the button, so dragging off it before
                // letting go cancels the click.
                if (box.pressed && OnButton(box, event.xbutton.x, event.xbutton.y))
                    return 0;
                box.pressed = false;
                Draw(box);
                break;
            case ClientMessage:
                if (static_cast<Atom>(event.xclient.data.l[0]) == close)
                    return 0;
                break;
            case DestroyNotify:
                return 0;
            default:
                break;
        }
    }
}

}  // namespace

bool ShowOwnBox(const std::string& caption, const std::string& text, const ScreenArea& screen,
                unsigned long owner) {
    // Taken before the fork, so the child has the game's pid to compare its parent with.
    pid_t game = getpid();
    pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // Must precede the parent check: a game that dies after this call takes the child along,
        // and one that died before it shows as a changed parent.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != game)
            _exit(1);  // the game went while we were being made
        // A fork inherits the game's handlers; the defaults are restored so that these signals
        // simply end the child.
        for (int s : {SIGTERM, SIGINT, SIGALRM}) signal(s, SIG_DFL);
        alarm(0);
        // The game's sockets and its own display connection are not ours to hold.
        close_range(3, ~0U, 0);
        // _exit skips the exit handlers and buffered output copied from the game. RunBox comes
        // after the closing of descriptors, since it opens a display connection of its own.
        _exit(RunBox(caption, text, screen, static_cast<Window>(owner)));
    }
    // Stored before the check below: a signal arriving earlier is seen by EndSignalled, a later
    // one finds the pid through EndBox.
    boxProcess = child;
    if (EndSignalled())
        kill(child, SIGKILL);  // the signal came while the box was being made
    int status = 0;
    // Holds the game here until the child is gone. A signal may interrupt the wait, which then
    // resumes so that the child is still reaped.
    while (waitpid(child, &status, 0) == -1 && errno == EINTR) {
    }
    // Once reaped, the pid may be given to another process, so EndBox must no longer see it.
    boxProcess = 0;
    return true;
}

#else

// Without X11 no child is made and boxProcess is not used; false tells the caller that nothing was
// shown.
bool ShowOwnBox(const std::string&, const std::string&, const ScreenArea&, unsigned long) {
    return false;
}

#endif

}  // namespace platform::sdl
