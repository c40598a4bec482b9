// The journal in the browser: the same seed and keys as on the desktop, kept
// by the page in IndexedDB (platform/web/site/tumblewick-journal.js) instead
// of a file. The page starts a game through tw_web_journal_start or, to go on
// with a kept one, tw_web_journal_resume, before the game's main runs.
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "control/frame_keys.h"
#include "control/game_state.h"
#include "platform/program.h"
#include "rules/random.h"

EM_JS(void, tw_js_journal_key, (unsigned frame, int key), { Module.tw.journalKey(frame, key); });
EM_JS(void, tw_js_journal_frames, (unsigned frames, int turns, int winner),
      { Module.tw.journalFrames(frames, turns, winner); });

namespace {

uint32_t journalSeed = 0;
uint32_t JournalSeed() {
    return journalSeed;
}

class WebJournal final : public GameObserver, public FrameKeySource {
public:
    void Start(uint32_t seed, const std::vector<uint32_t>& keys, uint32_t frames, int turnsSoFar) {
        journalSeed = seed;
        replay = keys;
        target = frames;
        turns = turnsSoFar;
        replaying = !keys.empty() || frames > 0;
        SetSeedSource(&JournalSeed);
        SetGameObserver(this);
        SetFrameKeySource(this);
    }

    void KeyReachedGame(int key, bool shared) override {
        if (!replaying && !shared && winner < 0)
            tw_js_journal_key(frames, key);
    }
    void TurnEnded() override { ++turns; }
    void FrameDrawn() override {
        ++frames;
        if (winner < 0)
            for (int i = 0; i < playerCount && i < 4; ++i)
                if (players[i].hasWon)
                    winner = i;
        if (replaying && frames >= target && next >= replay.size())
            replaying = false;
        if (!replaying)
            tw_js_journal_frames(frames, turns, winner);
    }
    Outcome BeforeFrame() override {
        if (!replaying)
            return Ready;
        dispatching = true;
        while (next < replay.size() && replay[next] >> 8 == frames)
            DispatchKey(static_cast<int>(replay[next++] & 0xFF), KeyFrom::Keyboard);
        dispatching = false;
        // Frames fly by until the last one kept, which is drawn as it was.
        const bool quick = frames + 1 < target;
        if (quick != quickNow) {
            quickNow = quick;
            platform::SetFastForward(quick);
        }
        if (frames >= target && next >= replay.size())
            replaying = false;
        return Ready;
    }
    bool TakeLocalKey(int) override {
        if (DispatchingFrom() == KeyFrom::Seat)
            return false;
        return replaying && !dispatching;  // the keyboard waits while the game catches up
    }

private:
    std::vector<uint32_t> replay;  // frame << 8 | key
    size_t next = 0;
    uint32_t frames = 0, target = 0;
    int turns = 0, winner = -1;
    bool replaying = false, dispatching = false, quickNow = false;
};

WebJournal journal;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void tw_web_journal_start(uint32_t seed) {
    journal.Start(seed, {}, 0, 0);
}

// `keys`: `count` values of frame << 8 | key, in order; `frames`: how far the game got.
EMSCRIPTEN_KEEPALIVE void tw_web_journal_resume(uint32_t seed, const uint32_t* keys, int count,
                                                uint32_t frames, int turns) {
    journal.Start(seed, std::vector<uint32_t>(keys, keys + (count > 0 ? count : 0)), frames, turns);
}

}  // extern "C"
