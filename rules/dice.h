// The shared dice and the bonus duel that derives from them.
#pragma once

class Renderer;

struct Dice {
    int values[3];
    Renderer* renderer;

    Dice() {}  // the default state: nothing set, no seeding
    explicit Dice(Renderer* renderer);
    int Roll(int sides, int slot);
    void Draw();  // screens/dice_pictures.cpp
};

struct BonusDuel : Dice {
    int payout[7];  // indexed by face 1..6; entry 0 unused
    int face;
    int popupFrames;
    Renderer* renderer;

    BonusDuel() {}
    explicit BonusDuel(Renderer* renderer);
    int Play(int form, bool shielded);
    void Draw();  // screens/dice_pictures.cpp
};
