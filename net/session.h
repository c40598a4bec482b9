// A shared game: one machine hosts, up to three join. The host owns the clock
// and the order of every key; each machine hands its keys to the host and
// dispatches, before each frame, exactly the events the host gave that frame.
// Installed as the frame loop's key source for the whole game. The network
// is a Link (net/link.h): the session never sees the transport.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "control/frame_keys.h"
#include "net/link.h"
#include "net/lockstep.h"
#include "net/protocol.h"

namespace net {

constexpr uint16_t kDefaultPort = 24642;

// What the session moves and tells: the real game unless a test gives its own.
struct GameHooks {
    uint64_t (*hash)() = nullptr;                        // the rules' state; RulesHash
    void (*dispatch)(int key) = nullptr;                 // a shared key into the game; DispatchKey
    void (*stopped)(const std::string& text) = nullptr;  // the game ends here: the box, then quit
};

// The most frames of input delay a player may ask for.
constexpr int kMaxInputDelay = 8;

struct Options {
    bool host = false;
    std::string address = "127.0.0.1";             // join: the host's address
    uint16_t port = kDefaultPort;                  // host: 0 takes any free port
    std::string code;                              // join: as typed; host: made up when empty
    std::string relay;                             // HOST[:PORT] of a relay: the room is there, not on a port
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
    // Join: the secret an earlier welcome gave this machine, to take its own
    // number and seats back; 0 comes as a new machine.
    uint64_t secret = 0;
    // Called with true while a joiner replays the frames it missed (or a
    // resumed host the frames of its journal), false after.
    void (*catchingUp)(bool on) = nullptr;
    // Host: the proof (SecretProof) of each secret a welcome gives out for the
    // first time, kept with the game so that a resumed room knows its
    // machines again; the secret itself stays with its machine.
    void (*secretGiven)(int machine, uint64_t proof, void* user) = nullptr;
    // Host: each frame's events as the frame is made, before any machine is
    // sent it (not for frames with none).
    void (*frameMade)(uint32_t frame, const LogEvent* events, int count, void* user) = nullptr;
    void* secretUser = nullptr;  // for both
    GameHooks game;
};

// Everything dropped or refused, by cause, and the traffic.
struct Counters {
    long long malformed = 0, unexpected = 0, replayed = 0, outOfOrder = 0;
    // Malformed messages by what was wrong with them, as Decode tells.
    long long faults[static_cast<int>(Fault::Field) + 1] = {};
    long long wrongCode = 0, wrongVersion = 0, full = 0, silent = 0, flood = 0;
    long long crowded = 0;       // links refused: too many from one address are not yet in the game
    long long keysDropped = 0;   // keys of a machine beyond what its seats may use or its share of a frame
    long long notYoursHere = 0;  // keys of this keyboard while another machine had the turn
    long long datagrams = 0, bytesSent = 0, bytesReceived = 0, messagesSent = 0, messagesReceived = 0;
    long long desyncs = 0, joins = 0, leaves = 0;
    long long udpBytesSent = 0,
              udpBytesReceived = 0;  // what went over the wire, the transport's headers included
};

// How a game ended here, for tools and the words shown.
enum class Ending {
    None,       // still going, or quit from this keyboard
    HostEnded,  // the host ended the game and said so
    Desync,     // the machines no longer agree
    LinkLost,   // joiner: nothing from the host for too long, or the link closed
};

class Session;
// Gives the game the session's seed and keys for the WinMain that follows;
// null takes them back.
void Attach(Session* session);

// What host and joiner share: the seats, the key log, the frames dispatched
// and hashed, how the game stopped, and the link.
class Session : public FrameKeySource {
public:
    virtual ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // After WinMain returns: the host tells everyone the game is over, a
    // joiner says goodbye; both wait briefly so the words arrive.
    virtual void Finish() = 0;

    // A joiner that took over as host answers for the host it became.
    bool IsHost() const { return Live().isHost; }
    uint32_t Seed() const { return seed; }
    const std::string& Code() const { return codeText; }
    uint16_t Port() const { return Live().link ? Live().link->Port() : 0; }
    int Machine() const { return machine; }
    virtual std::string Caption() const;
    const Counters& Counts() const;
    const Seats& SeatsNow() const { return Live().seats; }
    uint32_t FramesBegun() const { return Live().frame; }
    bool Stopped() const { return Live().stopped; }
    Ending HowItEnded() const { return Live().ending; }
    std::string StopMessage() const { return Live().stopMessage; }
    // The malformed messages by what was wrong with them, in words; empty if none.
    std::string FaultsText() const;
    Link* LinkInUse() const { return Live().link.get(); }
    // What this machine shows to come back as itself: the welcome gave it,
    // or the host that opened the room made it up.
    uint64_t Secret() const { return ownSecret; }
    // Machines that hosted this game, this one included, before it did; 0 while the first hosts.
    int HostsLeft() const { return Live().hostsLeft; }

    // Every frame's dispatched keys, as the tools write them down.
    typedef void (*FrameObserver)(uint32_t frame, const Event* events, int count, void* user);
    void SetFrameObserver(FrameObserver observer, void* user);

    Outcome BeforeFrame() override;
    // A frame's pause, or up to `ms` of it: the window's messages are
    // dispatched as they come (as the frame loop would after the pause) and
    // the network is heard. False when it ended early: a joiner behind the
    // host's clock, or the game quitting.
    bool PassPause(int ms);
    // Hears the network for up to `timeoutMs` and keeps the links going.
    void Pump(int timeoutMs);

protected:
    Session() = default;
    bool Begin(const Options& options, std::unique_ptr<Link> link);
    virtual Outcome Frame() = 0;
    virtual void OnEvent(LinkEvent& event) = 0;
    virtual void Upkeep() = 0;  // resends, acknowledgements, and the silence of a failed link
    virtual bool Behind() const { return false; }
    virtual void Leaving() {}  // the game stops here: before its box
    // The session a joiner became when it took over as host, or this one.
    const Session& Live() const { return heir ? heir->Live() : *this; }
    // Takes over everything `from` holds of the game and its link.
    void Adopt(Session& from);
    // Whether `m` is in the game once every event logged and waiting is dispatched.
    bool PresentLater(int m, const std::vector<Event>& waiting) const;
    void Service(int timeoutMs);
    // Decodes a message, counting it; false (and counted by fault) if malformed.
    bool Read(const std::vector<uint8_t>& bytes, Message* out);
    void Send(PeerId peer, const Message& m, bool reliable = true);
    void DispatchLogged();
    void Dispatch(uint32_t f, const Event* events, int count);
    uint64_t Hash() const;
    void StopGame(Ending why, uint32_t at, const std::string& message);
    // Keeps the replay script and trace (net/dump.h); says what was kept and what could not be.
    std::string WriteDump();
    void Say(const std::string& line) const;
    void Retitle();
    uint32_t ResendMs(PeerId peer) const;
    uint32_t SilenceMs() const;
    uint32_t FrameMs() const;    // what a frame of the game lasts
    std::string Seated() const;  // who is in, who is gone, whose pick

    Options options;
    std::unique_ptr<Link> link;
    bool isHost = false;
    int machine = 0;
    uint32_t seed = 0;
    char code[kCodeLength] = {};
    std::string codeText;
    Seats seats;
    mutable Counters counts;

    uint32_t frame = 0;  // frames begun so far: the next frame's number
    // Every event of every finalized frame, in order; the host's key log and
    // a joiner's copy of it.
    std::vector<LogEvent> log;
    size_t logCursor = 0;    // first event of the frame about to be dispatched
    uint32_t finalized = 0;  // frames the host has sent (or a joiner has received) in full
    uint32_t startedAt = 0;

    bool stopped = false;
    Ending ending = Ending::None;
    std::string stopMessage;
    std::vector<uint64_t> frameHashes;  // every frame's hash: the host judges by them; the dump
    std::vector<LogEvent> dispatched;   // every key that moved the game, for the dump

    // The frame being dispatched, kept to spare an allocation a frame.
    std::vector<Event> frameEvents;

    FrameObserver observer = nullptr;
    void* observerUser = nullptr;

    uint64_t ownSecret = 0;
    // Who is in and where, as the host last told it: who takes over next.
    RosterEntry roster[kMaxMachines];
    int rosterHost = 0;
    bool haveRoster = false;
    int hostsLeft = 0;
    std::unique_ptr<Session> heir;
};

// The machine that hosts: it takes the others in, puts every key in a frame,
// sends the frames until each machine has them, and judges the hashes.
class HostSession final : public Session {
public:
    HostSession();
    ~HostSession() override;
    // Over ENet on options.port; false with a one-line `error`.
    bool Start(const Options& options, std::string* error);
    // Over the given link.
    bool Start(const Options& options, std::unique_ptr<Link> link, std::string* error);
    // A room as a killed host's journal kept it: the same code and seed, what
    // proves each machine's secret, the events of every frame sent. The room opens again
    // (over ENet on options.port, or on options.relay), the frames are played
    // again without pause, and every machine that was in counts as gone until
    // it comes back with its secret, by the same command as before.
    struct Kept {
        std::string code;
        uint32_t seed = 0;
        uint64_t proofs[kMaxMachines] = {};  // SecretProof of each machine's secret
        std::vector<LogEvent> log;
        uint32_t frames = 0;    // frames drawn
        uint64_t relayKey = 0;  // what opens a relay's room again by its code
    };
    bool Reopen(const Options& options, const Kept& kept, std::string* error);
    bool Reopen(const Options& options, const Kept& kept, std::unique_ptr<Link> link, std::string* error);
    // The key the relay gave for this room (0: a direct room, or none given).
    uint64_t RelayKey() const { return relayKey; }
    // Hosts from now on the game `from` played as a joiner, whose host
    // `gone` has left; `from`'s link has been taken over.
    void Succeed(Session& from, int gone);
    void Finish() override;
    bool TakeLocalKey(int key) override;
    bool HoldEscape() override;
    std::string Caption() const override;

private:
    struct Peer;
    void Resume(Peer& peer, const Message& m);
    void SendRoster();
    void EndGathering();
    Outcome Frame() override;
    void OnEvent(LinkEvent& event) override;
    void Upkeep() override;
    void Gone(PeerId id);
    Peer* PeerOf(PeerId id) const;
    void HostMessage(Peer& from, const Message& m);
    void Welcome(Peer& peer, const Message& hello);
    void Refuse(Peer& peer, RefuseReason reason);
    void Broadcast(const Message& m);
    void Finalize(uint32_t upTo);
    void SendFrame(Peer& peer, uint32_t f);
    void Carry(Peer& peer, uint32_t f);
    void Resend(Peer& peer, uint32_t now);
    void Echo(Peer& peer, uint32_t now);
    void CheckHashes();
    int Delay() const;

    void Refused(const std::string& line);
    bool TakeKeys(Peer& from, const Message& m);

    std::vector<std::unique_ptr<Peer>> peers;  // by link peer id
    std::vector<Event> pending;                // events not yet in a frame: the host's, joins and leaves
    // Each number's secret, once given, as SecretProof keeps it: only its
    // holder gets the number again. A host that took over knows them from
    // the roster.
    uint64_t proofs[kMaxMachines] = {};
    bool rosterDue = false;
    // A host that took over sends no new frame until every machine it
    // expects has said which frames it has, and sent those it alone has.
    bool gathering = false;
    uint32_t gatherUntil = 0;
    uint32_t gatherEnd = 0;  // the frames the machines had, all told
    bool expected[kMaxMachines] = {};
    uint32_t tails[kMaxMachines] = {};  // frames each machine said it has
    bool escapeOnce = false;  // Escape pressed here with friends in: a second one soon ends the game
    uint32_t escapeAt = 0;
    long long refusalsSaid = 0;
    // When each recent frame went out first, for the resends.
    static constexpr uint32_t kAhead = 512;
    uint32_t sentAt[kAhead] = {};
    bool closing = false;    // the game is over; the news is going round
    bool relayGone = false;  // the relay's link ended under the game: nobody can come in
    uint64_t relayKey = 0;
    // Resumed: frames below this are the journal's, played again at once.
    uint32_t resumeTo = 0;
    bool catchingNow = false;
};

// A machine that joins: it says hello with the code, takes the log of what
// came before, then plays each frame as the host sends it.
class JoinSession final : public Session {
public:
    JoinSession();
    ~JoinSession() override;
    // Over ENet to options.address:options.port: connects, shows the code,
    // waits for the host's welcome. False with a one-line `error` otherwise.
    bool Start(const Options& options, std::string* error);
    // The same over the given link.
    bool Start(const Options& options, std::unique_ptr<Link> link, std::string* error);
    // For a caller that drives the clock itself: Open, then Handshake until
    // it is no longer Waiting.
    void Open(const Options& options, std::unique_ptr<Link> link);
    enum class Hand { Waiting, Welcomed, Failed };
    Hand Handshake(int timeoutMs, std::string* error);
    bool AddressBad() const { return addressBad; }  // after a failed Start: the address, not the link
    void Finish() override;
    bool TakeLocalKey(int key) override;
    bool HoldEscape() override;
    std::string Caption() const override;

private:
    Outcome Frame() override;
    void OnEvent(LinkEvent& event) override;
    void Upkeep() override;
    bool Behind() const override;
    void Leaving() override;
    void Greeted(const Message& m);
    void JoinMessage(const Message& m);
    void TakeFrame(const Message& m);
    uint32_t FirstMissing() const;
    void SendKeys();
    void SendUnackedKeys();
    void CarryKeys();
    void FlushToHost();
    void SendAck();
    std::string Where() const;
    // The host is gone: the next machine of the roster hosts, maybe this one.
    void HostLost(const std::string& why);
    void NextHost();
    void SendResume();
    void SendHello();

    bool addressBad = false;
    // Finding the next host: the one that left, the one we follow now.
    bool migrating = false;
    bool hostStalled = false;  // silent, and the relay still holds it
    int goneHost = -1, following = -1;
    uint32_t followedAt = 0, lastResume = 0, lastHello = 0;
    bool freshAgain = false;  // it had not the whole log: it comes in as a rejoin
    bool leaving = false;     // said goodbye: the link's end is ours
    bool hostUp = false;      // the link to the host is open
    Hand hand = Hand::Waiting;
    bool connected = false;
    std::string handError;
    uint32_t liveFrame = 0;    // the first frame sent live after the welcome
    uint32_t logExpected = 0;  // events the welcome announced
    uint32_t catchUpTo = 0;    // frames below this are replayed without pause
    int hostDelay = 0;         // the host's input delay, as its frames say
    bool catchingUp = false;
    uint32_t stopAfter = UINT32_MAX;  // the host drew this many frames
    uint32_t keySequence = 0;
    std::vector<uint8_t> outgoing;  // keys not yet sent
    // Keys sent and not yet taken by the host, sent again until they are.
    std::vector<Message> unackedKeys;
    uint32_t keysTaken = 0;
    uint32_t lastKeySend = 0, lastAckSent = 0, lastHeard = 0;
    bool keysEchoDue = false;  // the keys just pressed go once more soon
    bool keysAboard = false;   // the datagram being filled has them
    long long sentAtFlush = 0;
    bool ackDue = false;
    // The last hash sent, sent again while no newer one goes out: a host
    // that keeps within a lead of this machine waits for it.
    Message lastHash;
    bool hashSent = false;
    uint32_t lastHashSent = 0;
    // Frames that came before the one it waits for, kept until it comes.
    static constexpr uint32_t kAhead = 512;
    struct Ahead {
        bool have = false;
        uint32_t frame = 0;
        int count = 0;
        Event events[kMaxFrameEvents];
    };
    std::vector<Ahead> ahead;
    std::vector<Message> early;  // frames that overtook the welcome
};

}  // namespace net
