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
    harness::InvariantChecker checker;
    harness::Violation violation;

    static bool Moving() {
        if (playerCount == 0)
            return false;
        const Player& p = players[currentPlayer];
        return p.targetSquare != p.square || p.walkFrame != 0;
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
        Op op;
        for (;;) {
            if (hasPending) {
                op = pending;
                hasPending = false;
            } else if (!decoder.Next(&op)) {
                stopping = quitPosted = true;
                harness::Post(harness::Input::KeyDown(VK_ESCAPE));
                return;
            }
            if (!Immediate(op))
                break;
        }
        if (op.kind == Op::UntilRest) {
            untilRest = op.value - 1;
        } else if (op.input.kind == harness::Input::Frames) {
            framesLeft = static_cast<int>(op.input.value) - 1;
        } else {
            harness::Post(op.input);
        }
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
    // Leading tape values and failures belong to start-up.
    while (run.decoder.Next(&run.pending)) {
        if (!Run::Immediate(run.pending)) {
            run.hasPending = true;
            break;
        }
    }
    headless::SetIdleHook(&OnIdle, nullptr);
    headless::SetSleepHook(&OnSleep, nullptr);
    harness::RunWinMain();
    harness::EndSession();
    if (run.broken)
        *violation = run.violation;
    return !run.broken;
}

}  // namespace fuzz
