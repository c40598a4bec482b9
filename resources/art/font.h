// The one pixel font of the game: capitals 7 pixels tall, descenders 2 below, proportional widths.
#pragma once

#include "resources/art/canvas.h"

constexpr int kFontAscent = 7;  // rows from the top of a capital to the baseline
constexpr int kFontHeight = 9;  // with descenders
constexpr int kFontLineStep = 11;

// Width in pixels of text drawn at the given scale, one blank column between letters.
int TextWidth(const char* text, int scale = 1);
// Draws text with its top-left corner at (x, y); '\n' starts a new line kFontLineStep * scale lower.
// Returns the x just past the last letter of the last line.
int DrawText(Image& image, int x, int y, const char* text, Rgb colour, int scale = 1);
// Text with a one-pixel dark rim all round, for lettering over busy artwork.
void DrawTextOutlined(Image& image, int x, int y, const char* text, Rgb colour, Rgb rim, int scale = 1);
// Centred on cx.
void DrawTextCentred(Image& image, int cx, int y, const char* text, Rgb colour, int scale = 1);
// Text broken into lines at spaces so that none is wider than width; '\n' forces a break.
// Returns the y just below the last line.
int DrawWrapped(Image& image, int x, int y, int width, const char* text, Rgb colour, int scale = 1);
