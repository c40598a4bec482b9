/*
 * Holds the journal reader to properties that must be true of arbitrary bytes, and builds
 * well-formed journals as starting points. CheckJournal parses the input, tests the byte count,
 * damage flag, key order and frame count against each other, then parses the good prefix alone and
 * compares the two results. Seeds encodes its journals record by record, passing one chain value
 * from the header through the records in writing order.
 */
#include "tools/journal_fuzz/journal_fuzz_check.h"

#include <cstdio>
#include <string>

#include "journal/journal.h"

namespace journalfuzz {

bool CheckJournal(const uint8_t* data, size_t size) {
    journal::Contents c;
    std::string error;
    journal::ReadResult r = journal::Parse(data, size, nullptr, &c, &error);
    // Refusing arbitrary bytes is a legitimate outcome, but it has to come with a reason.
    if (r != journal::ReadResult::Ok)
        return !error.empty();
    auto bad = [&](const char* what) {
        std::fprintf(stderr, "journal reader: %s (%zu bytes in)\n", what, size);
        return false;
    };
    if (c.goodBytes < journal::kHeaderSize || c.goodBytes > size)
        return bad("good bytes outside the input");
    // Damage must go with bytes left over after the good part. Only a complaint about the frame
    // count is exempt, so it may appear even when goodBytes equals size.
    if (c.damaged != (c.goodBytes < size) && c.damage.find("frame count") == std::string::npos)
        return bad("damage said where none was, or not said");
    if (c.damaged && c.damage.empty())
        return bad("damage without a word");
    uint32_t last = 0;
    for (const journal::KeyEvent& k : c.keys) {
        if (k.frame < last)
            return bad("keys out of order");
        last = k.frame;
    }
    if (c.frames < last || c.frames > journal::kMaxFrames)
        return bad("a frame count short of the keys or beyond any game");
    // The good part alone reads the same, whole.
    journal::Contents again;
    if (journal::Parse(data, c.goodBytes, nullptr, &again, &error) != journal::ReadResult::Ok ||
        again.keys.size() != c.keys.size() || again.finished != c.finished ||
        again.goodBytes != c.goodBytes ||
        (again.damaged && again.damage.find("frame count") == std::string::npos))
        return bad("the good part read again differs");
    return true;
}

std::vector<std::vector<uint8_t>> Seeds() {
    std::vector<std::vector<uint8_t>> seeds;
    for (uint32_t flags : {0u, static_cast<uint32_t>(journal::kNetwork | journal::kHost)}) {
        journal::Header h;
        h.flags = flags;
        h.seed = 1234;
        h.started = 1798761600;
        h.build.fingerprint = 0x0123456789abcdefull;
        h.build.version = "1.0";
        std::vector<uint8_t> out = journal::EncodeHeader(h);
        uint32_t chain = journal::HeaderChain(out);
        const uint8_t kind = flags ? journal::kSharedKeys : journal::kKeys;
        uint32_t frame = 3;
        // Keys fall at frames 3, 20, 37 and so on up to 190. The frame ends at 207, so the records
        // that store only its low byte still hold it whole.
        for (int i = 0; i < 12; ++i) {
            uint8_t keys[6] = {
                static_cast<uint8_t>(frame), static_cast<uint8_t>(frame >> 8), 0, 0, 0x20, 0x25};
            journal::EncodeRecord(kind, keys, i % 2 ? 5 : 6, &chain, &out);
            frame += 17;
            if (i % 4 == 3) {
                uint8_t turn[16] = {
                    static_cast<uint8_t>(frame), 0, 0, 0, static_cast<uint8_t>(i / 4), 0, 2, 1, 3, 1, 5, 0};
                journal::EncodeRecord(journal::kTurn, turn, sizeof turn, &chain, &out);
            }
        }
        uint8_t resumed[4] = {static_cast<uint8_t>(frame), 0, 0, 0};
        journal::EncodeRecord(journal::kResumed, resumed, 4, &chain, &out);
        // Saved before and after the finished record, so each set of flags gives one open and one
        // finished journal, four in all.
        seeds.push_back(out);
        uint8_t finished[5] = {static_cast<uint8_t>(frame), 0, 0, 0, 1};
        journal::EncodeRecord(journal::kFinished, finished, 5, &chain, &out);
        seeds.push_back(out);
    }
    return seeds;
}

}  // namespace journalfuzz
