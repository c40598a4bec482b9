// The page's key table against the desktop's: a key gives the game the same
// virtual-key code in the browser as on the desktop.
#include "platform/web/web_keymap.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/sdl/sdl_keymap.h"
#include "platform/win32.h"

namespace {

// Walks the whole table by index and holds each row's key to what VirtualKeyFromScancode gives for
// the same row's usage, so the desktop mapping is the reference and a row fails if the two drift
// apart.
TEST(WebKeyMap, EveryRowGivesTheDesktopsCodeForThatKey) {
    int count = 0;
    const platform::web::KeyRow* rows = platform::web::KeyRows(&count);
    ASSERT_GT(count, 0);
    std::set<std::string> codes;
    for (int i = 0; i < count; ++i) {
        EXPECT_NE(rows[i].key, 0) << rows[i].code;
        EXPECT_EQ(rows[i].key, platform::VirtualKeyFromScancode(rows[i].usage)) << rows[i].code;
        // insert reports false in second when the code is already in the set, so a repeated row
        // fails here even if both copies carry the right key.
        EXPECT_TRUE(codes.insert(rows[i].code).second) << rows[i].code << " twice";
    }
}

TEST(WebKeyMap, HasTheGamesKeysAndNothingElse) {
    struct Case {
        const char* code;
        int key;
    } cases[] = {{"Escape", VK_ESCAPE},    {"F1", VK_F1},          {"Tab", VK_TAB},
                 {"Space", VK_SPACE},      {"ArrowLeft", VK_LEFT}, {"ArrowUp", VK_UP},
                 {"ArrowRight", VK_RIGHT}, {"ArrowDown", VK_DOWN}, {"ShiftLeft", VK_SHIFT},
                 {"ShiftRight", VK_SHIFT}, {"KeyC", 'C'}};
    for (const Case& c : cases) {
        const platform::web::KeyRow* row = platform::web::FindKeyRow(c.code);
        ASSERT_NE(row, nullptr) << c.code;
        EXPECT_EQ(row->key, c.key) << c.code;
    }
    // The lookup must match the whole name with its case: "escape" differs from "Escape" only in
    // case, and "KeyAB" begins like a letter key's name.
    for (const char* code : {"", "Unidentified", "Fn", "escape", "KeyAB"})
        EXPECT_EQ(platform::web::FindKeyRow(code), nullptr) << code;
    EXPECT_EQ(platform::web::FindKeyRow(nullptr), nullptr);
}

}  // namespace
