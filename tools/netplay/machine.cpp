#include "tools/netplay/machine.h"

#include <chrono>
#include <cstdio>
#include <random>

#include "control/game_state.h"
#include "graphics/draw_log.h"
#include "journal/game_journal.h"
#include "net/room_journal.h"
#include "rules/random/tape.h"
#include "tools/harness/bot.h"
#include "tools/harness/session.h"
#include "tools/harness/trace.h"

namespace netplay {
namespace {

uint64_t Digest(const std::string& text) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

struct Run {
    const MachineOptions* options = nullptr;
    net::Session* session = nullptr;
    harness::Bot* bot = nullptr;
    std::FILE* trace = nullptr;
    harness::Happenings since;
    DrawLog log;
    long long frames = 0;
    long long botFrame = -1;  // the bot let this frame pass: no more keys until it is drawn
    long long winFrame = -1;
    bool quitting = false;
    // The latency probe.
    bool probing = false, picked = false;
    int cursorBefore = 0;
    std::chrono::steady_clock::time_point pressedAt, pressAt;
    bool pressPending = false;
    std::vector<double> latencies;
    std::mt19937 random{7};

    void ProbeIdle() {
        if (probing || quitting)
            return;
        int present = 0;
        for (int m = 0; m < net::kMaxMachines; ++m) present += session->SeatsNow().Present(m) ? 1 : 0;
        bool myPick = playerCount == 0 && selecting && present >= options->waitMachines &&
                      session->SeatsNow().MayPress(session->Machine());
        // A few seconds after the join, as people take a moment: by then ENet
        // has measured the round trip the input delay follows.
        if (!myPick || picked || frames < 60)
            return;
        if (static_cast<int>(latencies.size()) >= options->latencyProbes) {
            picked = true;
            headless::PostInput(WM_KEYDOWN, VK_SPACE);
            return;
        }
        // At any moment of the next pause, as a finger comes down; the key
        // waits for the pause to end, as it would in the game.
        cursorBefore = characterSelect.cursor;
        pressAt = std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 75000);
        probing = true;
        pressPending = true;
    }

    void Idle() {
        if (options->latencyProbes > 0) {
            ProbeIdle();
            return;
        }
        if (quitting || botFrame == frames)
            return;
        int present = 0;
        for (int m = 0; m < net::kMaxMachines; ++m) present += session->SeatsNow().Present(m) ? 1 : 0;
        if (present < options->waitMachines)
            return;  // friends are still coming: nobody picks yet
        harness::Input input = bot->Next();
        if (input.kind == harness::Input::Frames) {
            botFrame = frames;
            return;
        }
        if (input.kind == harness::Input::Key && input.value == VK_ESCAPE)
            return;  // only the end of the run quits
        if (input.kind == harness::Input::Key && input.value == VK_F1 && !options->help)
            return;  // the help pages are this machine's alone: they would make its trace its own
        harness::Post(input);
    }

    void FrameDrawn() {
        ++frames;
        for (auto& s : headless::TakeSoundCalls()) since.sounds.push_back(s);
        for (auto& b : headless::TakeBoxes()) since.boxes.push_back(std::move(b));
        std::string line;
        if (options->help) {
            // With the help pages open here and not there, the pictures differ
            // by the pages: what every machine shares is the rules' state, the
            // generator's values and the sounds.
            line = std::to_string(frames) + " rules " + std::to_string(net::RulesHash()) + " rng";
            for (int v : since.rng) line += " " + std::to_string(v);
            line += " sounds";
            for (const auto& s : since.sounds)
                line += " " + std::to_string(s.id) + "/" + std::to_string(s.flags);
        } else {
            line = harness::FrameLine(static_cast<int>(frames), since, log);
        }
        if (trace != nullptr) {
            if (options->fullTrace)
                std::fprintf(trace, "%s\n", line.c_str());
            else
                std::fprintf(trace, "%lld %016llx\n", frames, static_cast<unsigned long long>(Digest(line)));
        }
        if (probing && characterSelect.cursor != cursorBefore) {
            probing = false;
            latencies.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pressedAt)
                    .count());
        }
        if (options->latencyProbes > 0 && options->net.host && characterSelect.picksMade >= 2 && !quitting) {
            quitting = true;  // both machines have had their turn
            // Twice: with friends in, the host asks again before it ends the game.
            headless::PostInput(WM_KEYDOWN, VK_ESCAPE);
            headless::PostInput(WM_KEYDOWN, VK_ESCAPE);
        }
        if (options->realPause) {
            // The game's pause, passed as the game passes it, with the probe's
            // finger coming down somewhere in it.
            using namespace std::chrono;
            auto end = steady_clock::now() + milliseconds(75);
            for (;;) {
                auto now = steady_clock::now();
                if (now >= end)
                    break;
                // A millisecond at a time: the probe may choose its moment meanwhile.
                if (!session->PassPause(1))
                    break;
                if (pressPending && steady_clock::now() >= pressAt) {
                    pressPending = false;
                    pressedAt = steady_clock::now();
                    headless::PostInput(WM_KEYDOWN, VK_RIGHT);
                }
            }
        }
        if (pressPending && !options->realPause) {
            pressPending = false;
            pressedAt = std::chrono::steady_clock::now();
            headless::PostInput(WM_KEYDOWN, VK_RIGHT);
        }
        if (frames == options->corruptAt)
            dice.values[0] ^= 1;  // a scratch value no roll reads: only the hash can tell
        since = harness::Happenings();
        log.Clear();
        bool won = false;
        for (int i = 0; i < playerCount && i < 4; ++i) won = won || players[i].hasWon;
        if (won && winFrame < 0)
            winFrame = frames;
        // A joiner that took over as host ends the game as the host would.
        bool end = session->IsHost()
                       ? (frames >= options->maxFrames ||
                          (winFrame >= 0 && frames >= winFrame + options->framesAfterWin))
                       : (frames >= options->maxFrames + 1000 ||
                          (options->quitAfterFrames >= 0 && frames >= options->quitAfterFrames));
        if (end && !quitting) {
            quitting = true;
            // Escape from this keyboard: it acts here alone. Twice: with
            // friends in, the host asks again before it ends the game.
            headless::PostInput(WM_KEYDOWN, VK_ESCAPE);
            headless::PostInput(WM_KEYDOWN, VK_ESCAPE);
        }
    }
};

void OnIdle(void* user) {
    static_cast<Run*>(user)->Idle();
}
void OnSleep(DWORD, void* user) {
    static_cast<Run*>(user)->FrameDrawn();
}
void OnRandom(int value, void* user) {
    static_cast<Run*>(user)->since.rng.push_back(value);
}

}  // namespace

bool RunMachine(const MachineOptions& options, MachineResult* result, std::string* error,
                void (*started)(const net::Session& session, void* user), void* user) {
    // One game a process: the game's records are one too.
    static net::HostSession host;
    static net::JoinSession join;
    static journal::GameJournal game;
    net::Session& session = options.net.host ? static_cast<net::Session&>(host) : join;
    net::Options netOptions = options.net;
    const bool journalled =
        options.net.host && (!options.journalFolder.empty() || !options.resumeJournal.empty());
    if (journalled)
        net::KeepSecrets(&netOptions, &game);
    journal::Contents contents;
    if (options.net.host && !options.resumeJournal.empty()) {
        net::HostSession::Kept kept;
        std::string why;
        if (!journal::ReadFile(options.resumeJournal, &contents, &why) ||
            !net::KeptRoom(contents, &kept, &why)) {
            *error = "cannot resume " + options.resumeJournal + ": " + why;
            return false;
        }
        netOptions.port = contents.room.port;
        netOptions.relay = contents.room.relay;
        if (!host.Reopen(netOptions, kept, error))
            return false;
    } else if (!(options.net.host ? host.Start(netOptions, error) : join.Start(netOptions, error))) {
        return false;
    }
    if (started != nullptr)
        started(session, user);

    harness::BotStyle style;
    style.players = options.players;
    style.helpPerMille = options.help ? 4 : 0;
    style.focusPerMille = 0;
    style.tabPerMille = 0;
    style.sysKeyPerMille = 0;
    // Every machine's bot means the same figures, so the seats go round the
    // machines as the players count says; their play differs.
    harness::Bot bot(options.botSeed, style);

    static Run* run = new Run;  // the draw log is big: off the stack
    *run = Run();
    run->options = &options;
    run->session = &session;
    run->bot = &bot;
    if (!options.trace.empty()) {
        run->trace = std::fopen(options.trace.c_str(), "w");
        if (run->trace == nullptr) {
            *error = "cannot write " + options.trace;
            return false;
        }
    }

    harness::SessionOptions so;
    so.seeded = true;
    so.seed = session.Seed();
    so.audio = false;
    so.composition = false;
    harness::BeginSession(so);
    if (journalled) {
        game.say = [](const std::string& line) {
            std::fprintf(stderr, "tumblewick-netplay: %s\n", line.c_str());
        };
        const bool resumed = !options.resumeJournal.empty();
        if (resumed)
            game.BeginFollow(options.resumeJournal, contents);
        else
            game.Begin(options.journalFolder, session.Seed(), journal::kNetwork | journal::kHost);
        net::KeepRoom(&host, netOptions, &game, resumed);
    }
    net::Attach(&session);
    SetRandomObserver(&OnRandom, run);
    renderer.SetDrawLog(&run->log);
    headless::SetIdleHook(&OnIdle, run);
    headless::SetSleepHook(&OnSleep, run);
    harness::RunWinMain();
    session.Finish();
    if (journalled)
        game.End();
    harness::EndSession();
    net::Attach(nullptr);
    if (run->trace != nullptr)
        std::fclose(run->trace);

    result->frames = run->frames;
    result->latencies = run->latencies;
    result->won = run->winFrame >= 0;
    result->counts = session.Counts();
    result->machine = session.Machine();
    result->ending = session.HowItEnded();
    result->hostsLeft = session.HostsLeft();
    result->hosted = session.IsHost();
    result->end = session.Stopped() ? session.StopMessage() : (run->quitting ? "quit" : "ended");
    return true;
}

}  // namespace netplay
