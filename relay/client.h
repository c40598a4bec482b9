// A machine's side of the relay: connect to a room by code, then send to
// slots and poll for what happened. Non-blocking throughout; Poll waits at
// most the time it is given, so it can stand in for a frame's pause. Nothing
// of the game is in here, so the browser's copy of it can stay this small.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace relay {

struct ClientEvent {
    enum Kind {
        Opened,   // this machine is in the room, as `slot`
        Joined,   // `slot` is in the room (also for each machine already in when this one came)
        Left,     // `slot` has gone
        Message,  // `bytes` from `slot`
        Closed,   // the link is over; `reason` says why in plain words, `code` is the close code or 0
        Keyed,    // `key` opens this room again by its code (after ?keep or ?reopen)
    } kind = Closed;
    int slot = -1;
    uint64_t key = 0;
    std::vector<uint8_t> bytes;
    std::string reason;
    int code = 0;
};

constexpr int kEveryone = -1;  // Send to every other machine in the room

class Client {
public:
    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Starts connecting to "host", "host:port", "[v6]:port" or any of them
    // after "wss://" (see RelayAddress), to open the room `code` or join it. False, with a line in
    // *error, only for an address or code that cannot be used at all;
    // everything later comes as events. `pathPrefix` is for a relay that a
    // reverse proxy puts under a folder of its own.
    bool Connect(const std::string& hostPort, const std::string& code, bool open, std::string* error,
                 const std::string& pathPrefix = "");
    // The same with any mode of relay/envelope.h's (Mode as an int: 0 open,
    // 1 join, 2 keep, 3 reopen, with its `key`).
    bool Connect(const std::string& hostPort, const std::string& code, int mode, uint64_t key,
                 std::string* error, const std::string& pathPrefix = "");
    // Queues a message for one slot, or kEveryone. False when the room is not
    // joined yet or is gone, or the message is bigger than the relay takes.
    bool Send(int toSlot, const uint8_t* data, size_t size);
    bool SendToMask(unsigned mask, const uint8_t* data, size_t size);
    // Appends what happened to *events, waiting up to timeoutMs for the first
    // thing to happen (0: only what is already there). Returns how many it added.
    int Poll(int timeoutMs, std::vector<ClientEvent>* events);
    // The socket, for a caller that waits on several things at once (-1 while
    // the relay's name is being looked up); readable means Poll has work.
    int Fd() const;
    // Closes politely; a Closed event follows from Poll.
    void Close();
    bool IsOpen() const;  // in the room
    int Slot() const;     // -1 until Opened
    // The messages Send queued that the socket has not taken yet.
    size_t Backlog() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// A relay's address as a player gives it: "host[:port]" (plain WebSocket,
// port 24680 when none) or "wss://host[:port]" (TLS, as a reverse proxy in
// front of a relay offers it; port 443 when none); "ws://" may be written too.
struct RelayAddress {
    bool secure = false;
    std::string host, port;
};
bool ParseRelayAddress(const std::string& text, RelayAddress* out);
// The host and port of any of those; false if it is no address at all.
bool SplitHostPort(const std::string& hostPort, std::string* host, std::string* port);
// "host[:port]" alone, the port 24680 when none.
bool SplitBare(const std::string& hostPort, std::string* host, std::string* port);

// A TLS relay's certificate is checked against the system's store of
// authorities, or against the ones in this PEM file instead ("" for the
// system's again). For the whole process; connections made later use it.
void TrustCertificatesIn(const std::string& caFile);

}  // namespace relay
