// Shared helpers of the rule suites: a player on a tape of chosen dice, and
// the sounds it played by name.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/mmsystem.h"
#include "rules/dice.h"
#include "rules/player.h"
#include "rules/random/tape.h"
#include "sound/sounds.h"

namespace rules_test {

// A raw generator value that rolls `face` on a die of `sides` faces: the
// middle of the face's share of 0..32767. A die of no sides shows 1 whatever.
inline int RawFor(int face, int sides = 6) {
    return sides > 0 ? ((2 * face - 1) * kRandomMax) / (2 * sides) : 12345;
}

// The sounds played since the last call: "music CornerMusic", "cue CoinCue".
// A call with any other flags shows as "other <id> <flags>".
inline std::vector<std::string> TakeSounds() {
    std::vector<std::string> out;
    for (const headless::SoundCall& call : headless::TakeSoundCalls()) {
        const char* name = SoundName(call.id);
        const std::string shown = name ? name : std::to_string(call.id);
        if (call.flags == (SND_RESOURCE | SND_ASYNC | SND_LOOP)) {
            out.push_back("music " + shown);
        } else if (call.flags == SND_RESOURCE) {
            out.push_back("cue " + shown);
        } else {
            out.push_back("other " + shown + " " + std::to_string(call.flags));
        }
    }
    return out;
}

// Counts every value the generator hands out, so that a test sees a roll
// too many as well as one too few.
class Draws {
public:
    Draws() { SetRandomObserver(&Draws::Count, this); }
    ~Draws() { SetRandomObserver(nullptr, nullptr); }
    int count = 0;

private:
    static void Count(int, void* user) { ++static_cast<Draws*>(user)->count; }
};

// Every field of two records, one by one (padding differs between records).
inline void ExpectSameFields(const Player& a, const Player& b, bool slotToo = true) {
    if (slotToo) {
        EXPECT_EQ(a.slot, b.slot);
    }
    EXPECT_EQ(a.character, b.character);
    EXPECT_EQ(a.form, b.form);
    EXPECT_EQ(a.coins, b.coins);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.items[i], b.items[i]) << "items " << i;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(a.trophies[i], b.trophies[i]) << "trophies " << i;
    EXPECT_EQ(a.shielded, b.shielded);
    EXPECT_EQ(a.warpMode, b.warpMode);
    EXPECT_EQ(a.extraTurn, b.extraTurn);
    EXPECT_EQ(a.hasWon, b.hasWon);
    EXPECT_EQ(a.tokenWidth, b.tokenWidth);
    EXPECT_EQ(a.tokenHeight, b.tokenHeight);
    EXPECT_EQ(a.figureWidth, b.figureWidth);
    EXPECT_EQ(a.figureHeight, b.figureHeight);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.square, b.square);
    EXPECT_EQ(a.walkFrame, b.walkFrame);
    EXPECT_EQ(a.targetSquare, b.targetSquare);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(a.destinations[i], b.destinations[i]) << "destinations " << i;
    EXPECT_EQ(a.chosenDestination, b.chosenDestination);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.itemMenu[i], b.itemMenu[i]) << "itemMenu " << i;
    EXPECT_EQ(a.itemCursor, b.itemCursor);
    EXPECT_EQ(a.animTick, b.animTick);
    EXPECT_EQ(a.blinkTick, b.blinkTick);
    EXPECT_EQ(a.freeMove, b.freeMove);
    EXPECT_EQ(a.hopTimer, b.hopTimer);
    EXPECT_EQ(a.renderer, b.renderer);
    EXPECT_EQ(a.dice, b.dice);
    EXPECT_EQ(a.duel, b.duel);
}

// One player with its own dice and duel, the tape empty, no sounds recorded.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TapeClear();
        headless::TakeSoundCalls();
        dice = Dice(nullptr);
        duel = BonusDuel(nullptr);
        player = Player(0, 0, nullptr, &dice, &duel);
    }
    void TearDown() override { TapeClear(); }

    // Queue six-sided faces.
    static void Faces(std::initializer_list<int> faces) {
        for (int face : faces) ASSERT_TRUE(TapePush(RawFor(face)));
    }

    // Put the token at rest on a square.
    void StandOn(int square) {
        player.square = player.targetSquare = square;
        player.x = player.board.SquareX(square);
        player.y = player.board.SquareY(square);
    }

    // Frames until Step has resolved the move; -1 if it never does.
    int RunMove(bool* turnOver = nullptr, int limit = 2000) {
        for (int frame = 1; frame <= limit; ++frame) {
            const bool over = player.Step();
            if (player.walkFrame == 0 && player.square == player.targetSquare) {
                if (turnOver)
                    *turnOver = over;
                return frame;
            }
        }
        return -1;
    }

    // Land on a square as if the token had just walked onto it.
    void LandOn(int square) {
        StandOn(square);
        player.walkFrame = 1;
        ASSERT_TRUE(player.Advance());
    }

    Dice dice;
    BonusDuel duel;
    Player player;
};

}  // namespace rules_test
