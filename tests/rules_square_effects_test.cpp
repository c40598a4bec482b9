/*
 * Checks what landing on a square, a penalty, a lost trophy and an item do to a player, mostly
 * through tables of start state, dice and expected result. Each case queues raw values on the tape
 * so that the rules roll the chosen faces, then calls the rule and compares the record and the
 * sounds. Draws counts the values taken, which catches a roll too many or too few. Tape, sound log
 * and player are shared by the rows of a test, so the loops call SetUp again before setting up a
 * row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules_support.h"

namespace {

using rules_test::Draws;
using rules_test::PlayerTest;
using rules_test::RawFor;
using rules_test::TakeSounds;
using Sounds = std::vector<std::string>;

class SquareEffectsTest : public PlayerTest {};

// A face to force on a die of the given number of sides. Most rolls use six, but the roll for a
// lost trophy has as many sides as trophies are held, so {2, 2} picks the second of two. With none
// held the sides are 0, and a value is still drawn and has to be listed.
struct Die {
    int face;
    int sides = 6;
};

// Used for the state before and after a landing. The items list may be shorter than the inventory:
// entries beyond its end are taken as empty, both when a row is set up and when it is checked.
struct State {
    int square, form, coins;
    int shielded;
    int trophies;  // bit t for trophy t
    std::vector<int> items;
};

struct LandingCase {
    const char* name;
    State start;
    // Listed in the order the rules roll them, across every effect the landing sets off. The jump
    // from 23 to 2 lists {1}, {1}, {2}: the first picks the target, the other two pay 1 + 2 = 3
    // coins there.
    std::vector<Die> dice;
    State end;
    // Order counts here, as the whole list is compared at once; an empty list means the landing
    // must be silent.
    Sounds sounds;
};

// All ten entries are taken, and the last is a 1, so a new item shows by replacing it. The rows
// that draw into this inventory end in 6 or 8 and leave the first nine entries alone.
const std::vector<int> kFull = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1};

// clang-format off
const LandingCase kLandings[] = {
    {"start pays 100", {0, 2, 200, 0, 0, {}}, {}, {0, 2, 300, 0, 0, {}}, {}},
    {"start pays past four digits", {0, 0, 9950, 0, 0, {}}, {}, {0, 0, 10050, 0, 0, {}}, {}},
    {"start keeps a shield", {0, 0, 5, 1, 0, {}}, {}, {0, 0, 105, 1, 0, {}}, {}},

    {"form square 1", {1, 5, 200, 0, 0, {}}, {}, {1, 1, 200, 0, 0, {}}, {"cue FormCue"}},
    {"form square 6", {6, 0, 200, 0, 0, {}}, {}, {6, 2, 200, 0, 0, {}}, {"cue FormCue"}},
    {"form square 16", {16, 6, 200, 0, 0, {}}, {}, {16, 3, 200, 0, 0, {}}, {"cue FormCue"}},
    {"form square 11", {11, 0, 200, 0, 0, {}}, {}, {11, 4, 200, 0, 0, {}}, {"cue FormCue"}},
    {"form square 21", {21, 1, 200, 0, 0, {}}, {}, {21, 5, 200, 0, 0, {}}, {"cue FormCue"}},
    {"form square 26", {26, 6, 200, 1, 0, {}}, {}, {26, 6, 200, 1, 0, {}}, {"cue FormCue"}},

    {"hazard in form 0", {31, 0, 150, 0, 0, {}}, {}, {31, 0, 50, 0, 0, {}}, {"cue HitCue"}},
    {"hazard in form 3", {36, 3, 150, 0, 0, {}}, {}, {36, 0, 150, 0, 0, {}}, {"cue FormLossCue"}},
    {"hazard in form 4", {31, 4, 150, 0, 0, {}}, {}, {31, 1, 150, 0, 0, {}}, {"cue FormLossCue"}},
    {"hazard shielded", {36, 0, 10, 1, 0b1, {}}, {}, {36, 0, 10, 0, 0b1, {}}, {}},

    {"coins on 2", {2, 0, 200, 0, 0, {}}, {{3}, {4}}, {2, 0, 207, 0, 0, {}}, {"cue CoinCue", "music RegionMusic 0"}},
    {"coins on 3", {3, 1, 0, 0, 0, {}}, {{1}, {1}}, {3, 1, 2, 0, 0, {}}, {"cue CoinCue", "music RegionMusic 0"}},
    {"coins on 13", {13, 0, 200, 0, 0, {}}, {{6}, {6}}, {13, 0, 212, 0, 0, {}}, {"cue CoinCue", "music RegionMusic 2"}},
    {"coins on 32", {32, 0, 200, 0, 0, {}}, {{2}, {5}}, {32, 0, 207, 0, 0, {}}, {"cue CoinCue", "music RegionMusic 6"}},

    {"chance in form 0", {7, 0, 200, 0, 0, {}}, {}, {7, 0, 200, 0, 0, {}}, {}},
    {"chance roll 1", {17, 1, 200, 0, 0, {}}, {{1}}, {17, 1, 200, 0, 0, {}}, {}},
    {"chance roll 3", {22, 6, 200, 0, 0, {}}, {{3}}, {22, 6, 200, 0, 0, {}}, {}},
    {"chance roll 4 shields silently", {27, 2, 200, 0, 0, {}}, {{4}}, {27, 2, 200, 1, 0, {}}, {}},
    {"chance roll 5 pays 10", {7, 3, 200, 0, 0, {}}, {{5}}, {7, 3, 210, 0, 0, {}}, {"cue CoinCue"}},
    {"chance roll 6 gives an item", {7, 4, 200, 0, 0, {9, 2}}, {{6}, {3}}, {7, 4, 200, 0, 0, {9, 2, 3}}, {"cue ItemCue"}},
    {"chance item into a full inventory", {17, 5, 200, 0, 0, kFull}, {{6}, {6}},
     {17, 5, 200, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 6}}, {"cue ItemCue"}},

    {"duel pays", {18, 6, 200, 0, 0, {}}, {{3}, {1}}, {18, 6, 210, 0, 0, {}}, {"cue CoinCue"}},
    {"duel pays the shield", {28, 0, 200, 1, 0, {}}, {{5}, {6}}, {28, 0, 250, 0, 0, {}}, {"cue CoinCue"}},
    {"duel penalty in form 0", {33, 0, 200, 0, 0, {}}, {{1}, {1}}, {33, 0, 100, 0, 0, {}}, {"cue HitCue"}},
    {"duel penalty in form 2", {37, 2, 200, 0, 0, {}}, {{1}, {2}}, {37, 0, 200, 0, 0, {}}, {"cue FormLossCue"}},
    {"duel neutral", {38, 5, 200, 0, 0, {}}, {{2}, {5}}, {38, 5, 200, 0, 0, {}}, {"cue DuelNeutralCue"}},
    {"duel double six", {18, 6, 200, 1, 0b10010, {}}, {{6}, {2}, {6}, {2, 2}}, {18, 6, 200, 0, 0b00010, {}},
     {"cue HitCue"}},
    {"duel double six with no trophy", {18, 1, 200, 0, 0, {}}, {{6}, {6}, {6}, {1, 0}}, {18, 1, 200, 0, 0, {}},
     {"cue HitCue"}},

    {"shortcut 5", {5, 0, 200, 0, 0, {}}, {}, {25, 0, 200, 0, 0, {}}, {"cue JumpAcrossCue"}},
    {"shortcut 15", {15, 0, 200, 1, 0, {}}, {}, {35, 0, 200, 1, 0, {}}, {"cue JumpAcrossCue"}},
    {"shortcut 25", {25, 0, 200, 0, 0, {}}, {}, {5, 0, 200, 0, 0, {}}, {"cue JumpAcrossCue"}},
    {"shortcut 35", {35, 0, 200, 0, 0, {}}, {}, {15, 0, 200, 0, 0, {}}, {"cue JumpAcrossCue"}},

    {"trophy 0 by form 1", {4, 1, 200, 0, 0, {}}, {}, {4, 1, 200, 0, 0b1, {}}, {"cue TrophyCue"}},
    {"trophy 1 by form 2", {9, 2, 200, 0, 0, {}}, {}, {9, 2, 200, 0, 0b10, {}}, {"cue TrophyCue"}},
    {"trophy 2 by form 4", {14, 4, 200, 0, 0, {}}, {}, {14, 4, 200, 0, 0b100, {}}, {"cue TrophyCue"}},
    {"trophy 3 by form 3", {19, 3, 200, 0, 0, {}}, {}, {19, 3, 200, 0, 0b1000, {}}, {"cue TrophyCue"}},
    {"trophy 4 by form 5", {24, 5, 200, 0, 0, {}}, {}, {24, 5, 200, 0, 0b10000, {}}, {"cue TrophyCue"}},
    {"trophy 5 by form 6", {29, 6, 200, 0, 0, {}}, {}, {29, 6, 200, 0, 0b100000, {}}, {"cue TrophyCue"}},
    {"trophy 2 not by form 3", {14, 3, 200, 0, 0, {}}, {{2}}, {14, 0, 200, 0, 0, {}}, {"cue FormLossCue"}},
    {"trophy 3 not by form 4", {19, 4, 200, 0, 0, {}}, {{4}}, {19, 4, 200, 0, 0b1000, {}}, {"cue TrophyCue"}},
    {"trophy 6 never by form", {34, 6, 200, 0, 0, {}}, {{3}}, {34, 1, 200, 0, 0, {}}, {"cue FormLossCue"}},
    {"trophy 6 by roll 4", {34, 0, 200, 0, 0, {}}, {{4}}, {34, 0, 200, 0, 0b1000000, {}}, {"cue TrophyCue"}},
    {"trophy 6 by roll 6", {34, 2, 200, 0, 0, {}}, {{6}}, {34, 2, 200, 0, 0b1000000, {}}, {"cue TrophyCue"}},
    {"trophy 6 by the shield", {34, 0, 200, 1, 0, {}}, {}, {34, 0, 200, 0, 0b1000000, {}}, {"cue TrophyCue"}},
    {"trophy 0 failed roll in form 0", {4, 0, 300, 0, 0, {}}, {{1}}, {4, 0, 200, 0, 0, {}}, {"cue HitCue"}},
    {"trophy 0 failed roll sends home", {4, 0, 30, 0, 0b10100000, {}}, {{3}, {2, 2}}, {0, 0, 0, 0, 0b00100000, {}},
     {"cue HitCue"}},
    {"trophy already held keeps the shield", {24, 0, 200, 1, 0b10000, {}}, {}, {24, 0, 200, 1, 0b10000, {}}, {}},
    {"trophy already held, no roll", {9, 0, 200, 0, 0b10, {}}, {}, {9, 0, 200, 0, 0b10, {}}, {}},
    {"final trophy in form 0", {39, 0, 200, 1, 0, {}}, {}, {39, 0, 200, 0, 0b10000000, {}}, {"cue TrophyCue"}},
    {"final trophy in form 6", {39, 6, 200, 0, 0b1, {}}, {}, {39, 6, 200, 0, 0b10000001, {}}, {"cue TrophyCue"}},
    {"final trophy held", {39, 3, 200, 1, 0b10000000, {}}, {}, {39, 3, 200, 1, 0b10000000, {}}, {}},

    {"item draw", {10, 0, 200, 0, 0, {5}}, {{3}, {4}}, {10, 0, 200, 0, 0, {5, 9}}, {"cue ItemCue"}},
    {"item draw into a full inventory", {30, 0, 200, 0, 0, kFull}, {{6}, {6}},
     {30, 0, 200, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 8}}, {"cue ItemCue"}},

    {"back to 2 in form 0", {8, 0, 150, 0, 0, {}}, {{2}, {2}}, {2, 0, 54, 0, 0, {}},
     {"cue HitCue", "cue CoinCue", "music RegionMusic 0"}},
    {"back to 2 in form 3", {8, 3, 150, 0, 0, {}}, {{1}, {6}}, {2, 0, 157, 0, 0, {}},
     {"cue FormLossCue", "cue CoinCue", "music RegionMusic 0"}},
    {"back to 2 shielded", {8, 5, 150, 1, 0, {}}, {{1}, {1}}, {2, 5, 152, 0, 0, {}},
     {"cue CoinCue", "music RegionMusic 0"}},
    {"back to 2 sends home and start pays", {8, 0, 99, 0, 0b1000, {}}, {{1, 1}}, {0, 0, 100, 0, 0, {}},
     {"cue HitCue"}},
    {"back to 7 in form 4", {12, 4, 200, 0, 0, {}}, {{5}}, {7, 1, 210, 0, 0, {}}, {"cue FormLossCue", "cue CoinCue"}},
    {"back to 7 in form 1", {12, 1, 200, 0, 0, {}}, {}, {7, 0, 200, 0, 0, {}}, {"cue FormLossCue"}},
    {"back to 7 shielded", {12, 2, 200, 1, 0, {}}, {{4}}, {7, 2, 200, 1, 0, {}}, {}},

    {"jump 1 to 2", {23, 0, 200, 0, 0, {}}, {{1}, {1}, {2}}, {2, 0, 203, 0, 0, {}}, {"cue CoinCue", "music RegionMusic 0"}},
    {"jump 2 to 7", {23, 2, 200, 0, 0, {}}, {{2}, {5}}, {7, 2, 210, 0, 0, {}}, {"cue CoinCue"}},
    {"jump 3 to 13", {23, 0, 200, 0, 0, {}}, {{3}, {6}, {6}}, {13, 0, 212, 0, 0, {}},
     {"cue CoinCue", "music RegionMusic 2"}},
    {"jump 4 to 17", {23, 0, 200, 0, 0, {}}, {{4}}, {17, 0, 200, 0, 0, {}}, {}},
    {"jump 5 to 27", {23, 6, 200, 0, 0, {}}, {{5}, {6}, {2}}, {27, 6, 200, 0, 0, {2}}, {"cue ItemCue"}},
    {"jump 6 to 32", {23, 0, 200, 1, 0, {}}, {{6}, {4}, {4}}, {32, 0, 208, 1, 0, {}},
     {"cue CoinCue", "music RegionMusic 6"}},
};
// clang-format on

TEST_F(SquareEffectsTest, LandingOnEverySquareKind) {
    // Rows can chain several effects. In "back to 2 in form 0" the player stands on 8 with 150
    // coins, the penalty takes 100, and the token moves to 2, where the dice pay 2 + 2, so 54 are
    // left. Its sounds follow the same order: hit, coin, then the region's music.
    for (const LandingCase& c : kLandings) {
        // The framework runs SetUp once per test, not per row. Without this call, coins, trophies,
        // queued rolls and sounds from one row would leak into the next.
        SetUp();
        SCOPED_TRACE(c.name);
        player.form = c.start.form;
        player.coins = c.start.coins;
        player.shielded = static_cast<uint8_t>(c.start.shielded);
        // Bit t of the mask stands for trophy t, so 0b10010 means that trophies 1 and 4 are held.
        for (int t = 0; t < 8; ++t) player.trophies[t] = (c.start.trophies >> t) & 1;
        for (size_t i = 0; i < c.start.items.size(); ++i) player.items[i] = c.start.items[i];
        for (const Die& d : c.dice) ASSERT_TRUE(TapePush(RawFor(d.face, d.sides)));
        // Counting starts after the tape is filled and ends when this object goes out of scope at
        // the end of the row. It must exist before LandOn, or the rolls would go unseen.
        Draws draws;

        LandOn(c.start.square);

        EXPECT_EQ(player.square, c.end.square);
        EXPECT_EQ(player.targetSquare, c.end.square);
        // An effect that moves the token must move its pixel position and its target too, or the
        // token would be drawn off its square or start walking.
        EXPECT_EQ(player.x, player.board.SquareX(c.end.square));
        EXPECT_EQ(player.y, player.board.SquareY(c.end.square));
        EXPECT_EQ(player.form, c.end.form);
        EXPECT_EQ(player.coins, c.end.coins);
        EXPECT_EQ(player.shielded, c.end.shielded);
        for (int t = 0; t < 8; ++t)
            EXPECT_EQ(player.trophies[t], (c.end.trophies >> t) & 1) << "trophy " << t;
        for (int i = 0; i < 10; ++i) {
            const int expected = i < static_cast<int>(c.end.items.size()) ? c.end.items[i] : 0;
            EXPECT_EQ(player.items[i], expected) << "item entry " << i;
        }
        EXPECT_EQ(TakeSounds(), c.sounds);
        EXPECT_EQ(draws.count, static_cast<int>(c.dice.size())) << "rolls taken";
        // No row ends with all eight trophies, so a win here would be wrong.
        EXPECT_EQ(player.hasWon, 0);
        // Square effects roll into slot 0: the movement dice on screen stay.
        EXPECT_EQ(dice.values[1], 6);
        EXPECT_EQ(dice.values[2], 6);
    }
}

// Trophies are bit masks, as in State. The dice list is filled only for rows where the player is
// sent home, since that is the one step of the ladder that rolls.
struct PenaltyCase {
    int form, coins, shielded;
    int trophiesBefore;
    std::vector<Die> dice;
    int formAfter, coinsAfter, squareAfter, trophiesAfter;
    Sounds sounds;
};

// The ladder, from square 17 so that going home shows.
// clang-format off
const PenaltyCase kPenalties[] = {
    {0, 250, 0, 0b11, {}, 0, 150, 17, 0b11, {"cue HitCue"}},
    {0, 100, 0, 0b11, {}, 0, 0, 17, 0b11, {"cue HitCue"}},
    {0, 99, 0, 0b11, {{2, 2}}, 0, 0, 0, 0b01, {"cue HitCue"}},
    {0, 0, 0, 0b1000000, {{1, 1}}, 0, 0, 0, 0, {"cue HitCue"}},
    {0, 42, 0, 0, {{1, 0}}, 0, 0, 0, 0, {"cue HitCue"}},
    {1, 50, 0, 0b1, {}, 0, 50, 17, 0b1, {"cue FormLossCue"}},
    {2, 50, 0, 0, {}, 0, 50, 17, 0, {"cue FormLossCue"}},
    {3, 50, 0, 0, {}, 0, 50, 17, 0, {"cue FormLossCue"}},
    {4, 50, 0, 0, {}, 1, 50, 17, 0, {"cue FormLossCue"}},
    {5, 0, 0, 0, {}, 1, 0, 17, 0, {"cue FormLossCue"}},
    {6, 50, 0, 0, {}, 1, 50, 17, 0, {"cue FormLossCue"}},
    {0, 10, 1, 0b1, {}, 0, 10, 17, 0b1, {}},
    {5, 10, 1, 0, {}, 5, 10, 17, 0, {}},
};
// clang-format on

TEST_F(SquareEffectsTest, PenaltyLadderByFormAndCoins) {
    // A shield takes the whole penalty and is spent. Otherwise forms 4 to 6 drop to 1, forms 1 to
    // 3 drop to 0, and form 0 pays 100 coins. The limit lies between two rows: 100 coins pay in
    // full and the token stays on 17, while 99 leave nothing, send it to 0 and cost a trophy.
    for (const PenaltyCase& c : kPenalties) {
        SetUp();
        SCOPED_TRACE(testing::Message()
                     << "form " << c.form << " coins " << c.coins << " shield " << c.shielded);
        StandOn(17);
        player.form = c.form;
        player.coins = c.coins;
        player.shielded = static_cast<uint8_t>(c.shielded);
        for (int t = 0; t < 8; ++t) player.trophies[t] = (c.trophiesBefore >> t) & 1;
        for (const Die& d : c.dice) TapePush(RawFor(d.face, d.sides));
        Draws draws;
        player.Penalty();
        EXPECT_EQ(player.form, c.formAfter);
        EXPECT_EQ(player.coins, c.coinsAfter);
        // Going home through Penalty alone pays no start bonus: coins stay at 0 in those rows. The
        // bonus comes when a landing on square 0 is resolved.
        EXPECT_EQ(player.square, c.squareAfter);
        EXPECT_EQ(player.targetSquare, c.squareAfter);
        EXPECT_EQ(player.x, player.board.SquareX(c.squareAfter));
        EXPECT_EQ(player.y, player.board.SquareY(c.squareAfter));
        // Holds for every row, because the shield was either spent or not there.
        EXPECT_EQ(player.shielded, 0);
        for (int t = 0; t < 8; ++t)
            EXPECT_EQ(player.trophies[t], (c.trophiesAfter >> t) & 1) << "trophy " << t;
        EXPECT_EQ(TakeSounds(), c.sounds);
        EXPECT_EQ(draws.count, static_cast<int>(c.dice.size()));
    }
}

// The roll counts along the held trophies, not along all eight. 0b10100101 holds 0, 2, 5 and 7, so
// a roll of 3 clears trophy 5.
struct LossCase {
    int held;  // bit mask
    int roll;  // of as many sides as trophies held
    int cleared;
};

const LossCase kLosses[] = {
    {0b10100101, 1, 0}, {0b10100101, 2, 2}, {0b10100101, 3, 5}, {0b10100101, 4, 7},
    {0b01000000, 1, 6}, {0b11111111, 8, 7}, {0b11111111, 1, 0}, {0b11111111, 5, 4},
};

TEST_F(SquareEffectsTest, LoseRandomTrophyClearsTheRolledOneOfThoseHeld) {
    for (const LossCase& c : kLosses) {
        SetUp();
        int n = 0;
        for (int t = 0; t < 8; ++t) {
            player.trophies[t] = (c.held >> t) & 1;
            n += player.trophies[t];
        }
        // The queued value has to be made for n sides; one made for six could land on another face
        // when the rule rolls an n-sided die.
        TapePush(RawFor(c.roll, n));
        player.LoseRandomTrophy();
        for (int t = 0; t < 8; ++t) {
            const int expected = t == c.cleared ? 0 : (c.held >> t) & 1;
            EXPECT_EQ(player.trophies[t], expected)
                << "held " << c.held << " roll " << c.roll << " trophy " << t;
        }
        // The loss must take its one queued value, even when a single trophy leaves nothing to
        // choose.
        EXPECT_EQ(TapeSize(), 0);
    }
    // One trophy held: whatever the generator gives, that one goes.
    for (int raw : {0, 16000, 32767}) {
        SetUp();
        player.trophies[3] = 1;
        TapePush(raw);
        player.LoseRandomTrophy();
        EXPECT_EQ(player.trophies[3], 0) << "raw " << raw;
    }
}

// Losing a trophy must leave no trace that blocks winning it again. Form 2 wins trophy 1 on square
// 9 without a roll, so the second half needs nothing on the tape.
TEST_F(SquareEffectsTest, LostTrophyCanBeWonAgain) {
    player.trophies[1] = 1;
    TapePush(0);
    player.LoseRandomTrophy();
    ASSERT_EQ(player.trophies[1], 0);
    player.form = 2;
    LandOn(9);
    EXPECT_EQ(player.trophies[1], 1);
}

TEST_F(SquareEffectsTest, CheckWinExactlyWithAllEight) {
    for (int mask = 0; mask < 256; ++mask) {
        for (int t = 0; t < 8; ++t) player.trophies[t] = (mask >> t) & 1;
        // Cleared for each mask, so that the result comes from this call and not from an earlier
        // one.
        player.hasWon = 0;
        player.CheckWin();
        EXPECT_EQ(player.hasWon, mask == 255 ? 1 : 0) << mask;
    }
}

// Each case holds all trophies but one and then lands on that one's square in a form that wins it
// without a roll. CheckWin is not called here: the landing itself has to notice the win, and it
// adds no sound beyond the trophy's own cue.
TEST_F(SquareEffectsTest, WinningTheLastTrophyOnItsSquare) {
    struct Case {
        int square, form, trophy;
    };
    for (const Case& c : {Case{4, 1, 0}, Case{39, 0, 7}, Case{14, 4, 2}, Case{19, 3, 3}}) {
        SetUp();
        for (int t = 0; t < 8; ++t) player.trophies[t] = t != c.trophy;
        player.form = c.form;
        LandOn(c.square);
        EXPECT_EQ(player.hasWon, 1) << "square " << c.square;
        EXPECT_EQ(TakeSounds(), (Sounds{"cue TrophyCue"}));
    }
}

struct DrawCase {
    int first, second, item;
};

// Covers every sum from 2 to 12. Sums 2 and 3 both give item 4, and 11 and 12 both give item 8.
// Sum 7 appears as 3+4 and as 6+1, which shows that the split between the dice does not matter.
const DrawCase kDraws[] = {
    {1, 1, 4}, {1, 2, 4}, {1, 3, 5}, {2, 3, 3}, {3, 3, 1}, {3, 4, 9},
    {4, 4, 2}, {4, 5, 7}, {5, 5, 6}, {5, 6, 8}, {6, 6, 8}, {6, 1, 9},
};

TEST_F(SquareEffectsTest, ItemDrawBySumOfTwoDice) {
    for (const DrawCase& c : kDraws) {
        for (int square : {10, 20, 30}) {
            SetUp();
            // With one item already held, the new one has to go into the next entry and leave this
            // one alone.
            player.items[0] = 3;
            TapePush(RawFor(c.first));
            TapePush(RawFor(c.second));
            LandOn(square);
            EXPECT_EQ(player.items[1], c.item) << c.first << "+" << c.second << " on " << square;
            EXPECT_EQ(player.items[0], 3);
            EXPECT_EQ(player.items[2], 0);
            EXPECT_EQ(TakeSounds(), (Sounds{"cue ItemCue"}));
        }
    }
}

struct ItemCase {
    int code;
    int form, freeMove, shielded, warpMode;
};

// Codes 1 to 6 set the form of the same number. From form 2, code 7 leads to form 3 with a free
// move, 8 turns on warp mode and 9 gives the shield. Codes 0, 10 and -1 lie outside the item range
// and must change nothing.
const ItemCase kItems[] = {
    {1, 1, 0, 0, 0}, {2, 2, 0, 0, 0}, {3, 3, 0, 0, 0}, {4, 4, 0, 0, 0}, {5, 5, 0, 0, 0},  {6, 6, 0, 0, 0},
    {7, 3, 1, 0, 0}, {8, 2, 0, 0, 1}, {9, 2, 0, 1, 0}, {0, 2, 0, 0, 0}, {10, 2, 0, 0, 0}, {-1, 2, 0, 0, 0},
};

TEST_F(SquareEffectsTest, ApplyItemByCode) {
    for (const ItemCase& c : kItems) {
        SetUp();
        SCOPED_TRACE(testing::Message() << "item " << c.code);
        player.form = 2;
        player.ApplyItem(c.code);
        EXPECT_EQ(player.form, c.form);
        EXPECT_EQ(player.freeMove, c.freeMove);
        EXPECT_EQ(player.shielded, c.shielded);
        EXPECT_EQ(player.warpMode, c.warpMode);
        // Code 8 offers eight squares, ends the list with -1 and puts the cursor on the first,
        // square 2. The other codes must leave the list empty.
        const int warp[13] = {2, 7, 13, 17, 22, 27, 32, 37, -1, -1, -1, -1, -1};
        for (int i = 0; i < 13; ++i) EXPECT_EQ(player.destinations[i], c.code == 8 ? warp[i] : -1) << i;
        EXPECT_EQ(player.chosenDestination, c.code == 8 ? 2 : -1);
        EXPECT_TRUE(TakeSounds().empty());
    }
}

TEST_F(SquareEffectsTest, FormZeroBackToSquareTwoGoesHomeAndCollectsTheStart) {
    // With fewer than 100 coins the penalty sends the token home, and the
    // second landing is on square 0.
    player.coins = 60;
    // The only trophy held, so the loss rolls a one-sided die and must take this one.
    player.trophies[4] = 1;
    TapePush(RawFor(1, 1));
    LandOn(8);
    EXPECT_EQ(player.square, 0);
    // The penalty first takes the 60 coins down to 0, then the start pays 100; a total of 160
    // would mean the coins were kept.
    EXPECT_EQ(player.coins, 100);
    EXPECT_EQ(player.trophies[4], 0);
    // No coin cue and no region music: the token never gets to collect on square 2.
    EXPECT_EQ(TakeSounds(), (Sounds{"cue HitCue"}));
}

}  // namespace
