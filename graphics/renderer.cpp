/*
 * Turns cell numbers into source rectangles and draws them to the back buffer. Board and cells are
 * opaque copies between surfaces, while sprites go through the D3DX sprite object after CutSprite
 * has trimmed them to the screen. Each draw first notes itself in the attached log and then checks
 * that the display is ready, so the log is complete even with no display.
 */
#include "graphics/renderer.h"

#include "graphics/draw_log.h"
#include "graphics/image_catalogue.h"

namespace {
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
}  // namespace

// Cell 10 is column 2, row 1 of the sheet: left 46, right 69, top 29, bottom 58. Drawn at x = -5
// it loses its first five columns, so left becomes 51 and x becomes 0.
SpriteCut CutSprite(int cell, int x, int y) {
    RECT source;
    source.left = (cell % kSpriteColumns) * kSpriteCellWidth;
    source.right = source.left + kSpriteCellWidth;
    source.top = (cell / kSpriteColumns) * kSpriteCellHeight;
    source.bottom = source.top + kSpriteCellHeight;
    if (x < 0) {
        source.left -= x;
        x = 0;
    }
    if (y < 0) {
        source.top -= y;
        y = 0;
    }
    // At y = 460 the cell would end at 489, so 9 rows come off the bottom.
    if (y + kSpriteCellHeight > kScreenHeight)
        source.bottom -= y + kSpriteCellHeight - kScreenHeight;
    if (x + kSpriteCellWidth > kScreenWidth)
        source.right -= x + kSpriteCellWidth - kScreenWidth;
    return {source, x, y};
}

Renderer::Renderer() : window(nullptr), context(), drawLog(nullptr) {}

void Renderer::SetWindow(HWND newWindow) {
    window = newWindow;
    context.SetWindow(newWindow);
}

#if !TW_NULL_RENDERER
// While a failed mode switch has left no display, every operation draws
// nothing; the next good Init brings the picture back.

HRESULT Renderer::DrawBoard() {
    if (drawLog)
        drawLog->Add({DrawCall::Board, 0, 0, 0, 0, 0, 0, 0});
    IDirect3DSurface8* board = context.GetBoardSurface();
    if (!context.IsReady() || board == nullptr)
        return E_FAIL;
    // The 480-pixel board fills the right of the 640-pixel screen, leaving 160 pixels on the left.
    RECT source = {0, 0, 480, 480};
    POINT destination = {160, 0};
    return context.GetDevice()->CopyRects(board, &source, 1, context.GetBackBuffer(), &destination);
}

void Renderer::DrawCell(int cell, int columns, int x, int y, int surfaceSlot, int cellWidth, int cellHeight) {
    if (drawLog)
        drawLog->Add({DrawCall::Cell, cell, columns, x, y, surfaceSlot, cellWidth, cellHeight});
    IDirect3DSurface8* surface = context.GetSurface(surfaceSlot);
    // The columns test also keeps the division and remainder below from dividing by zero.
    if (!context.IsReady() || surface == nullptr || columns <= 0)
        return;
    LONG left = (cell % columns) * cellWidth;
    LONG top = (cell / columns) * cellHeight;
    RECT source = {left, top, left + cellWidth, top + cellHeight};
    // CopyRects does not clip, so callers must pass a position where the whole cell fits on the
    // screen.
    POINT destination = {x, y};
    context.GetDevice()->CopyRects(surface, &source, 1, context.GetBackBuffer(), &destination);
}

void Renderer::DrawSprite(int cell, int x, int y, int textureSlot) {
    if (drawLog)
        drawLog->Add({DrawCall::Sprite, cell, 0, x, y, textureSlot, 0, 0});
    IDirect3DTexture8* texture = context.GetTexture(textureSlot);
    if (!context.IsReady() || texture == nullptr)
        return;
    SpriteCut cut = CutSprite(cell, x, y);
    D3DXVECTOR2 translation = {static_cast<float>(cut.x), static_cast<float>(cut.y)};
    context.GetSprite()->Draw(texture, &cut.source, nullptr, nullptr, 0.0f, &translation, 0xFFFFFFFF);
    context.GetDevice()->EndScene();
}

#endif

void Renderer::Present() {
    if (!context.IsReady())
        return;
    context.GetDevice()->Present(nullptr, nullptr, nullptr, nullptr);
}
