// Keys that come from somewhere other than this keyboard (another machine, a
// computer player) join the game here, once per frame, before it is drawn.
// With no source set the frame loop and the key dispatch are exactly as ever.
#pragma once

#include "platform/win32.h"

// A key-down posted with this lParam is a shared key: it goes straight to the
// current player or the selection, past Escape, F1, Tab and the help pages,
// which belong to the machine they were pressed on.
constexpr LPARAM kSharedKey = 0x5457;

class FrameKeySource {
public:
    enum Outcome {
        Ready,   // draw the frame now
        Posted,  // keys were posted: dispatch them, then draw
        Wait,    // the frame's keys are not here yet: look at the queue again
    };
    // Called with the queue empty, once per frame until it answers Ready or
    // Posted; Wait may come many times, each after a short wait of its own.
    virtual Outcome BeforeFrame() = 0;
    // A key from this machine's keyboard that the game would hand a player or
    // the selection: true when the source took it (the game then ignores it).
    virtual bool TakeLocalKey(int key) = 0;

protected:
    ~FrameKeySource() = default;
};

// Null ends it. The source must outlive the frame loop.
void SetFrameKeySource(FrameKeySource* source);
FrameKeySource* CurrentFrameKeySource();
