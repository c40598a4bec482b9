// The browser's program: a tab as a machine of an online room. The page
// (tumblewick-rooms.js) says whether this tab plays alone, hosts or joins,
// and where its relay is; the session is the desktop's own, over the relay's
// link on the page's socket.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/enet_link.h"
#include "net/lockstep.h"
#include "net/relay_link.h"
#include "net/room_code.h"
#include "net/session.h"
#include "platform/program.h"

// clang-format off
// 0 alone, 1 host, 2 join; the relay's WebSocket address and the code typed.
EM_JS(int, tw_js_room_choice, (char* relay, int relaySize, char* code, int codeSize), {
    const c = Module.twRooms ? Module.twRooms.choice : null;
    if (!c || !c.mode) return 0;
    stringToUTF8(c.relay || "", relay, relaySize);
    stringToUTF8(c.code || "", code, codeSize);
    return c.mode === "host" ? 1 : c.mode === "join" ? 2 : 0;
});
// The rejoin secret this tab kept for the room, in decimal ("" for none);
// and the one a welcome gave, for the page to keep. Neither is ever printed.
EM_JS(void, tw_js_room_secret, (char* into, int size), {
    stringToUTF8(Module.twRooms.choice.secret || "", into, size);
});
EM_JS(void, tw_js_room_keep, (const char* secret), { Module.twRooms.keep(UTF8ToString(secret)); });
EM_JS(void, tw_js_room_said, (const char* what, const char* text), {
    Module.twRooms.said(UTF8ToString(what), UTF8ToString(text));
});
EM_JS(void, tw_js_room_frame, (unsigned frame, unsigned hashLow, unsigned hashHigh), {
    Module.twRooms.frame(frame, hashLow, hashHigh);
});
// clang-format on

namespace net {

// A tab has no UDP: its rooms are on a relay.
std::unique_ptr<Link> ListenEnet(uint16_t, int, std::string* error) {
    *error = "a browser hosts through a relay only";
    return nullptr;
}
std::unique_ptr<Link> ConnectEnet(const std::string&, uint16_t, std::string* error, bool* addressBad) {
    *error = "a browser joins through a relay only";
    *addressBad = true;
    return nullptr;
}

}  // namespace net

namespace {

net::Session* playing = nullptr;

void CatchingUp(bool on) {
    platform::SetFastForward(on);
}

// What the host's pauses overslept and the next ones make up, in ms.
double late = 0;
// A second of frames at most is made up: a tab frozen for minutes goes on
// from where it is rather than racing through them.
constexpr double kMostMadeUpMs = 1000;

// Each frame's pause: the frame's number in the room and its rules hash go
// to the page (its tests put them beside a desktop machine's trace), then the
// session passes the pause. Frames a joiner catches up on pass no pause. A
// host whose pause ended late (a hidden tab's timers, a frozen tab) takes
// it off the next pauses, several frames to a wakeup, so the room keeps the
// game's pace rather than the tab's.
void RoomPause(unsigned milliseconds) {
    if (playing == nullptr)
        return;
    uint64_t h = net::RulesHash();
    tw_js_room_frame(playing->FramesBegun(), static_cast<unsigned>(h), static_cast<unsigned>(h >> 32));
    if (!playing->IsHost()) {
        playing->PassPause(static_cast<int>(milliseconds));
        return;
    }
    double owed = std::min(late, static_cast<double>(milliseconds));
    late -= owed;
    int wait = static_cast<int>(milliseconds - owed);
    double start = emscripten_get_now();
    playing->PassPause(wait);
    double over = emscripten_get_now() - start - wait;
    if (over > 0)
        late = std::min(late + over, kMostMadeUpMs);
}

// As the session's own join, but a relay's refusal (a wrong code, a full
// room) ends the wait at once, in the relay's words.
bool Join(const net::Options& options, net::JoinSession* join, std::string* error) {
    char normal[net::kCodeLength];
    if (!net::NormaliseCode(options.code, normal)) {
        *error = "a room code is six letters and digits, as the host sees it";
        return false;
    }
    std::unique_ptr<net::Link> link =
        net::JoinRelayRoom(options.relay, std::string(normal, net::kCodeLength), error);
    if (!link)
        return false;
    join->Open(options, std::move(link));
    net::Link* l = join->LinkInUse();
    uint32_t deadline = l->Now() + static_cast<uint32_t>(options.joinTimeoutMs);
    while (static_cast<int32_t>(deadline - l->Now()) > 0) {
        switch (join->Handshake(20, error)) {
            case net::JoinSession::Hand::Welcomed:
                return true;
            case net::JoinSession::Hand::Failed:
                if (!l->Farewell().empty())
                    *error = l->Farewell();
                return false;
            case net::JoinSession::Hand::Waiting:
                break;
        }
        if (!l->Farewell().empty() && l->Farewell() != "closed") {
            *error = l->Farewell();
            return false;
        }
    }
    *error = "nobody answers in room " + join->Code() + " on the relay " + options.relay;
    return false;
}

int Program(int, char**, platform::RunGameFunction runGame) {
    char relay[512] = {}, code[16] = {};
    int mode = tw_js_room_choice(relay, sizeof relay, code, sizeof code);
    if (mode == 0)
        return runGame();
    net::Options options;
    options.host = mode == 1;
    options.relay = relay;
    options.code = code;
    options.catchingUp = &CatchingUp;
    if (mode == 2) {
        char kept[32] = {};
        tw_js_room_secret(kept, sizeof kept);
        options.secret = std::strtoull(kept, nullptr, 10);
    }
    // Outlive the frame loop, whatever happens.
    static net::HostSession host;
    static net::JoinSession join;
    net::Session& session = options.host ? static_cast<net::Session&>(host) : join;
    std::string error;
    bool started = options.host ? host.Start(options, &error) : Join(options, &join, &error);
    if (!started) {
        tw_js_room_said("failed", error.c_str());
        return 1;
    }
    if (!options.host)  // the same tab coming back takes its own number and seats
        tw_js_room_keep(std::to_string(join.Secret()).c_str());
    tw_js_room_said(options.host ? "hosting" : "joined", session.Code().c_str());
    net::Attach(&session);
    // The session's own pause hook, wrapped: the same pause with the page told.
    playing = &session;
    platform::SetPauseHook(&RoomPause);
    int result = runGame();
    session.Finish();
    playing = nullptr;
    net::Attach(nullptr);
    tw_js_room_said("ended", session.StopMessage().c_str());
    return result;
}

struct Register {
    Register() { platform::SetProgramHook(&Program); }
} registered;

}  // namespace
