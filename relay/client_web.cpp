// The browser's side of the relay: the same Client as the desktop's, on the
// page's own WebSocket (tumblewick-rooms.js keeps the socket and queues what
// it hears). A wait is the frame's own pause, tw_js_sleep, which the socket
// cuts short when something arrives, so a tab hears its room as the desktop
// hears its socket.
#include <emscripten.h>

#include <cstring>

#include "relay/client.h"
#include "relay/client_events.h"
#include "relay/envelope.h"

extern "C" void tw_js_sleep(int milliseconds, int frame);  // platform/web/web_backend.cpp

// clang-format off
EM_JS(int, tw_js_socket_open, (const char* url), { return Module.twRooms.open(UTF8ToString(url)) ? 1 : 0; });
EM_JS(int, tw_js_socket_send, (const uint8_t* data, int size), {
    return Module.twRooms.send(HEAPU8.slice(data, data + size)) ? 1 : 0;
});
// The next thing the socket saw: 1 open, 2 a message (its bytes in `into`),
// 3 closed (the close code in *code, its words in `into`); 0 for none.
// *size is what `into` holds on the way in, what was written on the way out.
EM_JS(int, tw_js_socket_take, (uint8_t* into, int* size, int* code), {
    const e = Module.twRooms.take();
    if (!e) return 0;
    if (e.kind === 2) {
        const n = Math.min(e.bytes.length, HEAP32[size >> 2]);
        HEAPU8.set(e.bytes.subarray(0, n), into);
        HEAP32[size >> 2] = e.bytes.length;
    } else if (e.kind === 3) {
        HEAP32[code >> 2] = e.code;
        HEAP32[size >> 2] = stringToUTF8(e.reason || "", into, HEAP32[size >> 2]);
    }
    return e.kind;
});
EM_JS(int, tw_js_socket_waiting, (), { return Module.twRooms.waiting(); });
EM_JS(void, tw_js_socket_close, (), { Module.twRooms.close(); });
EM_JS(double, tw_js_socket_now, (), { return performance.now(); });
// clang-format on

namespace relay {

namespace {
constexpr const char* kDefaultPort = "24680";
}

bool SplitHostPort(const std::string& hostPort, std::string* host, std::string* port) {
    // The page gives the relay as a WebSocket address it found; a bare
    // HOST[:PORT] is taken as the desktop's would be.
    std::string h = hostPort, p = kDefaultPort;
    size_t colon = h.rfind(':');
    if (colon != std::string::npos && h.find(']') == std::string::npos) {
        p = h.substr(colon + 1);
        h = h.substr(0, colon);
    }
    if (h.empty())
        return false;
    *host = h;
    *port = p;
    return true;
}

struct Client::Impl {
    bool connected = false;  // a socket is asked for and not yet over
    bool open = false;       // welcomed into the room
    bool ended = false;
    bool closing = false;
    int slot = -1;
    std::vector<ClientEvent> pending;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kMaxEnvelopedMessage + 1);

    void End(std::string reason, int code) {
        if (ended)
            return;
        ended = true;
        open = false;
        connected = false;
        ClientEvent e;
        e.kind = ClientEvent::Closed;
        e.reason = std::move(reason);
        e.code = code;
        pending.push_back(std::move(e));
    }

    // Everything the socket has queued, as events.
    void Drain() {
        while (!ended) {
            int size = static_cast<int>(buffer.size()) - 1;
            int code = 0;
            int kind = tw_js_socket_take(buffer.data(), &size, &code);
            if (kind == 0)
                return;
            if (kind == 1)
                continue;  // the upgrade is done; the relay's welcome says we are in
            if (kind == 3) {
                std::string words(reinterpret_cast<const char*>(buffer.data()),
                                  static_cast<size_t>(size > 0 ? size : 0));
                if (closing)
                    End("closed", code);
                else if (code == 1006 || code == 0)
                    End("the relay is gone (the connection ended without a word)", code);
                else
                    End(words.empty() ? std::string(CloseText(static_cast<uint16_t>(code))) : words, code);
                return;
            }
            Incoming message;
            if (size > static_cast<int>(kMaxEnvelopedMessage) ||
                ParseIncoming(buffer.data(), static_cast<size_t>(size), &message) != EnvelopeFault::None) {
                tw_js_socket_close();
                End("the relay sent a message this machine does not understand", 0);
                return;
            }
            if (message.kind == Kind::Welcome) {
                open = true;
                slot = message.slot;
            }
            AppendEvents(message, &pending);
        }
    }
};

Client::Client() : impl_(std::make_unique<Impl>()) {}

Client::~Client() {
    if (impl_->connected)
        tw_js_socket_close();
}

bool Client::Connect(const std::string& where, const std::string& code, bool open, std::string* error,
                     const std::string& pathPrefix) {
    return Connect(where, code, static_cast<int>(open ? Mode::Open : Mode::Join), 0, error, pathPrefix);
}

bool Client::Connect(const std::string& where, const std::string& code, int mode, uint64_t key,
                     std::string* error, const std::string& pathPrefix) {
    Impl& c = *impl_;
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
    // "ws://host:port/prefix" from the page, or a bare HOST[:PORT].
    std::string base = where;
    if (base.rfind("ws://", 0) != 0 && base.rfind("wss://", 0) != 0)
        base = "ws://" + base;
    while (!base.empty() && base.back() == '/') base.pop_back();
    std::string url = base + MakeTarget(pathPrefix, normal, static_cast<Mode>(mode), key);
    if (c.connected)
        tw_js_socket_close();
    c.pending.clear();
    c.open = c.ended = c.closing = false;
    c.slot = -1;
    if (!tw_js_socket_open(url.c_str())) {
        *error = "not a relay address: " + where;
        return false;
    }
    c.connected = true;
    return true;
}

bool Client::SendToMask(unsigned mask, const uint8_t* data, size_t size) {
    Impl& c = *impl_;
    mask &= (1u << kSlots) - 1;
    mask &= ~(1u << (c.slot < 0 ? 0 : c.slot));
    if (!c.open || c.closing || size > kMaxPayload || mask == 0)
        return false;
    uint8_t message[kMaxEnvelopedMessage];
    message[0] = static_cast<uint8_t>(Kind::Data);
    message[1] = static_cast<uint8_t>(mask);
    if (size > 0)
        std::memcpy(message + kEnvelopeBytes, data, size);
    return tw_js_socket_send(message, static_cast<int>(kEnvelopeBytes + size)) != 0;
}

bool Client::Send(int toSlot, const uint8_t* data, size_t size) {
    if (toSlot == kEveryone)
        return SendToMask((1u << kSlots) - 1, data, size);
    if (toSlot < 0 || toSlot >= kSlots || toSlot == impl_->slot)
        return false;
    return SendToMask(1u << toSlot, data, size);
}

int Client::Poll(int timeoutMs, std::vector<ClientEvent>* events) {
    Impl& c = *impl_;
    c.Drain();
    if (c.pending.empty() && timeoutMs > 0 && !c.connected) {
        // Nothing more can come, and the wait is still a wait: a host whose
        // relay is gone plays on, and a loop of waits that return at once
        // would never give the browser its turn.
        tw_js_sleep(timeoutMs, 0);
    } else if (c.pending.empty() && timeoutMs > 0) {
        // Back to the browser until the time is up or the socket speaks.
        double until = tw_js_socket_now() + timeoutMs;
        while (c.pending.empty() && c.connected) {
            double left = until - tw_js_socket_now();
            if (left <= 0)
                break;
            if (tw_js_socket_waiting() == 0)
                tw_js_sleep(static_cast<int>(left + 0.999), 0);
            c.Drain();
        }
    }
    int n = static_cast<int>(c.pending.size());
    for (ClientEvent& e : c.pending) events->push_back(std::move(e));
    c.pending.clear();
    return n;
}

int Client::Fd() const {
    return -1;  // the page holds the socket
}

void Client::Close() {
    Impl& c = *impl_;
    if (c.ended || c.closing)
        return;
    c.closing = true;
    c.open = false;
    tw_js_socket_close();
    // The browser finishes the close handshake on its own; the game need not wait for it.
    c.End("closed", 1000);
}

bool Client::IsOpen() const {
    return impl_->open;
}

int Client::Slot() const {
    return impl_->slot;
}

size_t Client::Backlog() const {
    return 0;  // the browser's socket takes everything at once
}

}  // namespace relay
