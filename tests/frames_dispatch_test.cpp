// Which receiver each key reaches, in every state of the game, through the
// real window procedure and frame loop.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "control/game_state.h"
#include "tests/frames_support.h"

namespace {

// The state the steps put the game in before the keys under test.
enum class State { Selection, HelpInSelection, Play, HelpInPlay, Won };

// Values copied out of the globals in one go, so they can be compared after Run() has returned.
struct Snapshot {
    int playerCount, selecting, helpOpen, page, cursor, picksMade, picks0, chosenDestination, itemCursor,
        die1;
};

// The braces fill Snapshot in the order of its declaration. All fields are int, so changing the
// order in one place alone would mix up the values without a compile error.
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
                // The first Space picks a figure; the second, on the same figure, ends the
                // selection with one player.
                run.steps.push_back(Keys("SS"));
                // A step of its own, because the two Spaces are handled only after their step
                // returns. It captures state by value, as it runs when Enter() has already
                // returned.
                run.steps.push_back([state] {
                    // With this item in hand, Shift opens the menu and itemCursor goes from -1 to
                    // 0.
                    players[0].items[0] = 3;
                    if (state == State::Won) {
                        for (uint8_t& t : players[0].trophies) t = 1;
                        players[0].hasWon = 1;
                    }
                    // Posted after the player has been prepared, so the help opens over a game in
                    // play.
                    if (state == State::HelpInPlay)
                        headless::PostInput(WM_KEYDOWN, VK_F1);
                });
                break;
        }
    }
    // Runs the keys, then checks the state they left.
    Snapshot After(State state, const std::string& keys) {
        Enter(state);
        // Scripted before the keys arrive: in play a Space then rolls 3 and 4, which gives die1 =
        // 3 and, from square 0, chosenDestination = 7. Where no roll happens, die1 keeps its
        // starting 6.
        run.steps.push_back(Rolls({3, 4}));  // what a roll would show
        Snapshot seen{};
        run.steps.push_back(Keys(keys));
        // Taken in a separate step, when the posted keys have been handled. Capturing seen by
        // reference works because Run() finishes before this function does.
        run.steps.push_back([&seen] { seen = Take(); });
        EXPECT_EQ(run.Run(), 0);
        return seen;
    }
};

// What the keys leave behind; a field left out is not checked.
struct Expected {
    std::optional<int> playerCount = {}, selecting = {}, helpOpen = {}, page = {}, cursor = {},
                       picksMade = {}, picks0 = {}, chosenDestination = {}, itemCursor = {}, die1 = {};
};

struct DispatchCase {
    const char* name;
    const char* before;  // selection keys before the state is entered
    State state;
    const char* keys;
    Expected want;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const DispatchCase& c, std::ostream* out) {
    *out << c.name;
}

// FramesTest already brings in ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class Dispatch : public DispatchTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(Dispatch, TheKeysReachTheirReceiver) {
    const DispatchCase& c = GetParam();
    // Queued ahead of the steps from Enter(), so these picks are made before the help opens: RS
    // picks figure 1, then the S under test closes the help and picksMade stays 1.
    if (*c.before)
        run.steps.push_back(Keys(c.before));
    const Snapshot s = After(c.state, c.keys);
    struct Field {
        const char* name;
        const std::optional<int>& want;
        int seen;
    };
    const Field fields[] = {
        {"playerCount", c.want.playerCount, s.playerCount},
        {"selecting", c.want.selecting, s.selecting},
        {"helpOpen", c.want.helpOpen, s.helpOpen},
        {"page", c.want.page, s.page},
        {"cursor", c.want.cursor, s.cursor},
        {"picksMade", c.want.picksMade, s.picksMade},
        {"picks0", c.want.picks0, s.picks0},
        {"chosenDestination", c.want.chosenDestination, s.chosenDestination},
        {"itemCursor", c.want.itemCursor, s.itemCursor},
        {"die1", c.want.die1, s.die1},
    };
    for (const Field& f : fields) {
        // Tests whether a value is present, not what it is: an expected 0 or -1 is still compared.
        if (f.want) {
            EXPECT_EQ(f.seen, *f.want) << f.name;
        }
    }
}

// While the help is open every key but Escape, F1 and Tab goes to it; once
// the selection has ended it gets no keys; a winner ignores them.
INSTANTIATE_TEST_SUITE_P(
    Keys, Dispatch,
    ::testing::Values(
        DispatchCase{"SelectionKeysMoveTheCursorAndPick",
                     "",
                     State::Selection,
                     "RRR",
                     {.cursor = 3, .picksMade = 0, .picks0 = 5}},
        DispatchCase{"SelectionSpacePicksTheHighlightedFigure",
                     "",
                     State::Selection,
                     "LS",
                     {.playerCount = 0, .selecting = 1, .cursor = 10, .picksMade = 1, .picks0 = 12}},
        DispatchCase{"HelpTakesTheKeysDuringTheSelection",
                     "",
                     State::HelpInSelection,
                     "RRHD",
                     {.helpOpen = 1, .page = 1, .cursor = 0, .picks0 = 5}},
        DispatchCase{"SpaceOnTheClosingPageReturnsToTheSelectionWithoutPicking",
                     "",
                     State::HelpInSelection,
                     "DUS",
                     {.helpOpen = 0, .page = 0, .picksMade = 0, .picks0 = 5}},
        DispatchCase{"F1WhileTheHelpIsOpenChangesNothing",
                     "",
                     State::HelpInSelection,
                     "DD1",
                     {.helpOpen = 1, .page = 2}},
        DispatchCase{"PicksMadeBeforeTheHelpStay",
                     "RS",
                     State::HelpInSelection,
                     "S",
                     {.helpOpen = 0, .cursor = 1, .picksMade = 1, .picks0 = 1}},
        DispatchCase{"PlayKeysReachTheCurrentPlayer",
                     "",
                     State::Play,
                     "S",
                     {.picksMade = 2, .chosenDestination = 7, .die1 = 3}},
        DispatchCase{"ShiftOpensTheItemMenuOfTheCurrentPlayer", "", State::Play, "H", {.itemCursor = 0}},
        DispatchCase{"HelpTakesTheKeysDuringPlay",
                     "",
                     State::HelpInPlay,
                     "DHS",
                     {.helpOpen = 1, .page = 1, .chosenDestination = -1, .itemCursor = -1, .die1 = 6}},
        DispatchCase{"AfterAWinKeysStillGoToTheWinnerWhoIgnoresThem",
                     "",
                     State::Won,
                     "HSRS",
                     {.helpOpen = 0, .picksMade = 2, .chosenDestination = -1, .itemCursor = -1, .die1 = 6}}),
    [](const auto& info) { return std::string(info.param.name); });

// Escape ends the loop before the next frame in every state.
TEST_F(DispatchTest, EscapeQuitsInEveryState) {
    for (State state :
         {State::Selection, State::HelpInSelection, State::Play, State::HelpInPlay, State::Won}) {
        SCOPED_TRACE(static_cast<int>(state));
        // The fixture is built once for the whole loop, so each state needs a fresh step list.
        run = GameRun();
        Enter(state);
        int framesBefore = 0;
        run.steps.push_back([&framesBefore] {
            framesBefore = headless::FramesSlept();
            headless::PostInput(WM_KEYDOWN, VK_ESCAPE);
        });
        run.steps.push_back([] { ADD_FAILURE() << "the loop went on after Escape"; });
        EXPECT_EQ(run.Run(), 0);
        // framesBefore was read in the step that posted Escape, so an equal count means that no
        // frame came after the key.
        EXPECT_EQ(headless::FramesSlept(), framesBefore);
    }
}

}  // namespace
