// contact_sheet OUTPUT_DIR [SCALE]: every embedded picture as a PNG with its grid drawn over it
// (textures twice: as stored, and over a checkerboard where cyan is see-through), the icon's images,
// then one line per sound. Exits 1 when a picture could not be written, 2 for a bad argument.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "resources/manifest.h"
#include "tools/common/ico.h"
#include "tools/common/options.h"
#include "tools/common/png.h"

namespace {

int writeFailures = 0;

// Counts each failure but names only the first path; main prints the total at the end and takes
// the exit status from it.
void CannotWrite(const std::string& path) {
    // Once the folder is full or shut, every other picture would say the same.
    if (writeFailures++ == 0)
        std::fprintf(stderr, "contact_sheet: cannot write %s\n", path.c_str());
}

uint32_t U16(const uint8_t* p) {
    // Low byte first, whatever the machine's own order: 0x34 0x12 gives 0x1234.
    return p[0] | (p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
    return U16(p) | (U16(p + 2) << 16);
}

// Top-down RGB of a 24-bit bottom-up BMP.
bool DecodeBmp(const ResourceBytes& r, int* w, int* h, std::vector<uint8_t>* rgb) {
    if (r.size < 54 || r.data[0] != 'B' || U16(r.data + 28) != 24)
        return false;
    *w = static_cast<int>(U32(r.data + 18));
    *h = static_cast<int>(U32(r.data + 22));
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and a stride of 16.
    const int stride = (*w * 3 + 3) & ~3;
    const uint8_t* px = r.data + U32(r.data + 10);
    rgb->resize(static_cast<size_t>(*w) * *h * 3);
    for (int y = 0; y < *h; ++y) {
        // The file holds the bottom row first, so output row 0 reads stored row h - 1.
        const uint8_t* row = px + static_cast<size_t>(*h - 1 - y) * stride;
        for (int x = 0; x < *w; ++x) {
            uint8_t* o = &(*rgb)[(static_cast<size_t>(y) * *w + x) * 3];
            // BMP stores blue, green, red; the PNG writer wants red first.
            o[0] = row[3 * x + 2], o[1] = row[3 * x + 1], o[2] = row[3 * x];
        }
    }
    return true;
}

void Review(const BitmapEntry& e, const std::string& dir, int scale, bool checker) {
    ResourceBytes r{};
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    if (!FindEmbeddedResource(kResourceBitmap, e.id, &r) || !DecodeBmp(r, &w, &h, &rgb)) {
        std::printf("bitmap %d: MISSING OR UNREADABLE\n", e.id);
        return;
    }
    const int W = w * scale, H = h * scale;
    std::vector<uint8_t> out(static_cast<size_t>(W) * H * 3);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // Integer division repeats each source pixel in a scale x scale block: at scale 3,
            // output column 7 shows source column 2.
            const uint8_t* s = &rgb[(static_cast<size_t>(y / scale) * w + x / scale) * 3];
            uint8_t* o = &out[(static_cast<size_t>(y) * W + x) * 3];
            std::memcpy(o, s, 3);
            // Only pure cyan counts as see-through; a shade one step off stays as it is.
            if (checker && s[0] == 0 && s[1] == 255 && s[2] == 255) {
                // The squares are 4 output pixels wide at any scale, light and dark by turns.
                const uint8_t g = ((x / 4 + y / 4) % 2) ? 90 : 140;
                o[0] = o[1] = o[2] = g;
            }
            const int px = x / scale, py = y / scale;
            // Marks the left and top edge of each cell, one output pixel thick whatever the scale,
            // and nothing for a picture of a single cell. The range tests must stay ahead of the
            // remainders: a column below cellWidth * columns proves that cellWidth is not 0, and
            // the same goes for the rows.
            const bool onGrid =
                (e.columns * e.rows > 1) && px < e.cellWidth * e.columns && py < e.cellHeight * e.rows &&
                ((px % e.cellWidth == 0 && x % scale == 0) || (py % e.cellHeight == 0 && y % scale == 0));
            // Every other pixel is left alone, so the magenta line is dotted and the picture shows
            // through. It is drawn after the checkerboard and so stays visible on it.
            if (onGrid && ((x + y) % 2 == 0))
                o[0] = 255, o[1] = 0, o[2] = 255;
        }
    }
    const std::string path = dir + "/bitmap_" + std::to_string(e.id) + (checker ? "_alpha" : "") + ".png";
    if (!WritePng(path, W, H, out))
        CannotWrite(path);
    // The line is printed on the plain pass only, or a texture would be listed twice.
    if (!checker)
        std::printf("bitmap %d  %dx%d  grid %dx%d in %dx%d  %s  %s\n", e.id, w, h, e.cellWidth, e.cellHeight,
                    e.columns, e.rows, e.use == BitmapUse::kTexture ? "texture" : "surface", e.what);
}

void ListWave(const WaveEntry& e) {
    ResourceBytes r{};
    if (!FindEmbeddedResource(kResourceWave, e.id, &r) || r.size < 12) {
        std::printf("wave %d: MISSING\n", e.id);
        return;
    }
    int bits = 0, rate = 0, channels = 0;
    bool fact = false;
    const uint8_t* data = nullptr;
    uint32_t dataBytes = 0;
    // Chunks start after the 12-byte RIFF header, each with a 4-byte tag and a 4-byte size. They
    // are told apart by tag, so their order does not matter and unknown ones are stepped over.
    for (size_t at = 12; at + 8 <= r.size;) {
        const uint32_t size = U32(r.data + at + 4);
        if (std::memcmp(r.data + at, "fmt ", 4) == 0) {
            // Offsets count from the chunk's tag, so the format fields begin at 8: channels at 2
            // within them, rate at 4, bits at 14.
            channels = static_cast<int>(U16(r.data + at + 10));
            rate = static_cast<int>(U32(r.data + at + 12));
            bits = static_cast<int>(U16(r.data + at + 22));
        } else if (std::memcmp(r.data + at, "fact", 4) == 0) {
            fact = true;
        } else if (std::memcmp(r.data + at, "data", 4) == 0) {
            data = r.data + at + 8;
            dataBytes = size;
        }
        // A body of odd size is followed by a pad byte that its size leaves out: size 5 advances 8
        // + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    // A wave that lacks its format or data chunk still has the starting values here.
    if (data == nullptr || bits == 0 || rate == 0) {
        std::printf("wave %d: UNREADABLE\n", e.id);
        return;
    }
    const uint32_t samples = dataBytes / static_cast<uint32_t>(bits / 8);
    double peak = 0;
    for (uint32_t i = 0; i < samples; ++i) {
        // 8-bit samples are unsigned around 128, so 192 gives 0.5; 16-bit ones are signed, so
        // -16384 gives -0.5. Both scales run from -1 to just under 1, which makes the peaks
        // comparable.
        const double v =
            bits == 8 ? (data[i] - 128) / 128.0 : static_cast<int16_t>(U16(data + 2 * i)) / 32768.0;
        peak = std::max(peak, v < 0 ? -v : v);
    }
    std::printf("wave %d  %-15s %2d bit %5d Hz %s  %7u samples  %6.3f s  peak %.2f%s\n", e.id, e.name, bits,
                rate, channels == 1 ? "mono" : "STEREO", samples, static_cast<double>(samples) / rate, peak,
                fact ? "  fact" : "");
}

// Every picture and the icon are written into dir at the given scale.
void WriteIcons(const std::string& dir, int scale) {
    ResourceBytes icon{};
    // Nothing is said here about a missing icon, since main looks it up again and reports it.
    if (!FindEmbeddedResource(kResourceIcon, kIconGroup, &icon))
        return;
    for (const IconImage& image : ReadIconImages(icon.data, icon.size)) {
        // The list holds this image alone, so it is the one scaled and not the largest of the
        // group. The target is a whole multiple of its width, which keeps the pixels sharp.
        const IconImage big = IconOfSize({image}, image.width * scale);
        const std::string path = dir + "/icon_" + std::to_string(image.width) + ".png";
        if (!WritePng(path, big.width, big.height, IconRgba(big), 4))
            CannotWrite(path);
    }
}

}  // namespace

int main(int argc, char** argv) {
    cli::Options cli(
        "contact_sheet", "OUTPUT_DIR [SCALE]",
        "Writes every picture as OUTPUT_DIR/bitmap_ID.png (SCALE 1 to 16, default 1), the icon's\n"
        "images as OUTPUT_DIR/icon_N.png, and lists every sound.");
    cli.Epilogue("Exit status: 0 when every picture is written, 1 when one cannot be, 2 for a bad argument.");
    std::vector<std::string> operands;
    // Parse gives -1 to go on; 0 after --help must end the program just as 2 after a misuse does.
    // From here on there are one or two operands.
    if (int status = cli.Parse(argc, argv, &operands, 1, 2); status >= 0)
        return status;
    const std::string dir = operands[0];
    int scale = 1;
    if (operands.size() == 2) {
        long long s = 0;
        // Refusing 0 here matters to Review, which divides by the scale.
        if (!cli::Options::ReadNumber(operands[1], 1, 16, &s))
            return cli.Misuse("SCALE " + cli::Options::NumberProblem(1, 16, operands[1]));
        scale = static_cast<int>(s);
    }
    std::error_code error;
    // With the error code passed in, a failure comes back instead of being thrown; a folder that
    // already exists is no error.
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "contact_sheet: cannot make %s: %s\n", dir.c_str(), error.message().c_str());
        return 1;
    }
    WriteIcons(dir, scale);
    for (const BitmapEntry& e : AllBitmaps()) {
        Review(e, dir, scale, false);
        if (e.use == BitmapUse::kTexture)
            Review(e, dir, scale, true);
    }
    for (const WaveEntry& e : AllWaves()) ListWave(e);
    ResourceBytes icon{};
    const bool hasIcon = FindEmbeddedResource(kResourceIcon, kIconGroup, &icon);
    std::printf("icon %d: %s, %zu bytes\n", kIconGroup, hasIcon ? "present" : "MISSING", icon.size);
    // Checked last, so one failed picture stops neither the other pictures nor the list of sounds.
    if (writeFailures > 0) {
        std::fprintf(stderr, "contact_sheet: %d pictures not written\n", writeFailures);
        return 1;
    }
    return 0;
}
