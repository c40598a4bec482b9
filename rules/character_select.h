// The selection's record: where the arrow stands and how many picks were made.
#pragma once

class Renderer;

struct CharacterSelect {
    int cursor = 0;
    int picksMade = 0;
    Renderer* renderer = nullptr;

    CharacterSelect() = default;
    explicit CharacterSelect(Renderer* renderer);
    // The character a key picks, or kNoPick.
    int HandleKey(int key);
    void Draw();  // screens/dice_pictures.cpp
};

// Figure index 0..10 to the character code a pick yields.
inline int CharacterOfFigure(int figure) {
    return figure < 4 ? figure : figure + 2;
}
