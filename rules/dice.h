// The shared dice and the bonus duel that derives from them.
#pragma once

class Renderer;

struct Dice {
    int values[3] = {};
    Renderer* renderer = nullptr;

    Dice() = default;  // all zero, no seeding
    explicit Dice(Renderer* renderer);
    int Roll(int sides, int slot);
    void Draw();  // screens/dice_pictures.cpp
};

struct BonusDuel : Dice {
    int payout[7] = {};  // indexed by face 1..6; entry 0 unused
    int face = 0;
    int popupFrames = 0;
    Renderer* renderer = nullptr;

    BonusDuel() = default;
    explicit BonusDuel(Renderer* renderer);
    int Play(int form, bool shielded);
    void Draw();  // screens/dice_pictures.cpp
};
