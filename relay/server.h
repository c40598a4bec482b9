// The relay: rooms of up to four machines meeting by code, each message
// forwarded to the slots its envelope names, stamped with its sender's slot.
// One thread runs it all on the io_context it is given.
#pragma once

#include <boost/asio/io_context.hpp>
#include <cstdint>
#include <memory>
#include <string>

namespace relay {

// Every limit the relay enforces, with the defaults a public relay runs.
struct Limits {
    int roomsPerAddress = 16;       // rooms open at once from one source address
    int machinesPerAddress = 256;   // machines connected at once from one source address
    int handshakesPerAddress = 64;  // sockets not yet upgraded from one source address (not behind a proxy)
    int maxRooms = 20000;           // rooms open at once on this relay
    int maxConnections = 40000;     // sockets held at once, handshaking or in a room
    double messagesPerSecond = 60;  // per machine, with a burst of twice that
    double bytesPerSecond = 32768;  // per machine, payload and envelope, same burst
    int handshakeTimeoutMs = 5000;  // from the connection to the upgrade done
    int idleTimeoutMs = 60000;      // nothing received from a machine in a room
    int failedJoinsPerMinute = 20;  // wrong codes from one address before it is refused
    int backlogMessages = 256;      // unsent messages queued for one slow machine
};

struct Config {
    std::string bind = "0.0.0.0";
    int port = 24680;
    int metricsPort = -1;  // -1: port + 1; 0: any free port
    std::string metricsBind = "127.0.0.1";
    bool trustProxy = false;  // take the source address from X-Forwarded-For
    std::string webRoot;      // serve this folder's files on the same port
    Limits limits;
};

class Server {
public:
    Server(boost::asio::io_context& io, Config config);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds both ports; false with a line in *error when either cannot be had.
    bool Start(std::string* error);
    int Port() const;
    int MetricsPort() const;
    // Closes every room with "going away"; io.run() returns once they are gone.
    void Stop();
    // The Prometheus text the metrics port serves.
    std::string MetricsText() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace relay
