// The program-wide game state and the control operations around it.
#pragma once

#include <cstdint>

#include "control/character_select.h"
#include "graphics/renderer.h"
#include "platform/win32.h"
#include "rules/dice.h"
#include "rules/player.h"
#include "rules/seats.h"
#include "screens/help_screen.h"

// The pause after each frame is presented: the game's pace.
constexpr DWORD kFramePause = 75;  // ms

extern int playerCount;
extern int currentPlayer;
extern int selecting;
extern int picks[kSeats];
extern uint8_t windowed;
extern uint8_t helpOpen;
extern uint8_t skipNextFocus;
extern HWND mainWindow;

extern Renderer renderer;
extern Player players[kSeats];
extern Dice dice;
extern CharacterSelect characterSelect;
extern BonusDuel duel;
extern HelpScreen helpScreen;

void RegisterWindowClass(HINSTANCE instance);
void CreateMainWindow(HINSTANCE instance);
int RunLoop();
// One frame: draw, step the current player, hand the turn on, present, pause.
void RunFrame();
LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void ToggleDisplayMode();

// A new game in the selection: every record built afresh (the generator seeded
// by the Dice), every pick empty, no computer seats, the computer players'
// memory reset. WinMain starts with it; it touches neither window nor display.
void NewGame();

// Back to the state before WinMain ran (display released, skipNextFocus 1),
// so that tools and tests can start the game again in the same process.
void ResetGameState();
