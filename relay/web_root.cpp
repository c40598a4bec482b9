/*
 * Turns a request target into a file's bytes and content type, and finds the folder such files can
 * come from. ReadWebFile first filters the path as text, then resolves links and compares the
 * result with the resolved root, and only then opens and reads it. Each refusal returns a bare
 * false, so the caller cannot tell a bad name from an absent file. The two public functions share
 * no state.
 */
#include "relay/web_root.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace relay {

namespace {

constexpr off_t kMaxFile = 64 << 20;

const char* TypeOf(const std::string& path) {
    struct Known {
        const char* extension;
        const char* type;
    };
    static const Known kKnown[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".wasm", "application/wasm"},
        {".css", "text/css"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".gz", "application/gzip"},
        {".txt", "text/plain; charset=utf-8"},
        {".data", "application/octet-stream"},
    };
    for (const Known& k : kKnown) {
        size_t n = std::strlen(k.extension);
        // The dot is part of the suffix, so "/a.mjs" does not match ".js"; "/app.js.gz" goes by
        // its last extension and is gzip. Case matters.
        if (path.size() >= n && path.compare(path.size() - n, n, k.extension) == 0)
            return k.type;
    }
    return "application/octet-stream";
}

}  // namespace

bool ReadWebFile(const std::string& root, const std::string& target, WebFile* out) {
    std::string path = target.substr(0, target.find_first_of("?#"));
    if (path.empty() || path[0] != '/' || path.size() > 512)
        return false;
    // No escapes to decode, no backslashes, no dot segments: the plain names
    // the site uses and nothing a file system could read another way.
    for (size_t i = 0; i < path.size(); ++i) {
        char c = path[i];
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                     c == '-' || c == '_' || c == '.';
        if (!plain)
            return false;
        if (c == '.' && (i == 0 || path[i - 1] == '/'))
            return false;  // "..", ".", and hidden files alike
        if (c == '/' && i > 0 && path[i - 1] == '/')
            return false;
    }
    // "/" becomes "/index.html"; "/docs" without the slash names the folder itself and fails the
    // regular-file test below.
    if (path.back() == '/')
        path += "index.html";
    char realRoot[PATH_MAX];
    char realFile[PATH_MAX];
    if (realpath(root.c_str(), realRoot) == nullptr)
        return false;
    std::string joined = std::string(realRoot) + path;
    // Links are followed, then the place they lead must still be inside the root.
    if (realpath(joined.c_str(), realFile) == nullptr)
        return false;
    // The character after the prefix must be a slash: with root "/srv/site" (length 9),
    // "/srv/site2/a" shares the prefix but has '2' at index 9.
    size_t rootLength = std::strlen(realRoot);
    if (std::strncmp(realFile, realRoot, rootLength) != 0 || realFile[rootLength] != '/')
        return false;
    int fd = open(realFile, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat info;
    // Asked of the open descriptor, not the path, so type and size belong to the very file being
    // read.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFile) {
        close(fd);
        return false;
    }
    out->body.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    // read may return less than asked, hence the loop; 0 means the file shrank since fstat, and
    // failing avoids a body padded with zero bytes.
    while (done < out->body.size()) {
        ssize_t n = read(fd, &out->body[done], out->body.size() - done);
        if (n <= 0) {
            close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    close(fd);
    // Judged by the requested name, not by where a link led.
    out->type = TypeOf(path);
    return true;
}

std::string InstalledSite(std::string* looked) {
    std::vector<std::string> folders;
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        // readlink writes no terminator, so the length must come from n.
        std::string program(self, static_cast<size_t>(n));
        folders.push_back(program.substr(0, program.rfind('/') + 1) + TW_SITE_FROM_PROGRAM);
    }
    folders.push_back(TW_SITE_INSTALLED);
    looked->clear();
    for (const std::string& folder : folders) {
        struct stat index;
        if (stat((folder + "/index.html").c_str(), &index) == 0 && S_ISREG(index.st_mode)) {
            char real[PATH_MAX];
            return realpath(folder.c_str(), real) != nullptr ? std::string(real) : folder;
        }
        *looked += (looked->empty() ? "" : " or ") + folder;
    }
    return std::string();
}

}  // namespace relay
