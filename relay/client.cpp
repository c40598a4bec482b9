/*
 * Keeps one machine's link to a relay over a Boost.Beast WebSocket, plain or with TLS, and turns
 * what arrives into events. Connect checks the address and code, then starts a chain of
 * asynchronous steps: name lookup, TCP connect, a TLS handshake when asked for, the WebSocket
 * upgrade, then a read that starts again after every good message. The handlers run inside Poll
 * and SendToMask, on the caller's thread, so a link makes no progress unless Poll is called.
 * Outgoing messages wait in a queue written one at a time, and events wait in `pending` until Poll
 * hands them over.
 */
#include "relay/client.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <cstring>
#include <deque>

#include "relay/client_events.h"
#include "relay/envelope.h"

namespace relay {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace {
constexpr const char* kDefaultPort = "24680";
constexpr const char* kDefaultSecurePort = "443";  // a TLS reverse proxy's
std::string trustedCertificates;                   // a CA file in place of the system's store
constexpr auto kConnectTimeout = std::chrono::seconds(10);
constexpr size_t kMaxBacklog = 512;  // a machine that queues more than this is not being read
}  // namespace

void TrustCertificatesIn(const std::string& caFile) {
    // Read when TLS is set up, after the name lookup, so a change made just after Connect can
    // still count for that connection.
    trustedCertificates = caFile;
}

bool ParseRelayAddress(const std::string& text, RelayAddress* out) {
    RelayAddress a;
    std::string rest = text;
    if (rest.rfind("wss://", 0) == 0) {
        a.secure = true;
        rest = rest.substr(6);
    } else if (rest.rfind("ws://", 0) == 0) {
        rest = rest.substr(5);
    }
    // A trailing slash is how an address is often copied; nothing may follow it.
    if (!rest.empty() && rest.back() == '/' && text.find("://") != std::string::npos)
        rest.pop_back();
    // A bare "HOST/" fails here, since the slash is forgiven only after a scheme, and so does any
    // scheme other than the two above.
    if (rest.find('/') != std::string::npos)
        return false;
    std::string port;
    // SplitBare fills in 24680 when no port is written, so its answer cannot tell a default from a
    // typed port. The colons inside "[v6]" do not count as a port, but "]:" does.
    bool portGiven = rest.find("]:") != std::string::npos ||
                     (rest.find('[') == std::string::npos && rest.find(':') != std::string::npos);
    if (!SplitBare(rest, &a.host, &port))
        return false;
    a.port = portGiven ? port : (a.secure ? kDefaultSecurePort : kDefaultPort);
    *out = a;
    return true;
}

bool SplitHostPort(const std::string& hostPort, std::string* host, std::string* port) {
    RelayAddress a;
    if (!ParseRelayAddress(hostPort, &a))
        return false;
    *host = a.host;
    *port = a.port;
    return true;
}

bool SplitBare(const std::string& hostPort, std::string* host, std::string* port) {
    std::string h = hostPort;
    std::string p = kDefaultPort;
    if (!h.empty() && h[0] == '[') {
        size_t close = h.find(']');
        if (close == std::string::npos)
            return false;
        std::string rest = h.substr(close + 1);
        // The brackets come off, so the host is stored as the plain address that the resolver and
        // make_address can read.
        h = h.substr(1, close - 1);
        if (!rest.empty()) {
            if (rest[0] != ':')
                return false;
            p = rest.substr(1);
        }
    } else {
        size_t colon = h.find(':');
        if (colon != std::string::npos) {
            if (h.find(':', colon + 1) != std::string::npos)
                return false;  // a bare IPv6 address needs brackets to carry a port
            p = h.substr(colon + 1);
            h = h.substr(0, colon);
        }
    }
    // "HOST:" and "[]" end here with an empty part. The limit of five characters also keeps the
    // sum below at 99999 or less, so it cannot overflow.
    if (h.empty() || p.empty() || p.size() > 5)
        return false;
    long number = 0;
    for (char c : p) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (c - '0');
    }
    // "HOST:65536" has five digits and passes the loop, but is refused here.
    if (number < 1 || number > 65535)
        return false;
    *host = h;
    *port = p;
    return true;
}

struct Client::Impl {
    asio::io_context io{1};
    // Keeps `io` from running out of work. Without it a poll with nothing outstanding would stop
    // the context, and later polls would return at once without running anything.
    asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
    tcp::resolver resolver{io};
    // One of the two, by the address's scheme.
    std::unique_ptr<websocket::stream<beast::tcp_stream>> plain;
    std::unique_ptr<ssl::context> tls;
    // Made from *tls and declared after it, so it is destroyed first.
    std::unique_ptr<websocket::stream<beast::ssl_stream<beast::tcp_stream>>> secure;
    bool wantSecure = false;
    beast::flat_buffer in;
    std::deque<std::vector<uint8_t>> out;
    // True from the start of an async_write until its handler runs. Beast allows one write at a
    // time on a stream, so WriteNext does nothing while this is set.
    bool writing = false;
    bool open = false;     // welcomed into the room
    bool ended = false;    // Closed reported or about to be
    bool closing = false;  // we asked to close
    int slot = -1;
    std::string host, port, target;

    template <class F>
    void With(F&& f) {
        // `f` is a generic lambda, so its body must compile for both stream types. Until the name
        // is looked up there is no stream, and `f` is not called.
        if (secure)
            f(*secure);
        else if (plain)
            f(*plain);
    }
    bool HasStream() const { return plain || secure; }
    tcp::socket* Socket() {
        if (secure)
            return &beast::get_lowest_layer(*secure).socket();
        if (plain)
            return &beast::get_lowest_layer(*plain).socket();
        return nullptr;
    }
    // Closing cancels what is outstanding, but the cancelled handlers still run at a later poll,
    // with an error. Callers therefore raise `generation` or call End first.
    void CloseSocket() {
        if (tcp::socket* s = Socket()) {
            beast::error_code ignored;
            s->close(ignored);
        }
    }
    void Drop() {
        CloseSocket();
        secure.reset();
        plain.reset();
    }
    std::string Where() const { return (wantSecure ? "wss://" : "") + host + ":" + port; }
    std::vector<ClientEvent> pending;
    // Raised by Connect, by Close before the welcome, and by the destructor. A handler carries the
    // value it was started with and compares it before touching anything else.
    int generation = 0;  // handlers of an earlier connection find it changed and do nothing

    // The first call wins, so a link reports one Closed event however many handlers fail after it.
    // It leaves the socket alone; a caller that wants it shut does that itself.
    void End(std::string reason, int code = 0) {
        if (ended)
            return;
        ended = true;
        open = false;
        out.clear();
        ClientEvent e;
        e.kind = ClientEvent::Closed;
        e.reason = std::move(reason);
        e.code = code;
        pending.push_back(std::move(e));
    }

    void Start() {
        int g = generation;
        resolver.async_resolve(
            host, port, [this, g](beast::error_code ec, tcp::resolver::results_type results) {
                if (g != generation)
                    return;
                if (ec) {
                    End("cannot find the relay " + host + ": " + ec.message());
                    return;
                }
                // MakeSecure has already reported the reason through End when it fails.
                if (wantSecure && !MakeSecure())
                    return;
                if (!wantSecure)
                    plain = std::make_unique<websocket::stream<beast::tcp_stream>>(io);
                With([&](auto& ws) {
                    // One deadline for the TCP connect, the TLS handshake and the upgrade
                    // together, as it is not lifted until the upgrade succeeds. The name lookup
                    // comes before it and is not counted.
                    beast::get_lowest_layer(ws).expires_after(kConnectTimeout);
                    beast::get_lowest_layer(ws).async_connect(
                        results, [this, g](beast::error_code ec, const tcp::endpoint&) { OnConnect(g, ec); });
                });
            });
    }

    // Checked against the system's authorities (or the file given), and for
    // this very name: a relay whose certificate fails either is not talked to.
    bool MakeSecure() {
        tls = std::make_unique<ssl::context>(ssl::context::tls_client);
        beast::error_code ec;
        if (trustedCertificates.empty())
            tls->set_default_verify_paths(ec);
        else
            tls->load_verify_file(trustedCertificates, ec);
        if (ec) {
            End("cannot read the certificate authorities " +
                (trustedCertificates.empty() ? std::string("of this system") : trustedCertificates) + ": " +
                ec.message());
            return false;
        }
        tls->set_verify_mode(ssl::verify_peer);
        secure = std::make_unique<websocket::stream<beast::ssl_stream<beast::tcp_stream>>>(io, *tls);
        // OpenSSL checks the name (or address) itself, so a mismatch is told as one.
        SSL* handle = secure->next_layer().native_handle();
        beast::error_code notAnAddress;
        // Used only to tell a name from an address, because OpenSSL checks the two through
        // different calls. Both must be set before the handshake, when the certificate is
        // verified.
        asio::ip::make_address(host, notAnAddress);
        bool named = notAnAddress ? SSL_set1_host(handle, host.c_str()) == 1
                                  : X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(handle), host.c_str()) == 1;
        // The name a proxy serving several sites picks the certificate by (a name, not an address).
        if (named && notAnAddress)
            named = SSL_set_tlsext_host_name(handle, host.c_str()) == 1;
        if (!named) {
            End("cannot check a certificate for the relay's name " + host);
            return false;
        }
        return true;
    }

    void OnConnect(int g, beast::error_code ec) {
        if (g != generation)
            return;
        if (ec) {
            End("cannot reach the relay " + Where() + ": " + ec.message());
            return;
        }
        beast::error_code ignored;
        // Sends small messages at once instead of letting TCP gather them. A failure costs only
        // delay, so it is ignored.
        Socket()->set_option(tcp::no_delay(true), ignored);
        if (secure) {
            secure->next_layer().async_handshake(ssl::stream_base::client, [this, g](beast::error_code ec) {
                if (g != generation)
                    return;
                if (ec) {
                    // The category is tested first because the number means an OpenSSL reason only
                    // when the error came from there; a timeout, for instance, has another
                    // category.
                    bool certificate = ec.category() == asio::error::get_ssl_category() &&
                                       ERR_GET_REASON(static_cast<unsigned long>(ec.value())) ==
                                           SSL_R_CERTIFICATE_VERIFY_FAILED;
                    // OpenSSL's own words for what is wrong with it: another name, an unknown authority.
                    long verdict = SSL_get_verify_result(secure->next_layer().native_handle());
                    std::string why =
                        verdict != X509_V_OK ? X509_verify_cert_error_string(verdict) : ec.message();
                    End(certificate
                            ? "the relay at " + Where() +
                                  " showed a certificate this machine does not trust (" + why +
                                  "); give the authority's file with --relay-ca FILE if it is your own"
                            : "cannot talk TLS with the relay at " + Where() + ": " + ec.message());
                    return;
                }
                Upgrade(g);
            });
            return;
        }
        Upgrade(g);
    }

    void Upgrade(int g) {
        With([&](auto& ws) {
            // Beast fails the read when a message is larger than this, so a relay cannot make `in`
            // grow without limit.
            ws.read_message_max(kMaxEnvelopedMessage);
            ws.binary(true);
            ws.async_handshake(host + ":" + port, target, [this, g](beast::error_code ec) {
                if (g != generation)
                    return;
                if (ec) {
                    End("the relay at " + Where() + " did not answer as a relay: " + ec.message());
                    return;
                }
                With([&](auto& ws) {
                    // The stream's own deadline must go before the WebSocket's timeouts take over,
                    // or it would cut a working link ten seconds after the connect began. With no
                    // idle timeout, a quiet room stays connected.
                    beast::get_lowest_layer(ws).expires_never();
                    // From here the relay's own pings and close handshake are bounded by beast.
                    ws.set_option(websocket::stream_base::timeout{std::chrono::seconds(5),
                                                                  websocket::stream_base::none(), false});
                });
                // The upgrade alone does not put this machine in the room: `open` waits for the
                // Welcome message in OnRead.
                Read(g);
            });
        });
    }

    // Beast answers pings and notices the close frame while a read is running, so one is kept
    // outstanding for as long as the link lasts.
    void Read(int g) {
        With(
            [&](auto& ws) { ws.async_read(in, [this, g](beast::error_code ec, size_t) { OnRead(g, ec); }); });
    }

    void OnRead(int g, beast::error_code ec) {
        if (g != generation)
            return;
        websocket::close_reason reason;
        bool binary = false;
        With([&](auto& ws) {
            reason = ws.reason();
            binary = ws.got_binary();
        });
        if (ec) {
            // A close frame read counts even when the answer to it could not be sent.
            if (ec == websocket::error::closed || reason.code != websocket::close_code::none) {
                std::string text = reason.reason.empty() ? std::string(CloseText(reason.code))
                                                         : std::string(reason.reason.c_str());
                // After Close the reason is "closed" whatever the relay wrote. Otherwise the
                // relay's own words are used, or the text for its code when it sent none.
                End(closing ? "closed" : text, reason.code);
            } else if (closing) {
                End("closed");
            } else {
                End("the relay is gone (" + ec.message() + ")");
            }
            return;
        }
        Incoming message;
        auto* data = static_cast<const uint8_t*>(in.cdata().data());
        if (!binary || ParseIncoming(data, in.size(), &message) != EnvelopeFault::None) {
            // End comes before the close so that this reason stands; handlers failing because of
            // the closed socket find `ended` set.
            End("the relay sent a message this machine does not understand");
            CloseSocket();
            return;
        }
        if (message.kind == Kind::Welcome) {
            open = true;
            slot = message.slot;
        }
        AppendEvents(message, &pending);
        // Comes after AppendEvents, which copies the payload into the event. The buffer must be
        // emptied because the next read adds to what it still holds.
        in.consume(in.size());
        Read(g);
    }

    // Starts the next write if none is running; its handler calls back here until the queue is
    // empty. After Close, the emptied queue leads to SendClose instead, so messages already queued
    // go out before the close frame.
    void WriteNext() {
        if (out.empty() || writing || !HasStream())
            return;
        writing = true;
        int g = generation;
        With([&](auto& ws) {
            ws.async_write(asio::buffer(out.front()), [this, g](beast::error_code ec, size_t) {
                if (g != generation)
                    return;
                writing = false;
                if (ec) {
                    out.clear();
                    return;  // the read side reports the end
                }
                out.pop_front();
                if (closing && out.empty())
                    SendClose();
                else
                    WriteNext();
            });
        });
    }

    void SendClose() {
        int g = generation;
        // Success reports nothing here, because the outstanding read then ends and OnRead reports
        // Closed. If both report, End keeps the first.
        With([&](auto& ws) {
            ws.async_close(websocket::close_code::normal, [this, g](beast::error_code ec) {
                if (g != generation)
                    return;
                if (ec)
                    End("closed");
            });
        });
    }
};

Client::Client() : impl_(std::make_unique<Impl>()) {}

// No close handshake and no Closed event: the socket is simply shut.
Client::~Client() {
    ++impl_->generation;
    impl_->CloseSocket();
}

bool Client::Connect(const std::string& hostPort, const std::string& code, bool open, std::string* error,
                     const std::string& pathPrefix) {
    return Connect(hostPort, code, static_cast<int>(open ? Mode::Open : Mode::Join), 0, error, pathPrefix);
}

// The checks come before anything is reset, so a false return leaves an existing link as it was.
// True means only that the lookup has started.
bool Client::Connect(const std::string& hostPort, const std::string& code, int mode, uint64_t key,
                     std::string* error, const std::string& pathPrefix) {
    Impl& c = *impl_;
    RelayAddress address;
    if (!ParseRelayAddress(hostPort, &address)) {
        *error = "not a relay address: " + hostPort + " (give HOST[:PORT] or wss://HOST[:PORT])";
        return false;
    }
    // Spaces and hyphens are dropped and letters raised, so "abc-def" becomes "ABCDEF" before its
    // length is checked.
    std::string normal;
    for (char ch : code) {
        if (ch == ' ' || ch == '-')
            continue;
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
        normal += ch;
    }
    bool codeOk = normal.size() == kCodeLength;
    for (char ch : normal) codeOk = codeOk && CodeCharacter(ch);
    if (!codeOk) {
        *error = "not a room code: " + code + " (six letters and digits)";
        return false;
    }
    // Must come before Drop: the old link's cancelled handlers run later, and with an unchanged
    // number they would end the new one.
    ++c.generation;
    c.Drop();
    c.in.clear();
    c.out.clear();
    c.writing = c.open = c.ended = c.closing = false;
    c.slot = -1;
    c.host = address.host;
    c.port = address.port;
    c.wantSecure = address.secure;
    c.target = MakeTarget(pathPrefix, normal, static_cast<Mode>(mode), key);
    c.Start();
    return true;
}

bool Client::SendToMask(unsigned mask, const uint8_t* data, size_t size) {
    Impl& c = *impl_;
    mask &= (1u << kSlots) - 1;
    // Takes this machine's own slot out of the mask; slot 0 sending to mask 1 is left with 0 and
    // refused below. The test for a negative slot avoids a negative shift, which is undefined.
    mask &= ~(1u << (c.slot < 0 ? 0 : c.slot));
    if (!c.open || c.closing || size > kMaxPayload || mask == 0 || c.out.size() >= kMaxBacklog)
        return false;
    // The data is copied behind the envelope, so the caller may reuse its buffer on return.
    std::vector<uint8_t> message(kEnvelopeBytes + size);
    message[0] = static_cast<uint8_t>(Kind::Data);
    message[1] = static_cast<uint8_t>(mask);
    if (size > 0)
        std::memcpy(message.data() + kEnvelopeBytes, data, size);
    c.out.push_back(std::move(message));
    c.WriteNext();
    // Let the socket take it now rather than at the next Poll.
    c.io.poll();
    // True means queued, not delivered. The poll may also have run a read handler, whose events
    // wait for the next Poll.
    return true;
}

bool Client::Send(int toSlot, const uint8_t* data, size_t size) {
    // Has to be tested first, as kEveryone is -1 and the range check below would refuse it.
    if (toSlot == kEveryone)
        return SendToMask((1u << kSlots) - 1, data, size);
    if (toSlot < 0 || toSlot >= kSlots || toSlot == impl_->slot)
        return false;
    return SendToMask(1u << toSlot, data, size);
}

int Client::Poll(int timeoutMs, std::vector<ClientEvent>* events) {
    Impl& c = *impl_;
    c.io.poll();
    if (c.pending.empty() && timeoutMs > 0) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (c.pending.empty()) {
            auto now = std::chrono::steady_clock::now();
            if (now >= until)
                break;
            // Runs at most one handler, which may bring no event, such as a finished write, so the
            // loop goes on until something is pending or the time is up.
            c.io.run_one_for(until - now);
        }
        c.io.poll();
    }
    int n = static_cast<int>(c.pending.size());
    for (ClientEvent& e : c.pending) events->push_back(std::move(e));
    c.pending.clear();
    return n;
}

int Client::Fd() const {
    tcp::socket* socket = impl_->Socket();
    // The Client still owns the descriptor, and a new Connect replaces it, so ask again instead of
    // keeping it.
    return socket != nullptr && socket->is_open() ? static_cast<int>(socket->native_handle()) : -1;
}

void Client::Close() {
    Impl& c = *impl_;
    if (c.ended || c.closing)
        return;
    c.closing = true;
    // Not in the room yet, so there is nobody to take leave of: the attempt is dropped and Closed
    // is ready for the next Poll.
    if (!c.open) {
        ++c.generation;
        c.CloseSocket();
        c.End("closed");
        return;
    }
    c.open = false;
    // With no write running the queue is empty, so the close can go now. Otherwise the write
    // handler sends it after the last message.
    if (!c.writing)
        c.SendClose();
}

bool Client::IsOpen() const {
    // Can turn false before the caller has seen Closed, which waits in `pending` until Poll.
    return impl_->open;
}

int Client::Slot() const {
    // Keeps its value after the link ends, until the next Connect sets it back to -1.
    return impl_->slot;
}

size_t Client::Backlog() const {
    // Counts the message being written too, since it leaves the queue when its write is done.
    return impl_->out.size();
}

}  // namespace relay
