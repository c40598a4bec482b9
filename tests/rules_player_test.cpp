/*
 * Pins down the state a newly built player record starts in, and what its two clearing methods and
 * a copy do to it. The records are built directly with local dice and duel objects, and no turn is
 * played. Most comparisons go through ExpectSameFields, which does not look at the board, so the
 * board is probed separately through KindAt and SquareX.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "rules/dice.h"
#include "rules/player.h"
#include "rules_support.h"

namespace {

// A made-up address that serves for identity checks; dereferencing it would crash.
Renderer* const kRenderer = reinterpret_cast<Renderer*>(0x1000);  // never drawn through here

TEST(PlayerRecord, FreshPlayerStandsOnStartWithNothing) {
    Dice dice;
    BonusDuel duel;
    const Player p(2, 9, kRenderer, &dice, &duel);
    EXPECT_EQ(p.slot, 2);
    EXPECT_EQ(p.character, 9);
    EXPECT_EQ(p.form, 0);
    EXPECT_EQ(p.coins, 200);
    for (int item : p.items) EXPECT_EQ(item, 0);
    for (int t : p.trophies) EXPECT_EQ(t, 0);
    EXPECT_EQ(p.shielded, 0);
    EXPECT_EQ(p.warpMode, 0);
    EXPECT_EQ(p.extraTurn, 0);
    EXPECT_EQ(p.hasWon, 0);
    EXPECT_EQ(p.tokenWidth, 23);
    EXPECT_EQ(p.tokenHeight, 29);
    EXPECT_EQ(p.figureWidth, 16);
    EXPECT_EQ(p.figureHeight, 24);
    EXPECT_EQ(p.x, 582);
    EXPECT_EQ(p.y, 422);
    EXPECT_EQ(p.square, 0);
    EXPECT_EQ(p.walkFrame, 0);
    EXPECT_EQ(p.targetSquare, 0);
    for (int d : p.destinations) EXPECT_EQ(d, -1);
    EXPECT_EQ(p.chosenDestination, -1);
    for (int m : p.itemMenu) EXPECT_EQ(m, -1);
    EXPECT_EQ(p.itemCursor, -1);
    EXPECT_EQ(p.animTick, 0);
    EXPECT_EQ(p.blinkTick, 0);
    EXPECT_EQ(p.freeMove, 0);
    EXPECT_EQ(p.hopTimer, 0);
    EXPECT_EQ(p.renderer, kRenderer);
    EXPECT_EQ(p.dice, &dice);
    EXPECT_EQ(p.duel, &duel);
    EXPECT_EQ(p.board.KindAt(23), 23);
}

using rules_test::ExpectSameFields;

TEST(PlayerRecord, SlotIsTheOnlyDifference) {
    Dice dice;
    BonusDuel duel;
    // Fill the storage with different garbage first, so unset fields differ.
    alignas(Player) unsigned char first[sizeof(Player)];
    alignas(Player) unsigned char second[sizeof(Player)];
    // The two patterns must differ: with equal fill bytes, a field the constructor skips would
    // compare equal by accident.
    std::memset(first, 0xAB, sizeof first);
    std::memset(second, 0x5C, sizeof second);
    const Player* a = new (first) Player(0, 3, kRenderer, &dice, &duel);
    const Player* b = new (second) Player(3, 3, kRenderer, &dice, &duel);
    EXPECT_EQ(a->slot, 0);
    EXPECT_EQ(b->slot, 3);
    ExpectSameFields(*a, *b, false);
}

TEST(PlayerRecord, ClearingTouchesOnlyItsOwnFields) {
    Dice dice;
    BonusDuel duel;
    Player p(1, 2, nullptr, &dice, &duel);
    p.coins = 77;
    p.items[0] = 4;
    for (int i = 0; i < 13; ++i) p.destinations[i] = i;
    p.chosenDestination = 4;
    // The values 0 to 9 all differ from -1, so a destination clear that ran on into the menu would
    // show below.
    for (int i = 0; i < 10; ++i) p.itemMenu[i] = i;
    p.itemCursor = 3;

    Player before = p;
    p.ClearDestinations();
    for (int d : p.destinations) EXPECT_EQ(d, -1);
    EXPECT_EQ(p.chosenDestination, -1);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(p.itemMenu[i], i);
    EXPECT_EQ(p.itemCursor, 3);
    // A second clear must change nothing, so callers need not ask whether the list is already
    // empty.
    Player twice = p;
    twice.ClearDestinations();
    ExpectSameFields(p, twice);

    p.ClearItemMenu();
    for (int m : p.itemMenu) EXPECT_EQ(m, -1);
    EXPECT_EQ(p.itemCursor, -1);
    twice = p;
    twice.ClearItemMenu();
    ExpectSameFields(p, twice);

    // Everything else is as it was.
    for (int& d : before.destinations) d = -1;
    // The snapshot is edited by hand into the expected result, so a stray write to coins, items or
    // another compared field shows up as a difference.
    before.chosenDestination = -1;
    for (int& m : before.itemMenu) m = -1;
    before.itemCursor = -1;
    ExpectSameFields(p, before);
}

TEST(PlayerRecord, CopySharesTheDiceDuelAndRenderer) {
    Dice dice;
    BonusDuel duel;
    const Player p(1, 2, kRenderer, &dice, &duel);
    const Player copy = p;
    EXPECT_EQ(copy.dice, &dice);
    EXPECT_EQ(copy.duel, &duel);
    EXPECT_EQ(copy.renderer, kRenderer);
    EXPECT_EQ(copy.board.SquareX(20), 162);
}

}  // namespace
