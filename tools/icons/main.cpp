// Writes the window icon (icon group 140) as PNG files in the sizes desktops
// look for: tumblewick-icons DIR makes DIR/<n>x<n>/apps/tumblewick.png. A size
// the icon file draws itself is copied as drawn; the others are scaled from
// the largest.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "tools/common/ico.h"
#include "tools/common/png.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tumblewick-icons DIR\n");
        return 2;
    }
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
            std::filesystem::path(argv[1]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::filesystem::create_directories(dir);
        if (!WritePng((dir / "tumblewick.png").string(), size, size, IconRgba(IconOfSize(images, size)), 4)) {
            std::fprintf(stderr, "tumblewick-icons: cannot write %s\n", dir.c_str());
            return 1;
        }
    }
    return 0;
}
