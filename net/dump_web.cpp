// A desync's dump in the page: a tab has no folder of its own to write into,
// so the replay script and trace go to the browser's console and stay on the
// module (Module.twDumps) for the page to offer, and the web build links no
// file system for them.
#include <emscripten.h>

#include "net/dump.h"

// clang-format off
EM_JS(void, tw_js_keep_dump, (const char* name, const char* script, const char* trace), {
    const dump = { name: UTF8ToString(name), script: UTF8ToString(script), trace: UTF8ToString(trace) };
    (Module.twDumps = Module.twDumps || []).push(dump);
    console.log(dump.name + ".replay.txt\n" + dump.script);
    console.log(dump.name + ".trace.txt\n" + dump.trace);
});
// clang-format on

namespace net {

std::string KeepDump(const std::string& prefix, int machine, const std::string& script,
                     const std::string& trace) {
    std::string base = prefix.substr(prefix.rfind('/') + 1) + "-machine" + std::to_string(machine + 1);
    tw_js_keep_dump(base.c_str(), script.c_str(), trace.c_str());
    return " This machine's replay script and trace are in the browser's console: " + base +
           ".replay.txt and " + base + ".trace.txt.";
}

}  // namespace net
