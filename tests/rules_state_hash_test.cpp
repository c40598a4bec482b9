// The state hash of a shared game: every field it covers moves it, and a
// record's bytes before it was built never do.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "control/game_state.h"
#include "rules/state_hash.h"

namespace {

// A game's records of its own, away from the program's.
struct Records {
    // Fixed starting values for a two-player game in which seats 0 and 1 hold picks and the
    // remaining seats hold kNoPick.
    int playerCount = 2;
    int currentPlayer = 1;
    int selecting = 0;
    int picks[kSeats] = {3, 8, kNoPick, kNoPick};
    uint8_t computerSeats[kSeats] = {0, 1, 0, 0};
    CharacterSelect select{nullptr};
    Dice dice;
    BonusDuel duel{nullptr};
    Player players[kSeats];

    Records() {
        // Seats with a pick take it as their character, here 3 and 8, and later seats take their
        // own index, so seat 2 gets character 2. The picks must be set by now, and the member
        // initializers have done that before this body runs. The players are handed this record's
        // own dice and duel rather than the globals.
        for (int i = 0; i < kSeats; ++i) players[i] = Player(i, i < 2 ? picks[i] : i, nullptr, &dice, &duel);
        dice.values[0] = 4;
        dice.values[1] = 2;
        dice.values[2] = 5;
    }
    uint64_t Hash() const {
        // The list is positional, so its order has to match the members of the struct that
        // HashGame takes.
        return rules::HashGame(
            {playerCount, currentPlayer, selecting, picks, computerSeats, select, dice, duel, players});
    }
};

// A named single change to a Records; the name appears in the failure message.
struct Flip {
    std::string name;
    std::function<void(Records&)> apply;
};

// Every hashed value, one flip each; arrays element by element.
std::vector<Flip> EveryHashedField() {
    // XOR with 1 toggles the lowest bit, so the value differs whatever it held: 3 becomes 2, and 8
    // becomes 9.
    std::vector<Flip> flips = {
        {"playerCount", [](Records& r) { r.playerCount ^= 1; }},
        {"currentPlayer", [](Records& r) { r.currentPlayer ^= 1; }},
        {"selecting", [](Records& r) { r.selecting ^= 1; }},
        {"select.cursor", [](Records& r) { r.select.cursor ^= 1; }},
        {"select.picksMade", [](Records& r) { r.select.picksMade ^= 1; }},
        {"duel.face", [](Records& r) { r.duel.face ^= 1; }},
        {"duel.popupFrames", [](Records& r) { r.duel.popupFrames ^= 1; }},
    };
    // Adds one flip per element, named like "picks[2]". The inner lambda copies flip and i because
    // it runs after this function has returned, when references to them would dangle.
    auto each = [&](const std::string& name, int count, std::function<void(Records&, int)> flip) {
        for (int i = 0; i < count; ++i)
            flips.push_back({name + "[" + std::to_string(i) + "]", [flip, i](Records& r) { flip(r, i); }});
    };
    each("picks", kSeats, [](Records& r, int i) { r.picks[i] ^= 1; });
    each("computerSeats", kSeats, [](Records& r, int i) { r.computerSeats[i] ^= 1; });
    each("dice.values", 3, [](Records& r, int i) { r.dice.values[i] ^= 1; });
    each("duel.values", 3, [](Records& r, int i) { r.duel.values[i] ^= 1; });

    using Field = std::function<void(Player&, int)>;
    // Name, element count and flip for a player's fields. Entries with a count of 1 ignore the
    // index. The list is kept by hand: a field added to the hash is tested only once it has an
    // entry here, and an array's count has to follow its length.
    const std::vector<std::tuple<const char*, int, Field>> fields = {
        {"slot", 1, [](Player& p, int) { p.slot ^= 1; }},
        {"character", 1, [](Player& p, int) { p.character ^= 1; }},
        {"form", 1, [](Player& p, int) { p.form ^= 1; }},
        {"coins", 1, [](Player& p, int) { p.coins ^= 1; }},
        {"items", 10, [](Player& p, int i) { p.items[i] ^= 1; }},
        {"trophies", 8, [](Player& p, int i) { p.trophies[i] ^= 1; }},
        {"shielded", 1, [](Player& p, int) { p.shielded ^= 1; }},
        {"warpMode", 1, [](Player& p, int) { p.warpMode ^= 1; }},
        {"extraTurn", 1, [](Player& p, int) { p.extraTurn ^= 1; }},
        {"hasWon", 1, [](Player& p, int) { p.hasWon ^= 1; }},
        {"x", 1, [](Player& p, int) { p.x ^= 1; }},
        {"y", 1, [](Player& p, int) { p.y ^= 1; }},
        {"square", 1, [](Player& p, int) { p.square ^= 1; }},
        {"walkFrame", 1, [](Player& p, int) { p.walkFrame ^= 1; }},
        {"targetSquare", 1, [](Player& p, int) { p.targetSquare ^= 1; }},
        {"destinations", 13, [](Player& p, int i) { p.destinations[i] ^= 1; }},
        {"chosenDestination", 1, [](Player& p, int) { p.chosenDestination ^= 1; }},
        {"itemMenu", 10, [](Player& p, int i) { p.itemMenu[i] ^= 1; }},
        {"itemCursor", 1, [](Player& p, int) { p.itemCursor ^= 1; }},
        {"animTick", 1, [](Player& p, int) { p.animTick ^= 1; }},
        {"blinkTick", 1, [](Player& p, int) { p.blinkTick ^= 1; }},
        {"freeMove", 1, [](Player& p, int) { p.freeMove ^= 1; }},
        {"hopTimer", 1, [](Player& p, int) { p.hopTimer ^= 1; }},
    };
    // The table gives 60 flips per seat, so a seat left out of the hash shows up as well as a
    // field left out.
    for (int seat = 0; seat < kSeats; ++seat) {
        for (const auto& [name, count, field] : fields) {
            const std::string where = "players[" + std::to_string(seat) + "]." + name;
            // A named copy, since lambdas cannot capture structured bindings before C++20.
            Field f = field;
            each(where, count, [seat, f](Records& r, int i) { f(r.players[seat], i); });
        }
    }
    return flips;
}

TEST(StateHash, EveryHashedFieldMovesIt) {
    const Records base;
    const uint64_t before = base.Hash();
    for (const Flip& flip : EveryHashedField()) {
        // A fresh copy for each flip, so a failure points to one field and no change can mask
        // another.
        Records r = base;
        flip.apply(r);
        EXPECT_NE(r.Hash(), before) << flip.name << " is not hashed";
    }
}

// The same value in another seat is another state: the hash keeps order.
TEST(StateHash, SeatsAreNotInterchangeable) {
    Records r;
    const uint64_t before = r.Hash();
    std::swap(r.players[0].coins, r.players[1].coins);
    // Moving 10 coins between the seats keeps their total, so a hash that merely summed the coins
    // would not change. It also makes the states differ when both seats began with equal coins and
    // the swap did nothing.
    r.players[0].coins += 10;
    r.players[1].coins -= 10;
    EXPECT_NE(r.Hash(), before);
}

// Builds a record over memory filled with `pattern`, as a stack or heap slot
// left over from something else would hold it, and hashes it.
template <typename Record, typename... Args>
uint64_t HashBuiltOver(unsigned char pattern, Args... args) {
    // Raw bytes need the record's own alignment before an object may be built in them.
    alignas(Record) unsigned char memory[sizeof(Record)];
    std::memset(memory, pattern, sizeof memory);
    Record* record = new (memory) Record(args...);
    rules::StateHash h;
    h.Add(*record);
    // Placement new has no matching delete, so the destructor is called by hand, after the hash
    // has read the record.
    record->~Record();
    return h.Value();
}

template <typename Record, typename... Args>
void ExpectWhole(const char* name, Args... args) {
    // 0xA5 and 0x5A are bitwise complements, 10100101 and 01011010, so a hashed byte that the
    // constructor skips differs between the two runs.
    EXPECT_EQ(HashBuiltOver<Record>(0xA5, args...), HashBuiltOver<Record>(0x5A, args...))
        << name << " leaves a hashed field as the memory held it";
}

TEST(StateHash, EveryConstructorSetsEveryHashedField) {
    ExpectWhole<Player>("Player()");
    // The casts make Args deduce to real pointer types; a bare nullptr would deduce to
    // std::nullptr_t.
    ExpectWhole<Player>("Player(slot, character, ...)", 2, 9, static_cast<Renderer*>(nullptr),
                        static_cast<Dice*>(nullptr), static_cast<BonusDuel*>(nullptr));
    ExpectWhole<Dice>("Dice()");
    ExpectWhole<Dice>("Dice(renderer)", static_cast<Renderer*>(nullptr));
    ExpectWhole<BonusDuel>("BonusDuel()");
    ExpectWhole<BonusDuel>("BonusDuel(renderer)", static_cast<Renderer*>(nullptr));
    ExpectWhole<CharacterSelect>("CharacterSelect()");
    ExpectWhole<CharacterSelect>("CharacterSelect(renderer)", static_cast<Renderer*>(nullptr));
}

// Hashes the program's global records, the ones NewGame sets up, in the same order as
// Records::Hash.
uint64_t ProgramHash() {
    return rules::HashGame(
        {playerCount, currentPlayer, selecting, picks, computerSeats, characterSelect, dice, duel, players});
}

// A new game over records that held anything: the hash of a fresh game is
// one number on every machine, whatever ran there before.
TEST(StateHash, ANewGameIsTheSameOverAnyOldState) {
    uint64_t hashes[2];
    const unsigned char patterns[2] = {0xA5, 0x5A};
    for (int i = 0; i < 2; ++i) {
        // The void* cast marks the overwrite of a class object as deliberate. Pointers inside the
        // records are overwritten too, so nothing may use them until NewGame has run.
        std::memset(static_cast<void*>(players), patterns[i], sizeof players);
        std::memset(static_cast<void*>(&dice), patterns[i], sizeof dice);
        std::memset(static_cast<void*>(&duel), patterns[i], sizeof duel);
        std::memset(static_cast<void*>(&characterSelect), patterns[i], sizeof characterSelect);
        std::memset(picks, patterns[i], sizeof picks);
        std::memset(computerSeats, patterns[i], sizeof computerSeats);
        NewGame();
        hashes[i] = ProgramHash();
    }
    // The two runs are compared with each other, not with a stored constant, so a deliberate
    // change to the starting state does not break this test.
    EXPECT_EQ(hashes[0], hashes[1]);
}

}  // namespace
