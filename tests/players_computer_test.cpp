// Computer players: what they choose, how their keys reach the game, and
// whole games played by them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/frame_keys.h"
#include "control/game_state.h"
#include "platform/headless/headless.h"
#include "players/computer_player.h"
#include "players/planner.h"
#include "rules/random.h"
#include "rules/random/tape.h"
#include "tests/key_letters.h"
#include "tests/screens_draw_calls.h"
#include "tools/sim/versus.h"

namespace {

// Checks the computer players from single decisions up to whole games. The planner tests build a
// Player by hand, ask for one choice and compare it with the expected answer, while an observer
// counts random values. The turn tests send keys through the window procedure or DispatchKey and
// read the result from global game state such as players, computerSeats and helpOpen. Because that
// state outlives a test, those tests reset it before and after. The game tests run versus::Play
// and then go through the keys it recorded, and the last test compares logged draw calls.
Player Fresh() {
    return Player(0, 0, &renderer, &dice, &duel);
}

// Offers the squares as the player's possible destinations. Clearing comes first so that no older
// entry remains behind a shorter list. The first square becomes the current choice, so the list
// must not be empty.
void Plan(Player& p, std::vector<int> squares, bool warp = false) {
    p.ClearDestinations();
    for (size_t i = 0; i < squares.size(); ++i) p.destinations[i] = squares[i];
    p.chosenDestination = squares[0];
    p.warpMode = warp;
}

// Counts the generator's values while alive: the planner must draw none.
struct NoDraws {
    int count = 0;
    // Static because the observer is a plain function; the object comes back through the user
    // pointer. That pointer is this object's own address, so the destructor has to unregister it
    // before the address goes stale.
    static void Seen(int, void* user) { ++static_cast<NoDraws*>(user)->count; }
    NoDraws() { SetRandomObserver(&NoDraws::Seen, this); }
    ~NoDraws() { SetRandomObserver(nullptr, nullptr); }
};

TEST(ComputerPlanner, TakesThePlainlyBestDestination) {
    struct Case {
        const char* what;
        int square, form;
        bool freeMove, shielded, warp;
        std::vector<int> destinations;
        int heldTrophy;  // -1 for none
        int best;
    };
    const std::vector<Case> cases = {
        {"form 4 wins trophy 2 on square 14 for sure", 6, 4, false, false, false, {13, 14}, -1, 14},
        {"an item square rather than the hazard", 23, 4, false, false, false, {30, 31}, -1, 30},
        {"form 3 wins trophy 3 on square 19 among a free move's squares",
         13,
         3,
         true,
         false,
         false,
         {19, 20, 21, 22, 23, 24, 25},
         -1,
         19},
        {"with the shield, the one trophy square among the free move's",
         10,
         3,
         true,
         true,
         false,
         {14, 15, 16, 17, 18},
         -1,
         14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player p = Fresh();
        p.square = p.targetSquare = c.square;
        p.form = c.form;
        p.freeMove = c.freeMove;
        p.shielded = c.shielded;
        if (c.heldTrophy >= 0)
            p.trophies[c.heldTrophy] = 1;
        Plan(p, c.destinations, c.warp);
        // Created after the player is set up, so values drawn during the setup do not count
        // against the planner.
        NoDraws draws;
        // Three different salts must give the same square: the salt may not overturn a choice that
        // is clearly best.
        for (uint32_t salt : {0u, 1u, 77u}) EXPECT_EQ(computer::ChooseDestination(p, salt), c.best);
        EXPECT_EQ(draws.count, 0);
    }
}

// A jump to its own square would never start: the warp must go elsewhere.
TEST(ComputerPlanner, NeverWarpsToItsOwnSquare) {
    // Each warp square takes a turn as the player's own, and stays in the list offered. With own =
    // 2 it is also the choice Plan sets beforehand, so a planner that kept that choice would fail.
    for (int own : {2, 7, 13, 17, 22, 27, 32, 37}) {
        Player p = Fresh();
        p.square = p.targetSquare = own;
        Plan(p, {2, 7, 13, 17, 22, 27, 32, 37}, true);
        // Any of the other seven squares will do, so the test asks for inequality and tries
        // several salts.
        for (uint32_t salt = 0; salt < 8; ++salt) EXPECT_NE(computer::ChooseDestination(p, salt), own);
    }
}

TEST(ComputerPlanner, UsesTheItemThatPlainlyHelps) {
    struct Case {
        const char* what;
        int square, form, coins;
        std::vector<int> items;
        // Bit t stands for trophy t. 0xBF is 1011 1111 in binary, so trophy 6 is the one still
        // missing.
        int trophiesHeld;  // bits
        bool shielded;
        // An index into items, not an item number: with items {2, 4} the expected 1 means item 4.
        int entry;  // the inventory entry to use, -1 to roll
    };
    // In the first two cases square 7 plus seven is 14, the square where form 4 wins trophy 2 in
    // the destination test above. The last two cases hold an item that would change nothing, so
    // the answer is to roll.
    const std::vector<Case> cases = {
        {"form 4 for trophy 2, seven squares ahead", 7, 0, 200, {4}, 0, false, 0},
        {"form 4 rather than form 2 for the next roll", 7, 0, 200, {2, 4}, 0, false, 1},
        {"the shield for the last trophy, which no form wins", 27, 1, 200, {9}, 0xBF, false, 0},
        {"the form it has already", 3, 2, 200, {2}, 0, false, -1},
        {"a second shield adds nothing", 27, 1, 200, {9}, 0xBF, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player p = Fresh();
        p.square = p.targetSquare = c.square;
        p.form = c.form;
        p.coins = c.coins;
        p.shielded = c.shielded;
        for (size_t i = 0; i < c.items.size(); ++i) p.items[i] = c.items[i];
        for (int t = 0; t < 8; ++t) p.trophies[t] = (c.trophiesHeld >> t) & 1;
        NoDraws draws;
        EXPECT_EQ(computer::ChooseItem(p), c.entry);
        EXPECT_EQ(draws.count, 0);
    }
}

TEST(ComputerPlanner, AllTrophiesOutweighEverything) {
    computer::Seat rich, won;
    // Seven trophies with a shield, many coins and a full inventory must still be worth less than
    // eight trophies with nothing else. Just the order of the values is tested, not their
    // distance.
    rich.trophies = 0x7F;
    rich.shielded = true;
    rich.coins = 5000;
    for (int& item : rich.items) item = 9;
    won.trophies = 0xFF;
    won.coins = 0;
    EXPECT_GT(computer::Worth(won), computer::Worth(rich));
    EXPECT_GT(computer::Worth(rich), computer::Worth(computer::Seat()));
}

// Keys at the window procedure while seat 0 is the computer's and seat 1 a person's.
class ComputerTurnTest : public ::testing::Test {
protected:
    // The window class has to be registered before the window is created. The seats and the end of
    // the selection are set after NewGame, so they hold whatever NewGame itself writes.
    void SetUp() override {
        headless::Reset();
        ResetGameState();
        RegisterWindowClass(GetModuleHandleA(nullptr));
        CreateMainWindow(GetModuleHandleA(nullptr));
        NewGame();
        playerCount = 2;
        selecting = 0;
        computerSeats[0] = 1;
    }
    void TearDown() override {
        ResetGameState();
        headless::Reset();
    }
    // Calls the window procedure directly instead of queueing a message, so the key has taken
    // effect when this returns.
    static void Keyboard(int key) { WindowProc(mainWindow, WM_KEYDOWN, static_cast<WPARAM>(key), 1); }
    // Removes at most one message, and is true if that one is WM_QUIT. A call therefore changes
    // the queue: a quit that has been seen once is gone.
    static bool QuitPosted() {
        MSG m;
        return PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE) && m.message == WM_QUIT;
    }
};

TEST_F(ComputerTurnTest, TheKeyboardWaitsButEscapeF1AndTabAct) {
    // 0x43 is the C key, which has no VK_ name of its own.
    for (int key : {VK_SPACE, VK_SHIFT, VK_LEFT, VK_RIGHT, 0x43}) Keyboard(key);
    EXPECT_EQ(players[0].chosenDestination, -1) << "no roll from the keyboard on the computer's turn";
    // The same key code as before, now marked as coming from the seat: the source alone decides
    // whether it acts.
    DispatchKey(VK_SPACE, KeyFrom::Seat);
    EXPECT_GE(players[0].chosenDestination, 0) << "the computer's Space rolls";
    // The source must be back to the keyboard once the key is handled, or a later press by a
    // person would pass for the computer's.
    EXPECT_EQ(DispatchingFrom(), KeyFrom::Keyboard);

    Keyboard(VK_F1);
    EXPECT_EQ(helpOpen, 1);
    Keyboard(VK_DOWN);
    EXPECT_EQ(helpScreen.page, 1) << "the help pages keep their keys";
    // Asked before Escape is pressed, so the quit found afterwards can be put down to Escape.
    EXPECT_FALSE(QuitPosted());
    Keyboard(VK_ESCAPE);
    EXPECT_TRUE(QuitPosted());
}

TEST_F(ComputerTurnTest, APersonsTurnTakesTheKeyboard) {
    currentPlayer = 1;
    Keyboard(VK_SPACE);
    EXPECT_GE(players[1].chosenDestination, 0);
    EXPECT_EQ(computer::NextComputerKey(), 0) << "the computer presses nothing on a person's turn";
}

TEST_F(ComputerTurnTest, PressesAtAPersonsPaceAndWaitsForTheHelp) {
    computer::ResetComputerPlayers();
    // Each call counts as one frame. The first kKeyGap - 1 calls return 0, meaning no key, and the
    // next one returns Space; a gap of 3 would give 0, 0, Space.
    for (int i = 1; i < computer::kKeyGap; ++i) EXPECT_EQ(computer::NextComputerKey(), 0) << "frame " << i;
    EXPECT_EQ(computer::NextComputerKey(), VK_SPACE);
    helpOpen = 1;
    // Three full gaps go by, so a key that was merely late would still show up.
    for (int i = 0; i < 3 * computer::kKeyGap; ++i) EXPECT_EQ(computer::NextComputerKey(), 0);
}

TEST(ComputerSelection, CTakesTheFigureForTheComputer) {
    struct Case {
        const char* keys;
        int playerCount;
        int computer[4];
    };
    // In "SRCLC" the first figure goes to a person and the next to the computer; L goes back to
    // the first, and picking it again ends the selection with two players. That last C claims no
    // seat, hence {0, 1, 0, 0}. A player count of 0 means the selection has not ended.
    const Case cases[] = {
        {"CRSRCRS", 4, {1, 0, 1, 0}}, {"SRCRCL", 0, {0, 1, 1, 0}},  // three picks: still choosing
        {"SRCLC", 2, {0, 1, 0, 0}},                                 // a repeat by C ends it as by Space
        {"CS", 1, {1, 0, 0, 0}},      {"SRCRCLLS", 3, {0, 1, 1, 0}}, {"SRSRS", 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        headless::Reset();
        ResetGameState();
        for (const char* k = c.keys; *k; ++k) HandleSelectionKey(KeyOfLetter(*k));
        EXPECT_EQ(playerCount, c.playerCount);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(computerSeats[i], c.computer[i]) << "seat " << i;
        // The repeat that ends the selection counts too: "SRCLC" makes three picks for two
        // players.
        int pickKeys = 0;
        for (const char* k = c.keys; *k; ++k) pickKeys += *k == 'S' || *k == 'C';
        EXPECT_EQ(characterSelect.picksMade, pickKeys) << "C counts as a pick";
    }
    ResetGameState();
    headless::Reset();
}

// The keys a computer seat may use in play. Escape and F1 are left out, so a seat that pressed
// either would fail the game test.
bool PersonCouldPress(int key) {
    return key == VK_SPACE || key == VK_LEFT || key == VK_RIGHT || key == VK_SHIFT;
}

// Four computer players play a whole game headless; every frame is checked.
TEST(ComputerGames, FourComputerPlayersFinishAGame) {
    versus::Options o;
    o.seats = 4;
    for (bool& c : o.computer) c = true;
    o.seed = 2026;
    o.computerSeed = 5;
    const versus::Outcome out = versus::Play(o, true);
    ASSERT_FALSE(out.broken) << out.violation;
    ASSERT_TRUE(out.finished);
    ASSERT_GE(out.winner, 0);
    ASSERT_FALSE(out.keys.empty());
    // Far enough back that the first seat key passes the gap check even at frame 0.
    long long lastSeatKey = -1000;
    int seatKeys = 0;
    for (const versus::Key& k : out.keys) {
        if (k.player < 0) {
            EXPECT_FALSE(k.fromSeat) << "the selection is the people's";
            continue;
        }
        if (!k.fromSeat) {
            EXPECT_EQ(k.key, VK_ESCAPE) << "only the Escape that ends the run comes from outside";
            continue;
        }
        ++seatKeys;
        EXPECT_TRUE(PersonCouldPress(k.key)) << "key " << k.key;
        // The last frame is shared by all seats, so the gap also holds when the turn passes from
        // one computer to the next.
        EXPECT_GE(k.frame - lastSeatKey, computer::kKeyGap) << "key " << k.key << " at frame " << k.frame;
        lastSeatKey = k.frame;
    }
    // Keeps the checks in the loop from passing on a record with hardly any seat keys in it.
    EXPECT_GT(seatKeys, 100);

    // The same dice and the same seed give the same keys.
    const versus::Outcome again = versus::Play(o, true);
    // Stops the test on a difference in length, since the loop below uses one index for both
    // records.
    ASSERT_EQ(again.keys.size(), out.keys.size());
    for (size_t i = 0; i < out.keys.size(); ++i) {
        EXPECT_EQ(again.keys[i].key, out.keys[i].key) << i;
        EXPECT_EQ(again.keys[i].frame, out.keys[i].frame) << i;
    }
    EXPECT_EQ(again.winner, out.winner);
}

// One person (the plain player here) and three computers: a whole game.
TEST(ComputerGames, APersonAndThreeComputers) {
    versus::Options o;
    o.seats = 4;
    o.computer[0] = false;
    o.computer[1] = o.computer[2] = o.computer[3] = true;
    o.seed = 99;
    const versus::Outcome out = versus::Play(o, true);
    ASSERT_FALSE(out.broken) << out.violation;
    ASSERT_TRUE(out.finished);
    int personKeys = 0;
    for (const versus::Key& k : out.keys) {
        // Selection keys have a negative player and seat 0 is the person's, so neither is held to
        // this; Escape may come from outside.
        if (k.player > 0 && k.key != VK_ESCAPE) {
            EXPECT_TRUE(k.fromSeat) << "seat " << k.player << " is the computer's";
        }
        if (k.player == 0 && !k.fromSeat)
            ++personKeys;
    }
    EXPECT_GT(personKeys, 10) << "the person's Space reached the game on the person's turns";
}

}  // namespace

namespace {

class ComputerMarkTest : public DrawLogTest {
protected:
    // The seat marks are global and would otherwise add the extra call to panels drawn by later
    // tests.
    void TearDown() override {
        for (uint8_t& seat : computerSeats) seat = 0;
        DrawLogTest::TearDown();
    }
};

// A computer's panel draws the same calls as a person's, and its mark after
// the panel background: icon cell 9, beside the name at the coin row's end.
TEST_F(ComputerMarkTest, OneMoreCallOnlyForAComputersPanel) {
    for (int slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        Player person(slot, 6, &renderer, &dice, &duel);
        // A copy, so the two panels can differ only through the seat's entry in computerSeats.
        Player computer = person;
        person.Draw();
        // Taken before the second panel is drawn, so that each list holds the calls of one panel.
        std::vector<DrawCall> expected = TakeCalls();
        computerSeats[slot] = 1;
        computer.Draw();
        computerSeats[slot] = 0;
        // Panels are 96 pixels high and slot 0 starts one panel down: slot 0 gives 96 and slot 3
        // gives 384, which puts the mark at y 120 and 408.
        const int top = 96 * (slot + 1);
        // Position 1 is right after the first call, the background; drawn any earlier, the mark
        // would be covered by it.
        expected.insert(expected.begin() + 1, Cell(9, 4, 140, top + 24, 5, 16, 16));
        EXPECT_EQ(TakeCalls(), expected);
    }
}

}  // namespace
