#include "resources/sound/synth.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

// Band-limiting correction at a step of a saw or square, so high notes do not whistle.
double PolyBlep(double phase, double step) {
    // Phase and step are in cycles, and the correction reaches one sample to either side of the
    // wrap. Just after it the value climbs from -1 to 0, just before it from 0 to 1, so a saw that
    // subtracts it passes through 0 at the jump instead of leaping from 1 to -1.
    if (phase < step) {
        const double t = phase / step;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - step) {
        const double t = (phase - 1.0) / step;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double Wrap(double phase) {
    return phase - std::floor(phase);
}

struct Noise {
    uint32_t state;
    // -1..1, the same sequence for the same seed on every machine.
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<int32_t>(state) / 2147483648.0;
    }
};

// A state-variable filter in its trapezoidal form: stable at any cutoff, cheap to retune.
struct Svf {
    double a1 = 0, a2 = 0, a3 = 0, k = 1, ic1 = 0, ic2 = 0;
    // Only the coefficients change here; ic1 and ic2 keep their values, so a sounding filter can
    // be retuned without losing its memory. The clamp holds the cutoff under half the sample rate,
    // where the tangent would run off to infinity. Call this before Run, because a1 to a3 start at
    // zero.
    void Tune(double hz, double q, int rate) {
        const double g = std::tan(kPi * std::clamp(hz, 10.0, 0.45 * rate) / rate);
        k = 1.0 / q;
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    double Run(double x, Filter mode) {
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        // Each memory moves to twice the new output less its old value, the trapezoidal step. v1
        // is the band-pass output and v2 the low-pass; the high-pass is what is left of the input
        // once both are taken out.
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        switch (mode) {
            case Filter::kLowPass:
                return v2;
            case Filter::kBandPass:
                return v1;
            case Filter::kHighPass:
                return x - k * v1 - v2;
            case Filter::kNone:
                break;
        }
        return x;
    }
};

// Runs `step(i)` over every sample, twice round for a loop so that state carried off the end
// (a filter's memory, a room's ringing) is already there when the start is written for good.
template <typename Step>
void Circulate(size_t n, bool looped, Step step) {
    if (looped) {
        for (size_t i = 0; i < n; ++i) step(i, false);
    }
    for (size_t i = 0; i < n; ++i) step(i, true);
}

// A small room: four damped feedback combs in parallel, then two allpasses to smear them.
std::vector<float> Room(const std::vector<float>& in, int rate, float size, bool looped) {
    constexpr int kCombs[4] = {1557, 1617, 1491, 1422};
    constexpr int kPasses[2] = {556, 341};
    // Delay lengths are counted in samples at 44100 Hz and scaled to last as long at other rates:
    // at 22050 Hz, 1557 becomes 778. At least one cell is kept, since positions are taken modulo
    // the length.
    const double scale = rate / 44100.0;
    std::vector<float> comb[4], pass[2];
    int combAt[4] = {}, passAt[2] = {};
    double lowState[4] = {};
    for (int c = 0; c < 4; ++c) comb[c].assign(static_cast<size_t>(std::max(1.0, kCombs[c] * scale)), 0.0f);
    for (int p = 0; p < 2; ++p) pass[p].assign(static_cast<size_t>(std::max(1.0, kPasses[p] * scale)), 0.0f);
    constexpr double kDamp = 0.35;
    std::vector<float> out(in.size(), 0.0f);
    Circulate(in.size(), looped, [&](size_t i, bool keep) {
        const double x = in[i];
        double sum = 0.0;
        for (int c = 0; c < 4; ++c) {
            float& cell = comb[c][static_cast<size_t>(combAt[c])];
            const double y = cell;
            // This low-pass in the feedback path dulls the sound on every trip round the comb. Its
            // gain is at most 1, so `size` bounds the gain of the loop and must stay below 1 for
            // the ringing to die away.
            lowState[c] = y * (1 - kDamp) + lowState[c] * kDamp;
            cell = static_cast<float>(x + lowState[c] * size);
            sum += y;
            combAt[c] = (combAt[c] + 1) % static_cast<int>(comb[c].size());
        }
        double y = sum * 0.25;
        for (int p = 0; p < 2; ++p) {
            float& cell = pass[p][static_cast<size_t>(passAt[p])];
            const double b = cell;
            cell = static_cast<float>(y + b * 0.5);
            y = b - y * 0.5;
            passAt[p] = (passAt[p] + 1) % static_cast<int>(pass[p].size());
        }
        if (keep)
            out[i] = static_cast<float>(y);
    });
    return out;
}

// RMS as the ear weighs it: the deep bass counts for less and the presence range for more, so a
// cave drone and a brass fanfare finished to one figure also sound equally loud.
double Loudness(const std::vector<float>& in, int rate, bool looped) {
    Svf low, presence;
    low.Tune(40.0, 0.5, rate);
    presence.Tune(1500.0, 0.7, rate);
    double energy = 0.0;
    Circulate(in.size(), looped, [&](size_t i, bool count) {
        const double x = low.Run(in[i], Filter::kHighPass);
        const double y = x + 0.58 * presence.Run(x, Filter::kHighPass);  // about +4 dB above 1.5 kHz
        if (count)
            energy += y * y;
    });
    // An empty track counts as silence, which avoids a division by zero.
    return in.empty() ? 0.0 : std::sqrt(energy / static_cast<double>(in.size()));
}

}  // namespace

double NoteHz(int midi) {
    // Twelve steps double the frequency: 81 gives 880 Hz and 57 gives 220 Hz.
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

Track::Track(int rate, int samples, bool looped)
    : rate_(rate),
      looped_(looped),
      dry_(static_cast<size_t>(samples), 0.0f),
      room_(static_cast<size_t>(samples), 0.0f),
      echo_(static_cast<size_t>(samples), 0.0f) {}

void Track::Add(std::vector<float>& into, int at, float value) {
    const int n = samples();
    // A loop wraps as many rounds as needed, so a tail may outlast the track: with 1000 samples,
    // position 2300 lands on 300. A one-shot drops it. Only the far end is handled, so positions
    // must not be negative.
    if (at >= n) {
        if (!looped_)
            return;
        at %= n;
    }
    into[static_cast<size_t>(at)] += value;
}

void Track::Note(const Instrument& in, double start, double length, double hz, double velocity, double toHz) {
    const int first = static_cast<int>(std::lround(start * rate_));
    const double held = std::max(0.0, length) * rate_;
    const double releaseSamples = std::max(1.0, static_cast<double>(in.env.release) * rate_);
    const int count = static_cast<int>(held + releaseSamples);
    if (count <= 0 || (!looped_ && first >= samples()))
        return;

    const double attackSamples = std::max(1.0, static_cast<double>(in.env.attack) * rate_);
    const double decayStep = std::exp(-1.0 / std::max(1.0, static_cast<double>(in.env.decay) * rate_));
    const double dropStep = std::exp(-1.0 / std::max(1.0, static_cast<double>(in.dropTime) * rate_));
    const double fmStep = in.fmDecay > 0 ? std::exp(-1.0 / (in.fmDecay * rate_)) : 1.0;
    const double slide = toHz > 0 ? std::log(toHz / hz) : 0.0;
    const double detuneRatio = std::pow(2.0, in.detune / 1200.0);
    const double gain = in.volume * velocity;

    Noise noise{0x9E3779B9u ^ static_cast<uint32_t>(first * 2654435761u) ^
                static_cast<uint32_t>(hz * 1000.0)};
    Svf filter;
    // Noise clocked slower than the output and drawn smoothly between its values, as a console's
    // sample interpolation does: the top octaves fall away steeply instead of hissing.
    const double noiseStep = in.noiseRate > 0 ? in.noiseRate / rate_ : 0.0;
    double noiseClock = 0.0, noiseFrom = 0.0, noiseTo = noiseStep > 0 ? noise.Next() : 0.0;
    double phase = 0.0, phase2 = 0.25, modPhase = 0.0;
    double decayLeft = 1.0, dropLeft = 1.0, fmLeft = 1.0, level = 0.0, releaseFrom = 0.0;

    // The string of a pluck: a burst of softened noise one period long, then only the loop.
    std::vector<float> string;
    double period = 0.0;
    if (in.tone == Tone::kPluck) {
        string.assign(static_cast<size_t>(count), 0.0f);
        period = std::max(2.0, rate_ / hz - 0.5);
        double soft = 0.0;
        for (int i = 0; i < static_cast<int>(period) && i < count; ++i) {
            soft += (noise.Next() - soft) * 0.6;
            string[static_cast<size_t>(i)] = static_cast<float>(soft);
        }
    }

    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate_;
        // Envelope: attack, then an exponential fall to the sustain; a smooth quadratic release.
        if (i < held) {
            if (i < attackSamples) {
                level = i / attackSamples;
            } else {
                level = in.env.sustain + (1.0 - in.env.sustain) * decayLeft;
                decayLeft *= decayStep;
            }
            releaseFrom = level;
        } else {
            const double u = 1.0 - (i - held) / releaseSamples;
            level = releaseFrom * u * u;
        }

        double f = hz;
        if (slide != 0.0)
            f *= std::exp(slide * std::min(1.0, held > 0 ? i / held : 1.0));
        if (in.drop != 0.0f) {
            f *= std::exp2(in.drop / 12.0 * dropLeft);
            dropLeft *= dropStep;
        }
        if (in.vibrato != 0.0f) {
            const double depth = std::clamp((t - 0.15) / 0.3, 0.0, 1.0);
            f *= std::exp2(in.vibrato / 12.0 * depth * std::sin(kTwoPi * 5.2 * t));
        }
        const double step = f / rate_;

        double x = 0.0;
        switch (in.tone) {
            case Tone::kSine:
                x = std::sin(kTwoPi * phase);
                break;
            case Tone::kTriangle:
                x = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
                break;
            case Tone::kSaw:
                x = 2 * phase - 1 - PolyBlep(phase, step);
                if (in.detune != 0.0f)
                    x = 0.5 * (x + 2 * phase2 - 1 - PolyBlep(phase2, step * detuneRatio));
                break;
            case Tone::kSquare:
                x = (phase < 0.5 ? 1.0 : -1.0) + PolyBlep(phase, step) - PolyBlep(Wrap(phase + 0.5), step);
                if (in.detune != 0.0f) {
                    x = 0.5 * (x + (phase2 < 0.5 ? 1.0 : -1.0) + PolyBlep(phase2, step * detuneRatio) -
                               PolyBlep(Wrap(phase2 + 0.5), step * detuneRatio));
                }
                x *= 0.7;
                break;
            case Tone::kFm: {
                // Sidebands past the top of the band fold back as stray partials, and those just under
                // it only hiss: a high note gets at most the index whose first sideband over 14 kHz is
                // 40 dB down (the Bessel function of that order stays under 0.01).
                constexpr double kIndexFor[5] = {0.0, 0.28, 0.7, 1.25, 1.9};
                const int fits = static_cast<int>(std::clamp(
                    std::floor((std::min(14000.0, 0.45 * rate_) - f) / (f * in.fmRatio)), 0.0, 5.0));
                const double index =
                    fits >= 5 ? in.fmIndex : std::min(static_cast<double>(in.fmIndex), kIndexFor[fits]);
                x = std::sin(kTwoPi * phase + index * fmLeft * std::sin(kTwoPi * modPhase));
                fmLeft *= fmStep;
                modPhase = Wrap(modPhase + step * in.fmRatio);
                break;
            }
            case Tone::kPluck: {
                double y = string[static_cast<size_t>(i)];
                const double back = i - period;
                if (back >= 1.0) {
                    const int k = static_cast<int>(back);
                    const double frac = back - k;
                    const double a = string[static_cast<size_t>(k)] * (1 - frac) +
                                     string[static_cast<size_t>(k + 1)] * frac;
                    const double b = string[static_cast<size_t>(k - 1)] * (1 - frac) +
                                     string[static_cast<size_t>(k)] * frac;
                    y += 0.996 * 0.5 * (a + b);
                }
                string[static_cast<size_t>(i)] = static_cast<float>(y);
                x = y;
                break;
            }
            case Tone::kNoise:
                if (noiseStep > 0) {
                    noiseClock += noiseStep;
                    while (noiseClock >= 1.0) {
                        noiseClock -= 1.0;
                        noiseFrom = noiseTo;
                        noiseTo = noise.Next();
                    }
                    x = noiseFrom + (noiseTo - noiseFrom) * noiseClock;
                } else {
                    x = noise.Next();
                }
                break;
        }
        phase = Wrap(phase + step);
        phase2 = Wrap(phase2 + step * detuneRatio);

        if (in.filter != Filter::kNone) {
            if ((i & 15) == 0) {
                double cut = in.keyed ? in.cutoff * f : in.cutoff;
                cut += in.cutoffSweep * decayLeft;
                filter.Tune(cut, in.resonance, rate_);
            }
            x = filter.Run(x, in.filter);
        }

        const float v = static_cast<float>(x * level * gain);
        const int at = first + i;
        Add(dry_, at, v);
        if (in.room != 0.0f)
            Add(room_, at, v * in.room);
        if (in.echo != 0.0f)
            Add(echo_, at, v * in.echo);
    }
}

std::vector<float> Track::Finish() const {
    const size_t n = dry_.size();
    std::vector<float> mix = dry_;
    if (roomLevel_ > 0.0f) {
        const std::vector<float> wet = Room(room_, rate_, roomSize_, looped_);
        for (size_t i = 0; i < n; ++i) mix[i] += roomLevel_ * wet[i];
    }
    const size_t delay = static_cast<size_t>(std::lround(echoSeconds_ * rate_));
    if (echoFeedback_ > 0.0f && delay > 0 && delay < n) {
        // Each repeat is the send one delay later plus the last repeat, a little weaker.
        std::vector<float> repeats(n, 0.0f);
        // In a loop the first `delay` samples read from the end of the buffer, which holds the
        // previous round's repeats; further rounds let echoes carry across the seam. With 1000
        // samples and a delay of 300, sample 100 reads sample 800.
        const int rounds = looped_ ? 4 : 1;
        for (int round = 0; round < rounds; ++round) {
            for (size_t i = 0; i < n; ++i) {
                if (i < delay && !looped_)
                    continue;
                const size_t from = (i + n - delay) % n;
                repeats[i] = echo_[from] + echoFeedback_ * repeats[from];
            }
        }
        for (size_t i = 0; i < n; ++i) mix[i] += repeats[i];
    }

    // Take out any offset the plucks and noise leave, without touching what is heard.
    const double keep = 1.0 - kTwoPi * 20.0 / rate_;
    double lastIn = 0.0, lastOut = 0.0;
    std::vector<float> centred(n, 0.0f);
    Circulate(n, looped_, [&](size_t i, bool write) {
        const double y = mix[i] - lastIn + keep * lastOut;
        lastIn = mix[i];
        lastOut = y;
        if (write)
            centred[i] = static_cast<float>(y);
    });

    const double loudness = Loudness(centred, rate_, looped_);
    // Silence keeps a gain of 1. Otherwise a measured loudness of 0.23 at 0 dB gives 0.115 / 0.23
    // = 0.5. Peaks are bent after this, so a very peaky piece ends slightly under the target.
    const double gain = loudness > 0 ? kHouseRms * std::pow(10.0, levelDb_ / 20.0) / loudness : 1.0;

    // Peaks above the knee are bent smoothly towards the ceiling and never reach it.
    constexpr double kKnee = 0.6;
    const double room = kCeiling - kKnee;
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i) {
        const double x = centred[i] * gain;
        const double a = std::fabs(x);
        // The slope of tanh is 1 at zero, so the curve joins the straight part without a corner. A
        // peak of 1.1 becomes 0.6 + 0.25 * tanh(2), about 0.84.
        const double y = a <= kKnee ? a : kKnee + room * std::tanh((a - kKnee) / room);
        out[i] = static_cast<float>(x < 0 ? -y : y);
    }

    // Loops skip the fades, which would leave a dip at the seam. The fade-in lasts about 1 ms and
    // the fade-out about 20 ms.
    if (!looped_) {
        // A cue starts and ends on silence: no click when it cuts in or when the music is gone.
        const size_t in = std::min(n, static_cast<size_t>(rate_ / 1000));
        const size_t tail = std::min(n, static_cast<size_t>(rate_ / 50));
        for (size_t i = 0; i < in; ++i) out[i] *= static_cast<float>(i) / in;
        for (size_t i = 0; i < tail; ++i) {
            const double u = static_cast<double>(i) / (tail - 1);
            out[n - tail + i] *= static_cast<float>(0.5 + 0.5 * std::cos(kPi * u));
        }
    }
    return out;
}
