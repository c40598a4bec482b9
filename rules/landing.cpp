/*
 * Changes a Standing in place by the rules of the square, while dice, duel results, cues and music
 * are asked of a Table. Land picks the effect by kind and returns an Ending, which leaves placing
 * the token, landing again and the win check to the caller. The order and number of rolls matter:
 * an added or moved roll shifts the random values that later rolls get.
 */
#include "rules/landing.h"

#include "rules/board.h"
#include "sound/sounds.h"

namespace rules {
namespace {

// The item that two dice draw on an item square, by their sum.
constexpr int kDrawnItem[13] = {0, 0, 4, 4, 5, 3, 1, 9, 2, 7, 6, 8, 8};

// Where a random jump lands, by the die.
constexpr int kJumpSquare[7] = {0, 2, 7, 13, 17, 27, 32};

// First empty inventory entry; a full inventory gives up its last one.
int FreeItemEntry(const int (&items)[10]) {
    for (int i = 0; i < 10; ++i) {
        if (items[i] == 0)
            return i;
    }
    return 9;
}

void Chance(Standing& s, Table& table) {
    if (s.form == 0)
        return;
    switch (table.Roll(6)) {
        case 4:
            ApplyItem(s, 9);
            break;
        case 5:
            s.coins += 10;
            table.Cue(kCoinCue);
            break;
        case 6: {
            const int item = table.Roll(6);
            s.items[FreeItemEntry(s.items)] = item;
            table.Cue(kItemCue);
            break;
        }
        default:
            break;
    }
}

Ending Duel(Standing& s, Table& table) {
    Ending end;
    const int result = table.Duel(s.form, s.shielded);
    if (result > 0) {
        s.coins += result;
        table.Cue(kCoinCue);
    } else if (result == -1) {
        // Reached only without a shield, since DuelResult pays a shielded player for any throw but
        // a double six.
        end = Penalty(s, table);
    } else if (result == -2) {
        LoseRandomTrophy(s, table);
        table.Cue(kHitCue);
    } else {
        table.Cue(kDuelNeutralCue);
    }
    s.shielded = false;
    return end;
}

Ending TrophySquare(Standing& s, int kind, Table& table) {
    // The trophy goes by the square, the form that wins it by the kind.
    const int trophy = (s.square - 4) / 5;
    // Square 14, of kind 15, holds trophy 2 and goes to form 4. Kind 18 asks for form 7, which
    // nothing here sets, so its trophy takes a shield or a roll of 4 to 6.
    const int winningForm = kind - (SquareKind::kFirstTrophy - 1);
    Ending end;
    if (s.Holds(trophy))
        return end;
    if (s.form == winningForm || s.shielded || table.Roll(6) >= 4) {
        s.trophies |= 1 << trophy;
        table.Cue(kTrophyCue);
    } else {
        end = Penalty(s, table);
    }
    s.shielded = false;
    end.trophies = true;
    return end;
}

}  // namespace

Ending Land(Standing& s, int kind, Table& table) {
    using namespace SquareKind;
    Ending end;
    if (kind >= kFirstForm && kind <= kLastForm) {
        ApplyItem(s, kind);
        table.Cue(kFormCue);
        return end;
    }
    if (kind >= kFirstTrophy && kind <= kLastTrophy)
        return TrophySquare(s, kind, table);
    switch (kind) {
        case kStart:
            s.coins += 100;
            break;
        case kHazard:
            end = Penalty(s, table);
            break;
        case kCoinBonus: {
            const int first = table.Roll(6);
            const int second = table.Roll(6);
            s.coins += first + second;
            table.Cue(kCoinCue);
            table.Music(s);
            break;
        }
        case kChance:
            Chance(s, table);
            break;
        case kDuel:
            end = Duel(s, table);
            break;
        case kShortcut:
            // Squares 5 and 25 lead to each other, as do 15 and 35. All four are shortcuts, so
            // walksOn stays false: landing again would bounce the token without end.
            s.square = (s.square + 20) % 40;
            end.placed = true;
            table.Cue(kJumpAcrossCue);
            break;
        case kFinalTrophy:
            if (s.Holds(7))
                break;
            s.trophies |= 1 << 7;
            s.shielded = false;
            table.Cue(kTrophyCue);
            end.trophies = true;
            break;
        case kItemDraw: {
            const int entry = FreeItemEntry(s.items);
            const int first = table.Roll(6);
            const int second = table.Roll(6);
            table.Cue(kItemCue);
            s.items[entry] = kDrawnItem[first + second];
            break;
        }
        case kBackToSquare2:
        case kBackToSquare7:
            // The move comes before the penalty, which may itself send the token to square 0: with
            // form 0, no shield and 40 coins the player ends there, then lands on the start and
            // gets 100 coins.
            s.square = kind == kBackToSquare2 ? 2 : 7;
            end = Penalty(s, table);
            s.shielded = false;
            end.placed = end.walksOn = true;
            break;
        case kRandomJump:
            // The six targets are coin or chance squares, which place no token, so the second
            // landing is the last.
            s.square = kJumpSquare[table.Roll(6)];
            end.placed = end.walksOn = true;
            break;
        default:
            break;
    }
    return end;
}

// A form is lost before any coins: 4 to 6 drop to 1, and 1 to 3 drop to 0. Form 0 pays 100 coins;
// with 99 or fewer it loses them all and a trophy, and goes back to square 0.
Ending Penalty(Standing& s, Table& table) {
    Ending end;
    if (s.shielded) {
        s.shielded = false;
        return end;
    }
    if (s.form == 0) {
        table.Cue(kHitCue);
        if (s.coins >= 100) {
            s.coins -= 100;
        } else {
            s.coins = 0;
            s.square = 0;
            end.placed = true;
            LoseRandomTrophy(s, table);
        }
    } else if (s.form <= 3) {
        s.form = 0;
        table.Cue(kFormLossCue);
    } else {
        s.form = 1;
        table.Cue(kFormLossCue);
    }
    return end;
}

void LoseRandomTrophy(Standing& s, Table& table) {
    int held = 0;
    for (int t = 0; t < 8; ++t) held += s.Holds(t) ? 1 : 0;
    // With trophies 0, 3 and 6 held, a 2 picks trophy 3. With none held, the die of no sides gives
    // 1, the loop finds no match and nothing changes.
    const int chosen = table.Roll(held);
    int seen = 0;
    for (int t = 0; t < 8; ++t) {
        if (s.Holds(t) && ++seen == chosen) {
            s.trophies &= ~(1 << t);
            return;
        }
    }
}

void ApplyItem(Standing& s, int code) {
    if (code >= 1 && code <= 6) {
        s.form = code;
    } else if (code == 7) {
        s.form = 3;
        s.freeMove = true;
    } else if (code == 9) {
        s.shielded = true;
    }
}

void RemoveItem(int (&items)[10], int entry) {
    for (int k = entry; k < 9; ++k) items[k] = items[k + 1];
    items[9] = 0;
}

// The order of the tests matters, as each relies on the cases already returned. A double six beats
// the shield, the shield beats a b of 6, and that b beats form 6.
int DuelResult(int form, bool shielded, int a, int b, int c) {
    if (a == 6 && c == 6)
        return -2;
    if (shielded)
        return kDuelPayout[a];
    if (b == 6)
        return -1;
    if (form == 6)
        return kDuelPayout[a];
    if (a == 6)
        return -1;
    if (a == 2) {
        if (b != 5)
            return kDuelPayout[2];
        if (form == 5)
            return 0;
        if (form == 2)
            return kDuelPayout[2];
        return -1;
    }
    if (form == 0 || form == 1) {
        if ((a == 3 && b >= 3) || (a == 4 && b == 3))
            return 0;
        return -1;
    }
    if (a == 3)
        return kDuelPayout[3];
    if (a == 5)
        return (form == 2 && b <= 2) ? kDuelPayout[5] : -1;
    // Only an a of 1 or 4 with forms 2 to 5 is left here. Form 3 with a 4 and b 5 wins 20.
    if (b <= 2)
        return -1;
    if (form == 5 && b == 4)
        return 0;
    return kDuelPayout[a];
}

}  // namespace rules
