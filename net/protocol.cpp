/*
 * Turns a Message into packet bytes and back, derives a proof from a machine's secret, and decides
 * which key codes may travel. Encode switches on the type and appends fields through a Writer;
 * Decode switches on the type byte and pulls the same fields in the same order through a Reader.
 * The two switches mirror each other, so a field added, moved or resized in one must change in the
 * other. Decode judges length before field ranges, so missing bytes, which read as zero, are
 * reported as a wrong size and not as a bad value. Apart from constants there is no shared state.
 */
#include "net/protocol.h"

#include "net/room_code.h"
#include "platform/win32.h"

namespace net {
namespace {

// Reads fixed fields in order; any read past the end marks the whole read bad.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool bad = false;

    // Past the end this returns 0 and leaves `at` where it is. The wider reads are built from this
    // one, so they inherit the check, and callers may read several fields before looking at `bad`,
    // which is never cleared.
    uint8_t U8() {
        if (at + 1 > size) {
            bad = true;
            return 0;
        }
        return data[at++];
    }
    uint16_t U16() {
        // The low half is read in its own statement because the operands of | have no fixed order
        // of evaluation; two reads in one expression could swap the bytes. Bytes 54 57 give
        // 0x5754.
        uint16_t low = U8();
        return static_cast<uint16_t>(low | U8() << 8);
    }
    uint32_t U32() {
        uint32_t low = U16();
        // The cast comes before the shift because a uint16_t promotes to int, and shifting a large
        // value by 16 would run into the sign bit.
        return low | static_cast<uint32_t>(U16()) << 16;
    }
    uint64_t U64() {
        uint64_t low = U32();
        return low | static_cast<uint64_t>(U32()) << 32;
    }
    // Demands an exact fit: trailing bytes fail just as missing ones do.
    bool Done() const { return !bad && at == size; }
};

// Has no bounds check of its own. Encode's checks on the counts keep it inside the buffer; the
// longest message is a full Log, 2 + 7 * 48 = 338 bytes.
struct Writer {
    uint8_t* data;
    size_t at = 0;

    // Keeps only the low byte, which lets the wider writers pass shifted values without masking.
    void U8(uint32_t v) { data[at++] = static_cast<uint8_t>(v); }
    void U16(uint32_t v) {
        U8(v);
        U8(v >> 8);
    }
    void U32(uint32_t v) {
        U16(v);
        U16(v >> 16);
    }
    void U64(uint64_t v) {
        U32(static_cast<uint32_t>(v));
        U32(static_cast<uint32_t>(v >> 32));
    }
};

// The kind comes straight from a byte, so it may match no enumerator; such values leave the switch
// and fail. Kinds that use no key must carry 0 there.
bool ValidEvent(const Event& e) {
    if (e.machine >= kMaxMachines)
        return false;
    switch (e.kind) {
        case Event::Key:
            return SharedKeyCode(e.key);
        case Event::Joined:
        case Event::Left:
        case Event::Hosts:
            return e.key == 0;
    }
    return false;
}

// Takes three bytes unchecked; Decode runs ValidEvent on the result once the length is known to be
// right.
Event ReadEvent(Reader& r) {
    Event e;
    e.kind = static_cast<Event::Kind>(r.U8());
    e.machine = r.U8();
    e.key = r.U8();
    return e;
}

void WriteEvent(Writer& w, const Event& e) {
    w.U8(e.kind);
    w.U8(e.machine);
    w.U8(e.key);
}

constexpr uint8_t kMaxDelay = 16;

// `by` must be 1 to 63: with 0 the right shift would be by 64, which is undefined.
uint64_t Rotate(uint64_t v, int by) {
    return v << by | v >> (64 - by);
}

}  // namespace

// SipHash-2-4 of one fixed eight-byte block, keyed by the secret twice.
uint64_t SecretProof(uint64_t secret) {
    // The two halves of the 128-bit key are the secret and its bitwise complement. Proofs are
    // compared between machines, so a change to the key, the block or the rounds breaks matching
    // with machines that lack it.
    const uint64_t k0 = secret, k1 = ~secret;
    uint64_t v0 = k0 ^ 0x736f6d6570736575ull, v1 = k1 ^ 0x646f72616e646f6dull,
             v2 = k0 ^ 0x6c7967656e657261ull, v3 = k1 ^ 0x7465646279746573ull;
    // One SipHash round, working on v0 to v3 by reference. The comma operator runs each step in
    // written order, and later steps need the earlier results.
    auto round = [&] {
        v0 += v1, v1 = Rotate(v1, 13), v1 ^= v0, v0 = Rotate(v0, 32);
        v2 += v3, v3 = Rotate(v3, 16), v3 ^= v2;
        v0 += v3, v3 = Rotate(v3, 21), v3 ^= v0;
        v2 += v1, v1 = Rotate(v1, 17), v1 ^= v2, v2 = Rotate(v2, 32);
    };
    const uint64_t block = 0x6e696f6a65727774ull;  // "twrejoin"
    // SipHash's closing block carries the message length, 8, in its top byte; the other bytes are
    // zero because an eight-byte message leaves no remainder.
    const uint64_t last = static_cast<uint64_t>(8) << 56;
    for (uint64_t m : {block, last}) {
        v3 ^= m;
        round();
        round();
        v0 ^= m;
    }
    // Marks the switch from the two-round compression to the four finishing rounds.
    v2 ^= 0xff;
    for (int i = 0; i < 4; ++i) round();
    return v0 ^ v1 ^ v2 ^ v3;
}

// Returns string literals, so the caller frees nothing. Without a default case, compilers can warn
// when a new Fault has no name here.
const char* FaultName(Fault fault) {
    switch (fault) {
        case Fault::None:
            return "none";
        case Fault::Empty:
            return "empty";
        case Fault::UnknownType:
            return "unknown type";
        case Fault::Size:
            return "wrong size";
        case Fault::Magic:
            return "not ours";
        case Fault::Field:
            return "field out of range";
    }
    return "?";
}

// Takes an int so that codes beyond a byte are refused and not cut down to a valid one.
bool SharedKeyCode(int key) {
    return key > 0 && key < 256 && key != VK_ESCAPE && key != VK_F1 && key != VK_TAB;
}

// Fields go into a local Message that is copied to `out` only at the end, so on any fault `out`
// keeps its old contents. On success `out` must not be null.
Fault Decode(const uint8_t* data, size_t size, Message* out) {
    if (data == nullptr || size == 0)
        return Fault::Empty;
    if (size > kMaxMessage)
        return Fault::Size;
    Reader r{data, size};
    Message m;
    m.type = static_cast<Type>(r.U8());
    switch (m.type) {
        case Type::Hello: {
            uint32_t magic = r.U32();
            // Without this check a message cut inside the magic would read zeros and be reported
            // as Magic instead of Size.
            if (r.bad)
                return Fault::Size;
            if (magic != kMagic)
                return Fault::Magic;
            // The version decides the length: 13 bytes below version 3, 21 from 3 on.
            m.version = r.U16();
            for (char& c : m.code) c = static_cast<char>(r.U8());
            // Older versions bring no secret; the host refuses them by their number.
            if (m.version >= 3)
                m.secret = r.U64();
            if (!r.Done())
                return Fault::Size;
            // The version is the host's to judge; the code must at least be one.
            for (char c : m.code)
                if (!CodeCharacter(c))
                    return Fault::Field;
            break;
        }
        case Type::Welcome: {
            m.version = r.U16();
            m.machine = r.U8();
            m.seed = r.U32();
            m.delay = r.U8();
            m.liveFrame = r.U32();
            // Bounded below by the frames before liveFrame: with liveFrame 10 at most 10 * 32 =
            // 320 events pass, and with 0 none may be announced.
            m.logEvents = r.U32();
            m.secret = r.U64();
            if (!r.Done())
                return Fault::Size;
            // Machine 0 too: a host that went and comes back while another hosts.
            if (m.version != kProtocolVersion || m.machine >= kMaxMachines || m.delay > kMaxDelay)
                return Fault::Field;
            // A host may announce no more than a game can hold: a joiner keeps it all.
            if (m.liveFrame > kMaxGameFrames || m.logEvents > kMaxLogTotal ||
                m.logEvents > static_cast<uint64_t>(m.liveFrame) * kMaxFrameEvents || m.secret == 0)
                return Fault::Field;
            break;
        }
        case Type::Refuse:
        case Type::Stop: {
            m.reason = r.U8();
            m.frame = r.U32();
            if (!r.Done())
                return Fault::Size;
            // The two types share a layout and differ only in the highest reason: 3 is valid in a
            // Refuse but a Field fault in a Stop. A reason added at the end of either enum must be
            // reflected here.
            uint8_t last = m.type == Type::Refuse ? static_cast<uint8_t>(RefuseReason::Stale)
                                                  : static_cast<uint8_t>(StopReason::Desync);
            if (m.reason < 1 || m.reason > last)
                return Fault::Field;
            break;
        }
        case Type::Frame: {
            m.frame = r.U32();
            m.keysTaken = r.U32();
            m.delay = r.U8();
            m.eventCount = r.U8();
            // The 11 bytes are type, frame, keysTaken, delay and count; two events make 17. The
            // count must be checked before the loop below, which fills a fixed array. No events is
            // valid.
            if (m.eventCount > kMaxFrameEvents || size != 11 + 3 * static_cast<size_t>(m.eventCount))
                return Fault::Size;
            if (m.delay > kMaxDelay)
                return Fault::Field;
            for (int i = 0; i < m.eventCount; ++i) m.events[i] = ReadEvent(r);
            if (!r.Done())
                return Fault::Size;
            for (int i = 0; i < m.eventCount; ++i)
                if (!ValidEvent(m.events[i]))
                    return Fault::Field;
            break;
        }
        case Type::Keys: {
            m.sequence = r.U32();
            m.keyCount = r.U8();
            // Six bytes come before the keys: type, sequence and count. Unlike a Frame, a Keys
            // message may not be empty.
            if (m.keyCount < 1 || m.keyCount > kMaxKeysPerMessage ||
                size != 6 + static_cast<size_t>(m.keyCount))
                return Fault::Size;
            for (int i = 0; i < m.keyCount; ++i) m.keys[i] = r.U8();
            if (!r.Done())
                return Fault::Size;
            for (int i = 0; i < m.keyCount; ++i)
                if (!SharedKeyCode(m.keys[i]))
                    return Fault::Field;
            break;
        }
        case Type::Hash: {
            m.frame = r.U32();
            m.hash = r.U64();
            if (!r.Done())
                return Fault::Size;
            break;
        }
        case Type::Ack: {
            m.frame = r.U32();
            // With frame 10 and had 5, bits 0 and 2 are set, so frames 11 and 13 are here and 12
            // is not.
            m.had = r.U32();
            if (!r.Done())
                return Fault::Size;
            break;
        }
        case Type::Log: {
            m.logCount = r.U8();
            if (m.logCount < 1 || m.logCount > kMaxLogEvents ||
                size != 2 + 7 * static_cast<size_t>(m.logCount))
                return Fault::Size;
            for (int i = 0; i < m.logCount; ++i) {
                m.log[i].frame = r.U32();
                m.log[i].event = ReadEvent(r);
            }
            if (!r.Done())
                return Fault::Size;
            for (int i = 0; i < m.logCount; ++i) {
                // Frames may repeat, since one frame can hold several events, but may not go back.
                // This covers the order within one message only.
                if (!ValidEvent(m.log[i].event) || (i > 0 && m.log[i].frame < m.log[i - 1].frame))
                    return Fault::Field;
            }
            break;
        }
        case Type::Resume: {
            uint32_t magic = r.U32();
            if (r.bad)
                return Fault::Size;
            if (magic != kMagic)
                return Fault::Magic;
            // Passed on unjudged, as in Hello, but here the layout is the same for every version.
            m.version = r.U16();
            for (char& c : m.code) c = static_cast<char>(r.U8());
            m.secret = r.U64();
            m.machine = r.U8();
            m.frame = r.U32();
            m.sequence = r.U32();
            if (!r.Done())
                return Fault::Size;
            for (char c : m.code)
                if (!CodeCharacter(c))
                    return Fault::Field;
            if (m.machine >= kMaxMachines || m.secret == 0 || m.frame > kMaxGameFrames)
                return Fault::Field;
            break;
        }
        case Type::Resumed: {
            m.frame = r.U32();
            m.delay = r.U8();
            if (!r.Done())
                return Fault::Size;
            if (m.delay > kMaxDelay || m.frame > kMaxGameFrames)
                return Fault::Field;
            break;
        }
        case Type::Roster: {
            m.hostMachine = r.U8();
            // There is no entry count: all kMaxMachines entries are present, each 10 bytes plus
            // its place text.
            for (RosterEntry& e : m.roster) {
                uint8_t flags = r.U8();
                e.in = (flags & 1) != 0;
                e.settled = (flags & 2) != 0;
                e.proof = r.U64();
                e.placeLength = r.U8();
                // Checked inside the loop because placeLength bounds the writes into e.place just
                // below. If flags is 4 and the proof is cut short, the answer is Size, as for
                // other short messages.
                if (flags > 3 || e.placeLength > kMaxPlace)
                    return r.bad ? Fault::Size : Fault::Field;
                for (int i = 0; i < e.placeLength; ++i) e.place[i] = static_cast<char>(r.U8());
            }
            if (!r.Done())
                return Fault::Size;
            // The range test comes first because hostMachine then indexes the roster.
            if (m.hostMachine >= kMaxMachines || !m.roster[m.hostMachine].in)
                return Fault::Field;
            // Allows printable ASCII without the space. Where char is signed, bytes from 0x80 up
            // are negative and fail the lower bound. The text has no terminator, as 24 characters
            // fill the array.
            for (const RosterEntry& e : m.roster)
                for (int i = 0; i < e.placeLength; ++i)
                    if (e.place[i] < 0x21 || e.place[i] > 0x7e)
                        return Fault::Field;
            break;
        }
        default:
            return Fault::UnknownType;
    }
    *out = m;
    return Fault::None;
}

// A return of 0 means there is nothing to send, though the buffer may already hold part of a
// message.
size_t Encode(const Message& m, uint8_t* buffer) {
    Writer w{buffer};
    w.U8(static_cast<uint8_t>(m.type));
    switch (m.type) {
        case Type::Hello:
            w.U32(kMagic);
            w.U16(m.version);
            for (char c : m.code) w.U8(static_cast<uint8_t>(c));
            // Must use the same threshold as Decode, or the length would not match there.
            if (m.version >= 3)
                w.U64(m.secret);
            break;
        case Type::Welcome:
            w.U16(m.version);
            w.U8(m.machine);
            w.U32(m.seed);
            w.U8(m.delay);
            w.U32(m.liveFrame);
            w.U32(m.logEvents);
            w.U64(m.secret);
            break;
        case Type::Refuse:
        case Type::Stop:
            w.U8(m.reason);
            w.U32(m.frame);
            break;
        case Type::Frame:
            if (m.eventCount < 0 || m.eventCount > kMaxFrameEvents)
                return 0;
            w.U32(m.frame);
            w.U32(m.keysTaken);
            w.U8(m.delay);
            w.U8(static_cast<uint32_t>(m.eventCount));
            for (int i = 0; i < m.eventCount; ++i) WriteEvent(w, m.events[i]);
            break;
        case Type::Keys:
            if (m.keyCount < 1 || m.keyCount > kMaxKeysPerMessage)
                return 0;
            w.U32(m.sequence);
            w.U8(static_cast<uint32_t>(m.keyCount));
            for (int i = 0; i < m.keyCount; ++i) w.U8(m.keys[i]);
            break;
        case Type::Hash:
            w.U32(m.frame);
            w.U64(m.hash);
            break;
        case Type::Ack:
            w.U32(m.frame);
            w.U32(m.had);
            break;
        case Type::Log:
            if (m.logCount < 1 || m.logCount > kMaxLogEvents)
                return 0;
            w.U8(static_cast<uint32_t>(m.logCount));
            for (int i = 0; i < m.logCount; ++i) {
                w.U32(m.log[i].frame);
                WriteEvent(w, m.log[i].event);
            }
            break;
        case Type::Resume:
            w.U32(kMagic);
            w.U16(m.version);
            for (char c : m.code) w.U8(static_cast<uint8_t>(c));
            w.U64(m.secret);
            w.U8(m.machine);
            w.U32(m.frame);
            w.U32(m.sequence);
            break;
        case Type::Resumed:
            w.U32(m.frame);
            w.U8(m.delay);
            break;
        case Type::Roster:
            w.U8(m.hostMachine);
            for (const RosterEntry& e : m.roster) {
                // Stops the loop below from reading past e.place; entries before this one are
                // already written.
                if (e.placeLength > kMaxPlace)
                    return 0;
                w.U8((e.in ? 1u : 0u) | (e.settled ? 2u : 0u));
                w.U64(e.proof);
                w.U8(e.placeLength);
                for (int i = 0; i < e.placeLength; ++i) w.U8(static_cast<uint8_t>(e.place[i]));
            }
            break;
        default:
            return 0;
    }
    return w.at;
}

}  // namespace net
