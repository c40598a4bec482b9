// One player's record. Its operations live with the subsystem they belong to:
// rules/turn_input.cpp, rules/movement.cpp, rules/square_effects.cpp,
// sound/music.cpp, screens/player_panel.cpp, screens/markers.cpp.
#pragma once

#include <cstdint>

#include "rules/board.h"

class Renderer;
struct Dice;
struct BonusDuel;

struct Player {
    int slot;
    int character;
    int form;
    int coins;
    int items[10];
    uint8_t trophies[8];
    uint8_t shielded;
    uint8_t warpMode;
    int extraTurn;
    uint8_t hasWon;
    int tokenWidth;
    int tokenHeight;
    int figureWidth;
    int figureHeight;
    int x;
    int y;
    int square;
    int walkFrame;
    int targetSquare;
    int destinations[13];
    int chosenDestination;
    int itemMenu[10];
    int itemCursor;
    int animTick;
    int blinkTick;
    uint8_t freeMove;
    int hopTimer;
    Renderer* renderer;
    Board board;
    Dice* dice;
    BonusDuel* duel;

    Player() {}  // only the embedded Board; the game overwrites it before use
    Player(int slot, int character, Renderer* renderer, Dice* dice, BonusDuel* duel);
    void ClearDestinations();
    void ClearItemMenu();

    // Turn input.
    int HandleKey(int key);
    void RollAndPlan();
    void OpenItemMenu();
    void MoveCursor(int direction);

    // Movement and turn end.
    bool Step();
    bool Advance();

    // Square effects.
    void ResolveLanding();
    void LandOnChance();
    void LandOnDuel();
    void LandOnTrophySquare(int kind);
    void LandOnFinalTrophy();
    void LandOnItemDraw();
    void PlaceOn(int square);  // directly, without a walk
    void ApplyItem(int code);
    void Penalty();
    void LoseRandomTrophy();
    void CheckWin();

    // Music.
    void StartMusic();

    // Screens.
    void Draw();
    void DrawMarkers();
};
