// One whole game headless with the bot at the keys, every frame checked.
#pragma once

#include <cstdint>
#include <string>

#include "tools/harness/bot.h"
#include "tools/harness/invariants.h"
#include "tools/harness/recorder.h"

namespace harness {

// Figures a designer wants, summed over games.
struct SimStats {
    long long games = 0, finished = 0, frames = 0, turns = 0, moves = 0, duels = 0;
    long long minFrames = -1, maxFrames = 0;
    long long winsBySlot[4] = {};
    long long trophiesLostToDuels = 0, trophiesLostOtherwise = 0;
    long long landings[24] = {};  // by the kind of the square a move ended on
    long long helpOpened = 0, itemsUsed = 0, displaySwitches = 0;

    void Add(const SimStats& other);
};

struct SimOptions {
    uint32_t seed = 1;     // the generator's seed for this game
    uint64_t botSeed = 1;  // the bot's own choices
    BotStyle style;
    long long maxFrames = 200000;
    int framesAfterWin = 12;  // keep playing a little: the winner must keep the turn
    bool record = true;       // keep what is needed to write the game down
    bool composition = false;
    // Look for what the figures count after every frame, not only after
    // those the checker does not call quiet (a test proves the two agree).
    bool countEveryFrame = false;
    // Play without looking at the records: the figures alone, or what the
    // checks cost.
    bool check = true;
    // Called after every frame has been checked, for tools that watch more.
    void (*frameObserver)(void* user) = nullptr;
    void* observerUser = nullptr;
};

struct SimOutcome {
    bool broken = false;  // an invariant broke
    bool finished = false;
    long long frames = 0;
    int winner = -1;
    std::string violation;
};

class SimGame {
public:
    SimOutcome Play(const SimOptions& options, SimStats* stats);
    // The last game as a replay script (after Play).
    std::string Script(const std::string& header) const { return recorder.Script(header, lastSeed); }

    // Hook entry points.
    void Idle();
    void FrameDrawn();
    void Drew(int value) {
        if (recording)
            recorder.AddRoll(value);
    }

private:
    void NoteBefore();  // the current player's record as a frame starts from it
    void Count();       // the figures a frame changed
    void Ending();      // a game won a while ago, or too long, ends
    Bot bot{1, BotStyle()};
    Recorder recorder;
    InvariantChecker checker;
    const SimOptions* options = nullptr;
    SimStats* stats = nullptr;
    SimOutcome outcome;
    uint32_t lastSeed = 0;
    bool recording = true;
    bool stopping = false, escapePosted = false;
    bool touched = true;  // something but the frame ran since the last check
    long long winFrame = -1;
    // The current player's record as the next frame starts from it.
    int beforePlayer = 0, beforeChosen = -1, beforeTarget = 0, beforeItems = 0;
    uint64_t beforeTrophies = 0;  // the eight flags as they lie in the record
    int beforeCurrent = 0;
    bool beforeHelp = false;
    int beforeWindowed = 0;
};

}  // namespace harness
