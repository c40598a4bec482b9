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

std::vector<uint8_t> Bytes(const Message& m) {
    uint8_t buffer[net::kMaxMessage];
    size_t length = net::Encode(m, buffer);
    return std::vector<uint8_t>(buffer, buffer + length);
}

Fault DecodeBytes(const std::vector<uint8_t>& b, Message* m) {
    return net::Decode(b.data(), b.size(), m);
}

std::vector<Message> EveryKind() {
    std::vector<Message> all;
    Message m;
    m.type = Type::Hello;
    m.version = net::kProtocolVersion;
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
    m.frame = 4000000000u;
    m.keysTaken = 70000;
    m.delay = 3;
    m.eventCount = net::kMaxFrameEvents;
    for (int i = 0; i < m.eventCount; ++i) m.events[i] = {Event::Key, static_cast<uint8_t>(i % 4), 0x25};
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
    m.had = 0x80000001u;
    all.push_back(m);
    m = Message();
    m.type = Type::Log;
    m.logCount = net::kMaxLogEvents;
    for (int i = 0; i < m.logCount; ++i) m.log[i] = {static_cast<uint32_t>(i / 3), {Event::Key, 1, 0x20}};
    all.push_back(m);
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
    }
}

TEST(NetMessages, EveryShorterOrLongerMessageIsRefused) {
    for (const Message& m : EveryKind()) {
        std::vector<uint8_t> b = Bytes(m);
        for (size_t cut = 0; cut < b.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(m.type) << " cut to " << cut);
            std::vector<uint8_t> shorter(b.begin(), b.begin() + static_cast<long>(cut));
            Message out;
            out.frame = 4242;
            EXPECT_NE(DecodeBytes(shorter, &out), Fault::None);
            EXPECT_EQ(out.frame, 4242u);  // nothing filled in
        }
        std::vector<uint8_t> longer = b;
        longer.push_back(0);
        Message out;
        EXPECT_EQ(DecodeBytes(longer, &out), Fault::Size) << static_cast<int>(m.type);
    }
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
    Message good = EveryKind()[1];
    ASSERT_EQ(good.type, Type::Welcome);
    struct Case {
        const char* what;
        void (*spoil)(Message&);
    };
    const Case cases[] = {
        {"to machine 0", [](Message& m) { m.machine = 0; }},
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
        Message m = good;
        c.spoil(m);
        Message out;
        EXPECT_EQ(DecodeBytes(Bytes(m), &out), Fault::Field);
    }
    Message most = good;
    most.liveFrame = net::kMaxGameFrames;
    most.logEvents = net::kMaxLogTotal;
    Message out;
    EXPECT_EQ(DecodeBytes(Bytes(most), &out), Fault::None);
}

// A machine of the version before brings no secret: its hello still reads,
// so the host can tell it which version it plays.
TEST(NetMessages, AnOlderHelloReadsWithItsVersion) {
    const std::vector<uint8_t> old = {1, 'T', 'W', 'N', 'P', 2, 0, 'K', '3', 'J', 'X', '7', 'Q'};
    Message out;
    ASSERT_EQ(DecodeBytes(old, &out), Fault::None);
    EXPECT_EQ(out.version, 2);
    EXPECT_EQ(out.secret, 0u);
    EXPECT_EQ(Bytes(out), old);
}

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
            EXPECT_EQ(std::string(out, net::kCodeLength), c.normal);
        }
    }
    EXPECT_TRUE(net::CodesEqual("ABCDEF", "ABCDEF"));
    for (int i = 0; i < net::kCodeLength; ++i) {
        char other[] = "ABCDEF";
        other[i] = 'Z';
        EXPECT_FALSE(net::CodesEqual("ABCDEF", other)) << i;
    }
}

TEST(RoomCode, MadeCodesAreTypeableAndDiffer) {
    std::string previous;
    for (uint64_t bits : {0ull, 1ull, 0x3FFFFFFFull, 0x123456789ull, ~0ull}) {
        std::string code = net::MakeRoomCode(bits);
        ASSERT_EQ(code.size(), static_cast<size_t>(net::kCodeLength));
        char out[net::kCodeLength];
        EXPECT_TRUE(net::NormaliseCode(code, out)) << code;
        EXPECT_NE(code, previous);
        previous = code;
    }
}

}  // namespace
