// What a computer player thinks: the worth of a seat's position, and the
// choices that raise it. Everything here is a pure function of a player's
// record; it rolls no dice (chances are weighed, not drawn).
#pragma once

#include <cstdint>
#include <functional>

#include "rules/landing.h"

struct Player;

namespace computer {

// The part of a record that decides how well a player stands: the record
// the rules' outcome functions work on.
using Seat = rules::Standing;

Seat SeatOf(const Player& player);

// Every way landing on the seat's square can leave it, with its chance: the
// rules' own functions, run over every face of every die they throw.
void ForEachLanding(const Seat& seat, const std::function<void(const Seat& after, double chance)>& emit);

// How well a seat stands, in thousandths of a trophy; all eight trophies are
// worth far more than anything else.
double Worth(const Seat& seat);
// Worth plus what the next roll is expected to bring.
double Outlook(const Seat& seat);
// The expected outlook after the token reaches `square`: walking there from
// the seat's square (the pass-start bonus included), or jumping (item 8).
double LandingOutlook(const Seat& seat, int square, bool jump);
// The expected outlook of rolling now: every pair of dice, the best
// destination for each.
double RollOutlook(const Seat& seat);

// The destination to choose among the record's planned ones (a square from
// `destinations`). `salt` settles ties.
int ChooseDestination(const Player& player, uint32_t salt);
// The inventory entry worth using before the roll, or -1 to roll now.
int ChooseItem(const Player& player);

}  // namespace computer
