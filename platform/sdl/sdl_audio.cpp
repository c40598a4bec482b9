// PlaySoundA over SDL: one device opened at the first sound, one sound at a
// time, each wave converted once to the device's format and kept only so.
#include <SDL.h>

#include <atomic>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/media.h"
#include "platform/mmsystem.h"
#include "platform/sdl/sdl_backend.h"

namespace platform::sdl {
namespace {

// The one format every sound is converted to; SDL takes it from there to the
// card. Mono, as every wave of ours is: stereo would only hold each twice.
constexpr int kRate = 44100;
constexpr SDL_AudioFormat kFormat = AUDIO_S16SYS;
constexpr Uint8 kChannels = 1;
constexpr Uint64 kGrace = 1000;  // a waiting cue gives up this long after its end, whatever the device does

// Samples as the device plays them: in the program's own bytes when the
// wave is already in the device's format, else converted once.
struct Samples {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

struct Playing {
    const Samples* samples = nullptr;
    size_t position = 0;
    bool loop = false;
};

// A sound as the device plays it; a decoded wave is dropped once converted.
struct Sound {
    bool ready = false;  // false: no such wave, or it would not decode or convert
    std::vector<uint8_t> converted;
    Samples samples;
    uint64_t milliseconds = 0;  // the wave's own playing time
};

struct Audio {
    bool tried = false;
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec spec{};
    std::map<int, Sound> sounds;  // by resource number, failures too, so each is tried once
    Playing playing;              // shared with the callback: touched only under the device lock
};

Audio audio;

// Percent of full loudness; 0 while muted. The sounds go on playing either
// way, so a cue the game waits for lasts as long muted as heard.
std::atomic<int> loudness{100};

void Scale(Uint8* stream, int length) {
    int percent = loudness.load(std::memory_order_relaxed);
    if (percent >= 100)
        return;
    if (percent <= 0) {
        std::memset(stream, 0, static_cast<size_t>(length));
        return;
    }
    for (int i = 0; i + 1 < length; i += 2) {
        Sint16 sample;
        std::memcpy(&sample, stream + i, 2);
        sample = static_cast<Sint16>(sample * percent / 100);
        std::memcpy(stream + i, &sample, 2);
    }
}

void Fill(void*, Uint8* stream, int length) {
    std::memset(stream, 0, static_cast<size_t>(length));  // signed samples: silence is 0
    Uint8* start = stream;
    const int whole = length;
    Playing& p = audio.playing;
    while (length > 0 && p.samples != nullptr) {
        size_t left = p.samples->size - p.position;
        size_t n = std::min(left, static_cast<size_t>(length));
        std::memcpy(stream, p.samples->data + p.position, n);
        stream += n;
        length -= static_cast<int>(n);
        p.position += n;
        if (p.position >= p.samples->size) {
            p.position = 0;
            if (!p.loop || p.samples->size == 0)
                p.samples = nullptr;
        }
    }
    Scale(start, whole);
}

bool Open() {
    QuietErrors quiet;
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = kFormat;
    want.channels = kChannels;
    want.samples = 1024;
    want.callback = Fill;
    // No changes allowed: SDL converts to whatever the card takes, and our buffers stay in one format.
    audio.device = SDL_OpenAudioDevice(nullptr, 0, &want, &audio.spec, 0);
    return audio.device != 0;
}

bool EnsureAudio() {
    if (!audio.tried) {
        audio.tried = true;
        Open();
    }
    return audio.device != 0;
}

// A device that went away (unplugged, or the server moved on) is given up
// and the default opened again, and what was playing goes on from where it
// was. With no device left the game is silent until one comes.
void Reopen() {
    Playing keep = audio.playing;
    if (audio.device != 0) {
        SDL_LockAudioDevice(audio.device);
        keep = audio.playing;
        SDL_UnlockAudioDevice(audio.device);
        SDL_CloseAudioDevice(audio.device);
        audio.device = 0;
    }
    audio.playing = keep;  // no callback runs while there is no device
    if (!Open())
        return;
    SDL_LockAudioDevice(audio.device);
    audio.playing = keep;
    SDL_UnlockAudioDevice(audio.device);
    SDL_PauseAudioDevice(audio.device, 0);
}

bool DeviceLost() {
    return audio.device != 0 && SDL_GetAudioDeviceStatus(audio.device) == SDL_AUDIO_STOPPED;
}

bool Convert(Wave& wave, std::vector<uint8_t>* out) {
    SDL_AudioCVT cvt;
    int built = SDL_BuildAudioCVT(&cvt, wave.format, static_cast<Uint8>(wave.channels), wave.rate, kFormat,
                                  kChannels, kRate);
    if (built < 0)
        return false;
    std::vector<uint8_t>& samples = *out;
    if (built == 0) {
        samples = std::move(wave.data);
    } else {
        cvt.len = static_cast<int>(wave.data.size());
        samples.resize(static_cast<size_t>(cvt.len) * static_cast<size_t>(cvt.len_mult));
        std::memcpy(samples.data(), wave.data.data(), wave.data.size());
        wave.data = std::vector<uint8_t>();
        cvt.buf = samples.data();
        if (SDL_ConvertAudio(&cvt) != 0)
            return false;
        samples.resize(static_cast<size_t>(cvt.len_cvt));
        samples.shrink_to_fit();  // the room conversion needed is not kept for the run
    }
    // Whole frames only, so a loop never slips out of step between channels.
    size_t frame = SDL_AUDIO_BITSIZE(kFormat) / 8 * kChannels;
    samples.resize(samples.size() / frame * frame);
    return true;
}

// Once per sound, at its first playing. SDL_ConvertAudio rather than an
// audio stream: the stream of this SDL drops the last frames of a large put
// followed by a flush.
const Sound& SoundFor(int id) {
    static const Sound kNone;
    if (id < 0)
        return kNone;  // a stop, kept out of the table
    auto found = audio.sounds.find(id);
    if (found != audio.sounds.end())
        return found->second;
    Sound& sound = audio.sounds[id];
    ResourceBytes bytes{};
    WaveLayout layout;
    if (LookUpResource(kResourceWave, id, &bytes) && FindWaveData(bytes.data, bytes.size, &layout) &&
        layout.rate == kRate && layout.channels == kChannels && layout.bits == SDL_AUDIO_BITSIZE(kFormat) &&
        SDL_AUDIO_ISLITTLEENDIAN(kFormat)) {
        // Already as the device plays it: straight from the program's bytes.
        sound.samples = Samples{layout.data, layout.size};
        size_t frame = SDL_AUDIO_BITSIZE(kFormat) / 8 * kChannels;
        sound.milliseconds = (layout.size / frame * 1000 + kRate / 2) / kRate;
        sound.ready = true;
        return sound;
    }
    Wave wave;
    if (LoadWaveResource(id, &wave)) {
        sound.milliseconds = wave.Milliseconds();
        sound.ready = Convert(wave, &sound.converted);
        if (!sound.ready)
            sound.converted = std::vector<uint8_t>();
        sound.samples = Samples{sound.converted.data(), sound.converted.size()};
    }
    return sound;
}

void Start(const Samples* samples, bool loop) {
    if (audio.device == 0) {
        // Kept for a device that may come; a cue would be stale by then.
        audio.playing = loop ? Playing{samples, 0, true} : Playing{};
        return;
    }
    SDL_LockAudioDevice(audio.device);
    audio.playing = Playing{samples, 0, loop};
    SDL_UnlockAudioDevice(audio.device);
    SDL_PauseAudioDevice(audio.device, 0);
}

bool StillPlaying() {
    SDL_LockAudioDevice(audio.device);
    bool playing = audio.playing.samples != nullptr;
    SDL_UnlockAudioDevice(audio.device);
    return playing && SDL_GetAudioDeviceStatus(audio.device) == SDL_AUDIO_PLAYING;
}

// The game waits for a cue to end; the window keeps taking its events
// meanwhile (they queue for afterwards), and a stalled device cannot hold it.
void WaitForEnd(uint64_t milliseconds) {
    Uint64 deadline = SDL_GetTicks64() + milliseconds + kGrace;
    while (StillPlaying() && SDL_GetTicks64() < deadline) {
        Pump();
        SDL_Delay(5);
    }
    // What the device still holds plays out before the next sound can follow.
    if (audio.device != 0)
        SDL_Delay(static_cast<Uint32>(audio.spec.samples * 1000u / kRate));
}

}  // namespace

void SetLoudness(int percent) {
    loudness.store(percent < 0 ? 0 : percent > 100 ? 100 : percent, std::memory_order_relaxed);
}

int Loudness() {
    return loudness.load(std::memory_order_relaxed);
}

void AudioDeviceEvent(bool added, bool capture, unsigned which) {
    if (capture || !audio.tried)
        return;
    bool ours = !added && audio.device != 0 && which == audio.device;
    if (ours || (added && audio.device == 0) || DeviceLost())
        Reopen();
}

unsigned AudioDevice() {
    return audio.device;
}

bool AudioPlaying(bool* looping) {
    if (audio.device == 0)
        return false;
    SDL_LockAudioDevice(audio.device);
    bool playing = audio.playing.samples != nullptr;
    if (looping != nullptr)
        *looping = audio.playing.loop;
    SDL_UnlockAudioDevice(audio.device);
    return playing;
}

void ShutDownAudio() {
    if (audio.device != 0)
        SDL_CloseAudioDevice(audio.device);
    audio = Audio{};
}

}  // namespace platform::sdl

namespace platform::backend {

using namespace platform::sdl;

BOOL PlaySound(int id, DWORD flags) {
    if (DeviceLost())
        Reopen();
    bool open = EnsureAudio();
    const Sound& sound = SoundFor(id);
    const Samples* samples = sound.ready ? &sound.samples : nullptr;
    bool async = (flags & SND_ASYNC) != 0;
    Start(samples, async && (flags & SND_LOOP) != 0);
    if (samples == nullptr || !open)
        return FALSE;  // silence; a waiting cue returns at once
    if (!async)
        WaitForEnd(sound.milliseconds);
    return TRUE;
}

}  // namespace platform::backend
