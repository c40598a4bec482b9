// A player at the keyboard: picks characters, rolls, uses items, chooses
// among destinations, now and then opens the help or presses nonsense. It
// reads the records to decide, as a player reads the screen, and allocates
// nothing, so the allocation check can play with it too.
#pragma once

#include <cstdint>

#include "tools/harness/input.h"

namespace harness {

struct BotStyle {
    int players = 4;            // 1..4: how the selection is ended
    int nonsensePerMille = 15;  // a random key that is not Escape
    int helpPerMille = 1;       // F1, then some paging, then back
    int focusPerMille = 1;      // the window regains the focus
    int tabPerMille = 0;        // a display switch (slow: every picture is loaded again)
    int sysKeyPerMille = 1;     // a key with Alt, never Alt+F4
    int itemPercent = 60;       // uses items when it has some
};

class Bot {
public:
    Bot(uint64_t seed, const BotStyle& style);
    Input Next();  // called each time the game's queue is empty: a key, an Alt key, a focus gain or one frame
    uint32_t Random(uint32_t bound);

private:
    uint64_t Next64();
    uint32_t RarePerMille() const;  // nonsense, help, focus, Tab and Alt presses together
    // The token walks or the game is won: nothing to do but press now and then.
    bool Watching() const;
    int QuietRun();
    void PlanWatchingPress();
    void Plan();
    void PlanRare(uint32_t roll);
    void Push(const Input& input);
    void Pause();  // a few frames between presses, as a person would leave
    void PlanSelection();
    void PlanHelp();
    void PlanTurn();

    uint64_t state;
    BotStyle style;
    Input queue[32];
    unsigned head = 0, count = 0;
    int figures[4];  // the figures the bot means to pick
    // What the bot is aiming at in the present situation; chosen afresh
    // whenever the situation changes.
    int intentSignature = -1;
    int intentTarget = 0;
    bool intentClose = false;
    int quietRun = -1;  // frames still to watch without a press; -1 when none is drawn
};

}  // namespace harness
