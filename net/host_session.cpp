#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include "control/game_state.h"
#include "net/enet_link.h"
#include "net/relay_link.h"
#include "net/room_code.h"
#include "net/session.h"

namespace net {

struct HostSession::Peer {
    PeerId id = -1;
    enum State { Hello, Playing } state = Hello;
    int machine = -1;
    uint32_t connectedAt = 0;
    uint32_t lastSequence = 0;
    uint32_t lastHashFrame = 0;  // how far it has played, as its hashes tell
    // The frames it has, as its acknowledgements tell: all below framesHad,
    // and frame framesHad + 1 + i for each bit i of had.
    uint32_t framesHad = 0, had = 0;
    uint32_t lastResend = 0, lastHeard = 0, lastStop = 0;
    bool closing = false;  // told to go: its link is on its way down
    // Its keys not yet in a frame, no more than its seats may use, and how
    // many went into the frames of the last game second.
    std::vector<uint8_t> keys;
    uint32_t echoedUpTo = 0;  // frames below this went to it a second time
    bool settled = false;     // its hashes come: it has the whole log, so it could host
    uint32_t resumedAt = 0;   // a machine that resumed here: the frames this host had then
    uint32_t windowFrame = 0;
    int windowKeys = 0;
    // Hashes it sent for frames this host has not reached yet.
    static constexpr int kWaiting = 64;
    struct {
        uint32_t frame;
        uint64_t hash;
    } waiting[kWaiting];
    int waitingCount = 0;
};

namespace {

// A link has this long to show the room code: enough for a hello over a bad
// link to be sent a few times, too short for strangers to hold the door.
constexpr int kHelloTimeoutMs = 4000;
constexpr int kPeerSlots = 32;          // four machines and strangers at the door
constexpr int kKnockingPerAddress = 3;  // links from one address not yet in the game
// Keys one machine may have waiting, and put into one frame and into the
// frames of one second of the game (13 at 75 ms): more than fingers press,
// far less than a flood. The rest is dropped and counted.
constexpr size_t kKeysWaiting = 16;
constexpr int kKeysPerFrame = 4;
constexpr int kKeysPerSecond = 40;
constexpr uint32_t kFramesPerSecond = 13;
constexpr uint32_t kEchoMs = 15;  // a frame goes again this soon to whoever has not said it came
constexpr uint32_t kEchoed = 16;  // the newest frames looked at for that
// Over a link that loses, each new frame takes along this many before it that
// the machine has not said it has: one datagram that arrives then repairs the
// frames lost before it, where a resend would wait a round trip.
constexpr uint32_t kCarried = 3;
constexpr uint32_t kEscapeAgainMs = 3000;      // a second Escape within this ends the game for everyone
constexpr long long kRefusalsSaidInFull = 20;  // then one line in a hundred
constexpr int kMaxDelay = 8;
// A host that took over waits this long at most for the others to say which
// frames they have, before it sends a frame of its own.
constexpr uint32_t kGatherMs = 3000;

uint64_t RandomBits() {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}

}  // namespace

HostSession::HostSession() = default;
HostSession::~HostSession() = default;

bool HostSession::Start(const Options& o, std::string* error) {
    if (o.relay.empty()) {
        std::unique_ptr<Link> l = ListenEnet(o.port, kPeerSlots, error);
        if (!l)
            return false;
        return Start(o, std::move(l), error);
    }
    // A code somebody else's room holds is drawn again; a few tries are plenty
    // among a billion codes.
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::string made = MakeRoomCode(RandomBits());
        bool taken = false;
        std::unique_ptr<Link> l = OpenRelayRoom(o.relay, made, o.joinTimeoutMs, error, &taken, &relayKey);
        if (l) {
            codeText = made;
            return Start(o, std::move(l), error);
        }
        if (!taken) {
            *error = "cannot open a room on the relay " + o.relay + ": " + *error;
            return false;
        }
    }
    *error = "the relay " + o.relay + " has every code we drew in use";
    return false;
}

bool HostSession::Start(const Options& o, std::unique_ptr<Link> l, std::string*) {
    Begin(o, std::move(l));
    isHost = true;
    machine = 0;
    if (codeText.empty())
        codeText = MakeRoomCode(RandomBits());
    std::memcpy(code, codeText.data(), kCodeLength);
    seed = options.seed != 0 ? options.seed : static_cast<uint32_t>(RandomBits());
    // The host's own secret: should another machine take over, this one may
    // come back by it.
    while (ownSecret == 0) ownSecret = RandomBits();
    proofs[0] = SecretProof(ownSecret);
    rosterDue = true;
    return true;
}

bool HostSession::Reopen(const Options& o, const Kept& kept, std::string* error) {
    std::unique_ptr<Link> l;
    if (o.relay.empty()) {
        l = ListenEnet(o.port, kPeerSlots, error);
        if (!l) {
            *error =
                "cannot open room " + kept.code + " again on port " + std::to_string(o.port) + ": " + *error;
            return false;
        }
    } else {
        // By its old code, proven by the key the relay gave when it was first opened.
        bool taken = false;
        l = OpenRelayRoom(o.relay, kept.code, o.joinTimeoutMs, error, &taken, &relayKey, kept.relayKey);
        if (!l) {
            *error = "cannot open room " + kept.code + " again on the relay " + o.relay + ": " + *error;
            return false;
        }
    }
    return Reopen(o, kept, std::move(l), error);
}

bool HostSession::Reopen(const Options& o, const Kept& kept, std::unique_ptr<Link> l, std::string* error) {
    if (kept.code.size() != static_cast<size_t>(kCodeLength)) {
        *error = "the journal keeps no room code";
        return false;
    }
    codeText = kept.code;
    if (!Start(o, std::move(l), error))
        return false;
    seed = kept.seed;
    for (int m = 1; m < kMaxMachines; ++m) proofs[m] = kept.proofs[m];
    log = kept.log;
    resumeTo = kept.frames;
    // The frames sent before the kill, as far as any input delay reaches, were
    // empty but for the events kept: the machines may have drawn them.
    finalized =
        std::max(kept.frames + 2 + static_cast<uint32_t>(kMaxDelay), log.empty() ? 0u : log.back().frame + 1);
    // Whoever was in when the host went is gone until it comes back.
    bool present[kMaxMachines] = {true, false, false, false};
    for (const LogEvent& e : log)
        if (e.event.kind != Event::Key && e.event.machine < kMaxMachines)
            present[e.event.machine] = e.event.kind == Event::Joined;
    std::string gone;
    for (int m = 1; m < kMaxMachines; ++m) {
        if (present[m]) {
            pending.push_back({Event::Left, static_cast<uint8_t>(m), 0});
            gone += (gone.empty() ? "" : ", ") + std::to_string(m + 1);
        }
    }
    if (!gone.empty())
        Say("room " + codeText + " is open again at frame " + std::to_string(kept.frames) + "; machine" +
            (gone.size() > 1 ? "s " : " ") + gone + " come back by the same command as before");
    return true;
}

void HostSession::Succeed(Session& from, int gone) {
    Adopt(from);
    isHost = true;
    options.host = true;
    for (int m = 0; m < kMaxMachines; ++m) proofs[m] = roster[m].proof;
    proofs[machine] = SecretProof(ownSecret);
    uint32_t now = link->Now();
    // Everyone the roster has in waits for our word, but the one that left.
    for (int m = 0; m < kMaxMachines; ++m)
        expected[m] = m != machine && m != gone && roster[m].in && PresentLater(m, pending);
    if (PresentLater(gone, pending))
        pending.push_back({Event::Left, static_cast<uint8_t>(gone), 0});
    pending.push_back({Event::Hosts, static_cast<uint8_t>(machine), 0});
    gathering = true;
    gatherUntil = now + kGatherMs;
    // The frames from the old host count as sent now: none goes again before a round trip.
    for (uint32_t i = 0; i < kAhead; ++i) sentAt[i] = now;
    if (options.frameMs > 0)
        startedAt = now - frame * static_cast<uint32_t>(options.frameMs);
    Say("machine " + std::to_string(gone + 1) + ", the host, is gone; this machine hosts the game now");
    Retitle();
}

// Every machine in, where the others reach it and what proves it is itself:
// should this host go, the next in the roster takes over.
void HostSession::SendRoster() {
    rosterDue = false;
    if (link->Place().empty())
        return;  // no other machine could reach the rest
    Message r;
    r.type = Type::Roster;
    r.hostMachine = static_cast<uint8_t>(machine);
    auto place = [](RosterEntry& e, const std::string& where) {
        e.placeLength = static_cast<uint8_t>(std::min(where.size(), static_cast<size_t>(kMaxPlace)));
        std::memcpy(e.place, where.data(), e.placeLength);
    };
    for (int m = 0; m < kMaxMachines; ++m) r.roster[m].proof = proofs[m];
    r.roster[machine].in = r.roster[machine].settled = true;
    place(r.roster[machine], link->Place());
    for (const auto& p : peers) {
        if (p == nullptr || p->state != Peer::Playing)
            continue;
        RosterEntry& e = r.roster[p->machine];
        e.in = true;
        e.settled = p->settled;
        place(e, link->PlaceOf(p->id));
    }
    Broadcast(r);
}

void HostSession::EndGathering() {
    gathering = false;
    gatherEnd = finalized;
    // Whoever has not said a word by now is gone: the computer plays its seats.
    for (int m = 0; m < kMaxMachines; ++m) {
        if (!expected[m])
            continue;
        bool here = false;
        for (const auto& p : peers)
            here = here || (p != nullptr && p->state == Peer::Playing && p->machine == m);
        if (!here && PresentLater(m, pending)) {
            pending.push_back({Event::Left, static_cast<uint8_t>(m), 0});
            ++counts.leaves;
        }
    }
    rosterDue = true;
}

// A machine that played under the host that left: it keeps its number, and
// the frames it has count as had; those it has beyond ours come after.
void HostSession::Resume(Peer& p, const Message& m) {
    std::string who = link->Describe(p.id);
    if (m.version != kProtocolVersion || !CodesEqual(m.code, code)) {
        ++counts.wrongCode;
        Refused("refused " + who + ": a resume for another room or version");
        Refuse(p, m.version != kProtocolVersion ? RefuseReason::WrongVersion : RefuseReason::WrongCode);
        return;
    }
    if (m.machine == machine || proofs[m.machine] == 0 || proofs[m.machine] != SecretProof(m.secret)) {
        ++counts.wrongCode;
        Refused("refused " + who + ": it does not prove it is machine " + std::to_string(m.machine + 1));
        Refuse(p, RefuseReason::WrongCode);
        return;
    }
    if (!gathering && m.frame > gatherEnd) {
        // It has frames the room went on without: they cannot be played here.
        ++counts.full;
        Refused("refused " + who + ": machine " + std::to_string(m.machine + 1) + " came back too late");
        Refuse(p, RefuseReason::Stale);
        return;
    }
    for (const auto& other : peers) {
        if (other != nullptr && other.get() != &p && other->state == Peer::Playing &&
            other->machine == m.machine) {
            PeerId old = other->id;
            Gone(old);
            link->Close(old, false);
            break;
        }
    }
    p.machine = m.machine;
    p.state = Peer::Playing;
    p.settled = true;
    p.lastSequence = m.sequence;
    p.framesHad = std::min(m.frame, finalized);
    p.had = 0;
    p.lastHeard = p.lastResend = link->Now();
    p.resumedAt = finalized;
    tails[m.machine] = m.frame;
    link->Admit(p.id);
    if (!PresentLater(m.machine, pending))
        pending.push_back({Event::Joined, static_cast<uint8_t>(m.machine), 0});
    Message r;
    r.type = Type::Resumed;
    r.frame = finalized;
    r.delay = static_cast<uint8_t>(Delay());
    Send(p.id, r);
    rosterDue = true;
    Say("machine " + std::to_string(m.machine + 1) + " plays on with this host");
}

HostSession::Peer* HostSession::PeerOf(PeerId id) const {
    if (id < 0 || static_cast<size_t>(id) >= peers.size())
        return nullptr;
    return peers[static_cast<size_t>(id)].get();
}

int HostSession::Delay() const {
    if (options.delay >= 0)
        return options.delay;
    // Whole frames of the slowest link's one-way trip: a frame's keys then
    // reach every machine before it is due, and nobody waits. Every machine
    // answers within its pause, so the link's round trip is its own.
    uint32_t worst = 0;
    for (const auto& p : peers)
        if (p != nullptr && p->state == Peer::Playing)
            worst = std::max(worst, link->RoundTripOf(p->id).ms);
    uint32_t frameMs = static_cast<uint32_t>(options.frameMsForDelay > 0 ? options.frameMsForDelay : 75);
    int d = static_cast<int>(worst / 2 / frameMs);
    return d > kMaxDelay ? kMaxDelay : d;
}

std::string HostSession::Caption() const {
    std::string asking = escapeOnce ? " - Escape again ends the game for everyone" : "";
    if (relayGone)
        return "Tumblewick - room " + codeText + ": the relay is gone" + Seated() + asking;
    if (!options.relay.empty())
        return "Tumblewick - hosting room " + codeText + " on the relay" + Seated() + asking;
    return "Tumblewick - hosting on port " + std::to_string(Port()) + ", room code " + codeText + Seated() +
           asking;
}

void HostSession::Broadcast(const Message& m) {
    for (const auto& p : peers)
        if (p != nullptr && p->state == Peer::Playing)
            Send(p->id, m);
}

void HostSession::OnEvent(LinkEvent& event) {
    switch (event.kind) {
        case LinkEvent::Up: {
            if (event.peer < 0)
                return;
            if (static_cast<size_t>(event.peer) >= peers.size())
                peers.resize(static_cast<size_t>(event.peer) + 1);
            auto p = std::make_unique<Peer>();
            p->id = event.peer;
            p->connectedAt = link->Now();
            uint64_t origin = link->Origin(event.peer);
            int knocking = 0;
            for (const auto& other : peers)
                if (other != nullptr && other->state == Peer::Hello && !other->closing &&
                    link->Origin(other->id) == origin)
                    ++knocking;
            peers[static_cast<size_t>(event.peer)] = std::move(p);
            if (knocking >= kKnockingPerAddress) {
                ++counts.crowded;
                Refused("refused " + link->Describe(event.peer) + ": " + std::to_string(knocking) +
                        " links from that address have not shown the room code yet");
                link->Close(event.peer, false);
                peers[static_cast<size_t>(event.peer)].reset();
            }
            return;
        }
        case LinkEvent::Down:
            Gone(event.peer);
            return;
        case LinkEvent::Message: {
            Message m;
            if (!Read(event.bytes, &m))
                return;
            Peer* p = PeerOf(event.peer);
            if (p != nullptr && !p->closing) {
                p->lastHeard = link->Now();
                HostMessage(*p, m);
            }
            return;
        }
        default:
            return;
    }
}

void HostSession::Gone(PeerId id) {
    Peer* p = PeerOf(id);
    if (p == nullptr)
        return;
    if (p->state == Peer::Playing) {
        rosterDue = true;
        ++counts.leaves;
        pending.push_back({Event::Left, static_cast<uint8_t>(p->machine), 0});
        Say("machine " + std::to_string(p->machine + 1) + " is gone; the host plays its seats");
    }
    peers[static_cast<size_t>(id)].reset();
}

// A line for each refusal, until there are many: then one in a hundred, with the count.
void HostSession::Refused(const std::string& line) {
    ++refusalsSaid;
    if (refusalsSaid <= kRefusalsSaidInFull)
        Say(line);
    else if (refusalsSaid % 100 == 0)
        Say(line + " (" + std::to_string(refusalsSaid) + " refusals so far)");
}

// A machine's keys wait for a frame only while its seats may use them, and
// no more than a few at a time. Whose turn it is cannot be judged here: the
// frames already sent and not yet played here may hand the turn on. But once
// the selection is over, a machine that holds no seat can press nothing.
bool HostSession::TakeKeys(Peer& from, const Message& m) {
    bool seated = false;
    for (int s = 0; s < 4; ++s) seated = seated || seats.Owner(s) == from.machine;
    bool mayUse = seats.Present(from.machine) && (playerCount == 0 || seated);
    for (int i = 0; i < m.keyCount; ++i) {
        if (!mayUse || from.keys.size() >= kKeysWaiting) {
            counts.keysDropped += m.keyCount - i;
            return false;
        }
        from.keys.push_back(m.keys[i]);
    }
    return true;
}

void HostSession::Refuse(Peer& p, RefuseReason reason) {
    Message m;
    m.type = Type::Refuse;
    m.reason = static_cast<uint8_t>(reason);
    Send(p.id, m);
    link->Close(p.id, true);
    p.closing = true;
}

void HostSession::HostMessage(Peer& from, const Message& m) {
    if (from.state == Peer::Hello) {
        if (m.type != Type::Hello && m.type != Type::Resume) {
            // Nothing of the game before the code is checked.
            ++counts.unexpected;
            Refuse(from, RefuseReason::Malformed);
            return;
        }
        if (m.type == Type::Resume)
            Resume(from, m);
        else
            Welcome(from, m);
        return;
    }
    switch (m.type) {
        case Type::Keys:
            if (m.sequence <= from.lastSequence) {
                ++counts.replayed;
                return;
            }
            if (m.sequence != from.lastSequence + 1) {
                ++counts.outOfOrder;
                return;
            }
            from.lastSequence = m.sequence;
            TakeKeys(from, m);
            return;
        case Type::Hash:
            if (!from.settled)
                rosterDue = true;
            from.settled = true;
            if (m.frame > from.lastHashFrame)
                from.lastHashFrame = m.frame;
            if (from.waitingCount < Peer::kWaiting)
                from.waiting[from.waitingCount++] = {m.frame, m.hash};
            return;
        case Type::Ack:
            if (m.frame > finalized) {
                ++counts.unexpected;  // frames never sent
                return;
            }
            if (m.frame > from.framesHad) {
                from.framesHad = m.frame;
                from.had = m.had;
            } else if (m.frame == from.framesHad) {
                from.had |= m.had;
            }
            return;
        case Type::Frame:
            // Frames this host had not heard before its own went.
            if (gathering && m.frame == finalized) {
                for (int i = 0; i < m.eventCount; ++i) log.push_back({finalized, m.events[i]});
                sentAt[finalized % kAhead] = link->Now();
                ++finalized;
            } else if (m.frame < finalized) {
                ++counts.replayed;
            } else {
                ++counts.unexpected;
            }
            return;
        case Type::Resume:
            if (m.machine == from.machine && proofs[m.machine] == SecretProof(m.secret)) {
                Message r;  // our answer was lost, or crossed its next ask
                r.type = Type::Resumed;
                r.frame = from.resumedAt;
                r.delay = static_cast<uint8_t>(Delay());
                Send(from.id, r);
            } else {
                ++counts.unexpected;
            }
            return;
        default:
            ++counts.unexpected;
    }
}

void HostSession::Welcome(Peer& p, const Message& hello) {
    std::string who = link->Describe(p.id);
    if (hello.version != kProtocolVersion) {
        ++counts.wrongVersion;
        Refused("refused " + who + ": protocol version " + std::to_string(hello.version) + ", ours is " +
                std::to_string(kProtocolVersion));
        Refuse(p, RefuseReason::WrongVersion);
        return;
    }
    if (!CodesEqual(hello.code, code)) {
        ++counts.wrongCode;
        Refused("refused " + who + ": wrong room code (" + std::to_string(counts.wrongCode) + " so far)");
        Refuse(p, RefuseReason::WrongCode);
        return;
    }
    // A machine that comes back shows the secret its welcome gave it and
    // gets its own number, and so its seats, whoever came back first; a new
    // machine gets a number nobody has held.
    int chosen = -1;
    const uint64_t proof = hello.secret != 0 ? SecretProof(hello.secret) : 0;
    for (int m = 0; m < kMaxMachines && proof != 0; ++m)
        if (m != machine && proofs[m] == proof)
            chosen = m;
    const bool back = chosen >= 0;
    if (back) {
        for (const auto& other : peers) {
            if (other != nullptr && other.get() != &p && other->state == Peer::Playing &&
                other->machine == chosen) {
                // Its old link, not yet given up: the machine is here again.
                PeerId old = other->id;
                Gone(old);
                link->Close(old, false);
                break;
            }
        }
    }
    for (int m = 1; m < kMaxMachines && chosen < 0; ++m)
        if (proofs[m] == 0 && m != machine)
            chosen = m;
    if (chosen < 0) {
        ++counts.full;
        Refused("refused " + who + ": the game is full");
        Refuse(p, RefuseReason::Full);
        return;
    }
    uint64_t given = back ? hello.secret : 0;
    while (given == 0) given = RandomBits();
    proofs[chosen] = SecretProof(given);
    if (!back && options.secretGiven != nullptr)
        options.secretGiven(chosen, proofs[chosen], options.secretUser);
    p.machine = chosen;
    p.state = Peer::Playing;
    p.lastSequence = 0;
    p.framesHad = finalized;  // the rest comes as the log
    p.had = 0;
    p.lastHeard = p.lastResend = link->Now();
    link->Admit(p.id);
    ++counts.joins;
    // Everything up to the frames already sent comes as the log; the frame
    // that brings the news of the join is the first it gets live.
    Message w;
    w.type = Type::Welcome;
    w.version = kProtocolVersion;
    w.machine = static_cast<uint8_t>(chosen);
    w.seed = seed;
    w.delay = static_cast<uint8_t>(Delay());
    w.liveFrame = finalized;
    w.logEvents = static_cast<uint32_t>(log.size());
    w.secret = given;
    Send(p.id, w);
    Message chunk;
    chunk.type = Type::Log;
    for (size_t i = 0; i < log.size();) {
        chunk.logCount = 0;
        while (chunk.logCount < kMaxLogEvents && i < log.size()) chunk.log[chunk.logCount++] = log[i++];
        Send(p.id, chunk);
    }
    pending.push_back({Event::Joined, static_cast<uint8_t>(chosen), 0});
    rosterDue = true;
    Say("machine " + std::to_string(chosen + 1) + " joined from " + who);
}

void HostSession::Finalize(uint32_t upTo) {
    while (finalized < upTo) {
        const size_t first = log.size();
        // The host's own events first, then each machine's share of keys, so
        // that no machine's keys can crowd out another's.
        size_t take = std::min(pending.size(), static_cast<size_t>(kMaxFrameEvents));
        for (size_t i = 0; i < take; ++i) log.push_back({finalized, pending[i]});
        pending.erase(pending.begin(), pending.begin() + static_cast<long>(take));
        int room = kMaxFrameEvents - static_cast<int>(take);
        for (const auto& p : peers) {
            if (p == nullptr || p->state != Peer::Playing || p->keys.empty())
                continue;
            if (finalized - p->windowFrame >= kFramesPerSecond) {
                p->windowFrame = finalized;
                p->windowKeys = 0;
            }
            int n = std::min(
                {static_cast<int>(p->keys.size()), kKeysPerFrame, room, kKeysPerSecond - p->windowKeys});
            for (int i = 0; i < n; ++i)
                log.push_back(
                    {finalized,
                     {Event::Key, static_cast<uint8_t>(p->machine), p->keys[static_cast<size_t>(i)]}});
            p->keys.erase(p->keys.begin(), p->keys.begin() + n);
            p->windowKeys += n;
            room -= n;
        }
        if (options.frameMade != nullptr && log.size() > first)
            options.frameMade(finalized, &log[first], static_cast<int>(log.size() - first),
                              options.secretUser);
        sentAt[finalized % kAhead] = link->Now();
        ++finalized;
        for (const auto& p : peers) {
            if (p == nullptr || p->state != Peer::Playing)
                continue;
            Carry(*p, finalized - 1);
            SendFrame(*p, finalized - 1);
        }
    }
}

// The frames just before `f` this peer may lack, into the datagram that brings `f`.
void HostSession::Carry(Peer& p, uint32_t f) {
    if (link->Lossless())
        return;
    uint32_t now = link->Now();
    for (uint32_t g = f > kCarried ? f - kCarried : 0; g < f; ++g) {
        if (g < p.framesHad || finalized - g > kAhead)
            continue;
        uint32_t after = g - p.framesHad;
        if (after > 0 && after <= 32 && (p.had >> (after - 1) & 1) != 0)
            continue;
        if (now - sentAt[g % kAhead] < kEchoMs)
            continue;  // it went a moment ago, in the same burst
        SendFrame(p, g);
    }
}

// Frame `f` from the log, with what this peer needs to know besides.
void HostSession::SendFrame(Peer& p, uint32_t f) {
    Message m;
    m.type = Type::Frame;
    m.frame = f;
    m.keysTaken = p.lastSequence;
    m.delay = static_cast<uint8_t>(Delay());
    auto first = std::lower_bound(log.begin(), log.end(), f,
                                  [](const LogEvent& e, uint32_t frame) { return e.frame < frame; });
    for (auto i = first; i != log.end() && i->frame == f && m.eventCount < kMaxFrameEvents; ++i)
        m.events[m.eventCount++] = i->event;
    Send(p.id, m, false);
}

// The frames this peer is missing that went out longer ago than a round
// trip, as many as it can keep, at a steady pace.
void HostSession::Resend(Peer& p, uint32_t now) {
    uint32_t wait = ResendMs(p.id);
    if (p.framesHad >= finalized || now - p.lastResend < wait)
        return;
    bool any = false;
    for (uint32_t i = 0; i < kAhead; ++i) {
        uint32_t f = p.framesHad + i;
        if (f >= finalized)
            break;
        if (i > 0 && i <= 32 && (p.had >> (i - 1) & 1) != 0)
            continue;
        bool old = finalized - f > kAhead || now - sentAt[f % kAhead] >= wait;
        if (!old)
            break;
        SendFrame(p, f);
        any = true;
    }
    if (any)
        p.lastResend = now;
}

// Over a link that loses, each frame goes a second time soon after the first
// unless the machine has said it came: a frame lost once then costs nothing,
// where a resend would cost a round trip.
void HostSession::Echo(Peer& p, uint32_t now) {
    if (link->Lossless())
        return;
    for (uint32_t f = finalized > kEchoed ? finalized - kEchoed : 0; f < finalized; ++f) {
        uint32_t i = f % kAhead;
        if (now - sentAt[i] < kEchoMs || now - sentAt[i] >= 4 * kEchoMs || f < p.framesHad)
            continue;
        uint32_t after = f - p.framesHad;
        if (after > 0 && after <= 32 && (p.had >> (after - 1) & 1) != 0)
            continue;
        if (p.echoedUpTo > f)
            continue;
        SendFrame(p, f);
        p.echoedUpTo = f + 1;
    }
}

void HostSession::CheckHashes() {
    for (const auto& p : peers) {
        if (p == nullptr || p->state != Peer::Playing)
            continue;
        int kept = 0;
        for (int i = 0; i < p->waitingCount; ++i) {
            auto w = p->waiting[i];
            if (w.frame > frame) {
                p->waiting[kept++] = w;  // we are not there yet
                continue;
            }
            // Every frame's hash is kept, so a machine far behind is judged too.
            if (w.frame >= frameHashes.size() || w.frame % static_cast<uint32_t>(options.hashEvery) != 0)
                continue;  // not a frame we hash
            const uint64_t mine = frameHashes[w.frame];
            if (mine != w.hash) {
                ++counts.desyncs;
                Message stop;
                stop.type = Type::Stop;
                stop.reason = static_cast<uint8_t>(StopReason::Desync);
                stop.frame = w.frame;
                Broadcast(stop);
                link->Flush();
                StopGame(Ending::Desync, w.frame,
                         "Machine " + std::to_string(p->machine + 1) +
                             " no longer agrees with the host at frame " + std::to_string(w.frame) +
                             "; the game has stopped.");
                return;
            }
        }
        p->waitingCount = kept;
    }
}

void HostSession::Upkeep() {
    uint32_t now = link->Now();
    // Its machines have gone with it (each said so); the game goes on here.
    if (!relayGone && !closing && !options.relay.empty() && !link->Farewell().empty() &&
        link->Farewell() != "closed") {
        relayGone = true;
        std::string why = link->Farewell();
        if (why.rfind("the relay is gone", 0) != 0)
            why = "the relay is gone: " + why;
        Say(why +
            "; nobody can join or come back, and the game goes on here with the computer in the "
            "other machines' seats");
        Retitle();
    }
    if (escapeOnce && now - escapeAt >= kEscapeAgainMs) {
        escapeOnce = false;  // not pressed again: the game goes on
        Retitle();
    }
    // Links that never said who they are, whatever the game waits for.
    for (const auto& p : peers) {
        if (p != nullptr && p->state == Peer::Hello && !p->closing &&
            now - p->connectedAt > kHelloTimeoutMs) {
            ++counts.silent;
            Refused("refused " + link->Describe(p->id) + ": no room code within " +
                    std::to_string(kHelloTimeoutMs / 1000) + " s");
            link->Close(p->id, true);
            p->closing = true;
        }
    }
    for (const auto& slot : peers) {
        Peer* p = slot.get();
        if (p == nullptr || p->state != Peer::Playing)
            continue;
        if (now - p->lastHeard >= SilenceMs()) {
            PeerId id = p->id;
            Gone(id);
            link->Close(id, false);
            continue;
        }
        if (closing && p->framesHad >= finalized && now - p->lastHeard >= 2 * ResendMs(p->id)) {
            // It has every frame and says nothing more: it has stopped.
            PeerId id = p->id;
            Gone(id);
            link->Close(id, false);
            continue;
        }
        Resend(*p, now);
        Echo(*p, now);
        if (closing && now - p->lastStop >= ResendMs(p->id)) {
            // Sent unreliably too; this copy cannot be held up behind a lost one.
            Message stop;
            stop.type = Type::Stop;
            stop.reason = static_cast<uint8_t>(StopReason::HostLeft);
            stop.frame = frame;
            Send(p->id, stop, false);
            p->lastStop = now;
        }
    }
    if (gathering) {
        bool all = true;
        for (int m = 0; m < kMaxMachines; ++m) {
            if (!expected[m])
                continue;
            bool told = false;
            for (const auto& p : peers)
                told = told || (p != nullptr && p->state == Peer::Playing && p->machine == m);
            all = all && told && finalized >= tails[m];
        }
        if (all || static_cast<int32_t>(now - gatherUntil) >= 0)
            EndGathering();
    }
    if (rosterDue && !gathering)
        SendRoster();
    link->Flush();
}

FrameKeySource::Outcome HostSession::Frame() {
    // A resumed room plays its journal's frames without pause, the last as it was shown.
    const bool catching = frame + 1 < resumeTo;
    if (catching != catchingNow) {
        catchingNow = catching;
        if (options.catchingUp != nullptr)
            options.catchingUp(catching);
        if (!catching)
            startedAt = link->Now() - frame * static_cast<uint32_t>(options.frameMs);
    }
    if (options.frameMs > 0 && !catching) {
        uint32_t due = startedAt + frame * static_cast<uint32_t>(options.frameMs);
        int32_t wait = static_cast<int32_t>(due - link->Now());
        if (wait > 0) {
            Pump(wait > 5 ? 5 : wait);
            return Wait;
        }
    }
    Pump(0);
    if (options.maxLeadFrames > 0 && frame >= resumeTo) {
        for (const auto& p : peers) {
            if (p != nullptr && p->state == Peer::Playing &&
                p->lastHashFrame + static_cast<uint32_t>(options.maxLeadFrames) < frame) {
                Pump(1);
                return Wait;
            }
        }
    }
    if (gathering && frame >= finalized) {
        Pump(1);
        return Wait;  // the frames the others may have come first
    }
    uint64_t h = Hash();
    frameHashes.push_back(h);
    CheckHashes();
    if (stopped)
        return Wait;
    if (!gathering)
        Finalize(frame + 1 + static_cast<uint32_t>(Delay()));
    DispatchLogged();
    link->Flush();
    ++frame;
    return Ready;
}

bool HostSession::TakeLocalKey(int key) {
    if (stopped || !SharedKeyCode(key) || frame < resumeTo)
        return true;  // while the journal plays again, the keyboard waits
    if (!seats.MayPress(machine)) {
        if (DispatchingFrom() != KeyFrom::Seat)
            ++counts.notYoursHere;  // a computer player here plays no seat of ours
        return true;
    }
    pending.push_back({Event::Key, static_cast<uint8_t>(machine), static_cast<uint8_t>(key)});
    return true;
}

// One Escape on the host would end everybody's game: with friends in, the
// host is asked to press it again, and a second one soon after ends it.
bool HostSession::HoldEscape() {
    bool friends = false;
    for (int m = 1; m < kMaxMachines; ++m) friends = friends || seats.Present(m);
    uint32_t now = link->Now();
    if (!friends || stopped || (escapeOnce && now - escapeAt < kEscapeAgainMs))
        return false;
    escapeOnce = true;
    escapeAt = now;
    Say("Escape again within 3 seconds ends the game for everyone in the room");
    Retitle();
    return true;
}

void HostSession::Finish() {
    if (!link)
        return;
    if (!FaultsText().empty())
        Say(FaultsText());
    if (!stopped) {
        Message stop;
        stop.type = Type::Stop;
        stop.reason = static_cast<uint8_t>(StopReason::HostLeft);
        stop.frame = frame;
        // Every frame drawn here is already sent; the news follows them.
        Broadcast(stop);
        closing = true;
    }
    for (const auto& p : peers)
        if (p != nullptr && p->state != Peer::Playing && !p->closing) {
            link->Close(p->id, true);
            p->closing = true;
        }
    link->Flush();
    // A joiner leaves once it has every frame and the news; until then the
    // host sends again what is missing. A link closes once everything sent
    // on it has arrived: wait for that, long enough for a slow, lossy link,
    // never for ever.
    uint32_t deadline = link->Now() + 10000;
    while (static_cast<int32_t>(deadline - link->Now()) > 0 && link->OpenLinks() > 0) {
        Service(10);
        if (closing)
            Upkeep();
    }
}

}  // namespace net
