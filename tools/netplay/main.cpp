// tumblewick-netplay: network games headless on loopback, 2 to 4 machines in
// as many processes, every machine's trace compared frame by frame.
//
//   tumblewick-netplay --machines N [--games G] [--seed S] [--jobs J] [--players P]
//                      [--loss PCT --delay-ms MS --jitter-ms MS] [--kill-rejoin] [--attack]
//                      [--frame-ms MS] [--input-delay F] [--max-frames F] [--keep DIR]
//   tumblewick-netplay --machine (--host | --join 127.0.0.1:PORT --code CODE) [...]   one machine
//   tumblewick-netplay --relay --to PORT [--loss PCT --delay-ms MS --jitter-ms MS] [--lifetime-s S]  a bad
//   link
#include <dirent.h>
#include <enet/enet.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "journal/journal.h"
#include "net/protocol.h"
#include "tools/common/options.h"
#include "tools/netplay/machine.h"
#include "tools/netplay/relay.h"
#include "tools/netplay/tcp_link.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__, while Clang answers through __has_feature. That test stands on
// a line of its own because a compiler without __has_feature could not parse it as part of the
// #elif.
#define TW_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TW_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef TW_ADDRESS_SANITIZER
// Kilobytes HostileHost allows the joiner's process besides its log: 256 MB with AddressSanitizer,
// 64 MB without.
constexpr long kProgramKb = 256 * 1024;
#else
constexpr long kProgramKb = 64 * 1024;
#endif

using Clock = std::chrono::steady_clock;

// The options as read and checked: a flag's name maps to "", a value's to its text.
struct Args {
    std::map<std::string, std::string> given;
    // The map holds names without dashes while callers write them with, so the first two
    // characters are skipped: "--host" looks up "host". Every name passed to these accessors must
    // therefore start with two dashes.
    bool Has(const char* name) const { return given.count(name + 2) != 0; }
    std::string Get(const char* name, const std::string& otherwise) const {
        auto found = given.find(name + 2);
        return found == given.end() ? otherwise : found->second;
    }
    // Gives `otherwise` for an option that was not given and also for a text that is no number.
    // The limits are the widest here because ReadArgs has already applied the option's own range.
    long long Int(const char* name, long long otherwise) const {
        long long n = 0;
        auto found = given.find(name + 2);
        return found != given.end() && cli::Options::ReadNumber(found->second, INT64_MIN, INT64_MAX, &n)
                   ? n
                   : otherwise;
    }
};

// One row of an option table. ReadArgs registers every row with cli::Options, so a new row is
// enough to have an option parsed, range-checked and described; main, MachineMain or RelayMain
// must still read it for it to have an effect.
struct Known {
    const char* name;
    const char* metavar;  // null for a flag
    long long low, high;  // for a number; low > high: free text
    const char* help;
};

// The three ways this program runs, each with the options it knows.
const Known kGameOptions[] = {
    {"machines", "N", 2, net::kMaxMachines, "machines in each game (2 to 4)"},
    {"games", "G", 1, 1000000000, "games to play (default 1)"},
    {"seed", "S", 0, 0xFFFFFFFFll, "the first game's seed; the others follow"},
    {"jobs", "J", 1, 256, "games played at once"},
    {"players", "P", 1, 4, "players in each game (default: one a machine)"},
    {"loss", "PCT", 0, 100, "per cent of datagrams lost on a bad link"},
    {"delay-ms", "MS", 0, 60000, "delay of the bad link"},
    {"jitter-ms", "MS", 0, 60000, "jitter of the bad link"},
    {"kill-rejoin", nullptr, 0, 0, "kill a machine mid-game and bring it back"},
    {"kill-host-resume", nullptr, 0, 0, "kill the host mid-game, resume its journal; the others rejoin"},
    {"kill-host", nullptr, 0, 0,
     "kill the host mid-game (through a relay): the next machine hosts, the old host comes back"},
    {"attack", nullptr, 0, 0, "throw garbage, floods and wrong codes at the host"},
    {"help-pages", nullptr, 0, 0, "the bots visit the help pages"},
    {"full-trace", nullptr, 0, 0, "compare every record, not only the hashes"},
    {"desync-at", "F", -1, 1000000000, "spoil one machine's records at frame F"},
    {"frame-ms", "MS", 0, 10000, "the host's pause a frame"},
    {"input-delay", "F", -1, 8, "input delay in frames (-1: from the round trip)"},
    {"latency", "N", 0, 100000, "time N keys from the keyboard to the screen"},
    {"real-pause", nullptr, 0, 0, "pause as the game does"},
    {"max-frames", "F", 1, 1000000000, "frames before a game counts as unfinished"},
    {"timeout", "S", 1, 86400, "seconds before a game is given up"},
    {"keep", "DIR", 1, 0, "keep the traces in DIR"},
    {"verbose", nullptr, 0, 0, "every machine's summary of every game"},
    {"through-relay", nullptr, 0, 0, "the machines meet in a room of a relay of their own"},
    {"relay-exe", "PATH", 1, 0, "the relay program (default: the one built beside this)"},
    {"relay-at", "ADDRESS", 1, 0,
     "with --through-relay: meet on this running relay (e.g. wss://HOST:PORT) instead"},
};
// PlayGame and HostileHost write these names into the command lines of the machines they start, so
// a renamed option has to be changed there as well.
const Known kMachineOptions[] = {
    {"machine", nullptr, 0, 0, "run one machine (the coordinator starts these)"},
    {"host", nullptr, 0, 0, "host the game"},
    {"port", "PORT", 0, 65535, "the host's port (0: any)"},
    {"join", "HOST:PORT", 1, 0, "join the host there"},
    {"code", "CODE", 1, 0, "the room code"},
    {"secret", "N", 1, 0, "the rejoin secret a welcome brought (decimal)"},
    {"via-relay", "HOST:PORT", 1, 0, "meet in a room on this relay"},
    {"join-code", "CODE", 1, 0, "join the room CODE on the relay"},
    {"join-timeout", "MS", 0, 3600000, "how long a joiner tries to get in"},
    {"seed", "S", 0, 0xFFFFFFFFll, "the game's seed (host)"},
    {"input-delay", "F", -1, 8, "input delay in frames"},
    {"frame-ms", "MS", 0, 10000, "pause a frame"},
    {"link-timeout", "MS", 0, 3600000, "silence before a link is given up"},
    {"max-lead", "F", 0, 1000000, "frames the host may run ahead"},
    {"verbose", nullptr, 0, 0, "log the session"},
    {"dump", "PREFIX", 1, 0, "where desync files go"},
    {"bot-seed", "S", 0, INT64_MAX, "the bot's seed"},
    {"players", "P", 1, 4, "players in the game"},
    {"max-frames", "F", 1, 1000000000, "frames before giving up"},
    {"trace", "FILE", 1, 0, "write the trace here"},
    {"full-trace", nullptr, 0, 0, "every record in the trace"},
    {"help-pages", nullptr, 0, 0, "the bot visits the help pages"},
    {"quit-after", "F", -1, 1000000000, "quit after F frames"},
    {"wait-machines", "N", 1, net::kMaxMachines, "machines to wait for before the selection"},
    {"corrupt-at", "F", -1, 1000000000, "spoil the records at frame F"},
    {"probes", "N", 0, 100000, "latency probes"},
    {"real-pause", nullptr, 0, 0, "pause as the game does"},
    {"journal", "DIR", 1, 0, "host: keep the game's journal in DIR"},
    {"resume-journal", "FILE", 1, 0, "host: open the room this journal keeps again and go on"},
};
// PlayGame passes most of these itself. Left out, as in a start by hand, they get RelayMain's
// defaults: 10 per cent loss, 200 ms delay, 50 ms jitter and 600 seconds of life.
const Known kRelayOptions[] = {
    {"relay", nullptr, 0, 0, "run a bad link (the coordinator starts these)"},
    {"to", "PORT", 1, 65535, "the host's port on loopback"},
    {"loss", "PCT", 0, 100, "per cent of datagrams lost"},
    {"delay-ms", "MS", 0, 60000, "delay"},
    {"jitter-ms", "MS", 0, 60000, "jitter"},
    {"seed", "S", 0, 0xFFFFFFFFll, "the link's seed"},
    {"lifetime-s", "S", 1, 86400, "seconds before the link ends"},
    {"tcp", nullptr, 0, 0, "a stream's bad link (to a relay) in place of datagrams' (to a host)"},
};

// -1 to go on with `args`, else the status to exit with.
int ReadArgs(int argc, char** argv, Args* args) {
    // The table has to be known before parsing, so a first pass looks for --machine or --relay
    // anywhere among the arguments. Without either, the coordinator's table holds; with both, the
    // later one decides.
    const Known* known = kGameOptions;
    size_t count = std::size(kGameOptions);
    for (int i = 1; i < argc; ++i) {
        std::string w = argv[i];
        if (w == "--machine") {
            known = kMachineOptions;
            count = std::size(kMachineOptions);
        } else if (w == "--relay") {
            known = kRelayOptions;
            count = std::size(kRelayOptions);
        }
    }
    cli::Options cli(
        "tumblewick-netplay", "",
        "Plays network games headless on loopback, each machine a process with a bot at its keys,\n"
        "and compares every machine's trace with the host's frame by frame.");
    // One slot for each table row, so a table must not grow past 64 rows. The array has to outlive
    // cli.Parse, because Flag is handed pointers into it.
    bool flags[64] = {};
    for (size_t k = 0; k < count; ++k) {
        const Known& o = known[k];
        if (o.metavar == nullptr) {
            cli.Flag(o.name, &flags[k], o.help);
            continue;
        }
        const std::string name = o.name;
        const long long low = o.low, high = o.high;
        // The check of a value also stores it: accepted text goes into args->given and an empty
        // string comes back, otherwise the complaint is returned and nothing is stored.
        cli.Custom(o.name, o.metavar, o.help, [args, name, low, high](const std::string& v) {
            long long n = 0;
            if (low <= high && !cli::Options::ReadNumber(v, low, high, &n))
                return cli::Options::NumberProblem(low, high, v);
            // Callers read an empty text as "not given", for instance with --keep or --join, so an
            // empty value is refused here.
            if (low > high && v.empty())
                return std::string("needs a value");
            args->given[name] = v;
            return std::string();
        });
    }
    cli.Epilogue(
        "A game of machines: --machines N and the options above. The coordinator starts its machines\n"
        "with --machine and its bad links with --relay, each with options of its own.\n"
        "Exit status: 0 when every game's traces agree, 1 when one does not, 2 for a bad argument.");
    std::vector<std::string> operands;
    if (int status = cli.Parse(argc, argv, &operands, 0, 0); status >= 0)
        return status;
    // A flag gets an entry only when it was set, so Has answers alike for flags and for values.
    for (size_t k = 0; k < count; ++k)
        if (flags[k])
            args->given[known[k].name] = "";
    if (known == kGameOptions && !args->Has("--machines"))
        return cli.Misuse("--machines N is needed");
    if (known == kGameOptions && args->Int("--players", 2) > 4)
        return cli.Misuse("--players is 1 to 4");
    return -1;
}

// The path of this program, which Spawn runs unless it is given another. main sets it before
// anything else, and no Spawn may come earlier.
std::string self;

// A child process running this program with `args`; its standard output comes
// through `out` when asked for.
pid_t Spawn(const std::vector<std::string>& args, int* out, const std::string& program = "",
            const std::string& errorsTo = "") {
    // With `out` null no pipe is made and the child shares this process's standard output.
    // Otherwise the caller owns the read end and has to close it, which ReadAll does. The result
    // is -1 when the pipe or the fork fails.
    int pipeFds[2] = {-1, -1};
    if (out != nullptr && pipe(pipeFds) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        // When the log file cannot be opened, the child keeps the parent's standard error and runs
        // all the same.
        if (!errorsTo.empty()) {
            int fd = open(errorsTo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0)
                dup2(fd, STDERR_FILENO);
        }
        if (out != nullptr) {
            // The child writes through standard output from here on, so it gives up both
            // descriptors of the pipe itself.
            dup2(pipeFds[1], STDOUT_FILENO);
            close(pipeFds[0]);
            close(pipeFds[1]);
        }
        const std::string& exe = program.empty() ? self : program;
        // execv wants a null-terminated array of non-const pointers. The texts still belong to
        // `args` and `exe`, which live until the new program replaces this one.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(exe.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        // Reached only when execv failed. _exit leaves alone the stdio buffers and exit handlers
        // copied by fork, which would otherwise run a second time. 127 is what a shell reports for
        // a command it cannot find.
        _exit(127);
    }
    if (out != nullptr) {
        // The parent must let go of its write end: ReadAll waits for the end of the output, which
        // comes only once every write end is closed.
        close(pipeFds[1]);
        *out = pipeFds[0];
    }
    return pid;
}

// Takes one byte at a time so that nothing behind the newline leaves the pipe; the rest stays
// there for a later ReadAll. On a time-out or at the end of the output it returns what had come so
// far, perhaps nothing, so callers have to parse the result to know whether a whole line arrived.
std::string ReadLine(int fd, int timeoutMs) {
    std::string line;
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char c;
    while (Clock::now() < end) {
        // The set and the time-out are built anew each round because select changes the set and,
        // on Linux, the time-out too. The 20 ms let the loop look at its deadline again.
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        timeval tv{0, 20000};
        if (select(fd + 1, &set, nullptr, nullptr, &tv) <= 0)
            continue;
        if (read(fd, &c, 1) != 1)
            break;
        if (c == '\n')
            return line;
        line += c;
    }
    return line;
}

// Blocks with no time limit until every writer has closed the pipe, which for a child usually
// means until it exits. It closes `fd` as well, so the descriptor must not be used afterwards.
std::string ReadAll(int fd) {
    std::string all;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) all.append(buffer, static_cast<size_t>(got));
    close(fd);
    return all;
}

// Waits for `pid` until `deadline`; kills it after. Returns its exit status, or -1.
int Wait(pid_t pid, Clock::time_point deadline) {
    int status = 0;
    // A deadline of Clock::now() skips this loop and kills at once, which the failure paths of
    // PlayGame use to end and reap a child in one call. The -1 also stands for a child that a
    // signal ended.
    while (Clock::now() < deadline) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // SIGKILL cannot be caught, so the blocking waitpid behind it returns and leaves no zombie.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// A missing file gives no lines, just like an empty one. SameTrace then fails on the length,
// except for a trace it compares as a prefix only, where nothing to compare counts as agreement.
std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// The host's trace is the reference; `prefixOnly` for a machine killed mid-game.
// A joiner may have drawn the few frames the host had sent ahead (the input
// delay) before it heard that the host stopped.
bool SameTrace(const std::vector<std::string>& reference, const std::string& path, bool prefixOnly,
               size_t ahead, std::string* why) {
    std::vector<std::string> lines = Lines(path);
    if (prefixOnly && !lines.empty())
        lines.pop_back();  // killed while it wrote: the last line may be half there
    // Only the lines both traces have are compared one by one; the length rule below judges what
    // is left over.
    size_t n = lines.size() < reference.size() ? lines.size() : reference.size();
    for (size_t i = 0; i < n; ++i) {
        if (lines[i] != reference[i]) {
            *why = path + " differs from the host's at frame " + std::to_string(i + 1);
            return false;
        }
    }
    // With 1000 frames at the host and `ahead` 2, traces of 1000 to 1002 lines pass while 999 and
    // 1003 fail. A prefix has no length rule, since a killed machine may have stopped anywhere.
    if (!prefixOnly && (lines.size() < reference.size() || lines.size() > reference.size() + ahead)) {
        *why = path + " has " + std::to_string(lines.size()) + " frames, the host " +
               std::to_string(reference.size());
        return false;
    }
    return true;
}

// Reads one number from a machine's summary line. The blank in front of the name keeps a short
// name from matching the end of a longer one, so a text that begins with the name needs a blank
// put before it. An absent name gives -1, which fails every "at least one" test.
long long Count(const std::string& summary, const char* name) {
    std::string key = std::string(" ") + name + "=";
    size_t at = summary.find(key);
    return at == std::string::npos ? -1 : std::atoll(summary.c_str() + at + key.size());
}

// Everything a machine with no right to play tries on the host's port.
ENetHost* Client(const char* from, size_t links) {
    // Binds to a loopback address of the caller's choice, so that the game's host sees these links
    // come from somewhere else than the others. Port 0 leaves the port to the system.
    ENetAddress a;
    enet_address_set_host(&a, from);
    a.port = 0;
    ENetHost* h = enet_host_create(&a, links, 1, 0, 0);
    // ENet discards packets whose checksum does not match, so this end has to compute the one the
    // other end expects.
    h->checksum = enet_crc32;
    return h;
}

// Tries one thing after another on a running host: random datagrams, four links with a wrong
// opening, a second of flooding, ten silent links, and a welcomed client that floods keys. It
// passes no verdict and only counts what it saw; PlayGame compares the counts with the host's own
// counters once the game is over.
void Attack(uint16_t port, const std::string& code, std::string* report, long long* keysFlooded,
            int* silentDropped, long long* floodSent, bool* friendWelcomed) {
    int wrongCode = 0, wrongVersion = 0, refusedEarly = 0;
    // A raw socket: garbage of every size; a flood from it comes last.
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in host{};
    host.sin_family = AF_INET;
    host.sin_port = htons(port);
    host.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    uint8_t junk[1400];
    // A fixed start makes the junk the same in every run.
    uint32_t x = 12345;
    for (int i = 0; i < 300; ++i) {
        size_t size = 1 + (x % sizeof junk);
        // A linear congruential generator. The byte is taken from bits 16 to 23 because the lowest
        // bits of such a generator repeat after very few steps.
        for (size_t k = 0; k < size; ++k) junk[k] = static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 16);
        sendto(s, junk, size, 0, reinterpret_cast<sockaddr*>(&host), sizeof host);
    }
    close(s);

    // ENet links that say the wrong things.
    enet_initialize();
    struct Try {
        const char* what;
        std::vector<uint8_t> hello;
    };
    std::vector<Try> tries;
    // Encodes a Hello with any version and code. `c` must have at least kCodeLength characters,
    // since that many are copied whatever its length.
    auto hello = [&](uint16_t version, const std::string& c) {
        net::Message m;
        m.type = net::Type::Hello;
        m.version = version;
        std::memcpy(m.code, c.data(), net::kCodeLength);
        uint8_t b[net::kMaxMessage];
        size_t n = net::Encode(m, b);
        return std::vector<uint8_t>(b, b + n);
    };
    ENetAddress target;
    enet_address_set_host(&target, "127.0.0.1");
    target.port = port;
    // Certain to differ from the room's code, even if that should be all A's.
    std::string wrong = code == "AAAAAA" ? "BBBBBB" : "AAAAAA";
    tries.push_back({"wrong code", hello(net::kProtocolVersion, wrong)});
    tries.push_back({"wrong version", hello(net::kProtocolVersion + 1, code)});
    tries.push_back({"keys before hello", {5, 1, 0, 0, 0, 1, 0x20}});
    tries.push_back({"oversized", std::vector<uint8_t>(net::kMaxMessage + 100, 1)});
    for (const Try& t : tries) {
        // A new ENet host for each trial, so that nothing of one link carries over into the next.
        ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
        client->checksum = enet_crc32;
        ENetAddress a;
        enet_address_set_host(&a, "127.0.0.1");
        a.port = port;
        ENetPeer* peer = enet_host_connect(client, &a, 1, 0);
        // Set by a Refuse message or by a closed link, either of which ends the trial. Reasons
        // other than code and version, and closed links, are counted together as refusedEarly. A
        // trial that gets neither within five seconds adds to no counter.
        bool refused = false;
        auto end = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < end && !refused) {
            ENetEvent e;
            if (enet_host_service(client, &e, 20) <= 0)
                continue;
            if (e.type == ENET_EVENT_TYPE_CONNECT) {
                // The opening waits for ENet to report the link as up. Once the send is accepted,
                // ENet owns the packet and frees it.
                ENetPacket* p = enet_packet_create(t.hello.data(), t.hello.size(), ENET_PACKET_FLAG_RELIABLE);
                enet_peer_send(peer, 0, p);
            } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                net::Message m;
                if (net::Decode(e.packet->data, e.packet->dataLength, &m) == net::Fault::None &&
                    m.type == net::Type::Refuse) {
                    refused = true;
                    if (m.reason == static_cast<uint8_t>(net::RefuseReason::WrongCode))
                        ++wrongCode;
                    else if (m.reason == static_cast<uint8_t>(net::RefuseReason::WrongVersion))
                        ++wrongVersion;
                    else
                        ++refusedEarly;
                }
                enet_packet_destroy(e.packet);
            } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
                refused = true;  // closed on us: the oversized message never got an answer
                ++refusedEarly;
            }
        }
        // Drops the link on this side alone; the host is not told.
        enet_peer_reset(peer);
        enet_host_destroy(client);
    }
    // A flood of datagrams from 64 sockets of one address: the limit
    // counts the address, whatever the port. Each socket alone stays below it.
    std::vector<int> sockets;
    for (int i = 0; i < 64; ++i) sockets.push_back(socket(AF_INET, SOCK_DGRAM, 0));
    long long datagrams = 0;
    auto floodEnd = Clock::now() + std::chrono::milliseconds(1000);
    // Each round sends one datagram from every socket and then sleeps at least a millisecond. The
    // second therefore holds at most about 1000 rounds, or 64000 datagrams, with no socket sending
    // more than about 1000 of them.
    while (Clock::now() < floodEnd) {
        for (int fd : sockets) {
            sendto(fd, junk, 40, 0, reinterpret_cast<sockaddr*>(&host), sizeof host);
            ++datagrams;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (int fd : sockets) close(fd);
    // Links that connect and never say a word, from one address: the host
    // lets a few wait at the door, drops the rest at once and the few after
    // its handshake time. Meanwhile a friend from another address gets in.
    ENetHost* holder = Client("127.0.0.2", 10);
    // enet_host_connect only queues a request. It goes out when `held` services the holder, which
    // has room for exactly these ten links.
    for (int i = 0; i < 10; ++i) enet_host_connect(holder, &target, 1, 0);
    int heldDown = 0;
    // ENet sends, acknowledges and measures time only while its host is serviced, so the silent
    // links need this call to exist at all. Each link the host closes adds one to heldDown.
    auto held = [&](int ms) {
        auto end = Clock::now() + std::chrono::milliseconds(ms);
        ENetEvent e;
        while (Clock::now() < end)
            while (enet_host_service(holder, &e, 5) > 0)
                heldDown += e.type == ENET_EVENT_TYPE_DISCONNECT ? 1 : 0;
    };
    held(300);
    // The friend is a machine with the code that then floods keys: tens of
    // thousands of Keys messages, as fast as the socket takes them.
    ENetHost* friendly = Client("127.0.0.3", 1);
    ENetPeer* peer = enet_host_connect(friendly, &target, 1, 0);
    bool welcomed = false;
    long long flooded = 0;
    // The friend has five seconds to be welcomed. The welcome then moves this end to two seconds
    // from that moment, which is how long the keys flood.
    auto end = Clock::now() + std::chrono::seconds(5);
    uint32_t sequence = 0;
    while (Clock::now() < end) {
        ENetEvent e;
        // Before the welcome this waits up to 5 ms for an event; afterwards it only polls, so that
        // the flood is not held up.
        while (enet_host_service(friendly, &e, welcomed ? 0 : 5) > 0) {
            if (e.type == ENET_EVENT_TYPE_CONNECT) {
                std::vector<uint8_t> h = hello(net::kProtocolVersion, code);
                enet_peer_send(peer, 0, enet_packet_create(h.data(), h.size(), ENET_PACKET_FLAG_RELIABLE));
            } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                net::Message m;
                if (net::Decode(e.packet->data, e.packet->dataLength, &m) == net::Fault::None &&
                    m.type == net::Type::Welcome && !welcomed) {
                    welcomed = true;
                    end = Clock::now() + std::chrono::seconds(2);
                }
                enet_packet_destroy(e.packet);
            }
        }
        held(0);
        if (!welcomed)
            continue;
        for (int i = 0; i < 50; ++i) {
            net::Message k;
            k.type = net::Type::Keys;
            // Rising numbers make each message a new one and not a repeat of the last.
            k.sequence = ++sequence;
            k.keyCount = net::kMaxKeysPerMessage;
            for (int j = 0; j < k.keyCount; ++j) k.keys[j] = 'Z';
            uint8_t b[net::kMaxMessage];
            size_t n = net::Encode(k, b);
            // Unsequenced packets are not resent, so no backlog builds up behind lost ones. Some
            // may go missing on the way, which is why PlayGame asks the host to have dropped only
            // half of what was flooded.
            enet_peer_send(peer, 0, enet_packet_create(b, n, ENET_PACKET_FLAG_UNSEQUENCED));
            flooded += k.keyCount;
        }
        enet_host_flush(friendly);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    enet_peer_disconnect_now(peer, 0);
    enet_host_flush(friendly);
    enet_host_destroy(friendly);
    held(4500);  // past the host's handshake time
    enet_host_destroy(holder);

    *keysFlooded = flooded;
    *silentDropped = heldDown;
    *floodSent = datagrams;
    *friendWelcomed = welcomed;
    *report = "refusals: wrong code " + std::to_string(wrongCode) + ", wrong version " +
              std::to_string(wrongVersion) + ", other " + std::to_string(refusedEarly);
}

// A host that lies to a joiner: a welcome announcing 2^32 - 1 log events,
// then the most a welcome may announce and a stream of log messages, then
// silence. The joiner must keep no more than a game holds and end with its
// one line. Returns "" or what went wrong; `rssKb` is the joiner's peak.
std::string HostileHost(const std::string& dir, long* rssKb) {
    enet_initialize();
    ENetAddress a;
    enet_address_set_host(&a, "127.0.0.1");
    a.port = 0;
    ENetHost* fake = enet_host_create(&a, 2, 1, 0, 0);
    fake->checksum = enet_crc32;
    ENetAddress bound;
    // The port was left to the system, so it is asked back from the socket before the joiner can
    // be told.
    enet_socket_get_address(fake->socket, &bound);
    int out = -1;
    pid_t joiner =
        Spawn({"--machine", "--join", "127.0.0.1:" + std::to_string(bound.port), "--code", "K3JX7Q",
               "--join-timeout", "3000", "--link-timeout", "1500", "--trace", dir + "/hostile.txt"},
              &out);
    // Reliable packets on one channel arrive in the order they were sent, so the joiner sees the
    // two welcomes and the log in the sequence below.
    auto send = [&](ENetPeer* peer, const net::Message& m) {
        uint8_t b[net::kMaxMessage];
        size_t n = net::Encode(m, b);
        enet_peer_send(peer, 0, enet_packet_create(b, n, ENET_PACKET_FLAG_RELIABLE));
    };
    ENetPeer* peer = nullptr;
    auto end = Clock::now() + std::chrono::seconds(6);
    bool welcomed = false;
    long long logSent = 0;
    while (Clock::now() < end) {
        ENetEvent e;
        while (enet_host_service(fake, &e, 2) > 0) {
            if (e.type == ENET_EVENT_TYPE_CONNECT)
                peer = e.peer;
            if (e.type != ENET_EVENT_TYPE_RECEIVE)
                continue;
            net::Message m;
            bool hello = net::Decode(e.packet->data, e.packet->dataLength, &m) == net::Fault::None &&
                         m.type == net::Type::Hello;
            enet_packet_destroy(e.packet);
            // Only the first Hello is answered. The flag also lets the log stream start.
            if (!hello || welcomed)
                continue;
            net::Message w;
            w.type = net::Type::Welcome;
            w.version = net::kProtocolVersion;
            w.machine = 1;
            w.seed = 1;
            w.liveFrame = 100;
            w.logEvents = 0xffffffffu;
            w.secret = 1;
            send(e.peer, w);
            // The second welcome reuses the first, with both numbers brought down to the most that
            // is allowed. The first has to show up in the joiner's count of malformed messages,
            // which is tested at the end.
            w.liveFrame = net::kMaxGameFrames;
            w.logEvents = net::kMaxLogTotal;
            send(e.peer, w);
            welcomed = true;
            // Three seconds from the welcome for the log stream, however much of the six was left.
            end = Clock::now() + std::chrono::seconds(3);
        }
        // Goes on until the log passes the announced total by 100000 events, so the joiner is
        // offered more than it may keep. Between bursts of 200 messages the loop returns to
        // servicing ENet, which does the sending.
        if (welcomed && peer != nullptr && logSent < net::kMaxLogTotal + 100000) {
            net::Message l;
            l.type = net::Type::Log;
            l.logCount = net::kMaxLogEvents;
            for (int i = 0; i < l.logCount; ++i) l.log[i] = {0, {net::Event::Key, 0, 'Z'}};
            for (int i = 0; i < 200; ++i, logSent += l.logCount) send(peer, l);
        }
    }
    enet_host_destroy(fake);  // and not a word more
    // The fake host has to be gone by now: this call blocks until the joiner closes its output,
    // and ENet could not be serviced meanwhile.
    std::string all = ReadAll(out);
    int status = 0;
    rusage usage{};
    auto deadline = Clock::now() + std::chrono::seconds(20);
    pid_t r = 0;
    // wait4 in place of Wait, because it also hands back the child's resource usage. On Linux its
    // ru_maxrss is the peak resident size in kilobytes.
    while (Clock::now() < deadline && (r = wait4(joiner, &status, WNOHANG, &usage)) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (r != joiner) {
        kill(joiner, SIGKILL);
        waitpid(joiner, &status, 0);
        return "the joiner of a hostile host did not end";
    }
    *rssKb = usage.ru_maxrss;
    if (Count(" " + all, "malformed") < 1)
        return "the joiner took a welcome of 2^32 - 1 log events: " + all;
    // Its log at the most a welcome may announce, and the program around it
    // (several times larger under AddressSanitizer, whose shadow and
    // quarantine count in the resident size).
    const long mostKb = static_cast<long>(net::kMaxLogTotal) * 2 * 8 / 1024 + kProgramKb;
    // The bound grows by one kilobyte for every 64 events of kMaxLogTotal, as 64 * 2 * 8 / 1024 is
    // 1, on top of the fixed allowance for the program.
    if (usage.ru_maxrss > mostKb)
        return "the joiner of a hostile host grew to " + std::to_string(usage.ru_maxrss) + " kB";
    return "";
}

// All that PlayGame needs to know for one game. main fills one of these, and each worker copies it
// and changes only the seed. The seed also goes into the file names under `dir`, which keeps games
// played at once apart.
struct GameSetup {
    int machines = 2;
    int players = 2;
    uint32_t seed = 1;
    int loss = 0, delayMs = 0, jitterMs = 0;
    bool killRejoin = false, killHost = false, attack = false, help = false, fullTrace = false;
    long long desyncAt = -1;      // the last joiner's records go wrong after this frame
    bool realPause = false;       // every machine waits its 75 ms a frame, as the game does
    bool throughRelay = false;    // the machines meet in a room of a relay of their own on loopback
    bool killHostResume = false;  // the host is killed and resumed from its journal
    std::string relayExe;
    std::string relayAt;  // a relay already running, in place of one of our own
    int probes = 0;       // key-to-screen latency probes instead of the bots
    // An inputDelay of -1 leaves the delay to the session; the trace comparison then allows for
    // the longest one, 8 frames.
    int frameMs = 0, inputDelay = 2;
    long long maxFrames = 120000;
    std::string dir;
    int timeoutS = 600;
};

// `ok` stays false until the last check has passed, so every early return counts as a failure with
// its cause in `why`. The summaries are what the machines printed, shown to explain a failure.
struct GameOutcome {
    bool ok = false;
    std::string why;
    long long frames = 0;
    std::vector<std::string> summaries;
};

// Plays one game from start to verdict: an own relay if asked for, the host, the joiners, the
// chosen disturbance, then every process's output and status, and last the traces. The order
// follows from what each step needs. A joiner needs the port and code from the host's first line,
// and a trace is whole only once its machine has ended.
GameOutcome PlayGame(const GameSetup& g) {
    GameOutcome outcome;
    // One deadline for the whole game, so the machines waited for last get only the time that is
    // left.
    auto deadline = Clock::now() + std::chrono::seconds(g.timeoutS);
    std::string seed = std::to_string(g.seed);
    // `m` counts from 0, the host, while file names count from 1: with seed 7 the host writes
    // game7-machine1.txt and, after coming back, game7-machine1-again.txt. main removes the files
    // by these same names.
    auto traceOf = [&](int m, const char* suffix) {
        return g.dir + "/game" + seed + "-machine" + std::to_string(m + 1) + suffix + ".txt";
    };
    // What host and joiners have in common. Everything shared has to be appended before hostArgs
    // copies this list.
    std::vector<std::string> common = {
        "--machine", "--bot-seed", seed, "--players", std::to_string(g.players), "--input-delay",
        std::to_string(g.inputDelay), "--max-frames", std::to_string(g.maxFrames), "--link-timeout",
        // quick to notice the killed machine, else ENet's own patience
        g.killRejoin || g.killHostResume ? "1500" : "0",
        // a host whose frames take no time stays near the others
        "--max-lead", g.frameMs == 0 && !g.realPause ? "64" : "0"};
    if (g.killHost)  // whoever takes over keeps the host's pace
        common.insert(common.end(), {"--frame-ms", std::to_string(g.frameMs)});
    if (g.help)
        common.push_back("--help-pages");
    if (g.fullTrace)
        common.push_back("--full-trace");
    if (g.realPause)
        common.push_back("--real-pause");
    if (g.probes > 0)
        common.insert(common.end(), {"--probes", std::to_string(g.probes)});
    // A prefix only: the desync check below and the clean-up in main expect each machine's number
    // and a file ending behind it.
    std::string dump = g.dir + "/desync" + seed;
    common.insert(common.end(), {"--dump", dump});
    // Stays -1 when the game uses a relay that was already running, so stopRelay leaves that one
    // alone.
    pid_t relayServer = -1;
    std::string relayAt = g.relayAt;
    if (g.throughRelay && relayAt.empty()) {
        // Its limits opened wide: these machines play thousands of frames a second.
        std::string portFile = g.dir + "/relay" + seed + ".port";
        relayServer = Spawn({"--bind", "127.0.0.1", "--port", "0", "--metrics-port", "0", "--port-file",
                             portFile, "--messages-per-second", "1000000", "--bytes-per-second", "100000000"},
                            nullptr, g.relayExe, g.dir + "/relay" + seed + ".log");
        int relayPort = 0;
        // Up to five seconds in steps of 10 ms. A file that is missing or still empty leaves the
        // port at 0.
        for (int i = 0; i < 500 && relayPort == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::ifstream in(portFile);
            in >> relayPort;
        }
        if (relayPort == 0) {
            outcome.why = "the relay did not start";
            kill(relayServer, SIGKILL);
            Wait(relayServer, Clock::now());
            return outcome;
        }
        relayAt = "127.0.0.1:" + std::to_string(relayPort);
    }
    // Asks the relay to end and lets Wait kill it after five seconds. A second call does nothing,
    // since the pid is reset. Every return before the regular call further down has to run this
    // first, or the relay would outlive the game.
    auto stopRelay = [&] {
        if (relayServer > 0) {
            kill(relayServer, SIGTERM);
            Wait(relayServer, Clock::now() + std::chrono::seconds(5));
            relayServer = -1;
            std::remove((g.dir + "/relay" + seed + ".port").c_str());
            std::remove((g.dir + "/relay" + seed + ".log").c_str());
        }
    };
    std::vector<std::string> hostArgs = common;
    for (const char* w : {"--host", "--port", "0"}) hostArgs.push_back(w);
    if (g.throughRelay)
        hostArgs.insert(hostArgs.end(), {"--via-relay", relayAt});
    const std::string journalDir = g.dir + "/journal" + seed;
    if (g.killHostResume) {
        // Made before the host starts, and searched below for the journal it writes there.
        mkdir(journalDir.c_str(), 0700);
        hostArgs.insert(hostArgs.end(), {"--journal", journalDir});
    }
    // Only the host is told how many machines to wait for; its bot makes no pick until that many
    // are in.
    hostArgs.insert(hostArgs.end(),
                    {"--seed", seed, "--trace", traceOf(0, ""), "--frame-ms", std::to_string(g.frameMs),
                     "--wait-machines", std::to_string(g.machines)});
    int hostOut = -1;
    pid_t host = Spawn(hostArgs, &hostOut);
    // A host prints this line once its session has started, so having it also means that joiners
    // may come.
    std::string first = ReadLine(hostOut, 10000);
    unsigned port = 0;
    // Fifteen characters and the terminator, to match the %15s below.
    char code[16] = {};
    if (std::sscanf(first.c_str(), "port %u code %15s", &port, code) != 2) {
        outcome.why = "the host did not start: '" + first + "'";
        kill(host, SIGKILL);
        Wait(host, Clock::now());
        stopRelay();
        return outcome;
    }
    std::vector<pid_t> relays;
    // The port joiner `m` should connect to: the given one on a clean link, else that of a bad
    // link started just for this joiner. Loss or delay brings in a bad link; jitter alone does
    // not.
    auto joinPort = [&](int m) -> unsigned {
        if (g.loss == 0 && g.delayMs == 0)
            return port;
        int out = -1;
        // Each link gets a seed of its own: game seed 3 gives 22, 23 and 24 to joiners 1 to 3, and
        // game seed 4 goes on at 29, so neighbouring games share none. Through a relay the link
        // leads to the relay's port, taken from behind the last colon.
        std::vector<std::string> args = {
            "--relay", "--to", g.throughRelay ? relayAt.substr(relayAt.rfind(':') + 1) : std::to_string(port),
            "--loss", std::to_string(g.loss), "--delay-ms", std::to_string(g.delayMs), "--jitter-ms",
            std::to_string(g.jitterMs), "--seed", std::to_string(g.seed * 7 + static_cast<uint32_t>(m)),
            // Outlives the game's deadline a little: the game, not the relay, says how long.
            "--lifetime-s", std::to_string(g.timeoutS + 10)};
        // Through the relay the joiner's link is a WebSocket: the bad link is a stream's.
        if (g.throughRelay)
            args.push_back("--tcp");
        pid_t r = Spawn(args, &out);
        relays.push_back(r);
        unsigned relayPort = 0;
        std::sscanf(ReadLine(out, 5000).c_str(), "relay %u", &relayPort);
        close(out);
        return relayPort;
    };
    std::vector<pid_t> joiners;
    std::vector<int> joinerOut;
    std::vector<unsigned> joinerPorts;
    // Used for first starts and for returns; the suffix keeps the two traces apart. A `via` equal
    // to `port` means there is no bad link, so the joiner goes to the relay itself or straight to
    // the host. A first join passes "0" as its secret.
    auto startJoiner = [&](int m, const char* suffix, unsigned via, const std::string& secret) {
        std::vector<std::string> args = common;
        if (g.throughRelay)
            args.insert(args.end(), {"--join-code", code, "--via-relay",
                                     via != port ? "127.0.0.1:" + std::to_string(via) : relayAt});
        else
            args.insert(args.end(), {"--join", "127.0.0.1:" + std::to_string(via), "--code", code});
        args.insert(args.end(), {"--trace", traceOf(m, suffix), "--secret", secret});
        // Only the last joiner is spoiled, so that the other machines have a common state for it
        // to differ from.
        if (g.desyncAt >= 0 && m == g.machines - 1)
            args.insert(args.end(), {"--corrupt-at", std::to_string(g.desyncAt)});
        int out = -1;
        pid_t pid = Spawn(args, &out);
        return std::make_pair(pid, out);
    };
    for (int m = 1; m < g.machines; ++m) {
        unsigned via = joinPort(m);
        joinerPorts.push_back(via);
        auto [pid, out] = startJoiner(m, "", via, "0");
        joiners.push_back(pid);
        joinerOut.push_back(out);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // joins come in order
    }
    std::string attackReport;
    long long keysFlooded = 0, floodSent = 0;
    int silentDropped = 0;
    bool friendWelcomed = false;
    if (g.attack)
        Attack(static_cast<uint16_t>(port), code, &attackReport, &keysFlooded, &silentDropped, &floodSent,
               &friendWelcomed);
    bool killedOne = false;
    pid_t again = -1;
    int againOut = -1;
    if (g.killRejoin && !joiners.empty()) {
        // Mid-game the last machine dies without a word; later it comes back.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        int victim = static_cast<int>(joiners.size()) - 1;
        // Its first line is the secret its welcome brought: it comes back with it.
        std::string line = ReadLine(joinerOut[static_cast<size_t>(victim)], 5000);
        // rfind with position 0 tests for a prefix: "secret 42" gives "42". Any other line gives
        // "0", the value of a first join, and the check of its number at the end then tells
        // whether the machine came back as itself.
        std::string secret = line.rfind("secret ", 0) == 0 ? line.substr(7) : "0";
        kill(joiners[static_cast<size_t>(victim)], SIGKILL);
        Wait(joiners[static_cast<size_t>(victim)], Clock::now() + std::chrono::seconds(5));
        close(joinerOut[static_cast<size_t>(victim)]);
        joinerOut[static_cast<size_t>(victim)] = -1;
        killedOne = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // past the host's link timeout
        // It returns over the same bad link it had before, if there was one.
        auto [pid, out] = startJoiner(victim + 1, "-again", joinerPorts[static_cast<size_t>(victim)], secret);
        again = pid;
        againOut = out;
        // Marks the slot as empty for the loop that collects the joiners; the returned process is
        // tracked in `again` and `againOut`.
        joiners[static_cast<size_t>(victim)] = -1;
    }
    bool hostKilled = false;
    if (g.killHost) {
        // Once every machine has drawn some hundreds of frames (each one's
        // trace has grown: all are in and have the whole game), the host dies
        // without a word; then it comes back, as a joiner, by the secret it
        // printed when it opened the room.
        auto until = Clock::now() + std::chrono::seconds(60);
        auto allUnderWay = [&] {
            for (int m = 0; m < g.machines; ++m) {
                struct stat st {};
                // Progress is read from the file sizes, because the machines print nothing between
                // their first line and their summary. In the short form a line takes 19 bytes up
                // to frame 9, 20 up to frame 99 and 21 up to 999, so 8192 bytes are about 395
                // frames.
                if (stat(traceOf(m, "").c_str(), &st) != 0 || st.st_size < 8192)
                    return false;
            }
            return true;
        };
        // Should the minute pass first, the host is killed all the same and the checks at the end
        // decide.
        while (Clock::now() < until && !allUnderWay())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(host, SIGKILL);
        Wait(host, Clock::now() + std::chrono::seconds(5));
        hostKilled = true;
        // The secret stands last on the host's line, so all that follows the label belongs to it.
        size_t at = first.find(" secret ");
        std::string secret = at == std::string::npos ? "0" : first.substr(at + 8);
        // Passing `port` sends the old host straight to the relay, since --kill-host is only
        // allowed together with --through-relay.
        auto [pid, out] = startJoiner(0, "-again", port, secret);
        again = pid;
        againOut = out;
    }
    std::vector<std::string> summaries;
    std::vector<std::string> cameBackAsEach;
    if (g.killHostResume && !joiners.empty()) {
        // The secrets the welcomes brought: each machine comes back with its own.
        std::vector<std::string> secrets;
        // Read in the joiners' order and before the kill, so secrets[j] belongs to machine j + 2.
        for (int fd : joinerOut) {
            std::string line = ReadLine(fd, 10000);
            secrets.push_back(line.rfind("secret ", 0) == 0 ? line.substr(7) : "0");
        }
        // Mid-game by the host's journal: everyone in, a few hundred frames played.
        std::string kept;
        journal::Contents contents;
        for (;;) {
            if (Clock::now() > deadline) {
                outcome.why = "the host's journal never showed the game under way";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (DIR* d = opendir(journalDir.c_str())) {
                // The journal's full name is not known here, so the folder is searched for its
                // prefix.
                while (dirent* e = readdir(d))
                    if (std::string(e->d_name).rfind("game-", 0) == 0)
                        kept = journalDir + "/" + e->d_name;
                closedir(d);
            }
            std::string error;
            // The host is still writing this file, so a failed read means no more than trying
            // again in 20 ms, until the deadline.
            if (kept.empty() || !journal::ReadFile(kept, &contents, &error))
                continue;
            int joined = 0;
            for (const journal::RoomEvent& e : contents.room.events) joined += e.kind == 2;
            // All joiners are in and 400 frames are kept. The later demand for 200 lines in the
            // killed host's trace builds on this number.
            if (joined >= g.machines - 1 && contents.frames >= 400)
                break;
        }
        if (!outcome.why.empty()) {
            kill(host, SIGKILL);
            for (pid_t j : joiners) kill(j, SIGKILL);
            Wait(host, Clock::now());
            for (pid_t j : joiners) Wait(j, Clock::now());
            stopRelay();
            return outcome;
        }
        // A power cut in the room: every machine goes at once (through a relay
        // one of the others would take the room over were it left alive).
        kill(host, SIGKILL);
        for (pid_t j : joiners) kill(j, SIGKILL);
        Wait(host, Clock::now() + std::chrono::seconds(5));
        // Closed unread, because hostOut is about to hold the resumed host's pipe. The host's
        // output examined at the end is therefore the resumed one's alone.
        close(hostOut);
        for (size_t j = 0; j < joiners.size(); ++j) {
            std::string all = ReadAll(joinerOut[j]);
            int status = Wait(joiners[j], deadline);
            summaries.push_back("machine " + std::to_string(j + 2) + " before the host came back (status " +
                                std::to_string(status) + "): " + all);
        }
        // No port is given: RunMachine takes port and relay from the journal.
        std::vector<std::string> againArgs = common;
        againArgs.insert(againArgs.end(),
                         {"--host", "--resume-journal", kept, "--trace", traceOf(0, "-again"), "--frame-ms",
                          std::to_string(g.frameMs), "--wait-machines", std::to_string(g.machines)});
        host = Spawn(againArgs, &hostOut);
        first = ReadLine(hostOut, 10000);
        unsigned portAgain = 0;
        char codeAgain[16] = {};
        // The joiners return with the old port and code, so a resumed host that opened another
        // room would be out of their reach.
        if (std::sscanf(first.c_str(), "port %u code %15s", &portAgain, codeAgain) != 2 ||
            portAgain != port || std::string(codeAgain) != code) {
            outcome.why = "the resumed host did not open port " + std::to_string(port) + " with code " +
                          code + ": '" + first + "'";
            kill(host, SIGKILL);
            Wait(host, Clock::now());
            stopRelay();
            return outcome;
        }
        // The last first: a machine's number, and so its seats, come with its secret, not its turn.
        for (size_t j = joiners.size(); j-- > 0;) {
            // The slots are filled again in place, so the loop below collects the returned
            // machines like any joiners. They connect without a bad link, since `port` is passed.
            auto [pid, out] = startJoiner(static_cast<int>(j) + 1, "-again", port, secrets[j]);
            joiners[j] = pid;
            joinerOut[j] = out;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // Most of the game passes inside this call, which returns when the host closes its output. For
    // a host killed earlier it returns what is left in the pipe.
    std::string hostAll = ReadAll(hostOut);
    // A host killed on purpose has been reaped already, so it is not waited for again and counts
    // as having ended well.
    int hostStatus = hostKilled ? 0 : Wait(host, deadline);
    summaries.push_back("machine 1: " + hostAll);
    // A desync ends the game with status 3 on every machine.
    const int expected = g.desyncAt >= 0 ? 3 : 0;
    bool allExited = hostStatus == expected;
    for (size_t j = 0; j < joiners.size(); ++j) {
        if (joiners[j] < 0)
            continue;
        std::string all = ReadAll(joinerOut[j]);
        int status = Wait(joiners[j], deadline);
        allExited = allExited && status == expected;
        summaries.push_back("machine " + std::to_string(j + 2) + ": " + all);
        // Cuts out the word from "machine=" to the next blank, such as "machine=2", to be compared
        // with the expected number. A machine that printed no summary gives "?", which matches
        // none.
        size_t at = all.find("machine=");
        cameBackAsEach.push_back(at == std::string::npos ? "?" : all.substr(at, all.find(' ', at) - at));
    }
    std::string cameBackAs;
    if (again > 0) {
        std::string all = ReadAll(againOut);
        int status = Wait(again, deadline);
        allExited = allExited && status == 0;
        size_t at = all.find("machine=");
        cameBackAs = at == std::string::npos ? "?" : all.substr(at, all.find(' ', at) - at);
        summaries.push_back(
            (hostKilled ? std::string("machine 1") : "machine " + std::to_string(joiners.size() + 1)) +
            " again: " + all);
    }
    for (pid_t r : relays) {
        // A bad link would run on until its lifetime ended, so it is killed once the machines have
        // finished.
        kill(r, SIGKILL);
        Wait(r, Clock::now() + std::chrono::seconds(2));
    }
    stopRelay();
    if (g.attack) {
        // Played after the game is over, with a fake host and a joiner of its own, so it cannot
        // disturb the traces.
        long rss = 0;
        std::string hostile = HostileHost(g.dir, &rss);
        if (!hostile.empty()) {
            outcome.summaries = summaries;
            outcome.why = hostile;
            return outcome;
        }
        attackReport += ", the joiner of a hostile host peaked at " + std::to_string(rss / 1024) + " MB";
    }
    if (!attackReport.empty())
        summaries.push_back(attackReport);
    outcome.summaries = summaries;
    // The exit statuses come before the traces: a machine that ended badly may well leave a short
    // trace, and its status says more about the cause.
    if (!allExited) {
        outcome.why = "a machine did not end well";
        return outcome;
    }
    if (g.desyncAt >= 0) {
        // Found within a few frames, and every machine wrote down its game.
        for (int m = 0; m < g.machines; ++m) {
            for (const char* kind : {".replay.txt", ".trace.txt"}) {
                std::string file = dump + "-machine" + std::to_string(m + 1) + kind;
                // Lines gives nothing for a missing file as for an empty one, so both fail here.
                if (Lines(file).empty()) {
                    outcome.why = "no " + file;
                    return outcome;
                }
            }
        }
        // The first hash after the fault gives it away.
        size_t at = hostAll.find("at frame ");
        // 9 is the length of "at frame ". When the host reported no frame, the -1 falls outside
        // the range below.
        long long found = at == std::string::npos ? -1 : std::atoll(hostAll.c_str() + at + 9);
        // With --desync-at 500, a report at frames 501 to 508 passes. An earlier one cannot come
        // from the spoiled record, and a later one took too long.
        if (found <= g.desyncAt || found > g.desyncAt + 8) {
            outcome.why = "the desync after frame " + std::to_string(g.desyncAt) + " was found at " +
                          std::to_string(found);
            return outcome;
        }
        outcome.ok = true;
        return outcome;
    }
    if (hostKilled) {
        // The machine that took over is the reference: the other who stayed
        // drew what it drew, the old host its first frames and, back, all of them.
        std::string took = summaries.size() > 1 ? summaries[1] : "";
        // The host's summary is first in the list and machine 2's is second. That machine has to
        // say that it hosts now and that one host left while it played.
        if (Count(took, "hosted") != 1 || Count(took, "hostsLeft") != 1) {
            outcome.why = "machine 2 did not take over: " + took;
            return outcome;
        }
        std::vector<std::string> reference = Lines(traceOf(1, ""));
        outcome.frames = static_cast<long long>(reference.size());
        // With -1 the delay is not known here, so the widest that --input-delay accepts is allowed
        // for.
        size_t ahead = static_cast<size_t>(g.inputDelay < 0 ? 8 : g.inputDelay);
        // The host may be killed after some 400 frames, so a shorter trace would say little about
        // play after the hand-over.
        if (reference.size() < 1000) {
            outcome.why =
                "the game after the hand-over lasted " + std::to_string(reference.size()) + " frames";
            return outcome;
        }
        for (int m = 2; m < g.machines; ++m)
            if (!SameTrace(reference, traceOf(m, ""), false, ahead, &outcome.why))
                return outcome;
        if (!SameTrace(reference, traceOf(0, ""), true, ahead, &outcome.why) ||
            !SameTrace(reference, traceOf(0, "-again"), false, ahead, &outcome.why))
            return outcome;
        if (cameBackAs != "machine=1") {
            outcome.why = "the old host came back as " + cameBackAs;
            return outcome;
        }
        outcome.ok = true;
        return outcome;
    }
    std::vector<std::string> reference = Lines(traceOf(0, g.killHostResume ? "-again" : ""));
    outcome.frames = static_cast<long long>(reference.size());
    if (reference.empty()) {
        outcome.why = "the host drew no frame";
        return outcome;
    }
    if (g.killHostResume) {
        // The resumed host played its journal again: the killed one's frames
        // are the first of its own, and every machine came back as itself
        // and drew the whole game as the host did.
        size_t ahead = static_cast<size_t>(g.inputDelay < 0 ? 8 : g.inputDelay);
        if (!SameTrace(reference, traceOf(0, ""), true, ahead, &outcome.why))
            return outcome;
        // Its journal had 400 frames; its trace, written through a buffer the
        // kill threw away, has most of them.
        if (Lines(traceOf(0, "")).size() < 200) {
            outcome.why = "the killed host's trace has only " + std::to_string(Lines(traceOf(0, "")).size()) +
                          " frames";
            return outcome;
        }
        for (int m = 1; m < g.machines; ++m) {
            if (!SameTrace(reference, traceOf(m, ""), true, ahead, &outcome.why) ||
                !SameTrace(reference, traceOf(m, "-again"), false, ahead, &outcome.why))
                return outcome;
            if (cameBackAsEach[static_cast<size_t>(m - 1)] != "machine=" + std::to_string(m + 1)) {
                outcome.why = "machine " + std::to_string(m + 1) + " came back as " +
                              cameBackAsEach[static_cast<size_t>(m - 1)];
                return outcome;
            }
        }
        // A resumed game could also end by running out of frames; only won=1 shows that it was
        // played to a win.
        if (hostAll.find("won=1") == std::string::npos) {
            outcome.why = "the resumed game was not played to its end: " + hostAll;
            return outcome;
        }
        outcome.ok = true;
        return outcome;
    }
    // Plain games, --kill-rejoin and --attack are judged here. Every joiner is compared with the
    // host; a killed one twice, with its broken-off trace as a prefix and its second trace in
    // full.
    for (int m = 1; m < g.machines; ++m) {
        bool killed = killedOne && m == g.machines - 1;
        size_t ahead = static_cast<size_t>(g.inputDelay < 0 ? 8 : g.inputDelay);
        if (!SameTrace(reference, traceOf(m, ""), killed, ahead, &outcome.why))
            return outcome;
        if (killed && !SameTrace(reference, traceOf(m, "-again"), false, ahead, &outcome.why))
            return outcome;
        // By the secret of its welcome: its own number, so its own seats.
        if (killed && cameBackAs != "machine=" + std::to_string(m + 1)) {
            outcome.why = "the killed machine " + std::to_string(m + 1) + " came back as " + cameBackAs;
            return outcome;
        }
    }
    if (g.attack) {
        // Every kind of intrusion was refused or dropped, and counted.
        for (const char* counter : {"wrongCode", "wrongVersion", "flood", "malformed", "unexpected"}) {
            // An absent counter reads as -1, so a name changed in MachineMain's summary fails here
            // just as a zero does.
            if (Count(hostAll, counter) < 1) {
                outcome.why = std::string("the host counted no ") + counter;
                return outcome;
            }
        }
        // This text is put together at the end of Attack, so its wording has to change in both
        // places.
        if (attackReport.find("wrong code 1, wrong version 1") == std::string::npos) {
            outcome.why = "the host did not refuse as it should: " + attackReport;
            return outcome;
        }
        // The held links: three may wait at the door, the other seven go at once,
        // the three after the handshake time; the friend got in meanwhile.
        if (silentDropped != 10 || Count(hostAll, "crowded") != 7 || Count(hostAll, "silent") < 3 ||
            !friendWelcomed) {
            outcome.why = "held links: " + std::to_string(silentDropped) + " of 10 dropped, crowded " +
                          std::to_string(Count(hostAll, "crowded")) + ", silent " +
                          std::to_string(Count(hostAll, "silent")) + ", friend " +
                          (friendWelcomed ? "in" : "not in");
            return outcome;
        }
        // The key flood: almost all of it dropped and counted, whatever arrived.
        if (keysFlooded < 100000 || Count(hostAll, "keysDropped") < keysFlooded / 2) {
            outcome.why = "of " + std::to_string(keysFlooded) + " keys flooded, " +
                          std::to_string(Count(hostAll, "keysDropped")) + " dropped";
            return outcome;
        }
        // The datagram flood from one address: each of its 64 ports alone was
        // below the limit; together far above it.
        if (Count(hostAll, "flood") < floodSent / 2) {
            outcome.why = "of " + std::to_string(floodSent) + " datagrams from one address " +
                          std::to_string(Count(hostAll, "flood")) + " were dropped";
            return outcome;
        }
        attackReport += ", held links dropped " + std::to_string(silentDropped) + ", keys flooded " +
                        std::to_string(keysFlooded) + ", datagrams flooded " + std::to_string(floodSent);
    }
    outcome.ok = true;
    return outcome;
}

// The peak resident size of this process so far, not its present one; Linux gives it in kilobytes.
long MaxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Runs one machine: turns the options into MachineOptions, lets RunMachine play, prints the
// summary that PlayGame takes apart, and maps the ending to an exit status. The port or secret
// line is printed earlier, from the callback, because the coordinator needs it while the game is
// still running.
int MachineMain(const Args& a) {
    netplay::MachineOptions o;
    o.net.host = a.Has("--host");
    o.net.port = static_cast<uint16_t>(a.Int("--port", net::kDefaultPort));
    std::string join = a.Get("--join", "");
    if (!join.empty()) {
        // Splits at the last colon, so "host:5000" gives the address "host" and the port 5000.
        size_t colon = join.rfind(':');
        o.net.address = join.substr(0, colon);
        o.net.port = static_cast<uint16_t>(std::atoi(join.c_str() + colon + 1));
        o.net.code = a.Get("--code", "");
        // Read as unsigned 64 bits. Int stops at INT64_MAX and would turn a larger secret into its
        // default.
        o.net.secret = std::strtoull(a.Get("--secret", "0").c_str(), nullptr, 10);
        o.net.joinTimeoutMs = static_cast<int>(a.Int("--join-timeout", 15000));
    }
    o.net.relay = a.Get("--via-relay", "");
    std::string joinCode = a.Get("--join-code", "");
    // A join through a relay needs no address: the code names the room, and --via-relay above
    // names the relay.
    if (!joinCode.empty()) {
        o.net.code = joinCode;
        o.net.secret = std::strtoull(a.Get("--secret", "0").c_str(), nullptr, 10);
        o.net.joinTimeoutMs = static_cast<int>(a.Int("--join-timeout", 15000));
    }
    o.net.seed = static_cast<uint32_t>(a.Int("--seed", 0));
    o.net.delay = static_cast<int>(a.Int("--input-delay", 2));
    o.net.frameMs = static_cast<int>(a.Int("--frame-ms", 0));
    o.net.linkTimeoutMs = static_cast<int>(a.Int("--link-timeout", 0));
    o.net.maxLeadFrames = static_cast<int>(a.Int("--max-lead", 0));
    o.net.quiet = !a.Has("--verbose");
    o.net.dumpPrefix = a.Get("--dump", "/tmp/tumblewick-netplay-desync");
    o.botSeed = static_cast<uint64_t>(a.Int("--bot-seed", 1));
    o.players = static_cast<int>(a.Int("--players", 2));
    o.maxFrames = a.Int("--max-frames", 120000);
    o.trace = a.Get("--trace", "");
    o.fullTrace = a.Has("--full-trace");
    o.help = a.Has("--help-pages");
    o.quitAfterFrames = static_cast<int>(a.Int("--quit-after", -1));
    o.waitMachines = static_cast<int>(a.Int("--wait-machines", 1));
    o.corruptAt = a.Int("--corrupt-at", -1);
    o.latencyProbes = static_cast<int>(a.Int("--probes", 0));
    o.realPause = a.Has("--real-pause");
    o.journalFolder = a.Get("--journal", "");
    o.resumeJournal = a.Get("--resume-journal", "");
    netplay::MachineResult r;
    std::string error;
    bool ok = netplay::RunMachine(
        o, &r, &error,
        [](const net::Session& s, void*) {
            if (s.Machine() == 0 && s.IsHost())  // and what it would need to come back
                std::printf("port %u code %s secret %llu\n", s.Port(), s.Code().c_str(),
                            static_cast<unsigned long long>(s.Secret()));
            else  // what it would need to come back as itself
                std::printf("secret %llu\n", static_cast<unsigned long long>(s.Secret()));
            // Standard output is usually a pipe here and so fully buffered. Without the flush the
            // coordinator would wait in vain for this line.
            std::fflush(stdout);
        },
        nullptr);
    if (!ok) {
        std::fprintf(stderr, "tumblewick-netplay: %s\n", error.c_str());
        return 1;
    }
    const net::Counters& c = r.counts;
    // PlayGame looks these fields up by name with a blank in front, so names and blanks must stay
    // as its checks expect. `end` comes last because it is free text with blanks of its own. The
    // machine's number is printed from 1.
    std::printf(
        "machine=%d frames=%lld won=%d malformed=%lld unexpected=%lld replayed=%lld outOfOrder=%lld "
        "wrongCode=%lld wrongVersion=%lld full=%lld silent=%lld flood=%lld datagrams=%lld "
        "bytesSent=%lld bytesReceived=%lld udpSent=%lld udpReceived=%lld desyncs=%lld joins=%lld leaves=%lld "
        "notYoursHere=%lld crowded=%lld keysDropped=%lld hostsLeft=%d hosted=%d maxRssKb=%ld end=%s\n",
        r.machine + 1, r.frames, r.won ? 1 : 0, c.malformed, c.unexpected, c.replayed, c.outOfOrder,
        c.wrongCode, c.wrongVersion, c.full, c.silent, c.flood, c.datagrams, c.bytesSent, c.bytesReceived,
        c.udpBytesSent, c.udpBytesReceived, c.desyncs, c.joins, c.leaves, c.notYoursHere, c.crowded,
        c.keysDropped, r.hostsLeft, r.hosted ? 1 : 0, MaxRssKb(), r.end.c_str());
    if (!r.latencies.empty()) {
        std::vector<double> l = r.latencies;
        // Sorted so that positions give the median and the 95th percentile: with 20 probes they
        // are the elements 10 and 19, the latter also being the largest. Both positions stay below
        // the size for any count from 1 up.
        std::sort(l.begin(), l.end());
        double sum = 0;
        for (double v : l) sum += v;
        std::printf("latency machine=%d probes=%zu mean=%.1f median=%.1f p95=%.1f max=%.1f ms\n",
                    r.machine + 1, l.size(), sum / static_cast<double>(l.size()), l[l.size() / 2],
                    l[l.size() * 95 / 100], l.back());
    }
    // 3 is a desync, 4 a lost link and 0 any other ending; 1 is left to a session that would not
    // start and 2 to bad arguments. PlayGame expects 3 from every machine with --desync-at and 0
    // without.
    if (r.ending == net::Ending::Desync)
        return 3;
    return r.ending == net::Ending::LinkLost ? 4 : 0;
}

// Runs a bad link until its lifetime ends: a stream's with --tcp, a datagram one's otherwise.
// Either calls back with the port it listens on, printed in the form PlayGame scans for and
// flushed at once because the output is a pipe.
int RelayMain(const Args& a) {
    if (a.Has("--tcp")) {
        netplay::TcpLinkOptions t;
        t.toPort = static_cast<uint16_t>(a.Int("--to", 0));
        t.lossPercent = static_cast<int>(a.Int("--loss", 10));
        t.delayMs = static_cast<int>(a.Int("--delay-ms", 200));
        t.jitterMs = static_cast<int>(a.Int("--jitter-ms", 50));
        t.seed = static_cast<uint32_t>(a.Int("--seed", 1));
        // The cap of a day is 86400000 ms, which still fits an int; the product is formed in 64
        // bits before it is narrowed.
        t.lifetimeMs = static_cast<int>(std::min<long long>(a.Int("--lifetime-s", 600), 86400) * 1000);
        return netplay::RunTcpLink(t, [](uint16_t port) {
            std::printf("relay %u\n", port);
            std::fflush(stdout);
        });
    }
    netplay::RelayOptions o;
    o.hostPort = static_cast<uint16_t>(a.Int("--to", 0));
    o.lossPercent = static_cast<int>(a.Int("--loss", 10));
    o.delayMs = static_cast<int>(a.Int("--delay-ms", 200));
    o.jitterMs = static_cast<int>(a.Int("--jitter-ms", 50));
    o.seed = static_cast<uint32_t>(a.Int("--seed", 1));
    o.lifetimeMs = static_cast<int>(std::min<long long>(a.Int("--lifetime-s", 600), 86400) * 1000);
    return netplay::RunRelay(o, [](uint16_t port) {
        std::printf("relay %u\n", port);
        std::fflush(stdout);
    });
}

}  // namespace

int main(int argc, char** argv) {
    char path[4096];
    // readlink writes no terminator, so the string is made from the returned length. argv[0] is
    // only the fallback, since it may be a bare name found through PATH, which execv does not
    // search.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    self = n > 0 ? std::string(path, static_cast<size_t>(n)) : argv[0];
    Args a;
    if (int status = ReadArgs(argc, argv, &a); status >= 0)
        return status;
    // Processes started by Spawn as machines or links leave here, before any of the coordinator's
    // own setting up.
    if (a.Has("--machine"))
        return MachineMain(a);
    if (a.Has("--relay"))
        return RelayMain(a);
    // A write to a closed pipe or socket then fails with an error in place of ending the process.
    // The setting passes to the workers and, as ignored signals outlast execv, to the machines
    // they start.
    signal(SIGPIPE, SIG_IGN);
    GameSetup g;
    g.machines = static_cast<int>(a.Int("--machines", 2));
    if (g.machines < 2 || g.machines > net::kMaxMachines) {
        std::fprintf(stderr, "tumblewick-netplay: --machines is 2 to 4\n");
        return 2;
    }
    g.players = static_cast<int>(a.Int("--players", g.machines));
    g.loss = static_cast<int>(a.Int("--loss", 0));
    g.delayMs = static_cast<int>(a.Int("--delay-ms", 0));
    g.jitterMs = static_cast<int>(a.Int("--jitter-ms", 0));
    g.killRejoin = a.Has("--kill-rejoin");
    g.killHostResume = a.Has("--kill-host-resume");
    g.killHost = a.Has("--kill-host");
    // Three machines at least, so that once the host is gone one can take over and another, which
    // stayed throughout, can be compared with it.
    if (g.killHost && (!a.Has("--through-relay") || a.Has("--kill-rejoin") || a.Int("--machines", 2) < 3)) {
        std::fprintf(stderr,
                     "tumblewick-netplay: --kill-host needs --through-relay and three machines or more, "
                     "and excludes --kill-rejoin\n");
        return 2;
    }
    g.throughRelay = a.Has("--through-relay");
    g.relayExe = a.Get("--relay-exe", TW_RELAY_EXE);
    g.relayAt = a.Get("--relay-at", "");
    g.attack = a.Has("--attack");
    g.help = a.Has("--help-pages");
    g.fullTrace = a.Has("--full-trace");
    g.desyncAt = a.Int("--desync-at", -1);
    // A game that lasts as long as its machines' deeds: the killed one's, the attack's.
    g.frameMs = static_cast<int>(
        a.Int("--frame-ms",
              g.delayMs > 0 ? 10 : (g.killRejoin || g.killHost || g.killHostResume || g.attack ? 1 : 0)));
    g.inputDelay = static_cast<int>(a.Int("--input-delay", 2));
    g.probes = static_cast<int>(a.Int("--latency", 0));
    // Probes measure from key to screen, so they bring the real pause with them. That pause
    // already paces the frames, and the 1 or 10 ms chosen above is dropped unless --frame-ms asked
    // for it.
    g.realPause = a.Has("--real-pause") || g.probes > 0;
    if (g.realPause && !a.Has("--frame-ms"))
        g.frameMs = 0;
    if (g.probes > 0 && !a.Has("--input-delay"))
        g.inputDelay = -1;  // as the game chooses it: from the round trip
    g.maxFrames = a.Int("--max-frames", 120000);
    g.timeoutS = static_cast<int>(a.Int("--timeout", 600));
    long long games = a.Int("--games", 1);
    uint32_t base = static_cast<uint32_t>(a.Int("--seed", 1));
    // No more workers than games: a worker without a game would report a pass for nothing.
    int jobs = static_cast<int>(std::min<long long>(a.Int("--jobs", 1), games));
    std::string keep = a.Get("--keep", "");
    // mkdtemp writes the chosen name over the X's, so this has to be an array that may be changed.
    char tmpl[] = "/tmp/tumblewick-netplay-XXXXXX";
    g.dir = keep.empty() ? std::string(mkdtemp(tmpl)) : keep;
    // Makes the folder named by --keep. For one that exists the call fails, which does no harm and
    // is ignored.
    mkdir(g.dir.c_str(), 0755);

    auto started = Clock::now();
    // Each job plays every jobs-th game in a process of its own.
    std::vector<pid_t> workers;
    for (int w = 0; w < jobs; ++w) {
        pid_t pid = fork();
        if (pid == 0) {
            long long frames = 0, played = 0;
            // With 3 jobs and 8 games, worker 0 plays games 0, 3 and 6, worker 1 plays 1, 4 and 7,
            // and worker 2 plays 2 and 5. Game i has the seed base + i, so the split does not
            // change which games are played.
            for (long long i = w; i < games; i += jobs) {
                GameSetup one = g;
                one.seed = base + static_cast<uint32_t>(i);
                GameOutcome o = PlayGame(one);
                if (!o.ok) {
                    std::fprintf(stderr, "game with seed %u: %s\n", one.seed, o.why.c_str());
                    for (const auto& s : o.summaries) std::fprintf(stderr, "  %s", s.c_str());
                    // The worker stops at its first failed game and skips the removals below, so
                    // that game's traces remain to be looked at.
                    std::fprintf(stderr, "  traces kept in %s\n", g.dir.c_str());
                    _exit(1);
                }
                frames += o.frames;
                ++played;
                if (games <= 4 || a.Has("--verbose"))
                    for (const auto& s : o.summaries)
                        std::printf("seed %u %s%s", one.seed, s.c_str(),
                                    s.empty() || s.back() != '\n' ? "\n" : "");
                std::remove((g.dir + "/game" + std::to_string(one.seed) + "-machine1.txt").c_str());
                std::remove((g.dir + "/game" + std::to_string(one.seed) + "-machine1-again.txt").c_str());
                if (g.killHostResume && keep.empty()) {
                    const std::string kept = g.dir + "/journal" + std::to_string(one.seed);
                    // rmdir takes only an empty folder, so the journal's files go first. Names
                    // with a leading dot, among them the folder itself and its parent, are passed
                    // over.
                    if (DIR* d = opendir(kept.c_str())) {
                        while (dirent* e = readdir(d))
                            if (e->d_name[0] != '.')
                                std::remove((kept + "/" + e->d_name).c_str());
                        closedir(d);
                    }
                    rmdir(kept.c_str());
                }
                for (int m = 2; m <= g.machines; ++m) {
                    std::string base2 =
                        g.dir + "/game" + std::to_string(one.seed) + "-machine" + std::to_string(m);
                    std::remove((base2 + ".txt").c_str());
                    std::remove((base2 + "-again.txt").c_str());
                }
                // The desync files stay when --keep names a folder.
                for (int m = 1; m <= g.machines && keep.empty(); ++m) {
                    std::string dump =
                        g.dir + "/desync" + std::to_string(one.seed) + "-machine" + std::to_string(m);
                    std::remove((dump + ".replay.txt").c_str());
                    std::remove((dump + ".trace.txt").c_str());
                }
            }
            std::printf("job %d: %lld games, %lld frames, every machine's trace checked\n", w, played,
                        frames);
            // _exit does not flush stdio, so lines still in the buffer would be lost.
            std::fflush(stdout);
            _exit(0);
        }
        workers.push_back(pid);
    }
    bool ok = true;
    // Every worker is waited for even after one has failed, so none is still playing when the
    // verdict is printed. A worker ended by a signal counts as failed.
    for (pid_t p : workers) {
        int status = 0;
        waitpid(p, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const char* verdict = !ok               ? "FAILED"
                          : g.desyncAt >= 0 ? "the desync found and written down"
                                            : "all traces identical";
    std::printf("%lld games of %d machines%s%s%s%s: %s in %.1f s\n", games, g.machines,
                g.loss || g.delayMs ? " over the bad link" : "", g.throughRelay ? " through the relay" : "",
                g.killRejoin       ? ", one killed and back"
                : g.killHost       ? ", the host killed and back"
                : g.killHostResume ? ", the host killed and resumed, the others back"
                                   : "",
                g.attack ? ", under attack" : "", verdict, seconds);
    // Only an emptied folder can be removed, and after a failure it is left with the traces in it.
    if (ok && keep.empty())
        rmdir(g.dir.c_str());
    return ok ? 0 : 1;
}
