/*
 * Lays out each kind of journal record as bytes and appends it to one file under a running
 * checksum. Create or Continue opens the file, maps its header, sets `chain` and starts the helper
 * thread; after that the record methods build a payload on the stack and pass it to Record. Frames
 * goes round this path and stores straight into the mapped header. The helper only syncs and
 * leaves its errno in `syncError`, which the next Record turns into `failure` and a Close. The
 * remaining members belong to the calling thread and have no lock.
 */
#include "journal/writer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "journal/state_folder.h"

namespace journal {

// The time is written in UTC with fixed widths, so names sort by start time; the pid keeps apart
// two processes started in the same second. A start of 0 with pid 7 gives
// game-19700101-000000-7.journal.
std::string JournalName(uint64_t started, int pid) {
    std::time_t t = static_cast<std::time_t>(started);
    std::tm tm = {};
    gmtime_r(&t, &tm);
    char name[64];
    std::snprintf(name, sizeof name, "%s%04d%02d%02d-%02d%02d%02d-%d%s", kJournalPrefix, tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, pid, kJournalSuffix);
    return name;
}

// Mapping succeeds even on a file that is too short, and a store beyond its last page would raise
// SIGBUS, so both callers write or read the header first.
bool Writer::Map(std::string* error) {
    void* page = mmap(nullptr, kHeaderSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (page == MAP_FAILED) {
        *error = std::string("cannot map the journal's header: ") + std::strerror(errno);
        return false;
    }
    header = page;
    return true;
}

bool Writer::Create(const std::string& folder, const Header& h, std::string* error) {
    // An earlier journal must end here: StartSyncing assigns to `syncer`, and assigning over a
    // joinable std::thread terminates the process.
    Close();
    if (!EnsureFolder(folder, error))
        return false;
    path = folder + "/" + JournalName(h.started, static_cast<int>(getpid()));
    fd = CreateNew(path, error);
    if (fd < 0)
        return false;
    std::vector<uint8_t> head = EncodeHeader(h);
    std::string why;
    if (!WriteAll(fd, head.data(), head.size(), &why) || !Map(error)) {
        // WriteAll puts its reason in `why`; if Map failed instead, `why` is empty and Map's own
        // text in `error` stays.
        if (error->empty() || !why.empty())
            *error = "cannot write " + path + ": " + why;
        close(fd);
        unlink(path.c_str());
        fd = -1;
        return false;
    }
    chain = HeaderChain(head);
    bytes = head.size();
    failure.clear();
    StartSyncing();
    return true;
}

bool Writer::Continue(const std::string& p, const Contents& contents, std::string* error) {
    Close();
    path = p;
    fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // The chain of checksums up to the last good record, read again from the file.
    std::vector<uint8_t> head(kHeaderSize);
    // The steps run in this order and stop at the first failure. ftruncate leaves the file offset
    // alone, so the seek is what makes the next write append: with goodBytes 9000 in a file of
    // 9003, three bytes go and the next record starts at 9000.
    if (pread(fd, head.data(), head.size(), 0) != static_cast<ssize_t>(head.size()) ||
        ftruncate(fd, static_cast<off_t>(contents.goodBytes)) != 0 ||
        lseek(fd, 0, SEEK_END) != static_cast<off_t>(contents.goodBytes) || !Map(error)) {
        if (error->empty())
            *error = "cannot write " + path + ": " + std::strerror(errno);
        close(fd);
        fd = -1;
        return false;
    }
    chain = HeaderChain(head);
    // A record ends in its checksum, low byte first, and that is the chain value the next one
    // builds on: 78 56 34 12 gives 0x12345678. Without records the header's value stands.
    if (contents.goodBytes > kHeaderSize) {
        uint8_t tail[4];
        if (pread(fd, tail, 4, static_cast<off_t>(contents.goodBytes - 4)) != 4) {
            *error = "cannot read " + path + ": " + std::strerror(errno);
            Close();
            return false;
        }
        chain = static_cast<uint32_t>(tail[0]) | static_cast<uint32_t>(tail[1]) << 8 |
                static_cast<uint32_t>(tail[2]) << 16 | static_cast<uint32_t>(tail[3]) << 24;
    }
    bytes = contents.goodBytes;
    failure.clear();
    StartSyncing();
    return true;
}

// Frames the payload, writes it in one go and moves `chain` and `bytes` on only once it is
// written. With no open journal, or after a failure, records are silently dropped.
void Writer::Record(uint8_t kind, const uint8_t* payload, size_t size) {
    if (fd < 0)
        return;
    if (int e = syncError.load(); e != 0) {
        failure = "cannot write " + path + ": " + std::strerror(e);
        Close();
        return;
    }
    std::vector<uint8_t> out;
    out.reserve(size + 6);
    uint32_t next = chain;
    EncodeRecord(kind, payload, size, &next, &out);
    std::string why;
    if (!WriteAll(fd, out.data(), out.size(), &why)) {
        // Set before Close, which reads it to skip the last sync and to remove the file.
        failure = "cannot write " + path + ": " + why;
        Close();
        return;
    }
    chain = next;
    bytes += out.size();
}

namespace {
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

// A payload holds at most 255 bytes, 4 for the frame and 251 for keys, so longer runs are split
// and each part repeats the frame: 300 keys become 251 and 49. No keys, no record.
void Writer::Keys(uint32_t frame, const uint8_t* keys, size_t count, bool shared) {
    while (count > 0) {
        uint8_t payload[255];
        Put32(payload, frame);
        size_t n = count < 251 ? count : 251;
        std::memcpy(payload + 4, keys, n);
        Record(shared ? kSharedKeys : kKeys, payload, 4 + n);
        keys += n;
        count -= n;
    }
}

// The turn count keeps its low 16 bits, low byte first: 300 is stored as 44, 1. Sync comes after
// Record so that the sync covers this turn.
void Writer::Turn(const TurnSummary& t) {
    uint8_t payload[16];
    Put32(payload, t.frame);
    payload[4] = static_cast<uint8_t>(t.turns);
    payload[5] = static_cast<uint8_t>(t.turns >> 8);
    payload[6] = t.players;
    payload[7] = t.current;
    for (int i = 0; i < 4; ++i) {
        payload[8 + 2 * i] = t.character[i];
        payload[9 + 2 * i] = t.trophies[i];
    }
    Record(kTurn, payload, sizeof payload);
    Sync();
}

// The winner is cut to one byte, so -1 is stored as 255.
void Writer::Finished(uint32_t frame, int winner) {
    uint8_t payload[5];
    Put32(payload, frame);
    payload[4] = static_cast<uint8_t>(winner);
    Record(kFinished, payload, sizeof payload);
    Sync();
}

void Writer::Resumed(uint32_t frame) {
    uint8_t payload[4];
    Put32(payload, frame);
    Record(kResumed, payload, sizeof payload);
}

void Writer::Display(uint32_t frame, bool windowed) {
    uint8_t payload[5];
    Put32(payload, frame);
    payload[4] = windowed ? 1 : 0;
    Record(kDisplay, payload, sizeof payload);
}

// The first four bytes, where the other records have a frame, stay zero, and so does the rest of a
// code shorter than six. The relay's name comes last, cut at 235 bytes and without a terminator,
// so its length follows from the record's size.
void Writer::Room(const std::string& code, uint16_t port, uint64_t relayKey, const std::string& relay) {
    uint8_t payload[255] = {};
    std::memcpy(payload + 4, code.data(), std::min<size_t>(code.size(), 6));
    payload[10] = static_cast<uint8_t>(port);
    payload[11] = static_cast<uint8_t>(port >> 8);
    for (int i = 0; i < 8; ++i) payload[12 + i] = static_cast<uint8_t>(relayKey >> (8 * i));
    const size_t n = std::min<size_t>(relay.size(), sizeof payload - 20);
    std::memcpy(payload + 20, relay.data(), n);
    Record(kRoom, payload, 20 + n);
}

void Writer::Secret(uint32_t frame, int machine, uint64_t secret) {
    uint8_t payload[13];
    Put32(payload, frame);
    payload[4] = static_cast<uint8_t>(machine);
    for (int i = 0; i < 8; ++i) payload[5 + i] = static_cast<uint8_t>(secret >> (8 * i));
    Record(kSecret, payload, sizeof payload);
}

// Eight bytes of frames and 80 events of three make 248, within the 255 limit; 100 events become
// records of 80 and 20, both with the same two frames.
void Writer::Events(uint32_t frame, uint32_t eventsFrame, const RoomEvent* events, size_t count) {
    while (count > 0) {
        uint8_t payload[8 + 3 * 80];
        Put32(payload, frame);
        Put32(payload + 4, eventsFrame);
        const size_t n = count < 80 ? count : 80;
        for (size_t i = 0; i < n; ++i) {
            payload[8 + 3 * i] = events[i].kind;
            payload[9 + 3 * i] = events[i].machine;
            payload[10 + 3 * i] = events[i].key;
        }
        Record(kEvents, payload, 8 + 3 * n);
        events += n;
        count -= n;
    }
}

void Writer::Frames(uint32_t frames) {
    if (header == nullptr)
        return;
    // One aligned 8-byte store: a kill never leaves half of it behind.
    __atomic_store_n(reinterpret_cast<uint64_t*>(static_cast<uint8_t*>(header) + kFramesSlot),
                     EncodeFrames(frames), __ATOMIC_RELAXED);
}

// Needs `fd` set and no helper running, which is why the flags can be reset without the lock.
void Writer::StartSyncing() {
    syncAsked = syncQuit = false;
    syncError = 0;
    syncer = std::thread([this] {
        std::unique_lock<std::mutex> lock(syncMutex);
        for (;;) {
            // The request is a flag, not a count: several Sync calls during one fdatasync lead to
            // a single further pass.
            syncWanted.wait(lock, [this] { return syncAsked || syncQuit; });
            // Quitting wins over a waiting request; Close does its own fdatasync after the join.
            if (syncQuit)
                return;
            syncAsked = false;
            // Unlocked during the slow call, so that Sync never waits for the disk.
            lock.unlock();
            if (fdatasync(fd) != 0)  // the mapped header page goes with it
                syncError = errno;
            lock.lock();
        }
    });
}

void Writer::StopSyncing() {
    if (!syncer.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(syncMutex);
        syncQuit = true;
    }
    syncWanted.notify_one();
    syncer.join();
}

void Writer::Sync() {
    if (fd < 0 || !syncer.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(syncMutex);
        syncAsked = true;
    }
    syncWanted.notify_one();
}

// The helper is joined first because it uses `fd`, which must not be closed, or its number reused,
// under it. `failure` and `path` are kept, so the caller can still read them afterwards.
void Writer::Close() {
    StopSyncing();
    if (fd >= 0 && failure.empty())
        fdatasync(fd);  // the end of a game, or of this run of it
    if (header != nullptr) {
        munmap(header, kHeaderSize);
        header = nullptr;
    }
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
    if (!failure.empty() && !path.empty())
        unlink(path.c_str());
}

}  // namespace journal
