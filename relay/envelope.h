// What the relay reads of the bytes it is given: the path a machine asks for
// when it connects, and the two-byte envelope in front of every message.
// Nothing here knows the game; the relay never looks past the envelope.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace relay {

constexpr int kSlots = 4;             // machines in one room
constexpr int kCodeLength = 6;        // the game's room codes
constexpr size_t kMaxPayload = 1024;  // bytes after the envelope
constexpr size_t kEnvelopeBytes = 2;  // kind, then a slot or a slot mask
constexpr size_t kMaxEnvelopedMessage = kEnvelopeBytes + kMaxPayload;
constexpr size_t kMaxPathLength = 256;  // a longer request target is refused

// The first byte of every binary message.
enum class Kind : uint8_t {
    Data = 1,     // both ways: to the relay [1][target mask][payload]; from it [1][sender slot][payload]
    Welcome = 2,  // relay to machine: [2][your slot][mask of the others already in]
    Joined = 3,   // relay to machine: [3][slot]
    Left = 4,     // relay to machine: [4][slot]
    // relay to machine, before its Welcome, when it opened with ?keep or ?reopen:
    // [5][your slot][8 bytes]: the key that opens the room again by its code
    Key = 5,
};

// Close codes the relay sends (WebSocket application range).
enum class CloseCode : uint16_t {
    GoingAway = 1001,        // the relay is stopping
    Unsupported = 1003,      // a text message
    TooBig = 1009,           // a message beyond kMaxEnvelopedMessage
    BadPath = 4000,          // the path names no room
    CodeTaken = 4001,        // open: that room exists
    NoRoom = 4002,           // join: no room has that code
    RoomFull = 4003,         // join: four machines are in
    AddressRooms = 4004,     // open: this address has too many rooms open
    RelayFull = 4005,        // all rooms or all connections are taken
    TooManyTries = 4006,     // this address failed too many joins lately
    Malformed = 4007,        // an envelope that is not one
    Idle = 4008,             // nothing heard for the idle timeout
    Flooding = 4009,         // far beyond the message rate, for a whole second
    AddressMachines = 4010,  // this address has too many machines connected
};

// Keep: open, and get the room's key; Reopen: open it again (or come back
// into it while it is still open) with the key it was opened with.
enum class Mode { Open, Join, Keep, Reopen };

struct Target {
    Mode mode = Mode::Join;
    char code[kCodeLength] = {};
    uint64_t key = 0;  // Reopen: never 0
};

// A request target "[/prefix]/room/CODE?open", "...?join", "...?keep" or
// "...?reopen=KEY" (16 lower-case hex digits). The code must be exactly as
// the game writes it (upper case, its own alphabet): the client normalises
// what players type.
bool ParseTarget(std::string_view target, Target* out);
std::string MakeTarget(std::string_view prefix, std::string_view code, Mode mode, uint64_t key = 0);

// A message from a machine: the slots it is for and the payload.
struct Outgoing {
    uint8_t mask = 0;  // bit s: slot s
    const uint8_t* payload = nullptr;
    size_t size = 0;
};

enum class EnvelopeFault { None, Short, Kind, Mask, TooBig };

// Checks a machine's message whole; the payload points into `data`.
EnvelopeFault ParseOutgoing(const uint8_t* data, size_t size, Outgoing* out);

// What a machine receives, parsed by the client.
struct Incoming {
    Kind kind = Kind::Data;
    uint8_t slot = 0;    // Data: the sender; Welcome: yours; Joined/Left: theirs
    uint8_t others = 0;  // Welcome: the mask of machines already in
    uint64_t key = 0;    // Key
    const uint8_t* payload = nullptr;
    size_t size = 0;
};
EnvelopeFault ParseIncoming(const uint8_t* data, size_t size, Incoming* out);

bool CodeCharacter(char c);

// A close code's meaning in plain words, for the player.
const char* CloseText(uint16_t code);

}  // namespace relay
