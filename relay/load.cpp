// tumblewick-relay-load: rooms of four at the game's pace through a relay,
// each message timed from its sending to its arrival. With --attack, the
// same honest rooms while strangers throw everything they can at the relay.
//   tumblewick-relay-load --relay HOST:PORT [--rooms N] [--seconds S] [--threads T]
//                         [--period-ms 75] [--seed N] [--attack] [--idle N] [--relay-pid PID]
// Prints one summary line (and "ok" or the faults found); exits 1 if an
// honest room lost a message or could not be set up, unless --allow-closed
// names a relay that is expected to die, whose rooms then end "gone".
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "relay/envelope.h"
#include "tools/common/options.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
    std::string host = "127.0.0.1";
    std::string port = "24680";
    int rooms = 10;
    double seconds = 10;
    int threads = 4;
    int periodMs = 75;
    unsigned seed = 1;
    bool attack = false;
    int idle = 0;
    int relayPid = 0;
    bool spread = true;  // one loopback source address per eight rooms, like homes
};

constexpr int kBuckets = 200000;  // 10 us each: up to 2 s

struct Stats {
    std::vector<uint32_t> latency = std::vector<uint32_t>(kBuckets + 1);
    uint64_t sent = 0, received = 0, outOfOrder = 0;
    int roomsUp = 0, roomsFailed = 0, roomsGone = 0;
    void Add(const Stats& o) {
        for (int i = 0; i <= kBuckets; ++i) latency[i] += o.latency[i];
        sent += o.sent;
        received += o.received;
        outOfOrder += o.outOfOrder;
        roomsUp += o.roomsUp;
        roomsFailed += o.roomsFailed;
        roomsGone += o.roomsGone;
    }
    double Percentile(double p) const {
        uint64_t total = 0;
        for (uint32_t n : latency) total += n;
        if (total == 0)
            return 0;
        uint64_t want = static_cast<uint64_t>(p * static_cast<double>(total));
        uint64_t seen = 0;
        for (int i = 0; i <= kBuckets; ++i) {
            seen += latency[i];
            if (seen > want)
                return i * 0.01;
        }
        return kBuckets * 0.01;
    }
};

std::string Code(std::mt19937_64& random) {
    static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string code;
    for (int i = 0; i < relay::kCodeLength; ++i) code += kAlphabet[random() % 32];
    return code;
}

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

class Room;

// One machine of an honest room.
class Member : public std::enable_shared_from_this<Member> {
public:
    Member(asio::io_context& io, Room* room, bool host) : ws_(io), room_(room), host_(host) {}
    void Start(const tcp::endpoint& relay, const asio::ip::address& source, const std::string& code);
    void Send(uint8_t mask, size_t size);
    void Stop() {
        stopped_ = true;
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).close(ignored);
    }
    int slot = -1;

private:
    void Read();
    void WriteNext();
    websocket::stream<tcp::socket> ws_;
    Room* room_;
    bool host_;
    bool stopped_ = false;
    beast::flat_buffer in_;
    std::deque<std::vector<uint8_t>> out_;
    bool writing_ = false;
    uint32_t sequence_ = 0;
    uint32_t expected_[relay::kSlots] = {};
};

class Room {
public:
    Room(asio::io_context& io, Stats& stats, const Options& options, tcp::endpoint relay,
         asio::ip::address source, std::string code, std::mt19937_64& random)
        : io_(io),
          stats_(stats),
          options_(options),
          relay_(relay),
          source_(source),
          code_(std::move(code)),
          timer_(io),
          random_(random()) {}

    void Start() {
        members_[0] = std::make_shared<Member>(io_, this, true);
        members_[0]->Start(relay_, source_, code_);
    }
    // The opener is in: the others join.
    void Opened(Member* m) {
        if (m == members_[0].get()) {
            for (int i = 1; i < relay::kSlots; ++i) {
                members_[i] = std::make_shared<Member>(io_, this, false);
                members_[i]->Start(relay_, source_, code_);
            }
        }
        if (++in_ == relay::kSlots) {
            ++stats_.roomsUp;
            // A random phase, so rooms do not all tick at once.
            timer_.expires_after(std::chrono::microseconds(random_() % (options_.periodMs * 1000)));
            timer_.async_wait([this](beast::error_code ec) { Tick(ec); });
        }
    }
    void Failed() {
        if (ended_)
            return;
        ended_ = true;
        if (in_ == relay::kSlots)
            ++stats_.roomsGone;
        else
            ++stats_.roomsFailed;
        StopAll();
    }
    void Received(int64_t sentAt) {
        int64_t us = (Now() - sentAt) / 10000;
        stats_.latency[std::clamp<int64_t>(us, 0, kBuckets)]++;
        ++stats_.received;
    }
    void OutOfOrder() { ++stats_.outOfOrder; }
    void Sent() { ++stats_.sent; }
    void StopAll() {
        ended_ = true;
        timer_.cancel();
        for (auto& m : members_)
            if (m)
                m->Stop();
    }
    bool Ended() const { return ended_; }

private:
    void Tick(beast::error_code ec) {
        if (ec || ended_)
            return;
        // The host sends everyone a frame; each joiner sends the host its keys or an acknowledgement.
        members_[0]->Send(0b1110, 30 + random_() % 71);
        for (int i = 1; i < relay::kSlots; ++i) members_[i]->Send(0b0001, 30 + random_() % 31);
        timer_.expires_at(timer_.expiry() + std::chrono::milliseconds(options_.periodMs));
        timer_.async_wait([this](beast::error_code ec) { Tick(ec); });
    }

    asio::io_context& io_;
    Stats& stats_;
    const Options& options_;
    tcp::endpoint relay_;
    asio::ip::address source_;
    std::string code_;
    asio::steady_timer timer_;
    std::mt19937 random_;
    std::shared_ptr<Member> members_[relay::kSlots];
    int in_ = 0;
    bool ended_ = false;
};

void Member::Start(const tcp::endpoint& relay, const asio::ip::address& source, const std::string& code) {
    auto& socket = beast::get_lowest_layer(ws_);
    beast::error_code ec;
    socket.open(relay.protocol(), ec);
    if (!ec && source.is_v4() && source != relay.address())
        socket.bind(tcp::endpoint(source, 0), ec);
    if (ec) {
        room_->Failed();
        return;
    }
    socket.set_option(tcp::no_delay(true), ec);
    std::string target = relay::MakeTarget("", code, host_ ? relay::Mode::Open : relay::Mode::Join);
    socket.async_connect(relay, [self = shared_from_this(), target](beast::error_code ec) {
        if (ec || self->room_->Ended()) {
            self->room_->Failed();
            return;
        }
        self->ws_.binary(true);
        self->ws_.async_handshake("relay", target, [self](beast::error_code ec) {
            if (ec) {
                self->room_->Failed();
                return;
            }
            self->Read();
        });
    });
}

void Member::Read() {
    ws_.async_read(in_, [self = shared_from_this()](beast::error_code ec, size_t) {
        if (ec) {
            if (!self->stopped_)
                self->room_->Failed();
            return;
        }
        relay::Incoming m;
        auto* data = static_cast<const uint8_t*>(self->in_.cdata().data());
        if (relay::ParseIncoming(data, self->in_.size(), &m) == relay::EnvelopeFault::None) {
            if (m.kind == relay::Kind::Welcome) {
                self->slot = m.slot;
                self->room_->Opened(self.get());
            } else if (m.kind == relay::Kind::Data && m.size >= 12) {
                int64_t sentAt;
                uint32_t sequence;
                std::memcpy(&sentAt, m.payload, 8);
                std::memcpy(&sequence, m.payload + 8, 4);
                if (sequence != self->expected_[m.slot])
                    self->room_->OutOfOrder();
                self->expected_[m.slot] = sequence + 1;
                self->room_->Received(sentAt);
            } else if (m.kind == relay::Kind::Left && !self->stopped_) {
                self->room_->Failed();
            }
        }
        self->in_.consume(self->in_.size());
        self->Read();
    });
}

void Member::Send(uint8_t mask, size_t size) {
    if (stopped_ || slot < 0)
        return;
    std::vector<uint8_t> message(relay::kEnvelopeBytes + size);
    message[0] = static_cast<uint8_t>(relay::Kind::Data);
    message[1] = mask;
    int64_t now = Now();
    std::memcpy(&message[2], &now, 8);
    std::memcpy(&message[10], &sequence_, 4);
    ++sequence_;
    out_.push_back(std::move(message));
    room_->Sent();
    if (!writing_)
        WriteNext();
}

void Member::WriteNext() {
    if (out_.empty() || stopped_) {
        writing_ = false;
        return;
    }
    writing_ = true;
    ws_.async_write(asio::buffer(out_.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
        self->out_.pop_front();
        if (ec) {
            self->writing_ = false;
            return;
        }
        self->WriteNext();
    });
}

asio::ip::address SourceFor(const Options& options, const tcp::endpoint& relay, int room) {
    if (!options.spread || !relay.address().is_v4() || (relay.address().to_v4().to_uint() >> 24) != 127)
        return {};
    uint32_t n = (127u << 24) + 2 + static_cast<uint32_t>(room / 8);
    return asio::ip::address_v4(n);
}

long RssKiB(int pid) {
    if (pid <= 0)
        return -1;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// Strangers: each kind runs on its own thread for the length of the run.
struct Attack {
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> garbage{0}, slow{0}, guesses{0}, guessRefused{0}, oversized{0}, malformed{0},
        floodSent{0}, idleHeld{0}, idleClosed{0};
    tcp::endpoint relay;

    static bool Upgrade(websocket::stream<tcp::socket>& ws, const tcp::endpoint& relay,
                        const asio::ip::address& source, const std::string& target) {
        beast::error_code ec;
        ws.next_layer().open(relay.protocol(), ec);
        if (!source.is_unspecified())
            ws.next_layer().bind(tcp::endpoint(source, 0), ec);
        ws.next_layer().connect(relay, ec);
        if (ec)
            return false;
        ws.handshake("relay", target, ec);
        return !ec;
    }
    // Reads until the relay closes; the close code, or 0.
    static int Closed(websocket::stream<tcp::socket>& ws) {
        beast::flat_buffer buffer;
        beast::error_code ec;
        for (int i = 0; i < 1000 && !ec; ++i) {
            ws.read(buffer, ec);
            buffer.clear();
        }
        return ec == websocket::error::closed ? ws.reason().code : 0;
    }

    void Garbage(unsigned seed) {
        std::mt19937 random(seed);
        asio::io_context io;
        while (!stop) {
            tcp::socket s(io);
            beast::error_code ec;
            s.connect(relay, ec);
            if (ec)
                continue;
            std::vector<uint8_t> junk(1 + random() % 4000);
            for (auto& b : junk) b = static_cast<uint8_t>(random());
            asio::write(s, asio::buffer(junk), ec);
            char sink[256];
            s.read_some(asio::buffer(sink), ec);
            ++garbage;
        }
    }
    void Slow() {
        asio::io_context io;
        struct Held {
            std::unique_ptr<tcp::socket> socket;
            size_t at = 0;
        };
        std::vector<Held> held;
        // A real request's start, then a header line that never ends.
        const std::string request =
            "GET /room/SLOWLY?join HTTP/1.1\r\nHost: relay\r\nUpgrade: websocket\r\nX-Wait: ";
        while (!stop) {
            for (int i = 0; i < 5 && held.size() < 400; ++i) {
                auto s = std::make_unique<tcp::socket>(io);
                beast::error_code ec;
                s->connect(relay, ec);
                if (!ec) {
                    held.push_back({std::move(s), 0});
                    ++slow;
                }
            }
            // One byte a tick to each.
            for (auto& h : held) {
                beast::error_code ec;
                char c = h.at < request.size() ? request[h.at] : 'w';
                asio::write(*h.socket, asio::buffer(&c, 1), ec);
                ++h.at;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    void Guess(unsigned seed) {
        std::mt19937_64 random(seed);
        asio::ip::address_v4 one(0x7f0000fe);  // one stranger's address
        while (!stop) {
            asio::io_context io;
            websocket::stream<tcp::socket> ws(io);
            if (!Upgrade(ws, relay, one, relay::MakeTarget("", Code(random), relay::Mode::Join)))
                continue;
            ++guesses;
            if (Closed(ws) == static_cast<int>(relay::CloseCode::TooManyTries))
                ++guessRefused;
        }
    }
    // Rooms of its own, then oversized, malformed and flooding members in them.
    void Bad(unsigned seed) {
        std::mt19937_64 random(seed);
        int n = 0;
        while (!stop) {
            asio::io_context io;
            asio::ip::address_v4 source(0x7f010000 + static_cast<uint32_t>(n++ % 4000));
            std::string code = Code(random);
            websocket::stream<tcp::socket> host(io);
            if (!Upgrade(host, relay, source, relay::MakeTarget("", code, relay::Mode::Open)))
                continue;
            websocket::stream<tcp::socket> bad(io);
            if (!Upgrade(bad, relay, source, relay::MakeTarget("", code, relay::Mode::Join)))
                continue;
            bad.binary(true);
            beast::error_code ec;
            switch (n % 3) {
                case 0: {
                    std::vector<uint8_t> big(relay::kMaxEnvelopedMessage + 1 + random() % 60000, 1);
                    bad.write(asio::buffer(big), ec);
                    ++oversized;
                    break;
                }
                case 1: {
                    std::vector<uint8_t> junk(random() % 40);
                    for (auto& b : junk) b = static_cast<uint8_t>(random());
                    if (junk.size() >= 2 && junk[0] == 1)
                        junk[0] = 9;
                    bad.write(asio::buffer(junk), ec);
                    ++malformed;
                    break;
                }
                default: {
                    std::vector<uint8_t> flood(100, 0);
                    flood[0] = 1;
                    flood[1] = 1;
                    for (int i = 0; i < 5000 && !ec; ++i) {
                        bad.write(asio::buffer(flood), ec);
                        ++floodSent;
                    }
                }
            }
            Closed(bad);
        }
    }
    // Sockets that connect and say nothing, fifty from each of many addresses.
    void Idle(int count) {
        asio::io_context io;
        std::vector<std::unique_ptr<tcp::socket>> held;
        for (int i = 0; i < count && !stop; ++i) {
            auto s = std::make_unique<tcp::socket>(io);
            beast::error_code ec;
            s->open(tcp::v4(), ec);
            s->bind(tcp::endpoint(asio::ip::address_v4(0x7f020000 + static_cast<uint32_t>(i / 50)), 0), ec);
            s->connect(relay, ec);
            if (!ec) {
                held.push_back(std::move(s));
                ++idleHeld;
            }
        }
        while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (auto& s : held) {
            s->non_blocking(true);
            char c;
            beast::error_code ec;
            s->read_some(asio::buffer(&c, 1), ec);
            if (ec && ec != asio::error::would_block)
                ++idleClosed;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    bool allowGone = false, oneAddress = false;
    cli::Options cli(
        "tumblewick-relay-load", "",
        "Rooms of four at the game's pace through a relay, each message timed from its sending\n"
        "to its arrival; with --attack, the same honest rooms while strangers attack the relay.");
    cli.Custom("relay", "HOST[:PORT]", "the relay (default 127.0.0.1:24680)",
               [&o](const std::string& hp) {
                   size_t colon = hp.rfind(':');
                   if (colon == std::string::npos) {
                       o.host = hp;
                   } else {
                       o.host = hp.substr(0, colon);
                       o.port = hp.substr(colon + 1);
                   }
                   return o.host.empty() ? std::string("takes HOST or HOST:PORT") : std::string();
               })
        .Number("rooms", "N", 0, 1000000, &o.rooms, "honest rooms of four (default 10)")
        .Custom("seconds", "S", "how long the rooms play (default 10; fractions allowed)",
                [&o](const std::string& v) {
                    char* end = nullptr;
                    double s = std::strtod(v.c_str(), &end);
                    if (v.empty() || *end != '\0' || !(s > 0) || s > 86400)
                        return "takes seconds above 0 up to 86400, got " + cli::Options::Quote(v);
                    o.seconds = s;
                    return std::string();
                })
        .Number("threads", "N", 1, 1024, &o.threads, "threads of rooms (default 4)")
        .Number("period-ms", "MS", 1, 600000, &o.periodMs, "a room's tick (default 75, the game's pace)")
        .Number("seed", "N", 0, 0xFFFFFFFFll, &o.seed, "codes, phases and sizes (default 1)")
        .Flag("attack", &o.attack,
              "strangers throw garbage, slow handshakes, guesses, bad and flooding messages")
        .Number("idle", "N", 0, 10000000, &o.idle, "idle sockets held, fifty from each loopback address")
        .Number("relay-pid", "PID", 0, 0x7FFFFFFF, &o.relayPid, "sample this process's memory during the run")
        .Flag("one-address", &oneAddress, "every room from 127.0.0.1, not one address per eight rooms")
        .Flag("allow-gone", &allowGone, "rooms whose relay dies end \"gone\" without failing the run")
        .Epilogue(
            "Prints one summary line, then \"ok\" or the faults found.\n"
            "Exit status: 0 when no honest room lost a message, 1 when one did, 2 for a bad option.");
    std::vector<std::string> operands;
    if (int status = cli.Parse(argc, argv, &operands, 0, 0); status >= 0)
        return status;
    o.spread = !oneAddress;
    std::string allowClosed = allowGone ? "yes" : "";
    rlimit files;
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    asio::io_context resolveIo;
    tcp::resolver resolver(resolveIo);
    beast::error_code ec;
    auto results = resolver.resolve(o.host, o.port, ec);
    if (ec || results.empty()) {
        std::fprintf(stderr, "tumblewick-relay-load: cannot find %s:%s\n", o.host.c_str(), o.port.c_str());
        return 2;
    }
    tcp::endpoint relay = *results.begin();

    long rssBefore = RssKiB(o.relayPid);
    std::vector<std::unique_ptr<asio::io_context>> ios;
    std::vector<std::unique_ptr<Stats>> stats;
    std::vector<std::vector<std::unique_ptr<Room>>> rooms(o.threads);
    std::mt19937_64 random(o.seed);
    for (int t = 0; t < o.threads; ++t) {
        ios.push_back(std::make_unique<asio::io_context>(1));
        stats.push_back(std::make_unique<Stats>());
    }
    for (int r = 0; r < o.rooms; ++r) {
        int t = r % o.threads;
        rooms[t].push_back(std::make_unique<Room>(*ios[t], *stats[t], o, relay, SourceFor(o, relay, r),
                                                  Code(random), random));
    }
    Attack attack;
    attack.relay = relay;
    std::vector<std::thread> strangers;
    if (o.attack) {
        strangers.emplace_back([&] { attack.Garbage(o.seed); });
        strangers.emplace_back([&] { attack.Slow(); });
        strangers.emplace_back([&] { attack.Guess(o.seed + 1); });
        strangers.emplace_back([&] { attack.Bad(o.seed + 2); });
    }
    if (o.idle > 0)
        strangers.emplace_back([&] { attack.Idle(o.idle); });

    auto start = Clock::now();
    std::vector<std::thread> threads;
    long rssPeak = rssBefore;
    for (int t = 0; t < o.threads; ++t) {
        threads.emplace_back([&, t] {
            // Rooms come in over the first second, not all in one burst.
            auto& io = *ios[t];
            asio::steady_timer stagger(io);
            size_t next = 0;
            std::function<void()> more = [&] {
                size_t batch = std::max<size_t>(1, rooms[t].size() / 20);
                for (size_t i = 0; i < batch && next < rooms[t].size(); ++i) rooms[t][next++]->Start();
                if (next < rooms[t].size()) {
                    stagger.expires_after(std::chrono::milliseconds(50));
                    stagger.async_wait([&](beast::error_code) { more(); });
                }
            };
            more();
            asio::steady_timer end(io);
            end.expires_after(
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds)));
            end.async_wait([&](beast::error_code) {
                for (auto& r : rooms[t]) r->StopAll();
                stagger.cancel();
            });
            io.run();
        });
    }
    // The relay's memory, sampled while everything is running.
    while (Clock::now() - start < std::chrono::duration<double>(o.seconds)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        rssPeak = std::max(rssPeak, RssKiB(o.relayPid));
    }
    for (auto& t : threads) t.join();
    attack.stop = true;
    for (auto& t : strangers) t.join();
    long rssAfter = RssKiB(o.relayPid);

    Stats all;
    for (auto& s : stats) all.Add(*s);
    uint64_t expected = 0;
    // Each tick sends the host's frame to three machines and three joiners' messages to one.
    double p50 = all.Percentile(0.50), p99 = all.Percentile(0.99), p999 = all.Percentile(0.999);
    double max = 0;
    for (int i = kBuckets; i >= 0; --i) {
        if (all.latency[i] != 0) {
            max = i * 0.01;
            break;
        }
    }
    (void)expected;
    std::printf(
        "rooms %d: up %d, failed %d, gone %d; messages sent %llu, received %llu, out of order %llu; "
        "latency ms p50 %.2f p99 %.2f p99.9 %.2f max %.2f",
        o.rooms, all.roomsUp, all.roomsFailed, all.roomsGone, static_cast<unsigned long long>(all.sent),
        static_cast<unsigned long long>(all.received), static_cast<unsigned long long>(all.outOfOrder), p50,
        p99, p999, max);
    if (o.relayPid > 0)
        std::printf("; relay RSS KiB before %ld peak %ld after %ld", rssBefore, rssPeak, rssAfter);
    std::printf("\n");
    if (o.attack || o.idle > 0)
        std::printf(
            "strangers: garbage %llu, slow handshakes %llu, guesses %llu (refused as guessing %llu), "
            "oversized %llu, malformed %llu, flood messages %llu, idle sockets held %llu (closed by the "
            "relay %llu)\n",
            (unsigned long long)attack.garbage, (unsigned long long)attack.slow,
            (unsigned long long)attack.guesses, (unsigned long long)attack.guessRefused,
            (unsigned long long)attack.oversized, (unsigned long long)attack.malformed,
            (unsigned long long)attack.floodSent, (unsigned long long)attack.idleHeld,
            (unsigned long long)attack.idleClosed);
    bool ok =
        all.roomsFailed == 0 && all.outOfOrder == 0 && (allowClosed.empty() ? all.roomsGone == 0 : true);
    if (allowClosed.empty() && all.roomsUp == o.rooms) {
        // Every message sent was received by each machine it was for, but those still in flight at the end.
        uint64_t perTickSent = 4, perTickReceived = 6;
        uint64_t wanted = all.sent / perTickSent * perTickReceived;
        uint64_t inFlight = static_cast<uint64_t>(o.rooms) * perTickReceived * 2;
        if (all.received + inFlight < wanted) {
            std::printf("lost: %llu messages received of %llu sent to machines\n",
                        static_cast<unsigned long long>(all.received),
                        static_cast<unsigned long long>(wanted));
            ok = false;
        }
    }
    std::printf("%s\n", ok ? "ok" : "FAULTS");
    return ok ? 0 : 1;
}
