// Who may press: the selection turn passing from machine to machine, seats
// claimed by the machine that picked them, and a gone machine's seats played
// by the host until it comes back. The real selection rule runs underneath.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/frame_keys.h"
#include "control/game_state.h"
#include "net/lockstep.h"
#include "platform/headless/headless.h"
#include "tests/key_letters.h"

namespace {

using net::Event;

class SeatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        ResetGameState();
        RegisterWindowClass(GetModuleHandleA(nullptr));
        CreateMainWindow(GetModuleHandleA(nullptr));
        seats.Reset();
    }
    void TearDown() override {
        ResetGameState();
        headless::Reset();
    }

    void Join(int m) { seats.Apply({Event::Joined, static_cast<uint8_t>(m), 0}, Dispatch); }
    void Leave(int m) { seats.Apply({Event::Left, static_cast<uint8_t>(m), 0}, Dispatch); }
    // "0:RRS" is machine 0 pressing Right, Right, Space.
    void Press(int m, const std::string& keys) {
        for (char c : keys)
            seats.Apply({Event::Key, static_cast<uint8_t>(m), static_cast<uint8_t>(KeyOfLetter(c))},
                        Dispatch);
    }
    // As a shared game hands its keys on: through the window procedure.
    static void Dispatch(int key) { DispatchKey(key, KeyFrom::Shared); }

    net::Seats seats;
};

TEST_F(SeatsTest, PickingTurnPassesInOrderAndOnlyItsMachineMovesTheArrow) {
    Join(1);
    Join(2);
    Press(1, "RRS");  // not machine 1's turn: nothing moves
    EXPECT_EQ(characterSelect.cursor, 0);
    EXPECT_EQ(seats.NotYours(), 3);
    Press(0, "RS");  // machine 0 picks figure 1 for seat 1
    EXPECT_EQ(picks[0], 1);
    EXPECT_EQ(seats.PickingMachine(), 1);
    Press(0, "R");
    EXPECT_EQ(characterSelect.cursor, 1);
    Press(1, "RS");  // seat 2: figure 2
    Press(2, "RS");  // seat 3: figure 3
    EXPECT_EQ(seats.PickingMachine(), 0);
    Press(0, "LLS");  // seat 4 would repeat figure 1: ends the selection with three
    EXPECT_EQ(playerCount, 3);
    EXPECT_EQ(selecting, 0);
    EXPECT_EQ(seats.Owner(0), 0);
    EXPECT_EQ(seats.Owner(1), 1);
    EXPECT_EQ(seats.Owner(2), 2);
    EXPECT_EQ(seats.Owner(3), -1);
}

TEST_F(SeatsTest, OneMachineMayHoldSeveralSeats) {
    Join(1);
    Press(0, "S");     // seat 1
    Press(1, "RS");    // seat 2
    Press(0, "RRS");   // seat 3, the same keyboard as seat 1
    Press(1, "RRRS");  // seat 4, a fourth different figure: four players
    EXPECT_EQ(playerCount, 4);
    const int owners[4] = {0, 1, 0, 1};
    for (int s = 0; s < 4; ++s) EXPECT_EQ(seats.Owner(s), owners[s]) << s;
}

TEST_F(SeatsTest, InPlayOnlyTheCurrentSeatsMachineMovesAndAGoneMachinesSeatPassesToTheHost) {
    Join(1);
    Press(0, "S");
    Press(1, "RS");
    Press(0, "LS");  // repeats seat 1's figure: two players
    ASSERT_EQ(playerCount, 2);
    currentPlayer = 1;
    EXPECT_FALSE(seats.MayPress(0));
    EXPECT_TRUE(seats.MayPress(1));
    Press(0, "S");
    EXPECT_EQ(players[1].chosenDestination, -1);  // the host's Space did not roll for seat 2
    Leave(1);
    EXPECT_TRUE(seats.MayPress(0));
    EXPECT_FALSE(seats.MayPress(1));
    EXPECT_EQ(seats.PlayedBy(1), 0);
    EXPECT_EQ(computerSeats[1], 1);  // a computer player minds it, on the host
    EXPECT_EQ(computerSeats[0], 0);
    Press(0, "S");
    EXPECT_GE(players[1].chosenDestination, 0);  // the host's keys roll for the gone machine
    Join(1);                                     // back: its seat is its own again
    EXPECT_TRUE(seats.MayPress(1));
    EXPECT_FALSE(seats.MayPress(0));
    EXPECT_EQ(seats.Owner(1), 1);
    EXPECT_EQ(computerSeats[1], 0);
}

TEST_F(SeatsTest, AMachineThatLeavesWhilePickingPassesTheTurnOn) {
    Join(1);
    Join(2);
    Press(0, "S");
    ASSERT_EQ(seats.PickingMachine(), 1);
    Leave(1);
    EXPECT_EQ(seats.PickingMachine(), 2);
    Press(2, "RS");
    EXPECT_EQ(seats.Owner(1), 2);
    EXPECT_EQ(seats.PickingMachine(), 0);  // machine 1 is gone: its turn is skipped
}

TEST_F(SeatsTest, RulesHashFollowsTheRecords) {
    uint64_t before = net::RulesHash();
    EXPECT_EQ(net::RulesHash(), before);
    players[2].coins += 1;
    EXPECT_NE(net::RulesHash(), before);
    players[2].coins -= 1;
    EXPECT_EQ(net::RulesHash(), before);
    characterSelect.cursor = 4;
    EXPECT_NE(net::RulesHash(), before);
}

}  // namespace
