#include "tools/harness/bot.h"

#include <cmath>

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

uint64_t Bot::Next64() {
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint32_t Bot::Random(uint32_t bound) {
    uint64_t z = Next64();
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
    if (count == 0) {
        if (!Watching()) {
            quietRun = -1;
            Plan();
        } else if (quietRun < 0) {
            quietRun = QuietRun();
        }
        if (quietRun > 0) {
            --quietRun;
            return Input::Wait();
        }
        if (quietRun == 0) {
            quietRun = -1;
            PlanWatchingPress();
        }
    }
    if (count == 0)
        return Input::Wait();
    Input a = queue[head];
    head = (head + 1) % 32;
    --count;
    return a;
}

uint32_t Bot::RarePerMille() const {
    return static_cast<uint32_t>(style.nonsensePerMille + style.helpPerMille + style.focusPerMille +
                                 style.tabPerMille + style.sysKeyPerMille);
}

bool Bot::Watching() const {
    if (helpOpen || selecting || playerCount <= 0)
        return false;
    const Player& p = players[currentPlayer];
    return p.hasWon || p.targetSquare != p.square || p.walkFrame != 0;
}

// A frame passes without a press with chance (1 - rare/1000) * 39/40: no
// rare press comes up, and no key to fidget with. Runs of such frames are
// geometric, so one draw gives the whole run.
int Bot::QuietRun() {
    double quiet = (1000.0 - RarePerMille()) * 39.0 / 40000.0;
    if (quiet <= 0)
        return 0;
    double u = static_cast<double>((Next64() >> 11) + 1) * 0x1p-53;  // (0, 1]
    double frames = std::floor(std::log(u) / std::log(quiet));
    return frames < 1e9 ? static_cast<int>(frames) : 1000000000;
}

// The frame that ends a quiet run: a rare press, or a key the moving token
// or the winner must ignore, in the proportions a roll every frame gives.
void Bot::PlanWatchingPress() {
    uint32_t rare = RarePerMille();
    uint32_t r = Random(1000 + 39 * rare);
    if (r < 40 * rare) {
        PlanRare(r / 40);
        return;
    }
    static const int kIdleKeys[] = {VK_LEFT, VK_RIGHT, VK_SHIFT, VK_UP, VK_DOWN, VK_SPACE};
    Push(Input::Wait());
    Push(Input::KeyDown(kIdleKeys[Random(6)]));
}

void Bot::Plan() {
    uint32_t roll = Random(1000);
    if (roll < RarePerMille()) {
        PlanRare(roll);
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

// roll < RarePerMille(): which of the rare presses.
void Bot::PlanRare(uint32_t roll) {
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
    int key;
    do key = static_cast<int>(Random(256));
    while (key == VK_F4);
    Push(Input::AltKey(key));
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
    // Not watching (Next plays those frames): this player is to act.
    const Player& p = players[currentPlayer];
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
