/*
 * Turns a journal into bytes and back: the encoders build the header and the records, Parse walks
 * a whole file held in memory, and ReadFile loads one from disk and gives it to Parse with this
 * program's own build. One running checksum ties the file together: the header's seeds the chain,
 * each record's goes on from the one before, and reading stops at the first record that does not
 * fit. What was accepted before that point is kept, so a damaged file still gives Ok, with
 * `damaged` set, and callers have to look at both.
 */
#include "journal/journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

extern "C" const unsigned long long tw_resource_fingerprint;

namespace journal {
namespace {

constexpr char kMagic[8] = {'T', 'W', 'J', 'O', 'U', 'R', 'N', 'L'};

// Lowest byte first whatever the machine, so 0x01020304 is stored as 04 03 02 01.
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
// Each byte is widened before its shift: left as a promoted int, a byte of 0x80 or more shifted by
// 24 would run into the sign bit.
uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint64_t Get64(const uint8_t* p) {
    return static_cast<uint64_t>(Get32(p)) | static_cast<uint64_t>(Get32(p + 4)) << 32;
}

// Entry i is what eight one-bit steps of the reflected CRC-32 make of byte i, so Crc32 handles a
// whole byte per lookup. It is filled during static initialisation, so another file's static
// initialiser must not count on it.
struct CrcTable {
    uint32_t entries[256];
    CrcTable() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[i] = c;
        }
    }
};
const CrcTable crcTable;

std::string Hex(uint64_t v) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

}  // namespace

// The inversions on entry and exit cancel out between calls, so a result passed back in as `crc`
// goes on where it stopped: Crc32(Crc32(0, a), b) equals the checksum of a followed by b. The
// record chain rests on this.
uint32_t Crc32(uint32_t crc, const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = crcTable.entries[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

Build ThisBuild() {
    Build b;
    b.fingerprint = tw_resource_fingerprint;
    b.version = TW_VERSION;
    return b;
}

// The strict comparison keeps the earliest seat among equals: trophies 2, 5, 5 give 1. With no
// players the answer is -1, which callers must not use as an index.
int TurnSummary::Leader() const {
    int best = -1;
    for (int i = 0; i < players && i < 4; ++i)
        if (best < 0 || trophies[i] > trophies[best])
            best = i;
    return best;
}

// The checksum at 56 covers bytes 0 to 47 only. The frame count at 48 lies outside it, so it can
// be rewritten in place without touching the checksum. Bytes 60 to 63 stay zero, and Parse insists
// on that.
std::vector<uint8_t> EncodeHeader(const Header& h) {
    std::vector<uint8_t> out(kHeaderSize, 0);
    std::memcpy(out.data(), kMagic, 8);
    Put32(&out[8], kFormatVersion);
    Put32(&out[12], h.flags);
    Put64(&out[16], h.build.fingerprint);
    // At most seven of the eight bytes are filled, so a zero ends the text. The version has to
    // fit, because Parse compares what it reads here with the full string.
    std::memcpy(&out[24], h.build.version.data(), std::min<size_t>(h.build.version.size(), 7));
    Put32(&out[32], h.seed);
    Put64(&out[40], h.started);
    Put64(&out[kFramesSlot], EncodeFrames(0));
    Put32(&out[56], Crc32(0, out.data(), kFramesSlot));
    return out;
}

uint32_t HeaderChain(const std::vector<uint8_t>& header) {
    return Get32(&header[56]);
}

// The length goes into one byte, so a payload must not exceed 255 bytes. The checksum covers kind,
// length and payload, seeded with the previous one; a record moved, dropped or swapped therefore
// breaks the chain.
void EncodeRecord(uint8_t kind, const uint8_t* payload, size_t size, uint32_t* chain,
                  std::vector<uint8_t>* out) {
    // An offset rather than a pointer, since the insertions below may move the buffer.
    const size_t start = out->size();
    out->push_back(kind);
    out->push_back(static_cast<uint8_t>(size));
    out->insert(out->end(), payload, payload + size);
    uint32_t crc = Crc32(*chain, out->data() + start, 2 + size);
    uint8_t tail[4];
    Put32(tail, crc);
    out->insert(out->end(), tail, tail + 4);
    *chain = crc;
}

// The count sits in the low half and its checksum in the high half of one value, so a slot mixing
// an old half with a new one is caught.
uint64_t EncodeFrames(uint32_t frames) {
    uint8_t bytes[4];
    Put32(bytes, frames);
    return static_cast<uint64_t>(Crc32(0x5f5f, bytes, 4)) << 32 | frames;
}

bool DecodeFrames(uint64_t slot, uint32_t* frames) {
    const uint32_t f = static_cast<uint32_t>(slot);
    if (EncodeFrames(f) != slot || f > kMaxFrames)
        return false;
    *frames = f;
    return true;
}

// The format is checked before the header's checksum, so a journal of another format is reported
// as such. After OtherBuild the header is filled in; after the earlier refusals `out` is blank.
ReadResult Parse(const uint8_t* data, size_t size, const Build* build, Contents* out, std::string* error) {
    *out = Contents();
    // The size tests come before each memcmp, so a short buffer is not read past its end.
    if (size < kHeaderSize || std::memcmp(data, kMagic, 8) != 0) {
        *error = size < 8 || std::memcmp(data, kMagic, 8) != 0 ? "not a journal of this game"
                                                               : "not a journal: cut off inside its header";
        return ReadResult::NotJournal;
    }
    const uint32_t version = Get32(data + 8);
    if (version < kOldestFormat || version > kFormatVersion) {
        *error = "written in journal format " + std::to_string(version) + "; this game reads formats " +
                 std::to_string(kOldestFormat) + " to " + std::to_string(kFormatVersion);
        return ReadResult::OtherVersion;
    }
    if (Crc32(0, data, kFramesSlot) != Get32(data + 56) || Get32(data + 60) != 0) {
        *error = "its header fails its checksum: nothing in it can be trusted";
        return ReadResult::BadHeader;
    }
    Header& h = out->header;
    h.flags = Get32(data + 12);
    h.build.fingerprint = Get64(data + 16);
    h.build.version.assign(reinterpret_cast<const char*>(data + 24),
                           strnlen(reinterpret_cast<const char*>(data + 24), 8));
    h.seed = Get32(data + 32);
    h.started = Get64(data + 40);
    if (build != nullptr && h.build.version != build->version) {
        *error = "written by version " + h.build.version + " of the game; this is version " + build->version;
        return ReadResult::OtherBuild;
    }
    if (build != nullptr && h.build.fingerprint != build->fingerprint) {
        *error = "written by another build of the game (pictures and sounds " + Hex(h.build.fingerprint) +
                 ", these are " + Hex(build->fingerprint) + ")";
        return ReadResult::OtherBuild;
    }

    // `chain`, `lastFrame`, `at` and goodBytes move on only once a record is accepted, so
    // goodBytes never covers a refused one.
    uint32_t chain = Get32(data + 56);
    uint32_t lastFrame = 0;
    size_t at = kHeaderSize;
    auto fail = [&](const std::string& what) {
        out->damaged = true;
        out->damage = what + " at byte " + std::to_string(at);
    };
    while (at < size) {
        if (out->finished) {
            fail("more after the end of a finished game");
            break;
        }
        // Six bytes are the least a record takes: kind, length and checksum. A payload of 5 makes
        // it 11.
        if (size - at < 6) {
            fail("a record cut short");
            break;
        }
        const uint8_t kind = data[at];
        const size_t length = data[at + 1];
        if (size - at < 6 + length) {
            fail("a record cut short");
            break;
        }
        const uint32_t crc = Crc32(chain, data + at, 2 + length);
        if (crc != Get32(data + at + 2 + length)) {
            fail("a record failing its checksum");
            break;
        }
        const uint8_t* p = data + at + 2;
        if (length < 4) {
            fail("a record too short for its kind");
            break;
        }
        const uint32_t frame = Get32(p);
        // Frames may repeat, as when keys and a turn share one, but may not go back.
        if (frame < lastFrame || frame > kMaxFrames) {
            fail("a record out of order");
            break;
        }
        bool ok = true;
        switch (kind) {
            case kKeys:
            case kSharedKeys:
                // The kind has to agree with the header's network flag. A length of 6 holds two
                // keys, which become two events of the same frame.
                ok = length > 4 && ((kind == kSharedKeys) == ((h.flags & kNetwork) != 0));
                for (size_t i = 4; ok && i < length; ++i)
                    out->keys.push_back({frame, p[i], kind == kSharedKeys});
                break;
            case kTurn: {
                // `current` is a seat counted from 0, hence below the player count. Each turn
                // record overwrites the summary, so the last one stands.
                ok = length == 4 + 2 + 2 + 8 && p[6] >= 1 && p[6] <= 4 && p[7] < p[6];
                if (!ok)
                    break;
                TurnSummary& t = out->lastTurn;
                t.frame = frame;
                t.turns = static_cast<uint16_t>(p[4] | p[5] << 8);
                t.players = p[6];
                t.current = p[7];
                for (int i = 0; i < 4; ++i) {
                    t.character[i] = p[8 + 2 * i];
                    t.trophies[i] = p[9 + 2 * i];
                }
                break;
            }
            case kFinished:
                ok = length == 5 && p[4] < 4;
                out->finished = ok;
                out->winner = p[4];
                break;
            case kResumed:
                ok = length == 4;
                break;
            case kDisplay:
                ok = version >= 2 && length == 5 && p[4] <= 1;
                if (ok) {
                    out->windowed = p[4];
                    out->displays.push_back({frame, p[4]});
                }
                break;
            case kRoom:
                // A room may appear only once. Length 20 leaves the relay empty; length 34 leaves
                // it 14 characters.
                ok = version >= 3 && length >= 4 + 6 + 2 + 8 && !out->room.kept;
                if (ok) {
                    out->room.kept = true;
                    out->room.code.assign(reinterpret_cast<const char*>(p + 4), 6);
                    out->room.port = static_cast<uint16_t>(p[10] | p[11] << 8);
                    out->room.relayKey = Get64(p + 12);
                    out->room.relay.assign(reinterpret_cast<const char*>(p + 20), length - 20);
                }
                break;
            case kSecret:
                ok = version >= 3 && length == 4 + 1 + 8 && p[4] >= 1 && p[4] < 4;
                if (ok)
                    out->room.proofs[p[4]] = Get64(p + 5);
                break;
            case kEvents:
                // Events carry their own frame besides the record's, and it may not go back
                // either. Each takes three bytes, so length 14 holds two.
                ok = version >= 3 && length > 8 && (length - 8) % 3 == 0 && Get32(p + 4) <= kMaxFrames &&
                     (out->room.events.empty() || Get32(p + 4) >= out->room.events.back().frame);
                for (size_t i = 8; ok && i < length; i += 3) {
                    ok = p[i] >= 1 && p[i] <= 3 && p[i + 1] < 4;
                    if (ok)
                        out->room.events.push_back({Get32(p + 4), p[i], p[i + 1], p[i + 2]});
                }
                break;
            default:
                ok = false;
        }
        // The breaks above leave only the switch; this one ends the reading. A record can pass its
        // checksum and still be refused here.
        if (!ok) {
            fail("a record of an unknown kind or shape");
            break;
        }
        lastFrame = frame;
        chain = crc;
        at += 6 + length;
        out->goodBytes = at;
    }
    if (out->goodBytes == 0)
        out->goodBytes = kHeaderSize;
    // The count in the header is rewritten every frame; the records say at
    // least how far the game got when it is not to be believed.
    uint32_t frames = 0;
    const bool slotGood = DecodeFrames(Get64(data + kFramesSlot), &frames);
    // With an intact file, a slot of 900 and a last record at 870 give 900. With damage the answer
    // is 870, since keys of the later frames may be lost.
    out->frames = !out->damaged && slotGood ? std::max(frames, lastFrame) : lastFrame;
    if (!out->damaged && !slotGood) {
        out->damaged = true;
        out->damage = "its frame count fails its check";
    }
    return ReadResult::Ok;
}

// True means Ok, which includes a damaged journal. A file that cannot be opened or read leaves
// `out` untouched and `result` at NotJournal.
bool ReadFile(const std::string& path, Contents* out, std::string* error, ReadResult* result) {
    if (result)
        *result = ReadResult::NotJournal;
    // O_NONBLOCK keeps the open from hanging on a pipe nobody writes to, before fstat gets to
    // refuse it.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *error = std::strerror(errno);
        if (errno == ELOOP)
            *error = "a symbolic link (journals are never read through one)";
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = S_ISDIR(st.st_mode) ? "a folder, not a journal" : "not a regular file";
        close(fd);
        return false;
    }
    if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes) {
        *error = "too large to be a journal (" + std::to_string(st.st_size) + " bytes)";
        close(fd);
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t got = 0;
    // One read may bring less than asked, so `got` adds up the parts; an end before the stated
    // size is an error.
    while (got < bytes.size()) {
        ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = n < 0 ? std::string("cannot be read: ") + std::strerror(errno) : "shorter than it said";
            close(fd);
            return false;
        }
        got += static_cast<size_t>(n);
    }
    close(fd);
    const Build build = ThisBuild();
    ReadResult r = Parse(bytes.data(), bytes.size(), &build, out, error);
    if (result)
        *result = r;
    return r == ReadResult::Ok;
}

}  // namespace journal
