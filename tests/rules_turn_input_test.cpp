/*
 * Drives a Player through its key handler and checks a turn up to the first step of the walk: the
 * cursor over destinations, the item menu, using items, doubles, free moves and warps. Each test
 * arranges the player, presses keys through HandleKey and reads the player's fields back. Dice
 * faces come from a tape, so they must be queued before the Space that rolls. The table-driven
 * tests call SetUp again for each row, so that no row inherits the items or the plan of the row
 * before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32.h"
#include "rules_support.h"

namespace {

using rules_test::Draws;
using rules_test::PlayerTest;
using rules_test::TakeSounds;

class TurnInputTest : public PlayerTest {
protected:
    // Queues both faces, then presses Space. It rolls only while no menu is open and nothing is
    // planned yet: otherwise the same key uses an item or confirms a destination.
    void Roll(int a, int b) {
        Faces({a, b});
        EXPECT_EQ(player.HandleKey(VK_SPACE), player.slot);
    }
    // Planned squares fill the array from the front and -1 marks the unused rest, so the first -1
    // ends the list. Square 0 is a real destination and must not end it.
    std::vector<int> UsedDestinations() const {
        std::vector<int> out;
        for (int d : player.destinations) {
            if (d == -1)
                break;
            out.push_back(d);
        }
        return out;
    }
    // Writes from entry 0 and leaves later entries as they were, so a list shorter than the
    // present inventory would keep the old tail.
    void GiveItems(std::initializer_list<int> codes) {
        int i = 0;
        for (int code : codes) player.items[i++] = code;
    }
};

// How a cursor example is set up.
enum class Setup { Roll, Warp, Menu };

struct CursorCase {
    const char* name;
    Setup setup;
    // Warp rows leave these at 0, because their destinations come from item 8 and not from a form
    // or dice.
    int form, square, a, b;  // Roll: form, square, the two dice; Menu: `a` items
    int start;               // the cursor placed here first
    std::vector<int> keys;
    std::vector<int> cursor;  // after each key
};

// The cursor runs in a ring over the planned squares. Form 4 on square 3 with 2 and 5 offers 10
// and 11, so Right goes to 11 and then back to 10. Form 5 on square 10 with a double 2 offers 14
// to 18, so Left on 14 lands on 18. From square 30 a double 6 counts to 42, which is square 2, and
// offers 2 to 14.
const CursorCase kCursorCases[] = {
    {"form 4 right twice", Setup::Roll, 4, 3, 2, 5, 10, {VK_RIGHT, VK_RIGHT}, {11, 10}},
    {"form 4 left on first", Setup::Roll, 4, 3, 2, 5, 10, {VK_LEFT}, {11}},
    {"free move left on first", Setup::Roll, 5, 10, 2, 2, 14, {VK_LEFT}, {18}},
    {"free move right round",
     Setup::Roll,
     5,
     10,
     2,
     2,
     14,
     {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT},
     {15, 16, 17, 18, 14}},
    {"thirteen destinations left on first", Setup::Roll, 3, 30, 6, 6, 2, {VK_LEFT}, {14}},
    {"thirteen destinations right on last", Setup::Roll, 3, 30, 6, 6, 14, {VK_RIGHT}, {2}},
    {"free move left from the middle",
     Setup::Roll,
     5,
     10,
     2,
     2,
     16,
     {VK_LEFT, VK_LEFT, VK_LEFT},
     {15, 14, 18}},
    {"single destination stays", Setup::Roll, 0, 0, 1, 3, 4, {VK_LEFT, VK_RIGHT}, {4, 4}},
    {"warp left on first", Setup::Warp, 0, 0, 0, 0, 2, {VK_LEFT}, {37}},
    {"warp right on last", Setup::Warp, 0, 0, 0, 0, 37, {VK_RIGHT}, {2}},
    {"warp walk right", Setup::Warp, 0, 0, 0, 0, 2, {VK_RIGHT, VK_RIGHT, VK_LEFT}, {7, 13, 7}},
    {"menu of three right round", Setup::Menu, 0, 0, 3, 0, 0, {VK_RIGHT, VK_RIGHT, VK_RIGHT}, {1, 2, 0}},
    {"menu of three left on first", Setup::Menu, 0, 0, 3, 0, 0, {VK_LEFT}, {2}},
    {"menu of ten left on first", Setup::Menu, 0, 0, 10, 0, 0, {VK_LEFT}, {9}},
    {"menu of ten right on last", Setup::Menu, 0, 0, 10, 0, 9, {VK_RIGHT}, {0}},
    {"menu of one", Setup::Menu, 0, 0, 1, 0, 0, {VK_LEFT, VK_RIGHT}, {0, 0}},
};

// The inner loop indexes both lists with the same counter, so a row needs at least as many cursor
// values as keys.
TEST_F(TurnInputTest, CursorExamples) {
    for (const CursorCase& c : kCursorCases) {
        SCOPED_TRACE(c.name);
        SetUp();
        switch (c.setup) {
            case Setup::Roll:
                player.form = c.form;
                StandOn(c.square);
                Roll(c.a, c.b);
                // Placing the cursor directly lets a row begin in the middle or at the end of the
                // list. The start is one of the squares just planned, such as 16 among 14 to 18.
                player.chosenDestination = c.start;
                break;
            case Setup::Warp:
                // Shift opens the menu on entry 0 and Space uses the item there, which plans the
                // warp squares without a roll.
                player.items[0] = 8;
                player.HandleKey(VK_SHIFT);
                player.HandleKey(VK_SPACE);
                player.chosenDestination = c.start;
                break;
            case Setup::Menu:
                // The remainder keeps the codes within 1 to 9, since 0 means an empty entry: the
                // tenth item, i = 9, gets code 1 again.
                for (int i = 0; i < c.a; ++i) player.items[i] = 1 + i % 9;
                player.HandleKey(VK_SHIFT);
                // Checked before the next line overwrites the cursor, which would otherwise hide a
                // menu that failed to open.
                ASSERT_EQ(player.itemCursor, 0);
                player.itemCursor = c.start;
                break;
        }
        for (size_t k = 0; k < c.keys.size(); ++k) {
            player.HandleKey(c.keys[k]);
            // Left and Right serve both cursors, and the open menu decides which of them moves.
            const int cursor = c.setup == Setup::Menu ? player.itemCursor : player.chosenDestination;
            EXPECT_EQ(cursor, c.cursor[k]) << "after key " << k;
        }
    }
}

TEST_F(TurnInputTest, CursorKeysBeforeTheRollChangeNothing) {
    for (int key : {VK_LEFT, VK_RIGHT, VK_LEFT, VK_UP, VK_DOWN}) {
        player.HandleKey(key);
        EXPECT_EQ(player.chosenDestination, -1);
        for (int d : player.destinations) EXPECT_EQ(d, -1);
        EXPECT_EQ(player.itemCursor, -1);
    }
}

TEST_F(TurnInputTest, OtherKeysDoNothingAndEveryKeyReturnsTheSlot) {
    // Slot 3 and character 1 differ, so a returned 3 can only be the slot.
    player = Player(3, 1, nullptr, &dice, &duel);
    GiveItems({2});
    const Player before = player;
    for (int key : {VK_UP, VK_DOWN, int{'A'}, VK_RETURN, VK_ESCAPE, VK_F1, VK_TAB, 0}) {
        EXPECT_EQ(player.HandleKey(key), 3);
    }
    rules_test::ExpectSameFields(player, before);
    // The keys that do act must return the slot too: opening the menu, moving within its single
    // entry and closing it.
    EXPECT_EQ(player.HandleKey(VK_SHIFT), 3);
    EXPECT_EQ(player.HandleKey(VK_RIGHT), 3);
    EXPECT_EQ(player.HandleKey(VK_SHIFT), 3);
}

TEST_F(TurnInputTest, ShiftOpensOnlyBeforeTheRollWithItems) {
    player.HandleKey(VK_SHIFT);
    EXPECT_EQ(player.itemCursor, -1) << "empty inventory";

    GiveItems({5, 9, 2});
    player.HandleKey(VK_SHIFT);
    EXPECT_EQ(player.itemCursor, 0);
    // The menu holds inventory indices, not item codes: three items give 0, 1, 2 and -1 for the
    // rest.
    const int menu[10] = {0, 1, 2, -1, -1, -1, -1, -1, -1, -1};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(player.itemMenu[i], menu[i]) << i;

    // Leaves entry 0 first, so that closing is tried from a moved cursor and must still keep all
    // three items.
    player.HandleKey(VK_RIGHT);
    player.HandleKey(VK_SHIFT);
    EXPECT_EQ(player.itemCursor, -1) << "second Shift closes";
    for (int m : player.itemMenu) EXPECT_EQ(m, -1);
    EXPECT_EQ(player.items[0], 5);
    EXPECT_EQ(player.items[1], 9);
    EXPECT_EQ(player.items[2], 2);

    // The three items are still held here, so it is the roll and not an empty inventory that keeps
    // the menu shut.
    Roll(1, 2);
    player.HandleKey(VK_SHIFT);
    EXPECT_EQ(player.itemCursor, -1) << "after the roll";
    EXPECT_EQ(player.form, 0);
}

// The cursor is the index of the item used, and `after` lists only the occupied front of the
// inventory.
struct UseCase {
    std::vector<int> items;
    int cursor;
    std::vector<int> after;
    int form, shielded;
};

// Codes 1 to 4 set the form of that number, 7 sets form 3 and 9 raises the shield. In the full
// inventory, cursor 9 uses the 7 at the end and nothing has to shift, while cursor 0 uses the
// first 9 and the other nine items move up by one.
const UseCase kUseCases[] = {
    {{4}, 0, {}, 4, 0},
    {{1, 2, 3}, 0, {2, 3}, 1, 0},
    {{1, 2, 3}, 1, {1, 3}, 2, 0},
    {{1, 2, 3}, 2, {1, 2}, 3, 0},
    {{9, 9, 5, 6, 1, 2, 3, 4, 8, 7}, 9, {9, 9, 5, 6, 1, 2, 3, 4, 8}, 3, 0},
    {{9, 9, 5, 6, 1, 2, 3, 4, 8, 7}, 0, {9, 5, 6, 1, 2, 3, 4, 8, 7}, 0, 1},
    {{3, 6, 9, 1}, 2, {3, 6, 1}, 0, 1},
};

TEST_F(TurnInputTest, UsingAnItemKeepsTheInventoryPacked) {
    for (const UseCase& c : kUseCases) {
        SetUp();
        int i = 0;
        for (int code : c.items) player.items[i++] = code;
        player.HandleKey(VK_SHIFT);
        for (int k = 0; k < c.cursor; ++k) player.HandleKey(VK_RIGHT);
        ASSERT_EQ(player.itemCursor, c.cursor);
        player.HandleKey(VK_SPACE);
        SCOPED_TRACE(testing::Message() << "cursor " << c.cursor << " of " << c.items.size());
        // Compares all ten entries, so a copy of the last item left behind by the shift would show
        // up.
        for (int k = 0; k < 10; ++k) {
            const int expected = k < static_cast<int>(c.after.size()) ? c.after[k] : 0;
            EXPECT_EQ(player.items[k], expected) << "entry " << k;
        }
        EXPECT_EQ(player.form, c.form);
        EXPECT_EQ(player.shielded, c.shielded);
        EXPECT_EQ(player.itemCursor, -1);
        for (int m : player.itemMenu) EXPECT_EQ(m, -1);
        EXPECT_EQ(player.chosenDestination, -1) << "using an item does not roll";
        EXPECT_TRUE(TakeSounds().empty()) << "items play nothing of their own";
    }
}

TEST_F(TurnInputTest, UsingTheOnlyItemLeavesShiftWithNothingToOpen) {
    GiveItems({6});
    player.HandleKey(VK_SHIFT);
    player.HandleKey(VK_SPACE);
    EXPECT_EQ(player.items[0], 0);
    player.HandleKey(VK_SHIFT);
    EXPECT_EQ(player.itemCursor, -1);
}

// The inventory closes up after each use, so the same two keys reach 9, then 2, then 6 without
// moving the cursor. The later form replaces the earlier one, and the shield stays.
TEST_F(TurnInputTest, SeveralItemsOneAfterAnother) {
    GiveItems({9, 2, 6});
    for (int i = 0; i < 3; ++i) {
        player.HandleKey(VK_SHIFT);
        player.HandleKey(VK_SPACE);
    }
    EXPECT_EQ(player.shielded, 1);
    EXPECT_EQ(player.form, 6);
    EXPECT_EQ(player.items[0], 0);
}

struct DoubleCase {
    int form, face;
    int extraTurn, freeMove;
    int destinations;  // how many are offered
};

// On square 0 with a double: forms 3 and 5 walk freely, the others roll again.
const DoubleCase kDoubles[] = {
    {0, 1, 1, 0, 1}, {1, 2, 1, 0, 1}, {2, 6, 1, 0, 1}, {3, 2, 0, 1, 5},
    {4, 3, 1, 0, 2}, {5, 4, 0, 1, 9}, {6, 5, 1, 0, 1}, {3, 6, 0, 1, 13},
};

TEST_F(TurnInputTest, ADoubleInEachForm) {
    for (const DoubleCase& c : kDoubles) {
        SetUp();
        SCOPED_TRACE(testing::Message() << "form " << c.form << " double " << c.face);
        player.form = c.form;
        Roll(c.face, c.face);
        EXPECT_EQ(player.extraTurn, c.extraTurn);
        EXPECT_EQ(player.freeMove, c.freeMove);
        std::vector<int> expected;
        // From square 0 the offer starts at the dice total and runs on square by square: a double
        // 2 in form 3 gives 4 to 8, a double 3 in form 4 gives 6 and 7.
        for (int i = 0; i < c.destinations; ++i) expected.push_back(2 * c.face + i);
        EXPECT_EQ(UsedDestinations(), expected);
        EXPECT_EQ(player.chosenDestination, 2 * c.face);
        EXPECT_EQ(dice.values[1], c.face);
        EXPECT_EQ(dice.values[2], c.face);
        EXPECT_EQ(dice.values[0], 6) << "movement dice only";
    }
}

TEST_F(TurnInputTest, NoDoubleNoFlags) {
    for (int form = 0; form <= 6; ++form) {
        SetUp();
        player.form = form;
        // 35 + 7 = 42 passes the last square, 39, and comes out at 2. Form 4 adds the square after
        // it. Forms 3 and 5 get a single square here, because walking freely needs the double.
        StandOn(35);
        Roll(3, 4);
        EXPECT_EQ(player.extraTurn, 0);
        EXPECT_EQ(player.freeMove, 0);
        std::vector<int> expected = {2};
        if (form == 4)
            expected.push_back(3);
        EXPECT_EQ(UsedDestinations(), expected) << "form " << form;
        EXPECT_EQ(player.targetSquare, 35) << "the roll alone does not move";
    }
}

TEST_F(TurnInputTest, FreeMoveWrapsRoundTheBoard) {
    player.form = 5;
    StandOn(33);
    Roll(3, 3);
    // 33 + 6 = 39 is the first square, and the six after it continue from 0: one square more than
    // the dice total, with 0 in the middle of the list.
    EXPECT_EQ(UsedDestinations(), (std::vector<int>{39, 0, 1, 2, 3, 4, 5}));
}

// Using item 7 moves the 4 into entry 0, where the second Shift and Space find it. Form 4 then
// offers its pair, 5 and 6, and not a free run from 5 onwards.
TEST_F(TurnInputTest, ItemSevenThenFormFourOffersTwoSquares) {
    GiveItems({7, 4});
    player.HandleKey(VK_SHIFT);
    player.HandleKey(VK_SPACE);
    EXPECT_EQ(player.form, 3);
    EXPECT_EQ(player.freeMove, 1);
    player.HandleKey(VK_SHIFT);
    player.HandleKey(VK_SPACE);
    EXPECT_EQ(player.form, 4);
    StandOn(0);
    Roll(2, 3);
    EXPECT_EQ(UsedDestinations(), (std::vector<int>{5, 6}));
}

TEST_F(TurnInputTest, ItemSevenGivesAFreeMoveWithoutADouble) {
    GiveItems({7});
    player.HandleKey(VK_SHIFT);
    player.HandleKey(VK_SPACE);
    Roll(1, 3);
    // The total of 4 gives five squares, just as a double 2 would in form 3.
    EXPECT_EQ(UsedDestinations(), (std::vector<int>{4, 5, 6, 7, 8}));
    EXPECT_EQ(player.extraTurn, 0);
}

// The free move from item 7 outlasts the change to form 1, so this double brings both the extra
// turn and the longer choice.
TEST_F(TurnInputTest, ItemSevenThenALowFormDoubleStillRollsAgain) {
    GiveItems({7, 1});
    player.HandleKey(VK_SHIFT);
    player.HandleKey(VK_SPACE);
    player.HandleKey(VK_SHIFT);
    player.HandleKey(VK_SPACE);
    ASSERT_EQ(player.form, 1);
    Roll(2, 2);
    EXPECT_EQ(player.extraTurn, 1);
    EXPECT_EQ(UsedDestinations(), (std::vector<int>{4, 5, 6, 7, 8}));
}

// A double 1 in form 5 offers 2, 3 and 4. Space sets the target but does not lock it: until Step
// starts the walk, the cursor can still move and another Space replaces the target.
TEST_F(TurnInputTest, SpaceConfirmsAndCanRetargetBeforeTheFirstStep) {
    player.form = 5;
    Roll(1, 1);
    EXPECT_EQ(player.targetSquare, 0);
    player.HandleKey(VK_SPACE);
    EXPECT_EQ(player.targetSquare, 2);
    player.HandleKey(VK_RIGHT);
    player.HandleKey(VK_RIGHT);
    player.HandleKey(VK_SPACE);
    EXPECT_EQ(player.targetSquare, 4);
    player.Step();
    ASSERT_NE(player.walkFrame, 0);
    player.HandleKey(VK_RIGHT);
    EXPECT_EQ(player.chosenDestination, 4) << "the cursor is fixed once the token walks";
    player.HandleKey(VK_SPACE);
    EXPECT_EQ(player.targetSquare, 4);
    player.HandleKey(VK_SHIFT);
    EXPECT_EQ(player.itemCursor, -1);
}

TEST_F(TurnInputTest, EverySpaceInWarpModePlaysTheWarpCue) {
    GiveItems({8});
    player.HandleKey(VK_SHIFT);
    player.HandleKey(VK_SPACE);
    EXPECT_TRUE(TakeSounds().empty()) << "the item itself is silent";
    EXPECT_EQ(UsedDestinations(), (std::vector<int>{2, 7, 13, 17, 22, 27, 32, 37}));
    EXPECT_EQ(player.chosenDestination, 2);
    EXPECT_EQ(player.warpMode, 1);

    // The warp squares count as a plan, so the menu stays shut just as it does after a roll.
    player.HandleKey(VK_SHIFT);
    EXPECT_EQ(player.itemCursor, -1) << "Shift no longer opens the menu";
    player.HandleKey(VK_RIGHT);
    player.HandleKey(VK_SPACE);
    EXPECT_EQ(TakeSounds(), (std::vector<std::string>{"cue WarpCue"}));
    EXPECT_EQ(player.targetSquare, 7);
    player.HandleKey(VK_RIGHT);
    player.HandleKey(VK_SPACE);
    // TakeSounds empties the record, so this sees only the cue of the second Space.
    EXPECT_EQ(TakeSounds(), (std::vector<std::string>{"cue WarpCue"}));
    EXPECT_EQ(player.targetSquare, 13);
    player.HandleKey(VK_LEFT);
    EXPECT_TRUE(TakeSounds().empty()) << "only Space warps";
}

TEST_F(TurnInputTest, AWinnerIgnoresEveryKey) {
    player = Player(2, 6, nullptr, &dice, &duel);
    player.hasWon = 1;
    GiveItems({3});
    Faces({2, 3});
    // Copied after the items and faces are set, so that any difference later can only come from
    // the keys.
    const Player before = player;
    for (int key : {VK_SPACE, VK_SHIFT, VK_LEFT, VK_RIGHT, VK_SPACE}) EXPECT_EQ(player.HandleKey(key), 2);
    rules_test::ExpectSameFields(player, before);
    EXPECT_EQ(TapeSize(), 2) << "no dice rolled";
}

TEST_F(TurnInputTest, RollTakesExactlyTwoDice) {
    // Must exist before the roll, since it counts the draws made from here on.
    Draws draws;
    Roll(4, 5);
    EXPECT_EQ(draws.count, 2);
    EXPECT_EQ(dice.values[1], 4);
    EXPECT_EQ(dice.values[2], 5);
}

}  // namespace
