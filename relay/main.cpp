// tumblewick-relay: rooms by code for machines that cannot reach each other.
#include <sys/resource.h>

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "relay/server.h"
#include "relay/web_root.h"

namespace {

const char kUsage[] =
    "usage: tumblewick-relay [--port N] [--bind ADDRESS] [--metrics-port N] [--port-file FILE]\n"
    "                        [--web-root DIR] [--trust-proxy] [--max-rooms N] [--rooms-per-address N]\n"
    "                        [--machines-per-address N] [--handshakes-per-address N]\n"
    "                        [--max-connections N] [--messages-per-second N]\n"
    "                        [--bytes-per-second N] [--handshake-timeout MS] [--idle-timeout MS]\n"
    "                        [--failed-joins-per-minute N]\n";

bool Number(const char* text, long low, long high, long* out) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high)
        return false;
    *out = value;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    relay::Config config;
    std::string portFile;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--trust-proxy") {
            config.trustProxy = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "tumblewick-relay: %s needs a value\n%s", a.c_str(), kUsage);
            return 2;
        }
        const char* value = argv[++i];
        long n = 0;
        relay::Limits& l = config.limits;
        struct IntOption {
            const char* name;
            long low, high;
            int* target;
        };
        IntOption ints[] = {
            {"--port", 0, 65535, &config.port},
            {"--metrics-port", 0, 65535, &config.metricsPort},
            {"--max-rooms", 1, 10000000, &l.maxRooms},
            {"--rooms-per-address", 1, 10000000, &l.roomsPerAddress},
            {"--machines-per-address", 1, 10000000, &l.machinesPerAddress},
            {"--handshakes-per-address", 1, 10000000, &l.handshakesPerAddress},
            {"--max-connections", 1, 10000000, &l.maxConnections},
            {"--handshake-timeout", 100, 600000, &l.handshakeTimeoutMs},
            {"--idle-timeout", 100, 86400000, &l.idleTimeoutMs},
            {"--failed-joins-per-minute", 1, 1000000, &l.failedJoinsPerMinute},
        };
        bool known = false;
        for (const IntOption& o : ints) {
            if (a == o.name) {
                if (!Number(value, o.low, o.high, &n)) {
                    std::fprintf(stderr, "tumblewick-relay: %s takes a number from %ld to %ld, not %s\n",
                                 o.name, o.low, o.high, value);
                    return 2;
                }
                *o.target = static_cast<int>(n);
                known = true;
            }
        }
        if (known)
            continue;
        if (a == "--messages-per-second" || a == "--bytes-per-second") {
            if (!Number(value, 1, 100000000, &n)) {
                std::fprintf(stderr, "tumblewick-relay: %s takes a positive number, not %s\n", a.c_str(),
                             value);
                return 2;
            }
            (a == "--messages-per-second" ? l.messagesPerSecond : l.bytesPerSecond) = static_cast<double>(n);
        } else if (a == "--bind") {
            config.bind = value;
        } else if (a == "--web-root") {
            config.webRoot = value;
        } else if (a == "--port-file") {
            portFile = value;
        } else {
            std::fprintf(stderr, "tumblewick-relay: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }

    // Every machine is a descriptor: take all the system allows.
    rlimit files;
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY &&
        static_cast<long>(files.rlim_cur) < config.limits.maxConnections + 64) {
        config.limits.maxConnections = std::max(16, static_cast<int>(files.rlim_cur) - 64);
    }

    // Without --web-root, the site installed with the relay, if it was built.
    if (config.webRoot.empty()) {
        std::string looked;
        config.webRoot = relay::InstalledSite(&looked);
        if (config.webRoot.empty())
            std::fprintf(stderr,
                         "tumblewick-relay: no site installed (looked in %s): rooms only, no page; "
                         "--web-root DIR serves one\n",
                         looked.c_str());
    }

    boost::asio::io_context io(1);
    relay::Server server(io, config);
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "tumblewick-relay: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "tumblewick-relay: listening on %s:%d, metrics on %s:%d/metrics%s\n",
                 config.bind.c_str(), server.Port(), config.metricsBind.c_str(), server.MetricsPort(),
                 config.webRoot.empty() ? "" : (", serving the site in " + config.webRoot).c_str());
    if (!portFile.empty()) {
        std::string tmp = portFile + ".tmp";
        std::FILE* f = std::fopen(tmp.c_str(), "w");
        if (f == nullptr || std::fprintf(f, "%d %d\n", server.Port(), server.MetricsPort()) < 0 ||
            std::fclose(f) != 0 || std::rename(tmp.c_str(), portFile.c_str()) != 0) {
            std::fprintf(stderr, "tumblewick-relay: cannot write %s\n", portFile.c_str());
            return 1;
        }
    }
    boost::asio::signal_set signals(io, SIGTERM, SIGINT);
    signals.async_wait([&](const boost::system::error_code& ec, int) {
        if (!ec)
            server.Stop();
    });
    io.run();
    std::fprintf(stderr, "tumblewick-relay: stopped\n");
    return 0;
}
