// One player's record. Its operations live with the subsystem they belong to:
// rules/turn_input.cpp, rules/movement.cpp, rules/square_effects.cpp,
// rules/player.cpp (the music it starts), screens/player_panel.cpp,
// screens/markers.cpp. Every field starts at zero, so a record is never read
// half made; a field added here is hashed in rules/state_hash.cpp.
#pragma once

#include <cstdint>

#include "rules/board.h"

class Renderer;
struct Dice;
struct BonusDuel;

struct Player {
    int slot = 0;
    int character = 0;
    int form = 0;
    int coins = 0;
    int items[10] = {};
    uint8_t trophies[8] = {};
    uint8_t shielded = 0;
    uint8_t warpMode = 0;
    int extraTurn = 0;
    uint8_t hasWon = 0;
    int tokenWidth = 0;
    int tokenHeight = 0;
    int figureWidth = 0;
    int figureHeight = 0;
    int x = 0;
    int y = 0;
    int square = 0;
    int walkFrame = 0;
    int targetSquare = 0;
    int destinations[13] = {};
    int chosenDestination = 0;
    int itemMenu[10] = {};
    int itemCursor = 0;
    int animTick = 0;
    int blinkTick = 0;
    uint8_t freeMove = 0;
    int hopTimer = 0;
    Renderer* renderer = nullptr;
    Board board;
    Dice* dice = nullptr;
    BonusDuel* duel = nullptr;

    Player() = default;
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

    // Square effects (the rules themselves: rules/landing.h).
    void ResolveLanding();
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
