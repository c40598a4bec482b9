#include "resources/sound/synth.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double kPi = 3.14159265358979323846;

float Oscillate(Wave wave, double phase, uint32_t& noise) {
    double f = phase - std::floor(phase);
    switch (wave) {
        case Wave::kSine:
            return static_cast<float>(std::sin(2 * kPi * f));
        case Wave::kSquare:
            return f < 0.5 ? 0.6f : -0.6f;
        case Wave::kTriangle:
            return static_cast<float>(f < 0.5 ? 4 * f - 1 : 3 - 4 * f);
        case Wave::kSaw:
            return static_cast<float>(0.7 * (2 * f - 1));
        case Wave::kNoise:
            noise = noise * 1664525u + 1013904223u;
            return static_cast<float>(static_cast<int32_t>(noise) / 2147483648.0 * 0.6);
    }
    return 0.0f;
}

}  // namespace

float NoteHz(int midi) {
    return static_cast<float>(440.0 * std::pow(2.0, (midi - 69) / 12.0));
}

void Track::Note(const Voice& voice, float start, float length, float hz) {
    Sweep(voice, start, length, hz, hz);
}

void Track::Sweep(const Voice& voice, float start, float length, float fromHz, float toHz) {
    const int first = static_cast<int>(std::lround(start * rate_));
    const int count = static_cast<int>(std::lround((length + voice.release) * rate_));
    const double held = length * rate_;
    double phase = 0.0;
    uint32_t noise = 0x1234567u + static_cast<uint32_t>(first);
    for (int i = 0; i < count; ++i) {
        const int at = first + i;
        if (at < 0)
            continue;
        if (at >= static_cast<int>(buffer_.size()))
            break;
        const double t = static_cast<double>(i) / rate_;
        double env = 1.0;
        if (t < voice.attack)
            env = t / voice.attack;
        if (i > held)
            env *= std::max(0.0, 1.0 - (i - held) / (voice.release * rate_));
        const double progress = held > 0 ? std::min(1.0, i / held) : 0.0;
        double hz = fromHz + (toHz - fromHz) * progress;
        if (voice.vibrato != 0.0f)
            hz *= std::pow(2.0, voice.vibrato / 12.0 * std::sin(2 * kPi * 5.5 * t));
        phase += hz / rate_;
        buffer_[static_cast<size_t>(at)] +=
            static_cast<float>(voice.volume * env) * Oscillate(voice.wave, phase, noise);
    }
}

std::vector<float> Track::Finish() const {
    std::vector<float> out(buffer_.size());
    for (size_t i = 0; i < buffer_.size(); ++i) out[i] = static_cast<float>(std::tanh(buffer_[i]));
    return out;
}
