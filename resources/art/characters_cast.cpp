#include "resources/art/characters_cast.h"

#include "resources/art/characters.h"
#include "resources/art/style.h"

namespace {

struct Swatch {
    char symbol;
    Rgb colour;
    char shade;
};

// The game's palette with the few extra tones the cast needs; no colour near the see-through cyan.
constexpr Swatch kSwatches[] = {
    {'k', pal::kInk, 'k'},                                     // outline ink, eyes
    {'w', pal::kWhite, 'W'},                                   // white
    {'W', {200, 204, 218}, 'H'}, {'q', pal::kPaper, 'Q'},      // wax, cream
    {'Q', pal::kCream, 'T'},     {'s', {252, 210, 170}, 'S'},  // skin
    {'S', {218, 156, 118}, 'N'}, {'r', pal::kRed, 'R'},        // red
    {'R', pal::kDarkRed, 'N'},   {'p', pal::kPink, 'P'},       // pink
    {'P', {202, 96, 132}, 'R'},  {'o', pal::kOrange, 'O'},     // orange
    {'O', {182, 88, 30}, 'N'},   {'y', pal::kGold, 'Y'},       // yellow
    {'Y', pal::kDarkGold, 'O'},  {'f', {255, 248, 184}, 'y'},  // flame heart
    {'g', pal::kGrass, 'G'},                                   // green
    {'G', pal::kLeaf, 'D'},      {'D', pal::kPine, 'k'},      {'l', {182, 224, 122}, 'g'},  // leaf light
    {'b', pal::kWater, 'B'},                                                                // blue
    {'B', {42, 70, 152}, 'I'},   {'v', {150, 96, 206}, 'V'},                                // violet
    {'V', {88, 52, 140}, 'I'},   {'n', pal::kBrown, 'N'},                                   // brown
    {'N', pal::kDarkBrown, 'z'}, {'t', pal::kTan, 'T'},                                     // sand
    {'T', {184, 134, 82}, 'n'},  {'h', pal::kSilver, 'H'},                                  // steel
    {'H', pal::kGrey, 'd'},      {'d', {76, 76, 94}, 'z'},    {'m', {228, 84, 178}, 'P'},   // magenta
    {'i', {76, 76, 156}, 'I'},                                                              // indigo
    {'I', {46, 44, 100}, 'k'},   {'z', {52, 46, 66}, 'k'},     // black fur and feathers
    {'Z', {88, 82, 108}, 'z'},   {'_', {112, 106, 124}, 'Z'},  // the shadow under a token
};

const Swatch* Find(char symbol) {
    for (const Swatch& s : kSwatches) {
        if (s.symbol == symbol)
            return &s;
    }
    return nullptr;
}

#define MAP(name)                                              \
    PixelMap {                                                 \
        name, static_cast<int>(sizeof(name) / sizeof(name[0])) \
    }
constexpr PixelMap kNoMap = {nullptr, 0};

// Wick: a candle with a flame for hair and a red coat.
const char* const kWick[] = {
    "....o....",  //
    "...oyo...",  //
    "...yfy...",  //
    "...ofo...",  //
    "....k....",  //
    ".qqqqqqq.",  //
    "qQqqqqqq.",  //
    "qQqqqkqk.",  //
    ".Qqqqkqk.",  //
    ".Qqqqqqq.",  //
    ".QQqqqpq.",  //
    "..RRrrr..",  //
    "..RrrrYr.",  //
    "..Rrrrrr.",  //
    "..RrrrYr.",  //
};

// Tansy: two round flower buns either side of her head, a blue bell of a dress.
const char* const kTansy[] = {
    "yyy.....yyy.",  //
    "yoyOOOOOyoy.",  //
    "yyyOoooooyyy",  //
    "..OOoooooo..",  //
    "..OOosssss..",  //
    "..OOsskssk..",  //
    "..OOsskssk..",  //
    "...Ossssps..",  //
    "....Sssss...",  //
    ".....bbbb...",  //
    "....bbbbbb..",  //
    "...Bbbwbbbb.",  //
    "...Bbbbbbbb.",  //
    "..Bbbbwbbbbb",  //
};

// Corvo: a crow with a crest, a long beak and a violet scarf.
const char* const kCorvo[] = {
    "...z.z.......",  //
    "....zzz......",  //
    "...zzzzzz....",  //
    "..zZzzzzzz...",  //
    "..zZzzzwkz...",  //
    "..zZzzzwkyyyy",  //
    "..zZzzzzzYYY.",  //
    "...zzzzzzz...",  //
    "....vvvvv....",  //
    "...zvvvvvz...",  //
    "...zzvzzzz...",  //
    "...zzvzzzz...",  //
    "...zzzzzz....",  //
};
const char* const kCorvoTail[] = {
    "zz..",  //
    ".zzz",  //
    "zzzz",  //
};

// Bramble: a hedgehog, all spines behind a small tan face and a pointed nose.
const char* const kBramble[] = {
    "....n.N......",  //
    "..n.NnnN.....",  //
    ".nNnnNnnNt...",  //
    "N.nNnnNnttt..",  //
    ".NnnNnnttkt..",  //
    "nnNnnNnttttt.",  //
    ".nnNnnNtttttk",  //
    "nNnnNnnNttt..",  //
    ".nNnnNnnTT...",  //
    "NnnNnnNnTT...",  //
    ".NnnNnnNTT...",  //
};

// Nib: a small grey mouse with round pink ears and an orange smock.
const char* const kNib[] = {
    "...HHH.......",  //
    "..HppHH......",  //
    "..HppHhHH....",  //
    "...HHhhhhh...",  //
    "....hhhhkhh..",  //
    "....hhhhhhhp.",  //
    ".....hhhhh...",  //
    "......ooo....",  //
    ".....oooOo...",  //
    ".....ooooo...",  //
};
const char* const kNibTail[] = {
    ".pp..",  //
    "p..p.",  //
    "p...p",  //
    ".ppp.",  //
};

// Juniper: a tall hat with a bent tip and a wide brim, a long violet robe.
const char* const kJuniper[] = {
    "..Vv.......",  //
    "...Vv......",  //
    "...Vvv.....",  //
    "....Vvv....",  //
    "....Vvvv...",  //
    "...VVvyvv..",  //
    "..VVvvvvvv.",  //
    "VVVVVVVVVVV",  //
    "...ggssss..",  //
    "...gssksk..",  //
    "...gsssss..",  //
    "...ggSsss..",  //
    "....VVvv...",  //
    "...VVvvvv..",  //
    "...VVvvvv..",  //
    "..VVvvvvvv.",  //
    "..VVvvvvvv.",  //
};

// Quill: a knight in a square helm with a tall red plume.
const char* const kQuill[] = {
    "..rr........",  //
    ".rRrr.......",  //
    "rR..rr......",  //
    "r....r......",  //
    "..hhhhhhh...",  //
    ".Hhhhhhhhh..",  //
    ".Hhhhhhhhh..",  //
    ".Hhhhkkkkk..",  //
    ".Hhhhhhhhh..",  //
    ".HHhhhhhhh..",  //
    "..bbbbbbb...",  //
    "..Bbbybbb...",  //
    "..Bbyyybb...",  //
    "..Bbbybbb...",  //
    "..HHHHHHH...",  //
};

// Sorrel: a chestnut fawn with branching antlers and a spotted back.
const char* const kSorrel[] = {
    "..t.t..t.t..",  //
    "...tt..tt...",  //
    "....t..t....",  //
    "...nnnnnn...",  //
    "nnnnnnnnnn..",  //
    ".pNnnnnknn..",  //
    "...nnnnnttt.",  //
    "...nnnnttttk",  //
    "....nnnntt..",  //
    ".....nnnn...",  //
    "....nnnnnn..",  //
    "...nnwnnnnn.",  //
    "...nnnnnwnn.",  //
    "...nwnnnnn..",  //
};
const char* const kSorrelTail[] = {
    "ww",  //
    "nw",  //
};

// Fennel: a sand-coloured fox with great pointed ears, a green scarf and a brush of a tail.
const char* const kFennel[] = {
    ".T......T....",  //
    ".tT.....tT...",  //
    ".tpT....tpT..",  //
    ".tppT..tppT..",  //
    "..tptttttpt..",  //
    "..ttttttkttt.",  //
    "..ttttttktttk",  //
    "...tttwwwwtt.",  //
    "....twwwww...",  //
    ".....ggggg...",  //
    "....GGgggg...",  //
    "....ttwwtt...",  //
    "....tttttt...",  //
};
const char* const kFennelTail[] = {
    ".ww..",  //
    "wwtt.",  //
    "wttt.",  //
    "tttTt",  //
    ".tTtt",  //
    "..ttt",  //
};

// Marlo: a broad frog with eyes on top and a red bow.
const char* const kMarlo[] = {
    "...www..www...",  //
    "..wkkw.wwkw...",  //
    "..gwwggwwgg...",  //
    ".ggggggggggg..",  //
    ".gggggggggggg.",  //
    ".Gggggggggkkk.",  //
    ".Gggggggggggg.",  //
    "..Gggrrgrrgg..",  //
    "..Gggglrlggg..",  //
    "..Ggglllllgg..",  //
    "..GGgllllgg...",  //
};

// Dusk: a deep hood with two glowing eyes, a long cloak pinned with a star.
const char* const kDusk[] = {
    ".Ii..........",  //
    "..Iii........",  //
    "..IIiii......",  //
    "..Iiiiii.....",  //
    "..Iiiiiii....",  //
    ".IIiizzzzi...",  //
    ".IIizzyzyi...",  //
    ".IIizzzzzi...",  //
    ".IIiizzzii...",  //
    ".IIiiiiyi....",  //
    ".IIiiiiiii...",  //
    ".IIiiiiiii...",  //
    "IIIiiiiiiii..",  //
    "IIIiiiiiiiii.",  //
};

// The gold guardian that stands in for characters 0 to 3 while they are shielded.
const char* const kGuardian[] = {
    "....hhh....",  //
    "...hhhhh...",  //
    "..hhhhhhh..",  //
    "..hkkhkkh..",  //
    "..hhhhhhh..",  //
    "...hhhhh...",  //
    "..HHHHHHH..",  //
    ".Hhyyyyyyh.",  //
    ".Hhywwwyyh.",  //
    ".Hhyywyyyh.",  //
    "..hyyyyyh..",  //
    "...hyyyh...",  //
    "....hhh....",  //
};

constexpr CastMember kCast[13] = {
    // Wick
    {MAP(kWick), 3, 4, kNoMap, 0, 0, 19, 5, 8, 'n', 'd', 9, 15, 'R', 'q', 7, 4, 5, 15},
    // Tansy
    {MAP(kTansy), 1, 5, kNoMap, 0, 0, 19, 6, 8, 's', 'B', 9, 15, 'B', 's', 7, 6, 4, 15},
    // Corvo
    {MAP(kCorvo), 1, 6, MAP(kCorvoTail), 0, 15, 19, 5, 8, 'Y', 'Y', 9, 15, 'z', 'z', 5, 6, 4, 15},
    // Bramble
    {MAP(kBramble), 1, 8, kNoMap, 0, 0, 19, 4, 8, 'N', 'z', 9, 15, 'n', 't', 5, 8, 2, 12},
    // the shared gold guardian
    {MAP(kGuardian), 2, 6, kNoMap, 0, 0, 19, 5, 8, 'h', 'H', 11, 13, 'H', 'h', 7, 6, 3, 13},
    {},
    // Nib
    {MAP(kNib), 2, 9, MAP(kNibTail), 0, 15, 19, 7, 9, 'h', 'p', 10, 16, 'O', 'h', 5, 9, 6, 16},
    // Juniper
    {MAP(kJuniper), 2, 2, kNoMap, 0, 0, 19, 6, 8, 'V', 'z', 9, 15, 'V', 's', 4, 2, 4, 15},
    // Quill
    {MAP(kQuill), 2, 4, kNoMap, 0, 0, 19, 5, 8, 'H', 'd', 9, 15, 'B', 'h', 7, 8, 4, 14},
    // Sorrel
    {MAP(kSorrel), 2, 5, MAP(kSorrelTail), 3, 16, 19, 6, 9, 'n', 'N', 10, 16, 'n', 'N', 7, 5, 5, 16},
    // Fennel
    {MAP(kFennel), 1, 6, MAP(kFennelTail), 1, 13, 19, 6, 8, 't', 'T', 9, 15, 't', 'w', 7, 9, 5, 15},
    // Marlo
    {MAP(kMarlo), 1, 8, kNoMap, 0, 0, 19, 4, 9, 'g', 'G', 10, 15, 'G', 'g', 6, 8, 2, 14},
    // Dusk
    {MAP(kDusk), 2, 5, kNoMap, 0, 0, 19, 6, 8, 'I', 'z', 10, 15, 'I', 'Z', 3, 5, 3, 14},
};

}  // namespace

const CastMember& CastMemberOf(int character) {
    return kCast[(character >= 0 && character <= 12 && character != 5) ? character : 0];
}

Rgb PaletteColour(char symbol) {
    const Swatch* s = Find(symbol);
    return s ? s->colour : kBlack;
}

Rgb GoldColour(char symbol, int darker) {
    if (symbol == 'k')
        return {82, 52, 14};
    const Rgb c = PaletteColour(symbol);
    const int lum = (77 * c.r + 150 * c.g + 29 * c.b) >> 8;
    constexpr Rgb kRamp[] = {{122, 80, 18},  {170, 118, 26},  {214, 158, 38},
                             {240, 196, 62}, {252, 224, 112}, {255, 246, 196}};
    constexpr int kSteps[] = {70, 110, 150, 190, 228};
    int i = 0;
    while (i < 5 && lum >= kSteps[i]) ++i;
    return kRamp[i > darker ? i - darker : 0];
}

char Shade(char symbol) {
    const Swatch* s = Find(symbol);
    return s ? s->shade : symbol;
}
