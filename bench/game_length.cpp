// How long the game of a given seed lasts when played as fast_play.cpp plays
// it (four different picks, then one Space a frame), headless:
//   game_length SEED   prints "won_at_frame <n>", or "unfinished".
#include <cstdio>
#include <cstdlib>

#include "control/game_state.h"
#include "platform/headless/headless.h"
#include "rules/random.h"
#include "tools/common/options.h"

namespace {

// A pick that repeats an earlier one would end the selection with fewer players, so a Right stands
// between the Spaces.
constexpr int kSelection[] = {VK_SPACE, VK_RIGHT, VK_SPACE, VK_RIGHT, VK_SPACE, VK_RIGHT, VK_SPACE};
constexpr int kFirstKeyFrame = 10;  // as fast_play.cpp
constexpr int kGiveUp = 400000;

uint32_t seed;
// wonAt stays 0 until a win is seen, and main reads 0 as unfinished; keyedAt starts at -1, which
// no frame equals.
int frames, keyedAt = -1, wonAt;

void Idle(void*) {
    for (int i = 0; i < playerCount && wonAt == 0; ++i)
        if (players[i].hasWon)
            wonAt = frames;
    // Won or given up, Escape takes the place of the play keys, so that WinMain can return to
    // main.
    if (wonAt != 0 || frames > kGiveUp) {
        headless::PostInput(WM_KEYDOWN, VK_ESCAPE);
        return;
    }
    // Frame 10 sends entry 0, frame 16 the last pick, and from frame 17 on it is Space. The
    // keyedAt test stops a second call in the same frame from sending another key.
    int key = frames - kFirstKeyFrame;
    if (key < 0 || keyedAt == frames)
        return;
    keyedAt = frames;  // one key after each frame
    headless::PostInput(WM_KEYDOWN, key < 7 ? kSelection[key] : VK_SPACE);
}

// One sleep counts as one frame; frames advances nowhere else.
void Slept(DWORD, void*) {
    ++frames;
}

}  // namespace

int main(int argc, char** argv) {
    cli::Options cli("game_length", "SEED",
                     "Plays the game of SEED to its end and prints the frame it was won at.");
    cli.Epilogue("Exit status: 0 when the game was won, 1 when it was not, 2 for a bad argument.");
    std::vector<std::string> operands;
    if (int status = cli.Parse(argc, argv, &operands, 1, 1); status >= 0)
        return status;
    long long n = 0;
    if (!cli::Options::ReadNumber(operands[0], 0, 0xFFFFFFFFll, &n))
        return cli.Misuse("SEED " + cli::Options::NumberProblem(0, 0xFFFFFFFFll, operands[0]));
    seed = static_cast<uint32_t>(n);
    SetSeedSource([] { return seed; });
    headless::Reset();
    headless::SetComposition(false);
    ResetGameState();
    headless::SetIdleHook(&Idle, nullptr);
    headless::SetSleepHook(&Slept, nullptr);
    WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT);
    if (wonAt == 0) {
        std::printf("unfinished\n");
        return 1;
    }
    std::printf("won_at_frame %d\n", wonAt);
    return 0;
}
