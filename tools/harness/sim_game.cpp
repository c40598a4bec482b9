/*
 * Plays a game by letting the platform's hooks call back into the SimGame object while WinMain
 * blocks inside Play. The idle hook takes the bot's next input and posts it; the sleep hook stands
 * for a drawn frame, where the records are checked, the figures are counted against a snapshot
 * from before the frame, and the end is decided. A game is ended by setting stopping, which makes
 * the next idle call post one Escape.
 */
#include "tools/harness/sim_game.h"

#include <cstring>

#include "control/game_state.h"
#include "rules/random/tape.h"
#include "tools/harness/session.h"

namespace harness {
namespace {

int Held(const uint8_t* flags, int n) {
    int held = 0;
    for (int i = 0; i < n; ++i) held += flags[i] != 0;
    return held;
}
// The eight trophy flags at once: most frames change none of them.
uint64_t TrophyBytes(const Player& p) {
    // The number is only compared for equality and copied back to bytes, so byte order does not
    // matter; the assert keeps the copy to exactly the eight flags.
    static_assert(sizeof p.trophies == sizeof(uint64_t));
    uint64_t bytes;
    std::memcpy(&bytes, p.trophies, sizeof bytes);
    return bytes;
}
int ItemCount(const Player& p) {
    // Stops at the first empty slot, at most 10: 3, 5, 0, 7 counts as 2.
    int n = 0;
    while (n < 10 && p.items[n] != 0) ++n;
    return n;
}

void OnIdle(void* user) {
    static_cast<SimGame*>(user)->Idle();
}
void OnSleep(DWORD, void* user) {
    static_cast<SimGame*>(user)->FrameDrawn();
}
void OnRandom(int value, void* user) {
    static_cast<SimGame*>(user)->Drew(value);
}

}  // namespace

void SimStats::Add(const SimStats& o) {
    games += o.games;
    finished += o.finished;
    frames += o.frames;
    turns += o.turns;
    moves += o.moves;
    duels += o.duels;
    // A negative minimum means no game yet, on either side, so adding empty figures leaves the
    // minimum alone.
    if (o.minFrames >= 0 && (minFrames < 0 || o.minFrames < minFrames))
        minFrames = o.minFrames;
    if (o.maxFrames > maxFrames)
        maxFrames = o.maxFrames;
    for (int i = 0; i < 4; ++i) winsBySlot[i] += o.winsBySlot[i];
    trophiesLostToDuels += o.trophiesLostToDuels;
    trophiesLostOtherwise += o.trophiesLostOtherwise;
    for (int i = 0; i < 24; ++i) landings[i] += o.landings[i];
    helpOpened += o.helpOpened;
    itemsUsed += o.itemsUsed;
    displaySwitches += o.displaySwitches;
}

SimOutcome SimGame::Play(const SimOptions& o, SimStats* s) {
    // Only the addresses are kept, and the hooks read through them: both objects must live until
    // WinMain returns.
    options = &o;
    stats = s;
    outcome = SimOutcome();
    bot = Bot(o.botSeed, o.style);
    recorder.Clear();
    checker.Reset();
    lastSeed = o.seed;
    recording = o.record;
    stopping = escapePosted = false;
    winFrame = -1;
    beforePlayer = beforeCurrent = 0;
    beforeChosen = -1;
    beforeHelp = false;
    beforeWindowed = 0;
    beforeItems = 0;
    // Starts true so that the first frame gets a snapshot and a full check.
    touched = true;

    SessionOptions session;
    session.seeded = true;
    session.seed = o.seed;
    session.composition = o.composition;
    BeginSession(session);
    // After BeginSession, which clears the random observer, and before RunWinMain, during which
    // the hooks do their work.
    SetRandomObserver(&OnRandom, this);
    headless::SetIdleHook(&OnIdle, this);
    headless::SetSleepHook(&OnSleep, this);
    RunWinMain();
    EndSession();

    s->games += 1;
    s->frames += outcome.frames;
    if (s->minFrames < 0 || outcome.frames < s->minFrames)
        s->minFrames = outcome.frames;
    if (outcome.frames > s->maxFrames)
        s->maxFrames = outcome.frames;
    // Finished is set only after a win was seen, so winner is a player's index here and not -1.
    if (outcome.finished) {
        s->finished += 1;
        s->winsBySlot[outcome.winner] += 1;
    }
    return outcome;
}

void SimGame::Idle() {
    // From here on the bot is not asked again, and escapePosted keeps the key from being posted on
    // each idle call while the game winds down.
    if (stopping) {
        if (!escapePosted) {
            escapePosted = true;
            Post(Input::KeyDown(VK_ESCAPE));
        }
        return;
    }
    Input a = bot.Next();
    if (recording)
        recorder.Add(a);
    if (a.kind == Input::Frames) {
        // Keys since the last frame may have changed what the frame starts from.
        if (touched)
            NoteBefore();
        return;
    }
    touched = true;
    Post(a);
}

// Leaves beforeItems and beforeCurrent alone: Count sets those itself, after comparing them.
void SimGame::NoteBefore() {
    beforePlayer = currentPlayer;
    const Player& p = players[currentPlayer];
    beforeChosen = p.chosenDestination;
    beforeTarget = p.targetSquare;
    beforeTrophies = TrophyBytes(p);
}

void SimGame::FrameDrawn() {
    ++outcome.frames;
    Violation v;
    // Whatever ran between frames (the bot's keys, a watching tool) may have
    // changed anything: the check after it looks at everything.
    bool quiet = !touched;
    // Set for the frame to come, after quiet has taken the old value. With an observer attached no
    // frame is offered to the checker as quiet.
    touched = options->frameObserver != nullptr;
    // A broken rule leaves at once: the frame is in outcome.frames, but it is not counted in the
    // figures and the observer is not called.
    if (!stopping && options->check && !checker.CheckFrame(quiet, &v)) {
        outcome.broken = true;
        outcome.violation = v.text;
        stopping = true;
        return;
    }
    // What the figures count changes only on frames the checker does not
    // call quiet; so does what the next frame starts from.
    if (stopping || !options->check || !checker.LastFrameQuiet() || options->countEveryFrame) {
        // Count compares with the old snapshot, so it has to run before NoteBefore replaces it.
        Count();
        NoteBefore();
    }
    if (winFrame >= 0 || outcome.frames >= options->maxFrames)
        Ending();
    if (options->frameObserver)
        options->frameObserver(options->observerUser);
}

void SimGame::Count() {
    if (playerCount > 0) {
        // The player whose turn it was as the frame began; currentPlayer may already be the next
        // one.
        const Player& p = players[beforePlayer];
        bool duelPlayed = duel.popupFrames == 25;
        if (duelPlayed)
            ++stats->duels;
        uint64_t trophies = TrophyBytes(p);
        int lost = 0;
        if (trophies != beforeTrophies) {
            uint8_t before[8];
            std::memcpy(before, &beforeTrophies, sizeof before);
            // Compares totals, not single flags: one trophy gained and two lost in the same frame
            // count as one lost. A net gain is negative and is passed over.
            lost = Held(before, 8) - Held(p.trophies, 8);
        }
        if (lost > 0)
            (duelPlayed ? stats->trophiesLostToDuels : stats->trophiesLostOtherwise) += lost;
        // A move is over when a destination chosen before the frame is back at -1. The square
        // comes from the snapshot, as the record may have moved on.
        if (beforeChosen >= 0 && p.chosenDestination == -1) {
            ++stats->moves;
            ++stats->landings[p.board.KindAt(beforeTarget)];
        }
        if (currentPlayer != beforeCurrent)
            ++stats->turns;
        int items = ItemCount(players[currentPlayer]);
        // After a change of turn the two counts belong to different players, so a drop counts as
        // use only within one turn: 4 items, then 3, adds 1.
        if (currentPlayer == beforeCurrent && items < beforeItems)
            stats->itemsUsed += beforeItems - items;
        beforeItems = items;
        if (p.hasWon && winFrame < 0) {
            winFrame = outcome.frames;
            outcome.winner = beforePlayer;
        }
    }
    beforeCurrent = currentPlayer;
    if (helpOpen && !beforeHelp)
        ++stats->helpOpened;
    beforeHelp = helpOpen != 0;
    if (windowed != beforeWindowed)
        ++stats->displaySwitches;
    beforeWindowed = windowed;
}

void SimGame::Ending() {
    // With framesAfterWin at 12, a win on frame 500 ends the game on frame 512. If maxFrames comes
    // first, the game stops with finished still false, even when a winner is known.
    bool ended = winFrame >= 0 && outcome.frames - winFrame >= options->framesAfterWin;
    if (!ended && outcome.frames < options->maxFrames)
        return;
    // The last frames may have been quiet: everything once more.
    Violation v;
    if (!stopping && options->check && !checker.Check(&v)) {
        outcome.broken = true;
        outcome.violation = v.text;
        stopping = true;
        return;
    }
    if (ended)
        outcome.finished = true;
    stopping = true;
}

}  // namespace harness
