// The game's own command line: nothing, or the options of a network game.
// Linked into the game alone; without an option the game starts as ever.
#include "platform/program.h"

#include <cstdio>
#include <string>

#include "net/session.h"

namespace {

void CatchingUp(bool on) {
    platform::SetFastForward(on);
}

int Program(int argc, char** argv, platform::RunGameFunction runGame) {
    net::Options options;
    bool help = false;
    std::string error;
    int parsed = net::ParseArguments(argc, argv, &options, &help, &error);
    if (parsed < 0) {
        std::fprintf(stderr, "tumblewick: %s\n", error.c_str());
        return 2;
    }
    if (help) {
        std::fputs(net::Usage(), stdout);
        return 0;
    }
    if (parsed == 0)
        return runGame();

    options.catchingUp = &CatchingUp;
    // No screen to play on: the game says so as it would alone, and fails,
    // before a port is opened or a host is asked in.
    if (!platform::DisplayCanOpen())
        return runGame();
    // Outlive the frame loop, whatever happens.
    static net::HostSession host;
    static net::JoinSession join;
    net::Session& session = options.host ? static_cast<net::Session&>(host) : join;
    bool started = options.host ? host.Start(options, &error) : join.Start(options, &error);
    if (!started) {
        std::fprintf(stderr, "tumblewick: %s\n", error.c_str());
        return join.AddressBad() ? 2 : 1;
    }
    if (options.host) {
        std::printf(
            "Hosting on port %u, room code %s\n"
            "Friends join with: tumblewick --join ADDRESS:%u --code %s\n",
            session.Port(), session.Code().c_str(), session.Port(), session.Code().c_str());
        std::fflush(stdout);
    }
    net::Attach(&session);
    int result = runGame();
    session.Finish();
    net::Attach(nullptr);
    return result;
}

struct Register {
    Register() { platform::SetProgramHook(&Program); }
} registered;

}  // namespace
