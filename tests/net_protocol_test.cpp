// The network messages: what the parser accepts reads back as written, and
// everything malformed is refused with its cause, never half read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/protocol.h"
#include "net/room_code.h"

namespace {

using net::Event;
using net::Fault;
using net::Message;
using net::Type;

// Encodes into a buffer of the largest message size and keeps just the bytes written. When
// `Encode` refuses a message it returns 0, so the result is an empty vector; tests that decode the
// result rely on the encoder having accepted the message.
std::vector<uint8_t> Bytes(const Message& m) {
    uint8_t buffer[net::kMaxMessage];
    size_t length = net::Encode(m, buffer);
    return std::vector<uint8_t>(buffer, buffer + length);
}

// Hands back the decoder's fault unchanged, so a test can tell one cause of refusal from another.
// An empty vector passes a length of 0, which the tests use as the shortest cut.
Fault DecodeBytes(const std::vector<uint8_t>& b, Message* m) {
    return net::Decode(b.data(), b.size(), m);
}

// Three machines in, the second hosting, each reached at a place of its own.
Message FullRoster() {
    Message m;
    m.type = Type::Roster;
    // The host has to be a machine that is in: machines 0 to 2 are, and machine 3 is left out so
    // that a test can point the host at it.
    m.hostMachine = 1;
    for (int i = 0; i < 3; ++i) {
        net::RosterEntry& e = m.roster[i];
        e.in = true;
        // Machines 0 and 1 are settled and machine 2 is not, so both values of the flag go through
        // the encoder.
        e.settled = i != 2;
        e.proof = 0x1000 + static_cast<uint64_t>(i);
        // Machine 0 gets a place of the greatest length allowed, machines 1 and 2 the
        // one-character places "1" and "2". Entries of unequal length show whether the decoder
        // finds where the next one starts.
        std::string place = i == 0 ? std::string(net::kMaxPlace, 'x') : std::to_string(i);
        e.placeLength = static_cast<uint8_t>(place.size());
        std::memcpy(e.place, place.data(), place.size());
    }
    m.roster[3].proof = 77;  // a number held by a machine that is gone
    return m;
}

// One valid message of each kind, filled with values that would show a lost byte or a narrowed
// number. `m` is made anew before each kind, so no field of the one before leaks into the next.
// The order matters in one place: the test of welcomes takes the element at index 1.
std::vector<Message> EveryKind() {
    std::vector<Message> all;
    Message m;
    m.type = Type::Hello;
    m.version = net::kProtocolVersion;
    // The code is a fixed run of `kCodeLength` characters with no terminator, so it is copied and
    // compared by length.
    std::memcpy(m.code, "K3JX7Q", net::kCodeLength);
    m.secret = 0x0123456789abcdefull;
    all.push_back(m);
    m = Message();
    m.type = Type::Welcome;
    m.version = net::kProtocolVersion;
    m.machine = 3;
    m.seed = 0xdeadbeef;
    m.delay = 4;
    m.liveFrame = 123456;
    m.logEvents = 99;
    m.secret = 0xfeedfacecafebeefull;
    all.push_back(m);
    m = Message();
    m.type = Type::Refuse;
    m.reason = static_cast<uint8_t>(net::RefuseReason::Full);
    all.push_back(m);
    m = Message();
    m.type = Type::Stop;
    m.reason = static_cast<uint8_t>(net::StopReason::Desync);
    m.frame = 31337;
    all.push_back(m);
    m = Message();
    m.type = Type::Frame;
    // 4000000000 lies above 2^31, so a frame number passing through a signed 32-bit value would
    // not survive. The 70000 below likewise does not fit in 16 bits.
    m.frame = 4000000000u;
    m.keysTaken = 70000;
    m.delay = 3;
    m.eventCount = net::kMaxFrameEvents;
    // Fills the frame to its limit, with the machines running 0, 1, 2, 3, 0 and so on, so that
    // each valid machine number appears.
    for (int i = 0; i < m.eventCount; ++i) m.events[i] = {Event::Key, static_cast<uint8_t>(i % 4), 0x25};
    // Events other than keys carry key 0; the decoder refuses a join that has one.
    m.events[5] = {Event::Left, 2, 0};
    all.push_back(m);
    m = Message();
    m.type = Type::Keys;
    m.sequence = 77;
    m.keyCount = net::kMaxKeysPerMessage;
    for (int i = 0; i < m.keyCount; ++i) m.keys[i] = static_cast<uint8_t>(0x20 + i);
    all.push_back(m);
    m = Message();
    m.type = Type::Hash;
    m.frame = 8;
    m.hash = 0xfedcba9876543210ull;
    all.push_back(m);
    m = Message();
    m.type = Type::Ack;
    m.frame = 90000;
    // The highest and the lowest bit are set, so losing either end of the 32-bit mask shows.
    m.had = 0x80000001u;
    all.push_back(m);
    m = Message();
    m.type = Type::Log;
    m.logCount = net::kMaxLogEvents;
    // The frame numbers run 0, 0, 0, 1, 1, 1, 2 and so on: several events may share a frame, but
    // the decoder refuses a log whose frames go backwards.
    for (int i = 0; i < m.logCount; ++i) m.log[i] = {static_cast<uint32_t>(i / 3), {Event::Key, 1, 0x20}};
    // Replaces the event alone; entry 7 keeps its frame, 7 / 3 = 2, so the log stays in order.
    m.log[7].event = {Event::Hosts, 2, 0};
    all.push_back(m);
    m = Message();
    m.type = Type::Resume;
    m.version = net::kProtocolVersion;
    std::memcpy(m.code, "K3JX7Q", net::kCodeLength);
    m.secret = 0x1122334455667788ull;
    m.machine = 2;
    m.frame = 5000;
    m.sequence = 41;
    all.push_back(m);
    m = Message();
    m.type = Type::Resumed;
    m.frame = 4999;
    m.delay = 2;
    all.push_back(m);
    all.push_back(FullRoster());
    return all;
}

TEST(NetMessages, EveryKindReadsBackAsWritten) {
    for (const Message& m : EveryKind()) {
        SCOPED_TRACE(static_cast<int>(m.type));
        std::vector<uint8_t> b = Bytes(m);
        ASSERT_FALSE(b.empty());
        ASSERT_LE(b.size(), net::kMaxMessage);
        Message back;
        ASSERT_EQ(DecodeBytes(b, &back), Fault::None);
        // Encoding the decoded message again covers what is not compared by name below, such as
        // the pressed keys and the log's frame numbers. The comparisons by field are still needed:
        // a field the encoder left out would be missing from both byte strings, and they would
        // match.
        EXPECT_EQ(Bytes(back), b);
        EXPECT_EQ(back.frame, m.frame);
        EXPECT_EQ(back.eventCount, m.eventCount);
        EXPECT_EQ(back.keyCount, m.keyCount);
        EXPECT_EQ(back.logCount, m.logCount);
        EXPECT_EQ(back.hash, m.hash);
        EXPECT_EQ(back.keysTaken, m.keysTaken);
        EXPECT_EQ(back.had, m.had);
        EXPECT_EQ(back.delay, m.delay);
        EXPECT_EQ(back.seed, m.seed);
        EXPECT_EQ(back.secret, m.secret);
        EXPECT_EQ(std::memcmp(back.code, m.code, net::kCodeLength), 0);
        for (int i = 0; i < m.eventCount; ++i) EXPECT_EQ(back.events[i], m.events[i]);
        for (int i = 0; i < m.logCount; ++i) EXPECT_EQ(back.log[i].event, m.log[i].event);
        EXPECT_EQ(back.machine, m.machine);
        EXPECT_EQ(back.sequence, m.sequence);
        EXPECT_EQ(back.hostMachine, m.hostMachine);
        for (int i = 0; i < net::kMaxMachines; ++i) EXPECT_EQ(back.roster[i], m.roster[i]) << i;
    }
}

// What a machine keeps of a roster or a resume decides who hosts next and
// who gets a number back: each field out of range is refused whole.
TEST(NetMessages, RostersAndResumesOutOfRangeAreRefused) {
    struct Case {
        const char* what;
        Message (*make)();
    };
    auto resume = [] {
        Message m;
        m.type = Type::Resume;
        m.version = net::kProtocolVersion;
        std::memcpy(m.code, "K3JX7Q", net::kCodeLength);
        m.secret = 5;
        m.machine = 1;
        return m;
    };
    // The unary plus turns the lambda into a plain function pointer. It is static so that the
    // lambdas in the table can use it without a capture; with a capture they would no longer
    // convert to `make`'s type.
    static Message (*const plainResume)() = +resume;
    const Case cases[] = {
        {"a roster whose host is not in",
         [] {
             Message m = FullRoster();
             m.hostMachine = 3;
             return m;
         }},
        {"a roster whose host is machine 4",
         [] {
             Message m = FullRoster();
             m.hostMachine = 4;
             return m;
         }},
        {"a place with a space in it",
         [] {
             Message m = FullRoster();
             m.roster[1].place[0] = ' ';
             return m;
         }},
        {"a resume for machine 4",
         [] {
             Message m = plainResume();
             m.machine = 4;
             return m;
         }},
        {"a resume without a secret",
         [] {
             Message m = plainResume();
             m.secret = 0;
             return m;
         }},
        {"a resume with more frames than a game holds",
         [] {
             Message m = plainResume();
             m.frame = net::kMaxGameFrames + 1;
             return m;
         }},
        {"an event that makes machine 5 host",
         [] {
             Message m;
             m.type = Type::Frame;
             m.eventCount = 1;
             m.events[0] = {Event::Hosts, 5, 0};
             return m;
         }},
        {"a host event with a key",
         [] {
             Message m;
             m.type = Type::Frame;
             m.eventCount = 1;
             m.events[0] = {Event::Hosts, 1, 0x20};
             return m;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Message out;
        // The encoder has to write the bad value for this to hold, since the refusal is the
        // decoder's part. An empty encoding would not come back as `Fault::Field`.
        EXPECT_EQ(DecodeBytes(Bytes(c.make()), &out), Fault::Field);
    }
    // A place one byte longer than any: its length alone says so.
    std::vector<uint8_t> b = Bytes(FullRoster());
    // Index 11 is the place length of entry 0: type at 0, host at 1, flags at 2, proof at 3 to 10.
    // That entry already has the longest place, so one more just crosses the limit, while the
    // message keeps its size.
    b[1 + 1 + 1 + 8] = net::kMaxPlace + 1;  // type, host, flags, proof, then the length
    Message out;
    EXPECT_EQ(DecodeBytes(b, &out), Fault::Field);
    Message ok;
    // The unspoilt resume is accepted, which shows that the resume cases above fail for the one
    // field each changes.
    EXPECT_EQ(DecodeBytes(Bytes(plainResume()), &ok), Fault::None);
}

// What a host keeps of a secret tells one secret from another, and no two
// near ones alike.
TEST(NetMessages, SecretProofsDifferForEverySecretTried) {
    // Each proof is compared with those before it, so by the end every pair of the listed secrets
    // has been checked.
    std::vector<uint64_t> seen;
    for (uint64_t s :
         {1ull, 2ull, 3ull, 0x8000000000000000ull, 0xffffffffffffffffull, 0x0123456789abcdefull}) {
        uint64_t p = net::SecretProof(s);
        EXPECT_NE(p, s);
        for (uint64_t q : seen) EXPECT_NE(p, q) << s;
        seen.push_back(p);
    }
    // The same secret must give the same proof each time, or a returning machine could not be
    // matched by it.
    EXPECT_EQ(net::SecretProof(42), net::SecretProof(42));
}

TEST(NetMessages, EveryShorterOrLongerMessageIsRefused) {
    for (const Message& m : EveryKind()) {
        std::vector<uint8_t> b = Bytes(m);
        // Tries every proper prefix, from no bytes to one short of the whole. A current hello cut
        // to 13 bytes is as long as the older hello that is accepted elsewhere, but its version
        // field still says the current one, so it must be refused.
        for (size_t cut = 0; cut < b.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(m.type) << " cut to " << cut);
            std::vector<uint8_t> shorter(b.begin(), b.begin() + static_cast<long>(cut));
            Message out;
            // A marker that no message from `EveryKind` uses as its frame, so a decoder that
            // filled in fields before finding the fault would overwrite it.
            out.frame = 4242;
            EXPECT_NE(DecodeBytes(shorter, &out), Fault::None);
            EXPECT_EQ(out.frame, 4242u);  // nothing filled in
        }
        std::vector<uint8_t> longer = b;
        longer.push_back(0);
        Message out;
        EXPECT_EQ(DecodeBytes(longer, &out), Fault::Size) << static_cast<int>(m.type);
    }
    // Filled with 4, the type byte of a frame, so the type is known and the length is what gets it
    // refused.
    std::vector<uint8_t> huge(net::kMaxMessage + 1, 4);
    Message out;
    EXPECT_EQ(DecodeBytes(huge, &out), Fault::Size);
    EXPECT_EQ(net::Decode(nullptr, 0, &out), Fault::Empty);
}

TEST(NetMessages, FieldsOutOfRangeAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        Fault fault;
    };
    // Raw bytes, with numbers lowest byte first. In a frame, byte 9 is the delay, byte 10 the
    // event count, and each event takes three bytes: kind, machine, key. "frame with Escape" thus
    // reads as one event of kind 1, machine 0, key 0x1B. The log going back in time holds two
    // events, at frame 5 and then at frame 4.
    const Case cases[] = {
        {"unknown type", {10, 0, 0}, Fault::UnknownType},
        {"type zero", {0}, Fault::UnknownType},
        {"hello from another program",
         {1, 'X', 'X', 'X', 'X', 2, 0, 'A', 'B', 'C', 'D', 'E', 'F'},
         Fault::Magic},
        {"hello with a code of lower case",
         {1, 'T', 'W', 'N', 'P', 2, 0, 'a', 'B', 'C', 'D', 'E', 'F'},
         Fault::Field},
        {"hello with a zero in its code",
         {1, 'T', 'W', 'N', 'P', 2, 0, '0', 'B', 'C', 'D', 'E', 'F'},
         Fault::Field},
        {"refuse for no reason", {3, 0, 0, 0, 0, 0}, Fault::Field},
        {"stop for an unknown reason", {7, 3, 0, 0, 0, 0}, Fault::Field},
        {"frame with Escape", {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0x1B}, Fault::Field},
        {"frame with Tab", {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0x09}, Fault::Field},
        {"frame with F1", {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0x70}, Fault::Field},
        {"frame with key 0", {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0}, Fault::Field},
        {"frame for machine 4", {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 4, 0x20}, Fault::Field},
        {"frame with an unknown event", {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 9, 0, 0x20}, Fault::Field},
        {"join carrying a key", {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 1, 0x20}, Fault::Field},
        {"frame with a huge delay", {4, 0, 0, 0, 0, 0, 0, 0, 0, 200, 0}, Fault::Field},
        {"frame claiming 33 events", std::vector<uint8_t>(11 + 99, 0), Fault::Size},
        {"keys without a key", {5, 1, 0, 0, 0, 0}, Fault::Size},
        {"keys with Escape", {5, 1, 0, 0, 0, 1, 0x1B}, Fault::Field},
        {"log going back in time", {8, 2, 5, 0, 0, 0, 1, 0, 0x20, 4, 0, 0, 0, 1, 0, 0x20}, Fault::Field},
        {"log of nothing", {8, 0}, Fault::Size},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> b = c.bytes;
        // This case is built as 110 zero bytes, so its type and count are set here, found by the
        // case's name; renaming the case means changing this too. The length suits the claim
        // exactly, 11 + 33 * 3 = 110, which leaves the count itself as the reason for refusal.
        if (std::string(c.what) == "frame claiming 33 events") {
            b[0] = 4;
            b[10] = 33;
        }
        Message out;
        EXPECT_EQ(DecodeBytes(b, &out), c.fault);
    }
}

// A welcome is the one message whose numbers a joiner keeps memory for.
TEST(NetMessages, WelcomesOutOfRangeAreRefused) {
    // Taken by position, so the check below guards against a change in the order of `EveryKind`.
    Message good = EveryKind()[1];
    ASSERT_EQ(good.type, Type::Welcome);
    struct Case {
        const char* what;
        void (*spoil)(Message&);
    };
    // Each entry spoils one field of a valid welcome. The event total has a limit that depends on
    // the frames announced: with 123456 frames, one event more than 123456 * `kMaxFrameEvents` is
    // too many.
    const Case cases[] = {
        {"to machine 255", [](Message& m) { m.machine = 255; }},
        {"to machine 4", [](Message& m) { m.machine = 4; }},
        {"of another version", [](Message& m) { m.version = net::kProtocolVersion - 1; }},
        {"with a huge delay", [](Message& m) { m.delay = 200; }},
        {"announcing 2^32 - 1 log events", [](Message& m) { m.logEvents = 0xffffffffu; }},
        {"announcing more events than its frames hold",
         [](Message& m) { m.logEvents = m.liveFrame * net::kMaxFrameEvents + 1; }},
        {"beyond two days of frames", [](Message& m) { m.liveFrame = net::kMaxGameFrames + 1; }},
        {"without a secret", [](Message& m) { m.secret = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new copy for each case, so that one spoilt field does not carry over and hide whether
        // the next is checked.
        Message m = good;
        c.spoil(m);
        Message out;
        EXPECT_EQ(DecodeBytes(Bytes(m), &out), Fault::Field);
    }
    // The limits themselves are still allowed. The frame count is raised along with the event
    // total because the total is also held against the number of frames.
    Message most = good;
    most.liveFrame = net::kMaxGameFrames;
    most.logEvents = net::kMaxLogTotal;
    Message out;
    EXPECT_EQ(DecodeBytes(Bytes(most), &out), Fault::None);
}

// A machine of the version before brings no secret: its hello still reads,
// so the host can tell it which version it plays.
TEST(NetMessages, AnOlderHelloReadsWithItsVersion) {
    // Thirteen bytes: the type, four that mark the program, version 2 in two bytes with the low
    // one first, and six characters of code. Nothing follows for a secret, so it reads as 0.
    const std::vector<uint8_t> old = {1, 'T', 'W', 'N', 'P', 2, 0, 'K', '3', 'J', 'X', '7', 'Q'};
    Message out;
    ASSERT_EQ(DecodeBytes(old, &out), Fault::None);
    EXPECT_EQ(out.version, 2);
    EXPECT_EQ(out.secret, 0u);
    // The encoder goes by the message's version as well: for version 2 it leaves the secret out
    // and gives the same 13 bytes.
    EXPECT_EQ(Bytes(out), old);
}

// A return of 0 means refused. The counts tried are one above the limit, zero where at least one
// key is needed, and a negative one, which the signed count fields can hold.
TEST(NetMessages, EncoderRefusesCountsItCannotWrite) {
    Message m;
    m.type = Type::Frame;
    m.eventCount = net::kMaxFrameEvents + 1;
    uint8_t buffer[net::kMaxMessage];
    EXPECT_EQ(net::Encode(m, buffer), 0u);
    m.type = Type::Keys;
    m.keyCount = 0;
    EXPECT_EQ(net::Encode(m, buffer), 0u);
    m.type = Type::Log;
    m.logCount = -1;
    EXPECT_EQ(net::Encode(m, buffer), 0u);
}

TEST(RoomCode, TypedCodesNormaliseAndCompare) {
    struct Case {
        const char* typed;
        bool ok;
        const char* normal;
    };
    // Lower case is raised, and spaces and hyphens are dropped before the length is checked. Five
    // or seven characters are refused, and so are 0 and I, which are not letters of a code. The
    // last entry has the right length but ends in a byte outside ASCII, which is negative where
    // `char` is signed.
    const Case cases[] = {
        {"K3JX7Q", true, "K3JX7Q"},    {"k3jx7q", true, "K3JX7Q"}, {"k3j-x7q", true, "K3JX7Q"},
        {" K3J X7Q ", true, "K3JX7Q"}, {"K3JX7", false, ""},       {"K3JX7QQ", false, ""},
        {"K3JX0Q", false, ""},         {"K3JXIQ", false, ""},      {"", false, ""},
        {"K3JX7\xC9", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        char out[net::kCodeLength];
        ASSERT_EQ(net::NormaliseCode(c.typed, out), c.ok);
        if (c.ok) {
            // `out` has no terminator, so the string is built with its length. It is read only
            // after a success.
            EXPECT_EQ(std::string(out, net::kCodeLength), c.normal);
        }
    }
    EXPECT_TRUE(net::CodesEqual("ABCDEF", "ABCDEF"));
    // Changes one position at a time, from "ZBCDEF" to "ABCDEZ", so a comparison that skipped any
    // character would be caught.
    for (int i = 0; i < net::kCodeLength; ++i) {
        char other[] = "ABCDEF";
        other[i] = 'Z';
        EXPECT_FALSE(net::CodesEqual("ABCDEF", other)) << i;
    }
}

TEST(RoomCode, MadeCodesAreTypeableAndDiffer) {
    std::string previous;
    // The values take in both ends of the 64-bit range. Each code is compared only with the one
    // just before it, so the order of this list decides which pairs are checked.
    for (uint64_t bits : {0ull, 1ull, 0x3FFFFFFFull, 0x123456789ull, ~0ull}) {
        std::string code = net::MakeRoomCode(bits);
        ASSERT_EQ(code.size(), static_cast<size_t>(net::kCodeLength));
        char out[net::kCodeLength];
        // A made code has to pass the same check as one typed by a player, or nobody could join
        // with it.
        EXPECT_TRUE(net::NormaliseCode(code, out)) << code;
        EXPECT_NE(code, previous);
        previous = code;
    }
}

}  // namespace
