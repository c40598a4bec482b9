/*
 * Finds resources by kind and number and reads bitmap, wave and icon data out of their raw bytes.
 * Lookups go through LookUpResource, which asks either the source that was set or the program's
 * embedded table. The parsers take untyped bytes with a size, compare the lengths in the headers
 * with that size, and report failure by returning false. BitmapResource keeps what it decodes,
 * failures included, until ClearMediaCache. Since changing the source clears that cache, pointers
 * to cached pictures must not be held across SetResourceSource.
 */
#include "platform/media.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "platform/pixel_sink.h"

namespace platform {
namespace {

// Null means the program's embedded table is used.
ResourceSource resourceSource = nullptr;
std::map<int, std::unique_ptr<PixelBuffer>> bitmaps;  // null entries: looked for, not there

// Puts the value together byte by byte, low byte first, so it depends neither on the alignment of
// p nor on the machine's byte order. The caller must know that four bytes are there.
uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

uint64_t Wave::Frames() const {
    // 16 bits and 2 channels give 4 bytes, so 10 bytes of data count as 2 frames. A wave with no
    // format set gives 0, which is caught before the division.
    unsigned bytesPerFrame = static_cast<unsigned>(bits / 8 * channels);
    return bytesPerFrame == 0 ? 0 : data.size() / bytesPerFrame;
}

uint64_t Wave::Milliseconds() const {
    if (rate <= 0)
        return 0;
    // Half the rate is added to round to the nearest millisecond: 1014 frames at 22050 Hz last
    // 45.99 ms and give 46, where plain division would give 45.
    return (Frames() * 1000 + static_cast<uint64_t>(rate) / 2) / static_cast<uint64_t>(rate);
}

// Reads the headers only and decodes no pixels, which makes it a cheap test that a picture is
// there. Width and height are written only on success.
bool BitmapSize(const uint8_t* bytes, size_t size, int* width, int* height) {
    constexpr size_t kFileHeader = 14;
    if (bytes == nullptr || size < kFileHeader + 12 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    uint32_t offset = Read32(bytes + 10);
    uint32_t infoSize = Read32(bytes + 14);
    if (infoSize < 12 || kFileHeader + infoSize > size)
        return false;
    // 64 bits wide so that the smallest 32-bit height can be negated below without overflow; the
    // size limit then refuses it.
    int64_t w, h;
    unsigned bits;
    uint32_t compression = 0;
    if (infoSize == 12) {  // the old core header: 16-bit sizes
        w = Read16(bytes + 18);
        h = static_cast<int16_t>(Read16(bytes + 20));
        bits = Read16(bytes + 24);
    } else {
        if (infoSize < 16)
            return false;
        w = static_cast<int32_t>(Read32(bytes + 18));
        h = static_cast<int32_t>(Read32(bytes + 22));
        bits = Read16(bytes + 28);
        if (infoSize >= 20)
            compression = Read32(bytes + 30);
    }
    if (h < 0)
        h = -h;  // stored top row first
    if (w <= 0 || h <= 0 || w > 65536 || h > 65536)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    // Uncompressed rows must all be there; packed ones are only known by decoding.
    if (compression == 0 || compression == 3) {
        // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, which rounds up to 16
        // bytes. The offset is compared with the size first, because size - offset would wrap
        // round if it were larger.
        uint64_t stride = (static_cast<uint64_t>(w) * bits + 31) / 32 * 4;
        if (offset > size || stride * static_cast<uint64_t>(h) > size - offset)
            return false;
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

// Walks the RIFF chunks until it meets the samples, skipping kinds it does not know. The result
// points into the given bytes and copies nothing, so they must outlive it. It is written only on
// success.
bool FindWaveData(const uint8_t* bytes, size_t size, WaveLayout* out) {
    if (bytes == nullptr || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 ||
        std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return false;
    WaveLayout layout;
    unsigned blockAlign = 0;
    for (size_t at = 12; at + 8 <= size;) {
        const uint8_t* chunk = bytes + at;
        uint32_t length = Read32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || at + 8 + 16 > size || Read16(chunk + 8) != 1)
                return false;  // PCM only
            layout.channels = Read16(chunk + 10);
            layout.rate = static_cast<int>(Read32(chunk + 12));
            blockAlign = Read16(chunk + 20);
            layout.bits = Read16(chunk + 22);
            // A rate too large for int has turned negative by now and is refused along with zero.
            if (layout.channels == 0 || layout.rate <= 0 || blockAlign == 0)
                return false;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // No block size yet means no format chunk came first, and the samples cannot be
            // divided into frames.
            if (blockAlign == 0)
                return false;
            // A data chunk that claims more than the file holds is cut to what is there, then to
            // whole frames: 1003 bytes in blocks of 4 become 1000.
            size_t available = std::min<size_t>(length, size - at - 8);
            layout.data = chunk + 8;
            layout.size = available / blockAlign * blockAlign;
            *out = layout;
            return true;
        }
        // Chunks start at even offsets, so an odd length is followed by a padding byte: a chunk of
        // length 5 takes 8 + 5 + 1 = 14 bytes.
        at += 8 + static_cast<size_t>(length) + (length & 1);
    }
    return false;
}

// The same walk as FindWaveData, but it works out only the playing time. The headless PlaySound
// uses it to move its clock without decoding samples.
bool WaveMilliseconds(const uint8_t* bytes, size_t size, uint64_t* milliseconds) {
    if (bytes == nullptr || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 ||
        std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return false;
    uint32_t rate = 0, blockAlign = 0;
    bool format = false;
    for (size_t at = 12; at + 8 <= size;) {
        const uint8_t* chunk = bytes + at;
        uint32_t length = Read32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || at + 8 + 16 > size || Read16(chunk + 8) != 1)
                return false;  // PCM only
            rate = Read32(chunk + 12);
            blockAlign = Read16(chunk + 20);
            format = rate != 0 && blockAlign != 0;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!format)
                return false;
            // With 88200 bytes in blocks of 4 at 22050 Hz this is 22050 frames, or 1000 ms. The
            // result is rounded to the nearest millisecond, as in Wave::Milliseconds.
            uint64_t frames = std::min<uint64_t>(length, size - at - 8) / blockAlign;
            *milliseconds = (frames * 1000 + rate / 2) / rate;
            return true;
        }
        at += 8 + static_cast<size_t>(length) + (length & 1);
    }
    return false;
}

bool DecodeIcon(const uint8_t* bytes, size_t size, PixelBuffer* out) {
    if (bytes == nullptr || size < 6 || Read16(bytes) != 0 || Read16(bytes + 2) != 1)
        return false;
    unsigned count = Read16(bytes + 4);
    if (size < 6 + 16 * static_cast<size_t>(count))
        return false;

    // The largest image in BMP form with 24 or 32 bits per pixel.
    const uint8_t* best = nullptr;
    int bestWidth = 0, bestHeight = 0, bestBits = 0;
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t* entry = bytes + 6 + 16 * i;
        uint32_t length = Read32(entry + 8), offset = Read32(entry + 12);
        // An entry that does not fit the file is passed over, not treated as an error, so one bad
        // image does not spoil the others. 40 bytes is the header read below.
        if (offset > size || length > size - offset || length < 40)
            continue;
        const uint8_t* image = bytes + offset;
        if (Read32(image) < 40)
            continue;  // a PNG image, or no header
        auto width = static_cast<int32_t>(Read32(image + 4));
        auto doubled = static_cast<int32_t>(Read32(image + 8));
        int bits = Read16(image + 14);
        uint32_t compression = Read32(image + 16);
        // The stored height counts the colour rows and the mask rows together, so a 32-pixel icon
        // says 64 and an odd value cannot be right. A PNG also drops out here: the second half of
        // its signature, read as a width, is far above 1024.
        if (width <= 0 || width > 1024 || doubled <= 0 || doubled > 2048 || doubled % 2 != 0)
            continue;
        if ((bits != 24 && bits != 32) || compression != 0)
            continue;
        int height = doubled / 2;
        size_t colourStride = (static_cast<size_t>(width) * bits / 8 + 3) & ~size_t{3};
        size_t maskStride = (static_cast<size_t>(width) + 31) / 32 * 4;
        // For 32 x 32 at 32 bits with a 40-byte header: 40 + (128 + 4) * 32 = 4264 bytes. The
        // decoding loops below rely on this check and make none of their own.
        size_t needed = Read32(image) + (colourStride + maskStride) * height;
        if (needed > length)
            continue;
        // Strictly larger, so of two images with the same area the earlier one stays.
        if (width * height > bestWidth * bestHeight) {
            best = image;
            bestWidth = width;
            bestHeight = height;
            bestBits = bits;
        }
    }
    if (best == nullptr)
        return false;

    int width = bestWidth, height = bestHeight, bytesPerPixel = bestBits / 8;
    size_t colourStride = (static_cast<size_t>(width) * bytesPerPixel + 3) & ~size_t{3};
    size_t maskStride = (static_cast<size_t>(width) + 31) / 32 * 4;
    const uint8_t* colours = best + Read32(best);
    const uint8_t* mask = colours + colourStride * height;
    // Some 32-bit icons leave every alpha byte zero. Taken literally they would be invisible, so
    // one nonzero byte is needed before alpha is believed; otherwise the mask decides.
    bool hasAlpha = false;
    if (bytesPerPixel == 4)
        for (int y = 0; y < height && !hasAlpha; ++y)
            for (int x = 0; x < width && !hasAlpha; ++x)
                hasAlpha = colours[y * colourStride + x * 4 + 3] != 0;

    // Reached only once an image has been chosen, so a failed call leaves the caller's buffer as
    // it was.
    out->Resize(width, height);
    for (int y = 0; y < height; ++y) {
        int stored = height - 1 - y;  // rows are stored bottom first
        const uint8_t* row = colours + stored * colourStride;
        const uint8_t* maskRow = mask + stored * maskStride;
        uint32_t* to = out->Row(y);
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row + x * bytesPerPixel;
            uint32_t alpha;
            if (hasAlpha)
                alpha = p[3];
            else
                alpha = (maskRow[x / 8] >> (7 - x % 8)) & 1 ? 0 : 0xFF;
            // Colours are stored blue, green, red. Mask bits run from the high bit down, so x = 10
            // is bit 5 of byte 1, and a set bit means transparent. Fully transparent pixels become
            // plain 0, whatever colour was stored.
            uint32_t rgb = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
            to[x] = alpha == 0 ? 0u : alpha << 24 | rgb;
        }
    }
    return true;
}

void SetResourceSource(ResourceSource source) {
    resourceSource = source;
    ClearMediaCache();
}

bool LookUpResource(int kind, int id, ResourceBytes* out) {
    // A source that is set answers alone: when it returns false, the embedded table is not tried.
    if (resourceSource != nullptr)
        return resourceSource(kind, id, out);
    return FindEmbeddedResource(kind, id, out);
}

void ClearMediaCache() {
    // Frees the pictures, so every pointer BitmapResource has handed out ends here.
    bitmaps.clear();
    ForgetPictures();  // another source may give other bytes for the same numbers
}

namespace {

// The program's own bytes of a picture are read once, when it is decoded:
// give their pages back, so the picture is not held twice. They are the
// executable's, so a later decode (a mode switch) reads them in again.
void ReleaseEmbeddedPages(const ResourceBytes& bytes) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    if (resourceSource != nullptr)
        return;  // another source's bytes are not ours to give back
    auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    auto start = reinterpret_cast<uintptr_t>(bytes.data);
    // Rounded inwards, because the pages at either end may hold other data too. With 4096-byte
    // pages, 10000 bytes from address 5000 release only 8192 to 12288; a resource within one page
    // releases nothing.
    uintptr_t first = (start + page - 1) & ~(page - 1);
    uintptr_t end = (start + bytes.size) & ~(page - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
#else
    (void)bytes;
#endif
}

}  // namespace

bool LoadBitmapResource(int id, PixelBuffer* out) {
    ResourceBytes bytes{};
    if (!LookUpResource(kResourceBitmap, id, &bytes) || !DecodeBitmap(bytes.data, bytes.size, out))
        return false;
    // Only after decoding, since reading the bytes again would bring the pages back.
    ReleaseEmbeddedPages(bytes);
    return true;
}

bool BitmapResourceThere(int id) {
    ResourceBytes bytes{};
    int width = 0, height = 0;
    return LookUpResource(kResourceBitmap, id, &bytes) && BitmapSize(bytes.data, bytes.size, &width, &height);
}

bool LoadWaveResource(int id, Wave* out) {
    ResourceBytes bytes{};
    return LookUpResource(kResourceWave, id, &bytes) && DecodeWave(bytes.data, bytes.size, out);
}

// Each number is looked up and decoded at most once until the cache is cleared. A failure is
// stored as null and not tried again. The cache owns the picture, and its address stays the same
// as others are added.
const PixelBuffer* BitmapResource(int id) {
    auto found = bitmaps.find(id);
    if (found != bitmaps.end())
        return found->second.get();
    auto picture = std::make_unique<PixelBuffer>();
    if (!LoadBitmapResource(id, picture.get()))
        picture.reset();
    return (bitmaps[id] = std::move(picture)).get();
}

}  // namespace platform
