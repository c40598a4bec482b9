// The journal attached to a running game: it writes what the game does, and
// for a resumed game it first plays the journal back at the game's own speed
// (no pause, no sound, no pixels), then hands the game back to its players at
// the very frame the journal had reached.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "control/frame_keys.h"
#include "journal/journal.h"
#include "journal/writer.h"

namespace journal {

class GameJournal final : public GameObserver, public FrameKeySource {
public:
    // One line for the player: why the game will not be kept, and so on.
    std::function<void(const std::string&)> say;

    // A new game written to a new file in `folder`; false (with a line said)
    // when it cannot be written: the game then plays on unkept. The generator
    // is seeded from `seed` through the game's seed source.
    bool Begin(const std::string& folder, uint32_t seed, uint32_t flags);
    // Plays `contents` (read from `path`) back before the first frame the
    // players see, then goes on writing the same file.
    bool BeginResume(const std::string& path, const Contents& contents);
    // A network host's game going on in the same file: its session plays the
    // room's events again, and this only writes what comes after them.
    bool BeginFollow(const std::string& path, const Contents& contents);
    // A network host's room, its secrets and each frame's events (net/room_journal.h).
    void RoomOpened(const std::string& code, uint16_t port, uint64_t relayKey, const std::string& relay);
    void SecretGiven(int machine, uint64_t proof);
    void RoomEvents(uint32_t frame, const RoomEvent* events, size_t count);
    // Plays `contents` back frame by frame at the pace of whatever runs the
    // game, writing nothing: a kept game watched again.
    void BeginPlayback(const Contents& contents);
    // Detaches from the game and closes the file.
    void End();

    bool Replaying() const { return replaying; }
    uint32_t Frames() const { return frames; }
    const Writer& File() const { return writer; }

    void KeyReachedGame(int key, bool shared) override;
    void TurnEnded() override;
    void FrameDrawn() override;
    Outcome BeforeFrame() override;
    bool TakeLocalKey(int key) override;

private:
    void Attach(bool resume);
    void Warn();
    void StopReplaying();
    Writer writer;
    uint32_t flags = 0;
    uint32_t frames = 0;
    uint16_t turns = 0;
    bool turnEnded = false;
    bool finished = false;
    bool warned = false;
    bool keysWritten = false, resumed = false;
    // Playing back.
    std::vector<KeyEvent> replay;
    size_t next = 0;
    uint32_t target = 0;
    bool replaying = false, dispatching = false, quickNow = false;
    // Followed: keys and events of frames below these are in the file already.
    uint32_t keysFrom = 0, eventsFrom = 0;
    // The display as last written (-1: not yet); a watched game's changes of it.
    int displayKept = -1;
    std::vector<std::pair<uint32_t, uint8_t>> displays;
    size_t nextDisplay = 0;
};

// The frame loop's pause is skipped while set; platform::SetFastForward by
// default (a test may watch the switch).
void SetFastForwardFunction(void (*function)(bool on));

}  // namespace journal
