// The one command-line reader of every program here: --help prints the usage
// on standard output and ends with 0, --version the program and version, a
// misuse one line on standard error and 2. Options come as `--name value` or
// `--name=value`; `--` ends them; numbers are decimal or 0x-hex, checked
// against their range whole (no trailing letters, no overflow).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cli {

class Options {
public:
    // `operands` as the usage line shows them ("SCRIPT", "[DIR]"); `about`
    // one or two sentences for --help.
    Options(const char* program, const char* operands, const char* about);

    Options& Flag(const char* name, bool* out, const char* help);
    Options& Text(const char* name, const char* metavar, std::string* out, const char* help);
    // Any integer type; `given` (optional) is set when the option appears.
    template <typename T>
    Options& Number(const char* name, const char* metavar, long long low, long long high, T* out,
                    const char* help, bool* given = nullptr) {
        return AddNumber(name, metavar, low, high, help, [out, given](long long v) {
            *out = static_cast<T>(v);
            if (given != nullptr)
                *given = true;
        });
    }
    // An option whose value the program checks itself: `take` returns an
    // empty string to accept it, else what is wrong with it.
    Options& Custom(const char* name, const char* metavar, const char* help,
                    std::function<std::string(const std::string&)> take);
    // An option followed by two words (`--name A B`), as a game number and its file.
    Options& Pair(const char* name, const char* metavars, const char* help,
                  std::function<std::string(const std::string&, const std::string&)> take);
    // Everything from the first operand on is operands (a command to run and its own options).
    Options& StopAtOperand() {
        stopAtOperand_ = true;
        return *this;
    }
    // Free text after the options in --help (examples, exit status).
    Options& Epilogue(const std::string& text);

    // Reads argv. Returns -1 to go on with the operands in `operands`, else the
    // status to exit with (0 after --help or --version, 2 after a misuse,
    // already reported).
    int Parse(int argc, char** argv, std::vector<std::string>* operands, size_t fewest = 0,
              size_t most = SIZE_MAX);

    // "PROGRAM: what (try --help)" on standard error; returns 2.
    int Misuse(const std::string& what) const;
    std::string Usage() const;

    // A word as a message echoes it: quoted, cut at 32 characters, the unprintable as \xNN.
    static std::string Quote(const std::string& word);
    // "takes a number LOW..HIGH (decimal or 0x-hex), got 'VALUE'"
    static std::string NumberProblem(long long low, long long high, const std::string& value);
    // Strict number reading, for programs that read numbers elsewhere too.
    static bool ReadNumber(const std::string& text, long long low, long long high, long long* out);

private:
    struct Entry {
        std::string name, metavar, help;
        bool takesValue;
        std::function<std::string(const std::string&)> take;  // value in, problem out
        bool* flag;
        std::function<std::string(const std::string&, const std::string&)> takePair;
        bool number;
    };
    Options& AddNumber(const char* name, const char* metavar, long long low, long long high, const char* help,
                       std::function<void(long long)> store);
    const Entry* Find(const std::string& name) const;

    std::string program_, operands_, about_, epilogue_;
    std::vector<Entry> entries_;
    bool stopAtOperand_ = false;
};

// The project's version, as --version prints it.
const char* Version();

}  // namespace cli
