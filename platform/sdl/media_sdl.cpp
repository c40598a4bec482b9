// The bitmap and wave decoders of the desktop: SDL's own, exact for every
// 24-bit width and skipping the chunks a wave may carry.
#include <SDL.h>

#include "platform/media.h"

namespace platform {

// Reads through SDL into a 32-bit surface, then copies row by row; `out` is touched only once both
// SDL steps have succeeded.
bool DecodeBitmap(const uint8_t* bytes, size_t size, PixelBuffer* out) {
    // SDL takes the length as an int, so a larger size would not survive the cast.
    if (bytes == nullptr || size == 0 || size > INT32_MAX)
        return false;
    // The final 1 has SDL close the memory reader, on failure as well.
    SDL_Surface* loaded = SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes, static_cast<int>(size)), 1);
    if (loaded == nullptr)
        return false;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (converted == nullptr)
        return false;
    out->Resize(converted->w, converted->h);
    SDL_LockSurface(converted);
    for (int y = 0; y < converted->h; ++y) {
        // Pitch counts bytes and may exceed four per pixel, so rows are stepped in bytes before
        // the cast.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(converted->pixels) +
                                                            static_cast<size_t>(y) * converted->pitch);
        uint32_t* to = out->Row(y);
        // Drops the alpha byte: 0xFF102030 is stored as 0x102030.
        for (int x = 0; x < converted->w; ++x) to[x] = row[x] & 0xFFFFFF;
    }
    SDL_UnlockSurface(converted);
    SDL_FreeSurface(converted);
    return true;
}

bool DecodeWave(const uint8_t* bytes, size_t size, Wave* out) {
    if (bytes == nullptr || size == 0 || size > INT32_MAX)
        return false;
    Uint8* samples = nullptr;
    Uint32 length = 0;
    SDL_AudioSpec spec;
    if (SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes, static_cast<int>(size)), 1, &spec, &samples, &length) ==
        nullptr)
        return false;
    out->rate = spec.freq;
    out->channels = spec.channels;
    out->bits = SDL_AUDIO_BITSIZE(spec.format);
    out->format = spec.format;
    // The length is in bytes, not samples; SDL's buffer is copied before it is freed.
    out->data.assign(samples, samples + length);
    SDL_FreeWAV(samples);
    return true;
}

}  // namespace platform
