#include "control/game_state.h"

#include "control/frame_keys.h"

// One translation unit, so the objects are built in this order before
// WinMain runs and destroyed in the reverse order after it returns.
Renderer renderer;
Player players[kSeats];
Dice dice;
CharacterSelect characterSelect;
BonusDuel duel;
HelpScreen helpScreen;

int playerCount;
int currentPlayer;
int selecting;
int picks[kSeats];
uint8_t computerSeats[kSeats];
uint8_t windowed;
uint8_t helpOpen;
uint8_t skipNextFocus = 1;
HWND mainWindow;

void NewGame() {
    playerCount = 0;
    helpOpen = 0;
    currentPlayer = 0;
    for (int i = 0; i < kSeats; ++i) players[i] = Player(i, i, &renderer, &dice, &duel);
    for (int& pick : picks) pick = kNoPick;
    selecting = 1;
    for (uint8_t& seat : computerSeats) seat = 0;
    if (ComputerKeySource* computers = CurrentComputerKeySource())
        computers->Reset();

    duel = BonusDuel(&renderer);
    helpScreen = HelpScreen(&renderer);
    dice = Dice(&renderer);  // seeds the generator, once a game
    characterSelect = CharacterSelect(&renderer);
}

void ResetGameState() {
    renderer.GetContext().ReleaseAll();
    renderer.GetContext().ResetErrorText();
    NewGame();
    windowed = 0;
    skipNextFocus = 1;
    mainWindow = nullptr;
}
