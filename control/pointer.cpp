#include "control/pointer.h"

#include <initializer_list>

#include "control/frame_keys.h"
#include "control/game_state.h"

namespace pointer {
namespace {

constexpr int kFigures = 11;
constexpr int kFigureLeft = 200, kFigureSpacing = 36;  // as the selection draws its row
constexpr int kFigureTop = 255, kFigureBottom = 345;   // the figures and the arrow under them
constexpr int kMarkerWidth = 23, kMarkerHeight = 29;
constexpr int kIconSize = 16;
constexpr int kPanelHeight = 96;

struct Box {
    int left, top, right, bottom;
    bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The square's field on the board; SquareX and SquareY place a token 2 pixels in.
Box SquareBox(const Board& board, int s) {
    const bool corner = s % 10 == 0;
    const bool column = (s > 10 && s < 20) || s > 30;  // the left and right edges
    const int width = corner || column ? board.cornerSize : board.squareSize;
    const int height = corner || !column ? board.cornerSize : board.squareSize;
    const int left = board.SquareX(s) - 2, top = board.SquareY(s) - 2;
    return {left, top, left + width, top + height};
}

// Where screens/markers.cpp puts the marker of square s; close enough to take
// a press on the arrow for one on its square.
Box MarkerBox(const Board& board, int s) {
    static const int kOffsets[8][2] = {{-24, -27}, {8, -32}, {60, -27}, {62, 5},
                                       {60, 60},   {8, 60},  {-24, 60}, {-28, 5}};
    const int stretch = s % 10 == 0 ? s / 5 : s / 10 * 2 + 1;
    const int x = board.SquareX(s) + kOffsets[stretch][0], y = board.SquareY(s) + kOffsets[stretch][1];
    return {x, y, x + kMarkerWidth, y + kMarkerHeight};
}

// Left or Right presses from entry `from` to `to` on a ring of `size` (the selection's arrow).
int Walk(int from, int to, int size, int* keys, int room) {
    const int forward = ((to - from) % size + size) % size;
    const int backward = size - forward;
    const int key = forward <= backward ? VK_RIGHT : VK_LEFT;
    const int steps = forward <= backward ? forward : backward;
    int n = 0;
    for (; n < steps && n < room; ++n) keys[n] = key;
    return n;
}

int SelectionKeys(int x, int y, bool forComputer, int* keys) {
    if (y < kFigureTop || y >= kFigureBottom || x < kFigureLeft ||
        x >= kFigureLeft + kFigures * kFigureSpacing)
        return 0;
    const int figure = (x - kFigureLeft) / kFigureSpacing;
    int n = Walk(characterSelect.cursor, figure, kFigures, keys, kMostKeys - 1);
    keys[n++] = forComputer ? kComputerPickKey : VK_SPACE;
    return n;
}

// The shorter way round by the rules' own cursor: Right or Left presses until
// `reached` holds, none if neither way gets there.
template <typename Reached>
int CursorWalk(const Player& p, Reached reached, int* keys, int room) {
    int best = -1, bestKey = 0;
    for (int key : {VK_RIGHT, VK_LEFT}) {
        Player trial = p;
        for (int steps = 0; steps <= 13 && steps < room; ++steps) {
            if (reached(trial)) {
                if (best < 0 || steps < best) {
                    best = steps;
                    bestKey = key;
                }
                break;
            }
            trial.MoveCursor(key == VK_RIGHT ? +1 : -1);
        }
    }
    for (int i = 0; i < best; ++i) keys[i] = bestKey;
    return best;
}

int DestinationKeys(const Player& p, int x, int y, int* keys) {
    int want = -1;
    for (int i = 0; i < 13 && p.destinations[i] != -1; ++i) {
        const int d = p.destinations[i];
        if (d >= 0 && d <= 39 && (SquareBox(p.board, d).Holds(x, y) || MarkerBox(p.board, d).Holds(x, y))) {
            want = d;
            break;
        }
    }
    if (want < 0)
        return 0;
    int n = CursorWalk(
        p, [want](const Player& t) { return t.chosenDestination == want; }, keys, kMostKeys - 1);
    if (n < 0)
        return 0;
    keys[n++] = VK_SPACE;
    return n;
}

int ItemKeys(const Player& p, int x, int y, int* keys) {
    const int top = (p.slot + 1) * kPanelHeight + p.figureHeight + 32;
    if (y < top || y >= top + kIconSize || x < 0 || x >= 10 * kIconSize)
        return 0;
    const int item = x / kIconSize;
    if (p.items[item] == 0)
        return 0;
    Player menu = p;
    int n = 0;
    if (menu.itemCursor < 0) {
        if (menu.items[0] == 0 || menu.chosenDestination != -1)
            return 0;  // Shift would not open the menu now
        keys[n++] = VK_SHIFT;
        menu.OpenItemMenu();
    }
    int walk = CursorWalk(
        menu, [item](const Player& t) { return t.itemCursor == item; }, keys + n, kMostKeys - 1 - n);
    if (walk < 0)
        return 0;
    n += walk;
    keys[n++] = VK_SPACE;
    return n;
}

}  // namespace

int KeysForPoint(int x, int y, bool forComputer, int* keys) {
    if (helpOpen)
        return 0;
    if (playerCount == 0)
        return selecting ? SelectionKeys(x, y, forComputer, keys) : 0;
    if (currentPlayer < 0 || currentPlayer >= playerCount || ComputerTurn())
        return 0;
    const Player& p = players[currentPlayer];
    if (p.hasWon || p.walkFrame != 0 || p.targetSquare != p.square)
        return 0;
    if (p.chosenDestination >= 0)
        return DestinationKeys(p, x, y, keys);
    return ItemKeys(p, x, y, keys);
}

void PressAt(int x, int y, bool forComputer) {
    int keys[kMostKeys];
    const int count = KeysForPoint(x, y, forComputer, keys);
    for (int i = 0; i < count; ++i) DispatchKey(keys[i], KeyFrom::Keyboard);
}

}  // namespace pointer
