#include "players/computer_player.h"

#include "control/frame_keys.h"
#include "control/game_state.h"
#include "players/planner.h"

namespace computer {
namespace {

constexpr uint64_t kFirstSeed = 0x7475'6d62'6c65'7769ull;

bool SameSeat(const Seat& a, const Seat& b) {
    bool same = a.square == b.square && a.form == b.form && a.coins == b.coins && a.trophies == b.trophies &&
                a.shielded == b.shielded && a.freeMove == b.freeMove;
    for (int i = 0; i < 10; ++i) same = same && a.items[i] == b.items[i];
    return same;
}

// A decision as last made, and what it was made from: a turn asks again at
// every key while it opens the menu or walks the cursor to its choice, and
// the planner's answer depends on nothing else.
struct ItemChoice {
    bool known = false;
    Seat seat;
    bool won = false;
    int entry = -1;
};
struct DestinationChoice {
    bool known = false;
    Seat seat;
    bool warp = false;
    int destinations[13] = {};
    uint32_t salt = 0;
    int square = 0;
};

struct Memory {
    uint64_t generator = kFirstSeed;
    uint32_t salt = 0;  // settles ties until the next decision is carried out
    int framesWaited = 0;
    ItemChoice item;
    DestinationChoice destination;
};
Memory memory;

int ItemFor(const Player& p) {
    ItemChoice& c = memory.item;
    const Seat seat = SeatOf(p);
    const bool won = p.hasWon != 0;
    if (!c.known || !SameSeat(c.seat, seat) || c.won != won) {
        c.known = true;
        c.seat = seat;
        c.won = won;
        c.entry = ChooseItem(p);
    }
    return c.entry;
}

int DestinationFor(const Player& p, uint32_t salt) {
    DestinationChoice& c = memory.destination;
    const Seat seat = SeatOf(p);
    const bool warp = p.warpMode != 0;
    bool same = c.known && SameSeat(c.seat, seat) && c.warp == warp && c.salt == salt;
    for (int i = 0; i < 13; ++i) same = same && c.destinations[i] == p.destinations[i];
    if (!same) {
        c.known = true;
        c.seat = seat;
        c.warp = warp;
        c.salt = salt;
        for (int i = 0; i < 13; ++i) c.destinations[i] = p.destinations[i];
        c.square = ChooseDestination(p, salt);
    }
    return c.square;
}

uint32_t NextSalt() {
    // splitmix64: the computer players' own chance, apart from the game's dice.
    uint64_t z = (memory.generator += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

// Left or Right, whichever reaches entry `to` of a ring of `size` sooner.
int Toward(int from, int to, int size) {
    const int forward = ((to - from) % size + size) % size;
    return forward <= size - forward ? VK_RIGHT : VK_LEFT;
}

int IndexOf(const int* values, int count, int value) {
    for (int i = 0; i < count; ++i)
        if (values[i] == value)
            return i;
    return 0;
}

// The key a person would press next to carry out the plan.
int KeyFor(const Player& p) {
    if (p.itemCursor >= 0) {
        const int want = ItemFor(p);
        if (want < 0)
            return VK_SHIFT;
        if (want == p.itemCursor) {
            memory.salt = NextSalt();
            return VK_SPACE;
        }
        int count = 0;
        while (count < 10 && p.itemMenu[count] != -1) ++count;
        return Toward(p.itemCursor, want, count);
    }
    if (p.chosenDestination >= 0) {
        const int want = DestinationFor(p, memory.salt);
        if (want == p.chosenDestination) {
            memory.salt = NextSalt();
            return VK_SPACE;
        }
        int count = 0;
        while (count < 13 && p.destinations[count] != -1) ++count;
        return Toward(IndexOf(p.destinations, count, p.chosenDestination),
                      IndexOf(p.destinations, count, want), count);
    }
    if (ItemFor(p) >= 0)
        return VK_SHIFT;
    memory.salt = NextSalt();
    return VK_SPACE;
}

}  // namespace

int NextComputerKey() {
    if (!ComputerTurn() || helpOpen)
        return 0;  // with the help open, it waits for the people
    const Player& p = players[currentPlayer];
    const bool moving = p.targetSquare != p.square || p.walkFrame != 0;
    if (p.hasWon || moving) {
        memory.framesWaited = 0;
        return 0;
    }
    if (++memory.framesWaited < kKeyGap)
        return 0;
    memory.framesWaited = 0;
    return KeyFor(p);
}

void ResetComputerPlayers() {
    memory = Memory();
}

void SeedComputerPlayers(uint64_t seed) {
    memory = Memory();
    memory.generator = seed;
}

namespace {

struct Computers final : ComputerKeySource {
    int NextKey() override { return NextComputerKey(); }
    void Reset() override { ResetComputerPlayers(); }
};
Computers computers;

// Linked in, the computer players take the seats picked with C: the frame
// loop asks them for a key as a shared game's frame key source is asked.
// The pointer is set before main; nothing reads it before then.
struct Install {
    Install() { SetComputerKeySource(&computers); }
} installed;

}  // namespace

}  // namespace computer
