/*
 * Carries out what happens when a token has reached its target. Player::Advance calls
 * ResolveLanding, which picks the effect by the square's kind; the effects change coins, form,
 * items, trophies and position directly. Penalty is the common punishment and the place where a
 * shield absorbs one. Effects that move the token go through PlaceOn, and some then call Advance
 * again to resolve the new square as well.
 */
#include "rules/dice.h"
#include "rules/player.h"
#include "sound/sounds.h"

namespace {

// The item that two dice draw on an item square, by their sum.
constexpr int kDrawnItem[13] = {0, 0, 4, 4, 5, 3, 1, 9, 2, 7, 6, 8, 8};

// Where a random jump lands, by the die.
constexpr int kJumpSquare[7] = {0, 2, 7, 13, 17, 27, 32};

// The squares item 8 lets the player jump to.
constexpr int kWarpSquares[8] = {2, 7, 13, 17, 22, 27, 32, 37};

// First empty inventory entry; a full inventory gives up its last one.
int FreeItemEntry(const int (&items)[10]) {
    for (int i = 0; i < 10; ++i) {
        if (items[i] == 0)
            return i;
    }
    // HandleKey closes the gap after a used item, so the entries stay packed from 0 and only a
    // full inventory gets here.
    return 9;
}

}  // namespace

void Player::ResolveLanding() {
    using namespace SquareKind;
    const int kind = board.KindAt(square);
    if (kind >= kFirstForm && kind <= kLastForm) {
        ApplyItem(kind);
        PlayCue(kFormCue);
        return;
    }
    if (kind >= kFirstTrophy && kind <= kLastTrophy) {
        LandOnTrophySquare(kind);
        return;
    }
    switch (kind) {
        case kStart:
            coins += 100;
            break;
        case kHazard:
            Penalty();
            break;
        case kCoinBonus: {
            const int first = dice->Roll(6, 0);
            const int second = dice->Roll(6, 0);
            coins += first + second;
            PlayCue(kCoinCue);
            StartMusic();
            break;
        }
        case kChance:
            LandOnChance();
            break;
        case kDuel:
            LandOnDuel();
            break;
        case kShortcut:
            // Leads to the opposite shortcut, 5 to 25 or 35 to 15. Advance is not called here: the
            // partner square has the same kind and would send the token back without end.
            PlaceOn((square + 20) % 40);
            PlayCue(kJumpAcrossCue);
            break;
        case kFinalTrophy:
            LandOnFinalTrophy();
            break;
        case kItemDraw:
            LandOnItemDraw();
            break;
        case kBackToSquare2:
        case kBackToSquare7:
            PlaceOn(kind == kBackToSquare2 ? 2 : 7);
            Penalty();
            // Cleared before Advance, because the chance roll on square 7 can grant a new shield
            // that has to survive.
            shielded = 0;
            // walkFrame is still nonzero from the walk, so Advance resolves the new square at
            // once: 2 or 7, or square 0 if the penalty sent the token there.
            Advance();
            break;
        case kRandomJump:
            // None of the six targets is itself a jump square, so the nested landing ends there.
            PlaceOn(kJumpSquare[dice->Roll(6, 0)]);
            Advance();
            break;
        default:
            break;
    }
}

void Player::LandOnChance() {
    if (form == 0)
        return;
    switch (dice->Roll(6, 0)) {
        case 4:
            ApplyItem(9);
            break;
        case 5:
            coins += 10;
            PlayCue(kCoinCue);
            break;
        case 6:
            items[FreeItemEntry(items)] = dice->Roll(6, 0);
            PlayCue(kItemCue);
            break;
        default:
            break;
    }
}

void Player::LandOnDuel() {
    const int result = duel->Play(form, shielded != 0);
    if (result > 0) {
        coins += result;
        PlayCue(kCoinCue);
    } else if (result == -1) {
        Penalty();
    } else if (result == -2) {
        LoseRandomTrophy();
        PlayCue(kHitCue);
    } else {
        PlayCue(kDuelNeutralCue);
    }
    // The duel uses up the shield whatever the result, even when it did not help.
    shielded = 0;
}

void Player::LandOnTrophySquare(int kind) {
    // The trophy goes by the square, the form that wins it by the kind.
    const int trophy = (square - 4) / 5;
    // Square 14 has kind 15, so it holds trophy 2 and form 4 wins it. Kind 18 gives 7, a form
    // ApplyItem never sets, so that square needs a shield or a roll.
    const int winningForm = kind - (SquareKind::kFirstTrophy - 1);
    if (trophies[trophy])
        return;
    // The die is rolled only if neither form nor shield decides, and 4 or more wins. A trophy
    // already held returned above, which leaves the shield unspent.
    if (form == winningForm || shielded || dice->Roll(6, 0) >= 4) {
        trophies[trophy] = 1;
        PlayCue(kTrophyCue);
    } else {
        Penalty();
    }
    shielded = 0;
    CheckWin();
}

void Player::LandOnFinalTrophy() {
    if (trophies[7])
        return;
    trophies[7] = 1;
    shielded = 0;
    PlayCue(kTrophyCue);
    CheckWin();
}

void Player::LandOnItemDraw() {
    const int entry = FreeItemEntry(items);
    const int first = dice->Roll(6, 0);
    const int second = dice->Roll(6, 0);
    PlayCue(kItemCue);
    // The sum runs from 2 to 12, so entries 0 and 1 of the table are never drawn; 5 + 3 gives item
    // 2.
    items[entry] = kDrawnItem[first + second];
}

void Player::PlaceOn(int s) {
    // The target moves along with the square; otherwise Advance would start walking towards the
    // old one.
    square = targetSquare = s;
    x = board.SquareX(s);
    y = board.SquareY(s);
}

void Player::ApplyItem(int code) {
    if (code >= 1 && code <= 6) {
        form = code;
    } else if (code == 7) {
        form = 3;
        freeMove = 1;
    } else if (code == 8) {
        for (int i = 0; i < 8; ++i) destinations[i] = kWarpSquares[i];
        // The -1 ends the list for MoveCursor. With warpMode set, Advance puts the token straight
        // on the chosen square instead of walking.
        destinations[8] = -1;
        chosenDestination = 2;
        warpMode = 1;
    } else if (code == 9) {
        shielded = 1;
    }
}

// A shield takes the whole penalty. Without one, forms 4..6 drop to 1 and forms 1..3 to 0; form 0
// pays 100 coins, or with 99 or fewer loses them all, returns to the start and loses a trophy.
void Player::Penalty() {
    if (shielded) {
        shielded = 0;
        return;
    }
    if (form == 0) {
        PlayCue(kHitCue);
        if (coins >= 100) {
            coins -= 100;
        } else {
            coins = 0;
            PlaceOn(0);
            LoseRandomTrophy();
        }
    } else if (form <= 3) {
        form = 0;
        PlayCue(kFormLossCue);
    } else {
        form = 1;
        PlayCue(kFormLossCue);
    }
}

void Player::LoseRandomTrophy() {
    int held = 0;
    for (uint8_t trophy : trophies) held += trophy ? 1 : 0;
    // Picks the n-th held trophy: with 1, 4 and 6 held, a roll of 2 clears trophy 4. With none
    // held the roll gives 1, nothing matches, and a random value is still used up.
    const int chosen = dice->Roll(held, 0);
    int seen = 0;
    for (uint8_t& trophy : trophies) {
        if (trophy && ++seen == chosen) {
            trophy = 0;
            return;
        }
    }
}

void Player::CheckWin() {
    bool all = true;
    for (uint8_t trophy : trophies) all = all && trophy;
    hasWon = all ? 1 : 0;
}
