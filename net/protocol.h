// What the machines of a shared game say to each other. Every message is one
// ENet packet: a type byte, then fixed little-endian fields. Decode checks a
// message whole before anything uses it; an encoder never writes more than
// kMaxMessage bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace net {

constexpr uint32_t kMagic = 0x504E5754;  // "TWNP"
// 3: the welcome gives a machine a secret, and a hello may bring it back.
// 4: the host tells everyone the roster, so another machine can take over.
constexpr uint16_t kProtocolVersion = 4;
constexpr size_t kMaxMessage = 512;
constexpr int kMaxMachines = 4;
constexpr int kCodeLength = 6;
constexpr int kMaxFrameEvents = 32;  // events the host puts in one frame
constexpr int kMaxKeysPerMessage = 16;
constexpr int kMaxLogEvents = 48;  // events of the key log in one message
// What a welcome may announce: two days of frames at the game's pace, and a
// key log no longer than a game can fill. A joiner keeps no more than this.
constexpr uint32_t kMaxGameFrames = 1u << 21;
constexpr uint32_t kMaxLogTotal = 1u << 21;

enum class Type : uint8_t {
    Hello = 1,    // joiner to host: who I am and the room code
    Welcome = 2,  // host to joiner: your machine, the seed, where the game stands
    Refuse = 3,   // host to joiner, then the link closes
    Frame = 4,    // host to all: the events of one frame, in order
    Keys = 5,     // joiner to host: keys pressed here, in order
    Hash = 6,     // joiner to host: the rules' state before a frame
    Stop = 7,     // host to all: the game ends
    Log = 8,      // host to joiner: past frames' events, for catching up
    Ack = 9,      // joiner to host: the frames it has
    // 10 and 11 were never used; a message of either is unknown.
    Resume = 12,   // joiner to a host that took over: who I am, the frames I have
    Resumed = 13,  // that host to the joiner: the frames it has; a joiner with more sends them as Frame
    Roster = 14,   // host to all: who is in, where each is reached, who could take over
};

// Stale: a machine that comes back with frames the room went on without.
enum class RefuseReason : uint8_t { WrongCode = 1, WrongVersion = 2, Full = 3, Malformed = 4, Stale = 5 };
enum class StopReason : uint8_t { HostLeft = 1, Desync = 2 };

// One thing that happens before a frame, the same on every machine.
struct Event {
    // Hosts: from this frame on, `machine` hosts (its computer players play the gone machines' seats).
    enum Kind : uint8_t { Key = 1, Joined = 2, Left = 3, Hosts = 4 } kind = Key;
    uint8_t machine = 0;  // 0 is the host
    uint8_t key = 0;      // Key: the virtual-key code
    bool operator==(const Event&) const = default;
};

// How the others reach a machine should its host go: the relay's slot, or an
// address and port; short text the link makes and reads.
constexpr int kMaxPlace = 24;

struct RosterEntry {
    bool in = false;       // playing now
    bool settled = false;  // has the whole log: it could host
    uint64_t proof = 0;    // SecretProof of its secret: a new host knows it when it comes back
    uint8_t placeLength = 0;
    char place[kMaxPlace] = {};
    bool operator==(const RosterEntry&) const = default;
};

// What a host keeps of a machine's secret: enough to know it again, not
// enough to show it (a keyed hash: SipHash-2-4 with the secret as the key).
uint64_t SecretProof(uint64_t secret);

struct LogEvent {
    uint32_t frame = 0;
    Event event;
};

struct Message {
    Type type = Type::Hello;
    // Hello
    uint16_t version = 0;
    char code[kCodeLength] = {};
    // Hello, Welcome: what proves a machine is the one that held its number;
    // 0 in a hello from a machine new to the game
    uint64_t secret = 0;
    // Welcome
    uint8_t machine = 0;
    uint32_t seed = 0;
    uint8_t delay = 0;       // Welcome, Frame
    uint32_t liveFrame = 0;  // the first frame that comes as Frame messages
    uint32_t logEvents = 0;  // how many events the Log messages bring in all
    // Refuse, Stop
    uint8_t reason = 0;
    // Frame, Hash, Stop: the frame it is about
    uint32_t frame = 0;
    // Frame: also the keys taken from this joiner so far and the input delay
    uint32_t keysTaken = 0;
    int eventCount = 0;
    Event events[kMaxFrameEvents];
    // Keys
    uint32_t sequence = 0;
    int keyCount = 0;
    uint8_t keys[kMaxKeysPerMessage] = {};
    // Hash
    uint64_t hash = 0;
    // Ack: `frame` is the first frame missing; bit i says frame + 1 + i is here
    uint32_t had = 0;
    // Log
    int logCount = 0;
    LogEvent log[kMaxLogEvents];
    // Roster; Resume also has `machine`, `frame` (the frames it has) and
    // `sequence` (the last of its key messages a host took)
    uint8_t hostMachine = 0;
    RosterEntry roster[kMaxMachines];
};

// Why a message was dropped, for the counts a session keeps.
enum class Fault : uint8_t { None, Empty, UnknownType, Size, Magic, Field };
const char* FaultName(Fault fault);

// Fills `out` only when the whole message is well formed.
Fault Decode(const uint8_t* data, size_t size, Message* out);
// Writes the message into `buffer` (kMaxMessage bytes); returns its length,
// 0 if the message's own counts are out of bounds.
size_t Encode(const Message& message, uint8_t* buffer);

// A key the network carries: anything a player or the selection could take.
// Escape, F1 and Tab act on their own machine and never travel.
bool SharedKeyCode(int key);

}  // namespace net
