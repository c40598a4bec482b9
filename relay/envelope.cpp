#include "relay/envelope.h"

#include <cstdio>
#include <cstring>

namespace relay {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr std::string_view kRoom = "/room/";
}  // namespace

bool CodeCharacter(char c) {
    return c != '\0' && std::strchr(kAlphabet, c) != nullptr;
}

bool ParseTarget(std::string_view target, Target* out) {
    if (target.size() > kMaxPathLength || target.empty() || target[0] != '/')
        return false;
    size_t question = target.find('?');
    if (question == std::string_view::npos)
        return false;
    std::string_view path = target.substr(0, question);
    std::string_view query = target.substr(question + 1);
    out->key = 0;
    constexpr std::string_view kReopen = "reopen=";
    if (query == "open") {
        out->mode = Mode::Open;
    } else if (query == "join") {
        out->mode = Mode::Join;
    } else if (query == "keep") {
        out->mode = Mode::Keep;
    } else if (query.size() == kReopen.size() + 16 && query.substr(0, kReopen.size()) == kReopen) {
        out->mode = Mode::Reopen;
        for (char c : query.substr(kReopen.size())) {
            int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (v < 0)
                return false;
            out->key = out->key << 4 | static_cast<uint64_t>(v);
        }
        if (out->key == 0)
            return false;
    } else {
        return false;
    }
    if (path.size() < kRoom.size() + kCodeLength)
        return false;
    std::string_view tail = path.substr(path.size() - kCodeLength - kRoom.size());
    if (tail.substr(0, kRoom.size()) != kRoom)
        return false;
    // One spelling per room: a proxy hashing "//room/X" would send it elsewhere than "/room/X".
    if (path.find("//") != std::string_view::npos)
        return false;
    // A reverse proxy may put the relay under a folder of its own; the folder
    // is plain path characters, nothing that a proxy could read two ways.
    for (char c : path.substr(0, path.size() - tail.size())) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                     c == '-' || c == '_';
        if (!plain)
            return false;
    }
    std::string_view code = tail.substr(kRoom.size());
    for (int i = 0; i < kCodeLength; ++i) {
        if (!CodeCharacter(code[i]))
            return false;
        out->code[i] = code[i];
    }
    return true;
}

std::string MakeTarget(std::string_view prefix, std::string_view code, Mode mode, uint64_t key) {
    std::string target(prefix);
    while (!target.empty() && target.back() == '/') target.pop_back();
    target += kRoom;
    target += code;
    switch (mode) {
        case Mode::Open:
            target += "?open";
            break;
        case Mode::Join:
            target += "?join";
            break;
        case Mode::Keep:
            target += "?keep";
            break;
        case Mode::Reopen: {
            char hex[17];
            std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(key));
            target += "?reopen=";
            target += hex;
            break;
        }
    }
    return target;
}

EnvelopeFault ParseOutgoing(const uint8_t* data, size_t size, Outgoing* out) {
    if (size < kEnvelopeBytes)
        return EnvelopeFault::Short;
    if (size > kMaxEnvelopedMessage)
        return EnvelopeFault::TooBig;
    if (data[0] != static_cast<uint8_t>(Kind::Data))
        return EnvelopeFault::Kind;
    if (data[1] == 0 || (data[1] >> kSlots) != 0)
        return EnvelopeFault::Mask;
    out->mask = data[1];
    out->payload = data + kEnvelopeBytes;
    out->size = size - kEnvelopeBytes;
    return EnvelopeFault::None;
}

EnvelopeFault ParseIncoming(const uint8_t* data, size_t size, Incoming* out) {
    if (size < kEnvelopeBytes)
        return EnvelopeFault::Short;
    if (size > kMaxEnvelopedMessage)
        return EnvelopeFault::TooBig;
    uint8_t kind = data[0];
    if (kind < static_cast<uint8_t>(Kind::Data) || kind > static_cast<uint8_t>(Kind::Key))
        return EnvelopeFault::Kind;
    if (data[1] >= kSlots)
        return EnvelopeFault::Mask;
    out->kind = static_cast<Kind>(kind);
    out->slot = data[1];
    out->others = 0;
    out->key = 0;
    out->payload = data + kEnvelopeBytes;
    out->size = size - kEnvelopeBytes;
    switch (out->kind) {
        case Kind::Data:
            return EnvelopeFault::None;
        case Kind::Welcome:
            if (size != 3)
                return EnvelopeFault::Short;
            out->others = data[2];
            if ((out->others >> kSlots) != 0 || (out->others & (1u << out->slot)) != 0)
                return EnvelopeFault::Mask;
            out->payload = nullptr;
            out->size = 0;
            return EnvelopeFault::None;
        case Kind::Key:
            if (size != 10)
                return EnvelopeFault::Short;
            for (int i = 0; i < 8; ++i) out->key |= static_cast<uint64_t>(data[2 + i]) << (8 * i);
            out->payload = nullptr;
            out->size = 0;
            return EnvelopeFault::None;
        default:
            if (size != 2)
                return EnvelopeFault::Short;
            out->payload = nullptr;
            out->size = 0;
            return EnvelopeFault::None;
    }
}

const char* CloseText(uint16_t code) {
    switch (static_cast<CloseCode>(code)) {
        case CloseCode::GoingAway:
            return "the relay is stopping";
        case CloseCode::Unsupported:
            return "the relay takes binary messages only";
        case CloseCode::TooBig:
            return "a message was too big for the relay";
        case CloseCode::BadPath:
            return "the relay does not know that address";
        case CloseCode::CodeTaken:
            return "a room with that code is already open";
        case CloseCode::NoRoom:
            return "no room has that code (check it, or ask the host for a new one)";
        case CloseCode::RoomFull:
            return "that room is full (four machines are in)";
        case CloseCode::AddressRooms:
            return "too many rooms are open from your address";
        case CloseCode::RelayFull:
            return "the relay is full; try again later";
        case CloseCode::TooManyTries:
            return "too many wrong room codes from your address; wait a minute";
        case CloseCode::Malformed:
            return "the relay received a message it does not understand";
        case CloseCode::Idle:
            return "nothing was heard from this machine for too long";
        case CloseCode::Flooding:
            return "this machine sent far too many messages";
        case CloseCode::AddressMachines:
            return "too many machines are connected from your address";
    }
    return "the relay closed the link";
}

}  // namespace relay
