// An X server that takes every connection and never answers, as a hung one
// does. It listens on the abstract socket of the first free display number
// from 6000 up, prints that number, then a line for each client it takes;
// it ends after the given seconds (default 60), so a test never leaves it behind.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/common/options.h"

int main(int argc, char** argv) {
    cli::Options cli(
        "tw_mute_x_server", "[SECONDS]",
        "Listens as an X server that never answers, for SECONDS (default 60), and prints its display.");
    std::vector<std::string> operands;
    if (int status = cli.Parse(argc, argv, &operands, 0, 1); status >= 0)
        return status;
    long long seconds = 60;
    if (!operands.empty() && !cli::Options::ReadNumber(operands[0], 1, 86400, &seconds))
        return cli.Misuse("SECONDS " + cli::Options::NumberProblem(1, 86400, operands[0]));
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    if (listener < 0)
        return 1;
    int display = -1;
    for (int n = 6000; n < 6500 && display < 0; ++n) {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
        std::memcpy(address.sun_path + 1, name.data(), name.size());  // abstract: nothing on disk
        socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0)
            display = n;
    }
    if (display < 0 || listen(listener, 8) != 0)
        return 1;
    std::printf("%d\n", display);
    std::fflush(stdout);

    std::vector<pollfd> fds = {{listener, POLLIN, 0}};
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (poll(fds.data(), fds.size(), 100) <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            int client = accept(listener, nullptr, nullptr);
            if (client >= 0) {
                fds.push_back({client, POLLIN, 0});
                std::printf("client\n");
                std::fflush(stdout);
            }
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char bytes[4096];
            if (read(fds[i].fd, bytes, sizeof bytes) <= 0) {  // read and drop; gone clients leave
                close(fds[i].fd);
                fds.erase(fds.begin() + static_cast<long>(i--));
            }
        }
    }
    return 0;
}
