// The rules' state as one number: machines that agree on it agree on the
// game. It covers what every machine must hold alike (the records' rules
// fields, the dice, the duel, the selection, whose turn it is) and none of
// what each machine may hold its own way (pointers, picture sizes, the board's
// fixed table).
#pragma once

#include <cstdint>

struct Player;
struct Dice;
struct BonusDuel;
struct CharacterSelect;

namespace rules {

// FNV-1a over every value widened to 8 bytes, lowest byte first, so the
// number is the same whatever the width of the field or the machine.
class StateHash {
public:
    void Add(int64_t value);
    void Add(const int* values, int count);
    void Add(const uint8_t* values, int count);

    void Add(const Player& player);
    void Add(const Dice& dice);
    void Add(const BonusDuel& duel);
    void Add(const CharacterSelect& select);

    uint64_t Value() const { return h; }

private:
    uint64_t h = 0xcbf29ce484222325ull;
};

// A game's records and the few values around them, as the control layer
// holds them.
struct GameRecords {
    int playerCount;
    int currentPlayer;
    int selecting;
    const int* picks;              // kSeats
    const uint8_t* computerSeats;  // kSeats
    const CharacterSelect& select;
    const Dice& dice;
    const BonusDuel& duel;
    const Player* players;  // kSeats
};

uint64_t HashGame(const GameRecords& game);

}  // namespace rules
