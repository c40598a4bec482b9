/*
 * Sets up a player's record on the start square with 200 coins, empties its destination and item
 * menu lists, and picks the music from the win flag and the square.
 */
#include "rules/player.h"

#include "sound/sounds.h"

Player::Player(int slot_, int character_, Renderer* renderer_, Dice* dice_, BonusDuel* duel_) : board() {
    slot = slot_;
    character = character_;
    tokenWidth = 23;
    tokenHeight = 29;
    figureWidth = 16;
    figureHeight = 24;
    renderer = renderer_;
    square = targetSquare = 0;
    form = 0;
    animTick = 0;
    x = board.SquareX(0);
    y = board.SquareY(0);
    walkFrame = 0;
    freeMove = 0;
    warpMode = 0;
    extraTurn = 0;
    hasWon = 0;
    coins = 200;
    shielded = 0;
    blinkTick = 0;
    for (uint8_t& trophy : trophies) trophy = 0;
    for (int& item : items) item = 0;
    ClearDestinations();
    ClearItemMenu();
    dice = dice_;
    duel = duel_;
    hopTimer = 0;
}

void Player::ClearDestinations() {
    // Empty is -1, because 0 is a real square.
    for (int& d : destinations) d = -1;
    chosenDestination = -1;
}

void Player::ClearItemMenu() {
    for (int& entry : itemMenu) entry = -1;
    itemCursor = -1;
}

void Player::StartMusic() {
    int id;
    if (hasWon) {
        id = kVictoryMusic;
    } else if (square % 10 == 0) {
        id = kCornerMusic;
    } else if (square % 5 == 0) {
        id = kMidSideMusic;
    } else {
        // Multiples of 5 are handled above, so square / 5 numbers the eight runs of four squares
        // between them: 1 to 4 give 0, 36 to 39 give 7.
        id = kRegionMusic0 + square / 5;
    }
    // Restarted even when the same music plays: each hand-over starts it anew.
    PlayMusic(id);
}
