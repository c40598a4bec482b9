// Keys the program presses itself, for the seats that no one at this
// keyboard plays.
//
// Once per frame, after every waiting message and before the frame is drawn,
// the frame loop calls DispatchFrameKeys. The computer players' key source
// (players/ installs it) may then press one key for the current seat: it
// reaches WindowProc through DispatchMessageA as a WM_KEYDOWN, the way a key
// from the keyboard does, and goes through the same key dispatch. While the
// current player is a computer, the dispatch ignores keyboard keys other than
// Escape, F1 and Tab (and the help pages keep theirs). A game without computer
// players dispatches nothing here.
//
// A shared game (net/) installs a FrameKeySource: before each frame it
// dispatches that frame's keys with DispatchKey(key, KeyFrom::Shared), and it
// hands a gone machine's seats to the computer through computerSeats.
#pragma once

#include <cstdint>

#include "rules/seats.h"

// The key that takes a character for a computer player in the selection.
constexpr int kComputerPickKey = 0x43;  // C

// Where a key-down came from.
enum class KeyFrom {
    Keyboard,  // this machine's keyboard, through the platform
    Seat,      // a computer player, for the current seat
    Shared,    // a shared game's frame, the same on every machine
};

// A key-down through the window procedure, tagged with where it came from.
// A Shared key goes straight to the current player or the selection, past
// Escape, F1, Tab, the help pages and the keyboard's wait for a computer,
// which belong to the machine they happen on.
void DispatchKey(int key, KeyFrom from);
// Where the key being dispatched came from (Keyboard when none is).
KeyFrom DispatchingFrom();

void DispatchFrameKeys();
// Play has begun and the player whose turn it is is a computer.
bool ComputerTurn();

// The computer players: a key for the current seat each frame, or 0.
class ComputerKeySource {
public:
    // The key the current player, if a computer, presses in this frame, or 0.
    virtual int NextKey() = 0;
    // Back to the start of a game.
    virtual void Reset() = 0;

protected:
    ~ComputerKeySource() = default;
};

// Null: no computer players (their seats wait). The source must outlive the
// frame loop.
void SetComputerKeySource(ComputerKeySource* source);
ComputerKeySource* CurrentComputerKeySource();

// Where the keys of a shared game come from. The frame loop asks it before
// each frame, before the computer players; with none set nothing changes.
class FrameKeySource {
public:
    enum Outcome {
        Ready,  // this frame's keys are dispatched: draw it
        Wait,   // they are not here yet: look at the queue again first
    };
    // Called with the queue empty, until it answers Ready; each Wait comes
    // after a short wait of its own.
    virtual Outcome BeforeFrame() = 0;
    // A key of this machine (its keyboard or its computer players) that would
    // reach a player or the selection: true when the source took it, to come
    // back as a shared key in the frame the host gives it.
    virtual bool TakeLocalKey(int key) = 0;
    // Escape from this keyboard: true when the source keeps it, so the game
    // goes on (a host asks once more before it ends the game for everyone).
    virtual bool HoldEscape() { return false; }

protected:
    ~FrameKeySource() = default;
};

// Null ends it. The source must outlive the frame loop.
void SetFrameKeySource(FrameKeySource* source);
FrameKeySource* CurrentFrameKeySource();

// Watches what moves the game, for its journal: each key of this machine that
// reached the records or the help pages (not Escape or Tab, and not a
// computer player's, which the same game presses again), each shared key, the
// end of each turn and of each frame drawn. With none set nothing changes.
class GameObserver {
public:
    virtual void KeyReachedGame(int key, bool shared) = 0;
    virtual void TurnEnded() = 0;  // in the frame, before it is presented
    virtual void FrameDrawn() = 0;

protected:
    ~GameObserver() = default;
};
void SetGameObserver(GameObserver* observer);
GameObserver* CurrentGameObserver();
