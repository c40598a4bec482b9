/*
 * Builds a PNG in memory and, for WritePng, puts it in a file. EncodePng filters each row through
 * FilterRow, packs all rows into one zlib stream and wraps it in chunks; an empty result means
 * packing failed. WritePng encodes before it opens the path, so such a failure leaves an existing
 * file untouched.
 */
#include "tools/common/png.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

void Be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void Chunk(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& body) {
    // The length counts the body alone, while the checksum below covers the tag and the body.
    Be32(out, static_cast<uint32_t>(body.size()));
    const size_t start = out.size();
    out.insert(out.end(), tag, tag + 4);
    out.insert(out.end(), body.begin(), body.end());
    Be32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

int Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    // The order of the tests settles ties as left, above, upper left, which a PNG reader repeats.
    // For a=10, b=20, c=12, p is 18 and the distances are 8, 2 and 6, so b is taken.
    return (pa <= pb && pa <= pc) ? a : pb <= pc ? b : c;
}

// One row under each of the five filters; the one whose bytes sum smallest as signed values is kept,
// the usual rule of thumb for what deflate packs best.
void FilterRow(const uint8_t* row, const uint8_t* above, long n, int bpp, std::vector<uint8_t>& raw) {
    std::vector<uint8_t> best;
    long bestScore = -1;
    for (int type = 0; type < 5; ++type) {
        std::vector<uint8_t> out(static_cast<size_t>(n) + 1);
        out[0] = static_cast<uint8_t>(type);
        long score = 0;
        for (long i = 0; i < n; ++i) {
            // Neighbours are unfiltered bytes one whole pixel back, one row up, or both; outside
            // the picture they count as 0.
            const int a = i >= bpp ? row[i - bpp] : 0, b = above ? above[i] : 0,
                      c = (above && i >= bpp) ? above[i - bpp] : 0;
            const int predict = type == 0   ? 0
                                : type == 1 ? a
                                : type == 2 ? b
                                : type == 3 ? (a + b) / 2
                                            : Paeth(a, b, c);
            // The difference wraps modulo 256: 3 predicted as 5 is stored as 254, which scores 2,
            // as -2 would.
            const uint8_t v = static_cast<uint8_t>(row[i] - predict);
            out[static_cast<size_t>(i) + 1] = v;
            score += v < 128 ? v : 256 - v;
        }
        // Only a smaller score replaces the best, so a tie keeps the lower filter number.
        if (bestScore < 0 || score < bestScore)
            bestScore = score, best.swap(out);
    }
    raw.insert(raw.end(), best.begin(), best.end());
}

}  // namespace

std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& pixels, int channels) {
    const long rowBytes = static_cast<long>(width) * channels;
    std::vector<uint8_t> raw;
    // One byte more per row, for the filter number that leads it.
    raw.reserve(static_cast<size_t>((rowBytes + 1) * height));
    for (int y = 0; y < height; ++y)
        FilterRow(pixels.data() + y * rowBytes, y > 0 ? pixels.data() + (y - 1) * rowBytes : nullptr,
                  rowBytes, channels, raw);
    // The bound covers the worst case; compress2 then sets packedSize to the bytes really used.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        return {};
    packed.resize(packedSize);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    Be32(header, static_cast<uint32_t>(width));
    Be32(header, static_cast<uint32_t>(height));
    const uint8_t colourType = channels == 4 ? 6 : 2;
    header.insert(header.end(), {8, colourType, 0, 0, 0});
    Chunk(out, "IHDR", header);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", {});
    return out;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels,
              int channels) {
    const std::vector<uint8_t> out = EncodePng(width, height, pixels, channels);
    if (out.empty())
        return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose comes first in the expression so that it runs even after a short write; buffered
    // bytes may fail only here.
    ok = std::fclose(f) == 0 && ok;
    // No half picture left behind to pass for a good one (a device stays as it is).
    struct stat info;
    if (!ok && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        std::remove(path.c_str());
    return ok;
}
