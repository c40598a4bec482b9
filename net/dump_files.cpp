// A desync's dump as two files: a tool names its own path; the game writes
// into its state folder, each dump under a name of its own, never through a
// link, and keeps a few.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "journal/state_folder.h"
#include "net/dump.h"

namespace net {

namespace {

// Dumps of a desync kept in the state folder, of each kind.
constexpr size_t kDumpsKept = 8;

}  // namespace

std::string KeepDump(const std::string& prefix, int machine, const std::string& script,
                     const std::string& trace) {
    std::string base = prefix + "-machine" + std::to_string(machine + 1);
    std::string folder;
    if (prefix.find('/') == std::string::npos) {
        folder = journal::StateFolder();
        std::string error;
        if (!journal::EnsureFolder(folder, &error))
            return " No replay script or trace was written (" + error + ").";
        char stamp[48];
        std::snprintf(stamp, sizeof stamp, "-%lld-%d", static_cast<long long>(std::time(nullptr)),
                      static_cast<int>(getpid()));
        base = folder + "/" + base + stamp;
    }
    std::string written, failed;
    for (auto [suffix, text] : {std::pair{".replay.txt", &script}, std::pair{".trace.txt", &trace}}) {
        std::string path = base + suffix, error;
        int fd = journal::CreateNew(path, &error);
        if (fd >= 0 && !journal::WriteAll(fd, text->data(), text->size(), &error))
            error = "cannot write " + path + ": " + error;
        if (fd >= 0 && close(fd) != 0 && error.empty())
            error = "cannot write " + path + ": " + std::strerror(errno);
        if (!error.empty()) {
            if (fd >= 0)
                unlink(path.c_str());  // half a dump would only mislead
            failed += (failed.empty() ? "" : "; ") + error;
        } else {
            written += (written.empty() ? "" : " and ") + path;
        }
    }
    if (!folder.empty()) {
        for (const char* suffix : {".replay.txt", ".trace.txt"})
            journal::KeepNewest(folder, prefix + "-machine", suffix, kDumpsKept);
    }
    std::string said;
    if (!written.empty())
        said += " This machine wrote its replay script and trace: " + written + ".";
    if (!failed.empty())
        said += " Not written: " + failed + ".";
    return said;
}

}  // namespace net
