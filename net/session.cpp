#include "net/session.h"

#include <enet/enet.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "control/game_state.h"
#include "net/room_code.h"
#include "platform/program.h"
#include "rules/random.h"

namespace net {

struct Session::Peer {
    ENetPeer* link = nullptr;
    enum State { Hello, Playing } state = Hello;
    int machine = -1;
    uint32_t connectedAt = 0;
    uint32_t lastSequence = 0;
    uint32_t lastHashFrame = 0;  // how far it has played, as its hashes tell
    // The frames it has, as its acknowledgements tell: all below framesHad,
    // and frame framesHad + 1 + i for each bit i of had.
    uint32_t framesHad = 0, had = 0;
    uint32_t lastResend = 0, lastHeard = 0, lastStop = 0;
    // Hashes it sent for frames this host has not reached yet.
    static constexpr int kWaiting = 64;
    struct {
        uint32_t frame;
        uint64_t hash;
    } waiting[kWaiting];
    int waitingCount = 0;
};

namespace {

Session* current = nullptr;             // for ENet's intercept, which carries no user pointer
constexpr int kHelloTimeoutMs = 10000;  // a hello over a lossy link may take a few tries
constexpr int kPeerSlots = 12;          // four machines and a few knocking at the door
constexpr int kFloodPerSecond = 400;    // datagrams a second from one address before we drop
// One channel carries everything: reliable and ordered for the hello, the
// welcome, the log and the end; unsequenced for frames, keys, hashes and
// acknowledgements.
constexpr uint8_t kChannel = 0;
constexpr int kMaxDelay = 8;
// Frames, keys and acknowledgements go unsequenced and are sent again by us at
// a steady pace until acknowledged: ENet's reliable resends back off, so a
// datagram lost a few times running would hold the game up for many seconds.
constexpr enet_uint32 kUnsequenced = ENET_PACKET_FLAG_UNSEQUENCED;
constexpr uint32_t kAckEveryMs = 100;  // a joiner acknowledges at least this often
constexpr uint32_t kSilenceMs = 10000;
constexpr uint32_t kHashAgainMs = 1000;  // longer than hashes take at the game's pace (8 frames)
constexpr int kPauseStepMs = 2;
// Once in the game ENet itself never gives a link up (the silence does), and
// never holds back an unsequenced message of ours when the round trip grows:
// its throttle would drop them before they leave, and we would send again.
void Patient(ENetPeer* link) {
    enet_peer_timeout(link, 1024, 3600000, 3600000);
    enet_peer_throttle_configure(link, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                 ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
}

bool EnetReady() {
    static bool ready = [] {
        if (enet_initialize() != 0)
            return false;
        std::atexit(enet_deinitialize);
        return true;
    }();
    return ready;
}

uint64_t RandomBits() {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}

std::string AddressText(const ENetAddress& address) {
    char ip[64] = "?";
    enet_address_get_host_ip(&address, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(address.port);
}

bool ParsePort(const std::string& text, uint16_t* port, bool allowZero) {
    if (text.empty() || text.size() > 5)
        return false;
    unsigned long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    if (value > 65535 || (value == 0 && !allowZero))
        return false;
    *port = static_cast<uint16_t>(value);
    return true;
}

}  // namespace

namespace {
uint32_t attachedSeed = 0;
uint32_t AttachedSeed() {
    return attachedSeed;
}

Session* attached = nullptr;
void PauseThroughSession(unsigned milliseconds) {
    if (attached != nullptr)
        attached->PassPause(static_cast<int>(milliseconds));
}
}  // namespace

void Attach(Session* session) {
    attached = session;
    if (session != nullptr) {
        attachedSeed = session->Seed();
        SetSeedSource(&AttachedSeed);
        SetFrameKeySource(session);
        platform::SetPauseHook(&PauseThroughSession);
    } else {
        SetSeedSource(nullptr);
        SetFrameKeySource(nullptr);
        platform::SetPauseHook(nullptr);
    }
}

const char* Usage() {
    return "usage: tumblewick [--host [--port N]] [--join HOST[:PORT] --code CODE] [--delay FRAMES]\n"
           "  (no option)          one keyboard, one screen\n"
           "  --host               host a game for friends on other machines; prints the port and room code\n"
           "  --port N             the port to host on (default 24642; 0 takes any free one)\n"
           "  --join HOST[:PORT]   join the game hosted at HOST (IPv4 address or name)\n"
           "  --code CODE          the host's room code (six letters and digits)\n"
           "  --delay FRAMES       input delay, 0 to 8 frames (default: from the round trip)\n"
           "  --help               this text\n";
}

int ParseArguments(int argc, char** argv, Options* o, bool* help, std::string* error) {
    bool any = false, host = false, join = false, portGiven = false, codeGiven = false;
    *help = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return false;
            }
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            *help = true;
            return 1;
        } else if (arg == "--host") {
            host = any = true;
        } else if (arg == "--join") {
            if (!value(&v))
                return -1;
            join = any = true;
            size_t colon = v.rfind(':');
            std::string name = v;
            if (colon != std::string::npos) {
                name = v.substr(0, colon);
                if (!ParsePort(v.substr(colon + 1), &o->port, false)) {
                    *error = "bad port in '" + v + "' (1 to 65535)";
                    return -1;
                }
            }
            if (name.empty() || name.find(':') != std::string::npos || name.find('[') != std::string::npos) {
                *error = "bad address '" + v + "': give HOST or HOST:PORT with an IPv4 address or a name";
                return -1;
            }
            o->address = name;
        } else if (arg == "--port") {
            if (!value(&v))
                return -1;
            if (!ParsePort(v, &o->port, true)) {
                *error = "bad port '" + v + "' (0 to 65535)";
                return -1;
            }
            portGiven = any = true;
        } else if (arg == "--code") {
            if (!value(&v))
                return -1;
            char normal[kCodeLength];
            if (!NormaliseCode(v, normal)) {
                *error = "bad room code: six letters and digits, as the host shows them";
                return -1;
            }
            o->code.assign(normal, kCodeLength);
            codeGiven = any = true;
        } else if (arg == "--delay") {
            if (!value(&v))
                return -1;
            uint16_t d = 0;
            if (!ParsePort(v, &d, true) || d > kMaxDelay) {
                *error = "bad delay '" + v + "' (0 to 8 frames)";
                return -1;
            }
            o->delay = d;
            any = true;
        } else {
            *error = "unknown option '" + arg + "' (try --help)";
            return -1;
        }
    }
    if (!any)
        return 0;
    if (host == join) {
        *error = host ? "--host and --join exclude each other"
                      : "--port, --code and --delay need --host or --join";
        return -1;
    }
    if (join && !codeGiven) {
        *error = "--join needs --code CODE, the room code the host shows";
        return -1;
    }
    if (join && portGiven) {
        *error = "--port is the host's; a joiner gives HOST:PORT";
        return -1;
    }
    if (host && codeGiven) {
        *error = "the host's room code is made up by the host; --code is for --join";
        return -1;
    }
    o->host = host;
    return 1;
}

Session::Session() {
    for (Source& s : sources) s = Source();
}

Session::~Session() {
    for (Peer* p : peers) delete p;
    if (enet != nullptr)
        enet_host_destroy(enet);
    if (current == this)
        current = nullptr;
}

void Session::Say(const std::string& line) const {
    if (!options.quiet) {
        std::fprintf(stderr, "tumblewick: %s\n", line.c_str());
        std::fflush(stderr);
    }
}

bool Session::Start(const Options& o, std::string* error) {
    options = o;
    if (!EnetReady()) {
        *error = "the network library would not start";
        return false;
    }
    current = this;
    seats.Reset();
    startedAt = enet_time_get();
    return options.host ? StartHost(error) : StartJoin(error);
}

bool Session::StartHost(std::string* error) {
    isHost = true;
    machine = 0;
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = options.port;
    enet = enet_host_create(&address, kPeerSlots, 1, 0, 0);
    if (enet == nullptr) {
        *error = "cannot host on port " + std::to_string(options.port) + " (is it in use?)";
        return false;
    }
    enet->checksum = enet_crc32;
    enet->intercept = &Session::Intercept;
    port = enet->address.port;
    if (port == 0) {
        // ENet leaves a port it let the system choose unread.
        ENetAddress bound;
        if (enet_socket_get_address(enet->socket, &bound) == 0)
            port = bound.port;
    }
    peers.assign(kPeerSlots, nullptr);
    codeText = MakeRoomCode(RandomBits());
    std::memcpy(code, codeText.data(), kCodeLength);
    seed = options.seed != 0 ? options.seed : static_cast<uint32_t>(RandomBits());
    return true;
}

bool Session::StartJoin(std::string* error) {
    isHost = false;
    if (!NormaliseCode(options.code, code)) {
        *error = "bad room code";
        return false;
    }
    codeText.assign(code, kCodeLength);
    ENetAddress address;
    if (enet_address_set_host(&address, options.address.c_str()) != 0) {
        *error = "cannot find the host '" + options.address + "'";
        addressBad = true;
        return false;
    }
    address.port = options.port;
    enet = enet_host_create(nullptr, 1, 1, 0, 0);
    if (enet == nullptr) {
        *error = "cannot open a network socket";
        return false;
    }
    enet->checksum = enet_crc32;
    enet->intercept = &Session::Intercept;
    hostPeer = enet_host_connect(enet, &address, 1, 0);
    if (hostPeer == nullptr) {
        *error = "cannot reach " + options.address;
        return false;
    }
    std::string where = options.address + ":" + std::to_string(options.port);
    // Connect, say hello, and wait for the welcome: nothing of the game before it.
    uint32_t deadline = enet_time_get() + static_cast<uint32_t>(options.joinTimeoutMs);
    bool connected = false, welcomed = false;
    while (!welcomed && static_cast<int32_t>(deadline - enet_time_get()) > 0) {
        ENetEvent event;
        int got = enet_host_service(enet, &event, 20);
        if (got < 0)
            break;
        if (got == 0)
            continue;
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            connected = true;
            Message hello;
            hello.type = Type::Hello;
            hello.version = kProtocolVersion;
            std::memcpy(hello.code, code, kCodeLength);
            Send(hostPeer, hello);
            enet_host_flush(enet);
        } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            *error = connected ? "the host at " + where + " closed the link" : "nobody answers at " + where;
            return false;
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            Message m;
            Fault fault = Decode(event.packet->data, event.packet->dataLength, &m);
            counts.bytesReceived += static_cast<long long>(event.packet->dataLength);
            ++counts.messagesReceived;
            enet_packet_destroy(event.packet);
            if (fault != Fault::None) {
                ++counts.malformed;
                continue;
            }
            if (m.type == Type::Refuse) {
                switch (static_cast<RefuseReason>(m.reason)) {
                    case RefuseReason::WrongCode:
                        *error = "the host refused the room code";
                        break;
                    case RefuseReason::WrongVersion:
                        *error = "the host plays another version of the network game";
                        break;
                    case RefuseReason::Full:
                        *error = "the game at " + where + " is full";
                        break;
                    default:
                        *error = "the host refused us";
                }
                return false;
            }
            if (m.type == Type::Frame && early.size() < kAhead) {
                early.push_back(m);
                continue;
            }
            if (m.type != Type::Welcome) {
                ++counts.unexpected;
                continue;
            }
            welcomed = true;
            machine = m.machine;
            seed = m.seed;
            liveFrame = m.liveFrame;
            finalized = 0;
            logExpected = m.logEvents;
            catchUpTo = m.liveFrame > m.delay ? m.liveFrame - m.delay : 0;
            hostDelay = m.delay;
            if (logExpected == 0)
                finalized = liveFrame;
            ahead.assign(kAhead, Ahead());
            Patient(hostPeer);
            lastHeard = lastAckSent = enet_time_get();
        }
    }
    if (!welcomed) {
        *error =
            connected ? "the host at " + where + " did not welcome us in time" : "nobody answers at " + where;
        return false;
    }
    for (const Message& m : early) TakeFrame(m);
    early.clear();
    Say("joined " + where + " as machine " + std::to_string(machine + 1));
    return true;
}

const Counters& Session::Counts() const {
    if (enet != nullptr) {
        counts.udpBytesSent = enet->totalSentData;
        counts.udpBytesReceived = enet->totalReceivedData;
    }
    return counts;
}

int Session::Delay() const {
    if (options.delay >= 0)
        return options.delay;
    if (!isHost)
        return hostDelay;
    // Whole frames of the slowest link's one-way trip: a frame's keys then
    // reach every machine before it is due, and nobody waits. Every machine
    // answers within its pause, so ENet's round trip is the link's own.
    uint32_t worst = 0;
    for (Peer* p : peers)
        if (p != nullptr && p->state == Peer::Playing && p->link->roundTripTime > worst)
            worst = p->link->roundTripTime;
    uint32_t frameMs = static_cast<uint32_t>(options.frameMsForDelay > 0 ? options.frameMsForDelay : 75);
    int d = static_cast<int>(worst / 2 / frameMs);
    return d > kMaxDelay ? kMaxDelay : d;
}

std::string Session::Caption() const {
    std::string c = "Tumblewick";
    if (isHost)
        c += " - hosting on port " + std::to_string(port) + ", room code " + codeText;
    else
        c += " - machine " + std::to_string(machine + 1) + " in room " + codeText;
    std::string gone, here;
    for (int m = 0; m < kMaxMachines; ++m) {
        bool owns = false;
        for (int s = 0; s < 4; ++s) owns = owns || seats.Owner(s) == m;
        if (seats.Present(m))
            here += here.empty() ? std::to_string(m + 1) : "," + std::to_string(m + 1);
        else if (owns)
            gone += gone.empty() ? std::to_string(m + 1) : "," + std::to_string(m + 1);
    }
    c += " - machines " + here;
    if (!gone.empty())
        c += " - gone: " + gone + " (the host plays for them)";
    if (stopped)
        c += " - " + stopMessage;
    return c;
}

void Session::Retitle() {
    if (mainWindow != nullptr)
        SetWindowTextA(mainWindow, Caption().c_str());
}

void Session::Send(ENetPeer* peer, const Message& m, uint32_t flags) {
    uint8_t buffer[kMaxMessage];
    size_t length = Encode(m, buffer);
    if (length == 0 || peer == nullptr)
        return;
    ENetPacket* packet = enet_packet_create(buffer, length, flags);
    if (enet_peer_send(peer, kChannel, packet) != 0) {
        enet_packet_destroy(packet);
        return;
    }
    counts.bytesSent += static_cast<long long>(length);
    ++counts.messagesSent;
}

void Session::Broadcast(const Message& m) {
    for (Peer* p : peers)
        if (p != nullptr && p->state == Peer::Playing)
            Send(p->link, m);
}

int Session::Intercept(ENetHost* host, ENetEvent*) {
    Session* s = current;
    if (s == nullptr || s->enet != host)
        return 0;
    ++s->counts.datagrams;
    // A token count per sending address and second: a flood is dropped
    // before ENet spends anything on it.
    const ENetAddress& from = host->receivedAddress;
    // The machines of the game are never held back.
    if (s->hostPeer != nullptr && s->hostPeer->address.host == from.host &&
        s->hostPeer->address.port == from.port)
        return 0;
    for (Peer* p : s->peers)
        if (p != nullptr && p->state == Peer::Playing && p->link->address.host == from.host &&
            p->link->address.port == from.port)
            return 0;
    uint32_t now = enet_time_get();
    Source* slot = nullptr;
    Source* oldest = &s->sources[0];
    for (Source& src : s->sources) {
        if (src.address == from.host && src.port == from.port) {
            slot = &src;
            break;
        }
        if (src.windowStart < oldest->windowStart)
            oldest = &src;
    }
    if (slot == nullptr) {
        slot = oldest;
        *slot = Source{from.host, from.port, now, 0};
    }
    if (now - slot->windowStart >= 1000) {
        slot->windowStart = now;
        slot->count = 0;
    }
    if (++slot->count > kFloodPerSecond) {
        ++s->counts.flood;
        return 1;
    }
    return 0;
}

void Session::Service(int timeoutMs) {
    ENetEvent event;
    int got = enet_host_service(enet, &event, static_cast<enet_uint32>(timeoutMs));
    while (got > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                OnConnect(event.peer);
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                OnReceive(event.peer, event.packet->data, event.packet->dataLength);
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                OnDisconnect(event.peer);
                break;
            default:
                break;
        }
        got = enet_host_check_events(enet, &event);
    }
}

void Session::OnConnect(ENetPeer* link) {
    if (!isHost)
        return;
    size_t index = static_cast<size_t>(link - enet->peers);
    if (index >= peers.size())
        return;
    delete peers[index];
    Peer* p = new Peer;
    p->link = link;
    p->connectedAt = enet_time_get();
    peers[index] = p;
    link->data = p;
}

void Session::PeerGone(ENetPeer* link) {
    auto* p = static_cast<Peer*>(link->data);
    link->data = nullptr;
    if (p == nullptr)
        return;
    if (p->state == Peer::Playing) {
        ++counts.leaves;
        pending.push_back({Event::Left, static_cast<uint8_t>(p->machine), 0});
        Say("machine " + std::to_string(p->machine + 1) + " is gone; the host plays its seats");
    }
    size_t index = static_cast<size_t>(link - enet->peers);
    if (index < peers.size() && peers[index] == p)
        peers[index] = nullptr;
    delete p;
}

void Session::OnDisconnect(ENetPeer* link) {
    if (isHost) {
        PeerGone(link);
        return;
    }
    // After the host's goodbye the frames it sent are played to its last one.
    if (!stopped && stopAfter == UINT32_MAX)
        StopGame(StopReason::HostLeft, frame, "The link to the host is lost; the game has ended.");
}

void Session::OnReceive(ENetPeer* link, const uint8_t* data, size_t size) {
    counts.bytesReceived += static_cast<long long>(size);
    ++counts.messagesReceived;
    Message m;
    Fault fault = Decode(data, size, &m);
    if (fault != Fault::None) {
        ++counts.malformed;
        return;
    }
    if (!isHost) {
        if (link == hostPeer) {
            lastHeard = enet_time_get();
            JoinMessage(m);
        }
        return;
    }
    auto* p = static_cast<Peer*>(link->data);
    if (p != nullptr) {
        p->lastHeard = enet_time_get();
        HostMessage(*p, m);
    }
}

void Session::Refuse(ENetPeer* link, RefuseReason reason) {
    Message m;
    m.type = Type::Refuse;
    m.reason = static_cast<uint8_t>(reason);
    Send(link, m);
    enet_peer_disconnect_later(link, 0);
}

void Session::HostMessage(Peer& from, const Message& m) {
    if (from.state == Peer::Hello) {
        if (m.type != Type::Hello) {
            // Nothing of the game before the code is checked.
            ++counts.unexpected;
            Refuse(from.link, RefuseReason::Malformed);
            return;
        }
        Welcome(from, m);
        return;
    }
    switch (m.type) {
        case Type::Keys:
            if (m.sequence <= from.lastSequence) {
                ++counts.replayed;
                return;
            }
            if (m.sequence != from.lastSequence + 1) {
                ++counts.outOfOrder;
                return;
            }
            from.lastSequence = m.sequence;
            for (int i = 0; i < m.keyCount; ++i)
                pending.push_back({Event::Key, static_cast<uint8_t>(from.machine), m.keys[i]});
            return;
        case Type::Hash:
            if (m.frame > from.lastHashFrame)
                from.lastHashFrame = m.frame;
            if (from.waitingCount < Peer::kWaiting)
                from.waiting[from.waitingCount++] = {m.frame, m.hash};
            return;
        case Type::Ack:
            if (m.frame > finalized) {
                ++counts.unexpected;  // frames never sent
                return;
            }
            if (m.frame > from.framesHad) {
                from.framesHad = m.frame;
                from.had = m.had;
            } else if (m.frame == from.framesHad) {
                from.had |= m.had;
            }
            return;
        default:
            ++counts.unexpected;
    }
}

void Session::Welcome(Peer& p, const Message& hello) {
    std::string who = AddressText(p.link->address);
    if (hello.version != kProtocolVersion) {
        ++counts.wrongVersion;
        Say("refused " + who + ": protocol version " + std::to_string(hello.version) + ", ours is " +
            std::to_string(kProtocolVersion));
        Refuse(p.link, RefuseReason::WrongVersion);
        return;
    }
    if (!CodesEqual(hello.code, code)) {
        ++counts.wrongCode;
        Say("refused " + who + ": wrong room code (" + std::to_string(counts.wrongCode) + " so far)");
        Refuse(p.link, RefuseReason::WrongCode);
        return;
    }
    // A machine that comes back takes the place (and the seats) of one that
    // went; otherwise the next free number.
    bool occupied[kMaxMachines] = {true, false, false, false};
    for (Peer* other : peers)
        if (other != nullptr && other != &p && other->state == Peer::Playing)
            occupied[other->machine] = true;
    int chosen = -1;
    for (int m = 1; m < kMaxMachines && chosen < 0; ++m) {
        bool owns = false;
        for (int s = 0; s < 4; ++s) owns = owns || seats.Owner(s) == m;
        if (owns && !occupied[m])
            chosen = m;
    }
    for (int m = 1; m < kMaxMachines && chosen < 0; ++m)
        if (!occupied[m])
            chosen = m;
    if (chosen < 0) {
        ++counts.full;
        Say("refused " + who + ": the game is full");
        Refuse(p.link, RefuseReason::Full);
        return;
    }
    p.machine = chosen;
    p.state = Peer::Playing;
    p.lastSequence = 0;
    p.framesHad = finalized;  // the rest comes as the log
    p.had = 0;
    p.lastHeard = p.lastResend = enet_time_get();
    Patient(p.link);
    ++counts.joins;
    // Everything up to the frames already sent comes as the log; the frame
    // that brings the news of the join is the first it gets live.
    Message w;
    w.type = Type::Welcome;
    w.version = kProtocolVersion;
    w.machine = static_cast<uint8_t>(chosen);
    w.seed = seed;
    w.delay = static_cast<uint8_t>(Delay());
    w.liveFrame = finalized;
    w.logEvents = static_cast<uint32_t>(log.size());
    Send(p.link, w);
    Message chunk;
    chunk.type = Type::Log;
    for (size_t i = 0; i < log.size();) {
        chunk.logCount = 0;
        while (chunk.logCount < kMaxLogEvents && i < log.size()) chunk.log[chunk.logCount++] = log[i++];
        Send(p.link, chunk);
    }
    pending.push_back({Event::Joined, static_cast<uint8_t>(chosen), 0});
    Say("machine " + std::to_string(chosen + 1) + " joined from " + who);
}

void Session::Finalize(uint32_t upTo) {
    while (finalized < upTo) {
        size_t take =
            pending.size() < static_cast<size_t>(kMaxFrameEvents) ? pending.size() : kMaxFrameEvents;
        for (size_t i = 0; i < take; ++i) log.push_back({finalized, pending[i]});
        pending.erase(pending.begin(), pending.begin() + static_cast<long>(take));
        sentAt[finalized % kAhead] = enet_time_get();
        ++finalized;
        for (Peer* p : peers)
            if (p != nullptr && p->state == Peer::Playing)
                SendFrame(*p, finalized - 1);
    }
}

// Frame `f` from the log, with what this peer needs to know besides.
void Session::SendFrame(Peer& p, uint32_t f) {
    Message m;
    m.type = Type::Frame;
    m.frame = f;
    m.keysTaken = p.lastSequence;
    m.delay = static_cast<uint8_t>(Delay());
    auto first = std::lower_bound(log.begin(), log.end(), f,
                                  [](const LogEvent& e, uint32_t frame) { return e.frame < frame; });
    for (auto i = first; i != log.end() && i->frame == f && m.eventCount < kMaxFrameEvents; ++i)
        m.events[m.eventCount++] = i->event;
    Send(p.link, m, kUnsequenced);
}

// The frames this peer is missing that went out longer ago than a round
// trip, as many as it can keep, at a steady pace.
void Session::Resend(Peer& p, uint32_t now) {
    uint32_t wait = ResendMs(p.link);
    if (p.framesHad >= finalized || now - p.lastResend < wait)
        return;
    bool any = false;
    for (uint32_t i = 0; i < kAhead; ++i) {
        uint32_t f = p.framesHad + i;
        if (f >= finalized)
            break;
        if (i > 0 && i <= 32 && (p.had >> (i - 1) & 1) != 0)
            continue;
        bool old = finalized - f > kAhead || now - sentAt[f % kAhead] >= wait;
        if (!old)
            break;
        SendFrame(p, f);
        any = true;
    }
    if (any)
        p.lastResend = now;
}

uint32_t Session::ResendMs(const ENetPeer* link) const {
    // A round trip, its spread and a margin: a joiner acknowledges each frame
    // as it comes.
    uint32_t ms = link->roundTripTime + 2 * link->roundTripTimeVariance + 30;
    return ms < 60 ? 60 : ms;
}

uint32_t Session::SilenceMs() const {
    return options.linkTimeoutMs > 0 ? static_cast<uint32_t>(options.linkTimeoutMs) : kSilenceMs;
}

void Session::Dispatch(uint32_t f, const Event* events, int count) {
    bool seatsChanged = false;
    for (int i = 0; i < count; ++i) {
        const Event& e = events[i];
        seatsChanged = seatsChanged || e.kind != Event::Key;
        int ownerBefore[4];
        for (int s = 0; s < 4; ++s) ownerBefore[s] = seats.Owner(s);
        seats.Apply(e, [&](int key) {
            dispatched.push_back({f, e});
            DispatchKey(key, KeyFrom::Shared);
        });
        for (int s = 0; s < 4; ++s) seatsChanged = seatsChanged || ownerBefore[s] != seats.Owner(s);
    }
    if (seatsChanged)
        Retitle();
}

FrameKeySource::Outcome Session::BeforeFrame() {
    if (stopped) {
        PostQuitMessage(0);
        return Wait;
    }
    if (frame == 0)
        Retitle();
    return isHost ? HostFrame() : JoinFrame();
}

FrameKeySource::Outcome Session::HostFrame() {
    if (options.frameMs > 0) {
        uint64_t due = startedAt + static_cast<uint64_t>(frame) * static_cast<uint64_t>(options.frameMs);
        uint32_t now = enet_time_get();
        if (static_cast<int64_t>(due) - now > 0) {
            Service(static_cast<int>(due - now) > 5 ? 5 : static_cast<int>(due - now));
            Upkeep();
            return Wait;
        }
    }
    Service(0);
    Upkeep();
    if (options.maxLeadFrames > 0) {
        for (Peer* p : peers) {
            if (p != nullptr && p->state == Peer::Playing &&
                p->lastHashFrame + static_cast<uint32_t>(options.maxLeadFrames) < frame) {
                Service(1);
                Upkeep();
                return Wait;
            }
        }
    }
    // Links that never said who they are.
    uint32_t now = enet_time_get();
    for (Peer* p : peers) {
        if (p != nullptr && p->state == Peer::Hello && now - p->connectedAt > kHelloTimeoutMs &&
            p->link->state == ENET_PEER_STATE_CONNECTED) {
            ++counts.silent;
            enet_peer_disconnect(p->link, 0);
        }
    }
    uint64_t h = RulesHash();
    frameHashes.push_back(h);
    CheckHashes();
    if (stopped)
        return Wait;
    Finalize(frame + 1 + static_cast<uint32_t>(Delay()));
    DispatchLogged();
    enet_host_flush(enet);
    ++frame;
    return Ready;
}

// This frame's events, as the log has them, through the seats to the game.
void Session::DispatchLogged() {
    size_t end = logCursor;
    while (end < log.size() && log[end].frame == frame) ++end;
    static thread_local std::vector<Event> events;
    events.clear();
    for (size_t i = logCursor; i < end; ++i) events.push_back(log[i].event);
    logCursor = end;
    Dispatch(frame, events.data(), static_cast<int>(events.size()));
}

void Session::CheckHashes() {
    for (Peer* p : peers) {
        if (p == nullptr || p->state != Peer::Playing)
            continue;
        int kept = 0;
        for (int i = 0; i < p->waitingCount; ++i) {
            auto w = p->waiting[i];
            if (w.frame > frame) {
                p->waiting[kept++] = w;  // we are not there yet
                continue;
            }
            // Every frame's hash is kept, so a machine far behind is judged too.
            if (w.frame >= frameHashes.size() || w.frame % static_cast<uint32_t>(options.hashEvery) != 0)
                continue;  // not a frame we hash
            const uint64_t mine = frameHashes[w.frame];
            if (mine != w.hash) {
                ++counts.desyncs;
                Message stop;
                stop.type = Type::Stop;
                stop.reason = static_cast<uint8_t>(StopReason::Desync);
                stop.frame = w.frame;
                Broadcast(stop);
                enet_host_flush(enet);
                StopGame(StopReason::Desync, w.frame,
                         "Machine " + std::to_string(p->machine + 1) +
                             " no longer agrees with the host at frame " + std::to_string(w.frame) +
                             "; the game has stopped.");
                return;
            }
        }
        p->waitingCount = kept;
    }
}

void Session::SendKeys() {
    if (outgoing.empty() || hostPeer == nullptr)
        return;
    // Keys beyond this many unanswered messages are dropped: a link that has
    // taken none for so long is about to be given up.
    constexpr size_t kMostUnacked = 256;
    while (!outgoing.empty() && unackedKeys.size() < kMostUnacked) {
        Message k;
        k.type = Type::Keys;
        k.sequence = ++keySequence;
        while (k.keyCount < kMaxKeysPerMessage && k.keyCount < static_cast<int>(outgoing.size()))
            k.keys[k.keyCount] = outgoing[static_cast<size_t>(k.keyCount)], ++k.keyCount;
        outgoing.erase(outgoing.begin(), outgoing.begin() + k.keyCount);
        unackedKeys.push_back(k);
    }
    outgoing.clear();
    SendUnackedKeys();
}

// Every key the host has not taken yet, in order in one datagram: a lost or
// overtaken one is then never waited for.
void Session::SendUnackedKeys() {
    for (const Message& k : unackedKeys) Send(hostPeer, k, kUnsequenced);
    lastKeySend = enet_time_get();
    enet_host_flush(enet);
}

// Joiner: the first frame it still waits for; before the log is complete,
// the first live frame not yet here.
uint32_t Session::FirstMissing() const {
    if (log.size() >= logExpected)
        return finalized;
    uint32_t f = liveFrame;
    while (ahead[f % kAhead].have && ahead[f % kAhead].frame == f) ++f;
    return f;
}

void Session::SendAck() {
    Message a;
    a.type = Type::Ack;
    a.frame = FirstMissing();
    for (uint32_t i = 0; i < 32; ++i) {
        uint32_t f = a.frame + 1 + i;
        if (ahead[f % kAhead].have && ahead[f % kAhead].frame == f)
            a.had |= 1u << i;
    }
    Send(hostPeer, a, kUnsequenced);
    lastAckSent = enet_time_get();
    ackDue = false;
}

void Session::Upkeep() {
    uint32_t now = enet_time_get();
    if (isHost) {
        for (Peer* p : peers) {
            if (p == nullptr || p->state != Peer::Playing)
                continue;
            if (now - p->lastHeard >= SilenceMs()) {
                ENetPeer* link = p->link;
                PeerGone(link);
                enet_peer_disconnect_now(link, 0);
                continue;
            }
            if (ending && p->framesHad >= finalized && now - p->lastHeard >= 2 * ResendMs(p->link)) {
                // It has every frame and says nothing more: it has stopped.
                ENetPeer* link = p->link;
                PeerGone(link);
                enet_peer_disconnect_now(link, 0);
                continue;
            }
            Resend(*p, now);
            if (ending && now - p->lastStop >= ResendMs(p->link)) {
                // Sent reliably too; this copy cannot be held up behind a lost one.
                Message stop;
                stop.type = Type::Stop;
                stop.reason = static_cast<uint8_t>(StopReason::HostLeft);
                stop.frame = frame;
                Send(p->link, stop, kUnsequenced);
                p->lastStop = now;
            }
        }
        enet_host_flush(enet);
        return;
    }
    if (hostPeer == nullptr || stopped)
        return;
    if (now - lastHeard >= SilenceMs()) {
        StopGame(StopReason::HostLeft, frame, "The link to the host is lost; the game has ended.");
        return;
    }
    // The host says what it took in its next frame.
    if (!unackedKeys.empty() &&
        now - lastKeySend >= ResendMs(hostPeer) + static_cast<uint32_t>(options.frameMsForDelay))
        SendUnackedKeys();
    if (ackDue || now - lastAckSent >= kAckEveryMs)
        SendAck();
    // A machine waiting for frames sends no new hash: if its last ones were
    // lost, a host waiting for its progress would send no frame, and each
    // would wait for the other until the silence ended the game.
    if (hashSent && now - lastHashSent >= kHashAgainMs) {
        Send(hostPeer, lastHash, kUnsequenced);
        lastHashSent = now;
    }
    enet_host_flush(enet);
}

// A joiner that has the frame the host is drawing now (its frames come the
// input delay ahead) runs behind the host's clock and ends its pause.
bool Session::Behind() const {
    return !isHost && !catchingUp && log.size() >= logExpected &&
           finalized > frame + static_cast<uint32_t>(Delay());
}

bool Session::PassPause(int ms) {
    uint32_t end = enet_time_get() + static_cast<uint32_t>(ms > 0 ? ms : 0);
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(message.wParam));  // the frame loop's to see
                return false;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (stopped || Behind())
            return false;
        int32_t left = static_cast<int32_t>(end - enet_time_get());
        if (left <= 0)
            return true;
        Service(left < kPauseStepMs ? left : kPauseStepMs);
        Upkeep();
    }
}

FrameKeySource::Outcome Session::JoinFrame() {
    Service(0);
    Upkeep();
    if (stopped)
        return Wait;
    if (frame >= stopAfter) {
        StopGame(StopReason::HostLeft, frame, "The host has ended the game.");
        return Wait;
    }
    bool logComplete = log.size() >= logExpected;
    bool ready = logComplete && frame < finalized;
    if (!ready) {
        Service(5);
        Upkeep();
        return Wait;
    }
    if (frame < catchUpTo && !catchingUp) {
        catchingUp = true;
        if (options.catchingUp)
            options.catchingUp(true);
    } else if (frame >= catchUpTo && catchingUp) {
        catchingUp = false;
        if (options.catchingUp)
            options.catchingUp(false);
    }
    uint64_t h = RulesHash();
    frameHashes.push_back(h);
    if (frame % static_cast<uint32_t>(options.hashEvery) == 0) {
        Message m;
        m.type = Type::Hash;
        m.frame = frame;
        m.hash = h;
        // Unsequenced: one held up behind a lost one would hold a host that
        // waits for this machine's progress; a lost one is one check fewer.
        Send(hostPeer, m, kUnsequenced);
        lastHash = m;
        hashSent = true;
        lastHashSent = enet_time_get();
    }
    DispatchLogged();
    ++frame;
    return Ready;
}

// A frame from the host, live or sent again, in any order: kept until the
// frames before it are here, then added to the log.
void Session::TakeFrame(const Message& m) {
    if (m.type == Type::Frame) {
        if (m.keysTaken > keysTaken) {
            keysTaken = m.keysTaken;
            size_t taken = 0;
            while (taken < unackedKeys.size() && unackedKeys[taken].sequence <= keysTaken) ++taken;
            unackedKeys.erase(unackedKeys.begin(), unackedKeys.begin() + static_cast<long>(taken));
        }
        hostDelay = m.delay;
        ackDue = true;
        uint32_t first = FirstMissing();
        Ahead& slot = ahead[m.frame % kAhead];
        if (m.frame < first || (slot.have && slot.frame == m.frame)) {
            ++counts.replayed;
            return;
        }
        if (m.frame - first >= kAhead) {
            ++counts.outOfOrder;
            return;
        }
        slot.have = true;
        slot.frame = m.frame;
        slot.count = m.eventCount;
        std::copy(m.events, m.events + m.eventCount, slot.events);
    }
    if (log.size() < logExpected)
        return;
    for (;;) {
        Ahead& next = ahead[finalized % kAhead];
        if (!next.have || next.frame != finalized)
            break;
        for (int i = 0; i < next.count; ++i) log.push_back({finalized, next.events[i]});
        next.have = false;
        ++finalized;
    }
}

void Session::JoinMessage(const Message& m) {
    switch (m.type) {
        case Type::Log:
            if (log.size() + static_cast<size_t>(m.logCount) > logExpected ||
                (!log.empty() && m.log[0].frame < log.back().frame) ||
                m.log[m.logCount - 1].frame >= liveFrame) {
                ++counts.outOfOrder;
                return;
            }
            for (int i = 0; i < m.logCount; ++i) log.push_back(m.log[i]);
            if (log.size() == logExpected) {
                finalized = liveFrame;
                TakeFrame(Message());  // the live frames that came first
            }
            return;
        case Type::Frame:
            TakeFrame(m);
            return;
        case Type::Stop:
            if (m.reason == static_cast<uint8_t>(StopReason::Desync)) {
                ++counts.desyncs;
                StopGame(StopReason::Desync, m.frame,
                         "The machines no longer agree at frame " + std::to_string(m.frame) +
                             "; the game has stopped.");
            } else {
                stopAfter = m.frame;
            }
            return;
        default:
            ++counts.unexpected;
    }
}

bool Session::TakeLocalKey(int key) {
    if (stopped || !SharedKeyCode(key))
        return true;
    if (!seats.MayPress(machine)) {
        if (DispatchingFrom() != KeyFrom::Seat)
            ++counts.notYoursHere;  // a computer player here plays no seat of ours
        return true;
    }
    if (isHost) {
        pending.push_back({Event::Key, 0, static_cast<uint8_t>(key)});
    } else {
        outgoing.push_back(static_cast<uint8_t>(key));
        SendKeys();  // at once: the host puts it in the next frame it sends
    }
    return true;
}

void Session::StopGame(StopReason reason, uint32_t at, const std::string& message) {
    stopped = true;
    stopMessage = message;
    if (catchingUp && options.catchingUp)
        options.catchingUp(false);
    catchingUp = false;
    std::string text = message;
    if (reason == StopReason::Desync) {
        WriteDump();
        text += " Each machine has written its replay script and trace: " + options.dumpPrefix + "-machine" +
                std::to_string(machine + 1) + ".replay.txt and .trace.txt.";
    }
    (void)at;
    if (!isHost && hostPeer != nullptr && hostPeer->state == ENET_PEER_STATE_CONNECTED) {
        // Goodbye now: the host need not wait while our message is read.
        enet_peer_disconnect_now(hostPeer, 0);
        hostPeer = nullptr;
    }
    Say(text);
    Retitle();
    MessageBoxA(mainWindow, text.c_str(), "Tumblewick", MB_OK);
    PostQuitMessage(0);
}

void Session::WriteDump() {
    std::string base = options.dumpPrefix + "-machine" + std::to_string(machine + 1);
    if (std::FILE* f = std::fopen((base + ".replay.txt").c_str(), "w")) {
        std::fprintf(f, "# machine %d of a network game: the keys that moved the game, frame by frame\n",
                     machine + 1);
        std::fprintf(f, "#seed %u\n", seed);
        uint32_t at = 0;
        size_t i = 0;
        while (at < frame) {
            while (i < dispatched.size() && dispatched[i].frame == at)
                std::fprintf(f, "key 0x%02x\n", dispatched[i++].event.key);
            uint32_t run = 1;
            while (at + run < frame && (i >= dispatched.size() || dispatched[i].frame > at + run)) ++run;
            std::fprintf(f, "frame %u\n", run);
            at += run;
        }
        std::fclose(f);
    }
    if (std::FILE* f = std::fopen((base + ".trace.txt").c_str(), "w")) {
        size_t i = 0;
        for (uint32_t at = 0; at < frameHashes.size() && at < frame; ++at) {  // the frames drawn
            std::fprintf(f, "frame %u hash %016llx keys", at,
                         static_cast<unsigned long long>(frameHashes[at]));
            while (i < dispatched.size() && dispatched[i].frame == at)
                std::fprintf(f, " 0x%02x", dispatched[i++].event.key);
            std::fprintf(f, "\n");
        }
        std::fclose(f);
    }
}

void Session::Finish() {
    if (enet == nullptr)
        return;
    if (isHost) {
        if (!stopped) {
            Message stop;
            stop.type = Type::Stop;
            stop.reason = static_cast<uint8_t>(StopReason::HostLeft);
            stop.frame = frame;
            // Every frame drawn here is already sent; the news follows them.
            Broadcast(stop);
            ending = true;
        }
        for (Peer* p : peers)
            if (p != nullptr && p->state != Peer::Playing)
                enet_peer_disconnect_later(p->link, 0);
    } else if (hostPeer != nullptr) {
        enet_peer_disconnect_later(hostPeer, 0);
    }
    enet_host_flush(enet);
    // A joiner leaves once it has every frame and the news; until then the
    // host sends again what is missing. A link closes once everything sent
    // on it has arrived: wait for that, long enough for a slow, lossy link,
    // never for ever.
    uint32_t deadline = enet_time_get() + 10000;
    while (static_cast<int32_t>(deadline - enet_time_get()) > 0) {
        bool anyone = false;
        for (size_t i = 0; i < enet->peerCount; ++i)
            anyone = anyone || enet->peers[i].state != ENET_PEER_STATE_DISCONNECTED;
        if (!anyone)
            break;
        Service(10);
        if (isHost && ending)
            Upkeep();
    }
}

}  // namespace net
