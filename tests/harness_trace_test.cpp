// The trace is the game's state: every value on a frame line is the record's
// own at that moment. And a game the simulator writes down replays the same.
#include <gtest/gtest.h>

#include "control/game_state.h"
#include "platform/headless/headless.h"
#include "rules/random.h"
#include "tests/harness_json.h"
#include "tools/harness/replay.h"
#include "tools/harness/sim_game.h"

namespace {

void ExpectArray(const json::Value& array, const int* values, int count, const std::string& what) {
    ASSERT_EQ(array.items.size(), static_cast<size_t>(count)) << what;
    for (int i = 0; i < count; ++i) EXPECT_EQ(array.items[i].Int(), values[i]) << what << "[" << i << "]";
}

// Compares a frame line with the live records; the driver hands the line out
// inside the frame's pause, so the records are those the line was read from.
void ExpectLineIsTheRecords(const json::Value& line) {
    const json::Value& state = *line.Member("state");
    const json::Value& game = *state.Member("game");
    EXPECT_EQ(game.Member("playerCount")->Int(), playerCount);
    EXPECT_EQ(game.Member("currentPlayer")->Int(), currentPlayer);
    EXPECT_EQ(game.Member("selecting")->Int(), selecting);
    ExpectArray(*game.Member("picks"), picks, 4, "picks");
    EXPECT_EQ(game.Member("windowed")->Int(), windowed);
    EXPECT_EQ(game.Member("helpOpen")->Int(), helpOpen);
    EXPECT_EQ(game.Member("skipNextFocus")->Int(), skipNextFocus);
    for (int i = 0; i < 4; ++i) {
        const Player& p = players[i];
        const json::Value& j = state.Member("players")->items[static_cast<size_t>(i)];
        const std::pair<const char*, int> fields[] = {
            {"slot", p.slot},
            {"character", p.character},
            {"form", p.form},
            {"coins", p.coins},
            {"shielded", p.shielded},
            {"warpMode", p.warpMode},
            {"extraTurn", p.extraTurn},
            {"hasWon", p.hasWon},
            {"x", p.x},
            {"y", p.y},
            {"square", p.square},
            {"walkFrame", p.walkFrame},
            {"targetSquare", p.targetSquare},
            {"chosenDestination", p.chosenDestination},
            {"itemCursor", p.itemCursor},
            {"animTick", p.animTick},
            {"blinkTick", p.blinkTick},
            {"freeMove", p.freeMove},
            {"hopTimer", p.hopTimer},
        };
        for (const auto& [name, value] : fields)
            EXPECT_EQ(j.Member(name)->Int(), value) << "player " << i << " " << name;
        ExpectArray(*j.Member("items"), p.items, 10, "items");
        int trophies[8];
        for (int t = 0; t < 8; ++t) trophies[t] = p.trophies[t];
        ExpectArray(*j.Member("trophies"), trophies, 8, "trophies");
        ExpectArray(*j.Member("destinations"), p.destinations, 13, "destinations");
        ExpectArray(*j.Member("itemMenu"), p.itemMenu, 10, "itemMenu");
    }
    ExpectArray(*state.Member("dice")->Member("values"), dice.values, 3, "dice");
    EXPECT_EQ(state.Member("duel")->Member("face")->Int(), duel.face);
    EXPECT_EQ(state.Member("duel")->Member("popupFrames")->Int(), duel.popupFrames);
    EXPECT_EQ(state.Member("characterSelect")->Member("cursor")->Int(), characterSelect.cursor);
    EXPECT_EQ(state.Member("characterSelect")->Member("picksMade")->Int(), characterSelect.picksMade);
    EXPECT_EQ(state.Member("helpScreen")->Member("page")->Int(), helpScreen.page);
}

// A game of bot play written down, then replayed line by line against the records.
TEST(Trace, EveryFrameLineIsTheRecordsOfThatFrame) {
    harness::SimGame game;
    harness::SimStats stats;
    harness::SimOptions o;
    o.seed = 4242;
    o.botSeed = 99;
    o.style.players = 3;
    o.style.helpPerMille = 20;
    o.maxFrames = 2500;
    harness::SimOutcome out = game.Play(o, &stats);
    ASSERT_FALSE(out.broken) << out.violation;
    ASSERT_GT(stats.moves, 5);

    harness::Script script;
    std::string error;
    ASSERT_TRUE(harness::ParseScript(game.Script("trace test"), &script, &error)) << error;
    harness::SessionOptions options;
    options.seeded = true;
    options.seed = 1;
    options.composition = false;  // the records are the point here, not the pixels
    int lines = 0, rngValues = 0, sounds = 0, draws = 0;
    harness::RunReplay(script, options, [&](const std::string& text) {
        json::Value line;
        std::string bad;
        ASSERT_TRUE(json::Parse(text, &line, &bad)) << bad;
        ++lines;
        if (!line.Member("frame"))
            return;
        ExpectLineIsTheRecords(line);
        rngValues += static_cast<int>(line.Member("rng")->items.size());
        sounds += static_cast<int>(line.Member("sounds")->items.size());
        draws += static_cast<int>(line.Member("draws")->items.size());
        // The frame's own calls, in the frame loop's order: the board first,
        // the current player's marker before any help page.
        EXPECT_EQ(line.Member("draws")->items.front().items[0].text, "board");
    });
    EXPECT_EQ(lines, out.frames + 1);
    EXPECT_GT(rngValues, 0);
    EXPECT_GT(sounds, 0);
    EXPECT_GT(draws, out.frames * 5);
}

// The written game replays to the same end under any seed: the tape carries
// every value the generator gave.
TEST(Trace, AWrittenGameReplaysToTheSameStateUnderAnotherSeed) {
    harness::SimGame game;
    harness::SimStats stats;
    harness::SimOptions o;
    o.seed = 77;
    o.botSeed = 5;
    o.style.players = 2;
    o.maxFrames = 4000;
    harness::SimOutcome out = game.Play(o, &stats);
    ASSERT_FALSE(out.broken) << out.violation;
    // The state at the end of play, before the bot's Escape.
    struct End {
        int current, coins[4], square[4], trophies[4];
    };
    auto snapshot = [] {
        End e{currentPlayer, {}, {}, {}};
        for (int i = 0; i < 4; ++i) {
            e.coins[i] = players[i].coins;
            e.square[i] = players[i].square;
            for (auto t : players[i].trophies) e.trophies[i] += t;
        }
        return e;
    };
    End played = snapshot();

    harness::Script script;
    std::string error;
    ASSERT_TRUE(harness::ParseScript(game.Script("round trip"), &script, &error)) << error;
    for (uint32_t seed : {1u, 123456u}) {
        harness::SessionOptions options;
        options.seeded = true;
        options.seed = seed;
        options.composition = false;
        harness::ReplayResult r = harness::RunReplay(script, options, [](const std::string&) {});
        EXPECT_EQ(r.frames, out.frames);
        End replayed = snapshot();
        EXPECT_EQ(replayed.current, played.current);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(replayed.coins[i], played.coins[i]) << "player " << i;
            EXPECT_EQ(replayed.square[i], played.square[i]) << "player " << i;
            EXPECT_EQ(replayed.trophies[i], played.trophies[i]) << "player " << i;
        }
    }
}

// Values consumed while keys are handled count towards the next frame line;
// a tape runs out into the seeded generator.
TEST(Trace, RollsShowOnTheLineAfterTheKeyThatMadeThem) {
    harness::Script script;
    std::string error;
    ASSERT_TRUE(
        harness::ParseScript("rolls 21845\n"
                             "key 0x20\nkey 0x20\nframe\n"  // a one-player game
                             "key 0x20\nframe\n",           // roll: one taped value, one from the seed
                             &script, &error));
    harness::SessionOptions options;
    options.seeded = true;
    options.seed = 31;
    std::vector<json::Value> lines;
    harness::RunReplay(script, options, [&](const std::string& text) {
        json::Value v;
        std::string bad;
        ASSERT_TRUE(json::Parse(text, &v, &bad));
        lines.push_back(v);
    });
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].Member("rng")->items.empty());
    const auto& rng = lines[1].Member("rng")->items;
    ASSERT_EQ(rng.size(), 2u);
    EXPECT_EQ(rng[0].Int(), 21845);
    // The second value is the seeded generator's first.
    SeedRandom(31);
    EXPECT_EQ(rng[1].Int(), NextRandom());
    EXPECT_EQ(lines[1].Member("state")->Member("dice")->Member("values")->items[1].Int(), 5);
    EXPECT_TRUE(lines[2].Member("rng")->items.empty());
}

}  // namespace
