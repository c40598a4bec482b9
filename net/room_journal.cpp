/*
 * Puts a host session's secrets and frame events into the game's journal, and turns a journal back
 * into what a room is opened from. KeepSecrets plants two callbacks in the options with the
 * journal as their user pointer, so it has to run before the session takes its options, and the
 * journal must outlive that session. KeepRoom adds where the room is.
 */
#include "net/room_journal.h"

namespace net {
namespace {

void SecretGiven(int machine, uint64_t proof, void* user) {
    static_cast<journal::GameJournal*>(user)->SecretGiven(machine, proof);
}

void FrameMade(uint32_t frame, const LogEvent* events, int count, void* user) {
    journal::RoomEvent kept[kMaxFrameEvents];
    int n = 0;
    // The array holds kMaxFrameEvents, so events past that number are left out.
    for (int i = 0; i < count && n < kMaxFrameEvents; ++i)
        kept[n++] = {frame, static_cast<uint8_t>(events[i].event.kind), events[i].event.machine,
                     events[i].event.key};
    static_cast<journal::GameJournal*>(user)->RoomEvents(frame, kept, static_cast<size_t>(n));
}

}  // namespace

void KeepSecrets(Options* options, journal::GameJournal* game) {
    options->secretGiven = &SecretGiven;
    options->frameMade = &FrameMade;
    options->secretUser = game;
}

void KeepRoom(HostSession* host, const Options& options, journal::GameJournal* game, bool resumed) {
    if (!resumed)
        game->RoomOpened(host->Code(), options.relay.empty() ? host->Port() : 0, host->RelayKey(),
                         options.relay);
}

bool KeptRoom(const journal::Contents& contents, HostSession::Kept* kept, std::string* why) {
    // Both the host flag and a kept room are needed; on failure `kept` stays untouched.
    if ((contents.header.flags & journal::kHost) == 0 || !contents.room.kept) {
        *why = "it keeps no room to open again (a joiner's, or a host's of an older build)";
        return false;
    }
    kept->code = contents.room.code;
    kept->seed = contents.header.seed;
    for (int m = 0; m < kMaxMachines; ++m) kept->proofs[m] = contents.room.proofs[m];
    // Clearing first keeps a reused `kept` from replaying old events.
    kept->log.clear();
    for (const journal::RoomEvent& e : contents.room.events) {
        LogEvent l;
        l.frame = e.frame;
        l.event.kind = static_cast<Event::Kind>(e.kind);
        l.event.machine = e.machine;
        l.event.key = e.key;
        kept->log.push_back(l);
    }
    kept->frames = contents.frames;
    kept->relayKey = contents.room.relayKey;
    return true;
}

}  // namespace net
