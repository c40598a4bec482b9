/*
 * Builds wave files in memory and checks how they are decoded, measured and played on the headless
 * platform. The first half hands the bytes straight to three readers, which must agree with the
 * shape the file was built from. The second half supplies such files as resources and calls
 * PlaySoundA, then reads the virtual clock to see how long the call waited and the recorded calls
 * to see what was asked for. Clock and recording are global state, so the fixture resets them
 * around each test.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/media.h"
#include "platform/mmsystem.h"
#include "tests/platform_bytes.h"

namespace {

using test_bytes::WaveShape;

struct DecodeCase {
    const char* name;
    WaveShape shape;
    // Whole milliseconds, rounded to nearest: 9701 frames at 11025 a second are 879.9 ms and count
    // as 880, while 10805 are 980.05 and count as 980.
    uint64_t milliseconds;
};

void PrintTo(const DecodeCase& c, std::ostream* out) {
    *out << c.name;
}

class WaveFile : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(WaveFile, GivesTheFormatAndExactlyTheSamplesWhateverChunksSurroundThem) {
    const DecodeCase& c = GetParam();
    std::vector<uint8_t> file = test_bytes::Wav(c.shape);
    platform::Wave wave;
    ASSERT_TRUE(platform::DecodeWave(file.data(), file.size(), &wave));
    EXPECT_EQ(wave.rate, c.shape.rate);
    EXPECT_EQ(wave.channels, c.shape.channels);
    EXPECT_EQ(wave.bits, c.shape.bits);
    // Byte for byte, so a fact or list chunk, or the padding byte RIFF puts after an odd-sized
    // chunk, must not leak into the samples.
    EXPECT_EQ(wave.data, test_bytes::WaveData(c.shape));
    EXPECT_EQ(wave.Frames(), c.shape.frames);
    EXPECT_EQ(wave.Milliseconds(), c.milliseconds);
    uint64_t quick = 0;
    ASSERT_TRUE(platform::WaveMilliseconds(file.data(), file.size(), &quick));
    EXPECT_EQ(quick, c.milliseconds);
    // Found in place, as a wave in the device's format is played: the very samples.
    platform::WaveLayout layout;
    ASSERT_TRUE(platform::FindWaveData(file.data(), file.size(), &layout));
    EXPECT_EQ(layout.rate, c.shape.rate);
    EXPECT_EQ(layout.channels, c.shape.channels);
    EXPECT_EQ(layout.bits, c.shape.bits);
    // The layout points into the caller's file, so the file has to outlive it; both ends must lie
    // within the buffer before the range is copied below.
    ASSERT_GE(layout.data, file.data());
    ASSERT_LE(layout.data + layout.size, file.data() + file.size());
    EXPECT_EQ(std::vector<uint8_t>(layout.data, layout.data + layout.size), test_bytes::WaveData(c.shape));
}

// A frame is one sample for each channel: 2205 stereo frames at 22050 a second last 100 ms, though
// they hold 4410 samples.
INSTANTIATE_TEST_SUITE_P(
    Shapes, WaveFile,
    ::testing::Values(DecodeCase{"Music", {44100, 16, 1, 44100 * 3 / 2, false, false}, 1500},
                      DecodeCase{"CueWithFact", {11025, 8, 1, 10805, true, false}, 980},
                      DecodeCase{"CueWithList", {44100, 16, 1, 32193, false, true}, 730},
                      DecodeCase{"OddLengthWithBoth", {11025, 8, 1, 9701, true, true}, 880},
                      DecodeCase{"Stereo", {22050, 16, 2, 2205, false, false}, 100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WaveFile, BytesThatAreNoWaveAreRefused) {
    std::vector<uint8_t> file = test_bytes::Wav({44100, 16, 1, 100, false, false});
    platform::Wave wave;
    EXPECT_FALSE(platform::DecodeWave(file.data(), 20, &wave));  // cut short in the format
    file[0] = 'X';
    EXPECT_FALSE(platform::DecodeWave(file.data(), file.size(), &wave));
    EXPECT_FALSE(platform::DecodeWave(nullptr, 0, &wave));
    uint64_t length = 0;
    EXPECT_FALSE(platform::WaveMilliseconds(file.data(), file.size(), &length));
    // Shifted by one byte, the data no longer starts with the RIFF mark; the 40 bytes still lie
    // within the buffer.
    EXPECT_FALSE(platform::WaveMilliseconds(file.data() + 1, 40, &length));
    platform::WaveLayout layout;
    EXPECT_FALSE(platform::FindWaveData(file.data(), file.size(), &layout));
    // With the first letter restored, only the cut at 30 bytes is left to cause the refusal.
    file[0] = 'R';
    EXPECT_FALSE(platform::FindWaveData(file.data(), 30, &layout));  // no data chunk
}

constexpr int kMusic = 101, kCue = 155, kLongCue = 162;

class PlaySound : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        test_bytes::UseResources({
            {{kResourceWave, kMusic}, test_bytes::Wav({44100, 16, 1, 44100 * 4, false, false})},
            {{kResourceWave, kCue}, test_bytes::Wav({11025, 8, 1, 10805, true, false})},         // 0.98 s
            {{kResourceWave, kLongCue}, test_bytes::Wav({44100, 16, 1, 140238, false, false})},  // 3.18 s
        });
    }
    void TearDown() override { headless::Reset(); }
};

struct PlayCase {
    const char* name;
    int id;
    DWORD flags;
    bool audio;
    BOOL result;
    uint64_t waited;
};

void PrintTo(const PlayCase& c, std::ostream* out) {
    *out << c.name;
}

class Playing : public PlaySound, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(Playing, IsRecordedAndWaitsExactlyAsLongAsAWaitingSoundLasts) {
    const PlayCase& c = GetParam();
    headless::SetAudioAvailable(c.audio);
    EXPECT_EQ(PlaySoundA(MAKEINTRESOURCE(c.id), nullptr, c.flags), c.result);
    EXPECT_EQ(headless::Milliseconds(), c.waited);
    EXPECT_EQ(headless::FramesSlept(), 0);  // a cue is no frame
    ASSERT_EQ(headless::SoundCalls().size(), 1u);
    EXPECT_EQ(headless::SoundCalls()[0].id, c.id);
    EXPECT_EQ(headless::SoundCalls()[0].flags, c.flags);
}

// Only a call without SND_ASYNC that finds both a device and its resource moves the clock. Id 150
// is not among the fixture's resources, so it returns FALSE without waiting, yet is still
// recorded.
INSTANTIATE_TEST_SUITE_P(
    Calls, Playing,
    ::testing::Values(PlayCase{"LoopedMusicReturnsAtOnce", kMusic, SND_RESOURCE | SND_ASYNC | SND_LOOP, true,
                               TRUE, 0},
                      PlayCase{"CueWaits", kCue, SND_RESOURCE, true, TRUE, 980},
                      PlayCase{"LongCueWaits", kLongCue, SND_RESOURCE, true, TRUE, 3180},
                      PlayCase{"MusicPlayedOnceWaitsToo", kMusic, SND_RESOURCE, true, TRUE, 4000},
                      PlayCase{"AsyncCueDoesNotWait", kCue, SND_RESOURCE | SND_ASYNC, true, TRUE, 0},
                      PlayCase{"NoAudioCueReturnsAtOnce", kLongCue, SND_RESOURCE, false, FALSE, 0},
                      PlayCase{"NoAudioMusic", kMusic, SND_RESOURCE | SND_ASYNC | SND_LOOP, false, FALSE, 0},
                      PlayCase{"MissingSoundIsSkipped", 150, SND_RESOURCE, true, FALSE, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlaySound, EveryCallIsRecordedInOrderWithNamesThatAreNoNumbers) {
    PlaySoundA(MAKEINTRESOURCE(kMusic), nullptr, SND_RESOURCE | SND_ASYNC | SND_LOOP);
    PlaySoundA(MAKEINTRESOURCE(kCue), nullptr, SND_RESOURCE);
    EXPECT_FALSE(PlaySoundA("music.wav", nullptr, SND_ASYNC));
    PlaySoundA(nullptr, nullptr, 0);
    PlaySoundA(MAKEINTRESOURCE(kLongCue), nullptr, SND_RESOURCE);
    std::vector<headless::SoundCall> calls = headless::TakeSoundCalls();
    ASSERT_EQ(calls.size(), 5u);
    // A file name and a null sound have no resource number and are both recorded as -1.
    const int ids[] = {kMusic, kCue, -1, -1, kLongCue};
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].id, ids[i]) << i;
    // The two waiting cues add up to 4160 ms; the looped music, the file name and the null sound
    // add nothing.
    EXPECT_EQ(headless::Milliseconds(), 980u + 3180u);
    EXPECT_TRUE(headless::SoundCalls().empty());
}

}  // namespace
