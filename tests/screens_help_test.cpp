// Paging through the help and what each page draws.
#include <gtest/gtest.h>

#include <vector>

#include "control/game_state.h"
#include "tests/screens_draw_calls.h"

namespace {

class HelpTest : public DrawLogTest {};

// HandleKey returns whether the help stays open, so Space on page 0 is the only row that gives
// false. Down on page 5 leads to 0 and Up on page 0 leads to 5.
TEST_F(HelpTest, KeysPageInARingAndOnlySpaceOnPageZeroCloses) {
    struct Case {
        int page, key;
        int pageAfter;
        bool open;
    };
    const Case cases[] = {
        {0, VK_SPACE, 0, false}, {1, VK_SPACE, 1, true},  {3, VK_SPACE, 3, true}, {5, VK_SPACE, 5, true},
        {0, VK_DOWN, 1, true},   {4, VK_DOWN, 5, true},   {5, VK_DOWN, 0, true},  {0, VK_UP, 5, true},
        {1, VK_UP, 0, true},     {5, VK_UP, 4, true},     {0, VK_LEFT, 0, true},  {0, VK_RIGHT, 0, true},
        {0, VK_SHIFT, 0, true},  {0, VK_RETURN, 0, true}, {0, 'A', 0, true},      {2, VK_LEFT, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " key " << c.key);
        HelpScreen help(&renderer);
        EXPECT_EQ(help.page, 0);
        help.page = c.page;
        EXPECT_EQ(help.HandleKey(c.key), c.open);
        EXPECT_EQ(help.page, c.pageAfter);
    }
    EXPECT_TRUE(TakeCalls().empty()) << "keys never draw";
}

// One screen goes through both loops: Up starts on the page 0 that Down came back to, and ends
// there again, where Space closes.
TEST_F(HelpTest, DownVisitsEveryPageAndComesBackToTheClosingPage) {
    HelpScreen help(&renderer);
    const int downs[6] = {1, 2, 3, 4, 5, 0};
    for (int expected : downs) {
        EXPECT_TRUE(help.HandleKey(VK_DOWN));
        EXPECT_EQ(help.page, expected);
    }
    const int ups[6] = {5, 4, 3, 2, 1, 0};
    for (int expected : ups) {
        EXPECT_TRUE(help.HandleKey(VK_UP));
        EXPECT_EQ(help.page, expected);
    }
    EXPECT_FALSE(help.HandleKey(VK_SPACE));
}

TEST_F(HelpTest, EachPageDrawsBackgroundPictureAndArrow) {
    struct Case {
        int page, surface, arrowY;
    };
    // Pages 1 to 5 use surfaces 14 to 18 and put the arrow 78 lower each time, from 25 to 337.
    // Page 0 follows neither pattern.
    const Case cases[] = {{0, 19, 428}, {1, 14, 25}, {2, 15, 103}, {3, 16, 181}, {4, 17, 259}, {5, 18, 337}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        HelpScreen help(&renderer);
        help.page = c.page;
        help.Draw();
        // The order is part of the check, because later calls paint over earlier ones. The picture
        // covers x from 100 to 640, and the arrow at 50 lies in the strip to its left.
        const std::vector<DrawCall> expected = {
            Cell(0, 1, 0, 0, 13, 640, 480),
            Cell(0, 1, 100, 0, c.surface, 540, 480),
            Sprite(3, 50, c.arrowY, 5),
        };
        EXPECT_EQ(TakeCalls(), expected);
        EXPECT_EQ(help.page, c.page);
    }
}

}  // namespace
