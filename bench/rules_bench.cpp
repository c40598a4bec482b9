// Complete four-player games per second, headless, on one core: the real
// start-up, frame loop, window procedure and key dispatch, driven by a bot,
// with the pixel work switched off. Built twice: bench_rules plays the rules
// build (its draw calls vanish), bench_games the full game (the renderer's
// calls still happen, and a few games compose their pixels).
#include <benchmark/benchmark.h>

#include "bench/bot.h"
#include "bench/summary.h"
#include "rules/random.h"

namespace {

// Seeds run 1, 2, 3 and so on. The benchmarks set this back to 1 before their loops, so they draw
// from the same sequence; a longer run goes on to later seeds.
uint32_t gameSeed = 1;
uint32_t NextSeed() {
    return gameSeed++;
}

struct Totals {
    int64_t games = 0, won = 0, frames = 0;
};

// kIsRate makes the library divide the game count by the elapsed time. The frame average guards
// against zero games, and games that reached no win are reported as unfinished.
void Report(benchmark::State& state, const Totals& totals) {
    state.SetItemsProcessed(totals.games);
    state.counters["games/s"] =
        benchmark::Counter(static_cast<double>(totals.games), benchmark::Counter::kIsRate);
    state.counters["frames/game"] =
        totals.games != 0 ? static_cast<double>(totals.frames) / static_cast<double>(totals.games) : 0;
    state.counters["unfinished"] = static_cast<double>(totals.games - totals.won);
}

void Games(benchmark::State& state, bool composition) {
    SetSeedSource(&NextSeed);
    gameSeed = 1;
    Totals totals;
    for (auto _ : state) {
        // A new Bot for each game, so its won and frames describe that game alone.
        Bot bot;
        bot.Play(composition);
        ++totals.games;
        totals.won += bot.won ? 1 : 0;
        totals.frames += bot.frames;
    }
    SetSeedSource(nullptr);
    Report(state, totals);
}

void BM_GamesCompositionOff(benchmark::State& state) {
    Games(state, false);
}
#if !TW_NULL_RENDERER
void BM_GamesCompositionOn(benchmark::State& state) {
    Games(state, true);
}
#endif

// The baseline: the same bot and the same rules with no frame loop, no
// window, no drawing: keys straight to the current player, one Step a "frame".
struct RulesOnly {
    Bot bot;
    int frames = 0;
    bool won = false;

    // Hooked into the real start-up: while the selection is open the bot picks the characters,
    // then the first idle call after it plays the whole game in one go. Testing frames as well as
    // won keeps a game that hit the frame limit from being played again. Escape is posted from
    // then on, so that WinMain returns.
    static void OnIdle(void* user) {
        auto* self = static_cast<RulesOnly*>(user);
        if (selecting) {
            self->bot.Idle();
            return;
        }
        if (!self->won && self->frames == 0)
            self->PlayToTheEnd();
        headless::PostInput(WM_KEYDOWN, VK_ESCAPE);
    }

    // Chooses the next key, or 0 while the player is still on the way to the target square. An
    // open cursor or a chosen destination is answered with Space before the item test, so Shift is
    // not sent again on top of it.
    static int NextKey(const Player& p, bool useItems) {
        if (p.walkFrame != 0 || p.targetSquare != p.square)
            return 0;
        if (p.itemCursor >= 0 || p.chosenDestination >= 0)
            return VK_SPACE;
        if (useItems && p.items[0] != 0)
            return VK_SHIFT;
        return VK_SPACE;
    }

    void PlayToTheEnd() {
        // The limit ends games that find no winner; won then stays false and Report counts them as
        // unfinished.
        while (frames < Bot::kFrameLimit) {
            for (int keys = 0; keys < 3; ++keys) {
                int key = NextKey(players[currentPlayer], bot.useItems);
                if (key == 0)
                    break;
                // HandleKey's result becomes the current player, so the next key may go to someone
                // else. The modulo wraps it: with four players, 4 becomes 0.
                currentPlayer = players[currentPlayer].HandleKey(key) % playerCount;
            }
            ++frames;
            // The same step and hand-over as in RunFrame, without the drawing and the pause.
            if (players[currentPlayer].Step()) {
                currentPlayer = (currentPlayer + 1) % playerCount;
                players[currentPlayer].StartMusic();
            }
            if (players[currentPlayer].hasWon) {
                won = true;
                return;
            }
        }
    }
};

void BM_RulesOnly(benchmark::State& state) {
    SetSeedSource(&NextSeed);
    gameSeed = 1;
    Totals totals;
    for (auto _ : state) {
        RulesOnly run;
        headless::Reset();
        headless::SetComposition(false);
        ResetGameState();
        headless::SetIdleHook(&RulesOnly::OnIdle, &run);
        WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT);
        // The hook holds a pointer to run, which dies at the end of this iteration, so it is
        // cleared first.
        headless::SetIdleHook(nullptr, nullptr);
        ++totals.games;
        totals.won += run.won ? 1 : 0;
        totals.frames += run.frames;
    }
    SetSeedSource(nullptr);
    Report(state, totals);
}

// The statistic has to be called "min": Collector looks for that name and prefers it to the single
// repetitions.
BENCHMARK(BM_GamesCompositionOff)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->ComputeStatistics("min", bench::Least);
BENCHMARK(BM_RulesOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0)->ComputeStatistics("min", bench::Least);
#if !TW_NULL_RENDERER
// Seconds a game: a few games once are enough to see what the pixels cost.
BENCHMARK(BM_GamesCompositionOn)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(1);
#endif

}  // namespace

int main(int argc, char** argv) {
#if !TW_NULL_RENDERER
    return bench::Main(argc, argv, [](const bench::Collector& c) {
        double off = c.Seconds("BM_GamesCompositionOff");
        double rules = c.Seconds("BM_RulesOnly");
        double on = c.Seconds("BM_GamesCompositionOn");
        // The rows are all built on this figure, so nothing is printed if the benchmark was
        // filtered out.
        if (off <= 0)
            return;
        // One iteration is one game, so the inverse of the seconds is games per second: 0.0005 s
        // gives 2000. With the rules alone at 0.0002 s, the ratio is 2.50.
        bench::Row("Games, full game, composition off (renderer calls happen)",
                   bench::Format("%.0f games/s", 1.0 / off),
                   rules > 0 ? bench::Format("rules alone %.0f games/s", 1.0 / rules) : "-",
                   rules > 0 ? bench::Format("%.2f x rules alone", off / rules) : "-", "(for information)",
                   "-");
        if (on > 0)
            bench::Row("Games, full game, composition on", bench::Format("%.2f games/s", 1.0 / on),
                       bench::Format("composition off %.0f games/s", 1.0 / off),
                       bench::Format("%.1f x composition off", on / off), "(for information)", "-");
    });
#else
    return bench::Main(argc, argv, [](const bench::Collector& c) {
        double off = c.Seconds("BM_GamesCompositionOff");
        double rules = c.Seconds("BM_RulesOnly");
        if (off <= 0)
            return;
        double gamesPerSecond = 1.0 / off;
        std::string frames =
            bench::Format("%.0f frames/game", c.Counter("BM_GamesCompositionOff", "frames/game"));
        // Here the speed is judged against a target: 1000 games/s or more is "met", while 800
        // prints "80% of target".
        bench::Row(
            "Games, rules build, no pixels (" + frames + ")", bench::Format("%.0f games/s", gamesPerSecond),
            rules > 0 ? bench::Format("rules alone %.0f games/s", 1.0 / rules) : "-",
            rules > 0 ? bench::Format("%.2f x rules alone", off / rules) : "-", ">= 1000 games/s",
            gamesPerSecond >= 1000 ? "met" : bench::Format("%.0f%% of target", 100 * gamesPerSecond / 1000));
    });
#endif
}
