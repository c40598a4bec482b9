/*
 * Turns a table of declared options into both the help text and the reading of argv. Flag, Custom
 * and Pair append an Entry, and Text and AddNumber go through Custom; Parse then finds words in
 * that table, stores values through the pointers and callbacks kept there, and gathers the rest as
 * operands. So options are declared before Parse, and the variables they point to must still exist
 * when it runs. A callback returns its complaint as text, or an empty string for success; Parse
 * puts the option's name before a complaint and hands it to Misuse for the exit status.
 */
#include "tools/common/options.h"

#include <cstdio>

#ifndef TW_VERSION
#define TW_VERSION "unknown"
#endif

namespace cli {

std::string Options::Quote(const std::string& word) {
    std::string out = "'";
    size_t shown = 0;
    for (char c : word) {
        // The count is of characters read, not written: a word of exactly 32 comes out whole, the
        // 33rd character brings the dots, and 32 escaped ones still fill 128 columns.
        if (shown++ == 32) {
            out += "...";  // what a message echoes is cut short
            break;
        }
        // Where char is signed, a byte such as 0xE9 would otherwise widen to 0xFFFFFFE9 when
        // printed as hex.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out + "'";
}

namespace {
// How a message names what an option wants: FILE is a file, DIR a folder.
std::string Wanted(const std::string& metavar, bool number) {
    if (number)
        return "a number";
    if (metavar == "FILE")
        return "a file";
    if (metavar == "DIR")
        return "a folder";
    return metavar;
}
}  // namespace

const char* Version() {
    return TW_VERSION;
}

Options::Options(const char* program, const char* operands, const char* about)
    : program_(program), operands_(operands), about_(about) {}

Options& Options::Flag(const char* name, bool* out, const char* help) {
    entries_.push_back({name, "", help, false, nullptr, out, nullptr, false});
    return *this;
}

Options& Options::Text(const char* name, const char* metavar, std::string* out, const char* help) {
    return Custom(name, metavar, help, [out](const std::string& v) {
        *out = v;
        return std::string();
    });
}

Options& Options::Custom(const char* name, const char* metavar, const char* help,
                         std::function<std::string(const std::string&)> take) {
    entries_.push_back({name, metavar, help, true, std::move(take), nullptr, nullptr, false});
    return *this;
}

Options& Options::Pair(const char* name, const char* metavars, const char* help,
                       std::function<std::string(const std::string&, const std::string&)> take) {
    entries_.push_back({name, metavars, help, true, nullptr, nullptr, std::move(take), false});
    return *this;
}

Options& Options::AddNumber(const char* name, const char* metavar, long long low, long long high,
                            const char* help, std::function<void(long long)> store) {
    Custom(name, metavar, help, [low, high, store](const std::string& v) {
        long long n = 0;
        if (!ReadNumber(v, low, high, &n))
            return NumberProblem(low, high, v);
        store(n);
        return std::string();
    });
    // Custom has just appended this option's entry, so back() is the right one. The mark makes
    // Parse ask for "a number" and leave a following word that starts with -- to ReadNumber to
    // refuse.
    entries_.back().number = true;
    return *this;
}

std::string Options::NumberProblem(long long low, long long high, const std::string& value) {
    return "takes a number " + std::to_string(low) + ".." + std::to_string(high) +
           " (decimal or 0x-hex), got " + Quote(value);
}

Options& Options::Epilogue(const std::string& text) {
    epilogue_ = text;
    return *this;
}

bool Options::ReadNumber(const std::string& text, long long low, long long high, long long* out) {
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    int base = 10;
    // More than two characters must remain, so a bare 0x is read as decimal and fails at the x.
    // The sign was taken before, so -0x10 gives -16.
    if (text.size() - at > 2 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
        base = 16;
        at += 2;
    }
    // An empty text or a sign alone has no digits and is no number.
    if (at >= text.size())
        return false;
    unsigned long long value = 0;
    const unsigned long long limit = 1ull << 63;  // the magnitude of the lowest long long
    for (; at < text.size(); ++at) {
        char c = text[at];
        int digit = c >= '0' && c <= '9'                 ? c - '0'
                    : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                         : -1;
        if (digit < 0)
            return false;
        // Dividing the limit tests value * base + digit without the product wrapping round. With
        // value 922337203685477580 in decimal, a last digit 8 gives a quotient equal to value and
        // passes, reaching 2^63; a 9 gives one less and is refused.
        if (value > (limit - static_cast<unsigned long long>(digit)) / static_cast<unsigned long long>(base))
            return false;  // beyond any range we take
        value = value * static_cast<unsigned long long>(base) + static_cast<unsigned long long>(digit);
    }
    // The loop lets 2^63 through, which fits only with a minus sign.
    if (!negative && value > static_cast<unsigned long long>(INT64_MAX))
        return false;
    // Negating while still unsigned is well defined even for 2^63, which has no positive long
    // long.
    long long n = negative ? static_cast<long long>(0 - value) : static_cast<long long>(value);
    if (n < low || n > high)
        return false;
    *out = n;
    return true;
}

const Options::Entry* Options::Find(const std::string& name) const {
    // The first entry of a name wins over a later duplicate. The pointer leads into entries_, so
    // declaring another option may invalidate it.
    for (const Entry& e : entries_)
        if (e.name == name)
            return &e;
    return nullptr;
}

int Options::Misuse(const std::string& what) const {
    std::fprintf(stderr, "%s: %s (try %s --help)\n", program_.c_str(), what.c_str(), program_.c_str());
    return 2;
}

std::string Options::Usage() const {
    std::string out =
        "Usage: " + program_ + " [OPTION]..." + (operands_.empty() ? "" : " " + operands_) + "\n";
    if (!about_.empty())
        out += about_ + "\n";
    out += "\nOptions:\n";
    auto line = [&out](const std::string& left, const std::string& help) {
        std::string l = "  " + left;
        // Help starts at column 26: "--scale N" takes 11 with its indent and gets 15 blanks. A
        // left side of 24 characters or more leaves no gap, so its help goes on the next line.
        if (l.size() < 26)
            l.resize(26, ' ');
        else
            l += "\n" + std::string(26, ' ');
        out += l + help + "\n";
    };
    for (const Entry& e : entries_) line("--" + e.name + (e.takesValue ? " " + e.metavar : ""), e.help);
    line("-h, --help", "show this help and exit");
    line("--version", "show the version and exit");
    if (!epilogue_.empty())
        out += "\n" + epilogue_ + (epilogue_.back() == '\n' ? "" : "\n");
    return out;
}

int Options::Parse(int argc, char** argv, std::vector<std::string>* operands, size_t fewest, size_t most) {
    operands->clear();
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Once options have ended, even "--" and "--help" are operands, which is why this test
        // comes first. An empty word and a lone dash are operands at any point.
        if (optionsEnd || arg == "-" || arg.empty() || arg[0] != '-') {
            operands->push_back(arg);
            optionsEnd = optionsEnd || stopAtOperand_;
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        // Acts as soon as it is reached: a misuse earlier on the line is reported instead, and
        // later words are not looked at.
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage().c_str(), stdout);
            std::fflush(stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("%s %s\n", program_.c_str(), Version());
            std::fflush(stdout);
            return 0;
        }
        // Single-dash words other than -h end here, negative numbers among them; as operands they
        // need a "--" before them.
        if (arg.size() < 3 || arg[1] != '-')
            return Misuse("unknown argument " + Quote(arg));
        std::string name = arg.substr(2), value;
        // Only the first equals sign splits, so --name=a=b has the value a=b, and --name= gives an
        // empty value rather than a missing one.
        size_t equals = name.find('=');
        bool inline_ = equals != std::string::npos;
        if (inline_) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        const Entry* e = Find(name);
        if (e == nullptr)
            return Misuse("unknown argument " + Quote("--" + name));
        if (!e->takesValue) {
            if (inline_)
                return Misuse("--" + name + " takes no value");
            *e->flag = true;
            continue;
        }
        // A word like an option is never taken for a file: `--out --quiet` is a forgotten file.
        auto missing = [&](int at) {
            return at >= argc || (!e->number && std::string(argv[at]).rfind("--", 0) == 0);
        };
        // For a Pair the metavar holds two words parted by one space; this is the first, and the
        // text after that space names the second. Without a space it is the whole metavar.
        const std::string first = e->metavar.substr(0, e->metavar.find(' '));
        if (!inline_) {
            if (missing(i + 1))
                return Misuse("--" + name + " needs " + Wanted(first, e->number || e->takePair != nullptr));
            value = argv[++i];
        }
        std::string problem;
        if (e->takePair) {
            // Here i stands on the word that gave the first value, either --name=A itself or the A
            // after --name, so the second value is the next word in both forms.
            if (missing(i + 1))
                return Misuse("--" + name + " " + value + " needs " +
                              Wanted(e->metavar.substr(first.size() + 1), false));
            problem = e->takePair(value, argv[++i]);
        } else {
            problem = e->take(value);
        }
        if (!problem.empty())
            return Misuse("--" + name + " " + problem);
    }
    if (operands->size() < fewest)
        return Misuse(operands_.empty() ? "missing operand" : "missing " + operands_);
    // Index most is the first operand beyond the allowed number, so the message points at where
    // the excess begins.
    if (operands->size() > most)
        return Misuse(most == 0 ? "takes no operand, got '" + (*operands)[0] + "'"
                                : "too many operands, from '" + (*operands)[most] + "'");
    return -1;
}

}  // namespace cli
