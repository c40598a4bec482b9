// tumblewick-relay: rooms by code for machines that cannot reach each other.
#include <sys/resource.h>

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "relay/server.h"
#include "relay/web_root.h"
#include "tools/common/options.h"

// Fills a relay::Config from the command line, hands it to one relay::Server and runs that on a
// single io_context until a signal stops it. The order matters: the options are read first, then
// the descriptor limit caps maxConnections, then the web root is settled, and the finished config
// goes to the server after that. The port file follows a successful Start, because a port asked
// for as 0 has no number before then. The signal handler runs inside io.run(), on this same
// thread, so Stop is called as an ordinary handler.
int main(int argc, char** argv) {
    relay::Config config;
    std::string portFile;
    relay::Limits& l = config.limits;
    // The two rates are read as whole numbers through these locals and cast back to double after
    // parsing. Starting from the present limits keeps the default when an option is not given.
    long long messagesPerSecond = static_cast<long long>(l.messagesPerSecond);
    long long bytesPerSecond = static_cast<long long>(l.bytesPerSecond);
    // -h was taken for --help before every program here shared one reader.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-h") == 0)
            argv[i] = const_cast<char*>("--help");
    cli::Options cli("tumblewick-relay", "",
                     "Rooms by code for machines that cannot reach each other: each message goes to the\n"
                     "machines its envelope names, and nothing of the game is read.");
    cli.Number("port", "N", 0, 65535, &config.port,
               "the WebSocket port (default 24680; 0 takes any free one)")
        .Text("bind", "ADDRESS", &config.bind, "the address to listen on (default 0.0.0.0)")
        .Number("metrics-port", "N", 0, 65535, &config.metricsPort,
                "the Prometheus text port on 127.0.0.1 (default the port + 1; 0 takes any free one)")
        .Text("port-file", "FILE", &portFile, "write \"PORT METRICS-PORT\" here once both are open")
        .Text("web-root", "DIR", &config.webRoot,
              "serve this folder's files (the browser build) on the same port (default: the site "
              "installed beside the relay, if there is one)")
        .Flag("trust-proxy", &config.trustProxy,
              "behind a reverse proxy: count each machine by the last X-Forwarded-For address")
        .Number("max-rooms", "N", 1, 10000000, &l.maxRooms,
                "rooms open at once on this relay (default 20000)")
        .Number("rooms-per-address", "N", 1, 10000000, &l.roomsPerAddress,
                "rooms open at once from one source address (default 16)")
        .Number("machines-per-address", "N", 1, 10000000, &l.machinesPerAddress,
                "machines connected at once from one source address (default 256)")
        .Number("handshakes-per-address", "N", 1, 10000000, &l.handshakesPerAddress,
                "sockets not yet upgraded from one source address (default 64)")
        .Number("max-connections", "N", 1, 10000000, &l.maxConnections,
                "sockets held at once (default 40000, fewer if descriptors are fewer)")
        .Number("messages-per-second", "N", 1, 100000000, &messagesPerSecond,
                "messages a second from one machine, with a burst of twice that (default 60)")
        .Number("bytes-per-second", "N", 1, 100000000, &bytesPerSecond,
                "bytes a second from one machine, same burst (default 32768)")
        .Number("handshake-timeout", "MS", 100, 600000, &l.handshakeTimeoutMs,
                "from connecting to the upgrade done (default 5000)")
        .Number("idle-timeout", "MS", 100, 86400000, &l.idleTimeoutMs,
                "a machine in a room that sends nothing for this long is closed (default 60000)")
        .Number("failed-joins-per-minute", "N", 1, 1000000, &l.failedJoinsPerMinute,
                "wrong codes from one address before it is refused for the minute (default 20)")
        .Epilogue(
            "Logs one line per room opened and closed on standard error, never a room code.\n"
            "SIGTERM or SIGINT closes every room with \"the relay is stopping\" and exits.\n"
            "Exit status: 0 after a stop, 1 when a port cannot be had, 2 for a bad option.");
    std::vector<std::string> operands;
    // A status of 0 or more ends the program with that exit code; a negative one means carry on.
    if (int status = cli.Parse(argc, argv, &operands, 0, 0); status >= 0)
        return status;
    l.messagesPerSecond = static_cast<double>(messagesPerSecond);
    l.bytesPerSecond = static_cast<double>(bytesPerSecond);

    // Every machine is a descriptor: take all the system allows.
    rlimit files;
    // A process may raise its own soft limit as far as the hard one. The result of setrlimit is
    // not needed, because the limit is read again below.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    // With 1024 descriptors and the default of 40000, 1024 is less than 40064, so the cap becomes
    // 1024 - 64 = 960, and the 64 stay over for everything that is not a machine's socket. The
    // result is never set below 16. RLIM_INFINITY is ruled out first, since as a long it would not
    // compare as a large number.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY &&
        static_cast<long>(files.rlim_cur) < config.limits.maxConnections + 64) {
        config.limits.maxConnections = std::max(16, static_cast<int>(files.rlim_cur) - 64);
    }

    // Without --web-root, the site installed with the relay, if it was built.
    if (config.webRoot.empty()) {
        std::string looked;
        // Finding no site is not an error: the path searched is reported and the relay goes on
        // with rooms alone.
        config.webRoot = relay::InstalledSite(&looked);
        if (config.webRoot.empty())
            std::fprintf(stderr,
                         "tumblewick-relay: no site installed (looked in %s): rooms only, no page; "
                         "--web-root DIR serves one\n",
                         looked.c_str());
    }

    // The hint of 1 tells Asio that a single thread will run this context.
    boost::asio::io_context io(1);
    relay::Server server(io, config);
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "tumblewick-relay: %s\n", error.c_str());
        return 1;
    }
    // The ports are asked of the server, not of config, where either may still be 0. The string
    // joined in the last argument lives until the call returns, so its c_str() holds.
    std::fprintf(stderr, "tumblewick-relay: listening on %s:%d, metrics on %s:%d/metrics%s\n",
                 config.bind.c_str(), server.Port(), config.metricsBind.c_str(), server.MetricsPort(),
                 config.webRoot.empty() ? "" : (", serving the site in " + config.webRoot).c_str());
    if (!portFile.empty()) {
        // Writing beside the target and renaming means that a script waiting for the file finds
        // either nothing new or the whole line.
        std::string tmp = portFile + ".tmp";
        std::FILE* f = std::fopen(tmp.c_str(), "w");
        // The result of fclose counts too, because buffered text may meet a full disk only when it
        // is flushed.
        if (f == nullptr || std::fprintf(f, "%d %d\n", server.Port(), server.MetricsPort()) < 0 ||
            std::fclose(f) != 0 || std::rename(tmp.c_str(), portFile.c_str()) != 0) {
            std::fprintf(stderr, "tumblewick-relay: cannot write %s\n", portFile.c_str());
            return 1;
        }
    }
    boost::asio::signal_set signals(io, SIGTERM, SIGINT);
    // The wait is for one signal and is not armed again. An error code here means that the wait
    // was cancelled.
    signals.async_wait([&](const boost::system::error_code& ec, int) {
        if (!ec)
            server.Stop();
    });
    // The pending signal wait counts as work, so this does not return merely because no machine is
    // connected.
    io.run();
    std::fprintf(stderr, "tumblewick-relay: stopped\n");
    return 0;
}
