#include <algorithm>
#include <cstdio>
#include <cstring>

#include "net/enet_link.h"
#include "net/relay_link.h"
#include "net/room_code.h"
#include "net/session.h"

namespace net {

namespace {
constexpr uint32_t kAckEveryMs = 100;    // a joiner acknowledges at least this often
constexpr uint32_t kHashAgainMs = 1000;  // longer than hashes take at the game's pace (8 frames)
// A resume crossed the next host's own change, or was lost: it goes again this soon.
constexpr uint32_t kResumeAgainMs = 250;
constexpr uint32_t kHelloAgainMs = 500;  // a hello that reached no host yet
// New keys go a second time this soon: a key lost once then costs 15 ms.
constexpr uint32_t kEchoMs = 15;
// The relay lets a machine go after 60 s with nothing from it; a quarter
// more, and it is the relay that is out of reach.
constexpr uint32_t kRelayLetsGoMs = 75000;
}  // namespace

JoinSession::JoinSession() = default;
JoinSession::~JoinSession() = default;

std::string JoinSession::Where() const {
    if (!options.relay.empty())
        return "room " + codeText + " on the relay " + options.relay;
    return options.address + ":" + std::to_string(options.port);
}

bool JoinSession::Start(const Options& o, std::string* error) {
    char normal[kCodeLength];
    if (!NormaliseCode(o.code, normal)) {
        *error = "bad room code";
        return false;
    }
    std::unique_ptr<Link> l = o.relay.empty()
                                  ? ConnectEnet(o.address, o.port, error, &addressBad)
                                  : JoinRelayRoom(o.relay, std::string(normal, kCodeLength), error);
    if (!l) {
        addressBad = addressBad || !o.relay.empty();
        return false;
    }
    return Start(o, std::move(l), error);
}

bool JoinSession::Start(const Options& o, std::unique_ptr<Link> l, std::string* error) {
    Open(o, std::move(l));
    // Connect, say hello, and wait for the welcome: nothing of the game before it.
    uint32_t deadline = link->Now() + static_cast<uint32_t>(options.joinTimeoutMs);
    while (static_cast<int32_t>(deadline - link->Now()) > 0) {
        Hand h = Handshake(20, error);
        if (h == Hand::Welcomed)
            return true;
        if (h == Hand::Failed)
            return false;
    }
    *error = connected
                 ? (options.relay.empty() ? "the host at " + Where() + " did not welcome us in time"
                                          : "nobody hosts " + Where() + " now: no machine in it answered")
                 : "nobody answers at " + Where();
    hand = Hand::Failed;
    return false;
}

void JoinSession::Open(const Options& o, std::unique_ptr<Link> l) {
    Begin(o, std::move(l));
    isHost = false;
    ownSecret = options.secret;
    NormaliseCode(options.code, code);
    codeText.assign(code, kCodeLength);
    hand = Hand::Waiting;
}

void JoinSession::SendHello() {
    Message hello;
    hello.type = Type::Hello;
    hello.version = kProtocolVersion;
    std::memcpy(hello.code, code, kCodeLength);
    hello.secret = ownSecret;
    Send(0, hello);
    link->Flush();
    lastHello = link->Now();
}

JoinSession::Hand JoinSession::Handshake(int timeoutMs, std::string* error) {
    if (hand == Hand::Waiting)
        Service(timeoutMs);
    // In a room whose host is not known yet, a hello may have reached only
    // machines that were not hosting then: it goes again until one answers.
    if (hand == Hand::Waiting && hostUp && link->Lossless() && !link->Place().empty() &&
        link->Now() - lastHello >= kHelloAgainMs)
        SendHello();
    if (hand == Hand::Failed && error != nullptr)
        *error = handError;
    if (hand == Hand::Welcomed && !early.empty()) {
        for (const Message& m : early) TakeFrame(m);
        early.clear();
    }
    return hand;
}

void JoinSession::OnEvent(LinkEvent& event) {
    if (event.peer != 0)
        return;
    switch (event.kind) {
        case LinkEvent::Up:
            if (migrating && !freshAgain) {
                hostUp = true;
                SendResume();
                return;
            }
            if (hand != Hand::Waiting)
                return;
            connected = hostUp = true;
            SendHello();
            return;
        case LinkEvent::Down:
            hostUp = false;
            if (migrating && !stopped && !leaving) {
                // The machine we would follow is not there either: the next one.
                if (following >= 0)
                    roster[following].in = false;
                NextHost();
                return;
            }
            if (hand == Hand::Waiting && link->Farewell().empty() && !link->Place().empty() &&
                link->Follow("")) {
                // The room's host went before it welcomed us: whoever hosts next will.
                return;
            }
            if (hand == Hand::Waiting) {
                if (!link->Farewell().empty() && !options.relay.empty())
                    handError = "the relay " + options.relay + " turned us away from room " + codeText +
                                ": " + link->Farewell();
                else
                    handError = connected ? "the host at " + Where() + " closed the link"
                                          : "nobody answers at " + Where();
                hand = Hand::Failed;
                return;
            }
            // After the host's goodbye the frames it sent are played to its last
            // one; after ours there is nothing to tell.
            if (!stopped && !leaving && stopAfter == UINT32_MAX)
                HostLost(
                    "The link to the host has closed, so this machine has left the game. If the host "
                    "still plays, the same command again brings you back to your seats.");
            return;
        case LinkEvent::Message: {
            Message m;
            if (!Read(event.bytes, &m))
                return;
            if (hand == Hand::Waiting) {
                Greeted(m);
                return;
            }
            if (hand == Hand::Welcomed) {
                lastHeard = link->Now();
                if (hostStalled) {
                    hostStalled = false;
                    Retitle();
                }
                JoinMessage(m);
            }
            return;
        }
        default:
            return;
    }
}

// What comes before the welcome: a refusal, frames that overtook it, or the welcome.
void JoinSession::Greeted(const Message& m) {
    if (m.type == Type::Refuse) {
        switch (static_cast<RefuseReason>(m.reason)) {
            case RefuseReason::Stale:
                handError = "the game went on without this machine; it cannot be played here again";
                break;
            case RefuseReason::WrongCode:
                handError = "the host refused the room code";
                break;
            case RefuseReason::WrongVersion:
                handError = "the host plays another version of the network game";
                break;
            case RefuseReason::Full:
                handError = "the game at " + Where() + " is full";
                break;
            default:
                handError = "the host refused us";
        }
        hand = Hand::Failed;
        if (migrating) {
            migrating = false;
            StopGame(Ending::LinkLost, frame,
                     "The machine that hosts now turned this one away: " + handError + ".");
        }
        return;
    }
    if (m.type == Type::Frame && early.size() < kAhead) {
        early.push_back(m);
        return;
    }
    if (m.type != Type::Welcome) {
        ++counts.unexpected;
        return;
    }
    hand = Hand::Welcomed;
    if (migrating) {
        migrating = freshAgain = false;
        rosterHost = following;
    }
    machine = m.machine;
    seed = m.seed;
    ownSecret = m.secret;
    liveFrame = m.liveFrame;
    finalized = 0;
    logExpected = m.logEvents;
    catchUpTo = m.liveFrame > m.delay ? m.liveFrame - m.delay : 0;
    hostDelay = m.delay;
    if (logExpected == 0)
        finalized = liveFrame;
    ahead.assign(kAhead, Ahead());
    link->Admit(0);
    lastHeard = lastAckSent = link->Now();
    Say("joined " + Where() + " as machine " + std::to_string(machine + 1));
}

std::string JoinSession::Caption() const {
    if (heir)
        return heir->Caption();
    if (migrating)
        return "Tumblewick - machine " + std::to_string(machine + 1) + " in room " + codeText +
               " - the host has gone; machine " + std::to_string(following + 1) + " takes over" + Seated();
    if (hostStalled)
        return "Tumblewick - machine " + std::to_string(machine + 1) + " in room " + codeText +
               " - nothing from the host for a while; waiting for it" + Seated();
    return "Tumblewick - machine " + std::to_string(machine + 1) + " in room " + codeText + Seated();
}

void JoinSession::SendKeys() {
    if (outgoing.empty() || !hostUp)
        return;
    // Keys beyond this many unanswered messages are dropped: a link that has
    // taken none for so long is about to be given up.
    constexpr size_t kMostUnacked = 256;
    while (!outgoing.empty() && unackedKeys.size() < kMostUnacked) {
        Message k;
        k.type = Type::Keys;
        k.sequence = ++keySequence;
        while (k.keyCount < kMaxKeysPerMessage && k.keyCount < static_cast<int>(outgoing.size()))
            k.keys[k.keyCount] = outgoing[static_cast<size_t>(k.keyCount)], ++k.keyCount;
        outgoing.erase(outgoing.begin(), outgoing.begin() + k.keyCount);
        unackedKeys.push_back(k);
    }
    outgoing.clear();
    keysEchoDue = !link->Lossless();
    SendUnackedKeys();
}

// Every key the host has not taken yet, in order in one datagram: a lost or
// overtaken one is then never waited for.
void JoinSession::SendUnackedKeys() {
    CarryKeys();
    lastKeySend = link->Now();
    FlushToHost();
}

void JoinSession::CarryKeys() {
    for (const Message& k : unackedKeys) Send(0, k, false);
    keysAboard = true;
    if (!keysEchoDue)
        lastKeySend = link->Now();  // a copy of them went
}

// Over a link that loses, whatever goes to the host takes the keys it has not
// taken along in the same datagram: any one datagram that arrives then brings
// every key, and no key waits for a timer.
void JoinSession::FlushToHost() {
    if (!link->Lossless() && !unackedKeys.empty() && !keysAboard && counts.messagesSent != sentAtFlush)
        CarryKeys();
    link->Flush();
    sentAtFlush = counts.messagesSent;
    keysAboard = false;
}

// The first frame it still waits for; before the log is complete, the first
// live frame not yet here.
uint32_t JoinSession::FirstMissing() const {
    if (log.size() >= logExpected)
        return finalized;
    uint32_t f = liveFrame;
    while (ahead[f % kAhead].have && ahead[f % kAhead].frame == f) ++f;
    return f;
}

void JoinSession::SendAck() {
    Message a;
    a.type = Type::Ack;
    a.frame = FirstMissing();
    for (uint32_t i = 0; i < 32; ++i) {
        uint32_t f = a.frame + 1 + i;
        if (ahead[f % kAhead].have && ahead[f % kAhead].frame == f)
            a.had |= 1u << i;
    }
    Send(0, a, false);
    lastAckSent = link->Now();
    ackDue = false;
}

void JoinSession::Upkeep() {
    if (migrating && !stopped) {
        uint32_t now = link->Now();
        if (now - followedAt >= SilenceMs()) {
            if (following >= 0)
                roster[following].in = false;  // it never took us in
            NextHost();
            return;
        }
        if (hostUp && !freshAgain && now - lastResume >= kResumeAgainMs)
            SendResume();
        if (hostUp && freshAgain && hand == Hand::Waiting)
            Handshake(0, nullptr);
        return;
    }
    if (!hostUp || stopped || hand != Hand::Welcomed)
        return;
    uint32_t now = link->Now();
    // A host the relay still holds is slow, not gone: hosting in its place
    // would split the room into two games. The relay's idle timeout lets a
    // dead one go, and its Left starts the hand-over; only a silence longer
    // than that means the relay itself is out of reach.
    if (now - lastHeard >= SilenceMs() && now - lastHeard < kRelayLetsGoMs && link->StillIn(0)) {
        if (!hostStalled) {
            hostStalled = true;
            Retitle();
        }
        return;
    }
    if (now - lastHeard >= SilenceMs()) {
        HostLost("Nothing has come from the host for " + std::to_string(SilenceMs() / 1000) +
                 " seconds, so this machine has left the game. If the host still plays, the same "
                 "command again brings you back to your seats.");
        return;
    }
    // The host says what it took in its next frame. Over a link that loses,
    // the keys go again soon after they were pressed, then with whatever
    // else goes and at least once a frame until then; a stream needs no copy.
    if (!unackedKeys.empty()) {
        uint32_t again = link->Lossless() ? ResendMs(0) + static_cast<uint32_t>(options.frameMsForDelay)
                                          : static_cast<uint32_t>(keysEchoDue ? kEchoMs : FrameMs());
        if (now - lastKeySend >= again) {
            keysEchoDue = false;
            CarryKeys();  // with whatever else goes now
            lastKeySend = now;
        }
    }
    if (ackDue || now - lastAckSent >= kAckEveryMs)
        SendAck();
    // A machine waiting for frames sends no new hash: if its last ones were
    // lost, a host waiting for its progress would send no frame, and each
    // would wait for the other until the silence ended the game.
    if (hashSent && now - lastHashSent >= kHashAgainMs) {
        Send(0, lastHash, false);
        lastHashSent = now;
    }
    FlushToHost();
}

// A joiner that has a frame it has not drawn ends its pause and draws it.
bool JoinSession::Behind() const {
    // As soon as the next frame is here: holding frames back to keep in step
    // with the host's clock would add the input delay to every key of ours.
    return !catchingUp && log.size() >= logExpected && finalized > frame;
}

FrameKeySource::Outcome JoinSession::Frame() {
    Pump(0);
    if (heir || stopped)
        return Wait;
    if (frame >= stopAfter) {
        StopGame(Ending::HostEnded, frame, "The host has ended the game.");
        return Wait;
    }
    bool logComplete = log.size() >= logExpected;
    bool ready = logComplete && frame < finalized;
    if (!ready) {
        Pump(5);
        return Wait;
    }
    if (frame < catchUpTo && !catchingUp) {
        catchingUp = true;
        if (options.catchingUp)
            options.catchingUp(true);
    } else if (frame >= catchUpTo && catchingUp) {
        catchingUp = false;
        if (options.catchingUp)
            options.catchingUp(false);
    }
    uint64_t h = Hash();
    frameHashes.push_back(h);
    if (frame % static_cast<uint32_t>(options.hashEvery) == 0) {
        Message m;
        m.type = Type::Hash;
        m.frame = frame;
        m.hash = h;
        // Unreliable: one held up behind a lost one would hold a host that
        // waits for this machine's progress; a lost one is one check fewer.
        Send(0, m, false);
        FlushToHost();
        lastHash = m;
        hashSent = true;
        lastHashSent = link->Now();
    }
    DispatchLogged();
    ++frame;
    return Ready;
}

// A frame from the host, live or sent again, in any order: kept until the
// frames before it are here, then added to the log.
void JoinSession::TakeFrame(const Message& m) {
    if (m.type == Type::Frame) {
        if (m.keysTaken > keysTaken) {
            keysTaken = m.keysTaken;
            size_t taken = 0;
            while (taken < unackedKeys.size() && unackedKeys[taken].sequence <= keysTaken) ++taken;
            unackedKeys.erase(unackedKeys.begin(), unackedKeys.begin() + static_cast<long>(taken));
        }
        hostDelay = m.delay;
        ackDue = true;
        uint32_t first = FirstMissing();
        Ahead& slot = ahead[m.frame % kAhead];
        if (m.frame < first || (slot.have && slot.frame == m.frame)) {
            ++counts.replayed;
            return;
        }
        if (m.frame - first >= kAhead) {
            ++counts.outOfOrder;
            return;
        }
        slot.have = true;
        slot.frame = m.frame;
        slot.count = m.eventCount;
        std::copy(m.events, m.events + m.eventCount, slot.events);
    }
    if (log.size() < logExpected)
        return;
    for (;;) {
        Ahead& next = ahead[finalized % kAhead];
        if (!next.have || next.frame != finalized)
            break;
        for (int i = 0; i < next.count; ++i) log.push_back({finalized, next.events[i]});
        next.have = false;
        ++finalized;
    }
}

void JoinSession::JoinMessage(const Message& m) {
    switch (m.type) {
        case Type::Log:
            if (log.size() + static_cast<size_t>(m.logCount) > logExpected ||
                (!log.empty() && m.log[0].frame < log.back().frame) ||
                m.log[m.logCount - 1].frame >= liveFrame) {
                ++counts.outOfOrder;
                return;
            }
            for (int i = 0; i < m.logCount; ++i) log.push_back(m.log[i]);
            if (log.size() == logExpected) {
                finalized = liveFrame;
                TakeFrame(Message());  // the live frames that came first
            }
            return;
        case Type::Frame:
            TakeFrame(m);
            return;
        case Type::Roster:
            for (int i = 0; i < kMaxMachines; ++i) roster[i] = m.roster[i];
            rosterHost = m.hostMachine;
            haveRoster = true;
            return;
        case Type::Resumed: {
            if (!migrating || freshAgain) {
                ++counts.unexpected;
                return;
            }
            migrating = false;
            rosterHost = following;
            hostDelay = m.delay;
            // What the old host sent beyond the contiguous frames may not be the room's now.
            for (Ahead& a : ahead) a.have = false;
            // The frames this machine alone has go to the new host, which has
            // sent none of its own yet.
            for (uint32_t f = m.frame; f < finalized; ++f) {
                Message fm;
                fm.type = Type::Frame;
                fm.frame = f;
                fm.delay = static_cast<uint8_t>(hostDelay);
                auto first = std::lower_bound(log.begin(), log.end(), f,
                                              [](const LogEvent& e, uint32_t at) { return e.frame < at; });
                for (auto i = first; i != log.end() && i->frame == f && fm.eventCount < kMaxFrameEvents; ++i)
                    fm.events[fm.eventCount++] = i->event;
                Send(0, fm);
            }
            if (!unackedKeys.empty())
                SendUnackedKeys();
            ackDue = true;
            Say("machine " + std::to_string(following + 1) + " hosts the game now");
            Retitle();
            return;
        }
        case Type::Stop:
            if (m.reason == static_cast<uint8_t>(StopReason::Desync)) {
                ++counts.desyncs;
                StopGame(Ending::Desync, m.frame,
                         "The machines no longer agree at frame " + std::to_string(m.frame) +
                             "; the game has stopped.");
            } else {
                stopAfter = m.frame;
            }
            return;
        default:
            ++counts.unexpected;
    }
}

bool JoinSession::TakeLocalKey(int key) {
    if (heir)
        return heir->TakeLocalKey(key);
    if (stopped || !SharedKeyCode(key))
        return true;
    // While it replays what it missed, its seats are those of the past: a key
    // pressed then would land in a game that has moved on.
    if (catchingUp)
        return true;
    if (!seats.MayPress(machine)) {
        if (DispatchingFrom() != KeyFrom::Seat)
            ++counts.notYoursHere;  // a computer player here plays no seat of ours
        return true;
    }
    outgoing.push_back(static_cast<uint8_t>(key));
    SendKeys();  // at once: the host puts it in the next frame it sends
    return true;
}

bool JoinSession::HoldEscape() {
    return heir ? heir->HoldEscape() : false;
}

// The host is gone without a word. Where the room's machines reach one
// another, the next machine of the roster takes over; else the game ends here.
void JoinSession::HostLost(const std::string& why) {
    if (!haveRoster || link->Place().empty()) {
        StopGame(Ending::LinkLost, frame, why);
        return;
    }
    goneHost = rosterHost;
    roster[goneHost].in = false;
    migrating = true;
    ++hostsLeft;
    // A machine that has not the whole log yet comes in again as a rejoin.
    freshAgain = log.size() < logExpected;
    if (catchingUp && options.catchingUp)
        options.catchingUp(false);
    catchingUp = false;
    NextHost();
}

void JoinSession::NextHost() {
    following = -1;
    hostUp = false;
    for (int step = 1; step < kMaxMachines; ++step) {
        int m = (goneHost + step) % kMaxMachines;
        if (!roster[m].in || !roster[m].settled || (m == machine && freshAgain))
            continue;
        following = m;
        break;
    }
    if (following < 0) {
        migrating = false;
        StopGame(Ending::LinkLost, frame,
                 "The host has left, and no machine still in the room can take over; the game has ended.");
        return;
    }
    if (following == machine) {
        migrating = false;
        if (!link->TakeOver()) {
            StopGame(Ending::LinkLost, frame,
                     "The host has left, and this machine could not take over; the game has ended.");
            return;
        }
        auto next = std::make_unique<HostSession>();
        HostSession& host = *next;
        heir = std::move(next);
        host.Succeed(*this, goneHost);
        return;
    }
    followedAt = link->Now();
    lastResume = 0;
    if (freshAgain) {
        // Nothing of the game is dispatched yet: it starts its welcome again.
        log.clear();
        logCursor = 0;
        finalized = 0;
        logExpected = 0;
        ahead.assign(kAhead, Ahead());
        early.clear();
        hand = Hand::Waiting;
        connected = false;
    }
    const RosterEntry& e = roster[following];
    if (!link->Follow(std::string(e.place, e.placeLength))) {
        migrating = false;
        StopGame(Ending::LinkLost, frame,
                 "The host has left, and this machine cannot reach the next one; the game has ended.");
    }
}

void JoinSession::SendResume() {
    Message r;
    r.type = Type::Resume;
    r.version = kProtocolVersion;
    std::memcpy(r.code, code, kCodeLength);
    r.secret = ownSecret;
    r.machine = static_cast<uint8_t>(machine);
    r.frame = finalized;
    r.sequence = keysTaken;
    Send(0, r);
    link->Flush();
    lastResume = link->Now();
}

void JoinSession::Leaving() {
    if (catchingUp && options.catchingUp)
        options.catchingUp(false);
    catchingUp = false;
    if (hostUp) {
        // Goodbye now: the host need not wait while our message is read.
        link->Close(0, false);
        hostUp = false;
    }
}

void JoinSession::Finish() {
    if (heir) {
        heir->Finish();
        return;
    }
    if (!link)
        return;
    if (!FaultsText().empty())
        Say(FaultsText());
    leaving = true;
    if (hostUp)
        link->Close(0, true);
    link->Flush();
    // We leave once we have every frame and the news; a link closes once
    // everything sent on it has arrived: wait for that, never for ever.
    uint32_t deadline = link->Now() + 10000;
    while (static_cast<int32_t>(deadline - link->Now()) > 0 && link->OpenLinks() > 0) Service(10);
}

}  // namespace net
