#include "rules/state_hash.h"

#include "rules/character_select.h"
#include "rules/dice.h"
#include "rules/player.h"
#include "rules/seats.h"

namespace rules {

// A field added to a record changes its size: hash it below (or say here why
// not), then write the new size. Two sizes, for 8- and 4-byte pointers (the
// web build).
constexpr bool kWidePointers = sizeof(void*) == 8;
static_assert(sizeof(Player) == (kWidePointers ? 432 : 416), "Player changed: is the new field hashed?");
static_assert(sizeof(Dice) == (kWidePointers ? 24 : 16), "Dice changed: is the new field hashed?");
static_assert(sizeof(BonusDuel) == (kWidePointers ? 72 : 56), "BonusDuel changed: is the new field hashed?");
static_assert(sizeof(CharacterSelect) == (kWidePointers ? 16 : 12),
              "CharacterSelect changed: is the new field hashed?");

void StateHash::Add(int64_t value) {
    for (int i = 0; i < 8; ++i) {
        h ^= static_cast<uint8_t>(value >> (8 * i));
        h *= 0x100000001b3ull;
    }
}

void StateHash::Add(const int* values, int count) {
    for (int i = 0; i < count; ++i) Add(values[i]);
}

void StateHash::Add(const uint8_t* values, int count) {
    for (int i = 0; i < count; ++i) Add(values[i]);
}

// Not hashed: the picture sizes (the same constants on every machine), the
// pointers and the board's table (fixed).
void StateHash::Add(const Player& p) {
    Add(p.slot);
    Add(p.character);
    Add(p.form);
    Add(p.coins);
    Add(p.items, 10);
    Add(p.trophies, 8);
    Add(p.shielded);
    Add(p.warpMode);
    Add(p.extraTurn);
    Add(p.hasWon);
    Add(p.x);
    Add(p.y);
    Add(p.square);
    Add(p.walkFrame);
    Add(p.targetSquare);
    Add(p.destinations, 13);
    Add(p.chosenDestination);
    Add(p.itemMenu, 10);
    Add(p.itemCursor);
    Add(p.animTick);
    Add(p.blinkTick);
    Add(p.freeMove);
    Add(p.hopTimer);
}

void StateHash::Add(const Dice& dice) {
    Add(dice.values, 3);
}

// The payout table is fixed, and drawing needs no hash.
void StateHash::Add(const BonusDuel& duel) {
    Add(static_cast<const Dice&>(duel));
    Add(duel.face);
    Add(duel.popupFrames);
}

void StateHash::Add(const CharacterSelect& select) {
    Add(select.cursor);
    Add(select.picksMade);
}

uint64_t HashGame(const GameRecords& game) {
    StateHash h;
    h.Add(game.playerCount);
    h.Add(game.currentPlayer);
    h.Add(game.selecting);
    h.Add(game.picks, kSeats);
    h.Add(game.computerSeats, kSeats);
    h.Add(game.select);
    h.Add(game.dice);
    h.Add(game.duel);
    for (int i = 0; i < kSeats; ++i) h.Add(game.players[i]);
    return h.Value();
}

}  // namespace rules
