#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "rules_support.h"

namespace {

using rules_test::Draws;
using rules_test::PlayerTest;
using rules_test::TakeSounds;

struct Frame {
    bool over;
    int square, x, y, walkFrame, coins, hopTimer;
};

class MovementTest : public PlayerTest {
protected:
    // Steps until the move is resolved and records every frame.
    std::vector<Frame> Walk(int limit = 2000) {
        std::vector<Frame> frames;
        for (int i = 0; i < limit; ++i) {
            const bool over = player.Step();
            frames.push_back(
                {over, player.square, player.x, player.y, player.walkFrame, player.coins, player.hopTimer});
            if (player.walkFrame == 0 && player.square == player.targetSquare)
                break;
        }
        return frames;
    }
};

bool OnRow(int square) {
    return square <= 9 || (square >= 20 && square <= 29);
}

TEST_F(MovementTest, PaceOfEveryLegRoundTheBoard) {
    // From square 1 all the way round to square 0.
    StandOn(1);
    player.targetSquare = 0;
    const std::vector<Frame> frames = Walk();
    ASSERT_TRUE(frames.back().walkFrame == 0 && frames.back().square == 0);

    // The frame index at which each square was entered.
    std::vector<int> entered;
    int last = 1;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].square != last) {
            entered.push_back(static_cast<int>(i));
            last = frames[i].square;
        }
    }
    ASSERT_EQ(entered.size(), 39u);
    entered.push_back(static_cast<int>(frames.size()) - 1);  // the landing frame ends the last leg
    for (int leg = 0; leg < 39; ++leg) {
        const int from = 1 + leg;
        const int to = (from + 1) % 40;
        const int pixels = std::abs(player.board.SquareX(to) - player.board.SquareX(from)) +
                           std::abs(player.board.SquareY(to) - player.board.SquareY(from));
        const int expected = pixels / 5 + (OnRow(from) ? 0 : 1);
        EXPECT_EQ(entered[leg + 1] - entered[leg], expected) << "leg from " << from;
        EXPECT_TRUE(expected == 8 || expected == 12 || expected == 9 || expected == 13);
    }
    // Five pixels a frame, one axis at a time, never past the square.
    int px = player.board.SquareX(1), py = player.board.SquareY(1);
    for (const Frame& f : frames) {
        EXPECT_EQ(std::abs(f.x - px) + std::abs(f.y - py) <= 5, true);
        px = f.x, py = f.y;
    }
}

struct PaceCase {
    int from;
    int frames;  // from the first step to the last movement frame
    std::vector<int> walkFrames;
};

const PaceCase kPaces[] = {
    {1, 8, {2, 3, 4, 1, 2, 3, 4, 1}},                   // bottom row, 40 pixels
    {9, 12, {2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1}},      // into the bottom-left corner
    {12, 9, {1, 5, 5, 5, 5, 5, 5, 5, 5}},               // left side
    {19, 13, {1, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}},  // into the top-left corner
    {24, 8, {2, 3, 4, 1, 2, 3, 4, 1}},                  // top row
    {35, 9, {1, 5, 5, 5, 5, 5, 5, 5, 5}},               // right side
};

TEST_F(MovementTest, OneSquareLegsFrameByFrame) {
    for (const PaceCase& c : kPaces) {
        SetUp();
        SCOPED_TRACE(testing::Message() << "from " << c.from);
        StandOn(c.from);
        player.form = 0;
        player.targetSquare = c.from + 1;
        // Land on the target quietly whatever it is: the pace is what counts here.
        player.board.kinds[c.from + 1] = 0;
        const std::vector<Frame> frames = Walk();
        ASSERT_EQ(static_cast<int>(frames.size()), c.frames + 1);
        for (int i = 0; i < c.frames; ++i) {
            EXPECT_EQ(frames[i].walkFrame, c.walkFrames[i]) << "frame " << i;
            EXPECT_EQ(frames[i].square, c.from + 1) << "the square advances on the first frame";
            EXPECT_FALSE(frames[i].over);
        }
        EXPECT_EQ(frames[c.frames - 1].x, player.board.SquareX(c.from + 1));
        EXPECT_EQ(frames[c.frames - 1].y, player.board.SquareY(c.from + 1));
        EXPECT_TRUE(frames.back().over) << "the frame after the last step lands";
    }
}

TEST_F(MovementTest, RestingTokenDoesNothing) {
    StandOn(17);
    const Player before = player;
    for (int i = 0; i < 50; ++i) EXPECT_FALSE(player.Step());
    rules_test::ExpectSameFields(player, before);
    EXPECT_TRUE(TakeSounds().empty());
}

struct BonusCase {
    const char* name;
    int from, to;
    int coins;  // after the move, starting from 200
};

// Squares 1 and 0 land without coin rolls of their own: only bonuses count.
const BonusCase kBonuses[] = {
    {"leaving 39 pays, landing on 1 pays nothing", 36, 1, 300},
    {"leaving 39 and landing on 0", 38, 0, 400},
    {"starting on 39", 39, 1, 300},
    {"a lap from 1 to 1", 1, 0, 400},
    {"no crossing", 11, 16, 200},
};

TEST_F(MovementTest, PassStartBonus) {
    for (const BonusCase& c : kBonuses) {
        SetUp();
        SCOPED_TRACE(c.name);
        StandOn(c.from);
        player.targetSquare = c.to;
        const std::vector<Frame> frames = Walk();
        EXPECT_EQ(player.coins, c.coins);
        // The 100 arrives on the frame the token leaves 39, as it enters square 0.
        for (size_t i = 0; i < frames.size(); ++i) {
            const int before = i == 0 ? 200 : frames[i - 1].coins;
            if (frames[i].coins != before && frames[i].walkFrame != 0) {
                EXPECT_EQ(frames[i].square, 0);
                EXPECT_EQ(frames[i].coins - before, 100);
                EXPECT_EQ(frames[i].y, player.board.SquareY(39)) << "paid before reaching square 0";
            }
        }
    }
}

TEST_F(MovementTest, CarriedAcrossStartEarnsNothing) {
    // Shortcut from 35 to 15.
    StandOn(34);
    player.targetSquare = 35;
    Walk();
    EXPECT_EQ(player.square, 15);
    EXPECT_EQ(player.coins, 200);
    EXPECT_EQ(player.x, 162);
    EXPECT_EQ(player.y, 222);
    EXPECT_EQ(TakeSounds(), (std::vector<std::string>{"cue JumpAcrossCue"}));

    // Random jump from 23 to square 2 and its coins only.
    SetUp();
    StandOn(22);
    player.targetSquare = 23;
    Faces({1, 3, 4});
    Walk();
    EXPECT_EQ(player.square, 2);
    EXPECT_EQ(player.coins, 207);

    // The item-8 jump from 37 to square 2.
    SetUp();
    StandOn(37);
    player.items[0] = 8;
    player.HandleKey(VK_SHIFT);
    player.HandleKey(VK_SPACE);
    player.HandleKey(VK_SPACE);
    Faces({2, 2});
    Walk();
    EXPECT_EQ(player.square, 2);
    EXPECT_EQ(player.coins, 204);

    // A form-0 penalty on square 36 sends the token home, without pay.
    SetUp();
    StandOn(35);
    player.coins = 50;
    player.targetSquare = 36;
    Walk();
    EXPECT_EQ(player.square, 0);
    EXPECT_EQ(player.coins, 0);
}

TEST_F(MovementTest, HopTimerOnlyWhenWalkingPastTheRolledSquare) {
    player.form = 5;
    StandOn(10);
    Faces({2, 2});
    player.HandleKey(VK_SPACE);
    player.HandleKey(VK_RIGHT);
    player.HandleKey(VK_RIGHT);
    player.HandleKey(VK_SPACE);
    ASSERT_EQ(player.targetSquare, 16);
    const std::vector<Frame> frames = Walk();
    for (size_t i = 0; i + 1 < frames.size(); ++i) {
        const bool past = frames[i].square > 14;
        EXPECT_EQ(frames[i].hopTimer, past ? 1 : 0) << "frame " << i << " square " << frames[i].square;
    }
    EXPECT_EQ(player.hopTimer, 0) << "cleared with the move";
    EXPECT_EQ(player.freeMove, 0);

    SetUp();
    player.form = 5;
    StandOn(10);
    Faces({2, 2});
    player.HandleKey(VK_SPACE);
    player.HandleKey(VK_SPACE);
    for (const Frame& f : Walk()) EXPECT_EQ(f.hopTimer, 0);
}

struct TurnEndCase {
    int form, a, b;
    bool turnOver;
    const char* music;  // restarted for the same player, or null
};

// From square 26: a double keeps the turn outside forms 3 and 5.
const TurnEndCase kTurnEnds[] = {
    {0, 2, 2, false, "music CornerMusic"},
    {1, 1, 1, false, "music RegionMusic 5"},
    {2, 3, 3, false, "music RegionMusic 6"},
    {3, 2, 2, true, nullptr},
    {4, 1, 1, false, "music RegionMusic 5"},
    {5, 3, 3, true, nullptr},
    {6, 2, 2, false, "music CornerMusic"},
    {6, 6, 6, false, "music RegionMusic 7"},
    {0, 1, 3, true, nullptr},
    {4, 2, 5, true, nullptr},
};

TEST_F(MovementTest, ADoubleKeepsTheTurnAndRestartsTheMusic) {
    for (const TurnEndCase& c : kTurnEnds) {
        SetUp();
        SCOPED_TRACE(testing::Message() << "form " << c.form << " roll " << c.a << "+" << c.b);
        StandOn(26);
        // A quiet landing square so only the turn's end sounds.
        for (int s = 27; s <= 39; ++s) player.board.kinds[s] = 0;
        player.form = c.form;
        Faces({c.a, c.b});
        player.HandleKey(VK_SPACE);
        player.HandleKey(VK_SPACE);
        bool over = false;
        ASSERT_GT(RunMove(&over), 0);
        EXPECT_EQ(over, c.turnOver);
        EXPECT_EQ(player.extraTurn, 0);
        EXPECT_EQ(player.square, 26 + c.a + c.b);
        std::vector<std::string> expected;
        if (c.music)
            expected.push_back(c.music);
        EXPECT_EQ(TakeSounds(), expected);
        // Reset: nothing of the move is left.
        for (int d : player.destinations) EXPECT_EQ(d, -1);
        EXPECT_EQ(player.chosenDestination, -1);
        EXPECT_EQ(player.freeMove, 0);
        EXPECT_EQ(player.warpMode, 0);
        EXPECT_EQ(player.walkFrame, 0);
        // Waiting to roll again.
        Faces({1, 2});
        player.HandleKey(VK_SPACE);
        EXPECT_EQ(player.chosenDestination, (26 + c.a + c.b + 3) % 40);
    }
}

TEST_F(MovementTest, ItemEightJumpLandsInTheFrameItStarts) {
    StandOn(4);
    player.form = 1;
    player.items[0] = 8;
    player.HandleKey(VK_SHIFT);
    player.HandleKey(VK_SPACE);
    for (int i = 0; i < 3; ++i) player.HandleKey(VK_RIGHT);
    player.HandleKey(VK_SPACE);
    ASSERT_EQ(player.targetSquare, 17);
    EXPECT_EQ(TakeSounds(), (std::vector<std::string>{"cue WarpCue"}));
    Faces({5});  // the Chance square gives 10 coins
    EXPECT_TRUE(player.Step());
    EXPECT_EQ(player.square, 17);
    EXPECT_EQ(player.x, 162);
    EXPECT_EQ(player.y, 142);
    EXPECT_EQ(player.coins, 210);
    EXPECT_EQ(player.walkFrame, 0);
    EXPECT_EQ(player.warpMode, 0);
    EXPECT_EQ(player.destinations[0], -1);
    EXPECT_EQ(TakeSounds(), (std::vector<std::string>{"cue CoinCue"}));
    EXPECT_EQ(TapeSize(), 0);
}

TEST_F(MovementTest, TheEighthTrophyEndsTheGameForGood) {
    for (int t = 0; t < 8; ++t) player.trophies[t] = t != 6;
    StandOn(30);
    Faces({1, 3, 5});  // to square 34, whose trophy falls to a roll of 4 to 6
    player.HandleKey(VK_SPACE);
    player.HandleKey(VK_SPACE);
    bool over = true;
    ASSERT_GT(RunMove(&over), 0);
    EXPECT_FALSE(over);
    EXPECT_EQ(player.hasWon, 1);
    EXPECT_EQ(TakeSounds(), (std::vector<std::string>{"cue TrophyCue", "music VictoryMusic"}));

    Draws draws;
    const Player before = player;
    for (int frame = 0; frame < 300; ++frame) {
        EXPECT_FALSE(player.Step());
        for (int key : {VK_SPACE, VK_SHIFT, VK_RIGHT, VK_LEFT}) player.HandleKey(key);
    }
    rules_test::ExpectSameFields(player, before);
    EXPECT_EQ(draws.count, 0);
    EXPECT_TRUE(TakeSounds().empty());
}

struct TrophyMove {
    int a, b;        // the movement dice
    int trophyRoll;  // the roll on the trophy square, 0 for none
    int square;      // where the move ends
    const char* music;
};

// From the start, one trophy square after another, each trophy won by its roll.
const TrophyMove kTrophyRun[] = {
    {1, 3, 5, 4, "music RegionMusic 0"},  {2, 3, 4, 9, "music RegionMusic 1"},
    {1, 4, 6, 14, "music RegionMusic 2"}, {2, 3, 4, 19, "music RegionMusic 3"},
    {1, 4, 5, 24, "music RegionMusic 4"}, {2, 3, 4, 29, "music RegionMusic 5"},
    {1, 4, 6, 34, "music RegionMusic 6"}, {2, 3, 0, 39, "music VictoryMusic"},
};

TEST_F(MovementTest, AGameDrivenToTheEighthTrophy) {
    for (size_t m = 0; m < std::size(kTrophyRun); ++m) {
        const TrophyMove& move = kTrophyRun[m];
        SCOPED_TRACE(testing::Message() << "move " << m);
        Faces({move.a, move.b});
        if (move.trophyRoll)
            Faces({move.trophyRoll});
        player.HandleKey(VK_SPACE);
        player.HandleKey(VK_SPACE);
        bool over = false;
        ASSERT_GT(RunMove(&over), 0);
        EXPECT_EQ(player.square, move.square);
        EXPECT_EQ(player.trophies[m], 1);
        EXPECT_EQ(TapeSize(), 0);
        const bool last = m + 1 == std::size(kTrophyRun);
        EXPECT_EQ(over, !last) << "the winner keeps the turn";
        EXPECT_EQ(player.hasWon, last ? 1 : 0);
        // One player: the frame loop hands the turn back to the same record.
        if (over)
            player.StartMusic();
        EXPECT_EQ(TakeSounds(), (std::vector<std::string>{"cue TrophyCue", move.music}));
    }
    EXPECT_EQ(player.coins, 200);
    for (int frame = 0; frame < 100; ++frame) {
        for (int key : {VK_SPACE, VK_SPACE, VK_SHIFT, VK_RIGHT}) EXPECT_EQ(player.HandleKey(key), 0);
        EXPECT_FALSE(player.Step());
    }
    EXPECT_EQ(player.square, 39);
    EXPECT_EQ(player.chosenDestination, -1);
    EXPECT_TRUE(TakeSounds().empty());
}

}  // namespace
