// A press on the picture means the keys a player would press for the same
// thing: each kind of target, through the real window procedure and frame loop.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "control/frame_keys.h"
#include "control/game_state.h"
#include "control/pointer.h"
#include "graphics/image_catalogue.h"
#include "tests/frames_support.h"

namespace {

// Fixture for the pointer tests, with builders for the steps of a run. A step is a function stored
// in run.steps, and nothing in it happens until run.Run() plays the list, so a test first
// describes the whole game and afterwards compares what its check steps copied into locals.
class PointerTest : public FramesTest {
protected:
    // Returns a step that posts the button message when it is played, not when it is built. The
    // point travels packed in the message's lParam, as Windows does for mouse messages.
    static std::function<void()> Press(int x, int y, bool second = false) {
        return [x, y, second] {
            headless::PostInput(second ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, 0, MAKELPARAM(x, y));
        };
    }
    // Wraps a lambda as a step. Those passed here often capture locals by reference, so these
    // locals must still be alive when run.Run() is called.
    std::function<void()> Check(std::function<void()> check) {
        return [check] { check(); };
    }
    // Two players, Wick and Tansy; the first to move has rolled these faces.
    void StartAndRoll(std::vector<int> faces) {
        // Assigns the whole list, so steps set earlier are dropped; the caller still has to call
        // run.Run().
        run.steps = {Frame(), Keys("SRSS"), Frame(), Rolls(faces, "S"), Frame()};
    }
    static std::function<void()> Frame() {
        // Does nothing itself; it takes a place in the list, for instance between a posted press
        // and the check that reads its effect.
        return [] {};
    }
    static std::function<void()> Warp() {
        // Puts item 8 in the first place of the first player's row, so it has to be played before
        // the keys that open and use the items.
        return [] { players[0].items[0] = 8; };
    }
    // The middle of a box of the board, as a person would aim.
    static void SquareMiddle(int s, int* x, int* y) {
        const auto& b = players[0].board;
        // Multiples of ten are corners, cornerSize both ways. Squares 11 to 19 and 31 to 39 are
        // cornerSize wide and squareSize high; the others are the reverse. Square 25 thus adds
        // squareSize / 2 to x and cornerSize / 2 to y.
        const bool corner = s % 10 == 0, column = (s > 10 && s < 20) || s > 30;
        *x = b.SquareX(s) - 2 + (corner || column ? b.cornerSize : b.squareSize) / 2;
        *y = b.SquareY(s) - 2 + (corner || !column ? b.cornerSize : b.squareSize) / 2;
    }
};

TEST_F(PointerTest, EachCharacterOfTheSelectionIsTakenWhereItStands) {
    // Figures stand 36 pixels apart and the press lands 18 into each, from x 218 for figure 0 to x
    // 578 for figure 10.
    for (int figure = 0; figure < 11; ++figure) {
        for (bool second : {false, true}) {
            // Each combination starts from a fresh run, so no pick or seat carries over from the
            // one before.
            run = GameRun();
            int seenPick = -1, seenSeat = -1, seenCursor = -1;
            run.steps = {Frame(),
                         Keys("RRR"),
                         Frame(),
                         Press(200 + 36 * figure + 18, 290, second),
                         Frame(),
                         Check([&] {
                             seenPick = picks[0];
                             seenSeat = computerSeats[0];
                             seenCursor = characterSelect.cursor;
                         })};
            run.Run();
            EXPECT_EQ(seenPick, CharacterOfFigure(figure)) << figure;
            EXPECT_EQ(seenCursor, figure);
            EXPECT_EQ(seenSeat, second ? 1 : 0) << "the second button picks for the computer";
        }
    }
}

TEST_F(PointerTest, EachMarkedDestinationOnItsSquareOrItsArrow) {
    // The warp item offers eight squares, two on each side of the board; each is
    // reached by a press on it or on its marker.
    std::vector<int> offered;
    // A first run only collects the offered squares. The list ends at -1, and the bound of 13
    // stops the loop if no -1 is met.
    run.steps = {Frame(), Keys("SRSS"), Frame(), Warp(), Keys("HS"), Frame(), Check([&] {
                     for (int i = 0; i < 13 && players[0].destinations[i] != -1; ++i)
                         offered.push_back(players[0].destinations[i]);
                 })};
    run.Run();
    // The loop below needs this count; with a fatal assertion the test stops here instead of going
    // on with a wrong list.
    ASSERT_EQ(offered.size(), 8u);
    for (size_t i = 0; i < offered.size(); ++i) {
        for (bool onMarker : {false, true}) {
            run = GameRun();
            // The press reads frames.back(), so pictures from an earlier run must not remain.
            frames.clear();
            const int square = offered[i];
            int target = -1;
            // Worked out while the run plays, because both the board's geometry and the last
            // snapped picture exist only then.
            auto press = [this, &offered, i, square, onMarker] {
                int x = 0, y = 0;
                SquareMiddle(square, &x, &y);
                if (onMarker) {
                    // The destinations' arrows in the order drawn, past the arrow at the current panel.
                    std::vector<DrawCall> arrows;
                    for (const DrawCall& c : frames.back())
                        if (c.kind == DrawCall::Sprite && c.slot == kMarkerTexture && c.x != 135)
                            arrows.push_back(c);
                    // Arrow i is paired with destination i by drawing order, which holds only if
                    // the counts agree. On failure this leaves the lambda alone, without posting a
                    // press.
                    ASSERT_EQ(arrows.size(), offered.size());
                    x = arrows[i].x + 11;
                    y = arrows[i].y + 14;
                }
                headless::PostInput(WM_LBUTTONDOWN, 0, MAKELPARAM(x, y));
            };
            run.steps = {Frame(),
                         Keys("SRSS"),
                         Frame(),
                         Warp(),
                         Snap(),
                         Keys("HS"),
                         Frame(),
                         Snap(),
                         press,
                         Frame(),
                         Check([&] { target = players[0].targetSquare; })};
            run.Run();
            EXPECT_EQ(target, square)
                << "destination " << i << (onMarker ? " by its arrow" : " by its square");
        }
    }
}

TEST_F(PointerTest, EachItemOfThePanelIsUsedOpenMenuOrNot) {
    // Items whose use changes nothing but the item row: a shield (1) against the others.
    for (int item = 0; item < 3; ++item) {
        for (bool menuOpen : {false, true}) {
            run = GameRun();
            int left[10] = {};
            // Receives players[0].itemCursor, which is expected to be -1 once the menu has closed.
            int shielded = -1;
            run.steps = {Frame(),
                         Keys("SRSS"),
                         Frame(),
                         Check([] {
                             players[0].items[0] = 3;
                             players[0].items[1] = 4;
                             players[0].items[2] = 6;
                         }),
                         menuOpen ? Keys("H") : Frame(),
                         Frame(),
                         [item] {  // the panel's row of items, read once the game is on
                             // Places are 16 pixels wide and the press goes to the middle: x 8, 24
                             // or 40. The height depends on figureHeight, hence a lambda that
                             // reads it during the run instead of Press.
                             headless::PostInput(
                                 WM_LBUTTONDOWN, 0,
                                 MAKELPARAM(16 * item + 8, 96 + players[0].figureHeight + 40));
                         },
                         Frame(),
                         Check([&] {
                             for (int k = 0; k < 10; ++k) left[k] = players[0].items[k];
                             shielded = players[0].itemCursor;
                         })};
            run.Run();
            // The used item leaves and the later ones move up: using the middle one turns 3, 4, 6
            // into 3, 6, with 0 in the third place.
            std::vector<int> expected = {3, 4, 6};
            expected.erase(expected.begin() + item);
            EXPECT_EQ(std::vector<int>(left, left + 2), expected) << item << (menuOpen ? " menu open" : "");
            EXPECT_EQ(left[2], 0);
            EXPECT_EQ(shielded, -1) << "the menu closes after the use, as after Space";
        }
    }
}

TEST_F(PointerTest, NothingWhereNothingIsMeant) {
    struct Case {
        const char* name;
        std::string before;  // keys after the two players are in
        int x, y;
    };
    // The second case aims at x 88, y 184, the place with index 5 in the item row, with 48 written
    // where the item test reads figureHeight.
    const Case cases[] = {
        {"the middle of the board before a roll", "", 400, 240},
        {"an empty item place", "", 16 * 5 + 8, 96 + 48 + 32 + 8},
        {"a square that is not offered", "S", 600, 450},
        {"a destination with the help open", "S1", 0, 0},
        {"outside the picture", "S", 700, 500},
    };
    for (const Case& c : cases) {
        run = GameRun();
        std::vector<int> keysFound;
        run.steps = {Frame(), Keys("SRSS"), Frame(), Rolls({2, 5}, c.before), Frame(), Check([&] {
                         int x = c.x, y = c.y;
                         // The help case is recognised by the word in its name, so renaming it
                         // would leave the press at 0, 0. Its real point is the first destination,
                         // known only after the roll.
                         if (std::string(c.name).find("help") != std::string::npos)
                             SquareMiddle(players[0].destinations[0], &x, &y);
                         int keys[pointer::kMostKeys];
                         // Asks for the keys directly instead of posting a press, so the game
                         // state is read just as the preceding steps left it. The result n says
                         // how many entries of the buffer were filled.
                         int n = pointer::KeysForPoint(x, y, false, keys);
                         keysFound.assign(keys, keys + n);
                     })};
        run.Run();
        EXPECT_TRUE(keysFound.empty()) << c.name << ": " << keysFound.size() << " keys";
    }
}

}  // namespace
