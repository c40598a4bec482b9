#include <algorithm>
#include <cstdio>
#include <utility>

#include "resources/art/characters.h"
#include "resources/art/font.h"
#include "resources/art/icons.h"
#include "resources/art/pictures.h"
#include "resources/art/style.h"

namespace {

constexpr int kPageW = 540, kPageH = 480;
// The same margin on both sides leaves 540 - 44 = 496 pixels, from x 22 to 517. Text that starts
// further right works out its own width as kPageW - kLeft - textX, so that it ends at the same
// right margin.
constexpr int kLeft = 22, kTextW = kPageW - 2 * kLeft;
constexpr Rgb kText = pal::kInk;
constexpr Rgb kKey = pal::kDarkRed;  // keys and terms picked out in the running text

// The arrow beside the column points at y + 14 for each page: pages 1 to 5, then page 0.
constexpr int kArrowY[6] = {25, 103, 181, 259, 337, 428};
// In the order of kArrowY, not of page numbers: page p from 1 to 5 has label p - 1, and page 0 has
// the last one.
constexpr const char* kPageLabels[6] = {"Dice", "Items", "Board", "Duel", "Goal", "Back"};

// Declared ahead because PageBack draws these icons too and stands before the definition.
void PageIcon(Image& img, int page, int x, int y);

// Every page: a sheet of paper with a dark coloured title band. The title is white with a soft shadow in
// the band's own darker tone: an ink rim all round would fill the small holes of e, a and g.
Image Sheet(const char* title, Rgb band) {
    // The caller owns the returned sheet and draws straight on it. The band takes rows 7 to 36 and
    // its rule row 37, so page content has to start below that; the builders begin at row 44 or
    // lower.
    Image img(kPageW, kPageH, pal::kNavy);
    Plate(img, 6, 6, kPageW - 12, kPageH - 12, pal::kPaper);
    img.Fill(7, 7, kPageW - 14, 30, band);
    img.HLine(7, 37, kPageW - 14, pal::kInk);
    // The shadow goes first, one pixel right and down, so that the white title drawn next covers
    // all but its edge.
    DrawText(img, kLeft + 1, 15, title, Darker(band, 60), 2);
    DrawText(img, kLeft, 14, title, pal::kWhite, 2);
    return img;
}

// Title bands dark enough for white lettering at better than 4.5 : 1.
constexpr Rgb kBandDice = {42, 70, 152}, kBandItems = pal::kPurple, kBandSquares = {40, 110, 56},
              kBandDuel = {176, 72, 24}, kBandGoal = {150, 100, 20}, kBandBack = {24, 100, 100};

// Every heading inside a page, one style for one level: a tan rule across the page, then the heading in
// the key red, a pixel bolder than the running text. Returns where the heading's line ends.
int Heading(Image& img, int y, const char* text) {
    img.HLine(kLeft, y, kTextW, pal::kTan);
    DrawText(img, kLeft, y + 5, text, kKey);
    DrawText(img, kLeft + 1, y + 5, text, kKey);
    return y + 5 + kFontHeight;
}

// A key cap with its name, for the controls.
int KeyCap(Image& img, int x, int y, const char* name) {
    // Five pixels of margin on each side of the name. The return value is the cap's right edge,
    // which lets callers chain caps or text after it without measuring the name again.
    const int w = TextWidth(name) + 10;
    RoundPlate(img, x, y, w, 17, 2, pal::kSilver);
    img.HLine(x + 2, y + 14, w - 4, pal::kGrey);
    DrawText(img, x + 5, y + 4, name, pal::kInk);
    return x + w;
}

// A line of controls: key caps, then what they do.
int ControlLine(Image& img, int y, const char* const* keys, int keyCount, const char* what) {
    int x = kLeft;
    for (int k = 0; k < keyCount; ++k) x = KeyCap(img, x, y, keys[k]) + 3;
    // A fixed start, whatever the caps take up, keeps the explanations of all control lines in one
    // column. The caps of a line must therefore end before x 104, counting from x 22.
    const int textX = 104;
    // The next line starts below whichever is taller, the caps or the text. The minimum of 20 rows
    // clears the 17-row cap by three even when the explanation is a single short line.
    return std::max(y + 20, DrawWrapped(img, textX, y + 4, kPageW - kLeft - textX, what, kText) + 4);
}

Image PageDice() {
    Image img = Sheet("Dice and keys", kBandDice);
    // The band of the six faces.
    for (int v = 1; v <= 6; ++v) DrawDieFace(img, kLeft + (v - 1) * 84 + 10, 46, 40, 48, v);
    int y = 104;
    y = DrawWrapped(img, kLeft, y, kTextW,
                    "On your turn you roll two dice, and your token walks round the board by their total. "
                    "Where it stops decides what happens (page Board).",
                    kText);
    y += 6;
    const char* space[] = {"Space"};
    const char* leftRight[] = {"Left", "Right"};
    const char* shift[] = {"Shift"};
    const char* tab[] = {"Tab"};
    const char* esc[] = {"Escape"};
    const char* f1[] = {"F1"};
    y = ControlLine(img, y, space, 1,
                    "Roll the dice. Once the arrow shows where you will stop, Space again sets off; after a "
                    "Warp swirl it makes the jump.");
    y = ControlLine(
        img, y, leftRight, 2,
        "When you may stop on more than one square, choose it; the yellow arrow marks your choice.");
    y = ControlLine(img, y, shift, 1,
                    "Before rolling: open your items. Left and Right pick one, Space uses it, Shift closes "
                    "the row again. You may use several items before one roll.");
    const char* c[] = {"C"};
    y = ControlLine(img, y, c, 1, "Instead of Space when picking: the computer plays that character.");
    y = ControlLine(img, y, tab, 1, "Switch between full screen and a window.");
    y = ControlLine(img, y, esc, 1, "Quit the game.");
    y = ControlLine(img, y, f1, 1,
                    "These pages. Up and Down turn them; Space on the Back page returns to the game.");
    y += 2;
    Heading(img, y, "Doubles");
    y += 18;
    y = DrawWrapped(
        img, kLeft, y, kTextW,
        "Both dice alike: after this move you roll again. In the hopping forms Spring and Comet a "
        "double gives a free move instead, and no second roll: you may stop on the rolled square "
        "or on any square up to the dice total beyond it.",
        kText);
    y += 6;
    y = DrawWrapped(
        img, kLeft, y, kTextW,
        "In Breeze form you may also stop on the square just after the rolled one. Walking on from "
        "square 39 past Start pays 100 coins.",
        kText);
    // A worked turn, with the dice as the band at the top of the screen shows them.
    y += 4;
    Heading(img, y, "A turn, worked through");
    y += 18;
    const int dieY = y;
    DrawDieFace(img, kLeft, dieY, 30, 36, 3);
    DrawDieFace(img, kLeft + 34, dieY, 30, 36, 4);
    const int textX = kLeft + 76;
    y = DrawWrapped(img, textX, y, kPageW - kLeft - textX,
                    "On Start (square 0) you press Space and roll 3 and 4. An arrow points at square 7, "
                    "seven on: press Space again and your token walks there and stops on a luck square. "
                    "Had you rolled 4 and 4, a double, you would roll again after the move.",
                    kText);
    return img;
}

// The penalty ladder: each rung falls to the one below it.
void PenaltyLadder(Image& img, int x, int y) {
    struct Rung {
        const char* text;
        Rgb face;
    };
    // Paired by index with falls below: rung i turns into what falls[i] says. A Comet first
    // becomes Sprout, the next penalty makes it Plain, the next costs 100 coins, and with fewer
    // than 100 left the last rung applies.
    const Rung rungs[4] = {
        {"Breeze, Comet, Star", {196, 160, 226}},
        {"Sprout, Flame, Spring", {150, 214, 110}},
        {"Plain", pal::kCream},
        {"Plain, under 100 coins", {220, 120, 110}},
    };
    const char* falls[4] = {"becomes Sprout", "becomes Plain", "loses 100 coins",
                            "coins to 0, back to Start, loses a trophy"};
    for (int i = 0; i < 4; ++i) {
        // Plates 19 high at a step of 21 leave two rows between rungs, so the whole ladder is 82
        // rows high. PageItems starts it at row 380 and it ends at 461, inside the sheet.
        const int ry = y + i * 21;
        Plate(img, x, ry, 150, 19, rungs[i].face);
        DrawText(img, x + 6, ry + 6, rungs[i].text, pal::kInk);
        ThickLine(img, x + 156, ry + 10, x + 172, ry + 10, 2, pal::kInk);
        // Three x, y pairs: the triangle's base stands where the shaft ends and its tip is six
        // pixels further right, level with the shaft.
        const int head[6] = {x + 172, ry + 5, x + 178, ry + 10, x + 172, ry + 15};
        img.Polygon(head, 3, pal::kInk);
        DrawText(img, x + 184, ry + 6, falls[i], pal::kInk);
    }
}

Image PageItems() {
    Image img = Sheet("Items", kBandItems);
    struct Row {
        int item;
        const char* form;
        const char* what;
    };
    const Row rows[9] = {
        {1, "form Sprout", "walks. Duel: only card 2 pays."},
        {2, "form Flame", "walks. Duel: cards 1 to 4 pay, card 5 may pay 50."},
        {3, "form Spring", "hops: a double gives a free move. Duel: cards 1 to 4 pay."},
        {4, "form Breeze", "may stop one square past the roll. Duel: cards 1 to 4 pay."},
        {5, "form Comet", "hops: a double gives a free move. Duel: cards 1 to 4 pay, less often."},
        {6, "form Star",
         "walks. Duel: every card pays unless the hidden die shows 6 or a double six turns up."},
        {7, "form Spring", "and a free move on this turn's roll."},
        {8, "form kept", "jump straight to 2, 7, 13, 17, 22, 27, 32 or 37: pick with Left and Right."},
        {9, "form kept",
         "cancels the next penalty, wins a trophy you lack, makes the next duel pay (not a double six)."},
    };
    int y = 46;
    for (const Row& r : rows) {
        // Framed in a dark teal, not ink, and a pixel of the field kept inside the frame: an icon
        // that reaches its edge loses the outer half of its doubled outline there, so its own ink
        // stands a pixel apart from the frame.
        RoundPlate(img, kLeft, y, 34, 34, 2, pal::kPanelField, Darker(pal::kPanelField, 110));
        DrawItemIcon(img, kLeft + 1, y + 1, r.item, 2);
        for (int i = 0; i < 32; ++i) {
            for (const auto& [px, py] : {std::pair{kLeft + 1 + i, y + 1}, std::pair{kLeft + 1 + i, y + 32},
                                         std::pair{kLeft + 1, y + 1 + i}, std::pair{kLeft + 32, y + 1 + i}}) {
                if (!(img.At(px, py) == Darker(pal::kPanelField, 110)))
                    img.Set(px, py, pal::kPanelField);
            }
        }
        DrawText(img, kLeft + 42, y + 4, kItemNames[r.item], kKey);
        DrawText(img, kLeft + 42 + TextWidth(kItemNames[r.item]) + 8, y + 4, r.form, pal::kInk);
        DrawWrapped(img, kLeft + 42, y + 17, kTextW - 42, r.what, kText);
        y += 34;
    }
    y += 2;
    Heading(img, y, "The penalty");
    DrawWrapped(img, kLeft + 90, y + 5, kTextW - 90, "A shield takes it instead, once.", kText);
    PenaltyLadder(img, kLeft, y + 26);
    return img;
}

// A small tile of a kind of square, as the board shows it.
void Tile(Image& img, int x, int y, int kind, int trophy) {
    DrawSquareTile(img, x, y, kind, trophy);
}

Image PageSquares() {
    Image img = Sheet("The squares", kBandSquares);
    struct Row {
        int kinds[8];
        // The count is needed because unused places in kinds are filled with 0, and 0 is itself a
        // kind, shown in the first row. A zero can't mark the end of the list.
        int count;
        const char* text;
    };
    // Each line begins with the square's caption on the board, so a line and its square are found
    // together; the numbers are those on the board's small tags.
    const Row rows[] = {
        {{0, 20},
         2,
         "Start: +100 coins for stopping here, as for walking past it. Item (the other three corners): an "
         "item, drawn by two dice."},
        {{1, 2, 3, 4, 5, 6}, 6, "Take the form shown: Sprout, Flame, Spring, Breeze, Comet, Star."},
        {{8}, 1, "coin: two dice worth of coins."},
        {{9},
         1,
         "luck, except in Plain form: a die of 4 gives a shield, 5 gives 10 coins, 6 an item from Seed to "
         "Star charm; 1 to 3 nothing."},
        {{10}, 1, "duel: a card is turned (page Duel)."},
        {{11},
         1,
         "+20: leap 20 squares ahead to the far side; that square does nothing, Start pays nothing."},
        {{7}, 1, "ouch: thorns, the penalty (page Items)."},
        {{21, 22},
         2,
         "to 2, to 7: back to square 2 or 7 with the penalty; then the square you stand on counts."},
        {{23}, 1, "jump: a die sends you to square 2, 7, 13, 17, 27 or 32, which then counts."},
    };
    int y = 44;
    for (const Row& r : rows) {
        int x = kLeft;
        for (int k = 0; k < r.count; ++k) {
            // These kinds have no trophy, so 0 is passed for it; the trophy row below passes the
            // real index.
            Tile(img, x, y, r.kinds[k], 0);
            x += 37;
        }
        // The text takes what the tiles leave: after six tiles it starts at 22 + 6 * 37 + 6 = 250
        // and has 268 pixels, after one tile it starts at 65 and has 453.
        const int textX = x + 6, width = kPageW - kLeft - textX;
        // One line centred on the tile, two lines filling it.
        const bool twoLines = TextWidth(r.text) > width;
        // The choice knows only one line or two, and the row step stays 37. Two lines start at y +
        // 7 and y + 18; a third at y + 29 would reach the next row, so a longer text needs a
        // taller step.
        DrawWrapped(img, textX, y + (twoLines ? 7 : 13), width, r.text, kText);
        y += 37;
    }
    // Trophy squares: the badge names the form that wins without a roll.
    y += 2;
    for (int t = 0; t < 8; ++t) {
        // Trophies 2 and 3 take kinds 15 and 14 on purpose. The forms that win them, listed in
        // PageGoal, are Breeze and Spring, numbers 4 and 3, and for the first six trophies the
        // kind is the form's number plus 11.
        constexpr int kKindOfTrophy[8] = {12, 13, 15, 14, 16, 17, 18, 19};
        Tile(img, kLeft + t * 37, y, kKindOfTrophy[t], t);
    }
    const int besideX = kLeft + 8 * 37 + 6;
    DrawWrapped(img, besideX, y + 2, kPageW - kLeft - besideX,
                "Trophy squares, in the order of the board: squares 4, 9, 14, 19, 24, 29, 34, 39.", kText);
    y += 42;
    DrawWrapped(img, kLeft, y, kTextW,
                "In the form on the badge, or with a shield, the trophy is yours; otherwise a die of 4 to 6 "
                "wins it, 1 to 3 bring the penalty. 4-6 (no badge): only the shield or the die. free: the "
                "last trophy goes to all. A trophy you already hold: nothing happens, your shield stays.",
                kText);
    return img;
}

// The duel outcomes by card and form: the hidden die values that pay, and what they pay.
Image PageDuel() {
    Image img = Sheet("The duel", kBandDuel);
    int y = DrawWrapped(
        img, kLeft, 46, kTextW,
        "A card is turned and a hidden die rolled. In the card's row and your form's column: these "
        "hidden dice pay the card's coins, \"0\" means nothing happens, any other brings the penalty.",
        kText);
    const char* heads[5] = {"Plain Sprout", "Flame", "Spring Breeze", "Comet", "Star"};
    const char* cells[6][5] = {
        {"-", "3-5", "3-5", "3,5 (4: 0)", "1-5"},
        {"1-4", "1-5", "1-4", "1-4 (5: 0)", "1-5"},
        {"3-5: 0", "1-5", "1-5", "1-5", "1-5"},
        {"3: 0", "3-5", "3-5", "3,5 (4: 0)", "1-5"},
        {"-", "1-2", "-", "-", "1-5"},
        {"-", "-", "-", "-", "1-5"},
    };
    constexpr int kPays[7] = {0, 1, 5, 10, 20, 50, 100};
    const int tableX = kLeft, paysX = tableX + 54, colX = paysX + 46, colW = (kLeft + kTextW - colX) / 5;
    // The forms of each column, shown by their emblems.
    constexpr int kColumnForms[5][2] = {{1, 0}, {2, 0}, {3, 4}, {5, 0}, {6, 0}};
    y += 6;
    // Headers: flat dark plates with light lettering, so they read as the table's heads and not as
    // cells: a row of navy all round, the emblems, a row, the lettering, a row below its descenders.
    const int headH = 30;
    auto head = [&](int x, int w, const char* text) {
        img.Fill(x, y, w, headH, pal::kNavy);
        img.Frame(x, y, w, headH, pal::kInk);
        DrawTextCentred(img, x + w / 2, y + 19, text, pal::kWhite);
    };
    head(tableX, 50, "card");
    head(paysX, 42, "pays");
    for (int c = 0; c < 5; ++c) {
        const int x = colX + c * colW;
        head(x, colW - 2, heads[c]);
        const int icons = (c == 0 || kColumnForms[c][1] != 0) ? 2 : 1;
        int ix = x + (colW - 2) / 2 - (icons * 16 + (icons - 1) * 4) / 2;
        if (c == 0) {
            // Plain has no emblem: a blank tile of its colour stands before Sprout's.
            img.Fill(ix, y + 2, 16, 16, pal::kFormTint[0]);
            ix += 20;
        }
        for (int k = 0; k < 2; ++k) {
            const int form = kColumnForms[c][k];
            if (form == 0)
                continue;
            img.Fill(ix, y + 2, 16, 16, pal::kFormTint[form]);
            DrawItemIcon(img, ix, y + 2, form);
            ix += 20;
        }
    }
    y += headH + 3;
    const int rowH = 50;
    for (int face = 1; face <= 6; ++face) {
        const int ry = y + (face - 1) * rowH;
        DrawDuelCard(img, tableX, ry, face);
        Plate(img, paysX, ry, 42, rowH - 4, pal::kCream);
        DrawCoinIcon(img, paysX + 3, ry + 4);
        char pays[8];
        std::snprintf(pays, sizeof pays, "%d", kPays[face]);
        DrawText(img, paysX + 39 - TextWidth(pays), ry + 9, pays, pal::kInk);
        for (int c = 0; c < 5; ++c) {
            img.Frame(colX + c * colW, ry, colW - 2, rowH - 4, pal::kTan);
            DrawTextCentred(img, colX + c * colW + colW / 2 - 1, ry + 17, cells[face - 1][c], pal::kInk);
        }
    }
    y += 6 * rowH + 2;
    DrawDuelCard(img, tableX, y, 7);
    DrawWrapped(img, tableX + 58, y + 2, kTextW - 58,
                "Card 6 and a third die of 6, the double six: a random trophy is lost, shield or not. With a "
                "shield every other card pays its coins, whatever the form.",
                kText);
    return img;
}

Image PageGoal() {
    Image img = Sheet("The goal", kBandGoal);
    int y =
        DrawWrapped(img, kLeft, 48, kTextW,
                    "Win all eight trophies. The first player to hold all eight wins the game: the victory "
                    "music plays and the board stays with the winner.",
                    kText, 1);
    y += 8;
    constexpr int kSquares[8] = {4, 9, 14, 19, 24, 29, 34, 39};
    constexpr const char* kBy[8] = {"Sprout", "Flame", "Breeze", "Spring", "Comet", "Star", "roll", "free"};
    for (int t = 0; t < 8; ++t) {
        const int x = kLeft + t * 62;
        Plate(img, x, y, 58, 84, pal::kCream);
        DrawTrophyIcon(img, x + 13, y + 6, t, 2);
        DrawTextCentred(img, x + 29, y + 42, kTrophyNames[t], pal::kInk);
        char square[16];
        std::snprintf(square, sizeof square, "square %d", kSquares[t]);
        DrawTextCentred(img, x + 29, y + 55, square, pal::kDarkBrown);
        DrawTextCentred(img, x + 29, y + 68, kBy[t], kKey);
    }
    y += 96;
    y = DrawWrapped(
        img, kLeft, y, kTextW,
        "Trophies can be lost: the penalty in Plain form with fewer than 100 coins, and the double "
        "six of a duel, each take one at random. A lost trophy can be won again on its square.",
        kText);
    y += 8;
    y = DrawWrapped(
        img, kLeft, y, kTextW,
        "One to four players take turns at one keyboard. At the start each player in turn picks a "
        "character; picking one that is already taken starts the game with those who have picked.",
        kText);
    y += 8;
    y = DrawWrapped(
        img, kLeft, y, kTextW,
        "Each trophy waits on its own square. In the form named under it, or with a shield, it is "
        "yours at once; otherwise a die of 4 to 6 wins it and 1 to 3 bring the penalty. The "
        "Lantern goes only to a shield or the die; the Grand star to everyone who stops on it. "
        "A shield is used up on a trophy square whose trophy you lack. On the square of a trophy "
        "you already hold nothing happens at all, and a shield stays.",
        kText);
    y += 8;
    y = DrawWrapped(
        img, kLeft, y, kTextW,
        "Coins help against the penalty and come from duels, coin squares and Start; the trophies "
        "alone decide the winner.",
        kText);
    // How far a player has come, as the panel shows it: eight places, an outline until the trophy is won.
    y += 8;
    Heading(img, y, "Your eight places, in your panel");
    y += 19;
    Plate(img, kLeft, y, 8 * 16 * 2 + 8, 40, pal::kPanelField);
    const bool held[8] = {true, false, true, true, false, false, false, true};
    for (int t = 0; t < 8; ++t) {
        const int x = kLeft + 4 + t * 32, ty = y + 4;
        if (held[t]) {
            DrawTrophyIcon(img, x, ty, t, 2);
        } else {
            Image place(16, 16, pal::kPanelField);
            DrawTrophyPlace(place, 0, 0, t, pal::kPanelField);
            for (int j = 0; j < 32; ++j) {
                for (int i = 0; i < 32; ++i) {
                    if (!(place.At(i / 2, j / 2) == pal::kPanelField))
                        img.Set(x + i, ty + j, place.At(i / 2, j / 2));
                }
            }
        }
    }
    DrawWrapped(img, kLeft + 8 * 32 + 18, y + 4, kPageW - kLeft - (kLeft + 8 * 32 + 18),
                "Here four are won: Cup, Gem, Medal and Grand star. Four places wait.", kText);
    // Which trophy is yours at once hangs on the form, and the panel shows it: the figure stands on
    // its form's colour with the form's emblem, as on the form's squares. Wick's panel cells, doubled.
    y += 48;
    Heading(img, y, "Your form, in your panel: its colour and emblem, as on its squares");
    y += 19;
    Plate(img, kLeft, y, kTextW, 56, pal::kPanelField);
    const Image figures = DrawFigureStrip(0);
    for (int form = 1; form <= 6; ++form) {
        const int x = kLeft + 6 + (form - 1) * 82;
        for (int j = 0; j < 48; ++j) {
            for (int i = 0; i < 32; ++i) img.Set(x + i, y + 4 + j, figures.At(i / 2, form * 24 + j / 2));
        }
        DrawText(img, x + 36, y + 22, kFormNames[form], kText);
    }
    return img;
}

Image PageBack() {
    Image img = Sheet("Back to the game", kBandBack);
    RoundPlate(img, 120, 70, 300, 60, 6, pal::kCream);
    KeyCap(img, 150, 91, "Space");
    DrawText(img, 214, 91, "back to the game", pal::kInk, 2);
    RoundPlate(img, 120, 150, 300, 60, 6, pal::kCream);
    // Up, Down and the words after them are placed by chaining the right edges that KeyCap
    // returns, so they stay evenly spaced whatever the names measure.
    int x = KeyCap(img, 140, 171, "Up");
    x = KeyCap(img, x + 4, 171, "Down");
    DrawText(img, x + 10, 171, "turn the pages", pal::kInk, 2);
    // What the other pages hold, in the order Down shows them.
    constexpr const char* kWhat[5] = {"the dice and the keys", "the nine items and the penalty",
                                      "every kind of square", "the duel, card by card", "how to win"};
    int y = 236;
    // Icon, label and description all follow the page number, the last two at index page - 1. The
    // step of 38 leaves six rows between icons 32 high.
    for (int page = 1; page <= 5; ++page) {
        PageIcon(img, page, 130, y);
        DrawText(img, 176, y + 6, kPageLabels[page - 1], kKey, 2);
        DrawText(img, 262, y + 12, kWhat[page - 1], kText);
        y += 38;
    }
    DrawWrapped(img, 120, y + 6, 300,
                "Escape still quits and Tab still switches the window while the pages are open.", kText);
    return img;
}

// The tabs of the Board and Back pages have pictures of their own: the luck square's "?" and the way
// back's arrow mean those squares on the board.
// clang-format off
constexpr const char* kBoardTab[16] = {
    "................",
    ".kkkkkkkkkkkkk..",
    ".kyykrrkbbkyykN.",
    ".kyykrrkbbkyykN.",
    ".kkkkkkkkkkkkkN.",
    ".kbbkgggggkrrkN.",
    ".kbbkgGgggkrrkN.",
    ".kkkkggggGkkkkN.",
    ".krrkgggggkbbkN.",
    ".krrkggGggkbbkN.",
    ".kkkkkkkkkkkkkN.",
    ".kyykbbkrrkyykN.",
    ".kyykbbkrrkyykN.",
    ".kkkkkkkkkkkkkN.",
    "..NNNNNNNNNNNNN.",
    "................",
};
constexpr const char* kBackTab[16] = {
    "................",
    "...kk...........",
    "...kwkk.........",
    "...kwggkk.......",
    "...kwggggkk.....",
    "...kwggggggkk...",
    "...kwggggggggkk.",
    "...kgggggggggGGk",
    "...kggggggggGGGk",
    "...kgggggggGGkk.",
    "...kgggggGGkk...",
    "...kgggGGkk.....",
    "...kgGGkk.......",
    "...kGkk.........",
    "...kk...........",
    "................",
};
// clang-format on
constexpr Image::PaletteEntry kTabColours[] = {{'k', pal::kInk},  {'w', {182, 224, 122}}, {'y', pal::kGold},
                                               {'r', pal::kRed},  {'b', pal::kWater},     {'g', pal::kGrass},
                                               {'G', pal::kLeaf}, {'N', pal::kGrey}};

void PageIcon(Image& img, int page, int x, int y) {
    switch (page) {
        case 1:
            DrawDieFace(img, x, y, 32, 32, 5);
            break;
        case 2:
            DrawItemIcon(img, x, y, 9, 2);
            break;
        case 3:
            img.Stamp(x, y, kBoardTab, 16, kTabColours, 8, 2);
            break;
        case 4:
            DrawEmblem(img, x, y, Emblem::kDuel, 2);
            break;
        case 5:
            DrawTrophyIcon(img, x, y, 0, 2);
            break;
        default:
            img.Stamp(x, y, kBackTab, 16, kTabColours, 8, 2);
            break;
    }
}

}  // namespace

Image DrawHelpBackground() {
    Image img(640, 480, kBlack);
    for (int i = 0; i < 6; ++i) {
        // Turns a slot of the column into a page number: slots 0 to 4 are pages 1 to 5, and the
        // last slot is page 0.
        const int page = i < 5 ? i + 1 : 0;
        // Centres the button on the arrow, which points 14 below its kArrowY: for the first slot
        // the top is 25 - 13 = 12, and half of the 54 rows further down is 39 = 25 + 14. Moving a
        // value of kArrowY moves the button with it.
        const int top = kArrowY[i] - 13;
        RoundPlate(img, 3, top, 44, 54, 3, pal::kNavy, pal::kSky);
        PageIcon(img, page, 9, top + 4);
        // The centre of the button, 3 + 44 / 2, which is also the middle of the 32-pixel icon at x
        // 9.
        DrawTextCentred(img, 25, top + 41, kPageLabels[i], pal::kWhite);
    }
    return img;
}

// Draws the whole page anew at each call and hands over the image. The numbers must agree with
// PageIcon and the order of kPageLabels; 0 and anything outside 1 to 5 give the Back page.
Image DrawHelpPage(int page) {
    switch (page) {
        case 1:
            return PageDice();
        case 2:
            return PageItems();
        case 3:
            return PageSquares();
        case 4:
            return PageDuel();
        case 5:
            return PageGoal();
        default:
            return PageBack();
    }
}
