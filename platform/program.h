// What a program linked with a backend may do around the game: look at its
// command line first and wrap the run, and have frames go by at once. With
// no hook set the backend's main starts the game exactly as ever.
#pragma once

namespace platform {

typedef int (*RunGameFunction)();
// Returns the program's exit status; it calls runGame (WinMain) or not.
typedef int (*ProgramHook)(int argc, char** argv, RunGameFunction runGame);
// Set by a static object of the program, before main runs.
void SetProgramHook(ProgramHook hook);
ProgramHook CurrentProgramHook();

// While set, a frame's pause passes in this instead of asleep: network play
// hears the other machines and hands keys on as they come. It may end the
// pause early on a machine that runs behind the one keeping the clock.
typedef void (*PauseHook)(unsigned milliseconds);
void SetPauseHook(PauseHook hook);
PauseHook CurrentPauseHook();

// While on, frames cost nothing but the game's own work: no pause, no sound,
// no pixels composed or shown. Turning it off starts the looped music the
// game last asked for, so the machine sounds as if it had played all along.
void SetFastForward(bool on);
bool FastForward();

// Whether the game could put its picture on a screen now: asked before a
// network game opens its port, so a machine without one fails as the game
// alone would (its boxes, status 1) and keeps no port open meanwhile.
bool DisplayCanOpen();

}  // namespace platform
