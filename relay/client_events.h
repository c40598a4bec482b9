// What a message from the relay means to the machine that heard it, the same
// for the desktop's socket and the page's.
#pragma once

#include <vector>

#include "relay/client.h"
#include "relay/envelope.h"

namespace relay {

// Appends the events `message` brings; a welcome also names the machines
// already in, as if each had just joined.
inline void AppendEvents(const Incoming& message, std::vector<ClientEvent>* out) {
    ClientEvent e;
    e.slot = message.slot;
    switch (message.kind) {
        case Kind::Welcome:
            e.kind = ClientEvent::Opened;
            out->push_back(e);
            for (int s = 0; s < kSlots; ++s) {
                if ((message.others & (1u << s)) != 0) {
                    ClientEvent j;
                    j.kind = ClientEvent::Joined;
                    j.slot = s;
                    out->push_back(j);
                }
            }
            break;
        case Kind::Joined:
        case Kind::Left:
            e.kind = message.kind == Kind::Joined ? ClientEvent::Joined : ClientEvent::Left;
            out->push_back(e);
            break;
        case Kind::Key:
            e.kind = ClientEvent::Keyed;
            e.key = message.key;
            out->push_back(e);
            break;
        case Kind::Data:
            e.kind = ClientEvent::Message;
            e.bytes.assign(message.payload, message.payload + message.size);
            out->push_back(std::move(e));
            break;
    }
}

}  // namespace relay
