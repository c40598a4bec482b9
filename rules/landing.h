// What the squares, a penalty and the bonus duel do, as functions of a small
// record and the dice: the player's record rolls the real dice through them,
// the computer players run them over every face to weigh a move. There is one
// copy of each rule, here.
#pragma once

#include <cstdint>

struct Player;

namespace rules {

// The part of a player's record that the squares read and write.
struct Standing {
    int square = 0;
    int form = 0;
    int coins = 0;
    int trophies = 0;  // bit i: trophy i held
    bool shielded = false;
    bool freeMove = false;
    int items[10] = {};  // packed from 0, as in the record

    bool Holds(int trophy) const { return (trophies >> trophy & 1) != 0; }
    bool operator==(const Standing&) const = default;
};

Standing StandingOf(const Player& player);

// What the rules ask for as they go, in the order they ask it.
class Table {
public:
    // A die of `sides` faces: 1..sides (1 for a die of no sides).
    virtual int Roll(int sides) = 0;
    // The bonus duel's dice (ThrowDuel), returning DuelResult's answer.
    virtual int Duel(int form, bool shielded) = 0;
    virtual void Cue(int id) = 0;
    // The music of the square the standing is on starts again.
    virtual void Music(const Standing& now) = 0;

protected:
    ~Table() = default;
};

// How a landing or a penalty ended.
struct Ending {
    bool placed = false;    // put on a square directly, without a walk
    bool walksOn = false;   // and lands again where it was put
    bool trophies = false;  // the trophies changed hands: is the game won?
};

// The token came to rest on `square` of kind `kind` (rules/board.h).
Ending Land(Standing& s, int kind, Table& table);
// A penalty: the shield takes it, else coins, form or a trophy go.
Ending Penalty(Standing& s, Table& table);
// One held trophy, chosen by a die of as many faces.
void LoseRandomTrophy(Standing& s, Table& table);
// An item or square of form `code` 1..9 (item 8, the warp, moves nothing here:
// its squares are kWarpSquares).
void ApplyItem(Standing& s, int code);

// An item used: the entries after it move up one, the last comes free.
void RemoveItem(int (&items)[10], int entry);

// The bonus duel: the payout of each face of the first die.
constexpr int kDuelPayout[7] = {0, 1, 5, 10, 20, 50, 100};
// What a duel pays for dice a, b and, after a six, c (0 when a is no six):
// coins > 0, 0 even, -1 a penalty, -2 a held trophy lost.
int DuelResult(int form, bool shielded, int a, int b, int c);
struct DuelThrow {
    int a, b, c;
};
// The duel's dice in the order they are thrown: the third only after a six.
template <typename Roll>
DuelThrow ThrowDuel(Roll&& roll) {
    const int a = roll();
    const int b = roll();
    return {a, b, a == 6 ? roll() : 0};
}

// The squares item 8 lets the player jump to.
constexpr int kWarpSquares[8] = {2, 7, 13, 17, 22, 27, 32, 37};

}  // namespace rules
