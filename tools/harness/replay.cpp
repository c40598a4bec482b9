#include "tools/harness/replay.h"

#include "control/game_state.h"
#include "graphics/draw_log.h"
#include "rules/random/tape.h"
#include "tools/harness/trace.h"

namespace harness {
namespace {

struct Run {
    const Script* script;
    const std::function<void(const std::string&)>* emit;
    ReplayResult* result;
    size_t next = 0;
    size_t startupEnd = 0;  // the `fail` lines before this index were start-up's
    uint32_t framesLeft = 0;
    bool entered = false;     // the frame loop has asked for input at least once
    bool scriptOver = false;  // we asked the game to stop
    Happenings since;
    DrawLog log;

    bool IsImmediate(const Command& c) const {
        return c.kind == Command::Rolls || c.kind == Command::Shot || c.kind == Command::Fail;
    }

    void Immediate(const Command& c) {
        switch (c.kind) {
            case Command::Rolls:
                for (int value : c.rolls) {
                    if (!TapePush(value)) {
                        Error(c,
                              "the dice tape is full (" + std::to_string(kRandomTapeCapacity) + " values)");
                        break;
                    }
                }
                break;
            case Command::Shot: {
                const uint32_t* pixels = headless::BackBuffer();
                if (!pixels)
                    pixels = headless::PresentedFrame();
                if (!WriteBmp(c.file.c_str(), pixels))
                    Error(c, "cannot write " + Quote(c.file));
                break;
            }
            case Command::Fail:
                PlanFailure(c.failPoint);
                break;
            default:
                break;
        }
    }

    void Error(const Command& c, const std::string& what) {
        result->errors.push_back("line " + std::to_string(c.line) + ": " + what);
    }

    void Collect() {
        for (auto& s : headless::TakeSoundCalls()) since.sounds.push_back(s);
        for (auto& b : headless::TakeBoxes()) since.boxes.push_back(std::move(b));
    }

    void Clear() {
        since.rng.clear();
        since.sounds.clear();
        since.boxes.clear();
        log.Clear();
    }

    // The queue is empty: post the next stretch of messages at once, as keys
    // pressed between two frames wait together in a real queue (a quit from
    // Escape or the close box is taken only after them), or let one frame be drawn.
    void Idle() {
        entered = true;
        if (framesLeft > 0) {
            --framesLeft;
            return;
        }
        const auto& commands = script->commands;
        size_t posted = 0;
        while (next < commands.size()) {
            const Command& c = commands[next];
            bool message = c.kind == Command::Play && c.input.IsMessage();
            if (posted > 0 && (!message || posted == kMaxStretch))
                return;  // the rest once these are handled
            ++next;
            if (c.kind != Command::Play) {
                if (!(c.kind == Command::Fail && next <= startupEnd))
                    Immediate(c);
                continue;
            }
            if (!message) {
                framesLeft = c.input.value - 1;
                return;
            }
            Post(c.input);
            ++posted;
        }
        if (posted == 0 && !scriptOver) {
            scriptOver = true;
            PostQuitMessage(0);
        }
    }

    void FrameDrawn() {
        ++result->frames;
        Collect();
        (*emit)(FrameLine(result->frames, since, log));
        Clear();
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

ReplayResult RunReplay(const Script& script, const SessionOptions& options,
                       const std::function<void(const std::string&)>& emit) {
    ReplayResult result;
    static Run* run = nullptr;  // big (the draw log): keep it off the stack
    if (!run)
        run = new Run;
    *run = Run();
    run->script = &script;
    run->emit = &emit;
    run->result = &result;

    BeginSession(options);
    // Failures, rolls and shots before the first message or frame apply to
    // start-up. So does every failure before the first key or frame: a focus,
    // close or Alt key can only arrive once the window exists.
    while (run->next < script.commands.size() && run->IsImmediate(script.commands[run->next])) {
        run->Immediate(script.commands[run->next++]);
    }
    for (const Command& c : script.commands) {
        if (c.kind == Command::Play && (c.input.kind == Input::Key || c.input.kind == Input::Frames))
            break;
        ++run->startupEnd;
        if (c.kind == Command::Fail && run->startupEnd > run->next)
            run->Immediate(c);
    }
    SetRandomObserver(&OnRandom, run);
    renderer.SetDrawLog(&run->log);
    headless::SetIdleHook(&OnIdle, run);
    headless::SetSleepHook(&OnSleep, run);
    RunWinMain();
    EndSession();

    run->Collect();
    const char* errorText = nullptr;
    if (!run->entered) {
        result.end = "init-failed";
        errorText = renderer.GetContext().GetErrorText();
    } else {
        result.end = run->scriptOver ? "script" : "quit";
    }
    emit(EndLine(result.end.c_str(), errorText, result.frames, run->since));
    run->Clear();
    return result;
}

}  // namespace harness
