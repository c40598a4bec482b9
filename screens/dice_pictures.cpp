// The dice band, the duel card popup and the character selection picture.
#include "graphics/image_catalogue.h"
#include "graphics/renderer.h"
#include "rules/character_select.h"
#include "rules/dice.h"

namespace {

constexpr int kFigureArrow = 4;  // highlighted up
constexpr int kFigureSpacing = 36;

}  // namespace

void Dice::Draw() {
    // Slot 0 holds the scratch rolls of the squares and is never shown.
    renderer->DrawCell(values[1] - 1, 2, 0, 0, kDiceSurface, 80, 96);
    renderer->DrawCell(values[2] - 1, 2, 80, 0, kDiceSurface, 80, 96);
}

void BonusDuel::Draw() {
    if (popupFrames == 0)
        return;
    --popupFrames;
    // Face 7 (a double six) has its own picture in cell 6.
    renderer->DrawCell(face - 1, 3, 375, 215, kDuelSurface, 50, 50);
}

void CharacterSelect::Draw() {
    renderer->DrawCell(picksMade, 1, 200, 140, kPromptSurface, 400, 200);
    renderer->DrawSprite(kFigureArrow, 203 + kFigureSpacing * cursor, 315, kMarkerTexture);
}
