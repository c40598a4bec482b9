// The game's own command line: nothing, or the options of a network game.
// Linked into the game alone; without an option the game starts as ever.
#include "platform/program.h"

#include <cstdio>
#include <string>
#include <vector>

#include "net/room_code.h"
#include "net/session.h"
#include "tools/common/options.h"

namespace {

void CatchingUp(bool on) {
    platform::SetFastForward(on);
}

bool ReadPort(const std::string& text, bool allowZero, uint16_t* port) {
    long long n = 0;
    if (text.empty() || text[0] < '0' || text[0] > '9' ||
        !cli::Options::ReadNumber(text, allowZero ? 0 : 1, 65535, &n))
        return false;
    *port = static_cast<uint16_t>(n);
    return true;
}

// -1 to go on (with `any` telling whether it is a network game), else the exit status.
int ReadCommandLine(int argc, char** argv, net::Options* o, bool* any) {
    bool host = false, join = false, portGiven = false, codeGiven = false, delayGiven = false;
    cli::Options cli(
        "tumblewick", "",
        "A turn-based board game for one to four players at one keyboard, or on several machines.\n"
        "With no option: one keyboard, one screen.");
    cli.Flag("host", &host, "host a game for friends on other machines; prints the port and room code")
        .Custom("port", "N", "the port to host on (default 24642; 0 takes any free one)",
                [o, &portGiven](const std::string& v) {
                    portGiven = true;
                    return ReadPort(v, true, &o->port)
                               ? std::string()
                               : "takes a port 0..65535, got " + cli::Options::Quote(v);
                })
        .Custom("join", "HOST[:PORT]", "join the game hosted at HOST (IPv4 address or name)",
                [o, &join](const std::string& v) {
                    join = true;
                    size_t colon = v.rfind(':');
                    std::string name = v;
                    if (colon != std::string::npos) {
                        name = v.substr(0, colon);
                        if (!ReadPort(v.substr(colon + 1), false, &o->port))
                            return "has a bad port in " + cli::Options::Quote(v) + " (1 to 65535)";
                    }
                    if (name.empty() || name.find(':') != std::string::npos ||
                        name.find('[') != std::string::npos)
                        return "takes HOST or HOST:PORT with an IPv4 address or a name, got " +
                               cli::Options::Quote(v);
                    o->address = name;
                    return std::string();
                })
        .Custom("code", "CODE", "the host's room code (six letters and digits)",
                [o, &codeGiven](const std::string& v) {
                    char normal[net::kCodeLength];
                    if (!net::NormaliseCode(v, normal))
                        return std::string("takes six letters and digits, as the host shows them");
                    o->code.assign(normal, net::kCodeLength);
                    codeGiven = true;
                    return std::string();
                })
        .Number("delay", "FRAMES", 0, net::kMaxInputDelay, &o->delay,
                "input delay in frames (default: from the round trip)", &delayGiven)
        .Epilogue(
            "Files: the settings in $XDG_CONFIG_HOME/tumblewick/settings.ini (~/.config when unset);\n"
            "after a desync, tumblewick-desync-machineN.replay.txt and .trace.txt in the current folder.\n"
            "Exit status: 0 after a game, 1 when a host cannot be reached or refuses, 2 for a bad option.");
    std::vector<std::string> operands;
    if (int status = cli.Parse(argc, argv, &operands, 0, 0); status >= 0)
        return status;
    *any = host || join || portGiven || codeGiven || delayGiven;
    if (!*any)
        return -1;
    if (host == join)
        return cli.Misuse(host ? "--host and --join exclude each other"
                               : "--port, --code and --delay need --host or --join");
    if (join && !codeGiven)
        return cli.Misuse("--join needs --code CODE, the room code the host shows");
    if (join && portGiven)
        return cli.Misuse("--port is the host's; a joiner gives HOST:PORT");
    if (host && codeGiven)
        return cli.Misuse("the host's room code is made up by the host; --code is for --join");
    o->host = host;
    return -1;
}

int Program(int argc, char** argv, platform::RunGameFunction runGame) {
    net::Options options;
    std::string error;
    bool any = false;
    if (int status = ReadCommandLine(argc, argv, &options, &any); status >= 0)
        return status;
    if (!any)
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
