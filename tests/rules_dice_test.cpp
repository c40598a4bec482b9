/*
 * Checks how raw random numbers become die faces and where those numbers come from. A draw takes
 * the oldest value on the tape first and falls back to the seeded generator once the tape is
 * empty. The tape, the seed source and the observer are shared by all tests, so the fixture resets
 * them around each one. Constructing a Dice reseeds the generator, and the tests use that to
 * rewind it to a known sequence.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "rules/dice.h"
#include "rules/random/tape.h"

namespace {

class DiceTest : public ::testing::Test {
protected:
    void SetUp() override { TapeClear(); }
    void TearDown() override {
        // Passing null restores the default seed source and detaches the observer, which would
        // otherwise keep a pointer to a finished test's local vector.
        TapeClear();
        SetSeedSource(nullptr);
        SetRandomObserver(nullptr, nullptr);
    }
};

// With 6 sides, raw 5461 scales to just under 1 and gives face 1, while 5462 scales to just over 1
// and gives face 2. Raw 32767 would give 7 and is held at 6. Zero sides still gives face 1.
struct RollCase {
    int raw, sides, face;
};

// The face is raw / 32767 * sides + 1, truncated; only 32767 tops out.
const RollCase kRolls[] = {
    {0, 6, 1},     {5461, 6, 1},  {5462, 6, 2},  {6000, 6, 2},  {12000, 6, 3}, {17000, 6, 4},
    {23000, 6, 5}, {27305, 6, 5}, {27306, 6, 6}, {32766, 6, 6}, {32767, 6, 6}, {0, 1, 1},
    {32766, 1, 1}, {32767, 1, 1}, {0, 0, 1},     {32767, 0, 1}, {16383, 2, 1}, {16384, 2, 2},
    {32767, 2, 2}, {0, 8, 1},     {4095, 8, 1},  {4096, 8, 2},  {4097, 8, 2},  {32767, 8, 8},
    {28671, 8, 7}, {28672, 8, 8}, {10922, 3, 1}, {10923, 3, 2}, {21845, 3, 3}, {32767, 3, 3},
};

TEST_F(DiceTest, RollMapsTheRawValueToAFace) {
    Dice dice(nullptr);
    for (const RollCase& c : kRolls) {
        // If the push failed, Roll would draw from the generator and the expected face would mean
        // nothing.
        ASSERT_TRUE(TapePush(c.raw));
        EXPECT_EQ(dice.Roll(c.sides, 0), c.face) << "raw " << c.raw << " sides " << c.sides;
        EXPECT_EQ(dice.values[0], c.face);
    }
}

TEST_F(DiceTest, StartsOnSixesAndRollsOnlyIntoItsSlot) {
    Dice dice(nullptr);
    EXPECT_EQ(dice.values[0], 6);
    EXPECT_EQ(dice.values[1], 6);
    EXPECT_EQ(dice.values[2], 6);
    // Values are used in the order of the rolls, not of the slots: 0 goes to slot 1, 12000 to slot
    // 2 and 17000 to slot 0.
    TapePush(0);
    TapePush(12000);
    TapePush(17000);
    EXPECT_EQ(dice.Roll(6, 1), 1);
    EXPECT_EQ(dice.Roll(6, 2), 3);
    EXPECT_EQ(dice.values[0], 6);
    EXPECT_EQ(dice.Roll(6, 0), 4);
    EXPECT_EQ(dice.values[1], 1);
    EXPECT_EQ(dice.values[2], 3);
}

TEST_F(DiceTest, GeneratorFacesStayInRangeAndAllOccur) {
    Dice dice(nullptr);
    // Seven entries let a face index its own count, and the range ASSERTs below keep that write in
    // bounds.
    int seen[7] = {};
    for (int i = 0; i < 60000; ++i) {
        const int face = dice.Roll(6, 0);
        ASSERT_GE(face, 1);
        ASSERT_LE(face, 6);
        ++seen[face];
    }
    // Roughly fair: every face within a fifth of its share.
    for (int f = 1; f <= 6; ++f) {
        // A fair share is 60000 / 6 = 10000, so a fifth either way gives 8000 to 12000.
        EXPECT_GT(seen[f], 8000) << "face " << f;
        EXPECT_LT(seen[f], 12000) << "face " << f;
    }
}

uint32_t FixedSeed() {
    return 1234;
}
uint32_t OtherSeed() {
    return 99;
}

std::vector<int> Draw(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(NextRandom());
    return out;
}

TEST_F(DiceTest, ConstructionSeedsFromTheSource) {
    SetSeedSource(FixedSeed);
    Dice first(nullptr);
    const std::vector<int> a = Draw(20);
    // The same seed must restart the sequence, although 20 numbers have already been drawn.
    Dice second(nullptr);
    const std::vector<int> b = Draw(20);
    EXPECT_EQ(a, b);
    SetSeedSource(OtherSeed);
    Dice third(nullptr);
    EXPECT_NE(Draw(20), a);
    for (int v : a) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, kRandomMax);
    }
}

TEST_F(DiceTest, DefaultSourceIsTheCalendarSecond) {
    SetSeedSource(FixedSeed);
    SetSeedSource(nullptr);
    // Reading the clock on both sides keeps the check valid when the second changes in between.
    const uint32_t before = static_cast<uint32_t>(time(nullptr));
    const uint32_t seed = SeedFromSource();
    const uint32_t after = static_cast<uint32_t>(time(nullptr));
    EXPECT_GE(seed, before);
    EXPECT_LE(seed, after);
}

TEST_F(DiceTest, DuelConstructionDoesNotReseed) {
    SetSeedSource(FixedSeed);
    Dice dice(nullptr);
    const std::vector<int> expected = Draw(10);
    // Rewinds to the start of expected. After three draws the next must be expected[3]; a duel
    // that reseeded would make rest begin at expected[0] again.
    Dice again(nullptr);
    Draw(3);
    BonusDuel duel(nullptr);
    std::vector<int> rest = Draw(7);
    EXPECT_EQ(rest, std::vector<int>(expected.begin() + 3, expected.end()));
    EXPECT_EQ(duel.face, 0);
    EXPECT_EQ(duel.popupFrames, 0);
    const int payout[7] = {0, 1, 5, 10, 20, 50, 100};
    for (int f = 1; f <= 6; ++f) EXPECT_EQ(duel.payout[f], payout[f]) << "face " << f;
}

TEST_F(DiceTest, TapeComesFirstInOrderThenTheGenerator) {
    SetSeedSource(FixedSeed);
    Dice dice(nullptr);
    const std::vector<int> own = Draw(3);
    // Rewinds the generator so the last check can show that the three tape reads did not advance
    // it.
    Dice again(nullptr);
    TapePush(7);
    TapePush(32767);
    TapePush(0);
    EXPECT_EQ(TapeSize(), 3);
    EXPECT_EQ(Draw(3), (std::vector<int>{7, 32767, 0}));
    EXPECT_EQ(TapeSize(), 0);
    EXPECT_EQ(Draw(3), own);
}

TEST_F(DiceTest, TapeHoldsItsCapacityAndClears) {
    for (int i = 0; i < kRandomTapeCapacity; ++i) ASSERT_TRUE(TapePush(i % 32768));
    EXPECT_FALSE(TapePush(1));
    EXPECT_EQ(TapeSize(), kRandomTapeCapacity);
    // Reading frees room again, and the order survives the wrap.
    EXPECT_EQ(NextRandom(), 0);
    EXPECT_EQ(NextRandom(), 1);
    EXPECT_TRUE(TapePush(500));
    EXPECT_TRUE(TapePush(501));
    EXPECT_FALSE(TapePush(502));
    // Entries 0 and 1 are already read, so the old values resume at 2, and 500 and 501 follow
    // them. The rejected 502 must not appear.
    for (int i = 2; i < kRandomTapeCapacity; ++i) ASSERT_EQ(NextRandom(), i % 32768);
    EXPECT_EQ(NextRandom(), 500);
    EXPECT_EQ(NextRandom(), 501);
    EXPECT_EQ(TapeSize(), 0);
    TapePush(3);
    TapeClear();
    EXPECT_EQ(TapeSize(), 0);
}

TEST_F(DiceTest, TapeKeepsValuesInTheGeneratorRange) {
    // Out-of-range values are clamped to the nearest end, not dropped or wrapped.
    TapePush(-5);
    TapePush(40000);
    EXPECT_EQ(NextRandom(), 0);
    EXPECT_EQ(NextRandom(), kRandomMax);
}

// The observer is a plain function with no state of its own, so the vector to fill arrives through
// user.
void Collect(int value, void* user) {
    static_cast<std::vector<int>*>(user)->push_back(value);
}

TEST_F(DiceTest, ObserverSeesTapeAndGeneratorValues) {
    std::vector<int> seen;
    SetRandomObserver(Collect, &seen);
    TapePush(42);
    const int first = NextRandom();
    const int second = NextRandom();
    // Detached before the third draw, so seen must stay at two values.
    SetRandomObserver(nullptr, nullptr);
    NextRandom();
    EXPECT_EQ(seen, (std::vector<int>{first, second}));
    EXPECT_EQ(first, 42);
}

}  // namespace
