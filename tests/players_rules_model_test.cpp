// The computer players weigh a move with the rules' own outcome functions:
// for every square, form and shield, the ways a landing can end, and their
// chances, are those of the game's record rolling taped dice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "players/planner.h"
#include "rules/dice.h"
#include "rules/landing.h"
#include "rules/player.h"
#include "rules/random/tape.h"
#include "tests/rules_support.h"

namespace {

using rules::Standing;
using rules_test::RawFor;

struct Share {
    Standing after;
    double chance;
};

void AddTo(std::vector<Share>& shares, const Standing& after, double chance) {
    for (Share& s : shares) {
        if (s.after == after) {
            s.chance += chance;
            return;
        }
    }
    shares.push_back({after, chance});
}

// The record's landing on `square` from `before`, once for every sequence of
// taped faces: a sequence is made one face longer whenever the landing asked
// for one more die than it holds. Every die counts six faces; a die of no
// face or one (a lost trophy with one or none held) shows 1 whatever it
// reads, so its six ways add up to the same chance.
class TapedLandings {
public:
    explicit TapedLandings(const Standing& standing) : before(standing) {}

    std::vector<Share> All() {
        std::vector<int> faces;
        Walk(faces, 1.0);
        return shares;
    }

private:
    void Walk(std::vector<int>& faces, double chance) {
        TapeClear();
        for (int face : faces) TapePush(RawFor(face));
        TapePush(RawFor(1));  // one more than it holds: taken only when needed
        Dice dice(nullptr);
        BonusDuel duel(nullptr);
        Player p(0, 7, nullptr, &dice, &duel);
        p.square = p.targetSquare = before.square;
        p.x = p.board.SquareX(before.square);
        p.y = p.board.SquareY(before.square);
        p.form = before.form;
        p.coins = before.coins;
        for (int t = 0; t < 8; ++t) p.trophies[t] = before.Holds(t) ? 1 : 0;
        p.shielded = before.shielded;
        p.freeMove = before.freeMove;
        for (int i = 0; i < 10; ++i) p.items[i] = before.items[i];
        p.walkFrame = 1;  // as the walk leaves it on arrival
        p.ResolveLanding();
        const bool wantedMore = TapeSize() == 0;
        TapeClear();
        if (!wantedMore) {
            AddTo(shares, rules::StandingOf(p), chance);
            return;
        }
        for (int face = 1; face <= 6; ++face) {
            faces.push_back(face);
            Walk(faces, chance / 6);
            faces.pop_back();
        }
    }

    Standing before;
    std::vector<Share> shares;
};

std::vector<Share> PlannedLandings(const Standing& before) {
    std::vector<Share> shares;
    computer::ForEachLanding(before,
                             [&](const Standing& after, double chance) { AddTo(shares, after, chance); });
    return shares;
}

std::string Describe(const Standing& s) {
    std::string items;
    for (int item : s.items) items += std::to_string(item);
    return "square " + std::to_string(s.square) + " form " + std::to_string(s.form) + " coins " +
           std::to_string(s.coins) + " trophies " + std::to_string(s.trophies) + " shield " +
           std::to_string(s.shielded) + " items " + items;
}

// Two purses: one that pays a penalty in coins and holds one trophy, one that
// cannot, holds six and a full inventory (a new item then takes the last entry).
std::vector<Standing> Purses() {
    Standing rich;
    rich.coins = 250;
    rich.trophies = 1 << 3;
    rich.items[0] = 7;
    rich.items[1] = 2;
    Standing poor;
    poor.coins = 40;
    poor.trophies = 0b1011'1011;
    for (int& item : poor.items) item = 5;
    poor.items[9] = 9;
    return {rich, poor};
}

TEST(RulesModel, ThePlannerWeighsEveryLandingAsTheRecordPlaysIt) {
    int branching = 0;
    for (const Standing& purse : Purses()) {
        for (int square = 0; square < 40; ++square) {
            for (int form = 0; form <= 6; ++form) {
                for (bool shield : {false, true}) {
                    Standing before = purse;
                    before.square = square;
                    before.form = form;
                    before.shielded = shield;
                    SCOPED_TRACE(Describe(before));
                    TapedLandings taped(before);
                    const std::vector<Share> played = taped.All();
                    const std::vector<Share> planned = PlannedLandings(before);
                    double total = 0;
                    for (const Share& s : planned) total += s.chance;
                    EXPECT_NEAR(total, 1.0, 1e-12);
                    for (const Share& s : played) {
                        double chance = 0;
                        for (const Share& p : planned)
                            if (p.after == s.after)
                                chance += p.chance;
                        EXPECT_NEAR(chance, s.chance, 1e-12) << "played: " << Describe(s.after);
                    }
                    for (const Share& p : planned) {
                        bool seen = false;
                        for (const Share& s : played) seen = seen || s.after == p.after;
                        EXPECT_TRUE(seen) << "planned, never played: " << Describe(p.after);
                    }
                    branching += played.size() > 1 ? 1 : 0;
                }
            }
        }
    }
    EXPECT_GT(branching, 100) << "the dice decide many landings";
}

}  // namespace
