#include "tools/fuzz/fuzz_run.h"

#include "control/game_state.h"
#include "rules/random/tape.h"
#include "tools/fuzz/fuzz_input.h"
#include "tools/harness/input.h"
#include "tools/harness/session.h"

namespace fuzz {
namespace {

struct Run {
    Decoder decoder{nullptr, 0};
    Op pending;
    bool hasPending = false;
    int framesLeft = 0;
    int untilRest = 0;
    int frames = 0;
    int maxFrames = kMaxFramesPerInput;
    bool stopping = false, quitPosted = false, broken = false;
    int decoded = 0;     // operations taken from the decoder so far
    int startupEnd = 0;  // the failures among the first this many were start-up's
    harness::InvariantChecker checker;
    harness::Violation violation;

    static bool Moving() {
        if (playerCount == 0)
            return false;
        const Player& p = players[currentPlayer];
        return p.targetSquare != p.square || p.walkFrame != 0;
    }

    bool NextOp(Op* op) {
        if (!decoder.Next(op))
            return false;
        ++decoded;
        return true;
    }

    // A key, a frame or a wait for the token ends the stretch in which a
    // failure is start-up's: other messages arrive only once the window exists.
    static bool EndsStartup(const Op& op) {
        return op.kind == Op::UntilRest ||
               (op.kind == Op::Play && op.input.kind != harness::Input::Focus &&
                op.input.kind != harness::Input::Close && op.input.kind != harness::Input::SysKey);
    }

    // Tape values and planned failures take no message; true when it was one.
    static bool Immediate(const Op& op) {
        if (op.kind == Op::Rolls) {
            for (int i = 0; i < op.rollCount; ++i) TapePush(op.rolls[i]);
            return true;
        }
        if (op.kind == Op::Fail) {
            harness::PlanFailure(op.failPoint);
            return true;
        }
        return false;
    }

    void Idle() {
        if (stopping) {
            if (!quitPosted) {
                quitPosted = true;
                harness::Post(harness::Input::KeyDown(VK_ESCAPE));
            }
            return;
        }
        if (framesLeft > 0) {
            --framesLeft;
            return;
        }
        if (untilRest > 0) {
            --untilRest;
            if (Moving())
                return;
            untilRest = 0;
        }
        // The messages in a row wait together, as in the replay driver.
        size_t posted = 0;
        Op op;
        for (;;) {
            if (hasPending) {
                op = pending;
                hasPending = false;
            } else if (!NextOp(&op)) {
                stopping = quitPosted = true;
                harness::Post(harness::Input::KeyDown(VK_ESCAPE));
                return;
            }
            bool message = op.kind == Op::Play && op.input.IsMessage();
            if (posted > 0 && (!message || posted == harness::kMaxStretch)) {
                pending = op;
                hasPending = true;
                return;
            }
            if (op.kind == Op::Fail && decoded <= startupEnd)
                continue;  // start-up's, planned before it
            if (Immediate(op))
                continue;
            if (!message)
                break;
            harness::Post(op.input);
            ++posted;
        }
        if (op.kind == Op::UntilRest)
            untilRest = op.value - 1;
        else
            framesLeft = static_cast<int>(op.input.value) - 1;
    }

    void FrameDrawn() {
        ++frames;
        if (!stopping && !checker.Check(&violation)) {
            broken = true;
            stopping = true;
        }
        if (frames >= maxFrames)
            stopping = true;
    }
};

Run run;
Played played;

void OnIdle(void*) {
    run.Idle();
}
void OnSleep(DWORD, void*) {
    run.FrameDrawn();
}

}  // namespace

bool Play(const uint8_t* data, size_t size, harness::Violation* violation) {
    run = Run();
    run.decoder = Decoder(data, size);
    uint8_t settings = run.decoder.Settings();

    harness::SessionOptions options;
    options.seeded = true;  // the same input plays the same game
    options.seed = 1;
    options.composition = (settings & kComposition) != 0;
    if (options.composition)
        run.maxFrames = kMaxComposedFramesPerInput;
    options.audio = (settings & kNoAudio) == 0;
    headless::KeepDecodedPictures(true);  // every input starts the game: decode the pictures once
    harness::BeginSession(options);
    // Leading tape values belong to start-up, and so does every failure
    // before the first key or frame.
    Decoder scan = run.decoder;
    for (Op op; scan.Next(&op) && !Run::EndsStartup(op);) {
        ++run.startupEnd;
        if (op.kind == Op::Fail)
            harness::PlanFailure(op.failPoint);
    }
    while (run.NextOp(&run.pending)) {
        if (run.pending.kind == Op::Fail && run.decoded <= run.startupEnd)
            continue;
        if (!Run::Immediate(run.pending)) {
            run.hasPending = true;
            break;
        }
    }
    headless::SetIdleHook(&OnIdle, nullptr);
    headless::SetSleepHook(&OnSleep, nullptr);
    harness::RunWinMain();
    harness::EndSession();
    played.inputs += 1;
    played.frames += run.frames;
    // What the input made goes with it: libFuzzer takes an input that leaves
    // more allocated than it found for a leak, and plays it again to see.
    ResetGameState();
    headless::Reset();
    if (run.broken)
        *violation = run.violation;
    return !run.broken;
}

Played PlayedSoFar() {
    return played;
}

}  // namespace fuzz
