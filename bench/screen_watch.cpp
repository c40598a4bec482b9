// Start-up as a player sees it: starts a program and watches the middle of
// the X screen until it stops being black, then ends the program.
//   screen_watch PROGRAM [ARGS...]
// prints "first_frame_ms <ms> pixel <0xRRGGBB>". The screen must be black at
// the start (Xvfb -br, nothing mapped) and the program must cover the middle
// with its first frame, as a full-screen window does.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/options.h"

namespace {

double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

unsigned long PixelAt(Display* display, Window root, int x, int y) {
    XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0;
    unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

}  // namespace

int main(int argc, char** argv) {
    cli::Options cli(
        "screen_watch", "PROGRAM [ARGS...]",
        "Runs PROGRAM and prints how long after its start the middle of the screen first changes.");
    cli.StopAtOperand().Epilogue("Exit status: 0 when the screen changed, else not 0.");
    std::vector<std::string> operands;
    if (int status = cli.Parse(argc, argv, &operands, 1); status >= 0)
        return status;
    int first = argc - static_cast<int>(operands.size());  // where PROGRAM stands in argv
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "screen_watch: no display\n");
        return 2;
    }
    Window root = DefaultRootWindow(display);
    int x = DisplayWidth(display, DefaultScreen(display)) / 2;
    int y = DisplayHeight(display, DefaultScreen(display)) / 2;
    if (PixelAt(display, root, x, y) != 0) {
        std::fprintf(stderr, "screen_watch: the screen is not black to begin with\n");
        return 2;
    }
    double start = Now();
    pid_t child = fork();
    if (child == 0) {
        execvp(argv[first], argv + first);
        _exit(127);
    }
    unsigned long pixel = 0;
    double seen = 0;
    while (Now() - start < 20000) {
        pixel = PixelAt(display, root, x, y);
        if (pixel != 0) {
            seen = Now();
            break;
        }
        int status;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "screen_watch: the program ended before showing anything\n");
            return 1;
        }
        usleep(500);
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    XCloseDisplay(display);
    if (seen == 0) {
        std::fprintf(stderr, "screen_watch: nothing showed within 20 s\n");
        return 1;
    }
    std::printf("first_frame_ms %.1f pixel 0x%06lX\n", seen - start, pixel);
    return 0;
}
