// The game's own command line: nothing, or the options of a network game.
// Linked into the game alone; without an option the game starts as ever.
#include "platform/program.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "journal/game_journal.h"
#include "journal/program_journal.h"
#include "journal/state_folder.h"
#include "net/room_code.h"
#include "net/room_journal.h"
#include "net/session.h"
#include "platform/settings.h"
#include "relay/client.h"
#include "tools/common/options.h"

namespace {

void CatchingUp(bool on) {
    platform::SetFastForward(on);
}

void Say(const std::string& line) {
    std::fprintf(stderr, "tumblewick: %s\n", line.c_str());
}

// A network game's journal: outlives the frame loop, whatever happens.
journal::GameJournal& NetworkJournal() {
    static journal::GameJournal game;
    return game;
}

// Why a network game's journal does not resume here, in one line's words.
std::string NetworkJournalLine(const std::string& path, const journal::Contents& contents) {
    if (contents.header.flags & journal::kHost)
        return "cannot resume " + path +
               ": it keeps no room to open again (a host's journal of an older build); a new game starts "
               "(the journal plays with tumblewick-replay --journal)";
    return "cannot resume " + path +
           ": this machine joined that network room, whose game is the host's: while the host plays on, "
           "the same --join command again takes back this machine's seats; a new game starts";
}

void PrintHints(const net::Options& options, const net::Session& session);

// A network host's game killed mid-way: its room opens again with the same
// code (on the same port, or the same relay) and the journal's frames are
// played again; the others come back by the command they typed before.
int ResumeRoom(const std::string& path, const journal::Contents& contents,
               platform::RunGameFunction runGame) {
    net::HostSession::Kept kept;
    std::string error;
    if (!net::KeptRoom(contents, &kept, &error)) {
        Say("cannot resume " + path + ": " + error);
        return 1;
    }
    net::Options options;
    options.host = true;
    options.port = contents.room.port;
    options.relay = contents.room.relay;
    options.catchingUp = &CatchingUp;
    if (!platform::DisplayCanOpen())
        return runGame();
    static net::HostSession host;  // outlive the frame loop, whatever happens
    static journal::GameJournal game;
    game.say = &Say;
    net::KeepSecrets(&options, &game);
    if (!host.Reopen(options, kept, &error)) {
        Say("cannot resume " + path + ": " + error +
            (options.relay.empty()
                 ? std::string()
                 : "; if the others play on with another host, tumblewick --join " + kept.code + " --relay " +
                       options.relay + " brings this machine back"));
        return 1;
    }
    PrintHints(options, host);
    game.BeginFollow(path, contents);
    net::Attach(&host);
    int result = runGame();
    host.Finish();
    net::Attach(nullptr);
    game.End();
    const std::string folder = journal::StateFolder();
    journal::KeepNewest(folder, journal::kJournalPrefix, journal::kJournalSuffix, journal::kJournalsKept,
                        path);
    return result;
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
                // The newest unfinished game, alone or joined: a joined one is told to rejoin.
                if (journal::Resumable(l) ||
                    (l.readable && !l.contents.finished && !l.contents.keys.empty() &&
                     (l.contents.header.flags & (journal::kNetwork | journal::kHost)) == journal::kNetwork)) {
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
            } else if ((contents.header.flags & journal::kHost) && contents.room.kept && !contents.finished) {
                if (contents.damaged)
                    Say(path + ": " + contents.damage + "; resuming from its last good record, frame " +
                        std::to_string(contents.frames));
                return ResumeRoom(path, contents, runGame);
            } else if (contents.header.flags & journal::kNetwork) {
                Say(NetworkJournalLine(path, contents));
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

// The command a friend types, as this player started the game: through the
// play script (which says so), or this program by the path it was started by.
std::string Command() {
    const char* launcher = std::getenv("TUMBLEWICK_COMMAND");
    if (launcher != nullptr && *launcher != '\0')
        return launcher;
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : "tumblewick";
}

// Addresses of this machine that friends on its networks can reach.
std::vector<std::string> Addresses() {
    std::vector<std::string> found;
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0)
        return found;
    for (ifaddrs* i = all; i != nullptr; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET ||
            (i->ifa_flags & IFF_LOOPBACK) != 0 || (i->ifa_flags & IFF_UP) == 0)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
        found.push_back(text);
    }
    freeifaddrs(all);
    return found;
}

// What the host's friends need, as commands they can type as given.
void PrintHints(const net::Options& options, const net::Session& session) {
    const std::string command = Command();
    const std::string& code = session.Code();
    if (!options.relay.empty()) {
        std::printf(
            "Hosting room %s on the relay %s\n"
            "Friends join with: %s --join %s --relay %s\n"
            "(or the code alone, --join %s, where the relay is in their settings file)\n",
            code.c_str(), options.relay.c_str(), command.c_str(), code.c_str(), options.relay.c_str(),
            code.c_str());
    } else {
        std::printf("Hosting on port %u, room code %s\n", session.Port(), code.c_str());
        std::vector<std::string> addresses = Addresses();
        if (addresses.empty())
            addresses.push_back("THIS-MACHINE'S-ADDRESS");
        std::printf("Friends on your network join with%s:\n", addresses.size() > 1 ? " one of" : "");
        for (const std::string& a : addresses)
            std::printf("  %s --join %s:%u --code %s\n", command.c_str(), a.c_str(), session.Port(),
                        code.c_str());
        std::printf("(from elsewhere: host with --relay HOST[:PORT] instead, and give them the code)\n");
    }
    std::fflush(stdout);
}

// Where a joiner keeps the secret its welcome gave it, so that the same
// command typed again, after a crash or a lost link, takes its seats back.
// One small file per host and room in the state folder; never followed
// through a link.
std::string SecretFile(const net::Options& o) {
    const std::string folder = journal::StateFolder();
    std::string error;
    // A first game on this machine: the folder is not there yet.
    if (folder.empty() || !journal::EnsureFolder(folder, &error))
        return "";
    std::string key = o.relay + "|" + o.address + ":" + std::to_string(o.port) + "|" + o.code;
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : key) h = (h ^ c) * 0x100000001b3ull;
    char name[64];
    std::snprintf(name, sizeof name, "/rejoin-%016llx.txt", static_cast<unsigned long long>(h));
    return folder + name;
}

// The file stays open and locked while this machine plays: a second copy of
// the game joining the same room from this machine comes as a machine of its
// own, and a machine that died leaves the lock, and its secret, to the next.
int secretFd = -1;

uint64_t KeptSecret(const net::Options& o) {
    std::string path = SecretFile(o);
    if (path.empty())
        return 0;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return 0;
    }
    secretFd = fd;
    char text[32] = {};
    ssize_t n = pread(fd, text, sizeof text - 1, 0);
    return n > 0 ? std::strtoull(text, nullptr, 10) : 0;
}

void KeepSecret(uint64_t secret) {
    if (secretFd < 0 || secret == 0)
        return;  // then a rejoin comes as a new machine; the game goes on alike
    std::string text = std::to_string(secret) + "\n";
    if (ftruncate(secretFd, 0) == 0) {
        ssize_t written = pwrite(secretFd, text.data(), text.size(), 0);
        (void)written;
    }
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
    bool host = false, join = false, portGiven = false, codeGiven = false, delayGiven = false,
         relayGiven = false;
    std::string joinWhat;
    // A relay from the settings serves a joiner who types the code alone; the
    // host goes through one only when asked, so the LAN game stays as it was.
    const std::string relayFromSettings = o->relay;
    o->relay.clear();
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
        .Custom("join", "HOST[:PORT]|CODE",
                "join the game hosted at HOST (IPv4 address or name), or the room CODE on a relay",
                [&join, &joinWhat](const std::string& v) {
                    join = true;
                    joinWhat = v;
                    return std::string();
                })
        .Custom("relay", "HOST[:PORT]",
                "meet in a room on this relay (port 24680 when none; wss://HOST[:PORT] for one behind a TLS "
                "proxy, port 443 when none): the host prints the code, friends give --join CODE; no port to "
                "open (a joiner may set relay in the settings file instead)",
                [o, &relayGiven](const std::string& v) {
                    std::string h, p;
                    if (!relay::SplitHostPort(v, &h, &p))
                        return "takes HOST, HOST:PORT or wss://HOST[:PORT], got " + cli::Options::Quote(v);
                    o->relay = v;
                    relayGiven = true;
                    return std::string();
                })
        .Custom("relay-ca", "FILE",
                "check a wss:// relay's certificate against the authorities in this PEM file instead of "
                "the system's (for a relay with a certificate of your own making)",
                [](const std::string& v) {
                    if (access(v.c_str(), R_OK) != 0)
                        return "cannot read " + cli::Options::Quote(v);
                    relay::TrustCertificatesIn(v);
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
    *any = host || join || portGiven || codeGiven || delayGiven || relayGiven;
    if (!*any)
        return -1;
    if (host == join)
        return cli.Misuse(host ? "--host and --join exclude each other"
                               : "--port, --code, --relay and --delay need --host or --join");
    char normal[net::kCodeLength];
    if (join && !codeGiven && net::NormaliseCode(joinWhat, normal) &&
        joinWhat.find('.') == std::string::npos) {
        // The code alone: the room is on a relay.
        if (!relayGiven)
            o->relay = relayFromSettings;
        if (o->relay.empty())
            return cli.Misuse(
                "--join CODE meets the room on a relay: give --relay HOST[:PORT] (or set relay in the "
                "settings "
                "file)");
        if (portGiven)
            return cli.Misuse("--port is the host's");
        o->code.assign(normal, net::kCodeLength);
        o->host = false;
        return -1;
    }
    if (join && relayGiven)
        return cli.Misuse("with --relay, --join takes the room code alone: --join CODE --relay HOST[:PORT]");
    if (host && relayGiven && portGiven)
        return cli.Misuse("--port is for a host that friends reach directly; through a relay there is none");
    if (join) {
        size_t colon = joinWhat.rfind(':');
        std::string name = joinWhat;
        if (colon != std::string::npos) {
            name = joinWhat.substr(0, colon);
            if (!ReadPort(joinWhat.substr(colon + 1), false, &o->port))
                return cli.Misuse("--join has a bad port in " + cli::Options::Quote(joinWhat) +
                                  " (1 to 65535)");
        }
        if (name.empty() || name.find(':') != std::string::npos || name.find('[') != std::string::npos)
            return cli.Misuse(
                "--join takes HOST or HOST:PORT with an IPv4 address or a name, or a room code; got " +
                cli::Options::Quote(joinWhat));
        o->address = name;
    }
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
    // A joiner who typed the code alone meets the room on the relay of the settings.
    options.relay = platform::CurrentSettings().relay;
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
    if (!options.host)
        options.secret = KeptSecret(options);
    else
        net::KeepSecrets(&options, &NetworkJournal());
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
        PrintHints(options, session);
        if (!options.relay.empty()) {
            // Should this machine go, another takes over the room; the
            // joiner's command typed here then brings it back as itself.
            net::Options asJoiner = options;
            asJoiner.code = host.Code();
            KeptSecret(asJoiner);
            KeepSecret(host.Secret());
        }
    } else {
        KeepSecret(join.Secret());
    }
    journal::GameJournal& game = NetworkJournal();
    game.say = &Say;
    game.Begin(journal::StateFolder(), session.Seed(),
               journal::kNetwork | (options.host ? static_cast<uint32_t>(journal::kHost) : 0u));
    if (options.host)
        net::KeepRoom(&host, options, &game, false);
    // Every machine keeps the host's frames; a joiner's journal is a replay of
    // the room as it saw it, never resumed on its own: it comes back by its
    // --join command. The host's keeps the room too, to be opened again.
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
