// A shared game over ENet: one machine hosts, up to three join. The host owns
// the clock and the order of every key; each machine hands its keys to the
// host and dispatches, before each frame, exactly the events the host gave
// that frame. Installed as the frame loop's key source for the whole game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "control/frame_keys.h"
#include "net/lockstep.h"
#include "net/protocol.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;

namespace net {

constexpr uint16_t kDefaultPort = 24642;

struct Options {
    bool host = false;
    std::string address = "127.0.0.1";             // join: the host's address
    uint16_t port = kDefaultPort;                  // host: 0 takes any free port
    std::string code;                              // join: as typed; host: made up when empty
    int delay = -1;                                // frames of input delay; -1 follows the round trip
    int frameMs = 0;                               // host: real time per frame on top of the game's own pause
    int frameMsForDelay = 75;                      // what a frame lasts, to turn the round trip into frames
    int hashEvery = 8;                             // frames between state hashes
    std::string dumpPrefix = "tumblewick-desync";  // a desync writes PREFIX-machineN.{replay,trace}.txt
    int joinTimeoutMs = 15000;                     // a lossy link may need several tries at each step
    // Silence after which a machine in the game counts as gone; 0 takes 10 s.
    // A lossy link is never given up while anything gets through.
    int linkTimeoutMs = 0;
    uint32_t seed = 0;   // host: 0 picks one at random
    bool quiet = false;  // no lines on standard output and error
    // Host, for tools whose frames take no time: run at most this many frames
    // ahead of the slowest machine (0: the host's clock alone rules, as in the game).
    int maxLeadFrames = 0;
    // Called with true while a joiner replays the frames it missed, false after.
    void (*catchingUp)(bool on) = nullptr;
};

// Everything dropped or refused, by cause, and the traffic.
struct Counters {
    long long malformed = 0, unexpected = 0, replayed = 0, outOfOrder = 0;
    long long wrongCode = 0, wrongVersion = 0, full = 0, silent = 0, flood = 0;
    long long notYoursHere = 0;  // keys of this keyboard while another machine had the turn
    long long datagrams = 0, bytesSent = 0, bytesReceived = 0, messagesSent = 0, messagesReceived = 0;
    long long desyncs = 0, joins = 0, leaves = 0;
    long long udpBytesSent = 0, udpBytesReceived = 0;  // what went over the wire, ENet's headers included
};

// "--host", "--join HOST[:PORT]", "--code CODE", "--port N", "--delay N".
// Returns 0 when `args` has no network option, 1 when it set `options`, and
// -1 with a one-line `error` for a bad option or address. `help` is set for --help.
int ParseArguments(int argc, char** argv, Options* options, bool* help, std::string* error);
const char* Usage();

class Session;
// Gives the game the session's seed and keys for the WinMain that follows;
// null takes them back.
void Attach(Session* session);

class Session final : public FrameKeySource {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Host: binds the port. Joiner: connects, shows the code, waits for the
    // host's welcome. False with a one-line `error` otherwise.
    bool Start(const Options& options, std::string* error);
    // After WinMain returns: the host tells everyone the game is over, a
    // joiner says goodbye; both wait briefly so the words arrive.
    void Finish();

    uint32_t Seed() const { return seed; }
    const std::string& Code() const { return codeText; }
    uint16_t Port() const { return port; }
    int Machine() const { return machine; }
    std::string Caption() const;
    const Counters& Counts() const;
    const Seats& SeatsNow() const { return seats; }
    bool Stopped() const { return stopped; }
    bool AddressBad() const { return addressBad; }  // after a failed Start: the address, not the link
    std::string StopMessage() const { return stopMessage; }

    Outcome BeforeFrame() override;
    bool TakeLocalKey(int key) override;
    // A frame's pause, or up to `ms` of it: the window's messages are
    // dispatched as they come (as the frame loop would after the pause) and
    // the network is heard. False when it ended early: a joiner behind the
    // host's clock, or the game quitting.
    bool PassPause(int ms);

private:
    struct Peer;
    bool StartHost(std::string* error);
    bool StartJoin(std::string* error);
    Outcome HostFrame();
    Outcome JoinFrame();
    void SendKeys();
    void SendUnackedKeys();
    void Service(int timeoutMs);
    void Upkeep();  // resends, acknowledgements, and the silence of a failed link
    void SendFrame(Peer& peer, uint32_t f);
    void Resend(Peer& peer, uint32_t now);
    void SendAck();
    void TakeFrame(const Message& m);
    uint32_t FirstMissing() const;
    void PeerGone(ENetPeer* link);
    void DispatchLogged();
    bool Behind() const;
    uint32_t ResendMs(const ENetPeer* link) const;
    uint32_t SilenceMs() const;
    void OnConnect(ENetPeer* peer);
    void OnReceive(ENetPeer* peer, const uint8_t* data, size_t size);
    void OnDisconnect(ENetPeer* peer);
    void HostMessage(Peer& from, const Message& m);
    void JoinMessage(const Message& m);
    void Welcome(Peer& peer, const Message& hello);
    void Refuse(ENetPeer* peer, RefuseReason reason);
    // `flags` are ENet's packet flags; 1 is its reliable one.
    void Send(ENetPeer* peer, const Message& m, uint32_t flags = 1);
    void Broadcast(const Message& m);
    void Finalize(uint32_t upTo);
    void Dispatch(uint32_t f, const Event* events, int count);
    void CheckHashes();
    void StopGame(StopReason reason, uint32_t at, const std::string& message);
    void WriteDump();
    void Say(const std::string& line) const;
    void Retitle();
    int Delay() const;
    static int Intercept(ENetHost* host, ENetEvent* event);

    Options options;
    ENetHost* enet = nullptr;
    ENetPeer* hostPeer = nullptr;  // joiner: the link to the host
    std::vector<Peer*> peers;      // host: one per ENet peer slot
    bool isHost = false;
    bool addressBad = false;
    int machine = 0;
    uint32_t seed = 0;
    char code[kCodeLength] = {};
    std::string codeText;
    uint16_t port = 0;
    Seats seats;
    mutable Counters counts;

    uint32_t frame = 0;  // frames begun so far: the next frame's number
    // Every event of every finalized frame, in order; the host's key log and
    // a joiner's copy of it.
    std::vector<LogEvent> log;
    size_t logCursor = 0;        // first event of the frame about to be dispatched
    uint32_t finalized = 0;      // frames the host has sent (or a joiner has received) in full
    std::vector<Event> pending;  // host: events not yet in a frame
    uint32_t liveFrame = 0;      // joiner: the first frame sent live after the welcome
    uint32_t logExpected = 0;    // joiner: events the welcome announced
    uint32_t catchUpTo = 0;      // joiner: frames below this are replayed without pause
    int hostDelay = 0;           // joiner: the host's input delay, as its frames say
    bool catchingUp = false;
    uint32_t keySequence = 0;
    std::vector<uint8_t> outgoing;  // joiner: keys not yet sent
    // Joiner: keys sent and not yet taken by the host, sent again until they are.
    std::vector<Message> unackedKeys;
    uint32_t keysTaken = 0;
    uint32_t lastKeySend = 0, lastAckSent = 0, lastHeard = 0;
    bool ackDue = false;
    // Joiner: the last hash sent, sent again while no newer one goes out: a host
    // that keeps within a lead of this machine waits for it.
    Message lastHash;
    bool hashSent = false;
    uint32_t lastHashSent = 0;
    // Joiner: frames that came before the one it waits for, kept until it comes.
    static constexpr uint32_t kAhead = 512;
    struct Ahead {
        bool have = false;
        uint32_t frame = 0;
        int count = 0;
        Event events[kMaxFrameEvents];
    };
    std::vector<Ahead> ahead;
    std::vector<Message> early;  // joiner: frames that overtook the welcome
    // Host: when each recent frame went out first, for the resends.
    uint32_t sentAt[kAhead] = {};
    bool ending = false;  // host: the game is over; the news is going round
    uint64_t startedAt = 0;

    bool stopped = false;
    std::string stopMessage;
    uint32_t stopAfter = UINT32_MAX;    // joiner: the host drew this many frames
    std::vector<uint64_t> frameHashes;  // every frame's hash: the host judges by them; the dump
    std::vector<LogEvent> dispatched;   // every key that moved the game, for the dump

    struct Source {
        uint32_t address = 0;
        uint16_t port = 0;
        uint32_t windowStart = 0;
        int count = 0;
    } sources[32];
};

}  // namespace net
