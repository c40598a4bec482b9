/*
 * Relays binary WebSocket messages between machines that share a room, and serves web pages and a
 * metrics text beside it. An accepted socket becomes a Machine, which reads one HTTP request,
 * upgrades, is placed in a room by Admit, and then loops between Read and OnRead, delivering
 * messages to the slots they name. Server::Impl holds the shared state: rooms, per-address counts,
 * counters, and raw Machine pointers that the Machine destructor removes. Pending handlers hold
 * shared pointers, which keep Machines and Impl alive between events. Nothing here is locked, so
 * handlers must not run at the same time.
 */
#include "relay/server.h"

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "relay/batched_stream.h"
#include "relay/envelope.h"
#include "relay/web_root.h"

namespace relay {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

namespace {

// Indexes both drops and kDropNames, so a new cause goes at the same position in each, before
// DropCount. The assertion below compares only the lengths; two names in the wrong order would
// still compile and mislabel the metrics.
enum Drop { DropRate, DropNoTarget, DropBacklog, DropMalformed, DropOversized, DropText, DropCount };
const char* const kDropNames[] = {"rate", "no_target", "backlog", "malformed", "oversized", "text"};
static_assert(sizeof kDropNames / sizeof *kDropNames == DropCount);

// Why a connection never got into a room. RefuseRelayFull covers two limits: the connection cap in
// Accept and the room cap in Admit.
enum Refusal {
    RefuseBadPath,
    RefuseTaken,
    RefuseNoRoom,
    RefuseFull,
    RefuseAddressRooms,
    RefuseAddressMachines,
    RefuseRelayFull,
    RefuseTries,
    RefuseHandshake,
    RefuseAddressHandshakes,
    RefuseCount
};
const char* const kRefusalNames[] = {"bad_path",      "code_taken",        "no_room",    "room_full",
                                     "address_rooms", "address_machines",  "relay_full", "too_many_tries",
                                     "handshake",     "address_handshakes"};
static_assert(sizeof kRefusalNames / sizeof *kRefusalNames == RefuseCount);

// Why the relay ended a connection it had already let in. Text, malformed and oversized messages
// are counted here and under drops as well, since the message is lost and the machine goes with
// it.
enum Closing { ClosedIdle, ClosedFlood, ClosedMalformed, ClosedOversized, ClosedText, CloseCount };
const char* const kClosingNames[] = {"idle", "flooding", "malformed", "oversized", "text"};
static_assert(sizeof kClosingNames / sizeof *kClosingNames == CloseCount);

// A refill-as-you-go allowance: `rate` a second, up to `burst` saved.
struct Bucket {
    double tokens = 0;
    // Starts at the clock's epoch, so the first Take sees a very long elapsed time and a new
    // bucket normally begins full.
    Clock::time_point last{};
    // Refills for the time since the last call, then spends. With rate 10 and burst 20, an empty
    // bucket asked for 1 after half a second holds 5 and keeps 4. A refusal spends nothing but
    // still moves `last`, as the refill is already added. An amount above burst can never pass.
    // `now` must not run backwards between calls.
    bool Take(double amount, double rate, double burst, Clock::time_point now) {
        double elapsed = std::chrono::duration<double>(now - last).count();
        last = now;
        tokens = std::min(burst, tokens + elapsed * rate);
        if (tokens < amount)
            return false;
        tokens -= amount;
        return true;
    }
};

// What one address holds at the moment, plus its failed attempts in the current one-minute window.
// Sweep forgets an entry only when both counts are zero and the window is over, so reconnecting
// does not wipe the failed attempts.
struct AddressState {
    int machines = 0;
    int rooms = 0;
    int failedJoins = 0;
    Clock::time_point windowStart{};
    // Keeps the log to one line per window for an address that uses up its attempts.
    bool reported = false;
};

}  // namespace

class Machine;

// Exists only while at least one machine is in it: Admit creates it with its first machine, and
// LeaveRoom hands it to RoomGone when the last slot empties.
struct Room {
    std::string code;
    // Used in the log in place of the code, which is what lets a machine join.
    uint64_t number = 0;
    std::string address;  // of the machine that opened it, for its per-address count
    // Not owning. A Machine clears its slot in LeaveRoom, which its destructor also calls, so a
    // pointer here never outlives its machine. The index is the machine's identity inside the room
    // and its bit in the masks.
    Machine* slots[kSlots] = {};
    Clock::time_point opened{};
    uint64_t messages = 0;
    int joins = 0;
    uint64_t key = 0;  // opened with ?keep: what opens it again by its code (0: none)
    int Count() const {
        int n = 0;
        for (Machine* m : slots) n += m != nullptr;
        return n;
    }
};

// State shared by the connections. It must be owned by a shared_ptr, because the accept and sweep
// handlers capture shared_from_this and can outlive the Server object. The io_context is held by
// reference and has to outlive this.
struct Server::Impl : std::enable_shared_from_this<Server::Impl> {
    Impl(asio::io_context& io, Config config)
        : io(io),
          config(std::move(config)),
          acceptor(io),
          metricsAcceptor(io),
          sweep(io),
          flushes(io),
          salt(std::random_device{}()) {}

    asio::io_context& io;
    Config config;
    tcp::acceptor acceptor;
    tcp::acceptor metricsAcceptor;
    asio::steady_timer sweep;
    FlushQueue flushes;
    uint64_t salt;
    // Set once by Stop and never cleared. Handlers that were already queued at that moment check
    // it before they start new work.
    bool stopping = false;

    std::unordered_map<std::string, std::unique_ptr<Room>> rooms;
    // A kept room that closed: its code waits this long for its key, so that
    // a host that went down opens the same room again and nobody else can.
    static constexpr std::chrono::minutes kKeptFor{10};
    struct KeptCode {
        uint64_t key;
        Clock::time_point until;
    };
    // Entries past their time are removed lazily, when Admit looks up the code or when RoomGone
    // finds the map full. RoomGone adds nothing beyond maxRooms entries, so the map stays bounded.
    std::unordered_map<std::string, KeptCode> kept;
    std::mt19937_64 keys{std::random_device{}()};
    // Admit keeps a reference to an entry while it works; only Sweep erases entries, and it never
    // runs inside Admit.
    std::unordered_map<std::string, AddressState> addresses;
    std::unordered_set<Machine*> machines;             // every connection, handshaking or in a room
    std::unordered_map<std::string, int> handshaking;  // by the socket's own source address
    uint64_t roomNumber = 0;

    // Counters for the metrics port.
    uint64_t roomsOpened = 0, roomsClosed = 0, connectionsAccepted = 0, messagesIn = 0, messagesOut = 0;
    uint64_t bytesIn = 0, bytesOut = 0;
    uint64_t drops[DropCount] = {};
    uint64_t refusals[RefuseCount] = {};
    uint64_t closings[CloseCount] = {};
    // Raised in Admit and lowered in LeaveRoom, so it equals the number of occupied slots over all
    // rooms.
    int inRooms = 0;

    // A short tag that stands for an address in the log. The salt is drawn at startup, so one
    // address keeps its tag during a run but generally gets another after a restart. Two addresses
    // can share a tag, since only 24 bits are kept.
    std::string Hash(const std::string& text) const {
        uint64_t h = 1469598103934665603ull ^ salt;
        for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
        char out[8];
        // Zero-padded to six digits, so a low part of 0x2a prints as 00002a. Six digits and the
        // terminator take 7 of the 8 bytes.
        std::snprintf(out, sizeof out, "%06llx", static_cast<unsigned long long>(h & 0xffffff));
        return out;
    }

    // The indexes are 2 and 3 because the implicit `this` counts as the first argument.
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    void Accept();
    void AcceptMetrics();
    void Sweep();
    void Stop();
    std::string Metrics() const;

    void RoomGone(Room* room);
};

void Server::Impl::Log(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    // Cuts a line longer than 511 characters instead of overrunning the buffer.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "tumblewick-relay: %s\n", line);
}

// One accepted socket, from its HTTP request to its close. It must be made with make_shared: the
// handlers hold shared_from_this, and once no operation holds it any more the destructor settles
// the counts.
class Machine : public std::enable_shared_from_this<Machine> {
public:
    Machine(std::shared_ptr<Server::Impl> server, tcp::socket socket)
        : server_(std::move(server)), ws_(std::move(socket), server_->flushes) {
        // Registered from construction on, so sockets still shaking hands count towards
        // maxConnections and are reached by Stop. Starting the first read is left to Start,
        // because shared_from_this does not work inside a constructor.
        server_->machines.insert(this);
        accepted_ = Clock::now();
    }
    ~Machine() {
        // Each step does nothing if it was already done, so the destructor is right at any stage:
        // before the request, after a refusal, or in a room.
        HandshakeOver();
        LeaveRoom();
        // The per-address count drops here and not in LeaveRoom. A machine that is still closing
        // therefore keeps using up its address's allowance.
        if (counted_) {
            auto it = server_->addresses.find(address_);
            if (it != server_->addresses.end())
                --it->second.machines;
        }
        server_->machines.erase(this);
    }

    // Counted against its address until the upgrade is done or fails.
    void CountHandshake(std::string address) {
        handshakeAddress_ = std::move(address);
        ++server_->handshaking[handshakeAddress_];
    }
    // Ends the count started by CountHandshake. The cleared address marks it as done, so the
    // failure path, the upgrade and the destructor may all call it. A plain page request stays
    // counted until its Machine is destroyed. Entries that reach zero are erased to keep the map
    // small.
    void HandshakeOver() {
        if (handshakeAddress_.empty())
            return;
        auto it = server_->handshaking.find(handshakeAddress_);
        if (it != server_->handshaking.end() && --it->second <= 0)
            server_->handshaking.erase(it);
        handshakeAddress_.clear();
    }

    void Start() {
        ws_.next_layer().SetOwner(shared_from_this());
        // One deadline for the whole request, so a client that sends its header slowly cannot hold
        // the socket for longer.
        beast::get_lowest_layer(ws_).expires_after(
            std::chrono::milliseconds(server_->config.limits.handshakeTimeoutMs));
        parser_.emplace();
        // A header over 4096 bytes makes the read fail, and so does a request with a body. Both
        // end in OnRequest as a failed handshake.
        parser_->header_limit(4096);
        parser_->body_limit(0);
        http::async_read(ws_.next_layer(), buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRequest(ec); });
    }

    // Sockets still shaking hands just go; machines in a room hear why.
    void Shutdown() {
        // Without an upgrade there is no WebSocket to carry a close code. Closing the socket makes
        // the pending operation fail, and its handler then lets go of the machine.
        if (room_ == nullptr && !upgraded_) {
            beast::error_code ignored;
            beast::get_lowest_layer(ws_).socket().close(ignored);
            return;
        }
        CloseWith(CloseCode::GoingAway);
    }

    void CheckIdle(Clock::time_point now) {
        // Compares against the last message received; what was sent to the machine does not count.
        // Machines outside a room are left to the handshake timeouts.
        if (room_ != nullptr && !closing_ &&
            now - lastHeard_ > std::chrono::milliseconds(server_->config.limits.idleTimeoutMs)) {
            ++server_->closings[ClosedIdle];
            CloseWith(CloseCode::Idle);
        }
    }

    void Deliver(const Bytes& message) { Deliver(message->data(), message->size()); }
    // Framed straight into the socket's batch: no copy kept per message.
    void Deliver(const uint8_t* data, size_t size) {
        // Covers messages from the room as well: once a close frame is in the batch, no data frame
        // may follow it.
        if (closing_)
            return;
        // A slow reader loses messages instead of growing its queue without bound. This applies to
        // the relay's own notices too, such as Joined and Left.
        if (ws_.next_layer().Unsent() >= server_->config.limits.backlogMessages) {
            ++server_->drops[DropBacklog];
            return;
        }
        // Callers pass bytes from a read buffer that is reused right afterwards, so nothing may
        // hold on to `data` beyond this call.
        ws_.next_layer().AppendFrame(data, size);
        ++server_->messagesOut;
        server_->bytesOut += size;
    }

    // Null before Admit and after LeaveRoom. While it is set, room_->slots[slot_] is this machine.
    Room* room_ = nullptr;
    int slot_ = -1;

private:
    void OnRequest(beast::error_code ec) {
        if (ec) {
            HandshakeOver();
            // Timed out, garbage, or gone before asking for anything.
            ++server_->refusals[RefuseHandshake];
            return;
        }
        auto request = parser_->release();
        parser_.reset();
        address_ = PeerAddress(request);
        if (!websocket::is_upgrade(request)) {
            ServePage(std::move(request));
            return;
        }
        Target target;
        // A bad path is still upgraded: the reason travels in a WebSocket close frame, which needs
        // an open WebSocket. Admit does the refusing.
        bool pathOk =
            ParseTarget(std::string_view(request.target().data(), request.target().size()), &target);
        // The socket's own deadline has to go before the WebSocket timeouts take over, or it would
        // later cut off a healthy connection. The handshake limit below also bounds the closing
        // handshake. Idle time and pings are switched off there because CheckIdle does that job.
        beast::get_lowest_layer(ws_).expires_never();
        ws_.set_option(websocket::stream_base::timeout{
            std::chrono::milliseconds(server_->config.limits.handshakeTimeoutMs),
            websocket::stream_base::none(), false});
        // A larger message makes the read fail with message_too_big, which OnRead counts
        // separately.
        ws_.read_message_max(kMaxEnvelopedMessage);
        ws_.binary(true);
        ws_.async_accept(request, [self = shared_from_this(), target, pathOk](beast::error_code ec) {
            self->OnUpgraded(ec, target, pathOk);
        });
    }

    void OnUpgraded(beast::error_code ec, const Target& target, bool pathOk) {
        HandshakeOver();
        if (ec) {
            ++server_->refusals[RefuseHandshake];
            return;
        }
        // From here on Shutdown says goodbye with a close frame instead of just closing the
        // socket.
        upgraded_ = true;
        // The upgrade may have completed just before Stop ran, with this handler still queued.
        // Admitting the machine now would open or fill a room during shutdown.
        if (server_->stopping) {
            CloseWith(CloseCode::GoingAway);
            return;
        }
        CloseCode refusal = Admit(target, pathOk);
        // The zero value of CloseCode means admitted.
        if (refusal != CloseCode{}) {
            CloseWith(refusal);
            return;
        }
        lastHeard_ = Clock::now();
        Read();
    }

    // Into a room, or the reason it cannot be.
    CloseCode Admit(const Target& target, bool pathOk) {
        Server::Impl& s = *server_;
        const Limits& limits = s.config.limits;
        Clock::time_point now = Clock::now();
        AddressState& here = s.addresses[address_];
        // A fixed window that restarts at the first attempt made more than a minute after the last
        // one began. A new entry has a window start at the clock's epoch, so its window normally
        // begins now.
        if (now - here.windowStart > std::chrono::minutes(1)) {
            here.windowStart = now;
            here.failedJoins = 0;
            here.reported = false;
        }
        if (!pathOk) {
            ++s.refusals[RefuseBadPath];
            return CloseCode::BadPath;
        }
        // Checked before the code is looked up, so an address that has used up its attempts learns
        // nothing about which rooms exist. Even a correct code is refused until the window ends.
        if (here.failedJoins >= limits.failedJoinsPerMinute) {
            ++s.refusals[RefuseTries];
            return CloseCode::TooManyTries;
        }
        if (here.machines >= limits.machinesPerAddress) {
            ++s.refusals[RefuseAddressMachines];
            return CloseCode::AddressMachines;
        }
        std::string code(target.code, kCodeLength);
        auto found = s.rooms.find(code);
        auto waiting = s.kept.find(code);
        // An entry that has run out must go before the checks below, which treat its mere presence
        // as the code being taken.
        if (waiting != s.kept.end() && now >= waiting->second.until) {
            s.kept.erase(waiting);
            waiting = s.kept.end();
        }
        if (target.mode == Mode::Reopen) {
            // Only a room that has closed, and only with its own key: while it
            // is open, the machines in it play on (one of them may host now).
            const uint64_t key = waiting != s.kept.end() ? waiting->second.key : target.key;
            if (key != target.key || found != s.rooms.end()) {
                ++here.failedJoins;
                ++s.refusals[RefuseTaken];
                return CloseCode::CodeTaken;
            }
        }
        if (target.mode != Mode::Join) {
            // A kept code is taken for everyone but a Reopen, which has already shown the matching
            // key above. A Join for a kept code falls to the other branch and gets NoRoom, since
            // no room is open.
            if (found != s.rooms.end() || (waiting != s.kept.end() && target.mode != Mode::Reopen)) {
                ++s.refusals[RefuseTaken];
                return CloseCode::CodeTaken;
            }
            if (here.rooms >= limits.roomsPerAddress) {
                ++s.refusals[RefuseAddressRooms];
                return CloseCode::AddressRooms;
            }
            if (static_cast<int>(s.rooms.size()) >= limits.maxRooms) {
                ++s.refusals[RefuseRelayFull];
                return CloseCode::RelayFull;
            }
            auto room = std::make_unique<Room>();
            room->code = code;
            room->number = ++s.roomNumber;
            room->address = address_;
            room->opened = now;
            // Zero means no key, so the generator is asked again if it returns zero. A reopened
            // room keeps its old key and can be reopened again later.
            if (target.mode == Mode::Keep)
                while (room->key == 0) room->key = s.keys();
            else if (target.mode == Mode::Reopen)
                room->key = target.key;
            // The room is open again and carries the key itself; RoomGone sets the code aside
            // afresh when it closes.
            if (waiting != s.kept.end())
                s.kept.erase(waiting);
            ++here.rooms;
            ++s.roomsOpened;
            // Logged before the room is inserted, hence the added 1.
            s.Log("room #%llu opened by %s (%zu rooms open)", static_cast<unsigned long long>(room->number),
                  s.Hash(address_).c_str(), s.rooms.size() + 1);
            found = s.rooms.emplace(code, std::move(room)).first;
        } else if (target.mode == Mode::Join) {
            if (found == s.rooms.end()) {
                ++s.refusals[RefuseNoRoom];
                // With a limit of 10, the tenth miss writes the log line and still gets NoRoom;
                // the eleventh attempt is stopped earlier with TooManyTries.
                if (++here.failedJoins == limits.failedJoinsPerMinute && !here.reported) {
                    here.reported = true;
                    s.Log(
                        "address %s tried %d room codes that are not open within a minute; refusing it for "
                        "the "
                        "rest of that minute",
                        s.Hash(address_).c_str(), here.failedJoins);
                }
                return CloseCode::NoRoom;
            }
            if (found->second->Count() >= kSlots) {
                ++s.refusals[RefuseFull];
                return CloseCode::RoomFull;
            }
        }
        Room* room = found->second.get();
        // Takes the lowest free slot, so numbers are reused after a machine leaves. The search has
        // no bound of its own: it relies on the room being new or having passed the Count check
        // above.
        int slot = 0;
        while (room->slots[slot] != nullptr) ++slot;
        // Collected before this machine takes its slot, so its own bit is not in it. With slots 0
        // and 2 occupied the mask is 1 + 4 = 5.
        uint8_t others = 0;
        for (int i = 0; i < kSlots; ++i)
            if (room->slots[i] != nullptr)
                others |= static_cast<uint8_t>(1u << i);
        room->slots[slot] = this;
        ++room->joins;
        room_ = room;
        slot_ = slot;
        // Counted only on success; counted_ tells the destructor that there is something to take
        // back.
        ++here.machines;
        counted_ = true;
        ++s.inRooms;
        // Only the machine that opened the room is given the key. One that joins later is not,
        // even though the room has one.
        if (room->key != 0 && (target.mode == Mode::Keep || target.mode == Mode::Reopen)) {
            auto key = std::make_shared<std::vector<uint8_t>>();
            key->push_back(static_cast<uint8_t>(Kind::Key));
            key->push_back(static_cast<uint8_t>(slot));
            // Lowest byte first: a key of 0x0102 is sent as 02 01 and six zeros, which makes the
            // message 10 bytes with the kind and slot.
            for (int i = 0; i < 8; ++i) key->push_back(static_cast<uint8_t>(room->key >> (8 * i)));
            Deliver(key);  // before the welcome: the machine has it once it is in
        }
        Deliver(Control(Kind::Welcome, static_cast<uint8_t>(slot), others));
        // The newcomer is left out because its Welcome already told it its slot and who else is
        // there.
        Bytes joined = Control(Kind::Joined, static_cast<uint8_t>(slot));
        for (Machine* m : room->slots)
            if (m != nullptr && m != this)
                m->Deliver(joined);
        return CloseCode{};
    }

    static Bytes Control(Kind kind, uint8_t slot, std::optional<uint8_t> extra = std::nullopt) {
        auto bytes = std::make_shared<std::vector<uint8_t>>();
        bytes->push_back(static_cast<uint8_t>(kind));
        bytes->push_back(slot);
        if (extra)
            bytes->push_back(*extra);
        return bytes;
    }

    std::string PeerAddress(const http::request<http::empty_body>& request) {
        beast::error_code ec;
        auto endpoint = beast::get_lowest_layer(ws_).socket().remote_endpoint(ec);
        // Addresses that cannot be read all become "?" and so share one set of limits.
        std::string address = ec ? std::string("?") : endpoint.address().to_string();
        if (server_->config.trustProxy) {
            // The proxy appends the address it saw: the last entry is the one it vouches for.
            auto it = request.find("X-Forwarded-For");
            if (it != request.end()) {
                // For "a, b" the text after the last comma is " b", which is trimmed to "b". An
                // empty entry, or one of 64 characters or more, is ignored and the socket's own
                // address stays.
                std::string_view list(it->value().data(), it->value().size());
                size_t comma = list.rfind(',');
                std::string_view last = comma == std::string_view::npos ? list : list.substr(comma + 1);
                while (!last.empty() && last.front() == ' ') last.remove_prefix(1);
                if (!last.empty() && last.size() < 64)
                    address = std::string(last);
            }
        }
        return address;
    }

    void ServePage(http::request<http::empty_body> request) {
        auto response = std::make_shared<http::response<http::string_body>>();
        const std::string& root = server_->config.webRoot;
        std::string target(request.target().data(), request.target().size());
        WebFile file;
        // The file is read only when there is a web root and the method is GET or HEAD. Without a
        // root the answer is 426, which asks the client to upgrade; otherwise a failed lookup or
        // another method gives 404.
        if (root.empty() || (request.method() != http::verb::get && request.method() != http::verb::head) ||
            !ReadWebFile(root, target, &file)) {
            response->result(root.empty() ? http::status::upgrade_required : http::status::not_found);
            response->set(http::field::content_type, "text/plain");
            response->body() = root.empty() ? "tumblewick-relay: connect with a WebSocket\n" : "not found\n";
        } else {
            response->result(http::status::ok);
            response->set(http::field::content_type, file.type);
            response->set(http::field::cache_control, "no-cache");
            response->set("X-Content-Type-Options", "nosniff");
            // A HEAD answer states the length a GET would have had but carries no body.
            if (request.method() == http::verb::get)
                response->body() = std::move(file.body);
            else
                response->content_length(file.body.size());
        }
        response->version(request.version());
        response->keep_alive(false);
        // Skipped for a successful HEAD, where it would replace the length set above with that of
        // the empty body.
        if (request.method() == http::verb::get || response->result() != http::status::ok)
            response->prepare_payload();
        // Replaces the handshake deadline, which may be nearly used up by now, so that sending the
        // file gets its own time.
        beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(30));
        // Before any upgrade nothing is batched: the page goes straight to the socket.
        http::async_write(beast::get_lowest_layer(ws_), *response,
                          [self = shared_from_this(), response](beast::error_code, size_t) {
                              beast::error_code ignored;
                              beast::get_lowest_layer(self->ws_).socket().shutdown(tcp::socket::shutdown_both,
                                                                                   ignored);
                          });
    }

    void Read() {
        ws_.async_read(incoming_,
                       [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        Server::Impl& s = *server_;
        // No further Read is started here, so the loop ends and the machine goes away once nothing
        // else holds it.
        if (ec) {
            if (ec == websocket::error::message_too_big) {
                ++s.drops[DropOversized];
                ++s.closings[ClosedOversized];
            }
            // Closed, reset or too big (beast has sent the close frame itself).
            LeaveRoom();
            return;
        }
        Clock::time_point now = Clock::now();
        // Updated before the message is judged, so even a message that is then dropped for its
        // rate keeps the machine from being idle.
        lastHeard_ = now;
        size_t size = incoming_.size();
        ++s.messagesIn;
        s.bytesIn += size;
        if (!ws_.got_binary()) {
            ++s.drops[DropText];
            ++s.closings[ClosedText];
            CloseWith(CloseCode::Unsupported);
            return;
        }
        const Limits& limits = s.config.limits;
        auto* data = static_cast<uint8_t*>(incoming_.data().data());
        Outgoing out;
        // Parsing comes before the rate check, so a malformed message closes the connection even
        // when it would have been dropped for its rate. It also has to come before byte 1 is
        // overwritten below.
        if (ParseOutgoing(data, size, &out) != EnvelopeFault::None) {
            ++s.drops[DropMalformed];
            ++s.closings[ClosedMalformed];
            CloseWith(CloseCode::Malformed);
            return;
        }
        // Both buckets save up to two seconds' worth. If the message bucket refuses, the byte
        // bucket is not touched; if only the bytes are refused, the message token is already
        // spent.
        bool allowed =
            messages_.Take(1, limits.messagesPerSecond, 2 * limits.messagesPerSecond, now) &&
            bytes_.Take(static_cast<double>(size), limits.bytesPerSecond, 2 * limits.bytesPerSecond, now);
        if (!allowed) {
            ++s.drops[DropRate];
            // The window starts at a drop, and the first drop more than a second later starts a
            // new one. With 60 messages a second allowed, the 241st drop inside one window closes
            // the connection; up to 240 are just discarded.
            if (now - floodSecond_ > std::chrono::seconds(1)) {
                floodSecond_ = now;
                floodDrops_ = 0;
            }
            // A machine far past its rate for a whole second is not a game.
            if (++floodDrops_ > 4 * limits.messagesPerSecond) {
                ++s.closings[ClosedFlood];
                CloseWith(CloseCode::Flooding);
                return;
            }
        } else if (room_ != nullptr) {
            // Stamped with its sender in place: the read buffer is ours until consumed.
            data[1] = static_cast<uint8_t>(slot_);
            bool any = false;
            for (int i = 0; i < kSlots; ++i) {
                Machine* m = room_->slots[i];
                // Empty slots and the sender's own bit are skipped: a mask of 3 from slot 0
                // reaches slot 1 only. If nobody is left, the message counts as DropNoTarget. A
                // full backlog at the receiver is counted in Deliver instead.
                if ((out.mask & (1u << i)) != 0 && m != nullptr && m != this) {
                    m->Deliver(data, size);
                    any = true;
                }
            }
            if (any)
                ++room_->messages;
            else
                ++s.drops[DropNoTarget];
        }
        // Frees the bytes that `data` points to, so it must follow the deliveries. A machine that
        // is already closing also gets here: it has no room, so what it sends is discarded.
        incoming_.consume(size);
        Read();
    }

    // Leaves the room now, tells the machine why once what it was sent is out.
    void CloseWith(CloseCode code) {
        if (closing_)
            return;
        // Set before LeaveRoom, so this machine is already shut to new messages when the others
        // are told. The first reason given is the one that is sent.
        closing_ = true;
        closeCode_ = code;
        LeaveRoom();
        // The close frame goes in the same batch, after what the machine was already sent.
        websocket::close_reason reason(static_cast<websocket::close_code>(closeCode_));
        reason.reason = CloseText(static_cast<uint16_t>(closeCode_));
        // The handler does nothing but hold the machine until the closing handshake ends or times
        // out; the destructor then releases its counts.
        ws_.async_close(reason, [self = shared_from_this()](beast::error_code) {});
    }

    // Frees the slot and tells those who remain, or closes the room if nobody does. Clearing room_
    // makes a second call harmless, which matters because CloseWith, a failed read and the
    // destructor can all come here for one machine.
    void LeaveRoom() {
        if (room_ == nullptr)
            return;
        Room* room = room_;
        room->slots[slot_] = nullptr;
        room_ = nullptr;
        --server_->inRooms;
        if (room->Count() == 0) {
            // The room is destroyed in this call, so `room` must not be used after it.
            server_->RoomGone(room);
            return;
        }
        Bytes left = Control(Kind::Left, static_cast<uint8_t>(slot_));
        for (Machine* m : room->slots)
            if (m != nullptr)
                m->Deliver(left);
    }

    // Declared before ws_ because ws_ is built with the server's flush queue. Members are
    // destroyed in reverse order, so the queue also outlives the stream.
    std::shared_ptr<Server::Impl> server_;
    websocket::stream<BatchedStream> ws_;
    beast::flat_buffer buffer_;
    beast::flat_buffer incoming_;
    std::optional<http::request_parser<http::empty_body>> parser_;
    std::string address_;
    std::string handshakeAddress_;
    bool counted_ = false;
    bool upgraded_ = false;
    bool closing_ = false;
    CloseCode closeCode_{};
    // Allowances for what this machine sends, one counting messages and one counting bytes.
    Bucket messages_, bytes_;
    Clock::time_point accepted_{}, lastHeard_{}, floodSecond_{};
    double floodDrops_ = 0;
};

void Server::Impl::RoomGone(Room* room) {
    // The opener may have left long ago while others stayed. Its entry is still there, because
    // Sweep keeps any address whose room count is not zero.
    auto owner = addresses.find(room->address);
    if (owner != addresses.end())
        --owner->second.rooms;
    ++roomsClosed;
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - room->opened).count();
    // The room is still in the map at this point, hence the subtraction of 1.
    Log("room #%llu closed after %llds, %d joins, %llu messages (%zu rooms open)",
        static_cast<unsigned long long>(room->number), static_cast<long long>(seconds), room->joins,
        static_cast<unsigned long long>(room->messages), rooms.size() - 1);
    // Sets the code aside for its key. Entries past their time are cleared out only when the map
    // is full; if it is still full after that, this code is not kept and anyone may open it.
    // During shutdown nothing is kept.
    if (room->key != 0 && !stopping) {
        Clock::time_point now = Clock::now();
        if (static_cast<int>(kept.size()) >= config.limits.maxRooms)
            for (auto i = kept.begin(); i != kept.end();)
                i = now >= i->second.until ? kept.erase(i) : std::next(i);
        if (static_cast<int>(kept.size()) < config.limits.maxRooms)
            kept[room->code] = {room->key, now + kKeptFor};
    }
    // Frees the room, so it comes after everything that reads it.
    rooms.erase(room->code);
}

void Server::Impl::Accept() {
    acceptor.async_accept([self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
        if (self->stopping)
            return;
        if (!ec) {
            ++self->connectionsAccepted;
            // Counts every Machine alive, including those still shaking hands or closing. The
            // socket is closed without an answer, since no request has been read yet.
            if (static_cast<int>(self->machines.size()) >= self->config.limits.maxConnections) {
                ++self->refusals[RefuseRelayFull];
                beast::error_code ignored;
                socket.close(ignored);
            } else {
                beast::error_code ignored;
                socket.set_option(tcp::no_delay(true), ignored);
                // Behind a proxy every socket has the proxy's address: only the
                // request says whose it is, so this limit is for a relay facing
                // the players itself.
                std::string address;
                if (!self->config.trustProxy) {
                    auto endpoint = socket.remote_endpoint(ignored);
                    address = ignored ? std::string("?") : endpoint.address().to_string();
                }
                // With a limit of 4, a fifth socket from one address is closed while four are
                // still shaking hands. Behind a proxy the address is empty and neither this check
                // nor the count applies.
                auto pending = self->handshaking.find(address);
                if (!address.empty() && pending != self->handshaking.end() &&
                    pending->second >= self->config.limits.handshakesPerAddress) {
                    ++self->refusals[RefuseAddressHandshakes];
                    socket.close(ignored);
                } else {
                    auto machine = std::make_shared<Machine>(self, std::move(socket));
                    if (!address.empty())
                        machine->CountHandshake(address);
                    // Comes after CountHandshake, so the handshake is on the books before any of
                    // its handlers can end it.
                    machine->Start();
                }
            }
        } else if (ec == asio::error::operation_aborted) {
            return;
        }
        // Out of descriptors: wait for some to come back instead of spinning.
        if (ec == asio::error::no_descriptors) {
            // The handler holds the timer, which would otherwise be destroyed at the end of this
            // block and cancel the wait.
            auto wait = std::make_shared<asio::steady_timer>(self->io, std::chrono::milliseconds(100));
            wait->async_wait([self, wait](beast::error_code) {
                if (!self->stopping)
                    self->Accept();
            });
            return;
        }
        self->Accept();
    });
}

namespace {

// Answers one request on the metrics port and then closes. The handlers hold the object, so the
// request, response and buffer last as long as the operations that use them.
class MetricsRequest : public std::enable_shared_from_this<MetricsRequest> {
public:
    MetricsRequest(std::shared_ptr<Server::Impl> server, tcp::socket socket)
        : server_(std::move(server)), stream_(std::move(socket)) {}
    void Start() {
        // Set once, so reading the request and writing the answer share the same five seconds.
        stream_.expires_after(std::chrono::seconds(5));
        http::async_read(
            stream_, buffer_, request_, [self = shared_from_this()](beast::error_code ec, size_t) {
                if (ec)
                    return;
                self->response_.version(self->request_.version());
                self->response_.keep_alive(false);
                if (self->request_.target() == "/metrics") {
                    self->response_.result(http::status::ok);
                    self->response_.set(http::field::content_type, "text/plain; version=0.0.4");
                    self->response_.body() = self->server_->Metrics();
                } else {
                    self->response_.result(http::status::not_found);
                    self->response_.body() = "try /metrics\n";
                }
                self->response_.prepare_payload();
                http::async_write(self->stream_, self->response_, [self](beast::error_code, size_t) {
                    beast::error_code ignored;
                    self->stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
                });
            });
    }

private:
    std::shared_ptr<Server::Impl> server_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    http::request<http::empty_body> request_;
    http::response<http::string_body> response_;
};

}  // namespace

void Server::Impl::AcceptMetrics() {
    metricsAcceptor.async_accept([self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || self->stopping)
            return;
        if (!ec)
            std::make_shared<MetricsRequest>(self, std::move(socket))->Start();
        self->AcceptMetrics();
    });
}

// Runs once a second and sets itself up again at the end. An idle machine is therefore closed up
// to about a second after its timeout.
void Server::Impl::Sweep() {
    sweep.expires_after(std::chrono::seconds(1));
    sweep.async_wait([self = shared_from_this()](beast::error_code ec) {
        if (ec || self->stopping)
            return;
        Clock::time_point now = Clock::now();
        // Gathered first because closing a machine can destroy others or itself, which would
        // change the set during the loop. The shared pointers put off destruction until the
        // handler is done.
        std::vector<std::shared_ptr<Machine>> idle;
        for (Machine* m : self->machines)
            if (m->room_ != nullptr)
                idle.push_back(m->shared_from_this());
        for (auto& m : idle) m->CheckIdle(now);
        for (auto it = self->addresses.begin(); it != self->addresses.end();) {
            const AddressState& a = it->second;
            // The window must be over as well, otherwise an address could clear its failed
            // attempts just by disconnecting.
            if (a.machines == 0 && a.rooms == 0 && now - a.windowStart > std::chrono::minutes(1))
                it = self->addresses.erase(it);
            else
                ++it;
        }
        self->Sweep();
    });
}

// Can be called repeatedly; the Server destructor calls it again after an explicit Stop. It only
// starts the closing: the io_context has to keep running for close frames to go out and handlers
// to let go of their objects.
void Server::Impl::Stop() {
    if (stopping)
        return;
    // Set before the machines are shut down, so that the rooms they empty are not kept for
    // reopening.
    stopping = true;
    Log("stopping: %zu rooms, %d machines in rooms", rooms.size(), inRooms);
    beast::error_code ignored;
    acceptor.close(ignored);
    metricsAcceptor.close(ignored);
    sweep.cancel();
    // Holds every machine during the loop, so none is destroyed and removed from the set while
    // others are still waiting for their turn.
    std::vector<std::shared_ptr<Machine>> all;
    for (Machine* m : machines) all.push_back(m->shared_from_this());
    for (auto& m : all) m->Shutdown();
}

std::string Server::Impl::Metrics() const {
    std::string out;
    char line[256];
    char head[256];
    // Adds one sample in the Prometheus text format. A null help text leaves out the HELP and TYPE
    // lines, which belong once at the head of a metric: the loops below pass the text only for
    // their first label.
    auto add = [&](const char* help, const char* type, const char* name, const char* labels, uint64_t value) {
        if (help != nullptr) {
            std::snprintf(head, sizeof head, "# HELP %s %s\n# TYPE %s %s\n", name, help, name, type);
            out += head;
        }
        char row[640];  // a name and labels of up to 255 bytes each, and the value
        std::snprintf(row, sizeof row, "%s%s %llu\n", name, labels, static_cast<unsigned long long>(value));
        out += row;
    };
    add("Rooms open now.", "gauge", "tumblewick_relay_rooms", "", rooms.size());
    add("Machines in rooms now.", "gauge", "tumblewick_relay_machines", "", static_cast<uint64_t>(inRooms));
    add("Sockets held now, in rooms or shaking hands.", "gauge", "tumblewick_relay_connections", "",
        machines.size());
    add("Rooms opened since start.", "counter", "tumblewick_relay_rooms_opened_total", "", roomsOpened);
    add("Rooms closed since start.", "counter", "tumblewick_relay_rooms_closed_total", "", roomsClosed);
    add("Connections accepted since start.", "counter", "tumblewick_relay_connections_total", "",
        connectionsAccepted);
    add("Messages received from machines.", "counter", "tumblewick_relay_messages_in_total", "", messagesIn);
    add("Messages sent to machines.", "counter", "tumblewick_relay_messages_out_total", "", messagesOut);
    add("Bytes received in messages.", "counter", "tumblewick_relay_bytes_in_total", "", bytesIn);
    add("Bytes sent in messages.", "counter", "tumblewick_relay_bytes_out_total", "", bytesOut);
    for (int i = 0; i < DropCount; ++i) {
        // Turns a cause into a label, so that three dropped messages for rate read
        // tumblewick_relay_drops_total{cause="rate"} 3.
        std::snprintf(line, sizeof line, "{cause=\"%s\"}", kDropNames[i]);
        add(i == 0 ? "Messages dropped, by cause." : nullptr, "counter", "tumblewick_relay_drops_total", line,
            drops[i]);
    }
    for (int i = 0; i < RefuseCount; ++i) {
        std::snprintf(line, sizeof line, "{cause=\"%s\"}", kRefusalNames[i]);
        add(i == 0 ? "Connections refused, by cause." : nullptr, "counter", "tumblewick_relay_refusals_total",
            line, refusals[i]);
    }
    for (int i = 0; i < CloseCount; ++i) {
        std::snprintf(line, sizeof line, "{cause=\"%s\"}", kClosingNames[i]);
        add(i == 0 ? "Machines closed by the relay, by cause." : nullptr, "counter",
            "tumblewick_relay_closed_total", line, closings[i]);
    }
    return out;
}

Server::Server(asio::io_context& io, Config config) : impl_(std::make_shared<Impl>(io, std::move(config))) {}

// Impl itself can live on after this, held by handlers that have yet to finish.
Server::~Server() {
    impl_->Stop();
}

// Opens both ports before accepting on either, so a failure leaves no accept or sweep loop
// running. On failure the reason is written to `error`, which must not be null.
bool Server::Start(std::string* error) {
    Impl& s = *impl_;
    auto listen = [&](tcp::acceptor& acceptor, const std::string& host, int port, const char* what) {
        beast::error_code ec;
        auto address = asio::ip::make_address(host, ec);
        if (ec) {
            *error = std::string("cannot use ") + what + " address " + host;
            return false;
        }
        tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
        acceptor.open(endpoint.protocol(), ec);
        if (!ec)
            acceptor.set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec)
            acceptor.bind(endpoint, ec);
        // Each step runs only if the one before succeeded, so `ec` still holds the first failure
        // when it is reported.
        if (!ec)
            acceptor.listen(asio::socket_base::max_listen_connections, ec);
        if (ec) {
            *error = std::string("cannot listen on ") + what + " " + host + ":" + std::to_string(port) +
                     ": " + ec.message();
            return false;
        }
        return true;
    };
    if (!listen(s.acceptor, s.config.bind, s.config.port, "port"))
        return false;
    int metricsPort = s.config.metricsPort;
    // A negative setting means the port after the main one: 8000 gives 8001. If the main port is
    // 0, the system picks it, so the metrics port is left to the system as well.
    if (metricsPort < 0)
        metricsPort = s.config.port == 0 ? 0 : s.config.port + 1;
    if (!listen(s.metricsAcceptor, s.config.metricsBind, metricsPort, "metrics port"))
        return false;
    s.Accept();
    s.AcceptMetrics();
    s.Sweep();
    return true;
}

// Asks the socket rather than the config, so it gives the real number when port 0 was configured.
// It returns -1 before Start has opened the port and after Stop has closed it.
int Server::Port() const {
    beast::error_code ec;
    auto endpoint = impl_->acceptor.local_endpoint(ec);
    return ec ? -1 : endpoint.port();
}

int Server::MetricsPort() const {
    beast::error_code ec;
    auto endpoint = impl_->metricsAcceptor.local_endpoint(ec);
    return ec ? -1 : endpoint.port();
}

void Server::Stop() {
    impl_->Stop();
}

std::string Server::MetricsText() const {
    return impl_->Metrics();
}

}  // namespace relay
