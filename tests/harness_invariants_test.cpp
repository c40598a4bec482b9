// The invariants the simulator and the fuzz target check after every frame:
// a sound record passes, and each way a record can be broken is caught.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "control/game_state.h"
#include "platform/headless/headless.h"
#include "platform/mmsystem.h"
#include "sound/sounds.h"
#include "tools/harness/invariants.h"

namespace {

using harness::AnchorX;
using harness::CheckPlayer;
using harness::Violation;

// The anchors worked out independently must be those of the board.
TEST(Invariants, AnchorsAreTheBoardsPositions) {
    // Forty squares, numbered 0 to 39, are compared one by one. Agreement alone would not show an
    // error common to both calculations, so three positions are also pinned as plain numbers
    // below.
    Board board;
    for (int s = 0; s < 40; ++s) {
        EXPECT_EQ(harness::AnchorX(s), board.SquareX(s)) << "square " << s;
        EXPECT_EQ(harness::AnchorY(s), board.SquareY(s)) << "square " << s;
    }
    // Square 20 gives the left column's x, 30 the top row's y, and 39 a y of 382, 40 pixels above
    // the 422 that a token has on square 0.
    EXPECT_EQ(harness::AnchorX(20), 162);
    EXPECT_EQ(harness::AnchorY(30), 2);
    EXPECT_EQ(harness::AnchorY(39), 382);
}

// One way to break a rule. Player cases change the record handed to `mutate`; game-wide cases
// ignore it and change the globals instead. `message` is searched for as a substring, so it need
// only hold the part that tells this report from the others.
struct Breakage {
    const char* what;
    std::function<void(Player&)> mutate;
    const char* message;  // a part of the report
};

// A new record in slot 2 with character 7, at rest on square 0 at (582, 422). The slot is why
// reports on it must begin with "player 2: ".
Player Fresh() {
    return Player(2, 7, &renderer, &dice, &duel);
}

// Shared by the tests of a lone record, of the whole game and of quiet frames. Each entry assumes
// a record that is sound beforehand and breaks one rule, setting further fields where a different
// rule would otherwise be reported. The list is static, so the returned reference stays valid.
const std::vector<Breakage>& PlayerBreakages() {
    static const std::vector<Breakage> cases = {
        {"form too high", [](Player& p) { p.form = 7; }, "form 7 outside 0..6"},
        {"negative form", [](Player& p) { p.form = -1; }, "form -1"},
        {"coins below zero", [](Player& p) { p.coins = -1; }, "coins -1 below 0"},
        {"item code 10", [](Player& p) { p.items[0] = 10; }, "items[0] = 10 is no item code"},
        {"gap in the items", [](Player& p) { p.items[1] = 3; }, "items not packed: items[1] = 3"},
        {"trophy flag 2", [](Player& p) { p.trophies[3] = 2; }, "trophies[3] = 2"},
        {"shield flag 2", [](Player& p) { p.shielded = 2; }, "shielded = 2"},
        {"extraTurn 2", [](Player& p) { p.extraTurn = 2; }, "extraTurn = 2"},
        {"won without trophies", [](Player& p) { p.hasWon = 1; }, "hasWon 1 but not all"},
        {"all trophies, not won",
         [](Player& p) {
             // hasWon stays 0, the reverse of the case above: the flag and the full set of
             // trophies must agree in both directions.
             for (auto& t : p.trophies) t = 1;
         },
         "hasWon 0 but all"},
        {"square 40", [](Player& p) { p.square = 40; }, "square 40 outside 0..39"},
        {"target -1", [](Player& p) { p.targetSquare = -1; }, "targetSquare -1"},
        {"walk frame 6", [](Player& p) { p.walkFrame = 6; }, "walkFrame 6"},
        {"hop timer 3", [](Player& p) { p.hopTimer = 3; }, "hopTimer 3"},
        {"token off its anchor at rest", [](Player& p) { p.x -= 5; }, "at rest on square 0 at (577, 422)"},
        {"token off the grid", [](Player& p) { p.x -= 1; }, "off the board's 5-pixel grid"},
        {"token outside the ring", [](Player& p) { p.y = 427; }, "off the board's 5-pixel grid"},
        {"destination repeated",
         [](Player& p) {
             // The choice is set to 5 as well, so it is on the list and the repeat is the only
             // thing wrong.
             p.destinations[0] = p.destinations[1] = 5;
             p.chosenDestination = 5;
         },
         "destination 5 listed twice"},
        {"destination after the end",
         [](Player& p) {
             // Entry 1 keeps the -1 of a fresh record. The list therefore ends after the 5, and
             // the 6 in entry 2 lies beyond that end.
             p.destinations[0] = 5;
             p.destinations[2] = 6;
             p.chosenDestination = 5;
         },
         "destinations[2] = 6 after the -1"},
        {"destination 40",
         [](Player& p) {
             // Choosing 40 too keeps the choice on the list, which leaves the square number itself
             // as the broken rule.
             p.destinations[0] = 40;
             p.chosenDestination = 40;
         },
         "destinations[0] = 40 is no square"},
        {"chosen with no destinations", [](Player& p) { p.chosenDestination = 3; },
         "chosenDestination 3 with no"},
        {"chosen is not listed",
         [](Player& p) {
             // The list holds only 5, so a choice of 6 is a valid square number but not one on
             // offer.
             p.destinations[0] = 5;
             p.chosenDestination = 6;
         },
         "chosenDestination 6 is not a destination"},
        {"cursor with the menu closed", [](Player& p) { p.itemCursor = 0; },
         "itemCursor 0 but the item menu is closed"},
        {"menu open, no cursor", [](Player& p) { p.itemMenu[0] = 0; },
         "itemCursor -1 but the item menu is open"},
        {"menu entry for an empty entry",
         [](Player& p) {
             // The menu entry is an index into items. It points at items[0], which is 0 (empty) in
             // a fresh record, and the cursor is set so that it does not clash with the open menu.
             p.itemMenu[0] = 0;
             p.itemCursor = 0;
         },
         "itemMenu[0] = 0 with items[0] = 0"},
        {"cursor on no item",
         [](Player& p) {
             // The menu has one proper entry, index 0 for item code 4, so a cursor of 1 stands one
             // past it.
             p.items[0] = 4;
             p.itemMenu[0] = 0;
             p.itemCursor = 1;
         },
         "itemCursor 1 is on no item"},
        {"cell size changed", [](Player& p) { p.tokenWidth = 24; }, "cell sizes 24 x 29"},
    };
    return cases;
}

// The untouched record has to pass first; otherwise a failure in the loop would prove nothing.
// Each case then gets its own record, so no breakage carries over. The rfind call with position 0
// checks that the report starts with the player's prefix.
TEST(Invariants, EachBrokenPlayerRuleIsReported) {
    const auto& cases = PlayerBreakages();
    Violation v;
    Player sound = Fresh();
    ASSERT_TRUE(CheckPlayer(sound, &v)) << v.text;
    for (const auto& c : cases) {
        Player p = Fresh();
        c.mutate(p);
        EXPECT_FALSE(CheckPlayer(p, &v)) << c.what;
        EXPECT_NE(std::string(v.text).find(c.message), std::string::npos) << c.what << ": " << v.text;
        EXPECT_EQ(std::string(v.text).rfind("player 2: ", 0), 0u) << v.text;
    }
}

// States a game passes through that must not be taken for broken ones.
TEST(Invariants, SoundStatesOfATurnPass) {
    // The counterpart of the breakages: states that come close to breaking a rule but must pass.
    const std::pair<const char*, std::function<void(Player&)>> cases[] = {
        {"walking between squares",
         [](Player& p) {
             // The token is at 567, 15 pixels or three 5-pixel steps left of square 0's anchor at
             // 582. Being away from an anchor is allowed here because the record is walking
             // towards square 3.
             p.targetSquare = 3;
             p.square = 1;
             p.x = 567;
             p.walkFrame = 3;
             p.destinations[0] = 3;
             p.chosenDestination = 3;
         }},
        {"arrived, landing not yet resolved", [](Player& p) { p.walkFrame = 1; }},
        {"item menu open on the last of three",
         [](Player& p) {
             // Items are packed from the front and the menu lists their indices 0, 1 and 2, so
             // cursor 2 is on the last item.
             p.items[0] = 9, p.items[1] = 8, p.items[2] = 1;
             p.itemMenu[0] = 0, p.itemMenu[1] = 1, p.itemMenu[2] = 2;
             p.itemCursor = 2;
         }},
        {"a free move of thirteen destinations",
         [](Player& p) {
             // The sum runs from 42 to 54 and wraps to squares 2 to 14: thirteen different
             // squares, the last of which is chosen.
             for (int i = 0; i < 13; ++i) p.destinations[i] = (30 + 12 + i) % 40;
             p.chosenDestination = p.destinations[12];
         }},
        {"the winner",
         [](Player& p) {
             for (auto& t : p.trophies) t = 1;
             p.hasWon = 1;
         }},
        {"ten items",
         [](Player& p) {
             // A full list has no empty entry at its end, and the same code may appear more than
             // once.
             for (auto& i : p.items) i = 9;
         }},
    };
    for (const auto& [what, mutate] : cases) {
        Player p = Fresh();
        mutate(p);
        Violation v;
        EXPECT_TRUE(CheckPlayer(p, &v)) << what << ": " << v.text;
    }
}

// The game-wide rules, on a two-player game set up by hand.
class GameInvariants : public ::testing::Test {
protected:
    // Tests also call this between cases, so it has to put back every global that a case may
    // change. The final check shows that the starting state is sound, so a later report comes from
    // the test's own change.
    void SetUp() override {
        NewGame();
        playerCount = 2;
        selecting = 0;
        currentPlayer = 1;
        int chosen[4] = {3, 8, 5, 5};
        for (int i = 0; i < kSeats; ++i) {
            // The pick and the record's character are set from the same number because the checker
            // compares them. All four seats are filled although two are played, since records
            // beyond the player count are checked too.
            picks[i] = chosen[i];
            players[i] = Player(i, chosen[i], &renderer, &dice, &duel);
        }
        windowed = 0;
        skipNextFocus = 0;
        checker.Reset();
        Violation v;
        ASSERT_TRUE(checker.Check(&v)) << v.text;
    }
    // The cases write to globals, which would otherwise reach the next test.
    void TearDown() override { ResetGameState(); }

    harness::InvariantChecker checker;
};

// With two players the valid current players are 0 and 1, so 2 is the first bad value. Other cases
// likewise sit just past a limit, such as 26 popup frames against 25. The last case breaks slot 3,
// which nobody plays, and must still be reported.
TEST_F(GameInvariants, EachBrokenGameRuleIsReported) {
    const Breakage cases[] = {
        {"current player beyond the count", [](Player&) { currentPlayer = 2; },
         "currentPlayer 2 with playerCount 2"},
        {"players while selecting", [](Player&) { selecting = 1; }, "playerCount 2 while selecting"},
        {"no players after the selection", [](Player&) { playerCount = 0; },
         "playerCount 0 after the selection"},
        {"pick of code 4", [](Player&) { picks[2] = 4; }, "picks[2] = 4 is no character"},
        {"flag 2", [](Player&) { helpOpen = 2; }, "helpOpen 2"},
        {"selection cursor 11", [](Player&) { characterSelect.cursor = 11; }, "selection cursor 11"},
        {"help page 6", [](Player&) { helpScreen.page = 6; }, "help page 6"},
        {"movement die 7", [](Player&) { dice.values[2] = 7; }, "dice.values[2] = 7 outside 1..6"},
        {"scratch die 9", [](Player&) { dice.values[0] = 9; }, "dice.values[0] = 9 outside 1..8"},
        {"duel face 8", [](Player&) { duel.face = 8; }, "duel face 8"},
        {"popup beyond 25", [](Player&) { duel.popupFrames = 26; }, "popupFrames 26"},
        {"slot out of place", [](Player&) { players[1].slot = 0; }, "players[1] has slot 0"},
        {"character not the pick", [](Player&) { players[0].character = 2; }, "plays character 2, picked 3"},
        {"a player's own rule", [](Player&) { players[3].coins = -5; }, "player 3: coins -5"},
    };
    for (const auto& c : cases) {
        // Undoes the previous case's change to the globals before the next one is applied.
        SetUp();
        // Only fills the parameter that the shared Breakage type requires; the cases here do not
        // use it.
        Player unused = Fresh();
        c.mutate(unused);
        Violation v;
        EXPECT_FALSE(checker.Check(&v)) << c.what;
        EXPECT_NE(std::string(v.text).find(c.message), std::string::npos) << c.what << ": " << v.text;
    }
}

// Looping music must be asynchronous and looped, while a cue is played with neither flag.
// SND_RESOURCE is 0x40004 and SND_ASYNC is 0x1, which gives the 0x40005 in the reports: wrong for
// a cue because it is asynchronous, wrong for music because the loop flag 0x8 is absent.
TEST_F(GameInvariants, EverySoundIsOneOfTheGamesOwnPlayedAsItsKindPlays) {
    struct Case {
        int id;
        uint32_t flags;
        const char* message;  // null: fine
    } cases[] = {
        {kCornerMusic, SND_RESOURCE | SND_ASYNC | SND_LOOP, nullptr},
        {kTrophyCue, SND_RESOURCE, nullptr},
        {120, SND_RESOURCE, "sound 120 played: no sound of the game"},
        {154, SND_RESOURCE | SND_ASYNC | SND_LOOP, "sound 154 played: no sound of the game"},
        {kCoinCue, SND_RESOURCE | SND_ASYNC, "cue CoinCue played with flags 0x40005"},
        {kVictoryMusic, SND_RESOURCE | SND_ASYNC, "music VictoryMusic played with flags 0x40005"},
    };
    for (const auto& c : cases) {
        // Must come before SetUp, whose own check has to pass.
        headless::TakeSoundCalls();  // the sounds of the case before
        SetUp();
        PlaySoundA(MAKEINTRESOURCE(c.id), nullptr, c.flags);
        Violation v;
        EXPECT_EQ(checker.Check(&v), c.message == nullptr) << c.id << ": " << v.text;
        if (c.message) {
            EXPECT_NE(std::string(v.text).find(c.message), std::string::npos) << v.text;
        }
        // Each sound is checked once.
        EXPECT_TRUE(checker.Check(&v)) << v.text;
    }
}

// The checker looks again at a record's holdings only when they changed:
// whatever field breaks after frames that passed, it is still caught.
TEST_F(GameInvariants, ARuleBrokenAfterSoundFramesIsCaught) {
    for (int slot : {1, 3}) {  // the current player, and a slot nobody plays
        for (const auto& c : PlayerBreakages()) {
            SetUp();
            Violation v;
            for (int frame = 0; frame < 3; ++frame) {
                // The counter cycles through 0 to 3, so the record differs from frame to frame
                // while staying within its rules.
                for (Player& p : players) p.animTick = (p.animTick + 1) % 4;  // as every Draw does
                ASSERT_TRUE(checker.Check(&v)) << v.text;
            }
            c.mutate(players[slot]);
            EXPECT_FALSE(checker.Check(&v)) << c.what << " in slot " << slot;
            EXPECT_NE(std::string(v.text).find(c.message), std::string::npos) << c.what << ": " << v.text;
            // A report must not make the checker accept the broken record: with nothing repaired,
            // the next check fails again.
            EXPECT_FALSE(checker.Check(&v)) << c.what << " in slot " << slot << ", a frame later";
        }
    }
}

// The simulator's check after a frame: a quiet frame (nothing but the frame
// ran before it) looks only at what a frame itself changes, and whatever else
// broke in it is caught at the next message, square or turn end.
class FrameInvariants : public GameInvariants {
protected:
    void SetUp() override {
        Begin([] {});
    }
    // Player 1, the current one, walks from square 0 towards square 3; then
    // `arrange` has its say, and two frames pass.
    void Begin(void (*arrange)()) {
        // The base class has to be named: a plain SetUp() would call the override above, which
        // calls Begin again without end.
        GameInvariants::SetUp();
        Walk(players[1], 1, 567, 3);
        arrange();
        Violation v;
        // The first check is not quiet and the second is, so both kinds have passed on this state
        // before a test breaks anything.
        ASSERT_TRUE(checker.CheckFrame(false, &v)) << v.text;
        ASSERT_TRUE(checker.CheckFrame(true, &v)) << v.text;
    }
    // Sets only what differs along the walk and leaves y alone, so the walker stays on the row at
    // 422. The target, the listed destination and the choice are all square 3 and agree with each
    // other.
    static void Walk(Player& p, int square, int x, int frame) {
        p.square = square;
        p.targetSquare = 3;
        p.x = x;
        p.walkFrame = frame;
        p.destinations[0] = 3;
        p.chosenDestination = 3;
    }
};

// Each case must be caught by a quiet check straight away, with no event to prompt a fuller look.
// For the walker, 563 is 4 pixels from its sound position of 567 and so falls between the 5-pixel
// steps.
TEST_F(FrameInvariants, WhatAFrameChangesIsCheckedInEveryFrame) {
    const Breakage cases[] = {
        {"a counter of a player waiting", [](Player&) { players[0].hopTimer = 3; }, "player 0: hopTimer 3"},
        {"a counter of the walker", [](Player&) { players[1].animTick = 4; }, "player 1: animTick 4"},
        {"the walker off the grid", [](Player&) { players[1].x = 563; }, "player 1: token at (563, 422)"},
        {"the walker's frame", [](Player&) { players[1].walkFrame = 6; }, "player 1: walkFrame 6"},
        {"the duel's popup", [](Player&) { duel.popupFrames = 26; }, "popupFrames 26"},
        {"a sound of no one", [](Player&) { PlaySoundA(MAKEINTRESOURCE(120), nullptr, SND_RESOURCE); },
         "sound 120 played"},
    };
    for (const auto& c : cases) {
        SetUp();
        Player unused = Fresh();
        c.mutate(unused);
        Violation v;
        EXPECT_FALSE(checker.CheckFrame(true, &v)) << c.what;
        EXPECT_NE(std::string(v.text).find(c.message), std::string::npos) << c.what << ": " << v.text;
        headless::TakeSoundCalls();
    }
}

// Every event is tried with every breakage in a record the walk does not touch, then with a few
// breakages in the walker itself. `arrange` and `happen` are plain function pointers, so they work
// on the globals alone.
TEST_F(FrameInvariants, ARuleBrokenInAQuietFrameIsCaughtAtTheNextKeySquareOrTurnEnd) {
    struct Event {
        const char* what;
        void (*arrange)();  // the state the event comes from
        bool quiet;         // false: a message reached the window
        void (*happen)();   // what the frame did
        bool movesTheWalker;
    };
    const Event events[] = {
        {"a message", [] {}, false, [] {}, false},
        // To a third player mid-walk where the walker is: only the turn tells.
        {"the turn handed on",
         [] {
             // The new player gets the same square, x and frame as player 1, so handing over the
             // turn changes none of these. The pick matches the character to keep the arranged
             // state sound.
             playerCount = 3;
             picks[2] = 9;
             players[2] = Player(2, 9, &renderer, &dice, &duel);
             Walk(players[2], 1, 567, 3);
         },
         true, [] { currentPlayer = 2; }, false},
        {"the walker on its next square", [] {}, true,
         [] {
             // The walker goes from square 1 at x 567 to square 2 at 537, both on the 5-pixel
             // grid, and is still on its way to 3.
             players[1].square = 2;
             players[1].x = 537;
             players[1].walkFrame = 1;
         },
         true},
        // From the last pixels before the anchor: only the walk's frame tells.
        {"the walk's end", [] { Walk(players[1], 3, AnchorX(3) + 5, 2); }, true,
         [] {
             // The walker was already on square 3, 5 pixels short of the anchor, so its square
             // number does not change. Frame 0 and an empty destination list put it at rest.
             Player& p = players[1];
             p.x = AnchorX(3);
             p.walkFrame = 0;
             p.ClearDestinations();
         },
         true},
    };
    auto breakAndWait = [this](int slot, const Breakage& c, const Event& e) {
        Begin(e.arrange);
        c.mutate(players[slot]);
        Violation v;
        // Some breakages, such as a bad counter, are caught by the quiet check at once, and that
        // counts. The others must be caught by the check after the event. Either way the report
        // has to name the rule that was broken.
        bool caught = !checker.CheckFrame(true, &v);
        if (!caught) {
            e.happen();
            caught = !checker.CheckFrame(e.quiet, &v);
        }
        EXPECT_TRUE(caught) << c.what << " in slot " << slot << ", then " << e.what;
        if (caught) {
            EXPECT_NE(std::string(v.text).find(c.message), std::string::npos)
                << c.what << " in slot " << slot << ", then " << e.what << ": " << v.text;
        }
    };
    // A player waiting, and a slot nobody plays: each way a record breaks.
    for (int slot : {0, 3}) {
        // Slot 3 stays unplayed even in the event that raises the player count to 3, and no event
        // writes to slot 0 or 3, so the breakage is still there when the event comes.
        for (const Event& e : events) {
            for (const auto& c : PlayerBreakages()) breakAndWait(slot, c, e);
        }
    }
    // The walker's holdings, under events that leave its walk alone.
    for (const Event& e : events) {
        // These events overwrite the walker's square, position and frame, and could repair the
        // breakage under test.
        if (e.movesTheWalker)
            continue;
        for (const auto& c : PlayerBreakages()) {
            const std::string what = c.what;
            // Only these four are wrong whatever the walk is doing. Others are sound on a walker:
            // choosing 3 "with no destinations" changes nothing here, since 3 is already listed
            // and chosen. Cases are picked by their text, so renaming one in PlayerBreakages means
            // renaming it here as well.
            if (what == "coins below zero" || what == "gap in the items" || what == "trophy flag 2" ||
                what == "cell size changed")
                breakAndWait(1, c, e);
        }
    }
}

// Needs the checker's memory of earlier frames. The first check has to pass with player 1 as
// winner, so that the later ones have a win to compare with.
TEST_F(GameInvariants, OnceWonTheTurnNeverMovesOn) {
    for (auto& t : players[1].trophies) t = 1;
    players[1].hasWon = 1;
    Violation v;
    ASSERT_TRUE(checker.Check(&v)) << v.text;
    currentPlayer = 0;
    EXPECT_FALSE(checker.Check(&v));
    EXPECT_NE(std::string(v.text).find("player 1 has won but player 0 is current"), std::string::npos)
        << v.text;

    // The turn goes back to player 1, and the flag is cleared along with a trophy, so the record
    // agrees with itself again. Only the remembered win shows that something is wrong.
    currentPlayer = 1;
    players[1].trophies[4] = 0;
    players[1].hasWon = 0;
    EXPECT_FALSE(checker.Check(&v));
    EXPECT_NE(std::string(v.text).find("player 1 won and lost it again"), std::string::npos) << v.text;
}

// Eight is the top of this slot's range, and 9 is the value rejected in
// EachBrokenGameRuleIsReported. The movement die in slot 2 stops at 6.
TEST_F(GameInvariants, DiceSlotZeroMayHoldTheTrophyRoll) {
    dice.values[0] = 8;  // LoseRandomTrophy rolls among up to eight held trophies
    Violation v;
    EXPECT_TRUE(checker.Check(&v)) << v.text;
}

}  // namespace
