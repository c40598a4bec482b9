#include "tools/harness/bot.h"

#include "control/game_state.h"

namespace harness {

Bot::Bot(uint64_t seed, const BotStyle& s) : state(seed ^ 0x9E3779B97F4A7C15ull), style(s) {
    if (style.players < 1)
        style.players = 1;
    if (style.players > 4)
        style.players = 4;
    // Distinct figures for the players who take part; the one after them
    // repeats an earlier pick, which is what ends the selection.
    for (int i = 0; i < 4; ++i) {
        if (i < style.players) {
            bool taken;
            do {
                figures[i] = static_cast<int>(Random(11));
                taken = false;
                for (int k = 0; k < i; ++k) taken = taken || figures[k] == figures[i];
            } while (taken);
        } else {
            figures[i] = figures[Random(static_cast<uint32_t>(style.players))];
        }
    }
}

uint32_t Bot::Random(uint32_t bound) {
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return bound ? static_cast<uint32_t>(z % bound) : 0;
}

void Bot::Push(const Input& input) {
    if (count == 32)
        return;
    queue[(head + count++) % 32] = input;
}

void Bot::Pause() {
    int frames = static_cast<int>(Random(3));
    for (int i = 0; i < frames; ++i) Push(Input::Wait());
}

Input Bot::Next() {
    if (count == 0)
        Plan();
    if (count == 0)
        return Input::Wait();
    Input a = queue[head];
    head = (head + 1) % 32;
    --count;
    return a;
}

void Bot::Plan() {
    uint32_t roll = Random(1000);
    uint32_t edge = static_cast<uint32_t>(style.nonsensePerMille);
    if (roll < edge) {
        int key;
        do key = static_cast<int>(Random(256));
        while (key == VK_ESCAPE || (key == VK_TAB && style.tabPerMille == 0));
        Pause();
        Push(Input::KeyDown(key));
        return;
    }
    if (roll < (edge += static_cast<uint32_t>(style.helpPerMille))) {
        Pause();
        Push(Input::KeyDown(VK_F1));
        return;
    }
    if (roll < (edge += static_cast<uint32_t>(style.focusPerMille))) {
        Push(Input::FocusGain());
        return;
    }
    if (roll < (edge += static_cast<uint32_t>(style.tabPerMille))) {
        Push(Input::KeyDown(VK_TAB));
        return;
    }
    if (roll < (edge += static_cast<uint32_t>(style.sysKeyPerMille))) {
        int key;
        do key = static_cast<int>(Random(256));
        while (key == VK_F4);
        Push(Input::AltKey(key));
        return;
    }
    if (helpOpen) {
        PlanHelp();
    } else if (selecting) {
        PlanSelection();
    } else if (playerCount > 0) {
        PlanTurn();
    } else {
        Push(Input::Wait());
    }
}

void Bot::PlanHelp() {
    Pause();
    uint32_t r = Random(10);
    if (helpScreen.page == 0 && r < 6) {
        Push(Input::KeyDown(VK_SPACE));
    } else if (r < 8) {
        Push(Input::KeyDown(VK_DOWN));
    } else {
        Push(Input::KeyDown(VK_UP));
    }
}

void Bot::PlanSelection() {
    int choosing = 0;
    while (choosing < 3 && picks[choosing] != 5) ++choosing;
    int target = figures[choosing];
    int cursor = characterSelect.cursor;
    Pause();
    if (cursor == target) {
        Push(Input::KeyDown(VK_SPACE));
        return;
    }
    int right = (target - cursor + 11) % 11;
    bool goRight = right <= 5;
    if (Random(8) == 0)
        goRight = !goRight;  // overshoots and wrong turns happen
    Push(Input::KeyDown(goRight ? VK_RIGHT : VK_LEFT));
}

void Bot::PlanTurn() {
    const Player& p = players[currentPlayer];
    bool moving = p.targetSquare != p.square || p.walkFrame != 0;
    if (p.hasWon || moving) {
        Push(Input::Wait());
        // Keys that the moving token or the winner must ignore.
        if (Random(40) == 0) {
            static const int kIdleKeys[] = {VK_LEFT, VK_RIGHT, VK_SHIFT, VK_UP, VK_DOWN, VK_SPACE};
            Push(Input::KeyDown(kIdleKeys[Random(6)]));
        }
        return;
    }
    // The situation the intent belongs to: who, and which menu or cursor.
    int situation = p.itemCursor >= 0 ? 1 : (p.chosenDestination >= 0 ? 2 : 0);
    int signature = currentPlayer * 8 + situation + (p.warpMode ? 4 : 0);
    if (signature != intentSignature) {
        intentSignature = signature;
        intentClose = Random(100) < 15;
        int used = 0;
        if (situation == 1) {
            while (used < 10 && p.itemMenu[used] != -1) ++used;
        } else if (situation == 2) {
            while (used < 13 && p.destinations[used] != -1) ++used;
        }
        // Mostly the first choice, as players do; sometimes any other.
        intentTarget = used > 1 && Random(3) == 0 ? static_cast<int>(Random(static_cast<uint32_t>(used))) : 0;
        // A warp to the square the token stands on goes nowhere: the move
        // never starts, and a player picks another square.
        if (situation == 2 && used > 1 && p.destinations[intentTarget] == p.square) {
            intentTarget = (intentTarget + 1) % used;
        }
    }
    Pause();
    switch (situation) {
        case 1: {  // item menu open
            if (intentClose) {
                Push(Input::KeyDown(VK_SHIFT));
            } else if (p.itemCursor != intentTarget) {
                Push(Input::KeyDown(Random(4) == 0 ? VK_LEFT : VK_RIGHT));
            } else {
                Push(Input::KeyDown(VK_SPACE));
            }
            return;
        }
        case 2: {  // choosing a destination
            if (p.chosenDestination != p.destinations[intentTarget]) {
                Push(Input::KeyDown(Random(4) == 0 ? VK_LEFT : VK_RIGHT));
            } else {
                Push(Input::KeyDown(VK_SPACE));
            }
            return;
        }
        default:  // waiting to roll
            if (p.items[0] != 0 && Random(100) < static_cast<uint32_t>(style.itemPercent)) {
                Push(Input::KeyDown(VK_SHIFT));
            } else {
                Push(Input::KeyDown(VK_SPACE));
            }
    }
}

}  // namespace harness
