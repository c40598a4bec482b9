// Appends a game's records to its journal file as they happen: each with one
// write(), so a killed process loses nothing the page cache holds; fdatasync
// at the end of each turn, so a power cut loses at most the turn being played.
// The sync is a helper thread's: it takes a third of a millisecond, several
// frames' worth of the game's own work, and the frame need not wait for it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "journal/journal.h"

namespace journal {

class Writer {
public:
    Writer() = default;
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer() { Close(); }

    // A new journal file in `folder` (made if missing), created new.
    bool Create(const std::string& folder, const Header& header, std::string* error);
    // Goes on writing `path` after its last good record (the rest is cut off).
    bool Continue(const std::string& path, const Contents& contents, std::string* error);

    void Keys(uint32_t frame, const uint8_t* keys, size_t count, bool shared);
    void Turn(const TurnSummary& turn);  // and to the disk
    void Finished(uint32_t frame, int winner);
    void Resumed(uint32_t frame);
    void Display(uint32_t frame, bool windowed);
    // A network host's room: where it is, who may come back, what happened in it.
    void Room(const std::string& code, uint16_t port, uint64_t relayKey, const std::string& relay);
    void Secret(uint32_t frame, int machine, uint64_t secret);
    void Events(uint32_t frame, uint32_t eventsFrame, const RoomEvent* events, size_t count);
    // Every frame: the count in the header, one store into a shared mapping.
    void Frames(uint32_t frames);
    // Asks the helper thread to take the file to the disk; returns at once.
    void Sync();

    bool Open() const { return fd >= 0; }
    // The first write that failed, if one did; the file is then given up.
    const std::string& Failure() const { return failure; }
    const std::string& Path() const { return path; }
    uint64_t Bytes() const { return bytes; }
    // Closes; a journal whose writing failed is removed, it would only mislead.
    void Close();

private:
    bool Map(std::string* error);
    void StartSyncing();
    void StopSyncing();
    void Record(uint8_t kind, const uint8_t* payload, size_t size);
    int fd = -1;
    void* header = nullptr;  // the header's page, shared with the file
    uint32_t chain = 0;
    uint64_t bytes = 0;
    std::string path, failure;
    std::thread syncer;
    std::mutex syncMutex;
    std::condition_variable syncWanted;
    bool syncAsked = false, syncQuit = false;
    std::atomic<int> syncError{0};
};

// The journal's file name for a game started at `started` (seconds since 1970).
std::string JournalName(uint64_t started, int pid);
constexpr const char* kJournalPrefix = "game-";
constexpr const char* kJournalSuffix = ".journal";
// Journals kept in the state folder, finished or not, the current one included.
constexpr size_t kJournalsKept = 32;

}  // namespace journal
