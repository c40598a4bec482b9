// The static site the relay may serve beside its rooms, read safely: only
// regular files that really lie inside the root, whatever the path or the
// links inside the folder say.
#pragma once

#include <string>

namespace relay {

struct WebFile {
    std::string body;
    const char* type = "application/octet-stream";
};

// `target` is the request target as sent ("/", "/index.html?x=1").
bool ReadWebFile(const std::string& root, const std::string& target, WebFile* out);

// The browser build as `cmake --install` puts it beside this program
// (PREFIX/share/tumblewick/site for PREFIX/bin/tumblewick-relay), else where
// the build's own prefix puts it; empty when neither holds an index.html,
// with `looked` naming the folders tried.
std::string InstalledSite(std::string* looked);

}  // namespace relay
