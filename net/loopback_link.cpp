/*
 * Moves messages between ends in one process by putting them, stamped with an arrival time, into
 * the receiver's inbox. A link or port holds a pointer to its network or room plus an index; the
 * inboxes and the closed, silent and gone flags live there. Delay and loss are settled when a
 * message is sent, so polling just takes out what the shared clock has reached. Equal arrival
 * times are settled by a running order number. The second half does the same for a relay's room,
 * with slots in place of connections and no loss draws.
 */
#include "net/loopback_link.h"

#include <algorithm>
#include <string>

namespace net {

class LoopbackLink final : public Link {
public:
    LoopbackLink(LoopbackNetwork* network, int side, int connection)
        : net(network), side(side), connection(connection) {}
    ~LoopbackLink() override {
        // The host's end clears `open`, so later calls of Connect queue no Up. A joiner's end
        // closes toward peer 0, its host, which flushes its outbox and sends Down; after an
        // earlier Close that finds the side closed and sends no second Down.
        if (side == 0) {
            net->host.open = false;
        } else {
            Close(0, false);
        }
    }

    uint32_t Now() const override { return net->now; }

    bool Send(PeerId peer, const uint8_t* data, size_t size, bool reliable) override {
        int c = ConnectionOf(peer);
        // False means our own side is closed or the peer is unknown. A message lost on the way
        // still returns true and still counts in wireSent.
        if (c < 0 || net->connections[static_cast<size_t>(c)].closed[side])
            return false;
        LinkEvent e;
        e.kind = LinkEvent::Message;
        e.bytes.assign(data, data + size);
        net->EndOf(c, side).stats.wireSent += static_cast<long long>(size);
        if (reliable) {
            // Reliable messages skip the outbox, so one can leave before unreliable messages sent
            // earlier and not yet flushed.
            net->Deliver(c, 1 - side, std::move(e), 0, true);
        } else {
            // Held for the datagram the next flush sends, as a real link packs them.
            e.peer = c;
            outbox.push_back(std::move(e));
        }
        return true;
    }

    // Each machine's messages since the last flush go as one datagram: lost,
    // delayed and jittered together.
    void Flush() override {
        // Each pass takes out all messages of the front one's connection, so the loop ends. With
        // messages for connections 0, 1, 0 the first pass sends two to 0 and the second sends one
        // to 1.
        while (!outbox.empty()) {
            int c = outbox.front().peer;
            std::vector<LinkEvent> datagram;
            std::vector<LinkEvent> rest;
            for (LinkEvent& e : outbox) (e.peer == c ? datagram : rest).push_back(std::move(e));
            outbox = std::move(rest);
            net->DeliverDatagram(c, 1 - side, std::move(datagram));
        }
    }

    // Never waits, since the clock cannot move during the call. It flushes first, so a caller that
    // does nothing but poll still gets its messages sent.
    bool Poll(int, LinkEvent* out) override {
        Flush();
        auto& inbox = End().inbox;
        for (;;) {
            // The signed difference keeps the test right when the 32-bit clock wraps: with now
            // 0xFFFFFFFE and at 5 it is -7, not yet due.
            if (inbox.empty() || static_cast<int32_t>(net->now - inbox.top().at) < 0)
                return false;
            LoopbackNetwork::Pending p = inbox.top();
            inbox.pop();
            auto& c = net->connections[static_cast<size_t>(p.connection)];
            // After a close with afterQueued the side counts as closed at once, yet its own Down
            // must still get through; `lingering` lets that one event past.
            if (c.closed[side] && !(p.event.kind == LinkEvent::Down && c.lingering[side]))
                continue;  // sent before we closed: nobody reads it now
            if (p.event.kind == LinkEvent::Down) {
                c.closed[side] = true;
                c.lingering[side] = false;
            }
            ++End().stats.datagrams;
            End().stats.wireReceived += static_cast<long long>(p.event.bytes.size());
            *out = std::move(p.event);
            // The host's one inbox serves all connections, so the connection number tells it who
            // spoke. A joiner knows its host as peer 0.
            out->peer = side == 0 ? p.connection : 0;
            return true;
        }
    }

    void Close(PeerId peer, bool afterQueued) override {
        int c = ConnectionOf(peer);
        if (c < 0)
            return;
        // Must come before Down is queued: messages still in the outbox would otherwise leave
        // after it, or not at all when the link is being destroyed.
        Flush();
        auto& conn = net->connections[static_cast<size_t>(c)];
        if (conn.closed[side])
            return;
        LinkEvent down;
        down.kind = LinkEvent::Down;
        if (!conn.closed[1 - side])
            net->Deliver(c, 1 - side, down, 0, true);  // after what went before it
        if (afterQueued) {
            // Our own word comes once the other end has heard: a round trip.
            conn.lingering[side] = true;
            // `lingering` has to be set before this call, because on a silenced connection Deliver
            // drops everything but a Down for a lingering side. The extra delay makes a round
            // trip: at delayMs 30 it is due 60 ms from now, or later after resends or behind an
            // earlier reliable message.
            net->Deliver(c, side, down, net->DelayOf(conn.conditions, false), true);
        } else {
            conn.closed[side] = true;
        }
        // Nothing sent from now on reaches us.
        if (!afterQueued)
            conn.closed[side] = true;
    }

    void Admit(PeerId) override {}

    RoundTrip RoundTripOf(PeerId peer) const override {
        int c = ConnectionOf(peer);
        if (c < 0)
            return {};
        // Taken from the set conditions, not measured: delayMs 40 and jitterMs 5 give 80 and 5.
        const auto& conditions = net->connections[static_cast<size_t>(c)].conditions;
        return {static_cast<uint32_t>(2 * conditions.delayMs), static_cast<uint32_t>(conditions.jitterMs)};
    }

    std::string Describe(PeerId peer) const override {
        int c = ConnectionOf(peer);
        return c < 0 ? "?" : "loopback:" + std::to_string(c);
    }

    uint64_t Origin(PeerId peer) const override {
        int c = ConnectionOf(peer);
        return c < 0 ? 0 : net->connections[static_cast<size_t>(c)].origin;
    }

    int OpenLinks() const override {
        int open = 0;
        for (size_t c = 0; c < net->connections.size(); ++c) {
            // A joiner counts its own connection alone, the host counts them all. A lingering one
            // stays open until its Down has been polled.
            if (side != 0 && static_cast<int>(c) != connection)
                continue;
            const auto& conn = net->connections[c];
            open += !conn.closed[side] || conn.lingering[side] ? 1 : 0;
        }
        return open;
    }

    LinkStats Stats() const override { return net->EndOf(side == 0 ? 0 : connection, side).stats; }
    uint16_t Port() const override { return side == 0 ? 1 : 0; }

private:
    LoopbackNetwork::End& End() { return net->EndOf(side == 0 ? 0 : connection, side); }
    int ConnectionOf(PeerId peer) const {
        // Peer ids differ by side: a joiner has the single peer 0, while at the host a peer id is
        // the connection's index. Callers take -1 as no such peer.
        if (side != 0)
            return peer == 0 ? connection : -1;
        return peer >= 0 && static_cast<size_t>(peer) < net->connections.size() ? peer : -1;
    }

    LoopbackNetwork* net;
    int side;
    int connection;
    std::vector<LinkEvent> outbox;  // unreliable messages not yet flushed, `peer` their connection
};

LoopbackNetwork::~LoopbackNetwork() = default;

uint32_t LoopbackNetwork::DelayOf(const Conditions& c, bool jitter) {
    int d = c.delayMs;
    // With delayMs 10 and jitterMs 3 the draw modulo 7 gives 0 to 6, hence a delay of 7 to 13. No
    // number is drawn without jitter, so changing when this draws shifts all later random results
    // of a seed.
    if (jitter && c.jitterMs > 0)
        d += static_cast<int>(random() % static_cast<uint32_t>(2 * c.jitterMs + 1)) - c.jitterMs;
    return static_cast<uint32_t>(d < 0 ? 0 : d);
}

void LoopbackNetwork::Deliver(int connection, int toSide, LinkEvent event, uint32_t extra, bool reliable) {
    Connection& c = connections[static_cast<size_t>(connection)];
    // Silence and closing are checked as a message sets out, so what is already in an inbox is
    // untouched by a later Silence.
    if (c.silent || c.closed[toSide]) {
        if (!(c.lingering[toSide] && event.kind == LinkEvent::Down)) {
            ++lost;
            return;
        }
    }
    uint32_t delay = DelayOf(c.conditions, !reliable) + extra;
    if (reliable) {
        // Lost tries cost the sender's resend, a round trip each.
        while (c.conditions.lossPercent > 0 && static_cast<int>(random() % 100) < c.conditions.lossPercent)
            delay += static_cast<uint32_t>(2 * c.conditions.delayMs + 20);
        // A reliable message may not overtake an earlier one to the same side. With delayMs 50 at
        // time 1000, one lost try puts the first at 1170; a second without loss would come at 1050
        // and is held to 1170, where its higher order number puts it behind.
        uint32_t at = now + delay;
        if (static_cast<int32_t>(c.lastReliable[toSide] - at) > 0)
            at = c.lastReliable[toSide];
        c.lastReliable[toSide] = at;
        delay = at - now;
    } else if (c.conditions.lossPercent > 0 && static_cast<int>(random() % 100) < c.conditions.lossPercent) {
        ++lost;
        return;
    }
    Pending p;
    p.at = now + delay;
    p.order = order++;
    p.connection = connection;
    p.event = std::move(event);
    EndOf(connection, toSide).inbox.push(std::move(p));
}

void LoopbackNetwork::DeliverDatagram(int connection, int toSide, std::vector<LinkEvent> events) {
    Connection& c = connections[static_cast<size_t>(connection)];
    long long n = static_cast<long long>(events.size());
    if (c.silent || c.closed[toSide]) {
        // Counts messages, not datagrams.
        lost += n;
        return;
    }
    // With a plan of 2 the first two datagrams are lost while the counter falls to 0, the third
    // gets past this block, and `passed` then stops all later ones. The third still takes the
    // ordinary loss draw below.
    if (c.loseBeforePass[toSide] >= 0) {
        if (c.passed[toSide] || c.loseBeforePass[toSide] > 0) {
            c.loseBeforePass[toSide] -= c.passed[toSide] ? 0 : 1;
            lost += n;
            return;
        }
        c.passed[toSide] = true;  // this one, and never again
    }
    if (c.conditions.lossPercent > 0 && static_cast<int>(random() % 100) < c.conditions.lossPercent) {
        lost += n;
        return;
    }
    // Drawn once for the whole datagram, so its messages arrive together and in the order sent.
    // Jitter can still let one datagram overtake another.
    uint32_t at = now + DelayOf(c.conditions, true);
    for (LinkEvent& e : events) {
        Pending p;
        p.at = at;
        p.order = order++;
        p.connection = connection;
        p.event = std::move(e);
        EndOf(connection, toSide).inbox.push(std::move(p));
    }
}

// Plans are kept by receiving side, 0 being the host. Clearing `passed` lets a new plan replace
// one already used up. `lost` here is the parameter and hides the network's running total.
void LoopbackNetwork::PassOneAfter(int number, bool towardHost, int lost) {
    Connection& c = connections[static_cast<size_t>(number)];
    c.loseBeforePass[towardHost ? 0 : 1] = lost;
    c.passed[towardHost ? 0 : 1] = false;
}

std::unique_ptr<Link> LoopbackNetwork::Listen() {
    host.open = true;
    return std::make_unique<LoopbackLink>(this, 0, 0);
}

std::unique_ptr<Link> LoopbackNetwork::Connect(const Conditions& conditions, uint64_t origin, int* number) {
    int n = static_cast<int>(connections.size());
    Connection c;
    c.conditions = conditions;
    // Without a given origin each connection gets one from its number, such as 103 for connection
    // 3.
    c.origin = origin != 0 ? origin : static_cast<uint64_t>(n) + 100;
    connections.push_back(c);
    // Both vectors must grow together, as one index serves both. They may move their elements when
    // they grow, which is why links keep a number and not a reference.
    joiners.emplace_back();
    joiners.back().open = true;
    if (number != nullptr)
        *number = n;
    LinkEvent up;
    up.kind = LinkEvent::Up;
    // With no host listening the link is still returned but no Up is queued, and a later Listen
    // does not make up for it.
    if (host.open) {
        // The host hears of it after one way; the joiner once the answer is back.
        Deliver(n, 0, up, 0, true);
        Deliver(n, 1, up, static_cast<uint32_t>(conditions.delayMs), true);
    }
    return std::make_unique<LoopbackLink>(this, 1, n);
}

void LoopbackNetwork::Silence(int number) {
    connections[static_cast<size_t>(number)].silent = true;
}

void LoopbackNetwork::SetConditions(int number, const Conditions& conditions) {
    // Applies to what is sent from now on; arrival times already given stay. A shorter delay does
    // not let a reliable message pass earlier ones.
    connections[static_cast<size_t>(number)].conditions = conditions;
}

}  // namespace net

#include "net/relay_link.h"

namespace net {

class LoopbackRoomPort final : public RoomPort {
public:
    LoopbackRoomPort(LoopbackRoom* room, int number) : room(room), number(number) {}
    ~LoopbackRoomPort() override { room->Leave(number, false); }

    uint32_t Now() const override { return room->now; }

    bool Send(int slot, const uint8_t* data, size_t size) override {
        const LoopbackRoom::Member& me = room->members[static_cast<size_t>(number)];
        if (!IsOpen() || me.gone || size > 1024)
            return false;
        if (me.silent)
            return true;  // into the void, as far as this machine can tell
        // A negative slot reaches every other member present, otherwise just the one in that slot.
        // The result is true even when nobody matches.
        for (size_t i = 0; i < room->members.size(); ++i) {
            const LoopbackRoom::Member& to = room->members[i];
            if (static_cast<int>(i) == number || to.gone || to.slot < 0 || (slot >= 0 && to.slot != slot))
                continue;
            relay::ClientEvent e;
            e.kind = relay::ClientEvent::Message;
            e.slot = me.slot;
            e.bytes.assign(data, data + size);
            room->Deliver(static_cast<int>(i), static_cast<uint32_t>(me.delayMs + to.delayMs), std::move(e));
        }
        return true;
    }

    int Poll(int, std::vector<relay::ClientEvent>* events) override {
        LoopbackRoom::Member& me = room->members[static_cast<size_t>(number)];
        int added = 0;
        size_t taken = 0;
        // The inbox is sorted by arrival, so the due events are its front part. `opened` and
        // `closed` change here and not at sending, so IsOpen turns as the caller receives the
        // event. A member already gone can still collect its Closed.
        while (taken < me.inbox.size() && static_cast<int32_t>(room->now - me.inbox[taken].at) >= 0) {
            relay::ClientEvent& e = me.inbox[taken++].event;
            me.opened = me.opened || e.kind == relay::ClientEvent::Opened;
            me.closed = me.closed || e.kind == relay::ClientEvent::Closed;
            events->push_back(std::move(e));
            ++added;
        }
        me.inbox.erase(me.inbox.begin(), me.inbox.begin() + static_cast<long>(taken));
        return added;
    }

    void Close() override { room->Leave(number, true); }

    bool IsOpen() const override {
        const LoopbackRoom::Member& me = room->members[static_cast<size_t>(number)];
        return me.opened && !me.closed && !me.gone;
    }
    int Slot() const override {
        const LoopbackRoom::Member& me = room->members[static_cast<size_t>(number)];
        return me.opened ? me.slot : -1;
    }

private:
    LoopbackRoom* room;
    int number;
};

LoopbackRoom::~LoopbackRoom() = default;

void LoopbackRoom::Deliver(int to, uint32_t delay, relay::ClientEvent event) {
    Member& m = members[static_cast<size_t>(to)];
    if (m.gone || m.silent)
        return;
    Due d;
    d.at = now + delay;
    d.order = order++;
    d.event = std::move(event);
    // Inserting behind all earlier or equal entries keeps the inbox sorted, which Poll relies on.
    auto later = std::upper_bound(m.inbox.begin(), m.inbox.end(), d, [](const Due& a, const Due& b) {
        int32_t diff = static_cast<int32_t>(a.at - b.at);
        return diff != 0 ? diff < 0 : a.order < b.order;
    });
    m.inbox.insert(later, std::move(d));
}

int LoopbackRoom::MemberAt(int slot) const {
    for (size_t i = 0; i < members.size(); ++i)
        if (!members[i].gone && members[i].slot == slot)
            return static_cast<int>(i);
    return -1;
}

std::unique_ptr<RoomPort> LoopbackRoom::Enter(bool open, int delayMs, int* number) {
    int n = static_cast<int>(members.size());
    members.emplace_back();
    members.back().delayMs = delayMs;
    if (number != nullptr)
        *number = n;
    auto port = std::make_unique<LoopbackRoomPort>(this, n);
    bool anyone = false;
    // The newcomer is already in the list but has slot -1, so it does not count itself.
    for (const Member& m : members) anyone = anyone || (!m.gone && m.slot >= 0);
    int slot = 0;
    while (slot < 4 && MemberAt(slot) >= 0) ++slot;
    relay::ClientEvent answer;
    // Equal flags mean opening a room that has someone in it, or joining one that has nobody. Slot
    // 4 means 0 to 3 are all taken.
    if (open == anyone || slot == 4) {
        // As the relay closes: a room already open, no room, or a full one.
        answer.kind = relay::ClientEvent::Closed;
        answer.code = open ? 4001 : anyone ? 4003 : 4002;
        answer.reason = open     ? "a room with that code is already open"
                        : anyone ? "that room is full (four machines are in)"
                                 : "no room has that code (check it, or ask the host for a new one)";
        members.back().gone = true;
        Member& me = members.back();
        Due d;
        d.at = now + 2 * static_cast<uint32_t>(delayMs);
        d.order = order++;
        d.event = answer;
        // Pushed directly, because Deliver drops events for a member that is gone.
        me.inbox.push_back(std::move(d));
        return port;
    }
    members.back().slot = slot;
    answer.kind = relay::ClientEvent::Opened;
    answer.slot = slot;
    // Queued before the Joined events due at the same time, so the newcomer hears of its own slot
    // first.
    Deliver(n, 2 * static_cast<uint32_t>(delayMs), answer);
    for (size_t i = 0; i < members.size(); ++i) {
        if (static_cast<int>(i) == n || members[i].gone || members[i].slot < 0)
            continue;
        relay::ClientEvent here;
        here.kind = relay::ClientEvent::Joined;
        here.slot = members[i].slot;
        Deliver(n, 2 * static_cast<uint32_t>(delayMs), here);
        relay::ClientEvent came;
        came.kind = relay::ClientEvent::Joined;
        came.slot = slot;
        Deliver(static_cast<int>(i), static_cast<uint32_t>(delayMs + members[i].delayMs), came);
    }
    return port;
}

void LoopbackRoom::Leave(int number, bool politely) {
    Member& me = members[static_cast<size_t>(number)];
    if (me.gone)
        return;
    int slot = me.slot;
    if (politely) {
        relay::ClientEvent closed;
        closed.kind = relay::ClientEvent::Closed;
        closed.code = 1000;
        closed.reason = "closed";
        // Has to precede `gone`, or Deliver would drop it. A polite leaver also keeps its inbox
        // and can read what was on its way.
        Deliver(number, 2 * static_cast<uint32_t>(me.delayMs), closed);
    }
    me.gone = true;
    me.slot = -1;
    if (!politely)
        me.inbox.clear();
    for (size_t i = 0; i < members.size(); ++i) {
        if (static_cast<int>(i) == number || members[i].gone || members[i].slot < 0 || slot < 0)
            continue;
        relay::ClientEvent left;
        left.kind = relay::ClientEvent::Left;
        left.slot = slot;
        // Takes the same delay as the leaver's messages to that member, so Left comes after
        // whatever was sent before it.
        Deliver(static_cast<int>(i), static_cast<uint32_t>(me.delayMs + members[i].delayMs), left);
    }
}

void LoopbackRoom::Kill(int number) {
    Leave(number, false);
}

void LoopbackRoom::Cut(int number) {
    // Read before Leave resets it to -1. Just Message events are removed: a Joined still under way
    // stays, so the others hear it before Left.
    int slot = members[static_cast<size_t>(number)].slot;
    for (size_t i = 0; i < members.size() && slot >= 0; ++i) {
        auto& inbox = members[i].inbox;
        inbox.erase(std::remove_if(inbox.begin(), inbox.end(),
                                   [&](const Due& d) {
                                       return d.event.kind == relay::ClientEvent::Message &&
                                              d.event.slot == slot;
                                   }),
                    inbox.end());
    }
    Leave(number, false);
}

void LoopbackRoom::Advance(uint32_t ms) {
    // The clock moves first, so Left is dated from the end of the step. Silenced at 1000 with a
    // timeout of 60000, a member is let go once the clock reaches 61000.
    now += ms;
    for (size_t i = 0; i < members.size(); ++i)
        if (members[i].silent && !members[i].gone && now - members[i].silentSince >= idleTimeoutMs)
            Leave(static_cast<int>(i), false);
}

void LoopbackRoom::Silence(int number) {
    // The member keeps its slot until the timeout, so newcomers are still told of it. What it had
    // already sent still arrives.
    members[static_cast<size_t>(number)].silent = true;
    members[static_cast<size_t>(number)].silentSince = now;
    members[static_cast<size_t>(number)].inbox.clear();
}

int LoopbackRoom::SlotOf(int number) const {
    // Known as soon as Enter returns, while the port's Slot waits for Opened to be polled; -1 once
    // the member is gone.
    return members[static_cast<size_t>(number)].slot;
}

}  // namespace net
