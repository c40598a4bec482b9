// Picking characters: the cursor, the codes, and the rule that ends the selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/game_state.h"
#include "platform/headless/headless.h"
#include "sound/sounds.h"
#include "tests/key_letters.h"

namespace {

// The cursor runs over eleven figures, 0 to 10, and wraps at both ends: right from 10 gives 0,
// left from 0 gives 10. HandleKey returns 5 when a key picks nothing, so no figure may yield 5.
// Cursors 0 to 3 return themselves and cursors from 4 up return cursor + 2: 4 gives 6, 10 gives
// 12.
TEST(CharacterSelectKeys, CursorWrapsAndSpaceYieldsTheFigureCode) {
    struct Case {
        int cursor, key;
        int cursorAfter, result, picksMadeAfter;
    };
    const Case cases[] = {
        {0, VK_RIGHT, 1, 5, 0}, {9, VK_RIGHT, 10, 5, 0}, {10, VK_RIGHT, 0, 5, 0},   {0, VK_LEFT, 10, 5, 0},
        {1, VK_LEFT, 0, 5, 0},  {5, VK_LEFT, 4, 5, 0},   {0, VK_SPACE, 0, 0, 1},    {3, VK_SPACE, 3, 3, 1},
        {4, VK_SPACE, 4, 6, 1}, {7, VK_SPACE, 7, 9, 1},  {10, VK_SPACE, 10, 12, 1}, {6, VK_UP, 6, 5, 0},
        {6, VK_DOWN, 6, 5, 0},  {6, VK_SHIFT, 6, 5, 0},  {6, VK_RETURN, 6, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cursor " << c.cursor << " key " << c.key);
        // A new object for each case lets the starting state be checked before the cursor is
        // overwritten.
        CharacterSelect s(&renderer);
        EXPECT_EQ(s.cursor, 0);
        EXPECT_EQ(s.picksMade, 0);
        EXPECT_EQ(s.renderer, &renderer);
        s.cursor = c.cursor;
        EXPECT_EQ(s.HandleKey(c.key), c.result);
        EXPECT_EQ(s.cursor, c.cursorAfter);
        EXPECT_EQ(s.picksMade, c.picksMadeAfter);
    }
}

class SelectionRuleTest : public ::testing::Test {
protected:
    // Differs from the 200 coins of a newly built player, so the coins tell whether a slot was
    // rebuilt.
    static constexpr int kUntouched = 4321;  // coins no fresh player has

    void SetUp() override {
        headless::Reset();
        NewGame();
        for (int i = 0; i < kSeats; ++i) {
            players[i].coins = kUntouched;
            // Off the start square, so that square 0 afterwards also proves a rebuild.
            players[i].square = players[i].targetSquare = 17;
        }
    }
    void TearDown() override { headless::Reset(); }

    // Feeds one key per letter through the global handler. In the tables below S picks, while L
    // and R move the cursor left and right.
    static void Press(const std::string& keys) {
        for (char c : keys) HandleSelectionKey(KeyOfLetter(c));
    }
};

// A repeated pick ends the selection but adds no player, though it is still stored and counted. In
// LSS the cursor wraps from 0 to 10, the first S stores 12 and the second stores 12 again, so
// picksMade is 2 and playerCount 1. Only four different picks make the two numbers equal.
TEST_F(SelectionRuleTest, TheRepeatedPickFixesThePlayerCount) {
    struct Case {
        const char* keys;
        int playerCount;
        int picks[4];
        int picksMade;
    };
    const Case cases[] = {
        // Player 2 repeats player 1: one player.
        {"SS", 1, {0, 0, 5, 5}, 2},
        {"LSS", 1, {12, 12, 5, 5}, 2},
        // Player 3 repeats player 2 or player 1: two players.
        {"SRSS", 2, {0, 1, 1, 5}, 3},
        {"SRSLS", 2, {0, 1, 0, 5}, 3},
        {"RRRRSRSS", 2, {6, 7, 7, 5}, 3},
        // Player 4 repeats any earlier pick: three players.
        {"SRSRSS", 3, {0, 1, 2, 2}, 4},
        {"SRSRSLS", 3, {0, 1, 2, 1}, 4},
        {"SRSRSLLS", 3, {0, 1, 2, 0}, 4},
        // A fourth different pick: four players.
        {"SRSRSRS", 4, {0, 1, 2, 3}, 4},
        {"LSLSLSLS", 4, {12, 11, 10, 9}, 4},
        // Keys without meaning make no pick and keep the same player choosing.
        {"USHUxS", 1, {0, 0, 5, 5}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // The framework runs SetUp once per test, but the selection lives in globals, so each case
        // has to start a new game itself.
        SetUp();
        Press(c.keys);
        EXPECT_EQ(playerCount, c.playerCount);
        EXPECT_EQ(selecting, 0);
        EXPECT_EQ(currentPlayer, 0);
        EXPECT_EQ(characterSelect.picksMade, c.picksMade);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(picks[i], c.picks[i]);
            // Every slot is rebuilt, the unused ones too, with its pick or 5.
            const Player& p = players[i];
            EXPECT_EQ(p.slot, i);
            EXPECT_EQ(p.character, c.picks[i]);
            EXPECT_EQ(p.coins, 200);
            EXPECT_EQ(p.square, 0);
            EXPECT_EQ(p.renderer, &renderer);
            EXPECT_EQ(p.dice, &dice);
            EXPECT_EQ(p.duel, &duel);
        }
        // Player 1 stands on the start corner: its music starts.
        const std::vector<headless::SoundCall> sounds = headless::TakeSoundCalls();
        // Exactly one call: neither the picks nor building four players may add a sound.
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0].id, kCornerMusic);
    }
}

// While all picks differ and fewer than four are made, playerCount stays 0 and open slots hold 5.
// LSLSLS visits cursors 10, 9 and 8, which gives codes 12, 11 and 10.
TEST_F(SelectionRuleTest, DifferentPicksKeepTheSelectionGoing) {
    struct Case {
        const char* keys;
        int picks[4];
        int picksMade, cursor;
    };
    const Case cases[] = {
        {"", {5, 5, 5, 5}, 0, 0},    {"RRL", {5, 5, 5, 5}, 0, 1},   {"S", {0, 5, 5, 5}, 1, 0},
        {"SRS", {0, 1, 5, 5}, 2, 1}, {"SRSRS", {0, 1, 2, 5}, 3, 2}, {"LSLSLS", {12, 11, 10, 5}, 3, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        SetUp();
        Press(c.keys);
        EXPECT_EQ(playerCount, 0);
        EXPECT_EQ(selecting, 1);
        EXPECT_EQ(characterSelect.picksMade, c.picksMade);
        EXPECT_EQ(characterSelect.cursor, c.cursor);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(picks[i], c.picks[i]);
            EXPECT_EQ(players[i].coins, kUntouched) << "players are built only when the selection ends";
        }
        EXPECT_TRUE(headless::SoundCalls().empty());
    }
}

// The next player starts on the figure the last one left.
TEST_F(SelectionRuleTest, CursorStaysWhereThePreviousPlayerLeftIt) {
    Press("RRRS");
    EXPECT_EQ(characterSelect.cursor, 3);
    // No movement first: S alone picks figure 3 again, and that repeat ends the selection with one
    // player.
    Press("S");
    EXPECT_EQ(playerCount, 1);
    EXPECT_EQ(picks[1], 3);
}

}  // namespace
