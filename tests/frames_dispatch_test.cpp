// Which receiver each key reaches, in every state of the game, through the
// real window procedure and frame loop.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "control/game_state.h"
#include "tests/frames_support.h"

namespace {

// The state the steps put the game in before the keys under test.
enum class State { Selection, HelpInSelection, Play, HelpInPlay, Won };

struct Snapshot {
    int playerCount, selecting, helpOpen, page, cursor, picksMade, picks0, chosenDestination, itemCursor,
        die1;
};

Snapshot Take() {
    return {playerCount,
            selecting,
            helpOpen,
            helpScreen.page,
            characterSelect.cursor,
            characterSelect.picksMade,
            picks[0],
            players[0].chosenDestination,
            players[0].itemCursor,
            dice.values[1]};
}

class DispatchTest : public FramesTest {
protected:
    // Steps that bring the game into the state; play is one player with an item.
    void Enter(State state) {
        switch (state) {
            case State::Selection:
                break;
            case State::HelpInSelection:
                run.steps.push_back(Keys("1"));
                break;
            case State::Play:
            case State::HelpInPlay:
            case State::Won:
                run.steps.push_back(Keys("SS"));
                run.steps.push_back([state] {
                    players[0].items[0] = 3;
                    if (state == State::Won) {
                        for (uint8_t& t : players[0].trophies) t = 1;
                        players[0].hasWon = 1;
                    }
                    if (state == State::HelpInPlay)
                        headless::PostInput(WM_KEYDOWN, VK_F1);
                });
                break;
        }
    }
    // Runs the keys, then checks the state they left.
    Snapshot After(State state, const std::string& keys) {
        Enter(state);
        run.steps.push_back(Rolls({3, 4}));  // what a roll would show
        Snapshot seen{};
        run.steps.push_back(Keys(keys));
        run.steps.push_back([&seen] { seen = Take(); });
        EXPECT_EQ(run.Run(), 0);
        return seen;
    }
};

TEST_F(DispatchTest, SelectionKeysMoveTheCursorAndPick) {
    Snapshot s = After(State::Selection, "RRR");
    EXPECT_EQ(s.cursor, 3);
    EXPECT_EQ(s.picksMade, 0);
    EXPECT_EQ(s.picks0, 5);
}

TEST_F(DispatchTest, SelectionSpacePicksTheHighlightedFigure) {
    Snapshot s = After(State::Selection, "LS");
    EXPECT_EQ(s.cursor, 10);
    EXPECT_EQ(s.picksMade, 1);
    EXPECT_EQ(s.picks0, 12);
    EXPECT_EQ(s.playerCount, 0);
    EXPECT_EQ(s.selecting, 1);
}

// While the help is open every key but Escape, F1 and Tab goes to it.
TEST_F(DispatchTest, HelpTakesTheKeysDuringTheSelection) {
    Snapshot s = After(State::HelpInSelection, "RRHD");
    EXPECT_EQ(s.helpOpen, 1);
    EXPECT_EQ(s.page, 1);
    EXPECT_EQ(s.cursor, 0);
    EXPECT_EQ(s.picks0, 5);
}

TEST_F(DispatchTest, SpaceOnTheClosingPageReturnsToTheSelectionWithoutPicking) {
    Snapshot s = After(State::HelpInSelection, "DUS");
    EXPECT_EQ(s.helpOpen, 0);
    EXPECT_EQ(s.page, 0);
    EXPECT_EQ(s.picksMade, 0);
    EXPECT_EQ(s.picks0, 5);
}

TEST_F(DispatchTest, F1WhileTheHelpIsOpenChangesNothing) {
    Snapshot s = After(State::HelpInSelection, "DD1");
    EXPECT_EQ(s.helpOpen, 1);
    EXPECT_EQ(s.page, 2);
}

TEST_F(DispatchTest, PicksMadeBeforeTheHelpStay) {
    run.steps.push_back(Keys("RS"));
    Snapshot s = After(State::HelpInSelection, "S");
    EXPECT_EQ(s.helpOpen, 0);
    EXPECT_EQ(s.picksMade, 1);
    EXPECT_EQ(s.picks0, 1);
    EXPECT_EQ(s.cursor, 1);
}

TEST_F(DispatchTest, PlayKeysReachTheCurrentPlayer) {
    Snapshot s = After(State::Play, "S");
    EXPECT_EQ(s.die1, 3);
    EXPECT_EQ(s.chosenDestination, 7);
    EXPECT_EQ(s.picksMade, 2) << "the selection gets no keys once it has ended";
}

TEST_F(DispatchTest, ShiftOpensTheItemMenuOfTheCurrentPlayer) {
    Snapshot s = After(State::Play, "H");
    EXPECT_EQ(s.itemCursor, 0);
}

TEST_F(DispatchTest, HelpTakesTheKeysDuringPlay) {
    Snapshot s = After(State::HelpInPlay, "DHS");
    EXPECT_EQ(s.helpOpen, 1);
    EXPECT_EQ(s.page, 1);
    EXPECT_EQ(s.itemCursor, -1);
    EXPECT_EQ(s.chosenDestination, -1);
    EXPECT_EQ(s.die1, 6);
}

TEST_F(DispatchTest, AfterAWinKeysStillGoToTheWinnerWhoIgnoresThem) {
    Snapshot s = After(State::Won, "HSRS");
    EXPECT_EQ(s.helpOpen, 0);
    EXPECT_EQ(s.itemCursor, -1);
    EXPECT_EQ(s.chosenDestination, -1);
    EXPECT_EQ(s.die1, 6);
    EXPECT_EQ(s.picksMade, 2);
}

// Escape ends the loop before the next frame in every state.
TEST_F(DispatchTest, EscapeQuitsInEveryState) {
    for (State state :
         {State::Selection, State::HelpInSelection, State::Play, State::HelpInPlay, State::Won}) {
        SCOPED_TRACE(static_cast<int>(state));
        run = GameRun();
        Enter(state);
        int framesBefore = 0;
        run.steps.push_back([&framesBefore] {
            framesBefore = headless::FramesSlept();
            headless::PostInput(WM_KEYDOWN, VK_ESCAPE);
        });
        run.steps.push_back([] { ADD_FAILURE() << "the loop went on after Escape"; });
        EXPECT_EQ(run.Run(), 0);
        EXPECT_EQ(headless::FramesSlept(), framesBefore);
    }
}

}  // namespace
