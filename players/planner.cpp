#include "players/planner.h"

#include <cstdint>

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

// The board, as the rules lay it out.
constexpr int kKind[kSquares] = {0,  1, 8, 8,  12, 11, 2, 9, 21, 13, 20, 4, 22, 8,  15, 11, 3, 9,  10, 14,
                                 20, 5, 9, 23, 16, 11, 6, 9, 10, 17, 20, 7, 8,  10, 18, 11, 7, 10, 10, 19};
constexpr int kDrawnItem[13] = {0, 0, 4, 4, 5, 3, 1, 9, 2, 7, 6, 8, 8};
constexpr int kJumpSquare[6] = {2, 7, 13, 17, 27, 32};
constexpr int kWarpSquares[8] = {2, 7, 13, 17, 22, 27, 32, 37};
// Ways out of 36 that two dice make each sum.
constexpr int kWays[13] = {0, 0, 1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1};

int TrophyOfSquare(int square) {
    return (square - 4) / 5;
}
// The form that wins a trophy square without a roll; 7 is a form nobody has.
constexpr int WinningForm(int trophy) {
    constexpr int kForm[8] = {1, 2, 4, 3, 5, 6, 7, -1};
    return kForm[trophy];
}
bool Holds(const Seat& s, int trophy) {
    return (s.trophies >> trophy & 1) != 0;
}
int ItemCount(const Seat& s) {
    int n = 0;
    while (n < 10 && s.items[n] != 0) ++n;
    return n;
}
void AddItem(Seat& s, int code) {
    const int n = ItemCount(s);
    s.items[n < 10 ? n : 9] = code;
}
void RemoveItem(Seat& s, int entry) {
    for (int k = entry; k < 9; ++k) s.items[k] = s.items[k + 1];
    s.items[9] = 0;
}

// The bonus duel's results by form and shield, as chances out of 216.
struct DuelTable {
    int value[2][7][9];  // results 100, 50, 20, 10, 5, 1, 0, penalty, trophy lost
};
constexpr int kDuelResults[9] = {100, 50, 20, 10, 5, 1, 0, -1, -2};
constexpr int kPayout[7] = {0, 1, 5, 10, 20, 50, 100};

int DuelResult(int form, bool shielded, int a, int b, int c) {
    if (a == 6 && c == 6)
        return -2;
    if (shielded)
        return kPayout[a];
    if (b == 6)
        return -1;
    if (form == 6)
        return kPayout[a];
    if (a == 6)
        return -1;
    if (a == 2) {
        if (b != 5)
            return 5;
        return form == 5 ? 0 : (form == 2 ? 5 : -1);
    }
    if (form == 0 || form == 1)
        return (a == 3 && b >= 3) || (a == 4 && b == 3) ? 0 : -1;
    if (a == 3)
        return 10;
    if (a == 5)
        return form == 2 && b <= 2 ? 50 : -1;
    if (b <= 2)
        return -1;
    if (form == 5 && b == 4)
        return 0;
    return kPayout[a];
}

DuelTable MakeDuelTable() {
    DuelTable t = {};
    for (int shield = 0; shield < 2; ++shield)
        for (int form = 0; form < 7; ++form)
            for (int a = 1; a <= 6; ++a)
                for (int b = 1; b <= 6; ++b)
                    for (int c = 1; c <= 6; ++c) {
                        const int r = DuelResult(form, shield != 0, a, b, c);
                        for (int k = 0; k < 9; ++k)
                            if (kDuelResults[k] == r)
                                ++t.value[shield][form][k];
                    }
    return t;
}
const DuelTable kDuel = MakeDuelTable();

// The trophies held: bits set, counted without the library call that
// std::popcount is on a plain x86-64 build.
int HeldTrophies(int trophies) {
    uint32_t t = static_cast<uint32_t>(trophies);
    t = t - (t >> 1 & 0x55555555u);
    t = (t & 0x33333333u) + (t >> 2 & 0x33333333u);
    t = (t + (t >> 4)) & 0x0F0F0F0Fu;
    return static_cast<int>(t * 0x01010101u >> 24);
}

// Every way a penalty can leave the seat, with its chance.
template <typename Emit>
void Penalty(Seat s, double p, Emit&& emit) {
    if (s.shielded) {
        s.shielded = false;
        emit(s, p);
    } else if (s.form == 0) {
        if (s.coins >= 100) {
            s.coins -= 100;
            emit(s, p);
            return;
        }
        s.coins = 0;
        s.square = 0;
        const int held = HeldTrophies(s.trophies);
        if (held == 0) {
            emit(s, p);
            return;
        }
        for (int t = 0; t < 8; ++t) {
            if (!Holds(s, t))
                continue;
            Seat lost = s;
            lost.trophies &= ~(1 << t);
            emit(lost, p / held);
        }
    } else {
        s.form = s.form <= 3 ? 0 : 1;
        emit(s, p);
    }
}

// Every way the landing on the seat's square can turn out.
template <typename Emit>
void Land(Seat s, double p, Emit&& emit) {
    const int kind = kKind[s.square];
    switch (kind) {
        case 0:
            s.coins += 100;
            emit(s, p);
            return;
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
            s.form = kind;
            emit(s, p);
            return;
        case 7:
            Penalty(s, p, emit);
            return;
        case 8:
            s.coins += 7;
            emit(s, p);
            return;
        case 9: {
            if (s.form == 0) {
                emit(s, p);
                return;
            }
            emit(s, p / 2);
            Seat shield = s;
            shield.shielded = true;
            emit(shield, p / 6);
            Seat coins = s;
            coins.coins += 10;
            emit(coins, p / 6);
            for (int code = 1; code <= 6; ++code) {
                Seat item = s;
                if (ItemCount(item) < 10)
                    AddItem(item, code);
                emit(item, p / 36);
            }
            return;
        }
        case 10: {
            const int(&chances)[9] = kDuel.value[s.shielded ? 1 : 0][s.form];
            Seat after = s;
            after.shielded = false;
            for (int k = 0; k < 9; ++k) {
                if (chances[k] == 0)
                    continue;
                const double q = p * chances[k] / 216.0;
                const int r = kDuelResults[k];
                if (r == -1) {
                    Penalty(after, q, emit);
                } else if (r == -2) {
                    Seat lost = after;
                    const int held = HeldTrophies(lost.trophies);
                    if (held == 0) {
                        emit(lost, q);
                        continue;
                    }
                    for (int t = 0; t < 8; ++t) {
                        if (!Holds(lost, t))
                            continue;
                        Seat one = lost;
                        one.trophies &= ~(1 << t);
                        emit(one, q / held);
                    }
                } else {
                    Seat paid = after;
                    paid.coins += r;
                    emit(paid, q);
                }
            }
            return;
        }
        case 11:
            s.square = (s.square + 20) % kSquares;
            emit(s, p);
            return;
        case 19:
            if (!Holds(s, 7)) {
                s.trophies |= 1 << 7;
                s.shielded = false;
            }
            emit(s, p);
            return;
        case 20:
            for (int sum = 2; sum <= 12; ++sum) {
                Seat item = s;
                AddItem(item, kDrawnItem[sum]);
                emit(item, p * kWays[sum] / 36.0);
            }
            return;
        case 21:
        case 22: {
            s.square = kind == 21 ? 2 : 7;
            Penalty(s, p, [&](Seat after, double q) {
                after.shielded = false;
                Land(after, q, emit);
            });
            return;
        }
        case 23:
            for (int jump : kJumpSquare) {
                Seat there = s;
                there.square = jump;
                Land(there, p / 6, emit);
            }
            return;
        default: {  // 12..18, the trophy squares
            const int t = TrophyOfSquare(s.square);
            if (Holds(s, t)) {
                emit(s, p);
                return;
            }
            Seat won = s;
            won.trophies |= 1 << t;
            won.shielded = false;
            if (s.form == WinningForm(t) || s.shielded) {
                emit(won, p);
                return;
            }
            emit(won, p / 2);
            Penalty(s, p / 2, [&](Seat after, double q) {
                after.shielded = false;
                emit(after, q);
            });
            return;
        }
    }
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

// The trophy each form wins without a roll (WinningForm the other way
// round); -1 for form 0, which wins none.
constexpr int kTrophyOfForm[7] = {-1, 0, 1, 3, 2, 4, 5};
constexpr bool FormsAndTrophiesAgree() {
    for (int form = 1; form < 7; ++form)
        if (WinningForm(kTrophyOfForm[form]) != form)
            return false;
    return true;
}
static_assert(FormsAndTrophiesAgree());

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
            return code >= 1 && code <= 6 && !Holds(s, kTrophyOfForm[code]) ? 150 : 40;
    }
}

}  // namespace

Seat SeatOf(const Player& p) {
    Seat s;
    s.square = p.square;
    s.form = p.form;
    s.coins = p.coins;
    for (int t = 0; t < 8; ++t)
        if (p.trophies[t])
            s.trophies |= 1 << t;
    s.shielded = p.shielded != 0;
    s.freeMove = p.freeMove != 0;
    for (int i = 0; i < 10; ++i) s.items[i] = p.items[i];
    return s;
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
    const int t = kTrophyOfForm[s.form];
    if (t >= 0 && !Holds(s, t)) {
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
        RemoveItem(after, i);
        double v = 0;
        if (code == 8) {
            v = -1e18;
            for (int w : kWarpSquares)
                if (w != s.square) {
                    const double there = LandingOutlook(after, w, true);
                    if (there > v)
                        v = there;
                }
        } else {
            if (code <= 6)
                after.form = code;
            else if (code == 7) {
                after.form = 3;
                after.freeMove = true;
            } else if (code == 9) {
                after.shielded = true;
            }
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
