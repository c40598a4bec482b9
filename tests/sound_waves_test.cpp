// What the player hears: the embedded waves decoded and measured. The music must loop without a
// click, everything must sit at one loudness below full scale, and cues must cut in and out on silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/resources.h"

namespace {

struct Decoded {
    std::string error;  // empty when the wave was read
    int bits = 0;
    int rate = 0;
    std::vector<double> samples;  // -1..1, silence at 0 for both sample widths
};

uint32_t Le(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Walks the chunks of a mono PCM RIFF WAVE file, skipping the ones a player does not need.
Decoded Decode(int id) {
    Decoded d;
    ResourceBytes r{};
    if (!FindEmbeddedResource(kResourceWave, id, &r))
        return d.error = "not embedded", d;
    if (r.size < 12 || std::memcmp(r.data, "RIFF", 4) != 0 || std::memcmp(r.data + 8, "WAVE", 4) != 0)
        return d.error = "not RIFF WAVE", d;
    size_t at = 12;
    int channels = 0;
    while (at + 8 <= r.size) {
        const uint8_t* chunk = r.data + at;
        const size_t size = Le(chunk + 4, 4);
        if (at + 8 + size > r.size)
            return d.error = "chunk runs past the file", d;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            channels = static_cast<int>(Le(chunk + 10, 2));
            d.rate = static_cast<int>(Le(chunk + 12, 4));
            d.bits = static_cast<int>(Le(chunk + 22, 2));
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (channels != 1 || (d.bits != 8 && d.bits != 16))
                return d.error = "not mono 8- or 16-bit PCM", d;
            const uint8_t* p = chunk + 8;
            if (d.bits == 8) {
                for (size_t i = 0; i < size; ++i) d.samples.push_back((p[i] - 128) / 128.0);
            } else {
                for (size_t i = 0; i + 1 < size; i += 2)
                    d.samples.push_back(static_cast<int16_t>(Le(p + i, 2)) / 32768.0);
            }
            return d;
        }
        at += 8 + size + (size & 1);
    }
    return d.error = "no data chunk", d;
}

double Rms(const std::vector<double>& s, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += s[i] * s[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

double Db(double x) {
    return 20.0 * std::log10(std::max(x, 1e-9));
}

double LargestStep(const std::vector<double>& s, size_t from, size_t to) {
    double most = 0.0;
    for (size_t i = from + 1; i < to; ++i) most = std::max(most, std::fabs(s[i] - s[i - 1]));
    return most;
}

const int kMusic[] = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111};
const int kCues[] = {155, 156, 157, 158, 159, 160, 161, 162, 163};

std::vector<int> EverySound() {
    std::vector<int> all(std::begin(kMusic), std::end(kMusic));
    all.insert(all.end(), std::begin(kCues), std::end(kCues));
    return all;
}

TEST(SoundWaves, MusicLoopsWithoutASeam) {
    for (int id : kMusic) {
        SCOPED_TRACE("wave " + std::to_string(id));
        const Decoded d = Decode(id);
        ASSERT_EQ(d.error, "");
        const std::vector<double>& s = d.samples;
        const size_t n = s.size();
        const size_t near = static_cast<size_t>(d.rate / 100);
        ASSERT_GT(n, 4 * near);

        // Going round from the last sample to the first is a step like any other: no larger than
        // the steps the music itself takes just before and just after it.
        const double seam = std::fabs(s[0] - s[n - 1]);
        EXPECT_LE(seam, LargestStep(s, n - near, n)) << "a click at the loop point";
        EXPECT_LE(seam, LargestStep(s, 0, near)) << "a click at the loop point";
        // Nor does the slope break there.
        const double bend = std::fabs((s[0] - s[n - 1]) - (s[n - 1] - s[n - 2]));
        double bends = 0.0;
        for (size_t i = 2; i < n; ++i)
            bends = std::max(bends, std::fabs((s[i] - s[i - 1]) - (s[i - 1] - s[i - 2])));
        EXPECT_LE(bend, bends) << "a kink at the loop point";

        // Nor is it faded out into the loop point, which would be heard as a dip on every round.
        const size_t five = static_cast<size_t>(d.rate / 200);
        EXPECT_GT(Db(Rms(s, n - five, n)), Db(Rms(s, n - 2 * five, n - five)) - 8.0)
            << "a fade at the loop point";

        // Music that fell silent before its end, or only came in after its start, would leave a gap.
        const size_t fifty = static_cast<size_t>(d.rate / 20);
        EXPECT_GT(Db(Rms(s, n - fifty, n)), -45.0) << "a gap before the loop point";
        EXPECT_GT(Db(Rms(s, 0, fifty)), -45.0) << "a gap after the loop point";
    }
}

// The sound above 4 kHz, where hats, shakers, noise beds and bell shimmer live: two second-order
// high-pass sections, together a fourth-order Butterworth.
std::vector<double> HighPass(const std::vector<double>& x, int rate, double hz) {
    std::vector<double> y = x;
    for (const double q : {0.5412, 1.3066}) {
        const double w = 2.0 * 3.14159265358979 * hz / rate, a = std::sin(w) / (2.0 * q), c = std::cos(w);
        const double b0 = (1 + c) / 2 / (1 + a), b1 = -(1 + c) / (1 + a), a1 = -2 * c / (1 + a),
                     a2 = (1 - a) / (1 + a);
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : y) {
            const double out = b0 * v + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = v, y2 = y1, y1 = out, v = out;
        }
    }
    return y;
}

std::vector<double> AboveFourKilohertz(const std::vector<double>& x, int rate) {
    return HighPass(x, rate, 4000.0);
}

// The second halves of the victory music and of the setting-off tune double the tune on the glockenspiel
// an octave up. An FM bell that high throws sidebands past the top of the band, which fold back as
// stray partials all over it; kept in the band, the air above 14 kHz stays as quiet as in the first
// half, where the bell does not play.
TEST(SoundWaves, BellsAnOctaveUpFoldNoPartialsBack) {
    for (int id : {101, 102}) {
        SCOPED_TRACE("wave " + std::to_string(id));
        const Decoded d = Decode(id);
        ASSERT_EQ(d.error, "");
        const std::vector<double> air = HighPass(d.samples, d.rate, 14000.0);
        const size_t half = air.size() / 2, settle = static_cast<size_t>(d.rate / 10);
        const double first = Db(Rms(air, settle, half)), second = Db(Rms(air, half, air.size()));
        EXPECT_LT(second, -65.0) << "above 14 kHz in the second half";
        EXPECT_LT(second - first, 8.0) << first << " dB in the first half, " << second << " dB in the second";
    }
}

// Going round, the top of the sound keeps its level: a noise bed that swells into the loop point or a
// shimmer cut off there is heard on every round. The second before the loop point and the second
// after it, played in that order as the game does, stay within a few decibels above 4 kHz; a drum fill
// that leads back into the first bar may lift the end a little.
TEST(SoundWaves, MusicKeepsItsTopLevelAcrossTheLoopPoint) {
    constexpr double kMostDb = 6.0;
    for (int id : kMusic) {
        SCOPED_TRACE("wave " + std::to_string(id));
        const Decoded d = Decode(id);
        ASSERT_EQ(d.error, "");
        const std::vector<double>& s = d.samples;
        const size_t second = static_cast<size_t>(d.rate);
        ASSERT_GT(s.size(), 3 * second);
        // Two seconds up to the loop point, the first for the filter to settle, then the start again.
        std::vector<double> round(s.end() - 2 * second, s.end());
        round.insert(round.end(), s.begin(), s.begin() + second);
        const std::vector<double> top = AboveFourKilohertz(round, d.rate);
        const double before = Db(Rms(top, second, 2 * second)), after = Db(Rms(top, 2 * second, 3 * second));
        EXPECT_LE(std::fabs(before - after), kMostDb) << before << " dB before, " << after << " dB after";
    }
}

TEST(SoundWaves, EverySoundAtOneLevelBelowFullScale) {
    for (int id : EverySound()) {
        SCOPED_TRACE("wave " + std::to_string(id));
        const Decoded d = Decode(id);
        ASSERT_EQ(d.error, "");
        ASSERT_FALSE(d.samples.empty());
        double peak = 0.0, sum = 0.0;
        for (double x : d.samples) {
            peak = std::max(peak, std::fabs(x));
            sum += x;
        }
        EXPECT_LE(Db(peak), -1.0) << "peaks at full scale clip on the way out";
        const double rms = Db(Rms(d.samples, 0, d.samples.size()));
        EXPECT_GT(rms, -22.0) << "much quieter than the rest";
        EXPECT_LT(rms, -14.0) << "much louder than the rest";
        // An offset would mean a wrong zero, e.g. signed 8-bit samples where unsigned belong.
        EXPECT_LT(std::fabs(sum / static_cast<double>(d.samples.size())), 0.01) << "off centre";
    }
}

TEST(SoundWaves, CuesCutInAndOutOnSilence) {
    for (int id : kCues) {
        SCOPED_TRACE("wave " + std::to_string(id));
        const Decoded d = Decode(id);
        ASSERT_EQ(d.error, "");
        const std::vector<double>& s = d.samples;
        const size_t n = s.size();
        const size_t last = static_cast<size_t>(d.rate / 50);
        ASSERT_GT(n, 2 * last);
        // One step of the sample format: 128 is silence for 8-bit, 0 for 16-bit.
        const double step = d.bits == 8 ? 1.0 / 128 : 1.0 / 32768;
        EXPECT_LE(std::fabs(s.front()), step) << "a click as the cue starts";
        EXPECT_LE(std::fabs(s.back()), step) << "a click as the cue stops";
        // The sound itself has died away by its last 20 ms; it is not merely faded to make it stop.
        double tail = 0.0;
        for (size_t i = n - last; i < n; ++i) tail = std::max(tail, std::fabs(s[i]));
        EXPECT_LT(Db(tail), -30.0) << "still sounding when it is cut off";
    }
}

}  // namespace
