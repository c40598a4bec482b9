/*
 * Runs one machine's part of a shared game: link events come in through Service, and logged events
 * go out through Dispatch to the seats and from there to the game as keys. Attach hooks a session
 * into the game's seed, frame and pause sources, so the game's own loop drives it through
 * BeforeFrame and PassPause. Once `heir` is set, another session holds the link, and calls such as
 * Pump, Counts and BeforeFrame pass on to it.
 */
#include "net/session.h"

#include <cstdio>
#include <cstring>

#include "control/game_state.h"
#include "net/dump.h"
#include "net/room_code.h"
#include "platform/program.h"
#include "rules/random.h"

namespace net {

namespace {

constexpr int kPauseStepMs = 2;
constexpr uint32_t kSilenceMs = 10000;
uint32_t attachedSeed = 0;
// The seed source is a plain function without a user pointer, so the seed reaches it through a
// variable that Attach fills.
uint32_t AttachedSeed() {
    return attachedSeed;
}

Session* attached = nullptr;
// PassPause's answer is dropped, so to the caller a pause cut short looks like one that ran out.
void PauseThroughSession(unsigned milliseconds) {
    if (attached != nullptr)
        attached->PassPause(static_cast<int>(milliseconds));
}

}  // namespace

// Null takes the three hooks out again. The session is not owned: detach it before it is
// destroyed, or the hooks go on using a dead pointer.
void Attach(Session* session) {
    attached = session;
    if (session != nullptr) {
        attachedSeed = session->Seed();
        SetSeedSource(&AttachedSeed);
        SetFrameKeySource(session);
        platform::SetPauseHook(&PauseThroughSession);
    } else {
        SetSeedSource(nullptr);
        SetFrameKeySource(nullptr);
        platform::SetPauseHook(nullptr);
    }
}

Session::~Session() = default;

// The link must be in place before startedAt is read, since time here is the link's clock.
bool Session::Begin(const Options& o, std::unique_ptr<Link> l) {
    options = o;
    link = std::move(l);
    seats.Reset();
    startedAt = link->Now();
    return true;
}

void Session::Say(const std::string& line) const {
    if (!options.quiet) {
        std::fprintf(stderr, "tumblewick: %s\n", line.c_str());
        std::fflush(stderr);
    }
}

// The link keeps its own totals, so they are copied in afresh at each call; without a link the
// last copy stands.
const Counters& Session::Counts() const {
    if (heir)
        return heir->Counts();
    if (link) {
        LinkStats s = link->Stats();
        counts.udpBytesSent = s.wireSent;
        counts.udpBytesReceived = s.wireReceived;
        counts.datagrams = s.datagrams;
        counts.flood = s.flood;
    }
    return counts;
}

void Session::SetFrameObserver(FrameObserver o, void* user) {
    observer = o;
    observerUser = user;
}

// Machines are shown counted from 1. One that is absent but still owns a seat is gone; one that is
// absent and owns none is not mentioned. With machines 0 and 2 present and 1 owning a seat, the
// text starts " - machines 1,3".
std::string Session::Seated() const {
    std::string gone, here;
    for (int m = 0; m < kMaxMachines; ++m) {
        bool owns = false;
        for (int s = 0; s < 4; ++s) owns = owns || seats.Owner(s) == m;
        if (seats.Present(m))
            here += here.empty() ? std::to_string(m + 1) : "," + std::to_string(m + 1);
        else if (owns)
            gone += gone.empty() ? std::to_string(m + 1) : "," + std::to_string(m + 1);
    }
    std::string c = " - machines " + here;
    if (playerCount == 0 && selecting != 0)
        c += " - machine " + std::to_string(seats.PickingMachine() + 1) + " picks";
    if (!gone.empty())
        c += " - gone: " + gone + " (the host plays for them)";
    if (stopped)
        c += " - " + stopMessage;
    return c;
}

std::string Session::FaultsText() const {
    if (heir)
        return heir->FaultsText();
    std::string text;
    // Empty and Field have to stay the ends of the range of faults: one outside it would count in
    // `malformed` but not be named here.
    for (int f = static_cast<int>(Fault::Empty); f <= static_cast<int>(Fault::Field); ++f) {
        if (counts.faults[f] == 0)
            continue;
        text += (text.empty() ? "" : ", ") + std::to_string(counts.faults[f]) + " " +
                FaultName(static_cast<Fault>(f));
    }
    return text.empty() ? text
                        : "dropped " + std::to_string(counts.malformed) + " malformed messages: " + text;
}

std::string Session::Caption() const {
    return "Tumblewick" + Seated();
}

void Session::Retitle() {
    if (mainWindow != nullptr)
        SetWindowTextA(mainWindow, Caption().c_str());
}

bool Session::Read(const std::vector<uint8_t>& bytes, Message* m) {
    // Counted before decoding, so malformed messages are part of the received totals too.
    counts.bytesReceived += static_cast<long long>(bytes.size());
    ++counts.messagesReceived;
    Fault fault = Decode(bytes.data(), bytes.size(), m);
    if (fault != Fault::None) {
        ++counts.malformed;
        ++counts.faults[static_cast<int>(fault)];
        return false;
    }
    return true;
}

void Session::Send(PeerId peer, const Message& m, bool reliable) {
    uint8_t buffer[kMaxMessage];
    size_t length = Encode(m, buffer);
    if (length == 0 || peer < 0)
        return;
    if (!link->Send(peer, buffer, length, reliable))
        return;
    counts.bytesSent += static_cast<long long>(length);
    ++counts.messagesSent;
}

// Waits at most for the first event, then drains what else is there; RelayLink takes the -1 as no
// wait.
void Session::Service(int timeoutMs) {
    LinkEvent event;
    bool got = link->Poll(timeoutMs, &event);
    while (got) {
        // OnEvent can hand the link to an heir, which leaves `link` null here, so the loop must
        // not poll again.
        OnEvent(event);
        if (heir)
            return;  // the link is the new host's now
        got = link->Poll(-1, &event);
    }
}

void Session::Pump(int timeoutMs) {
    if (heir) {
        heir->Pump(timeoutMs);
        return;
    }
    Service(timeoutMs);
    // Asked again because Service itself may have brought in the heir.
    if (!heir)
        Upkeep();
}

// Takes over a running game. The link, the log, the hashes and the dispatched keys are moved, so
// `from` can't play on by itself afterwards; the rest is copied. A new field that must survive the
// change of host needs its own line here.
void Session::Adopt(Session& from) {
    options = from.options;
    link = std::move(from.link);
    machine = from.machine;
    seed = from.seed;
    std::memcpy(code, from.code, kCodeLength);
    codeText = from.codeText;
    seats = from.seats;
    counts = from.counts;
    frame = from.frame;
    log = std::move(from.log);
    logCursor = from.logCursor;
    finalized = from.finalized;
    startedAt = from.startedAt;
    frameHashes = std::move(from.frameHashes);
    dispatched = std::move(from.dispatched);
    observer = from.observer;
    observerUser = from.observerUser;
    ownSecret = from.ownSecret;
    for (int m = 0; m < kMaxMachines; ++m) roster[m] = from.roster[m];
    rosterHost = from.rosterHost;
    haveRoster = from.haveRoster;
    hostsLeft = from.hostsLeft;
}

// Whether machine `m` will be present once what is pending has been applied: the seats as they
// are, then the log from logCursor, then `waiting`, with the last Joined or Left deciding. Present
// now, Left in the log and Joined in `waiting` gives true.
bool Session::PresentLater(int m, const std::vector<Event>& waiting) const {
    bool in = seats.Present(m);
    auto take = [&](const Event& e) {
        if (e.machine == m && e.kind == Event::Joined)
            in = true;
        else if (e.machine == m && e.kind == Event::Left)
            in = false;
    };
    for (size_t i = logCursor; i < log.size(); ++i) take(log[i].event);
    for (const Event& e : waiting) take(e);
    return in;
}

uint32_t Session::ResendMs(PeerId peer) const {
    // A round trip, its spread and a margin: a joiner acknowledges each frame
    // as it comes.
    RoundTrip r = link->RoundTripOf(peer);
    // A 40 ms trip with a spread of 10 gives 40 + 20 + 30 = 90 ms. A link not yet measured reports
    // zeros, and its 30 is raised to 60.
    uint32_t ms = r.ms + 2 * r.variance + 30;
    return ms < 60 ? 60 : ms;
}

uint32_t Session::SilenceMs() const {
    return options.linkTimeoutMs > 0 ? static_cast<uint32_t>(options.linkTimeoutMs) : kSilenceMs;
}

uint32_t Session::FrameMs() const {
    return static_cast<uint32_t>(options.frameMsForDelay > 0 ? options.frameMsForDelay : 75);
}

uint64_t Session::Hash() const {
    return options.game.hash != nullptr ? options.game.hash() : RulesHash();
}

void Session::Dispatch(uint32_t f, const Event* events, int count) {
    bool seatsChanged = false;
    for (int i = 0; i < count; ++i) {
        const Event& e = events[i];
        seatsChanged = seatsChanged || e.kind != Event::Key;
        // Owners and picker are compared around Apply because a key event can change them as well,
        // and the title shows both.
        int ownerBefore[4];
        for (int s = 0; s < 4; ++s) ownerBefore[s] = seats.Owner(s);
        int pickerBefore = seats.PickingMachine();
        seats.Apply(e, [&](int key) {
            // Recorded here, inside the callback, so that the dump holds the keys that reached the
            // game and not those the seats held back.
            dispatched.push_back({f, e});
            if (options.game.dispatch != nullptr)
                options.game.dispatch(key);
            else
                DispatchKey(key, KeyFrom::Shared);
        });
        for (int s = 0; s < 4; ++s) seatsChanged = seatsChanged || ownerBefore[s] != seats.Owner(s);
        seatsChanged = seatsChanged || pickerBefore != seats.PickingMachine();
    }
    if (observer != nullptr)
        observer(f, events, count, observerUser);
    if (seatsChanged)
        Retitle();
}

// This frame's events, as the log has them, through the seats to the game.
void Session::DispatchLogged() {
    // logCursor stands at the first event not yet dispatched, and the log must be in frame order.
    // At frame 7, with 7, 7, 9 waiting, two events go and the 9 stays. An event logged for a frame
    // already past would block the cursor for good.
    size_t end = logCursor;
    while (end < log.size() && log[end].frame == frame) ++end;
    frameEvents.clear();
    for (size_t i = logCursor; i < end; ++i) frameEvents.push_back(log[i].event);
    logCursor = end;
    // Called for a frame without events too, so the observer hears of it.
    Dispatch(frame, frameEvents.data(), static_cast<int>(frameEvents.size()));
}

FrameKeySource::Outcome Session::BeforeFrame() {
    if (heir)
        return heir->BeforeFrame();
    if (stopped) {
        if (options.game.stopped == nullptr)
            PostQuitMessage(0);
        return Wait;
    }
    if (frame == 0)
        Retitle();
    return Frame();
}

// Spends a pause serving the window and the link. True when the time has run out; false at once
// when the program quits, the game stops or this machine is behind.
bool Session::PassPause(int ms) {
    if (heir)
        return heir->PassPause(ms);
    uint32_t end = link->Now() + static_cast<uint32_t>(ms > 0 ? ms : 0);
    for (;;) {
        // Pump may have brought in an heir. The rest of the pause is measured on its link, as ours
        // has been moved away; a negative rest counts as zero there.
        if (heir)
            return heir->PassPause(static_cast<int>(end - heir->link->Now()));
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(message.wParam));  // the frame loop's to see
                return false;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (stopped || Behind())
            return false;
        // The signed difference stays right when the millisecond clock wraps: an end of 5 and a
        // now of 0xFFFFFFFB leave 10.
        int32_t left = static_cast<int32_t>(end - link->Now());
        if (left <= 0)
            return true;
        // Short steps let window messages and Behind be looked at again soon.
        Pump(left < kPauseStepMs ? left : kPauseStepMs);
    }
}

void Session::StopGame(Ending why, uint32_t at, const std::string& message) {
    // Set before the rest because MessageBoxA runs a message loop of its own, and whatever is
    // called from it must find the game stopped.
    stopped = true;
    ending = why;
    stopMessage = message;
    std::string text = message;
    if (why == Ending::Desync) {
        // Goes to the log line and the message, but not into stopMessage, which the caption shows.
        text += WriteDump();
    }
    (void)at;
    Leaving();
    Say(text);
    Retitle();
    if (options.game.stopped != nullptr) {
        options.game.stopped(text);
        return;
    }
    MessageBoxA(mainWindow, text.c_str(), "Tumblewick", MB_OK);
    PostQuitMessage(0);
}

// Writes the game twice from `dispatched`, which must be in frame order: a script of keys and
// frame counts, and a trace with each drawn frame's hash and keys.
std::string Session::WriteDump() {
    std::string script = "# machine " + std::to_string(machine + 1) +
                         " of a network game: the keys that moved the game, frame by frame\n#seed " +
                         std::to_string(seed) + "\n";
    {
        uint32_t at = 0;
        size_t i = 0;
        char line[32];
        while (at < frame) {
            while (i < dispatched.size() && dispatched[i].frame == at) {
                std::snprintf(line, sizeof line, "key 0x%02x\n", dispatched[i++].event.key);
                script += line;
            }
            // Frames without keys are joined into one run. Keys at frames 0 and 3 with `frame` at
            // 5 give a key, "frame 3", a key, "frame 2".
            uint32_t run = 1;
            while (at + run < frame && (i >= dispatched.size() || dispatched[i].frame > at + run)) ++run;
            script += "frame " + std::to_string(run) + "\n";
            at += run;
        }
    }
    std::string trace;
    {
        size_t i = 0;
        char line[64];
        for (uint32_t at = 0; at < frameHashes.size() && at < frame; ++at) {  // the frames drawn
            std::snprintf(line, sizeof line, "frame %u hash %016llx keys", at,
                          static_cast<unsigned long long>(frameHashes[at]));
            trace += line;
            while (i < dispatched.size() && dispatched[i].frame == at) {
                std::snprintf(line, sizeof line, " 0x%02x", dispatched[i++].event.key);
                trace += line;
            }
            trace += "\n";
        }
    }
    return KeepDump(options.dumpPrefix, machine, script, trace);
}

}  // namespace net
