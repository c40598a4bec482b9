// The game's message boxes: our own window in a process of its own, sized
// to the screen it appears on, and ended with the game.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform::sdl {

struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// The box's text in lines no wider than `width` by `measure` (pixels of a
// piece of UTF-8). Lines break after a run of spaces, or inside a word too
// long for a line of its own; no character is dropped or added, so the lines
// laid end to end are the text without its line feeds.
std::vector<std::string> WrapText(const std::string& text, int width,
                                  const std::function<int(const std::string&)>& measure);

// Where a box of the wanted size goes: no wider or taller than the screen
// (less a margin), centred on it.
ScreenArea PlaceBox(int width, int height, const ScreenArea& screen);
// The widest a box's text may run on that screen.
int TextWidthOn(const ScreenArea& screen);

// Shows the box and returns once it is closed, or once EndBox() ends it;
// false where there is no X display to show it on.
bool ShowOwnBox(const std::string& caption, const std::string& text, const ScreenArea& screen,
                unsigned long owner);
// Ends the box on the screen, if any: safe in a signal handler.
void EndBox();

}  // namespace platform::sdl
