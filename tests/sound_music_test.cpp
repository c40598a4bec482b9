/*
 * Checks the sound numbers against their names, the flags that music and cues are played with, and
 * the music a player's square starts. Sounds are read back from the headless platform's call log,
 * which outlives a single test. The tests that play sounds therefore empty it with TakeSoundCalls
 * before they act, and take it again to see what was played.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/mmsystem.h"
#include "rules/dice.h"
#include "rules/player.h"
#include "sound/sounds.h"

namespace {

struct NameCase {
    int id;
    const char* name;
};

const NameCase kNames[] = {
    {101, "VictoryMusic"},  {102, "RegionMusic 0"}, {103, "RegionMusic 1"}, {104, "RegionMusic 2"},
    {105, "RegionMusic 3"}, {106, "RegionMusic 4"}, {107, "RegionMusic 5"}, {108, "RegionMusic 6"},
    {109, "RegionMusic 7"}, {110, "MidSideMusic"},  {111, "CornerMusic"},   {155, "CoinCue"},
    {156, "HitCue"},        {157, "FormLossCue"},   {158, "ItemCue"},       {159, "DuelNeutralCue"},
    {160, "JumpAcrossCue"}, {161, "FormCue"},       {162, "TrophyCue"},     {163, "WarpCue"},
};

TEST(SoundTable, NamesByNumber) {
    for (const NameCase& c : kNames) {
        ASSERT_NE(SoundName(c.id), nullptr) << c.id;
        EXPECT_STREQ(SoundName(c.id), c.name);
    }
    // The numbers next to both ends of the two runs, 101 to 111 and 155 to 163, and one from the
    // gap between them must have no name.
    for (int id : {0, -1, 100, 112, 154, 164, 140, 1000}) EXPECT_EQ(SoundName(id), nullptr) << id;
}

// SND_ASYNC lets the game go on while the music loops. A cue is played without it, so the call
// returns only when the cue has ended.
TEST(SoundTable, MusicLoopsAndCuesWait) {
    headless::TakeSoundCalls();
    PlayMusic(kCornerMusic);
    PlayCue(kTrophyCue);
    PlayMusic(kRegionMusic0 + 7);
    const std::vector<headless::SoundCall> calls = headless::TakeSoundCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].id, 111);
    EXPECT_EQ(calls[0].flags, SND_RESOURCE | SND_ASYNC | SND_LOOP);
    EXPECT_EQ(calls[1].id, 162);
    EXPECT_EQ(calls[1].flags, SND_RESOURCE);
    EXPECT_EQ(calls[2].id, 109);
    EXPECT_EQ(calls[2].flags, SND_RESOURCE | SND_ASYNC | SND_LOOP);
}

// Returns the number of the music started, or -1 unless there was exactly one call with the
// looping flags. Callers that compare the number thus check the count and flags too.
int MusicOn(int square, bool won) {
    Dice dice;
    BonusDuel duel;
    Player p(0, 0, nullptr, &dice, &duel);
    p.square = square;
    p.hasWon = won ? 1 : 0;
    headless::TakeSoundCalls();
    p.StartMusic();
    const std::vector<headless::SoundCall> calls = headless::TakeSoundCalls();
    if (calls.size() != 1 || calls[0].flags != (SND_RESOURCE | SND_ASYNC | SND_LOOP))
        return -1;
    return calls[0].id;
}

TEST(StartMusic, BySquare) {
    // Square by square: corners, mid-sides, and a stretch of four for each region.
    const int expected[40] = {
        111, 102, 102, 102, 102, 110, 103, 103, 103, 103, 111, 104, 104, 104, 104, 110, 105, 105, 105, 105,
        111, 106, 106, 106, 106, 110, 107, 107, 107, 107, 111, 108, 108, 108, 108, 110, 109, 109, 109, 109,
    };
    // Off the corners and mid-sides the number is 102 + square / 5, so square 23 gives 102 + 4 =
    // 106.
    for (int s = 0; s < 40; ++s) EXPECT_EQ(MusicOn(s, false), expected[s]) << "square " << s;
}

TEST(StartMusic, AWinnerHearsVictoryWherever) {
    for (int s : {0, 4, 5, 23, 39}) EXPECT_EQ(MusicOn(s, true), kVictoryMusic) << "square " << s;
}

TEST(StartMusic, RestartsEvenWhenTheSameMusicPlays) {
    Dice dice;
    BonusDuel duel;
    Player first(0, 0, nullptr, &dice, &duel);
    Player second(1, 1, nullptr, &dice, &duel);
    // Squares 7 and 8 lie in the same stretch, so all three starts ask for 103, and none may be
    // dropped as already playing.
    first.square = 7;
    second.square = 8;
    headless::TakeSoundCalls();
    first.StartMusic();
    second.StartMusic();
    first.StartMusic();
    const std::vector<headless::SoundCall> calls = headless::TakeSoundCalls();
    ASSERT_EQ(calls.size(), 3u);
    for (const headless::SoundCall& c : calls) EXPECT_EQ(c.id, 103);
}

}  // namespace
