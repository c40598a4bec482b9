// The seats of a game: how many there are, the pick that leaves one empty,
// and which of them the computer plays. Screens, players and the network
// read these as the control layer writes them.
#pragma once

#include <cstdint>

constexpr int kSeats = 4;
// What a seat's pick holds until a character is picked for it.
constexpr int kNoPick = 5;

// 1 for a seat played by the computer (picked with C in the selection).
extern uint8_t computerSeats[kSeats];
