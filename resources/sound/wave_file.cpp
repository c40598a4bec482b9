/*
 * Turns a sound number into the bytes of a mono PCM wave file. The manifest entry fixes the rate,
 * length and bit depth, the matching score fills a track of that size, and the finished mix is
 * encoded behind a RIFF header. A number missing from the manifest or without a score aborts the
 * program, so a caller never gets an empty file.
 */
#include "resources/sound/wave_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "resources/manifest.h"
#include "resources/sound/scores.h"
#include "resources/sound/synth.h"

// Bits must be 8 or 16: any other value still writes two bytes per sample, whatever the header
// says.
std::vector<uint8_t> EncodeWave(const std::vector<float>& samples, int bits, int rate, bool factChunk) {
    const uint32_t bytesPerSample = static_cast<uint32_t>(bits / 8);
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size()) * bytesPerSample;
    const uint32_t pad = dataBytes & 1;
    std::vector<uint8_t> out;
    out.reserve(64 + dataBytes);
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
    };
    auto u16 = [&](uint32_t v) {
        out.push_back(v & 0xFF);
        out.push_back((v >> 8) & 0xFF);
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // Counts all that follows this field, pad included: three 8-bit samples without a fact chunk
    // give 4 + 24 + 8 + 3 + 1 = 40, in a file of 48 bytes.
    const uint32_t riffBytes = 4 + (8 + 16) + (factChunk ? 8 + 4 : 0) + 8 + dataBytes + pad;
    tag("RIFF");
    u32(riffBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * bytesPerSample);
    u16(bytesPerSample);
    u16(static_cast<uint32_t>(bits));
    if (factChunk) {
        tag("fact");
        u32(4);
        u32(static_cast<uint32_t>(samples.size()));
    }
    tag("data");
    u32(dataBytes);
    // Eight bits leave a fading tail a handful of steps, which sounds as grit: those files get
    // triangular dither of one step while anything sounds, and exact silence where nothing does. The
    // noise is a fixed sequence, so the same sources still give the same bytes.
    uint32_t seed = 0x2545F491u;
    // The top 24 bits fit a float exactly, so the result stays below 1.
    auto uniform = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (float s : samples) {
        const float c = s < -1.0f ? -1.0f : s > 1.0f ? 1.0f : s;
        if (bits == 8) {
            const float v = c * 127.0f, dither = uniform() - uniform();
            // The clamp keeps the byte within 1..255 around the silent midpoint 128.
            const float dithered = std::fabs(v) < 0.5f ? 0.0f : std::clamp(v + dither, -127.0f, 127.0f);
            out.push_back(static_cast<uint8_t>(std::lround(128.0f + dithered)));
        } else {
            u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
        }
    }
    // RIFF chunks start on even offsets; the data size above leaves this byte out.
    if (pad != 0)
        out.push_back(0);
    return out;
}

std::vector<uint8_t> MakeWaveFile(int id) {
    const WaveEntry* entry = FindWaveEntry(id);
    if (entry == nullptr) {
        std::fprintf(stderr, "no wave %d in the manifest\n", id);
        std::abort();
    }
    Track track(entry->rate, entry->samples(), IsLoopedScore(id));
    if (!PlayScore(id, track)) {
        std::fprintf(stderr, "no score for wave %d\n", id);
        std::abort();
    }
    return EncodeWave(track.Finish(), entry->bits, entry->rate, entry->factChunk);
}
