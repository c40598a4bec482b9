#include <algorithm>

#include "platform/sdl/sdl_box.h"

namespace platform::sdl {
namespace {

constexpr int kScreenMargin = 16;  // kept clear around a box, so its edges show
constexpr int kPadding = 12;       // inside the box, around the text
constexpr int kWidestText = 560;   // lines longer than this read badly

// The length of the UTF-8 character that starts at `at`.
size_t CharacterLength(const std::string& text, size_t at) {
    unsigned char c = static_cast<unsigned char>(text[at]);
    size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    return std::min(length, text.size() - at);
}

void WrapParagraph(const std::string& text, int width, const std::function<int(const std::string&)>& measure,
                   std::vector<std::string>* lines) {
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        // A word and the spaces after it go together; the spaces may hang
        // past the edge, where they show as nothing.
        size_t end = text.find(' ', at);
        end = end == std::string::npos ? text.size() : end;
        std::string word = text.substr(at, end - at);
        size_t spaces = end;
        while (spaces < text.size() && text[spaces] == ' ') ++spaces;
        std::string gap = text.substr(end, spaces - end);
        at = spaces;
        if (line.empty() || measure(line + word) <= width) {
            line += word;
        } else {
            lines->push_back(line);
            line = word;
        }
        // A word wider than a whole line is cut where the line ends.
        while (measure(line) > width && line.size() > 1) {
            size_t cut = 0;
            while (cut < line.size()) {
                size_t next = cut + CharacterLength(line, cut);
                if (cut > 0 && measure(line.substr(0, next)) > width)
                    break;
                cut = next;
            }
            if (cut >= line.size())
                break;
            lines->push_back(line.substr(0, cut));
            line = line.substr(cut);
        }
        line += gap;
    }
    lines->push_back(line);
}

}  // namespace

std::vector<std::string> WrapText(const std::string& text, int width,
                                  const std::function<int(const std::string&)>& measure) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        WrapParagraph(text.substr(start, end == std::string::npos ? std::string::npos : end - start), width,
                      measure, &lines);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

int TextWidthOn(const ScreenArea& screen) {
    return std::max(1, std::min(kWidestText, screen.width - 2 * kScreenMargin - 2 * kPadding));
}

ScreenArea PlaceBox(int width, int height, const ScreenArea& screen) {
    ScreenArea box;
    box.width = std::max(1, std::min(width, screen.width - 2 * kScreenMargin));
    box.height = std::max(1, std::min(height, screen.height - 2 * kScreenMargin));
    box.x = screen.x + (screen.width - box.width) / 2;
    box.y = screen.y + (screen.height - box.height) / 2;
    return box;
}

}  // namespace platform::sdl
