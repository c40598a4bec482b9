// The simulator's game: it plays to a winner, and it stops at the first
// frame whose records break a rule.
#include <gtest/gtest.h>

#include "control/game_state.h"
#include "tools/harness/sim_game.h"

namespace {

TEST(SimGame, PlaysAFourPlayerGameToItsWinner) {
    harness::SimGame game;
    harness::SimStats stats;
    harness::SimOptions o;
    o.seed = 2026;
    o.botSeed = 17;
    o.maxFrames = 200000;
    harness::SimOutcome out = game.Play(o, &stats);
    ASSERT_FALSE(out.broken) << out.violation;
    ASSERT_TRUE(out.finished);
    EXPECT_EQ(playerCount, 4);
    ASSERT_GE(out.winner, 0);
    EXPECT_TRUE(players[out.winner].hasWon);
    EXPECT_EQ(currentPlayer, out.winner);
    EXPECT_EQ(stats.winsBySlot[out.winner], 1);
    EXPECT_GT(stats.moves, 40);
    EXPECT_GT(stats.duels, 0);
    long long landings = 0;
    for (long long n : stats.landings) landings += n;
    EXPECT_EQ(landings, stats.moves);
}

struct Corruption {
    const char* what;
    void (*corrupt)();
    const char* message;
};

// A record broken between two frames is caught on the very next frame, and
// the game is ended there.
TEST(SimGame, StopsAtTheFirstBrokenFrame) {
    const Corruption cases[] = {
        {"coins", [] { players[0].coins = -3; }, "player 0: coins -3 below 0"},
        {"the turn after a win",
         [] {
             for (auto& t : players[0].trophies) t = 1;
             players[0].hasWon = 1;
             currentPlayer = 1;
         },
         "player 0 has won but player 1 is current"},
        {"a gap in the items",
         [] {
             players[1].items[0] = 0;
             players[1].items[3] = 5;
         },
         "player 1: items not packed"},
    };
    for (const auto& c : cases) {
        struct Watch {
            long long frames = 0;
            void (*corrupt)();
        } watch{0, c.corrupt};
        harness::SimGame game;
        harness::SimStats stats;
        harness::SimOptions o;
        o.seed = 5;
        o.botSeed = 5;
        o.style.players = 2;
        o.frameObserver = [](void* user) {
            auto* w = static_cast<Watch*>(user);
            if (++w->frames == 400)
                w->corrupt();
        };
        o.observerUser = &watch;
        harness::SimOutcome out = game.Play(o, &stats);
        EXPECT_TRUE(out.broken) << c.what;
        EXPECT_EQ(out.frames, 401) << c.what;
        EXPECT_NE(out.violation.find(c.message), std::string::npos) << c.what << ": " << out.violation;
        EXPECT_FALSE(out.finished);
    }
}

}  // namespace
