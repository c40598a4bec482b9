#include "control/game_state.h"

#include "control/frame_keys.h"
#include "players/computer_player.h"

// One translation unit, so the objects are built in this order before
// WinMain runs and destroyed in the reverse order after it returns.
Renderer renderer;
Player players[4];
Dice dice;
CharacterSelect characterSelect;
BonusDuel duel;
HelpScreen helpScreen;

int playerCount;
int currentPlayer;
int selecting;
int picks[4];
uint8_t windowed;
uint8_t helpOpen;
uint8_t skipNextFocus = 1;
HWND mainWindow;

void ResetGameState() {
    renderer.GetContext().ReleaseAll();
    renderer.GetContext().ResetErrorText();
    playerCount = 0;
    currentPlayer = 0;
    selecting = 0;
    for (int& pick : picks) pick = 0;
    windowed = 0;
    helpOpen = 0;
    skipNextFocus = 1;
    mainWindow = nullptr;
    for (uint8_t& seat : computerSeats) seat = 0;
    computer::ResetComputerPlayers();
}
