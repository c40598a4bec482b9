// The game's pictures other than the characters, one function per picture, by the source that draws it.
#pragma once

#include "resources/art/canvas.h"

// Any bitmap by resource number, exactly its manifest size.
Image DrawBitmap(int id);

// board.cpp
Image DrawBoardPicture();
// panels.cpp
Image DrawPanelBackgrounds();
Image DrawNameStrips();
Image DrawDigits();
Image DrawItemIcons();
Image DrawWinnerBanner();
// help_pages.cpp
Image DrawHelpBackground();
Image DrawHelpPage(int page);
// dice_duel.cpp
Image DrawDiceFaces();
Image DrawDuelCards();
// selection.cpp
Image DrawSelectionPrompts();
// markers.cpp
Image DrawMarkerSheet();
// icon.cpp: the window icon on a cyan ground that the icon file treats as see-through.
Image DrawIconPicture(int size);
std::vector<uint8_t> MakeIconFile();

// Grid lines and a number in every cell, for pictures still in the making.
void LetterCells(Image& image, int cellWidth, int cellHeight, int columns, int rows, Rgb ink);

// board.cpp: the kind of each square, and one square's face as the board shows it, at any box size;
// trophy is the trophy of a trophy square.
int BoardSquareKind(int square);
void DrawSquareFace(Image& img, int x, int y, int w, int h, int kind, int trophy, bool captions);
// A 36 x 36 tile of a kind of square with its emblem alone, for the help pages.
void DrawSquareTile(Image& img, int x, int y, int kind, int trophy);
// dice_duel.cpp: one die face with star pips, and one duel card (faces 1-6, 7 the double six), 50 x 50.
void DrawDieFace(Image& img, int x, int y, int w, int h, int value);
void DrawDuelCard(Image& img, int x, int y, int face);
