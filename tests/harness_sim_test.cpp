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

// The figures are looked for only on frames that are not quiet; looked for
// after every frame, or with no checks at all, they come out the same, over
// games of every size with the help, focus and display switches the bot
// presses now and then.
TEST(SimGame, CountsTheSameSkippingQuietFrames) {
    harness::SimGame game;
    harness::SimStats skipping, everyFrame, unchecked;
    for (int players = 1; players <= 4; ++players) {
        for (int way = 0; way < 3; ++way) {
            harness::SimOptions o;
            o.seed = 40 + static_cast<uint32_t>(players);
            o.botSeed = 90 + static_cast<uint64_t>(players);
            o.style.players = players;
            o.style.tabPerMille = 2;
            o.style.helpPerMille = 5;
            o.record = false;
            o.countEveryFrame = way == 1;
            o.check = way != 2;
            harness::SimStats* stats = way == 0 ? &skipping : way == 1 ? &everyFrame : &unchecked;
            harness::SimOutcome out = game.Play(o, stats);
            ASSERT_FALSE(out.broken) << out.violation;
            ASSERT_TRUE(out.finished) << players << " players";
        }
    }
    EXPECT_EQ(unchecked.frames, everyFrame.frames);
    EXPECT_EQ(unchecked.moves, everyFrame.moves);
    EXPECT_EQ(unchecked.itemsUsed, everyFrame.itemsUsed);
    EXPECT_EQ(skipping.frames, everyFrame.frames);
    EXPECT_EQ(skipping.turns, everyFrame.turns);
    EXPECT_EQ(skipping.moves, everyFrame.moves);
    EXPECT_EQ(skipping.duels, everyFrame.duels);
    EXPECT_EQ(skipping.trophiesLostToDuels, everyFrame.trophiesLostToDuels);
    EXPECT_EQ(skipping.trophiesLostOtherwise, everyFrame.trophiesLostOtherwise);
    EXPECT_EQ(skipping.itemsUsed, everyFrame.itemsUsed);
    EXPECT_EQ(skipping.helpOpened, everyFrame.helpOpened);
    EXPECT_EQ(skipping.displaySwitches, everyFrame.displaySwitches);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(skipping.winsBySlot[i], everyFrame.winsBySlot[i]) << i;
    for (int k = 0; k < 24; ++k) EXPECT_EQ(skipping.landings[k], everyFrame.landings[k]) << k;
    // Games long enough to have had all of it.
    EXPECT_GT(everyFrame.duels, 0);
    EXPECT_GT(everyFrame.trophiesLostToDuels + everyFrame.trophiesLostOtherwise, 0);
    EXPECT_GT(everyFrame.itemsUsed, 0);
    EXPECT_GT(everyFrame.helpOpened, 0);
    EXPECT_GT(everyFrame.displaySwitches, 4);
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
