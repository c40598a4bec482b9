// Every sound by resource number, and the two ways of playing one.
#pragma once

constexpr int kVictoryMusic = 101;
constexpr int kRegionMusic0 = 102;  // 102 + stretch, stretches 0..7
constexpr int kMidSideMusic = 110;
constexpr int kCornerMusic = 111;
constexpr int kCoinCue = 155;
constexpr int kHitCue = 156;
constexpr int kFormLossCue = 157;
constexpr int kItemCue = 158;
constexpr int kDuelNeutralCue = 159;
constexpr int kJumpAcrossCue = 160;
constexpr int kFormCue = 161;
constexpr int kTrophyCue = 162;
constexpr int kWarpCue = 163;

// "VictoryMusic", "RegionMusic 3", "CoinCue" ...; null for an unknown number.
const char* SoundName(int id);

// Looped in the background; returns at once.
void PlayMusic(int id);
// Once; returns when the cue has ended.
void PlayCue(int id);
