// Whole games composed both ways: every draw at once over the whole screen,
// as the display did before, and only where the frame changed, as it does
// now. Every frame's back buffer, and what every present showed, must be the
// same pixels either way: through Tabs, help pages, the item menu, duels and
// set-ups that fail and come back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "control/game_state.h"
#include "platform/headless/headless.h"
#include "tools/harness/replay.h"
#include "tools/harness/script.h"
#include "tools/harness/session.h"
#include "tools/harness/sim_game.h"

namespace {

constexpr size_t kPixels = 640 * 480;

// Fletcher's two sums, eight lanes wide: a change of any one pixel changes
// the first, and where a change lies changes the second. Vector code, a
// small part of a frame's cost.
uint64_t Hash(const uint32_t* pixels) {
    if (pixels == nullptr)
        return 0;
    uint32_t a[8] = {}, b[8] = {};
    for (size_t i = 0; i < kPixels; i += 8) {
        for (int l = 0; l < 8; ++l) {
            a[l] += pixels[i + l];
            b[l] += a[l];
        }
    }
    uint64_t hash = 0;
    for (int l = 0; l < 8; ++l) hash = (hash * 31 + a[l]) * 31 + b[l];
    return hash;
}

// Which way the display composes, for as long as it lives; whole games and
// the suite's other tests go back to the game's way.
class WholeFrames {
public:
    explicit WholeFrames(bool on) { headless::ComposeWholeFrames(on); }
    ~WholeFrames() { headless::ComposeWholeFrames(false); }
};

// Every frame's pictures, and the set-up failures planned along the way.
struct Pictures {
    std::vector<uint64_t> backBuffers, shown;
    int presents = 0;
    int shownNotBackBuffer = 0;  // presents that showed other pixels than their back buffer held
    long long frames = 0;
    int failuresPlanned = 0;

    static void Observe(void* user) { static_cast<Pictures*>(user)->Frame(); }
    void Frame() {
        ++frames;
        const uint32_t* back = headless::BackBuffer();
        const uint32_t* presented = headless::PresentedFrame();
        uint64_t backHash = Hash(back);
        uint64_t shownHash = shown.empty() ? Hash(presented) : shown.back();  // unchanged without a present
        if (headless::PresentCount() != presents) {
            presents = headless::PresentCount();
            bool same = back != nullptr && presented != nullptr &&
                        std::memcmp(back, presented, kPixels * sizeof(uint32_t)) == 0;
            if (back != nullptr && presented != nullptr && !same)
                ++shownNotBackBuffer;
            shownHash = same ? backHash : Hash(presented);
        }
        backBuffers.push_back(backHash);
        shown.push_back(shownHash);
        // Now and then the next display set-up (the next Tab's) fails at one of its steps.
        if (frames % 1500 == 0) {
            static const headless::FailPoint kSteps[] = {
                headless::FailPoint::CreateD3DDevice, headless::FailPoint::LoadImages,
                headless::FailPoint::CheckDisplayMode, headless::FailPoint::CreateD3DObject};
            harness::PlanFailure(kSteps[failuresPlanned++ % 4]);
        }
    }
};

struct GameCase {
    const char* name;
    uint32_t seed;
    int players;
};

class GamesBothWays : public ::testing::TestWithParam<GameCase> {
protected:
    void SetUp() override { headless::KeepDecodedPictures(true); }
    void TearDown() override { headless::KeepDecodedPictures(false); }

    static harness::SimOutcome Play(const GameCase& c, bool whole, Pictures* pictures,
                                    harness::SimStats* stats, int* boxes) {
        WholeFrames way(whole);
        harness::SimGame game;
        harness::SimOptions o;
        o.seed = c.seed;
        o.botSeed = c.seed * 7 + 1;
        o.composition = true;
        o.record = false;
        o.style.players = c.players;
        o.style.helpPerMille = 8;
        o.style.tabPerMille = 2;
        o.style.itemPercent = 90;
        o.frameObserver = &Pictures::Observe;
        o.observerUser = pictures;
        harness::SimOutcome out = game.Play(o, stats);
        *boxes = static_cast<int>(headless::Boxes().size());
        return out;
    }
};

TEST_P(GamesBothWays, ShowTheSamePixelsEveryFrame) {
    const GameCase& c = GetParam();
    Pictures whole, changed;
    harness::SimStats wholeStats, changedStats;
    int wholeBoxes = 0, changedBoxes = 0;
    harness::SimOutcome a = Play(c, true, &whole, &wholeStats, &wholeBoxes);
    harness::SimOutcome b = Play(c, false, &changed, &changedStats, &changedBoxes);
    ASSERT_FALSE(a.broken) << a.violation;
    ASSERT_TRUE(a.finished);
    EXPECT_EQ(b.frames, a.frames);
    EXPECT_EQ(b.winner, a.winner);
    EXPECT_EQ(changedBoxes, wholeBoxes);

    // The game went through what changes the screen most.
    EXPECT_GE(wholeStats.displaySwitches, 4);
    EXPECT_GE(whole.failuresPlanned, 2);
    EXPECT_GE(wholeBoxes, 1);  // a set-up failed and said so
    EXPECT_GT(wholeStats.helpOpened, 0);
    EXPECT_GT(wholeStats.itemsUsed, 0);
    EXPECT_GT(wholeStats.duels, 0);

    EXPECT_EQ(whole.shownNotBackBuffer, 0);
    EXPECT_EQ(changed.shownNotBackBuffer, 0);
    ASSERT_EQ(changed.backBuffers.size(), whole.backBuffers.size());
    for (size_t f = 0; f < whole.backBuffers.size(); ++f) {
        ASSERT_EQ(changed.backBuffers[f], whole.backBuffers[f]) << "back buffer after frame " << f + 1;
        ASSERT_EQ(changed.shown[f], whole.shown[f]) << "picture shown after frame " << f + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Games, GamesBothWays,
                         ::testing::Values(GameCase{"two_players", 41, 2}, GameCase{"four_players", 2026, 4}),
                         [](const ::testing::TestParamInfo<GameCase>& info) {
                             return std::string(info.param.name);
                         });

// A kept replay, its trace and every frame's back buffer and shown picture.
struct Replayed {
    std::vector<std::string> trace;
    std::vector<uint64_t> pictures;
};

Replayed Replay(const harness::Script& script, bool whole) {
    WholeFrames way(whole);
    Replayed out;
    harness::SessionOptions options;
    options.seeded = true;
    options.seed = 7;
    harness::RunReplay(script, options, [&out](const std::string& line) {
        out.trace.push_back(line);
        out.pictures.push_back(Hash(headless::BackBuffer()));
        out.pictures.push_back(Hash(headless::PresentedFrame()));
    });
    return out;
}

class KeptReplaysBothWays : public ::testing::TestWithParam<std::string> {};

TEST_P(KeptReplaysBothWays, GiveTheSameTraceAndPictures) {
    std::ifstream file(std::string(TW_REPLAY_DIR) + "/" + GetParam() + ".txt");
    ASSERT_TRUE(file) << GetParam();
    std::stringstream text;
    text << file.rdbuf();
    harness::Script script;
    std::string error;
    ASSERT_TRUE(harness::ParseScript(text.str(), &script, &error)) << error;
    Replayed whole = Replay(script, true);
    Replayed changed = Replay(script, false);
    ASSERT_FALSE(whole.trace.empty());
    EXPECT_EQ(changed.trace, whole.trace);
    ASSERT_EQ(changed.pictures.size(), whole.pictures.size());
    for (size_t i = 0; i < whole.pictures.size(); ++i)
        ASSERT_EQ(changed.pictures[i], whole.pictures[i])
            << (i % 2 == 0 ? "back buffer" : "shown picture") << " after frame " << i / 2 + 1;
}

std::vector<std::string> KeptReplays() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(TW_REPLAY_DIR))
        if (entry.path().extension() == ".txt")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

INSTANTIATE_TEST_SUITE_P(Replays, KeptReplaysBothWays, ::testing::ValuesIn(KeptReplays()));

}  // namespace
