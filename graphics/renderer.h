// The one drawing object: the board, opaque cells, clipped sprites, Present.
#pragma once

#include "graphics/d3d_context.h"
#include "graphics/draw_log.h"

// Which part of a sprite cell shows and where: the cell's rectangle in its
// sheet, cut at the screen's edges (the frame benchmark cuts the same way).
struct SpriteCut {
    RECT source;
    int x, y;
};
SpriteCut CutSprite(int cell, int x, int y);

class Renderer {
public:
    Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void SetWindow(HWND window);
    D3DContext& GetContext() { return context; }

#if TW_NULL_RENDERER
    // The rules build, for the simulator and the benchmarks: the draws reach
    // nothing and cost nothing, so what only feeds them compiles away (the
    // counters the records advance while drawing still advance). No draw
    // log either: the traces that show draws play the full build.
    HRESULT DrawBoard() {
        return S_OK;
    }
    void DrawCell(int, int, int, int, int, int, int) {}
    void DrawSprite(int, int, int, int) {}
#else
    HRESULT DrawBoard();
    void DrawCell(int cell, int columns, int x, int y, int surfaceSlot, int cellWidth, int cellHeight);
    void DrawSprite(int cell, int x, int y, int textureSlot);
#endif
    void Present();

    // Every drawing call is also appended here while a log is attached.
    void SetDrawLog(DrawLog* log) {
        drawLog = log;
    }

private:
    HWND window;
    D3DContext context;
    DrawLog* drawLog;
};
