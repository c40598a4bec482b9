#include "control/frame_keys.h"
#include "control/game_state.h"
#include "platform/settings.h"
#include "screens/player_panel.h"

void RunFrame() {
    renderer.DrawBoard();
    if (playerCount == 0) {
        characterSelect.Draw();
    } else if (playerCount >= 1 && playerCount <= 4) {
        // Highest slot first, so player 1's token lies on top.
        for (int i = playerCount - 1; i >= 0; --i) players[i].Draw();
    }
    DrawEmptyPanels(&renderer, playerCount);
    dice.Draw();
    duel.Draw();
    if (playerCount != 0) {
        players[currentPlayer].DrawMarkers();
        if (players[currentPlayer].Step()) {
            currentPlayer = (currentPlayer + 1) % playerCount;
            players[currentPlayer].StartMusic();
            if (GameObserver* observer = CurrentGameObserver())
                observer->TurnEnded();
        }
    }
    if (helpOpen)
        helpScreen.Draw();
    renderer.Present();
    // Counted as shown before the pause: a game killed in it resumes here.
    if (GameObserver* observer = CurrentGameObserver())
        observer->FrameDrawn();
    // The computer's pace shortens the wait, never the frames: its keys land
    // on the same frames whatever the setting.
    Sleep(ComputerTurn() && !helpOpen ? platform::ComputerFramePause(kFramePause) : kFramePause);
}

int RunLoop() {
    MSG message;
    // Read once, so a source must be set before the loop starts.
    FrameKeySource* source = CurrentFrameKeySource();
    for (;;) {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                return static_cast<int>(message.wParam);
            TranslateMessage(&message);
            DispatchMessageA(&message);
            continue;  // every waiting message before the next frame
        }
        if (source != nullptr && source->BeforeFrame() == FrameKeySource::Wait)
            continue;
        DispatchFrameKeys();
        RunFrame();
    }
}
