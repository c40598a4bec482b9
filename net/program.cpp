// The game's own command line: nothing, or the options of a network game.
// Linked into the game alone; without an option the game starts as ever.
#include "platform/program.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "journal/game_journal.h"
#include "journal/program_journal.h"
#include "journal/state_folder.h"
#include "net/room_code.h"
#include "net/session.h"
#include "tools/common/options.h"

namespace {

void CatchingUp(bool on) {
    platform::SetFastForward(on);
}

void Say(const std::string& line) {
    std::fprintf(stderr, "tumblewick: %s\n", line.c_str());
}

// A game of one machine, journalled: a new one, or the one asked for.
int LocalGame(const journal::Request& request, platform::RunGameFunction runGame) {
    static journal::GameJournal game;  // outlives the frame loop, whatever happens
    game.say = &Say;
    const std::string folder = journal::StateFolder();
    journal::Contents contents;
    std::string path = request.file;
    bool resume = false;
    if (request.resume) {
        std::string error;
        if (path.empty()) {
            for (const journal::Listed& l : journal::ListJournals(folder)) {
                if (journal::Resumable(l)) {
                    path = l.path;
                    break;
                }
            }
            if (path.empty())
                Say("no unfinished game to resume in " +
                    (folder.empty() ? std::string("the state folder") : folder) + ": a new game starts");
        }
        if (!path.empty()) {
            if (!journal::ReadFile(path, &contents, &error)) {
                Say("cannot resume " + path + ": " + error + "; a new game starts");
            } else if (contents.header.flags & journal::kNetwork) {
                Say("cannot resume " + path +
                    ": it is a network game's, which goes on only with the others (host again, and they "
                    "join); a new game starts");
            } else if (contents.finished) {
                Say(path + " is a finished game: tumblewick-replay --journal plays it; a new game starts");
            } else {
                resume = true;
                if (contents.damaged)
                    Say(path + ": " + contents.damage + "; resuming from its last good record, frame " +
                        std::to_string(contents.frames));
            }
        }
    } else {
        for (const journal::Listed& l : journal::ListJournals(folder)) {
            if (journal::Resumable(l)) {
                Say("an unfinished game is waiting (" + journal::Describe(l) +
                    "): tumblewick --resume goes on with it");
                break;
            }
        }
    }
    if (resume)
        game.BeginResume(path, contents);
    else
        game.Begin(folder, static_cast<uint32_t>(std::time(nullptr)), 0);
    const std::string written = game.File().Path();
    int result = runGame();
    game.End();
    journal::KeepNewest(folder, journal::kJournalPrefix, journal::kJournalSuffix, journal::kJournalsKept,
                        written);
    return result;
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
// The journal's own options are taken out of argv before (journal/program_journal.h).
int ReadCommandLine(int argc, char** argv, net::Options* o, bool* any) {
    const std::string journalOptions =
        std::string("Journal options, read before the others:\n") + journal::Usage() + "\n";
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
            journalOptions +
            "Files: the settings in $XDG_CONFIG_HOME/tumblewick/settings.ini (~/.config when unset);\n"
            "games and, after a desync, tumblewick-desync-machineN-*.replay.txt and .trace.txt in\n"
            "$XDG_STATE_HOME/tumblewick/ (~/.local/state when unset).\n"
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
    journal::Request request;
    if (!journal::TakeArguments(&argc, argv, &request, &error)) {
        Say(error);
        return 2;
    }
    if (request.list)
        return journal::PrintList(journal::StateFolder(), stdout);
    bool network = false;
    if (int status = ReadCommandLine(argc, argv, &options, &network); status >= 0)
        return status;
    if (!network)
        return LocalGame(request, runGame);
    if (request.resume) {
        Say("--resume goes on with a game of one machine; a network room starts afresh (its journal plays "
            "with tumblewick-replay --journal)");
        return 2;
    }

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
    // Every machine keeps the host's frames; a joiner's journal is a replay of
    // the room as it saw it, never resumed on its own.
    static journal::GameJournal game;
    game.say = &Say;
    game.Begin(journal::StateFolder(), session.Seed(),
               journal::kNetwork | (options.host ? static_cast<uint32_t>(journal::kHost) : 0u));
    net::Attach(&session);
    const std::string written = game.File().Path();
    int result = runGame();
    session.Finish();
    net::Attach(nullptr);
    game.End();
    journal::KeepNewest(journal::StateFolder(), journal::kJournalPrefix, journal::kJournalSuffix,
                        journal::kJournalsKept, written);
    return result;
}

struct Register {
    Register() { platform::SetProgramHook(&Program); }
} registered;

}  // namespace
