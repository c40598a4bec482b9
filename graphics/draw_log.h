// A record of the Renderer's calls, for tests and traces. Fixed size: the
// game allocates nothing while it runs, attached or not.
#pragma once

struct DrawCall {
    enum Kind : int { Board, Cell, Sprite } kind;
    // Cell: cell, columns, x, y, slot (surface), cellWidth, cellHeight.
    // Sprite: cell, x, y, slot (texture); the rest 0.
    int cell, columns, x, y, slot, cellWidth, cellHeight;
    bool operator==(const DrawCall&) const = default;
};

struct DrawLog {
    static constexpr int kCapacity = 1024;
    DrawCall calls[kCapacity];
    int count = 0;
    int dropped = 0;  // calls beyond the capacity

    void Clear() {
        count = 0;
        dropped = 0;
    }
    void Add(const DrawCall& call) {
        if (count < kCapacity)
            calls[count++] = call;
        else
            ++dropped;
    }
};
