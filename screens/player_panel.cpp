// A player's panel row and token, and the rows of slots nobody plays.
#include "screens/player_panel.h"

#include "graphics/image_catalogue.h"
#include "graphics/renderer.h"
#include "rules/player.h"
#include "rules/seats.h"

namespace {

constexpr int kEmptyPanelCell = 4;
constexpr int kFirstOwnCharacter = 6;  // the first with pictures of its own

constexpr int kPanelWidth = 160;
constexpr int kPanelHeight = 96;
constexpr int kIconSize = 16;
constexpr int kDigitColumns = 11;
constexpr int kCoinSymbolCell = 10;
constexpr int kIconColumns = 4;
constexpr int kFirstTrophyIcon = 12;
constexpr int kComputerMarkIcon = 9;  // a free cell of the icon sheet
constexpr int kComputerMarkX = 140;
constexpr int kCounterMax = 9999;  // four digit places; the record keeps the exact amount

constexpr int kWalkColumn[6] = {0, 0, 1, 2, 1, 3};  // by walkFrame: cycle 0 1 2 1, 3 = vertical pose
constexpr int kFaceLeft = 4;

int PanelTop(int slot) {
    // Slot 0 starts at y = 96 and slot 3 ends at 480; the dice fill the 96 pixels above.
    return (slot + 1) * kPanelHeight;
}

// Characters 0..3 share the gold pictures; 6..12 carry their own.
bool HasSharedShield(int character) {
    return character < 5;
}
int OwnHopRow(int character) {
    // Character 6 takes row 0 and character 12 row 6.
    return character - kFirstOwnCharacter;
}
int FigureSurface(int character) {
    return HasSharedShield(character) ? character : character + kOwnFigureSurfaceOffset;
}

}  // namespace

// Draws the panel row first, then the figure and the token, plain or shielded. Each call also
// advances animTick, and hopTimer and blinkTick while a hop or shield is on, so the animation runs
// at the pace of the calls and a second call in one frame would skip a step.
void Player::Draw() {
    const int top = PanelTop(slot);
    const int tokenX = x + 4 * slot;  // tokens sharing a square stay apart
    const int tokenY = y;
    const bool shared = HasSharedShield(character);

    // walkFrame must lie in 0 to 5. Columns 4 to 7 are the left-facing poses, so walkFrame 2 on
    // square 5 gives 1 + 4 = 5.
    int f = kWalkColumn[walkFrame];
    if ((square >= 1 && square <= 20) || (square == 0 && walkFrame == 0))
        f += kFaceLeft;

    renderer->DrawCell(character, 1, 0, top, kPanelSurface, kPanelWidth, kPanelHeight);
    if (computerSeats[slot])
        renderer->DrawCell(kComputerMarkIcon, kIconColumns, kComputerMarkX, top + figureHeight, kIconSurface,
                           kIconSize, kIconSize);

    // A negative amount shows as 0 and 12345 as 9999; coins itself is left alone.
    const int shown = coins < 0 ? 0 : (coins > kCounterMax ? kCounterMax : coins);
    const int counterY = top + figureHeight;
    renderer->DrawCell(kCoinSymbolCell, kDigitColumns, 0, counterY, kDigitSurface, kIconSize, kIconSize);
    // Leading zeros are drawn too: 507 becomes 0, 5, 0, 7.
    const int digits[4] = {shown / 1000, shown / 100 % 10, shown / 10 % 10, shown % 10};
    for (int place = 0; place < 4; ++place)
        renderer->DrawCell(digits[place], kDigitColumns, kIconSize * (place + 1), counterY, kDigitSurface,
                           kIconSize, kIconSize);

    // Code 0 is an empty place and the icons count from code 1, so code 3 draws cell 2.
    for (int i = 0; i < 10; ++i)
        if (items[i] != 0)
            renderer->DrawCell(items[i] - 1, kIconColumns, kIconSize * i, top + figureHeight + 32,
                               kIconSurface, kIconSize, kIconSize);

    // A trophy keeps its own place, so the row shows which ones are missing.
    for (int i = 0; i < 8; ++i)
        if (trophies[i])
            renderer->DrawCell(kFirstTrophyIcon + i, kIconColumns, kIconSize * i, top + figureHeight + 16,
                               kIconSurface, kIconSize, kIconSize);

    animTick = (animTick + 1) % 4;
    // animTick 0 to 3 halves to 0, 0, 1, 1, so form 3 shows cells 6, 6, 7, 7.
    const int fc = 2 * form + animTick / 2;  // the figure changes every second frame

    bool hopping = false;
    if (hopTimer != 0) {
        // A running hop flips between 1 and 2 and never falls to 0 here, so Draw does not end it.
        hopTimer = hopTimer == 1 ? 2 : 1;
        if (form == 4) {
            f = f < kFaceLeft ? 3 : 7;
        } else if (form == 3 || form == 5) {
            // As hopTimer goes 1, 2, form 3 uses columns 0 and 1 and form 5 columns 2 and 3, each
            // plus 4 when facing left.
            f = (f < kFaceLeft ? hopTimer + 1 : hopTimer + 5) - (form == 3 ? 2 : 0);
            hopping = true;
        }
    }

    if (shielded) {
        // The tick flips on each call: at 1 the shield pictures replace figure and token and Draw
        // returns, at 0 the plain ones below are drawn.
        blinkTick = (blinkTick + 1) % 2;
        if (blinkTick == 1) {
            if (shared)
                renderer->DrawCell(fc, kFigureColumns, 0, top, kSharedShieldFigureSurface, figureWidth,
                                   figureHeight);
            else
                renderer->DrawCell(fc + kOwnShieldFigureRow * kFigureColumns, kFigureColumns, 0, top,
                                   FigureSurface(character), figureWidth, figureHeight);
            if (hopping) {
                if (shared)
                    renderer->DrawSprite(kSharedShieldHopRow * kSpriteColumns + f, tokenX, tokenY,
                                         kMarkerTexture);
                else
                    renderer->DrawSprite(OwnHopRow(character) * kSpriteColumns + f, tokenX, tokenY,
                                         kShieldHopTexture);
            } else {
                renderer->DrawSprite(form * kSpriteColumns + f, tokenX, tokenY,
                                     shared ? kSharedShieldTokenTexture : character + kOwnShieldTokenOffset);
            }
            return;
        }
    }

    renderer->DrawCell(fc, kFigureColumns, 0, top, FigureSurface(character), figureWidth, figureHeight);
    if (hopping) {
        if (shared)
            renderer->DrawSprite((kFirstHopRow + character) * kSpriteColumns + f, tokenX, tokenY,
                                 kMarkerTexture);
        else
            renderer->DrawSprite(OwnHopRow(character) * kSpriteColumns + f, tokenX, tokenY, kHopTexture);
        return;
    }
    renderer->DrawSprite(form * kSpriteColumns + f, tokenX, tokenY, character);

    if (hasWon) {
        // The banner covers x 280 to 519 and y 145 to 335; the name and token are placed inside
        // it, so they follow it.
        renderer->DrawCell(0, 1, 280, 145, kBannerSurface, 240, 191);
        renderer->DrawCell(character, 1, 338, 196, kNameSurface, 132, 23);
        renderer->DrawSprite(1 * kSpriteColumns, 373, 275, character);  // form-1 row, standing
    }
}

void DrawEmptyPanels(Renderer* renderer, int playerCount) {
    // With two players slots 2 and 3 are filled; a negative count starts at slot 0, and four or
    // more draws nothing.
    for (int s = playerCount < 0 ? 0 : playerCount; s < 4; ++s)
        renderer->DrawCell(kEmptyPanelCell, 1, 0, PanelTop(s), kPanelSurface, kPanelWidth, kPanelHeight);
}
