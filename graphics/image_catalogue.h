// Which bitmap resource fills which slot, and the sizes of the surfaces.
#pragma once

constexpr int kBoardBitmap = 113;

constexpr int kSurfaceBitmap[27] = {139, 128, 138, 137, 135, 126, 114, 136, 116, 112, 164, 125, 117, 122,
                                    119, 121, 124, 120, 123, 118, 149, 153, 154, 152, 168, 169, 170};

struct SurfaceSize {
    int width, height;
};
constexpr SurfaceSize kBoardSize = {480, 480};
constexpr SurfaceSize kSurfaceSize[27] = {
    {32, 168},   {32, 168},  {32, 168},  {32, 168},  {32, 168},  {64, 80},   {176, 16},
    {160, 1248}, {160, 288}, {240, 191}, {132, 299}, {400, 800}, {150, 150}, {640, 480},
    {540, 480},  {540, 480}, {540, 480}, {540, 480}, {540, 480}, {540, 480}, {32, 336},
    {32, 336},   {32, 336},  {32, 336},  {32, 336},  {32, 336},  {32, 336}};

constexpr int kTextureBitmap[22] = {129, 127, 132, 131, 130, 115, 141, 142, 143, 144, 165,
                                    166, 167, 145, 146, 147, 148, 171, 172, 173, 150, 151};
constexpr int kTextureSize = 256;
constexpr int kSpriteCellWidth = 23;
constexpr int kSpriteCellHeight = 29;
constexpr int kSpriteColumns = 8;

// Surface slots by what they hold. Characters 0..3 have their figure strip in
// the slot of their code and share the shield figures; 6..12 have strips of
// their own with the shield figures below.
constexpr int kSharedShieldFigureSurface = 4;
constexpr int kIconSurface = 5;
constexpr int kDigitSurface = 6;
constexpr int kPanelSurface = 7;
constexpr int kDiceSurface = 8;
constexpr int kBannerSurface = 9;
constexpr int kNameSurface = 10;
constexpr int kPromptSurface = 11;
constexpr int kDuelSurface = 12;
constexpr int kHelpBackgroundSurface = 13;
constexpr int kFirstHelpPageSurface = 14;    // pages 1..5 in 14..18
constexpr int kClosingHelpPageSurface = 19;  // page 0
constexpr int kOwnFigureSurfaceOffset = 14;  // characters 6..12: slot character + 14
constexpr int kFigureColumns = 2;
constexpr int kOwnShieldFigureRow = 7;  // rows 7..13 of those strips: the shield figures by form

// Texture slots by what they hold. A token sheet has a row per form; the
// token sheet of a character is the slot of its code.
constexpr int kSharedShieldTokenTexture = 4;  // characters 0..3
constexpr int kOwnShieldTokenOffset = 7;      // characters 6..12: slot character + 7
constexpr int kMarkerTexture = 5;             // arrows, and the hops of characters 0..3
constexpr int kHopTexture = 20;               // characters 6..12, row = character - 6
constexpr int kShieldHopTexture = 21;

// Rows of the marker sheet: two of arrows, the hops of characters 0..3, their shared shield hop.
constexpr int kFirstHopRow = 2;
constexpr int kSharedShieldHopRow = 6;
