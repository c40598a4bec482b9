/*
 * Feeds the same bytes to three relay parsers in turn: as a request path, as an outgoing message
 * and as an incoming one. A parser's refusal is fine and skips its checks, while the first broken
 * rule on an accepted input returns false.
 */
#include "tools/relay_fuzz/relay_fuzz_check.h"

#include <string>
#include <string_view>

#include "relay/envelope.h"

namespace relayfuzz {

bool CheckInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    relay::Target target;
    if (relay::ParseTarget(text, &target)) {
        // The last "/room/" ends the prefix, "/play/tw" in "/play/tw/room/ABCDEF?join", and
        // MakeTarget must rebuild the whole text from it.
        size_t room = text.rfind("/room/");
        if (room == std::string_view::npos)
            return false;
        std::string code(target.code, relay::kCodeLength);
        for (char c : code)
            if (!relay::CodeCharacter(c))
                return false;
        if (relay::MakeTarget(text.substr(0, room), code, target.mode) != text)
            return false;
    }
    relay::Outgoing out;
    if (relay::ParseOutgoing(data, size, &out) == relay::EnvelopeFault::None) {
        // The payload must point into the input, not at a copy: seven bytes leave five, starting
        // at data + 2.
        if (out.mask == 0 || out.mask > 15 || out.payload != data + 2 || out.size + 2 != size ||
            size > relay::kMaxEnvelopedMessage)
            return false;
    }
    relay::Incoming in;
    if (relay::ParseIncoming(data, size, &in) == relay::EnvelopeFault::None) {
        if (in.slot >= relay::kSlots || size > relay::kMaxEnvelopedMessage)
            return false;
        if (in.kind == relay::Kind::Data && (in.payload != data + 2 || in.size + 2 != size))
            return false;
        // The mask of others may not hold the receiver's own bit: slot 1 rules out the bit worth
        // 2.
        if (in.kind == relay::Kind::Welcome &&
            (size != 3 || (in.others & (1u << in.slot)) != 0 || in.others > 15))
            return false;
        if ((in.kind == relay::Kind::Joined || in.kind == relay::Kind::Left) && size != 2)
            return false;
    }
    return true;
}

}  // namespace relayfuzz
