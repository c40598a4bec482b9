#include "rules/dice.h"

#include "rules/landing.h"
#include "rules/random.h"

Dice::Dice(Renderer* renderer_) : renderer(renderer_) {
    SeedRandom(SeedFromSource());
    values[0] = values[1] = values[2] = 6;
}

// Scales 0..32767 onto 1..sides: with 6 sides, r = 16384 gives 4.0001 and so 4. Zero sides yields
// 1, as when LoseRandomTrophy finds no trophy.
int Dice::Roll(int sides, int slot) {
    const int r = NextRandom();
    // Only r = 32767 reaches sides + 1; it counts as the top face.
    int result = static_cast<int>(r / static_cast<double>(kRandomMax) * sides + 1);
    if (sides >= 1 && result > sides)
        result = sides;
    if (sides == 0)
        result = 1;
    values[slot] = result;
    return result;
}

// The Dice part stays all zero: the duel only ever rolls into its own slot 0.
BonusDuel::BonusDuel(Renderer* renderer_) : face(0), popupFrames(0), renderer(renderer_) {
    for (int f = 0; f < 7; ++f) payout[f] = rules::kDuelPayout[f];
}

int BonusDuel::Play(int form, bool shielded) {
    const rules::DuelThrow dice = rules::ThrowDuel([this] { return Roll(6, 0); });
    face = dice.a;
    popupFrames = 25;
    const int result = rules::DuelResult(form, shielded, dice.a, dice.b, dice.c);
    if (result == -2)
        face = 7;  // a double six: the card of its own
    return result;
}
