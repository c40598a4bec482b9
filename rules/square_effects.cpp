// The record's side of the squares: the rules themselves are rules/landing.h;
// here they roll the real dice and play the real cues.
#include "rules/dice.h"
#include "rules/landing.h"
#include "rules/player.h"
#include "sound/sounds.h"

rules::Standing rules::StandingOf(const Player& p) {
    rules::Standing s;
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

namespace {

// A trophy flag keeps what it held when the rules left it held.
void WriteBack(const rules::Standing& s, Player& p) {
    // The square is not copied back: PlaceOn has to move it together with targetSquare, x and y,
    // or the token's position would no longer match its square.
    p.form = s.form;
    p.coins = s.coins;
    for (int t = 0; t < 8; ++t)
        if (!s.Holds(t))
            p.trophies[t] = 0;
        else if (!p.trophies[t])
            p.trophies[t] = 1;
    p.shielded = s.shielded ? 1 : 0;
    p.freeMove = s.freeMove ? 1 : 0;
    for (int i = 0; i < 10; ++i) p.items[i] = s.items[i];
}

// The real dice, cues and music, as the rules ask for them.
class Live final : public rules::Table {
public:
    explicit Live(Player& player) : p(player) {}
    int Roll(int sides) override { return p.dice->Roll(sides, 0); }
    int Duel(int form, bool shielded) override { return p.duel->Play(form, shielded); }
    void Cue(int id) override { PlayCue(id); }
    void Music(const rules::Standing& now) override {
        WriteBack(now, p);
        p.StartMusic();
    }

private:
    Player& p;
};

}  // namespace

// Land works on a copy, while CheckWin and Advance read the Player, so the write-back has to come
// before both.
void Player::ResolveLanding() {
    rules::Standing s = rules::StandingOf(*this);
    Live live(*this);
    const rules::Ending end = rules::Land(s, board.KindAt(square), live);
    WriteBack(s, *this);
    if (end.placed)
        PlaceOn(s.square);
    if (end.trophies)
        CheckWin();
    // PlaceOn made square equal to targetSquare and walkFrame is still nonzero from the walk, so
    // Advance comes straight back to ResolveLanding for the new square.
    if (end.walksOn)
        Advance();
}

void Player::PlaceOn(int s) {
    // Equal squares tell Advance that the token has arrived; with the old target left in place it
    // would start walking.
    square = targetSquare = s;
    x = board.SquareX(s);
    y = board.SquareY(s);
}

void Player::ApplyItem(int code) {
    // The rules' ApplyItem ignores 8, so the warp is set up here: the eight squares become the
    // destinations, and warpMode makes Advance put the token on targetSquare at once instead of
    // walking there.
    if (code == 8) {
        for (int i = 0; i < 8; ++i) destinations[i] = rules::kWarpSquares[i];
        destinations[8] = -1;
        chosenDestination = 2;
        warpMode = 1;
        return;
    }
    rules::Standing s = rules::StandingOf(*this);
    rules::ApplyItem(s, code);
    WriteBack(s, *this);
}

void Player::Penalty() {
    rules::Standing s = rules::StandingOf(*this);
    Live live(*this);
    const rules::Ending end = rules::Penalty(s, live);
    WriteBack(s, *this);
    if (end.placed)
        PlaceOn(s.square);
}

void Player::LoseRandomTrophy() {
    rules::Standing s = rules::StandingOf(*this);
    Live live(*this);
    rules::LoseRandomTrophy(s, live);
    WriteBack(s, *this);
}

void Player::CheckWin() {
    bool all = true;
    for (uint8_t trophy : trophies) all = all && trophy;
    // Written both ways, so hasWon falls back to 0 when a trophy is missing. While it is set, Step
    // does not hand the turn on.
    hasWon = all ? 1 : 0;
}
