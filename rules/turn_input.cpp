/*
 * Turns one key press into a step of a player's turn. Space uses the item under the menu cursor,
 * else confirms the chosen destination, else rolls the dice and plans where the token may go. The
 * arrows move the item cursor while the menu is open and the destination otherwise. Everything
 * hangs on itemCursor and chosenDestination, where -1 means no open menu and nothing chosen yet.
 */
#include "platform/win32.h"
#include "rules/dice.h"
#include "rules/landing.h"
#include "rules/player.h"
#include "sound/sounds.h"

int Player::HandleKey(int key) {
    if (hasWon)
        return slot;
    switch (key) {
        case VK_SHIFT:
            if (items[0] != 0 && chosenDestination == -1 && itemCursor == -1) {
                OpenItemMenu();
            } else {
                ClearItemMenu();
            }
            break;
        case VK_SPACE:
            if (warpMode)
                PlayCue(kWarpCue);
            if (itemCursor >= 0) {
                const int used = itemCursor;
                // The item has to be applied before RemoveItem, because items[used] is read here.
                ApplyItem(items[used]);
                rules::RemoveItem(items, used);
                ClearItemMenu();
            } else if (chosenDestination >= 0) {
                targetSquare = chosenDestination;
            } else {
                RollAndPlan();
            }
            break;
        case VK_LEFT:
            if (walkFrame == 0)
                MoveCursor(-1);
            break;
        case VK_RIGHT:
            if (walkFrame == 0)
                MoveCursor(+1);
            break;
        default:
            break;
    }
    return slot;
}

void Player::RollAndPlan() {
    const int a = dice->Roll(6, 1);
    const int b = dice->Roll(6, 2);
    if (a == b) {
        if (form == 3 || form == 5) {
            freeMove = 1;
        } else {
            extraTurn = 1;
        }
    }
    // The ring has 40 squares, so 3 + 4 from square 35 gives 42 % 40 = 2.
    destinations[0] = (square + a + b) % 40;
    chosenDestination = destinations[0];
    if (form == 4) {
        destinations[1] = (destinations[0] + 1) % 40;
    } else if (freeMove) {
        // A double 2 fills entries 1 to 4 with the four squares after the rolled one; a double 6
        // fills up to entry 12.
        for (int i = 1; i <= 12 && i <= a + b; ++i) destinations[i] = (destinations[0] + i) % 40;
    }
}

void Player::OpenItemMenu() {
    itemCursor = 0;
    for (int i = 0; i < 10; ++i) {
        if (items[i] != 0)
            itemMenu[i] = i;
    }
}

void Player::MoveCursor(int d) {
    if (itemCursor != -1) {
        // Left from the first entry wraps to the last used one, just before the first -1; a full
        // menu has none and stays at 9.
        if (d == -1 && itemCursor == 0) {
            itemCursor = 9;
            for (int k = 1; k <= 9; ++k) {
                if (itemMenu[k] == -1) {
                    itemCursor = k - 1;
                    break;
                }
            }
            return;
        }
        const int i = itemCursor;
        if (d == +1 && (i == 9 || itemMenu[i + 1] == -1)) {
            itemCursor = 0;
        } else {
            itemCursor = i + d;
        }
        return;
    }

    if (d == -1 && chosenDestination == destinations[0]) {
        chosenDestination = destinations[12];
        for (int k = 1; k <= 12; ++k) {
            if (destinations[k] == -1) {
                chosenDestination = destinations[k - 1];
                break;
            }
        }
        return;
    }
    for (int i = 0; i <= 12; ++i) {
        if (destinations[i] != chosenDestination)
            continue;
        if (d == +1 && (i == 12 || destinations[i + 1] == -1)) {
            chosenDestination = destinations[0];
        } else {
            chosenDestination = destinations[i + d];
        }
        return;
    }
}
