#include "players/planner.h"

#include <cstdint>
#include <vector>

#include "rules/board.h"
#include "rules/landing.h"
#include "rules/player.h"

namespace computer {
namespace {

constexpr int kSquares = 40;
constexpr int kAllTrophies = 0xFF;
constexpr double kTrophy = 1000;
constexpr double kWon = 1e6;
constexpr double kExtraTurn = 120;  // about what one more roll brings
constexpr double kLookAhead = 0.6;  // the next roll counts, less than this one
constexpr double kUseMargin = 1;    // an item is used only for a real gain

// Ways out of 36 that two dice make each sum.
constexpr int kWays[13] = {0, 0, 1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1};

// The trophies held: bits set, counted without the library call that
// std::popcount is on a plain x86-64 build.
int HeldTrophies(int trophies) {
    uint32_t t = static_cast<uint32_t>(trophies);
    t = t - (t >> 1 & 0x55555555u);
    t = (t & 0x33333333u) + (t >> 2 & 0x33333333u);
    t = (t + (t >> 4)) & 0x0F0F0F0Fu;
    return static_cast<int>(t * 0x01010101u >> 24);
}

// Every way the dice can fall through one of the rules, each with its
// chance: the rules ask for their dice as they go, and each run of Each
// takes the next sequence of faces, as an odometer turns.
class AllDice final : public rules::Table {
public:
    template <typename Run>
    void Each(Run&& run) {
        depth = 0;
        for (;;) {
            at = 0;
            chance = 1;
            run(chance);
            depth = at;  // a later face may have taken a way that needs fewer dice
            while (depth > 0 && faces[depth - 1].value == faces[depth - 1].sides) --depth;
            if (depth == 0)
                return;
            ++faces[depth - 1].value;
        }
    }

    int Roll(int sides) override {
        if (sides <= 1)
            return 1;  // a die of one face or none shows 1 whatever it rolls
        if (at == depth)
            faces[depth++] = {1, sides};
        chance /= sides;
        return faces[at++].value;
    }
    int Duel(int form, bool shielded) override {
        const rules::DuelThrow t = rules::ThrowDuel([this] { return Roll(6); });
        return rules::DuelResult(form, shielded, t.a, t.b, t.c);
    }
    void Cue(int) override {}
    void Music(const rules::Standing&) override {}

private:
    struct Face {
        int value, sides;
    };
    Face faces[8];
    int depth = 0;
    int at = 0;
    double chance = 1;
};

const Board kBoard;  // the rules' own table of square kinds

// The ways one landing ends, equal ends merged: the dice take many ways to
// few ends (36 to the 11 sums of a coin bonus), and each end is weighed once.
class Ends {
public:
    void Add(const Seat& after, double chance) {
        for (End& e : ends) {
            if (e.after == after) {
                e.chance += chance;
                return;
            }
        }
        ends.push_back({after, chance});
    }
    template <typename Emit>
    void Each(Emit&& emit) const {
        for (const End& e : ends) emit(e.after, e.chance);
    }

private:
    struct End {
        Seat after;
        double chance;
    };
    std::vector<End> ends;
};

void AddLandings(const Seat& s, double p, Ends& ends) {
    AllDice dice;
    dice.Each([&](const double& chance) {
        Seat after = s;
        const rules::Ending end = rules::Land(after, kBoard.KindAt(after.square), dice);
        if (end.walksOn)
            AddLandings(after, p * chance, ends);
        else
            ends.Add(after, p * chance);
    });
}

// Every way the landing on the seat's square can turn out.
template <typename Emit>
void Land(const Seat& s, double p, Emit&& emit) {
    Ends ends;
    AddLandings(s, p, ends);
    ends.Each(emit);
}

// The token reaches `square`; a walk across square 0 pays the pass-start bonus.
Seat Arrive(Seat s, int square, bool jump) {
    if (!jump && square < s.square)
        s.coins += 100;
    s.square = square;
    s.freeMove = false;
    return s;
}

template <typename Value>
double ExpectedLanding(const Seat& s, int square, bool jump, Value&& value) {
    double sum = 0;
    Land(Arrive(s, square, jump), 1.0, [&](const Seat& after, double p) { sum += p * value(after); });
    return sum;
}

// What reaching each square ahead of the seat is expected to bring, each
// worked out once: rolls that reach the same square share it (a double's
// free move or extra turn changes where it may go, never the landing).
template <typename Value>
class Landings {
public:
    static constexpr int kFarthest = 24;  // two sixes, then a free move of twelve
    Landings(const Seat& s, Value& v) : seat(s), value(v) {}
    double Ahead(int squares) {
        if (!known[squares]) {
            worth[squares] = ExpectedLanding(seat, (seat.square + squares) % kSquares, false, value);
            known[squares] = true;
        }
        return worth[squares];
    }

private:
    const Seat& seat;
    Value& value;
    double worth[kFarthest + 1];
    bool known[kFarthest + 1] = {};
};

// The best a roll of a and b offers, each destination weighed by `value`.
template <typename Value>
double BestOfRoll(Seat s, int a, int b, bool wide, Landings<Value>& landings) {
    bool extra = false;
    if (a == b) {
        if (s.form == 3 || s.form == 5)
            s.freeMove = true;
        else
            extra = true;
    }
    int last = 0;
    if (s.form == 4)
        last = 1;
    else if (s.freeMove && wide)
        last = a + b < 12 ? a + b : 12;
    double best = -1e18;
    for (int i = 0; i <= last; ++i) {
        const double v = landings.Ahead(a + b + i);
        if (v > best)
            best = v;
    }
    return best + (extra ? kExtraTurn : 0);
}

// Every roll: the non-double sums together, the doubles one by one.
template <typename Value>
double ExpectedRoll(const Seat& s, bool wide, Value&& value) {
    Landings<Value> landings(s, value);
    double sum = 0;
    for (int total = 2; total <= 12; ++total) {
        const int plain = kWays[total] - (total % 2 == 0 ? 1 : 0);
        if (plain > 0) {
            // Any pair that is no double: only the sum matters then.
            const int a = total / 2 + 1;
            sum += plain / 36.0 * BestOfRoll(s, a, total - a, wide, landings);
        }
        if (total % 2 == 0)
            sum += 1 / 36.0 * BestOfRoll(s, total / 2, total / 2, wide, landings);
    }
    return sum;
}

// The trophy each form wins without a roll, read off the board's trophy
// squares; -1 for a form that wins none (form 0).
struct FormTrophies {
    int of[8];
};
FormTrophies TrophiesOfForms() {
    FormTrophies f;
    for (int& t : f.of) t = -1;
    for (int square = 0; square < kSquares; ++square) {
        const int kind = kBoard.KindAt(square);
        if (kind >= SquareKind::kFirstTrophy && kind <= SquareKind::kLastTrophy)
            f.of[kind - (SquareKind::kFirstTrophy - 1)] = (square - 4) / 5;
    }
    return f;
}
const FormTrophies kTrophyOfForm = TrophiesOfForms();

// Worth is whole numbers throughout, so it is summed in integers: the same
// value to the last bit, for a fraction of the work (the planner asks for it
// thousands of times a decision).
int ItemPoints(const Seat& s, int code) {
    switch (code) {
        case 9:
            return s.shielded ? 150 : 300;
        case 7:
            return 220;
        case 8:
            return 120;
        default:
            // An item of a form is worth more while that form's trophy is missing.
            return code >= 1 && code <= 6 && !s.Holds(kTrophyOfForm.of[code]) ? 150 : 40;
    }
}

}  // namespace

Seat SeatOf(const Player& p) {
    return rules::StandingOf(p);
}

void ForEachLanding(const Seat& seat, const std::function<void(const Seat& after, double chance)>& emit) {
    Land(seat, 1.0, emit);
}

double Worth(const Seat& s) {
    if ((s.trophies & kAllTrophies) == kAllTrophies)
        return kWon;
    const int held = HeldTrophies(s.trophies);
    int v = static_cast<int>(kTrophy) * held;
    if (s.shielded)
        v += 350;
    // Form 0 loses coins or trophies to a penalty and gets nothing from chance.
    constexpr int kFormBase[7] = {0, 60, 70, 70, 90, 90, 120};
    v += kFormBase[s.form];
    // A form that wins a trophy ahead is worth most when that square is near.
    const int t = kTrophyOfForm.of[s.form];
    if (t >= 0 && !s.Holds(t)) {
        const int ahead = (4 + 5 * t - s.square + kSquares) % kSquares;
        v += ahead == 0 ? 80 : ahead <= 12 ? 260 : ahead <= 24 ? 160 : 90;
    }
    if (s.coins < 100)
        v -= (s.form == 0 ? 140 : 40) + 50 * held;
    for (int i = 0; i < 10 && s.items[i] != 0; ++i) v += ItemPoints(s, s.items[i]);
    return v;
}

double Outlook(const Seat& s) {
    const double now = Worth(s);
    if (now >= kWon)
        return now;
    const double next = ExpectedRoll(s, false, [](const Seat& after) { return Worth(after); });
    return now + kLookAhead * (next - now);
}

double LandingOutlook(const Seat& s, int square, bool jump) {
    return ExpectedLanding(s, square, jump, [](const Seat& after) { return Outlook(after); });
}

double RollOutlook(const Seat& s) {
    return ExpectedRoll(s, true, [](const Seat& after) { return Outlook(after); });
}

int ChooseDestination(const Player& p, uint32_t salt) {
    const Seat s = SeatOf(p);
    const bool jump = p.warpMode != 0;
    int used = 0;
    while (used < 13 && p.destinations[used] != -1) ++used;
    if (used <= 1)
        return p.destinations[0];
    int best = -1;
    double bestValue = -1e18;
    int ties = 0;
    for (int i = 0; i < used; ++i) {
        const int d = p.destinations[i];
        if (d == p.square)
            continue;  // a jump to its own square would never start
        const double v = LandingOutlook(s, d, jump);
        if (best < 0 || v > bestValue + 1e-9) {
            best = d;
            bestValue = v;
            ties = 1;
        } else if (v > bestValue - 1e-9) {
            // Equal choices: the salt picks one, each as likely.
            ++ties;
            if (salt % static_cast<uint32_t>(ties) == 0)
                best = d;
            salt = salt * 1664525u + 1013904223u;
        }
    }
    return best < 0 ? p.destinations[0] : best;
}

int ChooseItem(const Player& p) {
    const Seat s = SeatOf(p);
    if (s.items[0] == 0 || p.hasWon)
        return -1;
    const double now = RollOutlook(s);
    int best = -1;
    double bestValue = now + kUseMargin;
    for (int i = 0; i < 10 && s.items[i] != 0; ++i) {
        bool seen = false;  // the same code twice is the same choice
        for (int k = 0; k < i; ++k) seen = seen || s.items[k] == s.items[i];
        if (seen)
            continue;
        Seat after = s;
        const int code = s.items[i];
        rules::RemoveItem(after.items, i);
        double v = 0;
        if (code == 8) {
            v = -1e18;
            for (int w : rules::kWarpSquares)
                if (w != s.square) {
                    const double there = LandingOutlook(after, w, true);
                    if (there > v)
                        v = there;
                }
        } else {
            rules::ApplyItem(after, code);
            v = RollOutlook(after);
        }
        if (v > bestValue) {
            bestValue = v;
            best = i;
        }
    }
    return best;
}

}  // namespace computer
