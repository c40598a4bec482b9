// One machine of a network game, headless: the real start-up, frame loop and
// window procedure, a bot at its keyboard, the ENet session on loopback, and
// its trace written frame by frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/session.h"

namespace netplay {

struct MachineOptions {
    net::Options net;
    uint64_t botSeed = 1;
    int players = 2;  // how the bots end the selection
    long long maxFrames = 120000;
    int framesAfterWin = 12;  // the host plays on a little after a win, then quits
    std::string trace;        // file: one line a frame, "FRAME DIGEST" (or the whole line)
    bool fullTrace = false;
    bool help = false;         // the bot opens the help pages now and then (they are this machine's own)
    int quitAfterFrames = -1;  // a joiner leaves of its own accord after this many frames
    int waitMachines = 1;      // the host's bot waits until this many machines are in
    long long corruptAt = -1;  // after this frame this machine's records go wrong: a desync to be found
    // Instead of the bot: on its turn to pick, this machine presses Right this
    // many times at random moments and times each from the key to the first
    // frame presented with the arrow moved; then it picks.
    int latencyProbes = 0;
    bool realPause = false;  // each frame's 75 ms pause really waits, as in the game
    // Host: keeps its game's journal in this folder, as the game does; or
    // opens the room that journal keeps again and goes on with its game.
    std::string journalFolder;
    std::string resumeJournal;
};

struct MachineResult {
    long long frames = 0;
    bool won = false;
    std::string end;  // how the game ended here, in words
    net::Ending ending = net::Ending::None;
    net::Counters counts;
    int machine = 0;
    int hostsLeft = 0;              // hosts that left while this machine played
    bool hosted = false;            // it hosted at the end, from the start or since another left
    std::vector<double> latencies;  // milliseconds, key to screen
};

// Runs the game to its end; false with `error` when the session would not start.
bool RunMachine(const MachineOptions& options, MachineResult* result, std::string* error,
                void (*started)(const net::Session& session, void* user), void* user);

}  // namespace netplay
