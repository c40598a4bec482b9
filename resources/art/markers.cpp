#include "resources/art/characters.h"
#include "resources/art/font.h"
#include "resources/art/pictures.h"
#include "resources/manifest.h"

Image DrawMarkerSheet() {
    Image sheet(kSheetSize, kSheetSize, kWhite);
    sheet.Fill(0, 0, kSheetColumns * kSheetCellWidth, kSheetRows * kSheetCellHeight, kCyan);
    LetterCells(sheet, kSheetCellWidth, kSheetCellHeight, kSheetColumns, 2, kBlack);
    for (int row = 2; row < 7; ++row) {
        DrawHopRow(sheet, row * kSheetCellHeight, row == 6 ? kSharedShieldFigure : row - 2, row == 6);
    }
    return sheet;
}
