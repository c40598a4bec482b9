// The relay and its client over loopback: rooms, slots, forwarding, the
// refusals and limits, and the page serving beside them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "relay/client.h"
#include "relay/envelope.h"
#include "relay/server.h"
#include "relay/web_root.h"

namespace {

using relay::ClientEvent;
using relay::CloseCode;
using Events = std::vector<ClientEvent>;

// A relay on a free loopback port, run on a thread of its own.
class RelayFixture : public ::testing::Test {
protected:
    // Port 0 lets the system pick free ports, so no fixed number can clash with another program.
    // Start runs on the test's thread before the relay's thread exists, which lets the port be
    // read straight afterwards. If Start fails, the assertion leaves this helper before the thread
    // is made, and StopRelay then finds nothing to join.
    void StartRelay(relay::Limits limits = {}, std::string webRoot = "") {
        relay::Config config;
        config.bind = "127.0.0.1";
        config.port = 0;
        config.metricsPort = 0;
        config.limits = limits;
        config.webRoot = webRoot;
        server_ = std::make_unique<relay::Server>(io_, config);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
        address_ = "127.0.0.1:" + std::to_string(server_->Port());
        thread_ = std::thread([this] { io_.run(); });
    }
    // Stop is posted so that it runs on the relay's own thread, between its other handlers. The
    // join then waits until run() has no work left. The early return covers a relay that never
    // started and a test that joined the thread itself.
    void StopRelay() {
        if (!thread_.joinable())
            return;
        boost::asio::post(io_, [this] { server_->Stop(); });
        thread_.join();
    }
    // The thread has to end before the server goes, as its handlers use the server. The clients
    // are locals of the test body and are already destroyed by now.
    void TearDown() override {
        StopRelay();
        server_.reset();
    }
    // The text is built on the relay's thread and handed over by the promise, so the server's
    // counters are not read from two threads. Capturing the local by reference works because get()
    // waits for the handler. Without a running relay that wait would not end, so call this between
    // StartRelay and StopRelay.
    std::string Metrics() {
        std::promise<std::string> text;
        boost::asio::post(io_, [&] { text.set_value(server_->MetricsText()); });
        return text.get_future().get();
    }
    // The value of one metrics line, e.g. `tumblewick_relay_drops_total{cause="rate"}`.
    long Metric(const std::string& name) {
        std::string text = Metrics();
        // The newline and the space pin the whole name: tumblewick_relay_rooms must not match
        // tumblewick_relay_rooms_closed_total. Labels belong to the name and have to be given
        // exactly.
        size_t at = text.find("\n" + name + " ");
        // The 2 steps over that newline and that space to the first digit. A line that is absent
        // gives -1, so it cannot pass for a count of 0.
        return at == std::string::npos ? -1 : std::atol(text.c_str() + at + name.size() + 2);
    }

    std::unique_ptr<relay::Client> Connect(const std::string& code, bool open) {
        auto client = std::make_unique<relay::Client>();
        // The stash goes by address, and a new client may be allocated where a destroyed one
        // stood. Without this it would inherit the old one's unread events.
        stash_.erase(client.get());
        std::string error;
        // True here says only that the address and code were acceptable. A refusal by the relay,
        // or no relay at all, comes later as a Closed event.
        EXPECT_TRUE(client->Connect(address_, code, open, &error)) << error;
        return client;
    }
    // Polls until an event of `kind` comes (and returns it), within 5 s;
    // what came before it goes to *seen, what came after waits for the next call.
    ClientEvent Await(relay::Client& c, ClientEvent::Kind kind, Events* seen = nullptr) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // A reference into a std::map stays good while other entries are added.
        Events& stash = stash_[&c];
        while (true) {
            // The stash is emptied before the clock is looked at, so events from the last Poll are
            // still examined when time has run out.
            while (!stash.empty()) {
                ClientEvent e = std::move(stash.front());
                stash.erase(stash.begin());
                if (e.kind == kind)
                    return e;
                // With no `seen`, events passed over are lost: waiting for a Message throws away a
                // Joined that stood before it. A test that needs both must pass the list or wait
                // in the order of arrival.
                if (seen != nullptr)
                    seen->push_back(std::move(e));
            }
            if (std::chrono::steady_clock::now() >= until)
                break;
            c.Poll(20, &stash);
        }
        // This marks the test failed but does not end it; the caller goes on with a default event.
        ADD_FAILURE() << "no event of kind " << kind << " within 5 s";
        return {};
    }
    // Everything that comes within `ms`.
    Events Drain(relay::Client& c, int ms) {
        // It takes the full time even when events come early, which is what lets a test show that
        // something did not arrive. Events left over by an earlier Await are part of the result.
        Events& stash = stash_[&c];
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) c.Poll(10, &stash);
        Events out;
        out.swap(stash);
        return out;
    }
    static std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
    // `slot` is what the relay is expected to give, not a request. Events after Opened, such as
    // Joined for the machines already in, stay in the stash for the next call.
    std::unique_ptr<relay::Client> Member(const std::string& code, bool open, int slot) {
        auto c = Connect(code, open);
        ClientEvent e = Await(*c, ClientEvent::Opened);
        EXPECT_EQ(e.slot, slot);
        return c;
    }

    // Declared before the server, which holds on to it, so that it is destroyed after the server.
    boost::asio::io_context io_{1};
    std::unique_ptr<relay::Server> server_;
    std::thread thread_;
    std::string address_;
    std::map<relay::Client*, Events> stash_;
};

TEST_F(RelayFixture, RoomOfFourGetsSlotsAndEachMessageGoesOnlyWhereItsEnvelopeSays) {
    StartRelay();
    auto host = Member("K3JX7Q", true, 0);
    std::vector<std::unique_ptr<relay::Client>> joiners;
    for (int slot = 1; slot < 4; ++slot) {
        Events seen;
        auto c = Connect("k3jx-7q", false);  // typed as a player might
        // The client must turn the lower case and the dash into K3JX7Q before it asks, since the
        // relay's own path parser takes neither.
        EXPECT_EQ(Await(*c, ClientEvent::Opened, &seen).slot, slot);
        // Told of every machine already in, right after its own slot.
        Events more = Drain(*c, 50);
        // Joined events may stand on either side of Opened, so both parts are put together before
        // comparing. For slot 2 the list has to be exactly 0, 1.
        seen.insert(seen.end(), more.begin(), more.end());
        std::vector<int> joined;
        for (auto& e : seen)
            if (e.kind == ClientEvent::Joined)
                joined.push_back(e.slot);
        std::vector<int> expected;
        for (int s = 0; s < slot; ++s) expected.push_back(s);
        EXPECT_EQ(joined, expected) << "joiner in slot " << slot;
        // Waiting for the host to hear of this joiner takes its Joined event off the host's stash
        // before the next one comes.
        EXPECT_EQ(Await(*host, ClientEvent::Joined).slot, slot);
        joiners.push_back(std::move(c));
    }
    for (auto& j : joiners) Drain(*j, 30);

    auto frame = Bytes("frame 1");
    ASSERT_TRUE(host->Send(relay::kEveryone, frame.data(), frame.size()));
    for (auto& j : joiners) {
        ClientEvent m = Await(*j, ClientEvent::Message);
        EXPECT_EQ(m.slot, 0);
        EXPECT_EQ(m.bytes, frame);
    }
    // Slot 2 to the host alone: the relay stamps slot 2, and nobody else hears it.
    auto keys = Bytes("keys from two");
    ASSERT_TRUE(joiners[1]->Send(0, keys.data(), keys.size()));
    ClientEvent m = Await(*host, ClientEvent::Message);
    EXPECT_EQ(m.slot, 2);
    EXPECT_EQ(m.bytes, keys);
    // Slots 1 and 3 by mask.
    auto pair = Bytes("to one and three");
    // Bit n of the mask stands for slot n: 0b1010 is bits 1 and 3, which leaves out slot 2 and the
    // host.
    ASSERT_TRUE(host->SendToMask(0b1010, pair.data(), pair.size()));
    EXPECT_EQ(Await(*joiners[0], ClientEvent::Message).bytes, pair);
    EXPECT_EQ(Await(*joiners[2], ClientEvent::Message).bytes, pair);
    // The host is in this list as well, so an echo of its own message to everyone would be caught.
    // The messages meant for each machine have already been taken off by Await.
    for (auto* c : {host.get(), joiners[0].get(), joiners[1].get(), joiners[2].get()})
        for (auto& e : Drain(*c, 100))
            EXPECT_NE(e.kind, ClientEvent::Message) << "a message reached a slot it was not for";
    // An empty message is a message too; one byte past the limit is refused before it leaves.
    ASSERT_TRUE(joiners[2]->Send(1, nullptr, 0));
    // A null pointer goes with length 0, so an empty message needs no buffer.
    EXPECT_TRUE(Await(*joiners[0], ClientEvent::Message).bytes.empty());
    std::vector<uint8_t> big(relay::kMaxPayload + 1);
    EXPECT_FALSE(host->Send(1, big.data(), big.size()));
    // One byte is well within the size limit, so the refusal can only be about the slot.
    EXPECT_FALSE(host->Send(0, big.data(), 1)) << "a machine cannot send to itself";
    EXPECT_EQ(Metric("tumblewick_relay_rooms"), 1);
    EXPECT_EQ(Metric("tumblewick_relay_machines"), 4);
}

// Messages for one machine that reach the relay together leave in one batch:
// each must still arrive whole, as its own message, in its sender's order,
// at every length the frame header spells differently.
TEST_F(RelayFixture, ABurstFromThreeJoinersReachesTheHostWholeAndInOrder) {
    StartRelay();
    auto host = Member("B4TCH2", true, 0);
    std::vector<std::unique_ptr<relay::Client>> joiners;
    for (int slot = 1; slot < 4; ++slot) joiners.push_back(Member("B4TCH2", false, slot));
    Drain(*host, 50);
    // Payload lengths around the header's one-byte and two-byte forms.
    const size_t kLengths[] = {0, 1, 123, 124, 125, 126, 127, 500, relay::kMaxPayload};
    auto payload = [](int slot, size_t n, size_t length) {
        std::vector<uint8_t> bytes(length);
        // The value depends on the sender, the message number and the position, so bytes that are
        // shifted or mixed between messages show up. Slot 2 with number 101 begins with 62 + 707 =
        // 769, which is 1 as a byte.
        for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(slot * 31 + n * 7 + i);
        return bytes;
    };
    // Four rounds of nine lengths make 36 messages from each joiner, below the default burst of
    // 120, so the rate limit does not step in.
    const int kRounds = 4;
    for (int round = 0; round < kRounds; ++round)
        for (size_t n = 0; n < std::size(kLengths); ++n)
            for (int j = 0; j < 3; ++j) {
                // The round times 100 keeps the numbers apart: round 1, length index 3 is 103. A
                // client's message has two envelope bytes before the payload, so 123 bytes make a
                // frame of 125, the longest with a one-byte length, and 124 bytes make one of 126,
                // the first that needs the longer form.
                auto bytes = payload(j + 1, round * 100 + n, kLengths[n]);
                ASSERT_TRUE(joiners[j]->Send(0, bytes.data(), bytes.size()));
            }
    // One counter for each sender, as the three streams may interleave in any way and only the
    // order within each is promised. Entry 0 is the host's and stays unused.
    size_t next[4] = {};
    const size_t perJoiner = kRounds * std::size(kLengths);
    for (size_t got = 0; got < 3 * perJoiner; ++got) {
        ClientEvent m = Await(*host, ClientEvent::Message);
        ASSERT_GE(m.slot, 1);
        ASSERT_LE(m.slot, 3);
        size_t k = next[m.slot]++;
        // A message delivered twice would in the end push its sender past this bound.
        ASSERT_LT(k, perJoiner);
        // k leads back to what was sent: 12 is index 3 of round 1, thus number 103 with 124 bytes.
        size_t n = k % std::size(kLengths);
        EXPECT_EQ(m.bytes, payload(m.slot, (k / std::size(kLengths)) * 100 + n, kLengths[n]))
            << "message " << k << " from slot " << m.slot << " of length " << kLengths[n];
    }
    EXPECT_EQ(Metric("tumblewick_relay_drops_total{cause=\"backlog\"}"), 0);
}

TEST_F(RelayFixture, RoomOutlivesItsOpenerAndIsGoneWithTheLastMachine) {
    StartRelay();
    auto host = Member("M4TTER", true, 0);
    auto one = Member("M4TTER", false, 1);
    auto two = Member("M4TTER", false, 2);
    Drain(*host, 30);
    Drain(*one, 30);
    // No Close() comes first, so the relay has to learn of this from the connection itself.
    host.reset();  // gone without a word, like a crash
    EXPECT_EQ(Await(*one, ClientEvent::Left).slot, 0);
    EXPECT_EQ(Await(*two, ClientEvent::Left).slot, 0);
    auto hello = Bytes("still here");
    ASSERT_TRUE(two->Send(1, hello.data(), hello.size()));
    EXPECT_EQ(Await(*one, ClientEvent::Message).bytes, hello);
    // The freed slot is the next machine's, and opening the code again is refused while anyone is in.
    auto back = Member("M4TTER", false, 0);
    auto again = Connect("M4TTER", true);
    EXPECT_EQ(Await(*again, ClientEvent::Closed).code, static_cast<int>(CloseCode::CodeTaken));
    one->Close();
    // A client that closes by its own wish still gets a Closed event, with this reason.
    EXPECT_EQ(Await(*one, ClientEvent::Closed).reason, "closed");
    EXPECT_EQ(Await(*two, ClientEvent::Left).slot, 1);
    // Once the clients are destroyed no event can tell when the relay has noticed, so the room
    // count is polled instead, for about 2 s at most.
    two.reset();
    back.reset();
    // Wait for the relay to see both go, then the code is free.
    for (int i = 0; i < 100 && Metric("tumblewick_relay_rooms") != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The opener left much earlier, so a count of exactly 1 shows that its going did not close the
    // room.
    EXPECT_EQ(Metric("tumblewick_relay_rooms_closed_total"), 1);
    // The returned client is dropped at once; getting slot 0 already proves that the code can be
    // opened again.
    Member("M4TTER", true, 0);
}

// A kept room that closed opens again by its key alone, and nobody else may
// take its code meanwhile; while it is open the machines in it play on, and
// a reopen is refused whatever the key, as a wrong key always is.
TEST_F(RelayFixture, AKeptRoomOpensAgainByItsKeyAlone) {
    StartRelay();
    // The fixture's Connect knows only open and join; this one uses the overload that takes a mode
    // and a key, with 0 where the mode brings none.
    auto connect = [&](relay::Mode mode, uint64_t key) {
        auto client = std::make_unique<relay::Client>();
        std::string error;
        EXPECT_TRUE(client->Connect(address_, "K33PME", static_cast<int>(mode), key, &error)) << error;
        return client;
    };
    auto keeper = connect(relay::Mode::Keep, 0);
    Events before;
    // The slot is compared first because that Await is what fills `before`, and && goes from left
    // to right. Key 0 stands for "no key came"; the path parser refuses it as a key too.
    const uint64_t key = Await(*keeper, ClientEvent::Opened, &before).slot == 0 && !before.empty() &&
                                 before[0].kind == ClientEvent::Keyed
                             ? before[0].key
                             : 0;
    ASSERT_NE(key, 0u) << "the key comes before the welcome";
    auto other = Member("K33PME", false, 1);
    keeper.reset();  // the host's machine died
    EXPECT_EQ(Await(*other, ClientEvent::Left).slot, 0);

    // The connection itself is made each time, and the refusal follows as a Closed event.
    auto refused = [&](relay::Mode mode, uint64_t with, CloseCode code, const char* what) {
        auto c = connect(mode, with);
        EXPECT_EQ(Await(*c, ClientEvent::Closed).code, static_cast<int>(code)) << what;
    };
    // Flipping the lowest bit gives a key that is certain to differ, and by as little as possible.
    refused(relay::Mode::Reopen, key ^ 1, CloseCode::CodeTaken, "a wrong key while the room is open");
    refused(relay::Mode::Keep, 0, CloseCode::CodeTaken, "a new room of that code while it is open");
    refused(relay::Mode::Reopen, key, CloseCode::CodeTaken, "the key while the others play on in it");
    auto back = Member("K33PME", false, 0);  // back into it as any machine comes

    // Everyone gone: the code waits for its key.
    back.reset();
    // The relay has to see the room empty before the next steps, or the right key would still be
    // refused because the room is open.
    other.reset();
    for (int i = 0; i < 100 && Metric("tumblewick_relay_rooms") != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(Metric("tumblewick_relay_rooms"), 0);
    // These three refusals come before the right key on purpose: failed attempts must neither free
    // the code nor use up its key.
    refused(relay::Mode::Open, 0, CloseCode::CodeTaken, "another's room of a kept code");
    refused(relay::Mode::Join, 0, CloseCode::NoRoom, "joining a closed room");
    refused(relay::Mode::Reopen, key + 1, CloseCode::CodeTaken, "a wrong key after it closed");
    auto reopened = connect(relay::Mode::Reopen, key);
    Events keyed;
    EXPECT_EQ(Await(*reopened, ClientEvent::Opened, &keyed).slot, 0);
    // The ASSERT guards keyed[0] below, which may not be read from an empty list.
    ASSERT_FALSE(keyed.empty());
    EXPECT_EQ(keyed[0].kind, ClientEvent::Keyed);
    EXPECT_EQ(keyed[0].key, key) << "the same key again";
    // The reopened room takes joiners by its code as before.
    Member("K33PME", false, 1);
}

TEST_F(RelayFixture, RefusalsCloseWithTheirCodeAndWords) {
    relay::Limits limits;
    limits.roomsPerAddress = 2;
    StartRelay(limits);
    auto host = Member("FULL22", true, 0);
    std::vector<std::unique_ptr<relay::Client>> in;
    for (int slot = 1; slot < 4; ++slot) in.push_back(Member("FULL22", false, slot));
    // This uses up the allowance of two rooms. Opening FULL22 again is now wrong on two counts,
    // and the expected answer is the taken code, not the address limit.
    auto second = Member("SECXND", true, 0);
    struct Case {
        const char* what;
        const char* code;
        bool open;
        CloseCode expected;
    } cases[] = {
        {"opening a code that is open", "FULL22", true, CloseCode::CodeTaken},
        {"joining a code nobody opened", "NXBXDY", false, CloseCode::NoRoom},
        {"a fifth machine", "FULL22", false, CloseCode::RoomFull},
        {"a third room from one address", "THXRD3", true, CloseCode::AddressRooms},
    };
    // None of these clients gets in, so the cases do not change the rooms for one another. THXRD3
    // is a code that nobody holds, which leaves the address limit as the one reason to refuse it.
    for (const Case& c : cases) {
        auto client = Connect(c.code, c.open);
        ClientEvent closed = Await(*client, ClientEvent::Closed);
        EXPECT_EQ(closed.code, static_cast<int>(c.expected)) << c.what;
        // The words are compared as well as the number, so a code cannot go out with another
        // code's text.
        EXPECT_EQ(closed.reason, relay::CloseText(static_cast<uint16_t>(c.expected))) << c.what;
    }
    EXPECT_EQ(Metric("tumblewick_relay_refusals_total{cause=\"room_full\"}"), 1);
    // Nothing the relay could act on at all is refused before it goes out.
    relay::Client client;
    std::string error;
    // Five characters, one short of a code. Connect says no by itself here, so there is no Closed
    // event to wait for.
    EXPECT_FALSE(client.Connect(address_, "K3JX7", false, &error));
    EXPECT_FALSE(client.Connect(address_, "K3JX70", false, &error)) << "0 is not in the alphabet";
    // The port is past 65535, and the message must quote it so that the user can see which part
    // was wrong.
    EXPECT_FALSE(client.Connect("127.0.0.1:99999", "K3JX7Q", false, &error));
    EXPECT_NE(error.find("99999"), std::string::npos);
}

TEST_F(RelayFixture, CodeGuessingIsCutOffAndRefusalsStayRefusedForTheMinute) {
    relay::Limits limits;
    limits.failedJoinsPerMinute = 3;
    StartRelay(limits);
    auto host = Member("REALLY", true, 0);
    // The client is a temporary that lives to the end of the whole expression, so the reference
    // inside Await holds. Three wrong codes reach the limit of 3 exactly, and each is still
    // answered with NoRoom; the refusal starts with the fourth attempt.
    for (const char* guess : {"AAAAAA", "BBBBBB", "CCCCCC"})
        EXPECT_EQ(Await(*Connect(guess, false), ClientEvent::Closed).code,
                  static_cast<int>(CloseCode::NoRoom));
    // Even the right code is refused now: a guesser learns nothing from the answer.
    EXPECT_EQ(Await(*Connect("REALLY", false), ClientEvent::Closed).code,
              static_cast<int>(CloseCode::TooManyTries));
    EXPECT_EQ(Metric("tumblewick_relay_refusals_total{cause=\"too_many_tries\"}"), 1);
    // The machine already in is untouched.
    EXPECT_TRUE(host->IsOpen());
}

// A raw WebSocket, to send what our own client never would.
struct RawSocket {
    // Declared before ws, which is built from it. It is never run, because the calls on ws are the
    // blocking ones.
    boost::asio::io_context io;
    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws{io};
    RawSocket(int port, const std::string& target) {
        boost::asio::ip::tcp::endpoint at(boost::asio::ip::make_address("127.0.0.1"),
                                          static_cast<unsigned short>(port));
        ws.next_layer().connect(at);
        // The target goes out as given, with none of the checks the client makes. The upgrade
        // succeeds even for a path that names no room: that refusal comes afterwards as a close
        // code, and a failed handshake would throw here.
        ws.handshake("127.0.0.1", target);
    }
    // Reads until the relay closes; returns its close code (0 if it just went).
    int CloseCodeAfter(std::function<void()> send) {
        send();
        boost::beast::flat_buffer buffer;
        boost::beast::error_code ec;
        // Events from the relay, such as the welcome, may come before the close and are thrown
        // away. The bound of 100 ends the loop should messages keep coming without a close.
        for (int i = 0; i < 100 && !ec; ++i) {
            ws.read(buffer, ec);
            buffer.clear();
        }
        // Beast reports error::closed after a proper closing handshake, and only then does
        // reason() hold the peer's code. A connection that just breaks gives some other error and
        // so 0.
        return ec == boost::beast::websocket::error::closed ? ws.reason().code : 0;
    }
};

TEST_F(RelayFixture, EnvelopesThatAreNotOnesCloseOnlyTheirSender) {
    StartRelay();
    auto host = Member("ENVLPE", true, 0);
    auto friendly = Member("ENVLPE", false, 1);
    struct Case {
        const char* what;
        // The first byte is the kind and the second a mask of slots: 0x10 sets bit 4, while slots
        // 0 to 3 use bits 0 to 3. The oversized case is filled with 1, a good kind and a good
        // mask, so its length alone is at fault.
        std::vector<uint8_t> bytes;
        bool text;
        CloseCode expected;
    } cases[] = {
        {"one byte", {1}, false, CloseCode::Malformed},
        {"an unknown kind", {9, 1, 'x'}, false, CloseCode::Malformed},
        {"a Welcome from a machine", {2, 1, 0}, false, CloseCode::Malformed},
        {"no slot at all", {1, 0, 'x'}, false, CloseCode::Malformed},
        {"a slot past four", {1, 0x10, 'x'}, false, CloseCode::Malformed},
        {"a text message", {1, 1, 'x'}, true, CloseCode::Unsupported},
        {"one byte too many", std::vector<uint8_t>(relay::kMaxEnvelopedMessage + 1, 1), false,
         CloseCode::TooBig},
    };
    for (const Case& c : cases) {
        // Each case needs a connection of its own, as the last one was closed. It joins as a third
        // machine, so the room is not full.
        RawSocket raw(server_->Port(), "/room/ENVLPE?join");
        int code = raw.CloseCodeAfter([&] {
            // False makes the message binary, the form an envelope must have.
            raw.ws.text(c.text);
            raw.ws.write(boost::asio::buffer(c.bytes));
        });
        EXPECT_EQ(code, static_cast<int>(c.expected)) << c.what;
    }
    // The room is as it was: its machines still talk, in the same slots.
    auto hello = Bytes("fine");
    ASSERT_TRUE(friendly->Send(0, hello.data(), hello.size()));
    ClientEvent m = Await(*host, ClientEvent::Message);
    EXPECT_EQ(m.slot, 1);
    EXPECT_EQ(m.bytes, hello);
    // The senders that were closed must no longer be counted, which leaves the host and the
    // friendly joiner.
    EXPECT_EQ(Metric("tumblewick_relay_machines"), 2);
    // A path that names no room is refused with its own code.
    RawSocket lost(server_->Port(), "/room/../etc?join");
    // Nothing is sent: the path alone makes the relay close.
    EXPECT_EQ(lost.CloseCodeAfter([] {}), static_cast<int>(CloseCode::BadPath));
}

TEST_F(RelayFixture, FloodsAreDroppedThenClosedAndSilentMachinesTimeOut) {
    relay::Limits limits;
    // A rate of 20 gives a burst of 40, small enough to be passed with a few messages. The byte
    // limit stays at its default, far above what the first 60 small messages add up to.
    limits.messagesPerSecond = 20;
    limits.idleTimeoutMs = 1500;
    StartRelay(limits);
    auto host = Member("FLXDSS", true, 0);
    auto flood = Member("FLXDSS", false, 1);
    Drain(*host, 30);
    std::vector<uint8_t> bytes(40, 7);
    // Well past the rate, but not for long enough to be shut out.
    for (int i = 0; i < 60; ++i) flood->Send(0, bytes.data(), bytes.size());
    int received = 0;
    // Each comparison adds 1 or 0, so other kinds of event are not counted.
    for (auto& e : Drain(*host, 300)) received += e.kind == ClientEvent::Message;
    EXPECT_GE(received, 30);  // the burst (twice the rate) gets through
    // About 40 of the 60 should pass. The margin of ten covers the allowance that grows back while
    // the loop is still sending.
    EXPECT_LE(received, 50);
    EXPECT_GT(Metric("tumblewick_relay_drops_total{cause=\"rate\"}"), 0);
    EXPECT_TRUE(flood->IsOpen());
    // A machine sending without end is closed.
    for (int round = 0; round < 100 && flood->IsOpen(); ++round) {
        // Fifty messages in a round of some 10 ms is far beyond 20 a second, so the flood goes on
        // without a pause long enough to recover.
        for (int i = 0; i < 50; ++i) flood->Send(0, bytes.data(), bytes.size());
        Events events;
        flood->Poll(10, &events);
        for (auto& e : events) {
            if (e.kind == ClientEvent::Closed) {
                EXPECT_EQ(e.code, static_cast<int>(CloseCode::Flooding));
            }
        }
    }
    // The check inside the loop runs only if a Closed event came, so the close itself has to be
    // asserted here.
    EXPECT_FALSE(flood->IsOpen());
    // The host said nothing all along: after the idle timeout it is closed too.
    ClientEvent closed = Await(*host, ClientEvent::Closed);
    EXPECT_EQ(closed.code, static_cast<int>(CloseCode::Idle));
    EXPECT_EQ(Metric("tumblewick_relay_rooms"), 0);
}

TEST_F(RelayFixture, StoppingTheRelayTellsEveryMachine) {
    StartRelay();
    auto host = Member("STPXYZ", true, 0);
    auto joiner = Member("STPXYZ", false, 1);
    // Posted without joining, so that the clients can be polled while the relay is still saying
    // goodbye.
    boost::asio::post(io_, [this] { server_->Stop(); });
    for (auto* c : {host.get(), joiner.get()}) {
        ClientEvent closed = Await(*c, ClientEvent::Closed);
        EXPECT_EQ(closed.code, static_cast<int>(CloseCode::GoingAway));
        EXPECT_EQ(closed.reason, "the relay is stopping");
    }
    // That this returns shows that Stop leaves no work behind in run(). The thread is no longer
    // joinable, so TearDown will not post a second Stop.
    thread_.join();
    // And a relay that is not there at all.
    relay::Client nobody;
    std::string error;
    // The port was the stopped relay's, so nobody listens there. Connect still returns true, and
    // the failure comes as a Closed event with code 0 or more words than a refusal has.
    ASSERT_TRUE(nobody.Connect(address_, "STPXYZ", false, &error));
    EXPECT_NE(Await(nobody, ClientEvent::Closed).reason.find("cannot reach the relay"), std::string::npos);
}

TEST(RelayGone, AClientWhoseRelayVanishesIsToldItIsGone) {
    // A relay that welcomes the machine, then dies without a word.
    namespace websocket = boost::beast::websocket;
    boost::asio::io_context io;
    // Listening starts here, before the client connects, so its attempt waits in the queue even if
    // the thread below has not reached accept.
    boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    int port = acceptor.local_endpoint().port();
    std::thread relay([&] {
        websocket::stream<boost::asio::ip::tcp::socket> ws(io);
        acceptor.accept(ws.next_layer());
        ws.accept();
        ws.binary(true);
        // A hand-made Welcome, kind 2, which the client should report as Opened.
        uint8_t welcome[] = {2, 0, 0};
        ws.write(boost::asio::buffer(welcome));
        // Closing the TCP socket beneath the WebSocket sends no close frame, so the client sees
        // the stream end without a code or a reason.
        ws.next_layer().close();
    });
    relay::Client client;
    std::string error;
    ASSERT_TRUE(client.Connect("127.0.0.1:" + std::to_string(port), "K3JX7Q", true, &error));
    Events events;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The test for empty comes first, because back() on an empty vector is undefined. The loop
    // stops at Closed or after 5 s, so a client that stays silent fails the count below and does
    // not hang.
    while (std::chrono::steady_clock::now() < until &&
           (events.empty() || events.back().kind != ClientEvent::Closed))
        client.Poll(20, &events);
    // The thread is joined before the checks on the events, since a failed ASSERT returns from the
    // test and destroying a joinable thread ends the whole program.
    relay.join();
    // Exactly two: the loss must be told once, with nothing between the welcome and it.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, ClientEvent::Opened);
    EXPECT_EQ(events[1].kind, ClientEvent::Closed);
    // No close frame came, so there is no code to pass on.
    EXPECT_EQ(events[1].code, 0);
    // Searching backwards from position 0 can match only at the start; more text may follow.
    EXPECT_EQ(events[1].reason.rfind("the relay is gone", 0), 0u) << events[1].reason;
    EXPECT_FALSE(client.IsOpen());
    uint8_t byte = 1;
    EXPECT_FALSE(client.Send(relay::kEveryone, &byte, 1));
}

TEST(RelayTarget, ParsesOnlyRoomPathsWithAnOpenOrJoin) {
    // The cases pin the grammar: a path may stand before /room/, but not with empty parts, dots
    // that climb or percent signs; the code is six capitals or digits of the alphabet; a key is
    // exactly 16 lower-case hex digits and not zero. Where ok is false the mode is not looked at.
    struct Case {
        const char* target;
        bool ok;
        relay::Mode mode;
        uint64_t key = 0;
    } cases[] = {
        {"/room/K3JX7Q?keep", true, relay::Mode::Keep},
        {"/room/K3JX7Q?reopen=00000000000000ff", true, relay::Mode::Reopen, 0xff},
        {"/room/K3JX7Q?reopen=0123456789abcdef", true, relay::Mode::Reopen, 0x0123456789abcdefull},
        {"/room/K3JX7Q?reopen=0000000000000000", false, {}},
        {"/room/K3JX7Q?reopen=0123456789ABCDEF", false, {}},
        {"/room/K3JX7Q?reopen=0123456789abcde", false, {}},
        {"/room/K3JX7Q?reopen=0123456789abcdef0", false, {}},
        {"/room/K3JX7Q?open", true, relay::Mode::Open},
        {"/room/K3JX7Q?join", true, relay::Mode::Join},
        {"/games/tw-relay/room/K3JX7Q?join", true, relay::Mode::Join},
        {"/room/K3JX7Q", false, {}},
        {"/room/K3JX7Q?open&x", false, {}},
        {"/room/k3jx7q?join", false, {}},
        {"/room/K3JX70?join", false, {}},
        {"/room/K3JX7?join", false, {}},
        {"/room/K3JX7QQ?join", false, {}},
        {"/x/../room/K3JX7Q?join", false, {}},
        {"/x%2f/room/K3JX7Q?join", false, {}},
        {"room/K3JX7Q?join", false, {}},
        {"//room/K3JX7Q?join", false, {}},
        {"/games//room/K3JX7Q?join", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        relay::Target t;
        EXPECT_EQ(relay::ParseTarget(c.target, &t), c.ok) << c.target;
        if (c.ok) {
            EXPECT_EQ(t.mode, c.mode) << c.target;
            EXPECT_EQ(t.key, c.key) << c.target;
            // The length is given because the code is taken as six characters, not as a terminated
            // string.
            EXPECT_EQ(std::string(t.code, 6), "K3JX7Q") << c.target;
            // The way back must give the same text. What stands before /room/ goes in as the
            // prefix: "/games/tw-relay" in one case, an empty string in most. Key 0xff has to come
            // out padded to 00000000000000ff.
            EXPECT_EQ(relay::MakeTarget(std::string(c.target).substr(0, std::string(c.target).find("/room/")),
                                        "K3JX7Q", c.mode, c.key),
                      c.target);
        }
    }
    // This has 1 + 300 + 17 = 318 characters and the shape of an accepted target, so its length is
    // the reason to refuse it.
    std::string longTarget = "/" + std::string(300, 'a') + "/room/K3JX7Q?join";
    relay::Target t;
    EXPECT_FALSE(relay::ParseTarget(longTarget, &t));
}

TEST(RelayAddress, SplitsHostAndPortAndTellsTlsApart) {
    struct Case {
        const char* text;
        bool ok;
        bool secure;
        const char* host;
        const char* port;
    } cases[] = {
        {"relay.example", true, false, "relay.example", "24680"},
        {"127.0.0.1:9000", true, false, "127.0.0.1", "9000"},
        {"[::1]:9000", true, false, "::1", "9000"},
        {"[::1]", true, false, "::1", "24680"},
        {"::1", false, false, "", ""},
        {"host:", false, false, "", ""},
        {"host:0", false, false, "", ""},
        {"host:65536", false, false, "", ""},
        {"host:12a", false, false, "", ""},
        {":9000", false, false, "", ""},
        // Behind a TLS proxy the port is the proxy's: 443 unless given.
        {"wss://relay.example", true, true, "relay.example", "443"},
        {"wss://relay.example:8443", true, true, "relay.example", "8443"},
        {"wss://relay.example/", true, true, "relay.example", "443"},
        {"wss://[::1]:8443", true, true, "::1", "8443"},
        {"ws://relay.example", true, false, "relay.example", "24680"},
        {"wss://", false, false, "", ""},
        {"wss://relay.example/room", false, false, "", ""},
        {"https://relay.example", false, false, "", ""},
        {"relay.example/", false, false, "", ""},
    };
    for (const Case& c : cases) {
        relay::RelayAddress a;
        EXPECT_EQ(relay::ParseRelayAddress(c.text, &a), c.ok) << c.text;
        std::string host, port;
        // Both functions get the same text and have to agree, on the default ports as well, so a
        // change to one must keep the other in step.
        EXPECT_EQ(relay::SplitHostPort(c.text, &host, &port), c.ok) << c.text;
        // After a refusal the outputs are not examined, so callers should not count on them.
        if (c.ok) {
            EXPECT_EQ(a.secure, c.secure) << c.text;
            EXPECT_EQ(a.host, c.host) << c.text;
            EXPECT_EQ(a.port, c.port) << c.text;
            EXPECT_EQ(host, c.host) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
}

// A site folder with a file outside it, and links in and out.
class WebRootFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp puts the chosen name over the X's in place.
        char pattern[] = "/tmp/tw-relay-web-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
        root_ = base_ + "/site";
        mkdir(root_.c_str(), 0755);
        mkdir((root_ + "/sub").c_str(), 0755);
        Write(root_ + "/index.html", "<p>home</p>");
        Write(root_ + "/game.wasm", "wasm");
        Write(root_ + "/sub/index.html", "sub");
        Write(root_ + "/.hidden", "hidden");
        // The file lies beside the site folder, not in it, so any case that returns "secret" has
        // left the root.
        Write(base_ + "/secret.txt", "secret");
        // Three kinds of link: out.txt is a file outside, up is a folder that contains the root
        // itself, and alias.wasm stays inside. The targets for the first two hold no dots, so
        // looking at the text of the path cannot be enough to refuse them.
        ASSERT_EQ(symlink((base_ + "/secret.txt").c_str(), (root_ + "/out.txt").c_str()), 0);
        ASSERT_EQ(symlink(base_.c_str(), (root_ + "/up").c_str()), 0);
        ASSERT_EQ(symlink("game.wasm", (root_ + "/alias.wasm").c_str()), 0);
    }
    void TearDown() override { std::system(("rm -rf " + base_).c_str()); }
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before the next step.
    static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    std::string base_, root_;
};

TEST_F(WebRootFixture, ServesFilesInsideTheRootOnly) {
    struct Case {
        const char* target;
        const char* body;  // nullptr: refused
    } cases[] = {
        {"/", "<p>home</p>"},
        {"/index.html?relay=x", "<p>home</p>"},
        {"/sub/", "sub"},
        {"/game.wasm", "wasm"},
        {"/alias.wasm", "wasm"},
        {"/sub", nullptr},  // a folder is no file
        {"/../secret.txt", nullptr},
        {"/sub/../../secret.txt", nullptr},
        {"/%2e%2e/secret.txt", nullptr},
        {"/out.txt", nullptr},
        {"/up/secret.txt", nullptr},
        {"/.hidden", nullptr},
        {"//etc/passwd", nullptr},
        {"/missing.js", nullptr},
        {"index.html", nullptr},
    };
    for (const Case& c : cases) {
        // A fresh object for each case, so a body from the last one cannot pass for this one's.
        relay::WebFile file;
        bool ok = relay::ReadWebFile(root_, c.target, &file);
        EXPECT_EQ(ok, c.body != nullptr) << c.target;
        // The body is tested again because EXPECT does not stop the test: a file served where none
        // should be would otherwise be compared with a null pointer.
        if (ok && c.body != nullptr) {
            EXPECT_EQ(file.body, c.body) << c.target;
        }
    }
    relay::WebFile file;
    ASSERT_TRUE(relay::ReadWebFile(root_, "/game.wasm", &file));
    // Browsers compile WebAssembly while it streams in only when it comes with this type.
    EXPECT_STREQ(file.type, "application/wasm");
}

// The site and the rooms on one port.
class RelayWithSite : public RelayFixture {
protected:
    // The relay is not started here, so that each test can choose whether it gets the site.
    void SetUp() override {
        char pattern[] = "/tmp/tw-relay-site-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
        mkdir((base_ + "/site").c_str(), 0755);
        std::ofstream(base_ + "/site/index.html") << "<p>the game</p>";
        std::ofstream(base_ + "/secret") << "secret";
    }
    void TearDown() override {
        // The relay stops first, so its folder is not taken away while it may still be reading
        // from it.
        RelayFixture::TearDown();
        std::system(("rm -rf " + base_).c_str());
    }
    // Status and body of one GET.
    std::pair<int, std::string> Get(const std::string& target) {
        namespace http = boost::beast::http;
        // A context of its own with blocking calls, which leaves the relay's context to the
        // relay's thread.
        boost::asio::io_context io;
        boost::asio::ip::tcp::socket socket(io);
        socket.connect(
            {boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(server_->Port())});
        // The 11 means HTTP/1.1. The target is sent exactly as written, so "/../secret" reaches
        // the relay unfolded, where a browser would have shortened it first.
        http::request<http::empty_body> request(http::verb::get, target, 11);
        request.set(http::field::host, "127.0.0.1");
        http::write(socket, request);
        boost::beast::flat_buffer buffer;
        http::response<http::string_body> response;
        http::read(socket, buffer, response);
        return {static_cast<int>(response.result_int()), response.body()};
    }
    std::string base_;
};

TEST_F(RelayWithSite, ServesThePageAndTheRoomsOnOnePort) {
    StartRelay({}, base_ + "/site");
    EXPECT_EQ(Get("/"), std::make_pair(200, std::string("<p>the game</p>")));
    EXPECT_EQ(Get("/index.html?relay=here#K3JX7Q").first, 200);
    // The file does exist one level up, so 404 here is a refusal and not a plain miss.
    EXPECT_EQ(Get("/../secret").first, 404);
    EXPECT_EQ(Get("/room/K3JX7Q?open").first, 404) << "a room path without an upgrade is no file";
    // Slot 0 also shows that the plain GET for the same code, with ?open in it, did not open a
    // room.
    auto host = Member("K3JX7Q", true, 0);
    auto joiner = Member("K3JX7Q", false, 1);
    auto hello = Bytes("hello");
    ASSERT_TRUE(joiner->Send(0, hello.data(), hello.size()));
    EXPECT_EQ(Await(*host, ClientEvent::Message).bytes, hello);
}

TEST_F(RelayWithSite, WithoutASiteAPageRequestIsToldToUpgrade) {
    StartRelay();
    // With an empty webRoot there is no page to give, and 426 is the HTTP status for "upgrade
    // required".
    EXPECT_EQ(Get("/").first, 426);
}

}  // namespace
