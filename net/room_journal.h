// A network host's room kept in its game's journal: where the room is, the
// secret each machine was given and the events of every frame, so that a
// host killed mid-game opens the same room again with `tumblewick --resume`
// and its machines come back by their own commands.
#pragma once

#include <string>

#include "journal/game_journal.h"
#include "net/session.h"

namespace net {

// Before the host starts: each secret it gives goes into `game`.
void KeepSecrets(Options* options, journal::GameJournal* game);
// After it started: the room, for a new game.
void KeepRoom(HostSession* host, const Options& options, journal::GameJournal* game, bool resumed);
// The room as a host's journal kept it; false with the reason when it keeps none.
bool KeptRoom(const journal::Contents& contents, HostSession::Kept* kept, std::string* why);

}  // namespace net
