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
#include "net/session.h"
#include "platform/settings.h"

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
    if (folder.empty())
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

int Program(int argc, char** argv, platform::RunGameFunction runGame) {
    net::Options options;
    bool help = false;
    std::string error;
    journal::Request request;
    if (!journal::TakeArguments(&argc, argv, &request, &error)) {
        Say(error);
        return 2;
    }
    if (request.list)
        return journal::PrintList(journal::StateFolder(), stdout);
    // A joiner who typed the code alone meets the room on the relay of the settings.
    options.relay = platform::CurrentSettings().relay;
    int parsed = net::ParseArguments(argc, argv, &options, &help, &error);
    if (parsed < 0) {
        std::fprintf(stderr, "tumblewick: %s\n", error.c_str());
        return 2;
    }
    if (help) {
        std::fputs(net::Usage(), stdout);
        std::fputs(journal::Usage(), stdout);
        return 0;
    }
    if (parsed == 0)
        return LocalGame(request, runGame);
    if (request.resume) {
        Say("--resume goes on with a game of one machine; a network room starts afresh (its journal plays "
            "with tumblewick-replay --journal)");
        return 2;
    }

    options.catchingUp = &CatchingUp;
    if (!options.host)
        options.secret = KeptSecret(options);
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
    } else {
        KeepSecret(join.Secret());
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
