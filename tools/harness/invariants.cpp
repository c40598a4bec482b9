#include "tools/harness/invariants.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "control/frame_keys.h"
#include "control/game_state.h"
#include "platform/headless/headless.h"
#include "platform/mmsystem.h"
#include "sound/sounds.h"

namespace harness {
namespace {

bool Broken(Violation* v, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(v->text, sizeof v->text, format, args);
    va_end(args);
    return false;
}

// Sixteen bytes at a time: the spans are short and of fixed length, and the
// library call would cost more than the comparison.
typedef uint64_t Chunk __attribute__((vector_size(16)));

Chunk Load(const unsigned char* at) {
    Chunk c;
    std::memcpy(&c, at, sizeof c);
    return c;
}

// The bits in which two spans differ, folded into one chunk; a length that
// is no multiple of sixteen ends on a chunk overlapping the one before.
template <size_t Length>
Chunk Difference(const unsigned char* a, const unsigned char* b) {
    static_assert(Length >= sizeof(Chunk));
    Chunk d = Load(a) ^ Load(b);
    for (size_t i = sizeof(Chunk); i + sizeof(Chunk) <= Length; i += sizeof(Chunk))
        d |= Load(a + i) ^ Load(b + i);
    if (Length % sizeof(Chunk) != 0)
        d |= Load(a + Length - sizeof(Chunk)) ^ Load(b + Length - sizeof(Chunk));
    return d;
}

bool Zero(Chunk d) {
    return (d[0] | d[1]) == 0;
}

// 1 for a value outside least..most, as one comparison; ones are or-ed
// together, without a branch each.
unsigned Outside(int value, int least, int most) {
    return static_cast<unsigned>(value) - static_cast<unsigned>(least) >
           static_cast<unsigned>(most) - static_cast<unsigned>(least);
}

// The valid picks (5 is "none yet") and the characters, as bit sets.
constexpr unsigned kCharacterBits = 0x1FCF, kPickBits = kCharacterBits | 1u << 5;
bool In(unsigned bits, int value) {
    return !Outside(value, 0, 12) && (bits >> value & 1) != 0;
}

// What Check asks of the game-wide fields, in one expression with no branch to
// mispredict; the rules are gone through one by one only when it fails.
bool GlobalsPass() {
    unsigned bad = Outside(selecting, 0, 1) | (selecting != 0 && playerCount != 0) |
                   (selecting == 0 && Outside(playerCount, 1, 4)) |
                   Outside(currentPlayer, 0, playerCount > 0 ? playerCount - 1 : 0) | (windowed > 1) |
                   (helpOpen > 1) | (skipNextFocus > 1);
    for (int pick : picks) bad |= In(kPickBits, pick) ? 0u : 1u;
    bad |= Outside(characterSelect.cursor, 0, 10) | (characterSelect.picksMade < 0) |
           Outside(helpScreen.page, 0, 5);
    bad |= Outside(dice.values[0], 1, 8) | Outside(dice.values[1], 1, 6) | Outside(dice.values[2], 1, 6);
    bad |= Outside(duel.face, 0, 7) | Outside(duel.popupFrames, 0, 25);
    return !bad;
}

// CheckMotion's rules in one expression, for the frames of a walk.
bool MotionPasses(const Player& p) {
    // (value - 2) % 5 != 0 without the division: times the inverse of 5
    // modulo 2^32, the multiples of 5 are exactly the results up to 2^32 / 5.
    constexpr auto OffGrid = [](int value) {
        return (static_cast<uint32_t>(value) - 2u) * 0xCCCCCCCDu > 0x33333333u;
    };
    if (Outside(p.square, 0, 39) | Outside(p.targetSquare, 0, 39) | Outside(p.walkFrame, 0, 5) |
        Outside(p.x, 162, 582) | Outside(p.y, 2, 422) | OffGrid(p.x) | OffGrid(p.y))
        return false;
    bool atRest = p.square == p.targetSquare && p.walkFrame == 0;
    return !atRest || (p.x == AnchorX(p.square) && p.y == AnchorY(p.square));
}

bool CountersPass(const Player& p) {
    return !(Outside(p.hopTimer, 0, 2) | Outside(p.animTick, 0, 3) | Outside(p.blinkTick, 0, 1));
}

bool IsFlag(int value) {
    return value == 0 || value == 1;
}
bool IsCharacter(int c) {
    return (c >= 0 && c <= 3) || (c >= 6 && c <= 12);
}

}  // namespace

// Corners are 60 pixels, side squares 40; square 0's anchor is (582, 422).
int AnchorX(int s) {
    if (s <= 10)
        return 582 - 40 * s + (s == 10 ? -20 : 0);
    if (s <= 20)
        return 162;
    if (s < 30)
        return 582 - 40 * (30 - s);
    return 582;
}

int AnchorY(int s) {
    if (s <= 10)
        return 422;
    if (s < 20)
        return 422 - 40 * (s - 10);
    if (s <= 30)
        return 2;
    return 422 - 40 * (40 - s);
}

// Where the token is and where it walks: changes every frame of a walk.
bool CheckMotion(const Player& p, Violation* v) {
    const int s = p.slot;
    if (p.square < 0 || p.square > 39)
        return Broken(v, "player %d: square %d outside 0..39", s, p.square);
    if (p.targetSquare < 0 || p.targetSquare > 39) {
        return Broken(v, "player %d: targetSquare %d outside 0..39", s, p.targetSquare);
    }
    if (p.walkFrame < 0 || p.walkFrame > 5)
        return Broken(v, "player %d: walkFrame %d outside 0..5", s, p.walkFrame);

    // Tokens move 5 pixels at a time between anchor points, all of which
    // lie on that grid inside the ring.
    if (p.x < 162 || p.x > 582 || p.y < 2 || p.y > 422 || (p.x - 2) % 5 != 0 || (p.y - 2) % 5 != 0) {
        return Broken(v, "player %d: token at (%d, %d), off the board's 5-pixel grid", s, p.x, p.y);
    }
    bool atRest = p.square == p.targetSquare && p.walkFrame == 0;
    if (atRest && (p.x != AnchorX(p.square) || p.y != AnchorY(p.square))) {
        return Broken(v, "player %d: at rest on square %d at (%d, %d), its anchor is (%d, %d)", s, p.square,
                      p.x, p.y, AnchorX(p.square), AnchorY(p.square));
    }
    return true;
}

// What Draw advances every frame, record or no other change.
bool CheckCounters(const Player& p, Violation* v) {
    const int s = p.slot;
    if (p.hopTimer < 0 || p.hopTimer > 2)
        return Broken(v, "player %d: hopTimer %d outside 0..2", s, p.hopTimer);
    if (p.animTick < 0 || p.animTick > 3)
        return Broken(v, "player %d: animTick %d outside 0..3", s, p.animTick);
    if (!IsFlag(p.blinkTick))
        return Broken(v, "player %d: blinkTick %d is not 0 or 1", s, p.blinkTick);
    return true;
}

bool CheckPlayer(const Player& p, Violation* v) {
    const int s = p.slot;
    if (p.form < 0 || p.form > 6)
        return Broken(v, "player %d: form %d outside 0..6", s, p.form);
    if (p.coins < 0)
        return Broken(v, "player %d: coins %d below 0", s, p.coins);

    bool emptySeen = false;
    for (int i = 0; i < 10; ++i) {
        int code = p.items[i];
        if (code < 0 || code > 9)
            return Broken(v, "player %d: items[%d] = %d is no item code", s, i, code);
        if (code == 0)
            emptySeen = true;
        else if (emptySeen)
            return Broken(v, "player %d: items not packed: items[%d] = %d after an empty entry", s, i, code);
    }
    bool allTrophies = true;
    for (int i = 0; i < 8; ++i) {
        if (!IsFlag(p.trophies[i]))
            return Broken(v, "player %d: trophies[%d] = %d is not 0 or 1", s, i, p.trophies[i]);
        if (!p.trophies[i])
            allTrophies = false;
    }
    struct {
        const char* name;
        int value;
    } flags[] = {{"shielded", p.shielded},
                 {"warpMode", p.warpMode},
                 {"extraTurn", p.extraTurn},
                 {"hasWon", p.hasWon},
                 {"freeMove", p.freeMove}};
    for (auto& f : flags) {
        if (!IsFlag(f.value))
            return Broken(v, "player %d: %s = %d is not 0 or 1", s, f.name, f.value);
    }
    if ((p.hasWon != 0) != allTrophies) {
        return Broken(v, "player %d: hasWon %d but %s eight trophies held", s, p.hasWon,
                      allTrophies ? "all" : "not all");
    }
    if (p.tokenWidth != 23 || p.tokenHeight != 29 || p.figureWidth != 16 || p.figureHeight != 24) {
        return Broken(v, "player %d: cell sizes %d x %d, %d x %d changed", s, p.tokenWidth, p.tokenHeight,
                      p.figureWidth, p.figureHeight);
    }
    if (!CheckMotion(p, v) || !CheckCounters(p, v))
        return false;

    int used = 0;
    while (used < 13 && p.destinations[used] != -1) {
        int d = p.destinations[used];
        if (d < 0 || d > 39)
            return Broken(v, "player %d: destinations[%d] = %d is no square", s, used, d);
        for (int k = 0; k < used; ++k) {
            if (p.destinations[k] == d)
                return Broken(v, "player %d: destination %d listed twice", s, d);
        }
        ++used;
    }
    for (int i = used; i < 13; ++i) {
        if (p.destinations[i] != -1) {
            return Broken(v, "player %d: destinations[%d] = %d after the -1 that ends the list", s, i,
                          p.destinations[i]);
        }
    }
    if (used == 0 && p.chosenDestination != -1) {
        return Broken(v, "player %d: chosenDestination %d with no destinations", s, p.chosenDestination);
    }
    if (used > 0) {
        bool found = false;
        for (int i = 0; i < used; ++i) found = found || p.destinations[i] == p.chosenDestination;
        if (!found)
            return Broken(v, "player %d: chosenDestination %d is not a destination", s, p.chosenDestination);
    }

    bool menuOpen = false;
    for (int i = 0; i < 10; ++i) menuOpen = menuOpen || p.itemMenu[i] != -1;
    if (menuOpen != (p.itemCursor != -1)) {
        return Broken(v, "player %d: itemCursor %d but the item menu is %s", s, p.itemCursor,
                      menuOpen ? "open" : "closed");
    }
    if (menuOpen) {
        for (int i = 0; i < 10; ++i) {
            int expected = p.items[i] != 0 ? i : -1;
            if (p.itemMenu[i] != expected) {
                return Broken(v, "player %d: itemMenu[%d] = %d with items[%d] = %d", s, i, p.itemMenu[i], i,
                              p.items[i]);
            }
        }
        if (p.itemCursor < 0 || p.itemCursor > 9 || p.itemMenu[p.itemCursor] == -1) {
            return Broken(v, "player %d: itemCursor %d is on no item", s, p.itemCursor);
        }
    }
    return true;
}

void InvariantChecker::Reset() {
    winner = -1;
    soundsSeen = 0;
    for (bool& valid : checkedValid) valid = false;
    steady = false;
}

bool InvariantChecker::CheckChanged(int i, Violation* v) {
    const Player& p = players[i];
    // CheckPlayer reads the fields from slot to hopTimer, nothing else; all
    // but the walk and the counters lie in the three spans compared here.
    constexpr size_t kFirst = offsetof(Player, slot), kWalk = offsetof(Player, x);
    constexpr size_t kLists = offsetof(Player, destinations), kCounters = offsetof(Player, animTick);
    constexpr size_t kFree = offsetof(Player, freeMove), kEnd = offsetof(Player, hopTimer) + sizeof(int);
    static_assert(kFirst == 0 && kWalk < kLists && kLists < kCounters && kCounters < kFree && kFree < kEnd);
    static_assert(sizeof checked[0] >= kEnd);
    const auto* now = reinterpret_cast<const unsigned char*>(&p);
    unsigned char* seen = checked[i];
    if (checkedValid[i] &&
        Zero(Difference<kWalk>(seen, now) | Difference<kCounters - kLists>(seen + kLists, now + kLists)) &&
        seen[kFree] == now[kFree]) {
        // The walk is looked at again only when it moved: CheckMotion reads
        // nothing else but the slot.
        if (!Zero(Difference<kLists - kWalk>(seen + kWalk, now + kWalk))) {
            if (!MotionPasses(p) && !CheckMotion(p, v))
                return false;
            std::memcpy(seen + kWalk, now + kWalk, kLists - kWalk);
        }
        return CountersPass(p) || CheckCounters(p, v);
    }
    checkedValid[i] = false;
    if (!CheckPlayer(p, v))
        return false;
    std::memcpy(seen, now, kEnd);
    checkedValid[i] = true;
    return true;
}

bool InvariantChecker::Check(Violation* v) {
    if (!GlobalsPass() && !CheckGlobals(v))
        return false;
    for (int i = 0; i < 4; ++i) {
        const Player& p = players[i];
        if (p.slot != i)
            return Broken(v, "players[%d] has slot %d", i, p.slot);
        if (!CheckChanged(i, v))
            return false;
        if (i < playerCount && (!In(kCharacterBits, p.character) || p.character != picks[i])) {
            return Broken(v, "player %d plays character %d, picked %d", i, p.character, picks[i]);
        }
        if (i < playerCount && p.hasWon && winner == -1)
            winner = i;
    }
    return CheckSounds(v) && CheckWinner(v);
}

bool InvariantChecker::CheckFrame(bool quiet, Violation* v) {
    // Keys the game presses for its computer players are messages too.
    quiet = quiet && steady &&
            (computerSeats[0] | computerSeats[1] | computerSeats[2] | computerSeats[3]) == 0 &&
            selecting == lastSelecting && playerCount == lastPlayerCount && currentPlayer == lastCurrent;
    const Player* walker = playerCount > 0 && quiet ? &players[currentPlayer] : nullptr;
    if (walker && (walker->square != lastSquare || (walker->walkFrame == 0) != lastAtRest))
        quiet = false;
    lastQuiet = quiet;
    if (!quiet) {
        steady = Check(v);
        lastSelecting = selecting;
        lastPlayerCount = playerCount;
        lastCurrent = currentPlayer;
        if (playerCount > 0 && steady) {
            const Player& p = players[currentPlayer];
            lastSquare = p.square;
            lastAtRest = p.walkFrame == 0;
        }
        return steady;
    }
    for (int i = 0; i < playerCount; ++i) {
        if (!CountersPass(players[i]) && !CheckCounters(players[i], v))
            return false;
    }
    // The walk moves the token nearly every frame: its rules are cheaper
    // checked than a comparison that would skip them.
    if (walker && !MotionPasses(*walker) && !CheckMotion(*walker, v))
        return false;
    if ((Outside(duel.face, 0, 7) | Outside(duel.popupFrames, 0, 25)) && !CheckGlobals(v))
        return false;
    return CheckSounds(v);
}

bool InvariantChecker::CheckGlobals(Violation* v) {
    if (!IsFlag(selecting))
        return Broken(v, "selecting = %d is not 0 or 1", selecting);
    if (selecting && playerCount != 0)
        return Broken(v, "playerCount %d while selecting", playerCount);
    if (!selecting && (playerCount < 1 || playerCount > 4)) {
        return Broken(v, "playerCount %d after the selection", playerCount);
    }
    if (currentPlayer < 0 || currentPlayer >= (playerCount > 0 ? playerCount : 1)) {
        return Broken(v, "currentPlayer %d with playerCount %d", currentPlayer, playerCount);
    }
    if (!IsFlag(windowed) || !IsFlag(helpOpen) || !IsFlag(skipNextFocus)) {
        return Broken(v, "windowed %d, helpOpen %d, skipNextFocus %d: not all flags", windowed, helpOpen,
                      skipNextFocus);
    }
    for (int i = 0; i < 4; ++i) {
        if (picks[i] != 5 && !IsCharacter(picks[i]))
            return Broken(v, "picks[%d] = %d is no character", i, picks[i]);
    }
    if (characterSelect.cursor < 0 || characterSelect.cursor > 10) {
        return Broken(v, "selection cursor %d outside 0..10", characterSelect.cursor);
    }
    if (characterSelect.picksMade < 0)
        return Broken(v, "picksMade %d below 0", characterSelect.picksMade);
    if (helpScreen.page < 0 || helpScreen.page > 5)
        return Broken(v, "help page %d outside 0..5", helpScreen.page);
    // Slot 0 also takes the roll that picks a lost trophy, among up to eight.
    for (int i = 0; i < 3; ++i) {
        int top = i == 0 ? 8 : 6;
        if (dice.values[i] < 1 || dice.values[i] > top) {
            return Broken(v, "dice.values[%d] = %d outside 1..%d", i, dice.values[i], top);
        }
    }
    if (duel.face < 0 || duel.face > 7)
        return Broken(v, "duel face %d outside 0..7", duel.face);
    if (duel.popupFrames < 0 || duel.popupFrames > 25) {
        return Broken(v, "duel popupFrames %d outside 0..25", duel.popupFrames);
    }

    return true;
}

bool InvariantChecker::CheckSounds(Violation* v) {
    // Every sound since the last check is one of the game's own: music loops
    // in the background, a cue plays to its end.
    const auto& sounds = headless::SoundCalls();
    if (sounds.size() < soundsSeen)
        soundsSeen = 0;  // a tool took the record away since
    while (soundsSeen < sounds.size()) {
        const headless::SoundCall& call = sounds[soundsSeen++];
        if (SoundName(call.id) == nullptr)
            return Broken(v, "sound %d played: no sound of the game", call.id);
        bool music = call.id < kCoinCue;
        uint32_t wanted = music ? SND_RESOURCE | SND_ASYNC | SND_LOOP : SND_RESOURCE;
        if (call.flags != wanted) {
            return Broken(v, "%s %s played with flags 0x%X", music ? "music" : "cue", SoundName(call.id),
                          static_cast<unsigned>(call.flags));
        }
    }
    return true;
}

bool InvariantChecker::CheckWinner(Violation* v) {
    if (winner != -1) {
        if (currentPlayer != winner)
            return Broken(v, "player %d has won but player %d is current", winner, currentPlayer);
        for (int i = 0; i < playerCount; ++i) {
            if (i != winner && players[i].hasWon)
                return Broken(v, "players %d and %d have both won", winner, i);
        }
        if (!players[winner].hasWon)
            return Broken(v, "player %d won and lost it again", winner);
    }
    return true;
}

}  // namespace harness
