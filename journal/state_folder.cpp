/*
 * Names and makes the folder the journals live in, and does the plain file work there: creating a
 * file, writing it out and deleting the oldest beyond a limit. Nothing is remembered between
 * calls. StateFolder only builds a path, so EnsureFolder has to succeed on it before CreateNew
 * can.
 */
#include "journal/state_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace journal {

// A relative path in either variable is passed over. The empty string means no folder, which
// EnsureFolder turns into a message.
std::string StateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/')
        return std::string(state) + "/tumblewick";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.local/state/tumblewick";
    return std::string();
}

bool EnsureFolder(const std::string& folder, std::string* error) {
    if (folder.empty()) {
        *error = "no state folder: neither XDG_STATE_HOME nor HOME is an absolute path";
        return false;
    }
    // Makes each parent in turn: /a/b makes /a, then /a/b. EEXIST is accepted even for a plain
    // file, hence the stat at the end.
    for (size_t slash = 1; slash <= folder.size(); ++slash) {
        if (slash != folder.size() && folder[slash] != '/')
            continue;
        std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            *error = "cannot make " + part + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = folder + " is not a folder";
        return false;
    }
    return true;
}

// O_EXCL makes an existing name an error, so no earlier file is overwritten. The caller owns the
// descriptor; -1 means failure.
int CreateNew(const std::string& path, std::string* error) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        *error = "cannot create " + path + ": " + std::strerror(errno);
    return fd;
}

// A write may take only part of the data, so the loop goes on with the rest. After a failure some
// of it may already be written.
bool WriteAll(int fd, const void* data, size_t size, std::string* error) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = n < 0 ? std::strerror(errno) : "nothing written";
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void KeepNewest(const std::string& folder, const std::string& prefix, const std::string& suffix, size_t keep,
                const std::string& skip) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    struct Entry {
        std::string name;
        long long mtime;
    };
    std::vector<Entry> found;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name.size() < prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0 || name == skip)
            continue;
        struct stat st;
        // Links and folders are neither counted nor deleted.
        if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        found.push_back(
            {name, static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec});
    }
    closedir(dir);
    // The skipped file takes one of the places: with `keep` 20, 19 others stay. With `keep` 0 all
    // matches but `skip` go.
    size_t room = keep > 0 && !skip.empty() ? keep - 1 : keep;
    if (found.size() <= room)
        return;
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        return a.mtime != b.mtime ? a.mtime > b.mtime : a.name > b.name;
    });
    for (size_t i = room; i < found.size(); ++i) unlink((folder + "/" + found[i].name).c_str());
}

}  // namespace journal
