// Runs one of the tools as a program, as a user would from a shell, and
// keeps its exit status, standard output and standard error.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace program_run {

struct Outcome {
    int status = -1;
    std::string out, err;
};

inline std::string Slurp(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// `command` runs in `dir` with standard input from `input` (a path the shell
// reads), its output kept in dir/out and dir/err.
inline Outcome RunIn(const std::filesystem::path& dir, const std::string& command, const std::string& input) {
    std::string line = "cd '" + dir.string() + "' && " + command + " < " + input + " > out 2> err";
    int raw = std::system(line.c_str());
    Outcome o;
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    o.out = Slurp(dir / "out");
    o.err = Slurp(dir / "err");
    return o;
}

inline int Lines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

}  // namespace program_run
