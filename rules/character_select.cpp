/*
 * Turns keys into moves of a cursor that wraps round 11 figures, or into a pick; Space returns the
 * figure's character code, which skips 4 and 5 and so never equals kNoPick.
 */
#include "rules/character_select.h"

#include "platform/win32.h"
#include "rules/seats.h"

namespace {
constexpr int kFigures = 11;
}

CharacterSelect::CharacterSelect(Renderer* renderer_) : cursor(0), picksMade(0), renderer(renderer_) {}

int CharacterSelect::HandleKey(int key) {
    switch (key) {
        case VK_RIGHT:
            cursor = (cursor + 1) % kFigures;
            return kNoPick;
        case VK_LEFT:
            cursor = cursor == 0 ? kFigures - 1 : cursor - 1;
            return kNoPick;
        case VK_SPACE:
            ++picksMade;
            return CharacterOfFigure(cursor);
        default:
            return kNoPick;
    }
}
