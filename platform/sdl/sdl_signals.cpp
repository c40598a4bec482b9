// SIGTERM and SIGINT end the game at every moment. Until the frame loop takes
// messages, start-up may sit in a blocking call (an X server that never
// answers the connection), with nothing to save and nothing to unwind: the
// game ends at once. From then on the signal closes the window as its close
// box would, and the loop ends in order; if it cannot (a call that never
// returns), the grace period ends the game anyway. A box on the screen is
// closed by the signal, so the game goes on to its end from there; the box
// goes with the game whichever way it ends.
#include <signal.h>
#include <unistd.h>

#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_box.h"

namespace platform::sdl {
namespace {

constexpr unsigned kGraceSeconds = 3;
// Once the frame loop is over, the goodbye to other machines has its own
// bound (10 s); this one only catches a goodbye that hangs.
constexpr unsigned kGoodbyeSeconds = 12;

volatile sig_atomic_t loopRunning = 0;  // 2 once it has ended
volatile sig_atomic_t endAsked = 0;     // 1 once signalled, 2 once the close is posted

// The exit status is 0, as for every other way the game ends.
void EndNow(int) {
    EndBox();
    _exit(0);
}

void OnEndSignal(int) {
    if (!loopRunning || endAsked != 0) {
        EndBox();
        _exit(0);  // a second signal is insistence
    }
    endAsked = 1;
    EndBox();
    alarm(loopRunning == 2 ? kGoodbyeSeconds : kGraceSeconds);
}

void Catch(int signal, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

}  // namespace

void CatchEndSignals() {
    Catch(SIGALRM, &EndNow);
    Catch(SIGTERM, &OnEndSignal);
    Catch(SIGINT, &OnEndSignal);
}

bool TakeEndSignal() {
    if (loopRunning == 0)
        loopRunning = 1;
    if (endAsked != 1)
        return false;
    endAsked = 2;
    return true;
}

bool EndSignalled() {
    return endAsked != 0;
}

void FrameLoopEnded() {
    loopRunning = 2;
    if (endAsked != 0)
        alarm(kGoodbyeSeconds);
}

}  // namespace platform::sdl
