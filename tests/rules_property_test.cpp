/*
 * Plays whole games with random keys and checks the acting player's record against the rules in
 * Broken after each key and each frame. One seed feeds both the rules' seed source and the key
 * generator, so a failing game can be replayed from its number. PlayGame stops at the first broken
 * rule, at a win or at the frame limit. The test then adds up wins and finished turns, to be sure
 * the games got somewhere.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/win32.h"
#include "rules_support.h"

namespace {

uint32_t gameSeed = 0;
// The seed source takes no arguments, so PlayGame passes its seed through gameSeed and has to set
// that before installing this function.
uint32_t GameSeed() {
    return gameSeed;
}

// What must hold of a record after every key and every frame; null when all
// holds, else what broke. Plain tests here: the games run millions of frames.
const char* Broken(const Player& p) {
    if (p.coins < 0)
        return "coins below 0";
    if (p.form < 0 || p.form > 6)
        return "form out of range";
    bool empty = false;
    // The inventory is packed from the front with 0 for an empty entry: {4, 0, 7} fails at the 7,
    // because an empty entry came before it.
    for (int i = 0; i < 10; ++i) {
        if (p.items[i] == 0) {
            empty = true;
        } else if (empty) {
            return "gap in the inventory";
        } else if (p.items[i] < 1 || p.items[i] > 9) {
            return "item code out of range";
        }
    }
    if (p.square < 0 || p.square > 39)
        return "square out of range";
    if (p.targetSquare < 0 || p.targetSquare > 39)
        return "target out of range";

    // The destination list ends at the first -1, or after 13 entries when it is full. The checks
    // below rely on this length.
    int used = 0;
    while (used < 13 && p.destinations[used] != -1) ++used;
    for (int i = used; i < 13; ++i) {
        if (p.destinations[i] != -1)
            return "destination after the end";
    }
    for (int i = 0; i < used; ++i) {
        if (p.destinations[i] < 0 || p.destinations[i] > 39)
            return "destination out of range";
        for (int j = 0; j < i; ++j) {
            if (p.destinations[i] == p.destinations[j])
                return "destination twice";
        }
    }
    // The cursor holds a square number, not an index: with destinations {2, 7} it may be 2 or 7,
    // but not 1.
    if (p.chosenDestination != -1) {
        bool found = false;
        for (int i = 0; i < used; ++i) found = found || p.destinations[i] == p.chosenDestination;
        if (!found)
            return "cursor on no destination";
    } else if (used != 0) {
        return "destinations without a cursor";
    }

    // Unlike the destination cursor, this one is an index into items. An open menu repeats the
    // index of each held item, so three items give 0, 1, 2 and then -1.
    if (p.itemCursor == -1) {
        for (int m : p.itemMenu) {
            if (m != -1)
                return "closed menu with entries";
        }
    } else {
        if (p.itemCursor < 0 || p.itemCursor > 9)
            return "item cursor out of range";
        if (p.items[p.itemCursor] == 0)
            return "item cursor on an empty entry";
        for (int i = 0; i < 10; ++i) {
            if (p.itemMenu[i] != (p.items[i] != 0 ? i : -1))
                return "menu does not match the inventory";
        }
    }

    bool all = true;
    for (uint8_t t : p.trophies) {
        if (t > 1)
            return "trophy flag not 0 or 1";
        all = all && t;
    }
    if ((p.hasWon != 0) != all)
        return "hasWon without all eight trophies, or the other way round";
    if (p.shielded > 1 || p.warpMode > 1 || p.freeMove > 1 || p.hasWon > 1)
        return "flag not 0 or 1";
    if (p.extraTurn != 0 && p.extraTurn != 1)
        return "extraTurn not 0 or 1";
    if (p.walkFrame < 0 || p.walkFrame > 5)
        return "walkFrame out of range";
    // Pixels are compared only for a token at rest, since a walking one may be between squares.
    if (p.walkFrame == 0 && p.square == p.targetSquare &&
        (p.x != p.board.SquareX(p.square) || p.y != p.board.SquareY(p.square))) {
        return "resting token off its square";
    }
    return nullptr;
}

// Needs an Outcome named out in the calling function, because it reads the frame number from it
// and returns it on failure.
#define CHECK_RECORD(p, when)                                                                            \
    do {                                                                                                 \
        if (const char* why = Broken(p)) {                                                               \
            ADD_FAILURE() << when << ", frame " << out.frames << ", player " << (p).slot << ": " << why; \
            return out;                                                                                  \
        }                                                                                                \
    } while (false)

struct Outcome {
    int frames = 0;
    int winner = -1;
    int moves = 0;
};

Outcome PlayGame(uint32_t seed, int playerCount, int frameLimit) {
    gameSeed = seed;
    SetSeedSource(GameSeed);
    TapeClear();
    Dice dice(nullptr);
    BonusDuel duel(nullptr);
    Player players[4];
    for (int i = 0; i < 4; ++i) players[i] = Player(i, i, nullptr, &dice, &duel);
    // Keys come from their own generator, so choosing them takes no values from the game's dice.
    std::mt19937 keys(seed ^ 0x9e3779b9u);
    const int keyTable[10] = {VK_SPACE, VK_SPACE, VK_SPACE, VK_SPACE, VK_SPACE,
                              VK_RIGHT, VK_RIGHT, VK_LEFT,  VK_SHIFT, VK_UP};

    Outcome out;
    int current = 0;
    for (; out.frames < frameLimit; ++out.frames) {
        Player& p = players[current];
        if (keys() % 3 == 0) {
            const int key = keyTable[keys() % 10];
            if (p.HandleKey(key) != current) {
                ADD_FAILURE() << "HandleKey returned another slot";
                return out;
            }
            CHECK_RECORD(p, "after a key");
        }
        const bool over = p.Step();
        CHECK_RECORD(p, "after a frame");
        // The winning step must not report the turn as over, so the win is handled before the turn
        // could pass on.
        if (p.hasWon) {
            EXPECT_FALSE(over);
            out.winner = current;
            break;
        }
        if (over) {
            ++out.moves;
            current = (current + 1) % playerCount;
            players[current].StartMusic();
        }
        // Empties the recorded sound calls now and then, so they do not pile up over a long game.
        if (out.frames % 1024 == 0)
            headless::TakeSoundCalls();
    }
    if (out.winner >= 0) {
        // The winner keeps the turn for good.
        Player& w = players[out.winner];
        for (int i = 0; i < 200; ++i) {
            w.HandleKey(keyTable[keys() % 10]);
            EXPECT_FALSE(w.Step());
            CHECK_RECORD(w, "after the win");
        }
        EXPECT_EQ(w.square, w.targetSquare);
        EXPECT_EQ(w.walkFrame, 0);
    }
    headless::TakeSoundCalls();
    SetSeedSource(nullptr);
    return out;
}

TEST(RulesProperties, RandomGamesKeepEveryRecordInRange) {
    int wins = 0;
    int moves = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // Seeds 1 to 200 give 50 games for each count from one to four players; seed 4 gives one
        // player, seed 7 gives four.
        const Outcome out = PlayGame(seed, 1 + seed % 4, 40000);
        if (testing::Test::HasFailure())
            return;
        wins += out.winner >= 0 ? 1 : 0;
        moves += out.moves;
    }
    // The games reach their end often enough for the winner's checks to mean something.
    EXPECT_GT(wins, 20);
    EXPECT_GT(moves, 1000);
}

}  // namespace
