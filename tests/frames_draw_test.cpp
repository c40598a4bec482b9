// What one whole frame draws, in order, through the real frame loop.
#include <gtest/gtest.h>

#include <vector>

#include "control/game_state.h"
#include "tests/frames_support.h"

namespace {

Frame EmptyPanels(int from) {
    Frame out;
    for (int s = from; s < 4; ++s) out.push_back(Cell(4, 1, 0, 96 * (s + 1), 7, 160, 96));
    return out;
}

Frame DiceBand(int a, int b) {
    return {Cell(a - 1, 2, 0, 0, 8, 80, 96), Cell(b - 1, 2, 80, 0, 8, 80, 96)};
}

Frame SelectionFrame(int picksMade, int cursor) {
    Frame f = {Board(), Cell(picksMade, 1, 200, 140, 11, 400, 200), Sprite(4, 203 + 36 * cursor, 315, 5)};
    Append(f, EmptyPanels(0));
    Append(f, DiceBand(6, 6));
    return f;
}

TEST_F(FramesTest, SelectionFrameShowsPromptArrowEmptyPanelsAndDice) {
    run.steps = {Snap(), Snap(), Keys("RRS"), Snap(), Snap(), Keys("L"), Snap(), Snap()};
    EXPECT_EQ(run.Run(), 0);
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_TRUE(frames[0].empty()) << "nothing goes through the Renderer before the first frame";
    EXPECT_EQ(frames[1], SelectionFrame(0, 0));
    // The keys came after this frame: had they drawn, it would show here.
    EXPECT_EQ(frames[2], SelectionFrame(0, 0));
    EXPECT_EQ(frames[3], SelectionFrame(1, 2));
    EXPECT_EQ(frames[4], SelectionFrame(1, 2));
    EXPECT_EQ(frames[5], SelectionFrame(1, 1));
}

TEST_F(FramesTest, HelpPagesAreDrawnLastOverTheSelection) {
    run.steps = {Keys("1D"), Snap(), Snap(), Keys("US"), Snap(), Snap()};
    EXPECT_EQ(run.Run(), 0);
    ASSERT_EQ(frames.size(), 4u);
    Frame expected = SelectionFrame(0, 0);
    Append(expected,
           {Cell(0, 1, 0, 0, 13, 640, 480), Cell(0, 1, 100, 0, 14, 540, 480), Sprite(3, 50, 25, 5)});
    EXPECT_EQ(frames[1], expected);
    EXPECT_EQ(frames[2], expected);
    EXPECT_EQ(frames[3], SelectionFrame(0, 0)) << "Up to page 0, then Space closed the help";
}

// Players are drawn from the highest slot down; rows without a player are
// filled after them; the current player's markers come after the dice.
TEST_F(FramesTest, BoardAtRestForEachPlayerCount) {
    struct Case {
        const char* keys;
        int players;
        int characters[4];
    };
    const Case cases[] = {
        {"SS", 1, {0}},
        {"RRRRSRSS", 2, {6, 7}},
        {"SRSRSLS", 3, {0, 1, 2}},
        {"SRSRSRS", 4, {0, 1, 2, 3}},
        {"LSLSLSLS", 4, {12, 11, 10, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        frames.clear();
        log.Clear();
        run = GameRun();
        run.steps = {Keys(c.keys), Snap(), Snap(), Snap()};
        EXPECT_EQ(run.Run(), 0);
        ASSERT_EQ(frames.size(), 3u);
        for (int frame = 1; frame <= 2; ++frame) {
            SCOPED_TRACE(frame);
            Frame expected = {Board()};
            for (int s = c.players - 1; s >= 0; --s)
                Append(expected, RestingPlayer(s, c.characters[s], 200, 0, 582, 422, frame == 1 ? 0 : 1));
            Append(expected, EmptyPanels(c.players));
            Append(expected, DiceBand(6, 6));
            expected.push_back(Sprite(7, 135, 96, 5));
            EXPECT_EQ(frames[frame], expected);
        }
        EXPECT_EQ(currentPlayer, 0);
    }
}

// A roll of 1 and 2 from square 0: the dice band, the one highlighted
// marker, then the token walking left along the bottom edge.
TEST_F(FramesTest, RollMarkAndWalkAlongTheBottomEdge) {
    run.steps = {Keys("SS"), Rolls({1, 2}, "S"), Snap(), Snap(), Keys("S")};
    for (int i = 0; i < 6; ++i) run.steps.push_back(Snap());
    EXPECT_EQ(run.Run(), 0);
    ASSERT_EQ(frames.size(), 8u);
    EXPECT_TRUE(frames[0].empty());

    Frame planned = {Board()};
    Append(planned, RestingPlayer(0, 0, 200, 0, 582, 422, 0));
    Append(planned, EmptyPanels(1));
    Append(planned, DiceBand(1, 2));
    planned.push_back(Sprite(6, 470, 390, 5));  // square 3, highlighted down arrow
    planned.push_back(Sprite(7, 135, 96, 5));
    EXPECT_EQ(frames[1], planned);

    // Token sprites frame by frame after Space: still standing on the first
    // frame (the step comes after the drawing), then 5 pixels a frame with the
    // walking poses facing left, the chosen marker alone on screen.
    struct Pose {
        int x, cell;
    };
    const Pose poses[5] = {{582, 4}, {577, 5}, {572, 6}, {567, 5}, {562, 4}};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const Frame& f = frames[3 + k];
        ASSERT_EQ(f.size(), 16u);
        EXPECT_EQ(f[8], Sprite(poses[k].cell, poses[k].x, 422, 0));
        const Frame markers(f.end() - 2, f.end());
        EXPECT_EQ(markers, (Frame{Sprite(6, 470, 390, 5), Sprite(7, 135, 96, 5)}));
    }
}

// The real step moves the token; the picture follows its edge: a standing
// frame, the frame the square advances, then the walking or vertical poses.
TEST_F(FramesTest, TokenPosesAlongEachEdgeOfTheRing) {
    struct Pose {
        int cell, x, y;
    };
    struct Case {
        int square, a, b;
        Pose poses[4];
    };
    const Case cases[] = {
        {10, 1, 2, {{4, 162, 422}, {4, 162, 422}, {7, 162, 417}, {7, 162, 412}}},  // up the left edge
        {20, 1, 2, {{4, 162, 2}, {1, 167, 2}, {2, 172, 2}, {1, 177, 2}}},   // along the top, turning right
        {30, 1, 2, {{0, 582, 2}, {0, 582, 2}, {3, 582, 7}, {3, 582, 12}}},  // down the right edge
        {39, 1, 1, {{0, 582, 382}, {0, 582, 382}, {3, 582, 387}, {3, 582, 392}}},  // down onto square 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.square);
        frames.clear();
        log.Clear();
        run = GameRun();
        run.steps = {Keys("SS"), [c] {
                         Player& p = players[0];
                         p.square = p.targetSquare = c.square;
                         p.x = p.board.SquareX(c.square);
                         p.y = p.board.SquareY(c.square);
                         Rolls({c.a, c.b}, "SS")();
                     }};
        for (int i = 0; i < 5; ++i) run.steps.push_back(Snap());
        EXPECT_EQ(run.Run(), 0);
        ASSERT_EQ(frames.size(), 5u);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            ASSERT_GT(frames[1 + k].size(), 8u);
            EXPECT_EQ(frames[1 + k][8], Sprite(c.poses[k].cell, c.poses[k].x, c.poses[k].y, 0));
        }
    }
}

// A form-3 double gives a free move; past the rolled square the token hops,
// its picture alternating between the two hop cells until it lands.
TEST_F(FramesTest, FreeMovePastTheRolledSquareHops) {
    run.steps = {Keys("SS"), [] {
                     players[0].form = 3;
                     Rolls({1, 1}, "SRRS")();  // destinations 2, 3, 4; go to 4
                 }};
    for (int i = 0; i < 45; ++i) run.steps.push_back(Snap());
    EXPECT_EQ(run.Run(), 0);

    // The token is each frame's first sprite: walking on its sheet, then hopping.
    std::vector<DrawCall> tokens;
    for (const Frame& f : frames) {
        for (const DrawCall& call : f) {
            if (call.kind == DrawCall::Sprite) {
                tokens.push_back(call);
                break;
            }
        }
    }
    size_t i = 0;
    while (i < tokens.size() && tokens[i].slot == 0) ++i;
    ASSERT_GT(i, 16u) << "two squares walked before the hop";
    const size_t hopStart = i;
    while (i < tokens.size() && tokens[i].slot == 5) {
        EXPECT_EQ(tokens[i].cell, (i - hopStart) % 2 == 0 ? 16 + 5 : 16 + 4) << i;
        ++i;
    }
    EXPECT_GE(i - hopStart, 16u) << "two squares hopped";
    ASSERT_LT(i, tokens.size()) << "the hop ends with the landing";
    // Standing on square 4, facing left, in whatever form the landing left.
    EXPECT_EQ(tokens[i].slot, 0);
    EXPECT_EQ(tokens[i].cell % 8, 4);
    EXPECT_EQ(tokens[i].x, 422);
    EXPECT_EQ(tokens[i].y, 422);
    EXPECT_EQ(players[0].hopTimer, 0);
}

TEST_F(FramesTest, DuelCardShowsOnTheTwentyFiveFramesAfterADuel) {
    run.steps = {Keys("SS"), [] {
                     duel.face = 7;
                     duel.popupFrames = 25;
                 }};
    for (int i = 0; i < 27; ++i) run.steps.push_back(Snap());
    EXPECT_EQ(run.Run(), 0);
    ASSERT_EQ(frames.size(), 27u);
    const DrawCall card = Cell(6, 3, 375, 215, 12, 50, 50);
    for (int k = 0; k < 27; ++k) {
        SCOPED_TRACE(k);
        const Frame& f = frames[k];
        ASSERT_GE(f.size(), 2u);
        // The card follows the dice band and precedes the markers.
        const bool shown = f[f.size() - 2] == card;
        EXPECT_EQ(shown, k < 25);
        EXPECT_EQ(f.back(), Sprite(7, 135, 96, 5));
    }
    EXPECT_EQ(duel.popupFrames, 0);
}

TEST_F(FramesTest, WinnerFrameShowsTheBannerAndTheTurnStays) {
    run.steps = {Keys("SRSS"), [] {
                     for (uint8_t& t : players[1].trophies) t = 1;
                     players[1].hasWon = 1;
                     currentPlayer = 1;
                 }};
    for (int i = 0; i < 3; ++i) run.steps.push_back(Snap());
    run.steps.push_back(Keys("S"));  // between the fourth and the fifth frame
    run.steps.push_back(Snap());
    run.steps.push_back(Snap());
    EXPECT_EQ(run.Run(), 0);
    ASSERT_EQ(frames.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const int figureFrame = (k + 1) % 4 / 2;  // animTick 1, 2, 3, 0, 1
        Frame expected = {Board()};
        Frame winner = RestingPlayer(1, 1, 200, 0, 582, 422, figureFrame);
        for (int i = 0; i < 8; ++i)
            winner.insert(winner.begin() + 6 + i, Cell(12 + i, 4, 16 * i, 232, 5, 16, 16));
        Append(expected, winner);
        Append(expected, {Cell(0, 1, 280, 145, 9, 240, 191), Cell(1, 1, 338, 196, 10, 132, 23),
                          Sprite(8, 373, 275, 1)});
        Append(expected, RestingPlayer(0, 0, 200, 0, 582, 422, figureFrame));
        Append(expected, EmptyPanels(2));
        Append(expected, DiceBand(6, 6));
        expected.push_back(Sprite(7, 135, 192, 5));
        EXPECT_EQ(frames[k], expected);
    }
    EXPECT_EQ(currentPlayer, 1);
    EXPECT_EQ(players[1].chosenDestination, -1) << "a winner's Space rolls nothing";
}

}  // namespace
