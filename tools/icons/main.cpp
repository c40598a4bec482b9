// Writes the window icon (icon group 140) as PNG files in the sizes desktops
// look for: tumblewick-icons DIR makes DIR/<n>x<n>/apps/tumblewick.png. A size
// the icon file draws itself is copied as drawn; the others are scaled from
// the largest.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/resources.h"
#include "tools/common/ico.h"
#include "tools/common/options.h"
#include "tools/common/png.h"

int main(int argc, char** argv) {
    cli::Options cli(
        "tumblewick-icons", "DIR",
        "Writes the game's icon as DIR/<n>x<n>/apps/tumblewick.png for n = 16, 32, 48, 64, 128, 256.");
    cli.Epilogue("Exit status: 0 when every picture is written, 1 when one cannot be, 2 for a bad argument.");
    std::vector<std::string> operands;
    if (int status = cli.Parse(argc, argv, &operands, 1, 1); status >= 0)
        return status;
    ResourceBytes ico{};
    std::vector<IconImage> images;
    if (FindEmbeddedResource(kResourceIcon, 140, &ico))
        images = ReadIconImages(ico.data, ico.size);
    if (images.empty()) {
        std::fprintf(stderr, "tumblewick-icons: the icon resource is missing or unreadable\n");
        return 1;
    }
    for (int size : {16, 32, 48, 64, 128, 256}) {
        std::filesystem::path dir =
            std::filesystem::path(operands[0]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        if (error) {
            std::fprintf(stderr, "tumblewick-icons: cannot make %s: %s\n", dir.c_str(),
                         error.message().c_str());
            return 1;
        }
        std::string file = (dir / "tumblewick.png").string();
        if (!WritePng(file, size, size, IconRgba(IconOfSize(images, size)), 4)) {
            std::fprintf(stderr, "tumblewick-icons: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
