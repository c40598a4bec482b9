// The journal of one game: the generator's seed and every key that moved the
// game, frame by frame, so the game can be played again to any frame it
// reached. Records are appended as they happen, each with a checksum chained
// to the one before, so a torn or damaged file is read up to its last good
// record and no further.
//
// Layout: a 64-byte header, then records of [kind][length][payload][crc32].
// The header also holds the count of frames drawn, rewritten every frame in
// place (one aligned 8-byte store with its own check), so a game killed
// between two keys still resumes at the frame it had reached.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace journal {

// 2 added the display record, 3 a host's room; a journal of an older format
// reads as one with none.
constexpr uint32_t kFormatVersion = 3;
constexpr uint32_t kOldestFormat = 1;
constexpr size_t kHeaderSize = 64;
constexpr size_t kFramesSlot = 48;  // offset of the frames count in the header
// Far more than a game of a few hours; a header claiming more is not believed.
constexpr uint32_t kMaxFrames = 10'000'000;

enum Flags : uint32_t {
    kNetwork = 1,  // the keys are a network game's shared keys
    kHost = 2,
};

enum RecordKind : uint8_t {
    kKeys = 1,        // u32 frame, then the keys a player pressed before that frame was drawn
    kSharedKeys = 2,  // u32 frame, then a network game's keys for that frame
    kTurn = 3,        // u32 frame, u16 turns ended, u8 players, u8 current, 4 x (u8 character, u8 trophies)
    kFinished = 4,    // u32 frame, u8 winner
    kResumed = 5,     // u32 frame: a later run went on from here
    kDisplay = 6,     // u32 frame, u8 1 in a window, 0 full screen: the display from that frame on
    // A network host's, so that it can open its room again:
    // u32 frame, 6 code, u16 port, u64 the relay's key for the room, then the
    // relay's HOST[:PORT] (none: a direct room)
    kRoom = 7,
    kSecret = 8,  // u32 frame, u8 machine, u64 the proof of the secret its welcome gave it (never the secret)
    // u32 frame, u32 the frame the events are in (sent to the machines, not
    // yet drawn here), then (u8 kind, u8 machine, u8 key) for each of them
    kEvents = 9,
};

struct Build {
    uint64_t fingerprint = 0;  // of the pictures and sounds the game was built with
    std::string version;       // at most 7 characters
};
// This program's: the embedded resources' fingerprint and the game's version.
Build ThisBuild();

struct Header {
    uint32_t flags = 0;
    uint32_t seed = 0;
    uint64_t started = 0;  // seconds since 1970
    Build build;
};

struct KeyEvent {
    uint32_t frame;  // frames drawn before the key
    uint8_t key;
    bool shared;
};

struct TurnSummary {
    uint32_t frame = 0;
    uint16_t turns = 0;
    uint8_t players = 0;
    uint8_t current = 0;
    uint8_t character[4] = {};
    uint8_t trophies[4] = {};
    // The player with the most trophies, the earliest seat among equals.
    int Leader() const;
};

// One thing that happened in a network host's room before a frame: a key of
// a machine, a machine in, a machine gone (net/protocol.h's Event).
struct RoomEvent {
    uint32_t frame = 0;
    uint8_t kind = 0, machine = 0, key = 0;
};

struct Room {
    bool kept = false;
    std::string code;   // six characters
    uint16_t port = 0;  // a direct room's
    std::string relay;  // or the relay's
    uint64_t relayKey = 0;
    uint64_t proofs[4] = {};  // of each machine's secret, as the host checks one
    std::vector<RoomEvent> events;
};

struct Contents {
    Header header;
    std::vector<KeyEvent> keys;
    TurnSummary lastTurn;  // players 0: no turn ended yet
    bool finished = false;
    int winner = -1;
    uint32_t frames = 0;  // frames drawn: to replay before play goes on
    int windowed = -1;    // the display the game was last in; -1 when none is kept
    // Every change of display, in order: frame, then 1 in a window, 0 full screen.
    std::vector<std::pair<uint32_t, uint8_t>> displays;
    Room room;             // a network host's room, when kept
    size_t goodBytes = 0;  // the file up to the end of its last good record
    bool damaged = false;  // something past goodBytes was not a whole good record
    std::string damage;    // what, for the one line the player sees
};

enum class ReadResult {
    Ok,
    NotJournal,    // no header of ours
    OtherVersion,  // a format this program does not read
    OtherBuild,    // another build's pictures or version
    BadHeader,     // ours, but failing its checksum
};

// Reads a whole journal from memory. Never throws, never reads past `size`.
// `build` is the build it must come from (null: any).
ReadResult Parse(const uint8_t* data, size_t size, const Build* build, Contents* out, std::string* error);

// Reads the file at `path` (at most kMaxFileBytes), with a one-line reason
// for anything that is not a journal of this build.
constexpr size_t kMaxFileBytes = 64u << 20;
bool ReadFile(const std::string& path, Contents* out, std::string* error, ReadResult* result = nullptr);

// Encoding, shared by the writer and the tests.
uint32_t Crc32(uint32_t crc, const void* data, size_t size);
std::vector<uint8_t> EncodeHeader(const Header& header);
// Appends one record whose checksum chains from `*chain`, and moves the chain on.
void EncodeRecord(uint8_t kind, const uint8_t* payload, size_t size, uint32_t* chain,
                  std::vector<uint8_t>* out);
// The checksum the first record chains from: the header's own.
uint32_t HeaderChain(const std::vector<uint8_t>& header);
uint64_t EncodeFrames(uint32_t frames);
bool DecodeFrames(uint64_t slot, uint32_t* frames);

}  // namespace journal
