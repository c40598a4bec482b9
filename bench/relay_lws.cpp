// The relay's forwarding alone on libwebsockets, for the benchmark that
// chose the relay's library: the same paths, envelope and control messages
// as tumblewick-relay, none of its limits or refusals (a refused machine is
// just closed). Not a relay to run.
//   bench_relay_lws PORT
#include <libwebsockets.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "relay/envelope.h"

namespace {

struct Room;

// One connection. libwebsockets keeps just a pointer to it as the connection's user data:
// ESTABLISHED allocates it, CLOSED deletes it.
struct Machine {
    lws* wsi = nullptr;
    Room* room = nullptr;
    int slot = -1;
    std::deque<std::vector<unsigned char>> out;  // each with LWS_PRE bytes of room in front
    std::vector<unsigned char> in;
};

struct Room {
    std::string code;
    Machine* slots[relay::kSlots] = {};
};

// Rooms by code. Each Machine points into this map, which is sound while rooms come and go because
// unordered_map does not move its elements on a rehash.
std::unordered_map<std::string, Room> rooms;
volatile std::sig_atomic_t stopping = 0;

// Copies the data, since callers pass stack arrays or a buffer they then clear, and leaves LWS_PRE
// bytes in front for lws_write to put the frame header in. Nothing is sent here: the message waits
// for the writeable callback.
void Queue(Machine* m, const unsigned char* data, size_t size) {
    std::vector<unsigned char> message(LWS_PRE + size);
    std::memcpy(message.data() + LWS_PRE, data, size);
    m->out.push_back(std::move(message));
    lws_callback_on_writable(m->wsi);
}

// Events of all connections arrive here on the thread that runs lws_service, so the rooms and
// queues need no lock. Returning -1 closes the connection.
int Callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
    auto** slot = static_cast<Machine**>(user);
    switch (reason) {
        case LWS_CALLBACK_ESTABLISHED: {
            char uri[300] = {};
            char args[64] = {};
            lws_hdr_copy(wsi, uri, sizeof uri, WSI_TOKEN_GET_URI);
            lws_hdr_copy_fragment(wsi, args, sizeof args, WSI_TOKEN_HTTP_URI_ARGS, 0);
            relay::Target target;
            if (!relay::ParseTarget(std::string(uri) + "?" + args, &target))
                return -1;
            std::string code(target.code, relay::kCodeLength);
            auto found = rooms.find(code);
            // Open needs an unused code and makes the room; otherwise the room must exist.
            // Refusals come before a Machine is made, so CLOSED then finds a null pointer and has
            // nothing to undo.
            if (target.mode == relay::Mode::Open) {
                if (found != rooms.end())
                    return -1;
                found = rooms.emplace(code, Room{code, {}}).first;
            } else if (found == rooms.end()) {
                return -1;
            }
            Room& room = found->second;
            int free = 0;
            while (free < relay::kSlots && room.slots[free] != nullptr) ++free;
            if (free == relay::kSlots)
                return -1;
            auto* m = new Machine;
            m->wsi = wsi;
            m->room = &room;
            m->slot = free;
            *slot = m;
            // Gathered before the newcomer is placed, so its own bit stays clear: with slots 0 and
            // 2 filled, it gets slot 1 and others is 5.
            unsigned char others = 0;
            for (int i = 0; i < relay::kSlots; ++i)
                if (room.slots[i] != nullptr)
                    others |= static_cast<unsigned char>(1u << i);
            room.slots[free] = m;
            unsigned char welcome[3] = {static_cast<unsigned char>(relay::Kind::Welcome),
                                        static_cast<unsigned char>(free), others};
            Queue(m, welcome, 3);
            unsigned char joined[2] = {static_cast<unsigned char>(relay::Kind::Joined),
                                       static_cast<unsigned char>(free)};
            for (Machine* other : room.slots)
                if (other != nullptr && other != m)
                    Queue(other, joined, 2);
            return 0;
        }
        case LWS_CALLBACK_RECEIVE: {
            Machine* m = *slot;
            if (m == nullptr)
                return -1;
            const auto* bytes = static_cast<const unsigned char*>(in);
            m->in.insert(m->in.end(), bytes, bytes + len);
            // A message can come in several calls; it is parsed only once its last fragment has no
            // bytes left to come.
            if (!lws_is_final_fragment(wsi) || lws_remaining_packet_payload(wsi) != 0)
                return 0;
            relay::Outgoing out;
            if (relay::ParseOutgoing(m->in.data(), m->in.size(), &out) != relay::EnvelopeFault::None)
                return -1;
            // Receivers find the sender's slot in byte 1, whatever the sender wrote there; the
            // mask has been parsed by now.
            m->in[1] = static_cast<unsigned char>(m->slot);
            // A mask of 6 from slot 1 reaches slot 2 only: the sender and empty slots are skipped.
            for (int i = 0; i < relay::kSlots; ++i) {
                Machine* to = m->room->slots[i];
                if ((out.mask & (1u << i)) != 0 && to != nullptr && to != m)
                    Queue(to, m->in.data(), m->in.size());
            }
            m->in.clear();
            return 0;
        }
        case LWS_CALLBACK_SERVER_WRITEABLE: {
            Machine* m = *slot;
            if (m == nullptr || m->out.empty())
                return 0;
            // One write per callback, as libwebsockets requires; if more is queued, another
            // callback is requested below.
            std::vector<unsigned char>& next = m->out.front();
            size_t size = next.size() - LWS_PRE;
            if (lws_write(wsi, next.data() + LWS_PRE, size, LWS_WRITE_BINARY) < static_cast<int>(size))
                return -1;
            m->out.pop_front();
            if (!m->out.empty())
                lws_callback_on_writable(wsi);
            return 0;
        }
        case LWS_CALLBACK_CLOSED: {
            Machine* m = *slot;
            if (m == nullptr)
                return 0;
            Room* room = m->room;
            // Emptied first, so the loop below neither queues to this machine nor counts it as
            // remaining.
            room->slots[m->slot] = nullptr;
            bool empty = true;
            unsigned char left[2] = {static_cast<unsigned char>(relay::Kind::Left),
                                     static_cast<unsigned char>(m->slot)};
            for (Machine* other : room->slots) {
                if (other != nullptr) {
                    empty = false;
                    Queue(other, left, 2);
                }
            }
            // The last machine out removes the room, and its code can be opened again.
            if (empty)
                rooms.erase(room->code);
            delete m;
            *slot = nullptr;
            return 0;
        }
        default:
            return 0;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_relay_lws PORT\n");
        return 2;
    }
    lws_set_log_level(LLL_ERR, nullptr);
    // Static, as libwebsockets uses the array for as long as the context lives; the null entry
    // ends it. The per-connection user data is one Machine pointer, null at first.
    static lws_protocols protocols[] = {
        {"tumblewick-relay", Callback, sizeof(Machine*), relay::kMaxEnvelopedMessage + 16, 0, nullptr, 0},
        {nullptr, nullptr, 0, 0, 0, nullptr, 0},
    };
    lws_context_creation_info info;
    std::memset(&info, 0, sizeof info);
    info.port = std::atoi(argv[1]);
    info.iface = "127.0.0.1";
    info.protocols = protocols;
    // With -1 the process keeps its user and group.
    info.gid = -1;
    info.uid = -1;
    info.fd_limit_per_thread = 60000;
    lws_context* context = lws_create_context(&info);
    if (context == nullptr) {
        std::fprintf(stderr, "bench_relay_lws: cannot start\n");
        return 1;
    }
    std::signal(SIGTERM, [](int) { stopping = 1; });
    std::fprintf(stderr, "bench_relay_lws: listening on 127.0.0.1:%s\n", argv[1]);
    while (!stopping && lws_service(context, 0) >= 0) {
    }
    lws_context_destroy(context);
    return 0;
}
