// Whole games through the real start-up, window procedure and frame loop, on
// random keys: selection, help pages, mode switches, focus gains and turns.
#include <gtest/gtest.h>

#include <random>

#include "control/game_state.h"
#include "platform/headless/headless.h"
#include "rules/random/tape.h"

namespace {

// SetSeedSource is given a bare function with no user pointer, so the seed of the running game
// travels through this variable. The test sets it before each WinMain.
uint32_t soakSeed = 0;
uint32_t SoakSeed() {
    return soakSeed;
}

// What must hold of the game state between any two messages; null when all holds.
const char* BrokenState() {
    // The checks run in order and the first broken rule is the one reported. The next two lean on
    // this one, since between them they cover only the values 0 and 1.
    if (selecting != 0 && selecting != 1)
        return "selecting not 0 or 1";
    if (selecting == 1 && playerCount != 0)
        return "players counted during the selection";
    if (selecting == 0 && (playerCount < 1 || playerCount > 4))
        return "player count out of range after the selection";
    // OnIdle indexes players with currentPlayer right after these checks, so this bound is also
    // what keeps that read inside the counted players.
    if (playerCount != 0 && (currentPlayer < 0 || currentPlayer >= playerCount))
        return "current player out of range";
    if (playerCount == 0 && currentPlayer != 0)
        return "current player moved during the selection";
    if (helpOpen > 1 || windowed > 1 || skipNextFocus > 1)
        return "flag not 0 or 1";
    if (helpScreen.page < 0 || helpScreen.page > 5)
        return "help page out of range";
    if (characterSelect.cursor < 0 || characterSelect.cursor > 10)
        return "selection cursor out of range";
    if (selecting == 1 && (characterSelect.picksMade < 0 || characterSelect.picksMade > 3))
        return "selection prompt out of range";
    if (duel.popupFrames < 0 || duel.popupFrames > 25)
        return "duel popup frames out of range";
    for (int v = 1; v <= 2; ++v)
        if (dice.values[v] < 1 || dice.values[v] > 6)
            return "movement die out of range";
    for (int i = 0; i < playerCount; ++i) {
        const Player& p = players[i];
        if (p.slot != i)
            return "player in the wrong slot";
        if (p.character < 0 || p.character > 12 || p.character == 4 || p.character == 5)
            return "player with a character nobody can pick";
        if (p.walkFrame < 0 || p.walkFrame > 5 || p.square < 0 || p.square > 39)
            return "token out of range";
        if (p.animTick < 0 || p.animTick > 3 || p.blinkTick < 0 || p.blinkTick > 1)
            return "animation counter out of range";
        if (p.hopTimer < 0 || p.hopTimer > 2)
            return "hop timer out of range";
        if (p.coins < 0)
            return "coins below 0";
        // Out of turn a token must be at rest: walk frame 0, standing on its own target square,
        // and no destination chosen (-1). A turn that passed before the walk had ended would show
        // up here.
        if (i != currentPlayer &&
            (p.walkFrame != 0 || p.square != p.targetSquare || p.chosenDestination != -1))
            return "a player moves out of turn";
    }
    return nullptr;
}

// One game's progress, handed to the idle hook as its user pointer. The test fills it as an
// aggregate, so the order of the fields matters.
struct Soak {
    std::mt19937 keys;
    int messages = 0;
    int limit = 0;
    int winnerFrames = 0;
    int winner = -1;
    const char* broken = nullptr;

    // Runs each time the message queue is empty. A call posts one message at most; a call that
    // posts none lets the loop draw a frame.
    static void OnIdle(void* user) {
        auto* soak = static_cast<Soak*>(user);
        if (soak->broken == nullptr)
            soak->broken = BrokenState();
        // Every call counts towards the limit, whether it ends in a key or a frame. With a limit
        // of 60000 the 60001st call posts Escape, and so does each later one until the game ends.
        if (soak->broken != nullptr || soak->messages++ >= soak->limit) {
            headless::PostInput(WM_KEYDOWN, VK_ESCAPE);
            return;
        }
        if (playerCount != 0 && players[currentPlayer].hasWon) {
            // The winner keeps the turn for good, whatever keys come.
            if (soak->winner < 0)
                soak->winner = currentPlayer;
            if (currentPlayer != soak->winner)
                soak->broken = "the turn left the winner";
            // Counts idle calls after the win, key presses included, so the checks go on for 300
            // calls and the 301st posts Escape.
            if (++soak->winnerFrames > 300) {
                headless::PostInput(WM_KEYDOWN, VK_ESCAPE);
                return;
            }
        }
        // Mostly the turn keys, now and then the help, a mode switch or a focus gain.
        static const int kKeys[] = {VK_SPACE, VK_SPACE, VK_SPACE, VK_SPACE, VK_SPACE, VK_SPACE, VK_LEFT,
                                    VK_RIGHT, VK_RIGHT, VK_SHIFT, VK_SHIFT, VK_UP,    VK_DOWN,  'A'};
        // A switch loads every picture again, so it comes seldom.
        const uint32_t roll = soak->keys() % 100000;
        // Out of 100000 rolls, 40000 draw a frame, 59400 press a key from the table, 590 press F1,
        // 5 press Tab and 5 gain the focus. A full game of 60000 calls thus sees about three Tabs.
        if (roll < 40000) {
            return;  // a frame
        } else if (roll < 99400) {
            headless::PostInput(WM_KEYDOWN, kKeys[soak->keys() % (sizeof kKeys / sizeof kKeys[0])]);
        } else if (roll < 99990) {
            headless::PostInput(WM_KEYDOWN, VK_F1);
        } else if (roll < 99995) {
            headless::PostInput(WM_KEYDOWN, VK_TAB);
        } else {
            headless::PostInput(WM_SETFOCUS);
        }
    }
};

TEST(Soak, RandomKeysThroughTheWholeGameKeepTheStateInRange) {
    int wins = 0;
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        soakSeed = seed;
        headless::Reset();
        headless::SetComposition(false);
        headless::SetAudioAvailable(false);
        ResetGameState();
        TapeClear();
        SetSeedSource(SoakSeed);
        Soak soak{std::mt19937(seed), 0, 60000, 0, -1, nullptr};
        headless::SetIdleHook(&Soak::OnIdle, &soak);
        EXPECT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT), 0);
        // The hook holds a pointer to soak, which dies at the end of this pass, so it must be
        // cleared first.
        headless::SetIdleHook(nullptr, nullptr);
        SetSeedSource(nullptr);
        EXPECT_EQ(soak.broken, nullptr) << soak.broken;
        if (soak.winner >= 0)
            ++wins;
        // Stops at the first failing seed, which the scoped trace names, instead of playing on
        // from a bad state.
        if (testing::Test::HasFailure())
            break;
    }
    headless::Reset();
    ResetGameState();
    // Most games reach the winner, so the checks after a win mean something.
    EXPECT_GT(wins, 12);
}

}  // namespace
