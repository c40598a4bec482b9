#pragma once

class Renderer;

struct CharacterSelect {
    int cursor;
    int picksMade;
    Renderer* renderer;

    CharacterSelect() {}
    explicit CharacterSelect(Renderer* renderer);
    int HandleKey(int key);
    void Draw();  // screens/dice_pictures.cpp
};

// A key while the characters are picked: the pick rule, then the game's start.
void HandleSelectionKey(int key);

// Figure index 0..10 to the character code a pick yields.
inline int CharacterOfFigure(int figure) {
    return figure < 4 ? figure : figure + 2;
}
