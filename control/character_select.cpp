// Picking the characters; a pick already taken ends the selection.
#include "control/character_select.h"

#include "control/frame_keys.h"
#include "control/game_state.h"
#include "platform/win32.h"

namespace {

// The number of players once the latest pick ends the selection, else 0.
int PlayersAfterPicks() {
    if (picks[1] != kNoPick && picks[1] == picks[0])
        return 1;
    if (picks[2] != kNoPick && (picks[2] == picks[1] || picks[2] == picks[0]))
        return 2;
    if (picks[3] != kNoPick && (picks[3] == picks[2] || picks[3] == picks[1] || picks[3] == picks[0]))
        return 3;
    if (picks[3] != kNoPick)
        return 4;
    return 0;
}

}  // namespace

void HandleSelectionKey(int key) {
    // C picks as Space does, and the seat goes to the computer.
    const bool forComputer = key == kComputerPickKey;
    const int pick = characterSelect.HandleKey(forComputer ? VK_SPACE : key);
    for (int i = 0; i < kSeats; ++i) {
        if (picks[i] == kNoPick) {
            picks[i] = pick;
            if (pick != kNoPick)
                computerSeats[i] = forComputer;
            break;
        }
    }

    const int count = PlayersAfterPicks();
    if (count == 0)
        return;
    playerCount = count;
    selecting = 0;
    for (int i = count; i < kSeats; ++i) computerSeats[i] = 0;  // the pick that ended it plays no seat
    // All four are rebuilt, the unused slots too, so every record is whole.
    for (int i = 0; i < kSeats; ++i) players[i] = Player(i, picks[i], &renderer, &dice, &duel);
    players[currentPlayer].StartMusic();
}
