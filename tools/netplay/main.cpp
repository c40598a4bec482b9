// tumblewick-netplay: network games headless on loopback, 2 to 4 machines in
// as many processes, every machine's trace compared frame by frame.
//
//   tumblewick-netplay --machines N [--games G] [--seed S] [--jobs J] [--players P]
//                      [--loss PCT --delay-ms MS --jitter-ms MS] [--kill-rejoin] [--attack]
//                      [--frame-ms MS] [--input-delay F] [--max-frames F] [--keep DIR]
//   tumblewick-netplay --machine (--host | --join 127.0.0.1:PORT --code CODE) [...]   one machine
//   tumblewick-netplay --relay --to PORT [--loss PCT --delay-ms MS --jitter-ms MS] [--lifetime-s S]  a bad
//   link
#include <enet/enet.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "net/protocol.h"
#include "tools/netplay/machine.h"
#include "tools/netplay/relay.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Args {
    std::vector<std::string> words;
    bool Has(const char* name) const {
        for (const auto& w : words)
            if (w == name)
                return true;
        return false;
    }
    std::string Get(const char* name, const std::string& otherwise) const {
        for (size_t i = 0; i + 1 < words.size(); ++i)
            if (words[i] == name)
                return words[i + 1];
        return otherwise;
    }
    long long Int(const char* name, long long otherwise) const {
        std::string v = Get(name, "");
        return v.empty() ? otherwise : std::atoll(v.c_str());
    }
};

std::string self;

// A child process running this program with `args`; its standard output comes
// through `out` when asked for.
pid_t Spawn(const std::vector<std::string>& args, int* out) {
    int pipeFds[2] = {-1, -1};
    if (out != nullptr && pipe(pipeFds) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        if (out != nullptr) {
            dup2(pipeFds[1], STDOUT_FILENO);
            close(pipeFds[0]);
            close(pipeFds[1]);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(self.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(self.c_str(), argv.data());
        _exit(127);
    }
    if (out != nullptr) {
        close(pipeFds[1]);
        *out = pipeFds[0];
    }
    return pid;
}

std::string ReadLine(int fd, int timeoutMs) {
    std::string line;
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char c;
    while (Clock::now() < end) {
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
    while (Clock::now() < deadline) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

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
    size_t n = lines.size() < reference.size() ? lines.size() : reference.size();
    for (size_t i = 0; i < n; ++i) {
        if (lines[i] != reference[i]) {
            *why = path + " differs from the host's at frame " + std::to_string(i + 1);
            return false;
        }
    }
    if (!prefixOnly && (lines.size() < reference.size() || lines.size() > reference.size() + ahead)) {
        *why = path + " has " + std::to_string(lines.size()) + " frames, the host " +
               std::to_string(reference.size());
        return false;
    }
    return true;
}

long long Count(const std::string& summary, const char* name) {
    std::string key = std::string(" ") + name + "=";
    size_t at = summary.find(key);
    return at == std::string::npos ? -1 : std::atoll(summary.c_str() + at + key.size());
}

// Everything a machine with no right to play tries on the host's port.
void Attack(uint16_t port, const std::string& code, std::string* report) {
    int wrongCode = 0, wrongVersion = 0, refusedEarly = 0;
    // A raw socket: garbage of every size; a flood from it comes last.
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in host{};
    host.sin_family = AF_INET;
    host.sin_port = htons(port);
    host.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    uint8_t junk[1400];
    uint32_t x = 12345;
    for (int i = 0; i < 300; ++i) {
        size_t size = 1 + (x % sizeof junk);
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
    auto hello = [&](uint16_t version, const std::string& c) {
        net::Message m;
        m.type = net::Type::Hello;
        m.version = version;
        std::memcpy(m.code, c.data(), net::kCodeLength);
        uint8_t b[net::kMaxMessage];
        size_t n = net::Encode(m, b);
        return std::vector<uint8_t>(b, b + n);
    };
    std::string wrong = code == "AAAAAA" ? "BBBBBB" : "AAAAAA";
    tries.push_back({"wrong code", hello(net::kProtocolVersion, wrong)});
    tries.push_back({"wrong version", hello(net::kProtocolVersion + 1, code)});
    tries.push_back({"keys before hello", {5, 1, 0, 0, 0, 1, 0x20}});
    tries.push_back({"oversized", std::vector<uint8_t>(net::kMaxMessage + 100, 1)});
    for (const Try& t : tries) {
        ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
        client->checksum = enet_crc32;
        ENetAddress a;
        enet_address_set_host(&a, "127.0.0.1");
        a.port = port;
        ENetPeer* peer = enet_host_connect(client, &a, 1, 0);
        bool refused = false;
        auto end = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < end && !refused) {
            ENetEvent e;
            if (enet_host_service(client, &e, 20) <= 0)
                continue;
            if (e.type == ENET_EVENT_TYPE_CONNECT) {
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
        enet_peer_reset(peer);
        enet_host_destroy(client);
    }
    // The flood, in bursts over a second: one burst of thousands would overflow the
    // socket's receive buffer while the host is busy, and the kernel, not the host,
    // would drop it. Last, so that it cannot delay the tries above.
    s = socket(AF_INET, SOCK_DGRAM, 0);
    auto floodEnd = Clock::now() + std::chrono::milliseconds(1000);
    while (Clock::now() < floodEnd) {
        for (int i = 0; i < 50; ++i) sendto(s, junk, 40, 0, reinterpret_cast<sockaddr*>(&host), sizeof host);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    close(s);
    *report = "refusals: wrong code " + std::to_string(wrongCode) + ", wrong version " +
              std::to_string(wrongVersion) + ", other " + std::to_string(refusedEarly);
}

struct GameSetup {
    int machines = 2;
    int players = 2;
    uint32_t seed = 1;
    int loss = 0, delayMs = 0, jitterMs = 0;
    bool killRejoin = false, attack = false, help = false, fullTrace = false;
    long long desyncAt = -1;  // the last joiner's records go wrong after this frame
    bool realPause = false;   // every machine waits its 75 ms a frame, as the game does
    int probes = 0;           // key-to-screen latency probes instead of the bots
    int frameMs = 0, inputDelay = 2;
    long long maxFrames = 120000;
    std::string dir;
    int timeoutS = 600;
};

struct GameOutcome {
    bool ok = false;
    std::string why;
    long long frames = 0;
    std::vector<std::string> summaries;
};

GameOutcome PlayGame(const GameSetup& g) {
    GameOutcome outcome;
    auto deadline = Clock::now() + std::chrono::seconds(g.timeoutS);
    std::string seed = std::to_string(g.seed);
    auto traceOf = [&](int m, const char* suffix) {
        return g.dir + "/game" + seed + "-machine" + std::to_string(m + 1) + suffix + ".txt";
    };
    std::vector<std::string> common = {
        "--machine", "--bot-seed", seed, "--players", std::to_string(g.players), "--input-delay",
        std::to_string(g.inputDelay), "--max-frames", std::to_string(g.maxFrames), "--link-timeout",
        // quick to notice the killed machine, else ENet's own patience
        g.killRejoin ? "1500" : "0",
        // a host whose frames take no time stays near the others
        "--max-lead", g.frameMs == 0 && !g.realPause ? "64" : "0"};
    if (g.help)
        common.push_back("--help-pages");
    if (g.fullTrace)
        common.push_back("--full-trace");
    if (g.realPause)
        common.push_back("--real-pause");
    if (g.probes > 0)
        common.insert(common.end(), {"--probes", std::to_string(g.probes)});
    std::string dump = g.dir + "/desync" + seed;
    common.insert(common.end(), {"--dump", dump});
    std::vector<std::string> hostArgs = common;
    for (const char* w : {"--host", "--port", "0"}) hostArgs.push_back(w);
    hostArgs.insert(hostArgs.end(),
                    {"--seed", seed, "--trace", traceOf(0, ""), "--frame-ms", std::to_string(g.frameMs),
                     "--wait-machines", std::to_string(g.machines)});
    int hostOut = -1;
    pid_t host = Spawn(hostArgs, &hostOut);
    std::string first = ReadLine(hostOut, 10000);
    unsigned port = 0;
    char code[16] = {};
    if (std::sscanf(first.c_str(), "port %u code %15s", &port, code) != 2) {
        outcome.why = "the host did not start: '" + first + "'";
        kill(host, SIGKILL);
        Wait(host, Clock::now());
        return outcome;
    }
    std::vector<pid_t> relays;
    auto joinPort = [&](int m) -> unsigned {
        if (g.loss == 0 && g.delayMs == 0)
            return port;
        int out = -1;
        pid_t r = Spawn({"--relay", "--to", std::to_string(port), "--loss", std::to_string(g.loss),
                         "--delay-ms", std::to_string(g.delayMs), "--jitter-ms", std::to_string(g.jitterMs),
                         "--seed", std::to_string(g.seed * 7 + static_cast<uint32_t>(m)),
                         // Outlives the game's deadline a little: the game, not the relay, says how long.
                         "--lifetime-s", std::to_string(g.timeoutS + 10)},
                        &out);
        relays.push_back(r);
        unsigned relayPort = 0;
        std::sscanf(ReadLine(out, 5000).c_str(), "relay %u", &relayPort);
        close(out);
        return relayPort;
    };
    std::vector<pid_t> joiners;
    std::vector<int> joinerOut;
    std::vector<unsigned> joinerPorts;
    auto startJoiner = [&](int m, const char* suffix, unsigned via) {
        std::vector<std::string> args = common;
        args.insert(args.end(), {"--join", "127.0.0.1:" + std::to_string(via), "--code", code, "--trace",
                                 traceOf(m, suffix)});
        if (g.desyncAt >= 0 && m == g.machines - 1)
            args.insert(args.end(), {"--corrupt-at", std::to_string(g.desyncAt)});
        int out = -1;
        pid_t pid = Spawn(args, &out);
        return std::make_pair(pid, out);
    };
    for (int m = 1; m < g.machines; ++m) {
        unsigned via = joinPort(m);
        joinerPorts.push_back(via);
        auto [pid, out] = startJoiner(m, "", via);
        joiners.push_back(pid);
        joinerOut.push_back(out);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // joins come in order
    }
    std::string attackReport;
    if (g.attack)
        Attack(static_cast<uint16_t>(port), code, &attackReport);
    bool killedOne = false;
    pid_t again = -1;
    int againOut = -1;
    if (g.killRejoin && !joiners.empty()) {
        // Mid-game the last machine dies without a word; later it comes back.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        int victim = static_cast<int>(joiners.size()) - 1;
        kill(joiners[static_cast<size_t>(victim)], SIGKILL);
        Wait(joiners[static_cast<size_t>(victim)], Clock::now() + std::chrono::seconds(5));
        close(joinerOut[static_cast<size_t>(victim)]);
        joinerOut[static_cast<size_t>(victim)] = -1;
        killedOne = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // past the host's link timeout
        auto [pid, out] = startJoiner(victim + 1, "-again", joinerPorts[static_cast<size_t>(victim)]);
        again = pid;
        againOut = out;
        joiners[static_cast<size_t>(victim)] = -1;
    }
    std::vector<std::string> summaries;
    std::string hostAll = ReadAll(hostOut);
    int hostStatus = Wait(host, deadline);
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
    }
    if (again > 0) {
        std::string all = ReadAll(againOut);
        int status = Wait(again, deadline);
        allExited = allExited && status == 0;
        summaries.push_back("machine " + std::to_string(joiners.size() + 1) + " again: " + all);
    }
    for (pid_t r : relays) {
        kill(r, SIGKILL);
        Wait(r, Clock::now() + std::chrono::seconds(2));
    }
    if (!attackReport.empty())
        summaries.push_back(attackReport);
    outcome.summaries = summaries;
    if (!allExited) {
        outcome.why = "a machine did not end well";
        return outcome;
    }
    if (g.desyncAt >= 0) {
        // Found within a few frames, and every machine wrote down its game.
        for (int m = 0; m < g.machines; ++m) {
            for (const char* kind : {".replay.txt", ".trace.txt"}) {
                std::string file = dump + "-machine" + std::to_string(m + 1) + kind;
                if (Lines(file).empty()) {
                    outcome.why = "no " + file;
                    return outcome;
                }
            }
        }
        // The first hash after the fault gives it away.
        size_t at = hostAll.find("at frame ");
        long long found = at == std::string::npos ? -1 : std::atoll(hostAll.c_str() + at + 9);
        if (found <= g.desyncAt || found > g.desyncAt + 8) {
            outcome.why = "the desync after frame " + std::to_string(g.desyncAt) + " was found at " +
                          std::to_string(found);
            return outcome;
        }
        outcome.ok = true;
        return outcome;
    }
    std::vector<std::string> reference = Lines(traceOf(0, ""));
    outcome.frames = static_cast<long long>(reference.size());
    if (reference.empty()) {
        outcome.why = "the host drew no frame";
        return outcome;
    }
    for (int m = 1; m < g.machines; ++m) {
        bool killed = killedOne && m == g.machines - 1;
        size_t ahead = static_cast<size_t>(g.inputDelay < 0 ? 8 : g.inputDelay);
        if (!SameTrace(reference, traceOf(m, ""), killed, ahead, &outcome.why))
            return outcome;
        if (killed && !SameTrace(reference, traceOf(m, "-again"), false, ahead, &outcome.why))
            return outcome;
    }
    if (g.attack) {
        // Every kind of intrusion was refused or dropped, and counted.
        for (const char* counter : {"wrongCode", "wrongVersion", "flood", "malformed", "unexpected"}) {
            if (Count(hostAll, counter) < 1) {
                outcome.why = std::string("the host counted no ") + counter;
                return outcome;
            }
        }
        if (attackReport.find("wrong code 1, wrong version 1") == std::string::npos) {
            outcome.why = "the host did not refuse as it should: " + attackReport;
            return outcome;
        }
    }
    outcome.ok = true;
    return outcome;
}

int MachineMain(const Args& a) {
    netplay::MachineOptions o;
    o.net.host = a.Has("--host");
    o.net.port = static_cast<uint16_t>(a.Int("--port", net::kDefaultPort));
    std::string join = a.Get("--join", "");
    if (!join.empty()) {
        size_t colon = join.rfind(':');
        o.net.address = join.substr(0, colon);
        o.net.port = static_cast<uint16_t>(std::atoi(join.c_str() + colon + 1));
        o.net.code = a.Get("--code", "");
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
    netplay::MachineResult r;
    std::string error;
    bool ok = netplay::RunMachine(
        o, &r, &error,
        [](const net::Session& s, void*) {
            if (s.Machine() == 0) {
                std::printf("port %u code %s\n", s.Port(), s.Code().c_str());
                std::fflush(stdout);
            }
        },
        nullptr);
    if (!ok) {
        std::fprintf(stderr, "tumblewick-netplay: %s\n", error.c_str());
        return 1;
    }
    const net::Counters& c = r.counts;
    std::printf(
        "machine=%d frames=%lld won=%d malformed=%lld unexpected=%lld replayed=%lld outOfOrder=%lld "
        "wrongCode=%lld wrongVersion=%lld full=%lld silent=%lld flood=%lld datagrams=%lld "
        "bytesSent=%lld bytesReceived=%lld udpSent=%lld udpReceived=%lld desyncs=%lld joins=%lld leaves=%lld "
        "notYoursHere=%lld end=%s\n",
        r.machine + 1, r.frames, r.won ? 1 : 0, c.malformed, c.unexpected, c.replayed, c.outOfOrder,
        c.wrongCode, c.wrongVersion, c.full, c.silent, c.flood, c.datagrams, c.bytesSent, c.bytesReceived,
        c.udpBytesSent, c.udpBytesReceived, c.desyncs, c.joins, c.leaves, c.notYoursHere, r.end.c_str());
    if (!r.latencies.empty()) {
        std::vector<double> l = r.latencies;
        std::sort(l.begin(), l.end());
        double sum = 0;
        for (double v : l) sum += v;
        std::printf("latency machine=%d probes=%zu mean=%.1f median=%.1f p95=%.1f max=%.1f ms\n",
                    r.machine + 1, l.size(), sum / static_cast<double>(l.size()), l[l.size() / 2],
                    l[l.size() * 95 / 100], l.back());
    }
    if (r.ending == net::Ending::Desync)
        return 3;
    return r.ending == net::Ending::LinkLost ? 4 : 0;
}

int RelayMain(const Args& a) {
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
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    self = n > 0 ? std::string(path, static_cast<size_t>(n)) : argv[0];
    Args a;
    for (int i = 1; i < argc; ++i) a.words.push_back(argv[i]);
    if (a.Has("--machine"))
        return MachineMain(a);
    if (a.Has("--relay"))
        return RelayMain(a);
    if (!a.Has("--machines")) {
        std::fprintf(
            stderr,
            "usage: tumblewick-netplay --machines N [--games G] [--seed S] [--jobs J] [--players P]\n"
            "         [--loss PCT --delay-ms MS --jitter-ms MS] [--kill-rejoin] [--attack] [--help-pages]\n"
            "         [--frame-ms MS] [--input-delay F] [--max-frames F] [--keep DIR] [--timeout S]\n");
        return 2;
    }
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
    g.attack = a.Has("--attack");
    g.help = a.Has("--help-pages");
    g.fullTrace = a.Has("--full-trace");
    g.desyncAt = a.Int("--desync-at", -1);
    g.frameMs = static_cast<int>(a.Int("--frame-ms", g.delayMs > 0 ? 10 : (g.killRejoin ? 1 : 0)));
    g.inputDelay = static_cast<int>(a.Int("--input-delay", 2));
    g.probes = static_cast<int>(a.Int("--latency", 0));
    g.realPause = a.Has("--real-pause") || g.probes > 0;
    if (g.realPause && !a.Has("--frame-ms"))
        g.frameMs = 0;
    if (g.probes > 0 && !a.Has("--input-delay"))
        g.inputDelay = -1;  // as the game chooses it: from the round trip
    g.maxFrames = a.Int("--max-frames", 120000);
    g.timeoutS = static_cast<int>(a.Int("--timeout", 600));
    long long games = a.Int("--games", 1);
    uint32_t base = static_cast<uint32_t>(a.Int("--seed", 1));
    int jobs = static_cast<int>(a.Int("--jobs", 1));
    std::string keep = a.Get("--keep", "");
    char tmpl[] = "/tmp/tumblewick-netplay-XXXXXX";
    g.dir = keep.empty() ? std::string(mkdtemp(tmpl)) : keep;
    mkdir(g.dir.c_str(), 0755);

    auto started = Clock::now();
    // Each job plays every jobs-th game in a process of its own.
    std::vector<pid_t> workers;
    for (int w = 0; w < jobs; ++w) {
        pid_t pid = fork();
        if (pid == 0) {
            long long frames = 0, played = 0;
            for (long long i = w; i < games; i += jobs) {
                GameSetup one = g;
                one.seed = base + static_cast<uint32_t>(i);
                GameOutcome o = PlayGame(one);
                if (!o.ok) {
                    std::fprintf(stderr, "game with seed %u: %s\n", one.seed, o.why.c_str());
                    for (const auto& s : o.summaries) std::fprintf(stderr, "  %s", s.c_str());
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
                for (int m = 2; m <= g.machines; ++m) {
                    std::string base2 =
                        g.dir + "/game" + std::to_string(one.seed) + "-machine" + std::to_string(m);
                    std::remove((base2 + ".txt").c_str());
                    std::remove((base2 + "-again.txt").c_str());
                }
                for (int m = 1; m <= g.machines && keep.empty(); ++m) {
                    std::string dump =
                        g.dir + "/desync" + std::to_string(one.seed) + "-machine" + std::to_string(m);
                    std::remove((dump + ".replay.txt").c_str());
                    std::remove((dump + ".trace.txt").c_str());
                }
            }
            std::printf("job %d: %lld games, %lld frames, every machine's trace checked\n", w, played,
                        frames);
            std::fflush(stdout);
            _exit(0);
        }
        workers.push_back(pid);
    }
    bool ok = true;
    for (pid_t p : workers) {
        int status = 0;
        waitpid(p, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const char* verdict = !ok               ? "FAILED"
                          : g.desyncAt >= 0 ? "the desync found and written down"
                                            : "all traces identical";
    std::printf("%lld games of %d machines%s%s%s: %s in %.1f s\n", games, g.machines,
                g.loss || g.delayMs ? " over the bad link" : "", g.killRejoin ? ", one killed and back" : "",
                g.attack ? ", under attack" : "", verdict, seconds);
    if (ok && keep.empty())
        rmdir(g.dir.c_str());
    return ok ? 0 : 1;
}
