/*
 * Decides whose keys count in a shared game and sums up the rules' state for comparison. During
 * the selection only the picking machine may press; afterwards it is the machine that plays the
 * current seat. Seats reads the shared game state directly, so its answers change as soon as a key
 * has been dispatched.
 */
#include "net/lockstep.h"

#include "control/frame_keys.h"
#include "control/game_state.h"

namespace net {

void Seats::Reset() {
    *this = Seats();
}

bool Seats::Selecting() {
    return playerCount == 0 && selecting != 0;
}

// Picks fill from the front, so the first 5 ends the count.
int Seats::PicksMade() {
    int made = 0;
    while (made < 4 && picks[made] != 5) ++made;
    return made;
}

bool Seats::MayPress(int machine) const {
    if (machine < 0 || machine >= kMaxMachines || !present[machine])
        return false;
    if (playerCount == 0)
        return selecting != 0 && machine == pickingMachine;
    return machine == Player(currentPlayer);
}

// An unclaimed seat, or one whose machine is gone, goes to machine 0.
int Seats::Player(int seat) const {
    int o = owner[seat];
    return o >= 0 && present[o] ? o : 0;
}

// Both earlier values are taken before the dispatch, because the key itself may end the selection.
void Seats::AfterKey(int machine, int picksBefore, bool wasSelecting) {
    if (!wasSelecting)
        return;
    int made = PicksMade();
    if (made == picksBefore)
        return;
    // The pick that ends the selection by repeating a character claims nothing.
    if (playerCount == 0 || picksBefore < playerCount)
        owner[picksBefore] = machine;
    PassPick();
}

// With machines 0 and 2 present the turn goes 0, 2, 0. The last step reaches the starting machine
// again, so a lone machine keeps the turn.
void Seats::PassPick() {
    for (int step = 1; step <= kMaxMachines; ++step) {
        int next = (pickingMachine + step) % kMaxMachines;
        if (present[next]) {
            pickingMachine = next;
            return;
        }
    }
    pickingMachine = 0;
}

// Ownership is kept for a return. Seats that a computer already played are not marked as minded,
// so Returned leaves them alone.
void Seats::Departed(int machine) {
    for (int s = 0; s < 4; ++s) {
        if (owner[s] == machine && s < playerCount && !computerSeats[s]) {
            computerSeats[s] = 1;
            minded[s] = true;
        }
    }
}

void Seats::Returned(int machine) {
    for (int s = 0; s < 4; ++s) {
        if (owner[s] == machine && minded[s]) {
            computerSeats[s] = 0;
            minded[s] = false;
        }
    }
}

namespace {

struct Fnv {
    uint64_t h = 0xcbf29ce484222325ull;
    void Add(int64_t v) {
        // Every value goes in as eight bytes, lowest first, whatever its own width.
        for (int i = 0; i < 8; ++i) {
            h ^= static_cast<uint8_t>(v >> (8 * i));
            h *= 0x100000001b3ull;
        }
    }
    void Add(const int* v, int n) {
        for (int i = 0; i < n; ++i) Add(v[i]);
    }
    void Add(const uint8_t* v, int n) {
        for (int i = 0; i < n; ++i) Add(v[i]);
    }
};

}  // namespace

// Order matters to the hash, so all machines must add the same fields in the same sequence. A
// rules field left out here could differ between machines unnoticed.
uint64_t RulesHash() {
    Fnv f;
    f.Add(playerCount);
    f.Add(currentPlayer);
    f.Add(selecting);
    f.Add(picks, 4);
    f.Add(computerSeats, 4);
    f.Add(characterSelect.cursor);
    f.Add(characterSelect.picksMade);
    f.Add(dice.values, 3);
    f.Add(duel.values, 3);
    f.Add(duel.face);
    f.Add(duel.popupFrames);
    for (const ::Player& p : players) {
        f.Add(p.slot);
        f.Add(p.character);
        f.Add(p.form);
        f.Add(p.coins);
        f.Add(p.items, 10);
        f.Add(p.trophies, 8);
        f.Add(p.shielded);
        f.Add(p.warpMode);
        f.Add(p.extraTurn);
        f.Add(p.hasWon);
        f.Add(p.x);
        f.Add(p.y);
        f.Add(p.square);
        f.Add(p.walkFrame);
        f.Add(p.targetSquare);
        f.Add(p.destinations, 13);
        f.Add(p.chosenDestination);
        f.Add(p.itemMenu, 10);
        f.Add(p.itemCursor);
        f.Add(p.animTick);
        f.Add(p.blinkTick);
        f.Add(p.freeMove);
        f.Add(p.hopTimer);
    }
    return f.h;
}

}  // namespace net
