// The arrows of a turn: reachable squares, the item under the cursor, whose turn it is.
#include "graphics/image_catalogue.h"
#include "graphics/renderer.h"
#include "rules/player.h"

namespace {

constexpr int kHighlight = 4;     // the yellow arrows follow the white ones
constexpr int kItemArrow = 4;     // highlighted up
constexpr int kCurrentArrow = 7;  // highlighted left

// Each marker sits on the inner field beside its square and points at it.
struct MarkerPlace {
    int cell, dx, dy;
};

// By stretch of the ring: corner 0, bottom edge, corner 10, left edge, and so on.
constexpr MarkerPlace kPlaces[8] = {
    {10, -24, -27},  // down-right
    {2, 8, -32},     // down
    {11, 60, -27},   // down-left
    {3, 62, 5},      // left
    {8, 60, 60},     // up-left
    {0, 8, 60},      // up
    {9, -24, 60},    // up-right
    {1, -28, 5},     // right
};

int StretchOf(int square) {
    return square % 10 == 0 ? square / 5 : square / 10 * 2 + 1;
}

}  // namespace

void Player::DrawMarkers() {
    for (int i = 0; i < 13; ++i) {
        const int d = destinations[i];
        const int highlight = d == chosenDestination ? kHighlight : 0;
        // While the token moves only the chosen destination stays marked.
        if (walkFrame != 0 && highlight == 0)
            continue;
        if (d < 0 || d > 39)
            continue;
        const MarkerPlace& place = kPlaces[StretchOf(d)];
        renderer->DrawSprite(place.cell + highlight, board.SquareX(d) + place.dx, board.SquareY(d) + place.dy,
                             kMarkerTexture);
    }

    // Entry 0 puts the arrow at x = -2; the sprite clipping cuts it at the edge.
    if (itemCursor != -1 && itemMenu[itemCursor] != -1)
        renderer->DrawSprite(kItemArrow, 16 * itemCursor - 2, 96 * (slot + 1) + 70, kMarkerTexture);

    renderer->DrawSprite(kCurrentArrow, 135, 96 * (slot + 1), kMarkerTexture);
}
