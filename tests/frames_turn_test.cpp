// The turn passing in the frame loop: to the next player in the game (back to
// player 1 alone), with that player's music, also while the help is open.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "control/game_state.h"
#include "platform/headless/headless.h"
#include "platform/mmsystem.h"
#include "rules/random/tape.h"
#include "sound/sounds.h"
#include "tests/game_run.h"

namespace {

struct HandOverCase {
    const char* selection;  // Space picks, Right moves on; a repeated pick ends it
    int players;
    int mover;  // the player whose move ends
    bool helpOpen;
    int nextPlayer;
    int music;  // what the next player hears: the music of its own square
};

void PrintTo(const HandOverCase& c, std::ostream* os) {
    *os << c.players << " players, player " << c.mover + 1 << " moves"
        << (c.helpOpen ? " under the help" : "");
}

// Players stand apart so that the music tells who got the turn: 0 on square
// 10, 1 on 13, 2 on 24, 3 on 33; the mover walks from square 0 to 7.
constexpr int kStandOn[4] = {10, 13, 24, 33};

void Place(Player& p, int square) {
    p.square = p.targetSquare = square;
    p.x = p.board.SquareX(square);
    p.y = p.board.SquareY(square);
}

class HandOver : public ::testing::TestWithParam<HandOverCase> {
protected:
    void TearDown() override { ResetGameState(); }
};

TEST_P(HandOver, PassesTheTurnOnceWithTheNewPlayersMusic) {
    const HandOverCase& c = GetParam();
    GameRun run;
    int handOvers = 0;
    int lastPlayer = -1;
    std::vector<headless::SoundCall> sounds;
    run.steps.push_back([&] {
        for (const char* k = c.selection; *k; ++k)
            headless::PostInput(WM_KEYDOWN, *k == 'S' ? VK_SPACE : VK_RIGHT);
    });
    run.steps.push_back([&] {
        ASSERT_EQ(playerCount, c.players);
        for (int i = 0; i < 4; ++i) Place(players[i], kStandOn[i]);
        // A roll of 3 and 4 takes the mover to a Chance square, where form 0
        // plays nothing.
        Place(players[c.mover], 0);
        currentPlayer = c.mover;
        TapeClear();
        TapePush(2 * 5462);
        TapePush(3 * 5462);
        headless::TakeSoundCalls();
        headless::PostInput(WM_KEYDOWN, VK_SPACE);  // roll
        headless::PostInput(WM_KEYDOWN, VK_SPACE);  // confirm
        if (c.helpOpen)
            headless::PostInput(WM_KEYDOWN, VK_F1);
        lastPlayer = currentPlayer;
    });
    // Frames enough for the walk of seven squares and some more at rest.
    for (int i = 0; i < 150; ++i) {
        run.steps.push_back([&] {
            if (currentPlayer != lastPlayer) {
                ++handOvers;
                lastPlayer = currentPlayer;
            }
        });
    }
    run.steps.push_back([&] { sounds = headless::TakeSoundCalls(); });
    EXPECT_EQ(run.Run(), 0);

    EXPECT_EQ(handOvers, c.players == 1 ? 0 : 1);
    EXPECT_EQ(currentPlayer, c.nextPlayer);
    EXPECT_EQ(players[c.mover].square, 7);
    EXPECT_EQ(players[c.mover].walkFrame, 0);
    EXPECT_EQ(helpOpen, c.helpOpen ? 1 : 0);
    // The landing is silent; the only sound is the new player's music, once.
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].id, c.music) << SoundName(sounds[0].id);
    EXPECT_EQ(sounds[0].flags, static_cast<uint32_t>(SND_RESOURCE | SND_ASYNC | SND_LOOP));
}

// Music by square: 7 RegionMusic 1 (103), 10 CornerMusic (111), 13
// RegionMusic 2 (104), 24 RegionMusic 4 (106), 33 RegionMusic 6 (108).
INSTANTIATE_TEST_SUITE_P(
    ByPlayerCount, HandOver,
    ::testing::Values(HandOverCase{"SS", 1, 0, false, 0, 103},  // alone: the turn comes back
                      HandOverCase{"SS", 1, 0, true, 0, 103},   // the same under the help
                      HandOverCase{"SRSS", 2, 0, false, 1, 104}, HandOverCase{"SRSS", 2, 1, false, 0, 111},
                      HandOverCase{"SRSRSS", 3, 2, false, 0, 111}, HandOverCase{"SRSRSS", 3, 1, true, 2, 106},
                      HandOverCase{"SRSRSRS", 4, 2, false, 3, 108},
                      HandOverCase{"SRSRSRS", 4, 3, false, 0, 111}));

}  // namespace
