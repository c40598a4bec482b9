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
