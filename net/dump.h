// Where a desync's replay script and trace go. The desktop writes them as
// files (net/dump_files.cpp), the page hands them to the browser
// (net/dump_web.cpp), so the web build links no file system.
#pragma once

#include <string>

namespace net {

// Keeps PREFIX-machineN.replay.txt and .trace.txt: a prefix with a slash is
// a tool's own path, any other goes under the game's state folder. Returns
// the sentence for the player: what was kept where, and what could not be.
std::string KeepDump(const std::string& prefix, int machine, const std::string& script,
                     const std::string& trace);

}  // namespace net
