// The dice band, the duel card popup and the selection picture.
#include <gtest/gtest.h>

#include <vector>

#include "control/game_state.h"
#include "tests/screens_draw_calls.h"

namespace {

class PicturesTest : public DrawLogTest {};

// The cell number is the die value less one, so {6, 2, 5} gives cells 1 and 4 from slots 1 and 2.
// That case and {1, 1, 6} hold a slot 0 that differs from one or both of the others, so reading
// the wrong slot fails.
TEST_F(PicturesTest, DiceShowTheTwoMovementDice) {
    struct Case {
        int values[3];
        int left, right;
    };
    const Case cases[] = {
        {{6, 6, 6}, 5, 5},  // before any roll
        {{1, 1, 6}, 0, 5},
        {{6, 2, 5}, 1, 4},  // slot 0 never shows
        {{3, 4, 3}, 3, 2},
    };
    for (const Case& c : cases) {
        Dice d(&renderer);
        for (int i = 0; i < 3; ++i) d.values[i] = c.values[i];
        d.Draw();
        const std::vector<DrawCall> expected = {Cell(c.left, 2, 0, 0, 8, 80, 96),
                                                Cell(c.right, 2, 80, 0, 8, 80, 96)};
        EXPECT_EQ(TakeCalls(), expected);
    }
}

TEST_F(PicturesTest, FreshDiceShowTwoSixes) {
    Dice d(&renderer);
    d.Draw();
    const std::vector<DrawCall> expected = {Cell(5, 2, 0, 0, 8, 80, 96), Cell(5, 2, 80, 0, 8, 80, 96)};
    EXPECT_EQ(TakeCalls(), expected);
}

// With face 0 the cell would be face - 1 = -1, so nothing may be drawn, and the frame counter must
// stay at 0 instead of running below it.
TEST_F(PicturesTest, BeforeTheFirstDuelNoCardShows) {
    BonusDuel d(&renderer);
    EXPECT_EQ(d.face, 0);
    d.Draw();
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_EQ(d.popupFrames, 0);
}

// The card shows on exactly the 25 frames after a duel.
TEST_F(PicturesTest, DuelCardShowsForTwentyFiveFrames) {
    for (int face = 1; face <= 7; ++face) {
        SCOPED_TRACE(face);
        BonusDuel d(&renderer);
        d.face = face;
        d.popupFrames = 25;
        // Draw counts down as it shows the card: the first call leaves 24, and the 25th leaves 0
        // yet still draws. Only the 26th, after the loop, finds 0 and draws nothing.
        for (int frame = 0; frame < 25; ++frame) {
            d.Draw();
            EXPECT_EQ(d.popupFrames, 24 - frame);
            EXPECT_EQ(TakeCalls(), std::vector<DrawCall>{Cell(face - 1, 3, 375, 215, 12, 50, 50)});
        }
        d.Draw();
        EXPECT_EQ(d.popupFrames, 0);
        EXPECT_TRUE(TakeCalls().empty());
    }
}

TEST_F(PicturesTest, DuelUsesItsOwnRendererPointer) {
    // The inherited pointer is left unset by the duel; the card must not go there.
    Renderer other;
    DrawLog otherLog;
    other.SetDrawLog(&otherLog);
    BonusDuel d(&renderer);
    // BonusDuel has a renderer of its own that hides the one inherited from Dice, so the qualified
    // name is needed to reach the inherited pointer.
    d.Dice::renderer = &other;
    d.face = 7;
    d.popupFrames = 1;
    d.Draw();
    EXPECT_EQ(TakeCalls(), std::vector<DrawCall>{Cell(6, 3, 375, 215, 12, 50, 50)});
    EXPECT_EQ(otherLog.count, 0);
}

// The arrow stands at 203 + 36 * cursor, so cursor 5 gives 203 + 180 = 383. The prompt's cell is
// picksMade itself. The last two cases share cursor 10 and differ in picks, which shows that the
// two values don't mix. The comparison is ordered: prompt first, arrow second.
TEST_F(PicturesTest, SelectionShowsThePromptOfThePickerAndTheArrowUnderTheFigure) {
    struct Case {
        int picksMade, cursor, arrowX;
    };
    const Case cases[] = {{0, 0, 203}, {1, 1, 239}, {2, 5, 383}, {3, 10, 563}, {0, 10, 563}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "picks " << c.picksMade << " cursor " << c.cursor);
        CharacterSelect s(&renderer);
        s.picksMade = c.picksMade;
        s.cursor = c.cursor;
        s.Draw();
        const std::vector<DrawCall> expected = {Cell(c.picksMade, 1, 200, 140, 11, 400, 200),
                                                Sprite(4, c.arrowX, 315, 5)};
        EXPECT_EQ(TakeCalls(), expected);
    }
}

}  // namespace
