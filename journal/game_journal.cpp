#include "journal/game_journal.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "control/game_state.h"
#include "platform/program.h"
#include "platform/settings.h"
#include "rules/random.h"

namespace journal {
namespace {

uint32_t journalSeed = 0;
uint32_t JournalSeed() {
    return journalSeed;
}

void (*fastForward)(bool) = &platform::SetFastForward;

TurnSummary Summary(uint32_t frame, uint16_t turns) {
    TurnSummary t;
    t.frame = frame;
    t.turns = turns;
    t.players = static_cast<uint8_t>(playerCount);
    t.current = static_cast<uint8_t>(currentPlayer);
    for (int i = 0; i < 4 && i < playerCount; ++i) {
        t.character[i] = static_cast<uint8_t>(players[i].character);
        int held = 0;
        for (uint8_t trophy : players[i].trophies) held += trophy != 0;
        t.trophies[i] = static_cast<uint8_t>(held);
    }
    return t;
}

}  // namespace

void SetFastForwardFunction(void (*function)(bool on)) {
    fastForward = function != nullptr ? function : &platform::SetFastForward;
}

void GameJournal::Attach(bool resume) {
    SetGameObserver(this);
    if (resume)
        SetFrameKeySource(this);
    SetSeedSource(&JournalSeed);
}

bool GameJournal::Begin(const std::string& folder, uint32_t seed, uint32_t newFlags) {
    flags = newFlags;
    frames = 0;
    turns = 0;
    turnEnded = false;
    finished = warned = false;
    replay.clear();
    replaying = false;
    keysWritten = resumed = false;
    keysFrom = eventsFrom = 0;
    displayKept = -1;
    displays.clear();
    Header h;
    h.flags = flags;
    h.seed = seed;
    h.started = static_cast<uint64_t>(std::time(nullptr));
    h.build = ThisBuild();
    journalSeed = seed;
    std::string error;
    bool ok = writer.Create(folder, h, &error);
    if (!ok && say)
        say(error + ": this game will not be kept");
    warned = !ok;
    SetGameObserver(this);
    SetSeedSource(&JournalSeed);
    return ok;
}

bool GameJournal::BeginResume(const std::string& path, const Contents& contents) {
    flags = contents.header.flags;
    frames = 0;
    turns = 0;
    turnEnded = false;
    warned = false;
    finished = contents.finished;  // killed after the win: the file is whole, nothing goes after its end
    journalSeed = contents.header.seed;
    replay = contents.keys;
    next = 0;
    target = contents.frames;
    replaying = true;
    quickNow = false;
    keysWritten = false;
    resumed = true;
    keysFrom = eventsFrom = 0;
    // The window comes up as the game was left, whatever the settings say since.
    displayKept = contents.windowed;
    displays.clear();
    platform::SetResumedDisplay(contents.windowed);
    std::string error;
    bool ok = writer.Continue(path, contents, &error);
    if (!ok && say)
        say(error + ": this game goes on but will not be kept");
    warned = !ok;
    Attach(true);
    return ok;
}

bool GameJournal::BeginFollow(const std::string& path, const Contents& contents) {
    flags = contents.header.flags;
    frames = 0;
    turns = 0;
    turnEnded = false;
    warned = false;
    finished = contents.finished;
    journalSeed = contents.header.seed;
    replay.clear();
    next = 0;
    target = contents.frames;
    replaying = target > 0;
    quickNow = false;
    keysWritten = false;
    resumed = true;
    // The frame killed half way may have its keys written already, and the
    // room's events go in as they are sent, ahead of the frames drawn.
    keysFrom = eventsFrom = contents.frames;
    if (!contents.keys.empty())
        keysFrom = std::max(keysFrom, contents.keys.back().frame + 1);
    if (!contents.room.events.empty())
        eventsFrom = std::max(eventsFrom, contents.room.events.back().frame + 1);
    displayKept = contents.windowed;
    displays.clear();
    platform::SetResumedDisplay(contents.windowed);
    std::string error;
    bool ok = writer.Continue(path, contents, &error);
    if (!ok && say)
        say(error + ": this game goes on but will not be kept");
    warned = !ok;
    Attach(false);
    return ok;
}

void GameJournal::RoomOpened(const std::string& code, uint16_t port, uint64_t relayKey,
                             const std::string& relay) {
    if (!finished && frames == 0 && !resumed)
        writer.Room(code, port, relayKey, relay);
}

void GameJournal::SecretGiven(int machine, uint64_t proof) {
    if (finished)
        return;
    writer.Secret(std::max(frames, target), machine, proof);
    Warn();
}

void GameJournal::RoomEvents(uint32_t frame, const RoomEvent* events, size_t count) {
    if (finished || frame < eventsFrom || count == 0)
        return;
    writer.Events(std::max(frames, target), frame, events, count);
    Warn();
}

void GameJournal::BeginPlayback(const Contents& contents) {
    writer.Close();
    flags = contents.header.flags;
    frames = 0;
    turns = 0;
    turnEnded = false;
    finished = warned = true;  // nothing to write, nothing to warn of
    journalSeed = contents.header.seed;
    replay = contents.keys;
    next = 0;
    target = 0;  // never quick: every frame is watched
    replaying = true;
    quickNow = false;
    keysWritten = false;
    resumed = true;
    keysFrom = eventsFrom = 0;
    displayKept = -1;
    displays = contents.displays;
    nextDisplay = 0;
    Attach(true);
}

void GameJournal::End() {
    if (CurrentGameObserver() == this)
        SetGameObserver(nullptr);
    if (CurrentFrameKeySource() == this)
        SetFrameKeySource(nullptr);
    SetSeedSource(nullptr);
    platform::SetResumedDisplay(-1);
    if (quickNow)
        fastForward(false);
    quickNow = replaying = false;
    const std::string path = writer.Path();
    const bool open = writer.Open();
    writer.Close();
    Warn();
    // A game left in the selection has nothing worth going back to.
    if (open && !keysWritten && !resumed)
        unlink(path.c_str());
}

void GameJournal::Warn() {
    if (!warned && !writer.Failure().empty()) {
        warned = true;
        if (say)
            say(writer.Failure() + ": this game will not be kept");
    }
}

void GameJournal::KeyReachedGame(int key, bool shared) {
    if (replaying || finished)
        return;  // already in the file, or the game is over
    if (shared != ((flags & kNetwork) != 0))
        return;  // a network game's help pages are this machine's own
    if (frames < keysFrom)
        return;
    const uint8_t k = static_cast<uint8_t>(key);
    writer.Keys(frames, &k, 1, shared);
    keysWritten = true;
    Warn();
}

void GameJournal::TurnEnded() {
    ++turns;  // counted while playing back too: the file's count goes on
    turnEnded = true;
}

void GameJournal::FrameDrawn() {
    ++frames;
    if (!replaying || frames > target)
        writer.Frames(frames);
    if (turnEnded && !replaying && !finished) {
        writer.Turn(Summary(frames, turns));
        Warn();
    }
    turnEnded = false;
    // The display is the machine's, not the game's, but a resumed game comes
    // back in the one it was in (Tab or a focus switch changed it).
    if (!replaying && !finished && static_cast<int>(windowed) != displayKept) {
        displayKept = windowed;
        writer.Display(frames, windowed != 0);
    }
    // The players' keys count from the frame after the last one played back.
    if (replaying && frames >= target && next >= replay.size())
        StopReplaying();
    if (!finished && !replaying) {
        for (int i = 0; i < playerCount && i < 4; ++i) {
            if (players[i].hasWon) {
                finished = true;
                writer.Turn(Summary(frames, turns));
                writer.Finished(frames, i);
                Warn();
                break;
            }
        }
    }
}

FrameKeySource::Outcome GameJournal::BeforeFrame() {
    if (!replaying)
        return Ready;
    dispatching = true;
    while (next < replay.size() && replay[next].frame == frames) {
        const KeyEvent& e = replay[next++];
        DispatchKey(e.key, e.shared ? KeyFrom::Shared : KeyFrom::Keyboard);
    }
    dispatching = false;
    // A watched game switches its display where the game did.
    while (nextDisplay < displays.size() && displays[nextDisplay].first <= frames + 1) {
        if (windowed != displays[nextDisplay].second)
            ToggleDisplayMode();
        ++nextDisplay;
    }
    // Frames fly by until the last one the journal saw, which is drawn for the
    // players as it was, sounds and all.
    const bool quick = frames + 1 < target;
    if (quick != quickNow) {
        quickNow = quick;
        fastForward(quick);
    }
    if (frames >= target && next >= replay.size())
        StopReplaying();
    return Ready;
}

void GameJournal::StopReplaying() {
    replaying = false;
    if (frames > 0 && !finished)
        writer.Resumed(frames);
}

bool GameJournal::TakeLocalKey(int) {
    // A network game's keys are the host's alone: a replay of one takes them
    // from the journal, never from this machine's keyboard or computers.
    if (flags & kNetwork)
        return !dispatching;
    if (DispatchingFrom() == KeyFrom::Seat)
        return false;  // the computer players play on as they did
    // While the journal plays back, the keyboard waits: its keys would land
    // in a game that is not yet where the player sees it.
    return replaying && !dispatching;
}

}  // namespace journal
