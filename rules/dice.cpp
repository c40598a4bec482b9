/*
 * Turns raw random values into die faces and plays the duel on top of them. Building a Dice
 * reseeds the shared generator, which restarts the sequence for later rolls. Play's result is a
 * code that Player::LandOnDuel acts on: above 0 is coins won, 0 is nothing, -1 a penalty and -2 a
 * lost trophy.
 */
#include "rules/dice.h"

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

// The Dice part is left as it is: the duel only ever rolls into its own slot 0.
BonusDuel::BonusDuel(Renderer* renderer_) : face(0), popupFrames(0), renderer(renderer_) {
    constexpr int kPayout[7] = {0, 1, 5, 10, 20, 50, 100};
    for (int f = 0; f < 7; ++f) payout[f] = kPayout[f];
}

int BonusDuel::Play(int form, bool shielded) {
    const int a = Roll(6, 0);
    face = a;
    popupFrames = 25;
    const int b = Roll(6, 0);
    // The third roll is made only after a first 6, and a 6 there costs a trophy even with a
    // shield.
    if (a == 6 && Roll(6, 0) == 6) {
        face = 7;
        return -2;
    }
    if (shielded)
        return payout[a];
    if (b == 6)
        return -1;
    if (form == 6)
        return payout[a];
    if (a == 6)
        return -1;
    if (a == 2) {
        if (b != 5)
            return payout[2];
        if (form == 5)
            return 0;
        if (form == 2)
            return payout[2];
        return -1;
    }
    if (form == 0 || form == 1) {
        if ((a == 3 && b >= 3) || (a == 4 && b == 3))
            return 0;
        return -1;
    }
    if (a == 3)
        return payout[3];
    if (a == 5)
        return (form == 2 && b <= 2) ? payout[5] : -1;
    // Only a = 1 or a = 4 gets this far, so b = 3..5 pays 1 or 20, except for form 5 with b = 4.
    if (b <= 2)
        return -1;
    if (form == 5 && b == 4)
        return 0;
    return payout[a];
}
