#include "resources/sound/scores.h"

#include <string>
#include <string_view>

#include "resources/sound/instruments.h"
#include "resources/sound/notation.h"

using namespace band;

namespace {

// A chord written into a rhythm: every X of the pattern becomes the chord.
std::string Comp(std::string_view chord, std::string_view pattern) {
    std::string out;
    for (char c : pattern) {
        if (c == 'X')
            out += chord;
        else
            out += c;
    }
    return out + " ";
}

// The snare is a burst of noise over a short tuned knock.
void Snare(Score& s, double beat, std::string_view steps, double stepBeats = 0.25, double velocity = 1.0) {
    s.Hits(kSnare, beat, steps, stepBeats, 200.0, velocity);
    s.Hits(kSnareBody, beat, steps, stepBeats, 190.0, velocity);
}

constexpr double kKickHz = 50.0;
constexpr double kHatHz = 8000.0;

// ---------------------------------------------------------------------------------------------
// Music. Every piece is whole bars and its tempo comes from its length, so the last bar runs
// straight into the first.

// The corners: a jaunty signpost tune, F major, the same four bars at every crossroads.
void CornerMusic(Track& t) {
    Score s = Score::Fit(t, 4 * 4);
    t.SetRoom(0.8f, 0.3f);
    const char* tune =
        "C5e F5e A5q G5e F5e G5q    | D5q. F5e Bb4q D5q |"
        "C5e E5e G5q Bb5e A5e G5q   | F5q A4e C5e F5q -q";
    s.Play(kHarp, 0, tune);
    s.Play(kGlock, 0, tune, 0.6, 12);
    s.Play(kBass, 0,
           "F2q C3q F2q A2q | Bb2q F2q Bb2q D3q |"
           "C3q G2q C3q E3q | F2q C3q F2e E2e D2e C2e");
    const char* off = "-e Xe -e Xe -e Xe -e Xe";
    s.Play(kStrum, 0,
           Comp("A3+C4+F4", off) + Comp("Bb3+D4+F4", off) + Comp("Bb3+C4+E4", off) + Comp("A3+C4+F4", off));
    s.Hits(kKick, 0, Repeat("x.......x.......", 4), 0.25, kKickHz);
    Snare(s, 0, Repeat("....x.......x...", 3) + "....x.......x.xo", 0.25, 0.8);
    s.Hits(kHat, 0, Repeat("..x...x...x...x.", 4), 0.25, kHatHz);
}

// Halfway along each side: a resting place, unhurried, G major with sevenths.
void MidSideMusic(Track& t) {
    Score s = Score::Fit(t, 8 * 4);
    t.SetRoom(0.84f, 0.35f);
    s.Play(kFlute, 0,
           "B4q. A4e G4q D5q  | E5h D5e B4e G4q  | E4q G4e B4e E5q. D5e | C5e B4e A4q -h |"
           "B4q. A4e G4q B4q  | D5h F#5e E5e D5q | E5q. D5e C5q A4q     | A4q F#4q D4h");
    // The bells answer the flute in bars 4 and 7; none rings into the loop point, where its shimmer
    // would stop short on every round.
    s.Play(kBell, 14, "F#5e A5e C6q");
    s.Play(kBell, 26, "E5e A5e C6q");
    const char* lilt = "Xq. Xe -q Xq";
    s.Play(kKeys, 0,
           Comp("B3+D4+F#4", lilt) + Comp("G3+B3+D4", lilt) + Comp("G3+B3+E4", lilt) +
               Comp("F#3+A3+C4", lilt) + Comp("B3+D4+F#4", lilt) + Comp("F#3+A3+D4", lilt) +
               "G3+B3+E4q. G3+B3+E4e G3+C4+E4h " + Comp("F#3+A3+C4", lilt));
    s.Play(kSoftBass, 0,
           "G2h. D2q | E2h. B1q | C2h. G1q | D2h A1q D2q |"
           "G2h. D2q | B1h. F#2q | C2h A1h | D2h. F#2q");
    s.Hits(kKick, 0, Repeat("x.........x.....", 8), 0.25, kKickHz, 0.6);
    s.Hits(kShaker, 0, Repeat("o.x.o.x.o.x.o.x.", 8), 0.25, kHatHz);
    Snare(s, 0, Repeat("....o.......o...", 8), 0.25, 0.5);
}

// Squares 1-4: setting off. Bright and bouncy, C major.
void SettingOff(Track& t) {
    Score s = Score::Fit(t, 8 * 4);
    t.SetRoom(0.8f, 0.25f);
    const char* first =
        "E5e G5e C6q G5e E5e C5q | D5e G5e B5q A5e G5e D5q |"
        "C5e E5e A5q G5e E5e C5e E5e | F5q. E5e D5q C5q |";
    const char* second =
        "E5e G5e C6q D6e C6e B5e A5e | G5q. F5e E5q D5q |"
        "C5e D5e F5e A5e B5e A5e G5e F5e | E5q D5e E5e C5h";
    s.Play(kLead, 0, std::string(first) + second);
    s.Play(kHarp, 0, std::string(first) + second, 0.5);
    s.Play(kGlock, 16, second, 0.7, 12);
    s.Play(kBass, 0,
           "C3q G2q C3q G2q | G2q D3q G2q D3q | A2q E3q A2q E3q | F2q C3q F2q C3q |"
           "C3q G2q C3q E3q | G2q D3q G2q B2q | F2q A2q G2q B2q | C3q G2q C3e D3e E3e B2e");
    const char* off = "-e Xe -e Xe -e Xe -e Xe";
    const std::string c = Comp("E4+G4+C5", off), g = Comp("D4+G4+B4", off);
    s.Play(kStrum, 0,
           c + g + Comp("E4+A4+C5", off) + Comp("F4+A4+C5", off) + c + g +
               "-e F4+A4+C5e -e F4+A4+C5e -e D4+G4+B4e -e D4+G4+B4e " + c);
    s.Hits(kKick, 0, Repeat("x.......x.......", 8), 0.25, kKickHz);
    Snare(s, 0, Repeat("....x.......x...", 7) + "....x.....x.x.xx", 0.25, 0.8);
    s.Hits(kHat, 0, Repeat("x.o.x.o.x.o.x.o.", 8), 0.25, kHatHz, 0.8);
}

// Squares 6-9: through the woods. A lilting 6/8 for flute and harp, birds overhead, D major.
void Woodland(Track& t) {
    Score s = Score::Fit(t, 4 * 3);  // four bars of 6/8, counted in quarter-note beats
    t.SetRoom(0.86f, 0.35f);
    t.SetEcho(60.0 / s.bpm() * 0.75, 0.35f);
    s.Play(kFlute, 0,
           "A4e D5e F#5e A5q F#5e | G5e B5e G5e D5q B4e |"
           "E5e G5e B5e A5e G5e E5e | C#5e E5e A5e G5q E5e");
    s.Play(kHarp, 0,
           "D3e A3e D4e F#4e D4e A3e | G2e D3e G3e B3e G3e D3e |"
           "E3e B3e E4e G4e E4e B3e | A2e E3e A3e C#4e A3e E3e",
           0.7);
    s.Play(kSub, 0, "D2q. A2q. | G2q. D2q. | E2q. B1q. | A1q. C#2q.", 0.6);
    s.Hits(kBlock, 0, Repeat("x..o..", 4), 0.5, 900.0);
    s.Play(kChirp, 4.25, "A6>D7s -s E6>B6s -s A6>E7e");
    s.Play(kChirp, 10.5, "F#6>C#7s -s F#6>D7e");
}

// Squares 11-14: by the water. Rippling arpeggios in 3/4, drops falling into the pool, F major.
void Waterside(Track& t) {
    Score s = Score::Fit(t, 8 * 3);
    t.SetRoom(0.88f, 0.4f);
    t.SetEcho(60.0 / s.bpm() * 0.75, 0.4f);
    s.Play(kFlute, 0,
           "A4h C5q | F5q. E5e D5q | D5h F5q | E5h G5q |"
           "A5q. G5e F5q | E5h C5q | D5q. C5e Bb4q | C5h.",
           0.9);
    s.Play(kKeys, 0,
           "F3e C4e F4e A4e F4e C4e | D3e A3e D4e F4e D4e A3e |"
           "Bb2e F3e Bb3e D4e Bb3e F3e | C3e G3e C4e E4e C4e G3e |"
           "F3e C4e F4e A4e F4e C4e | A2e E3e A3e C4e A3e E3e |"
           "Bb2e F3e Bb3e D4e Bb3e F3e | C3e G3e C4e E4e C4e G3e",
           0.6);
    s.Play(kPad, 0,
           "F3+A3+C4h. | D3+F3+A3h. | D3+F3+Bb3h. | E3+G3+C4h. |"
           "F3+A3+C4h. | E3+A3+C4h. | D3+F3+Bb3h. | E3+G3+C4h.");
    s.Play(kSoftBass, 0, "F2h. | D2h. | Bb1h. | C2h. | F2h. | A1h. | Bb1h. | C2h.", 0.8);
    s.Play(kDrop, 0, "-h C7s -s | -h. | -e A6s -s -h | -h. | -h -e F7s -s | -h. | -q G6s -s -q. | -h.");
}

// Squares 16-19: the cave by night. Slow, A minor, a low drone, a heartbeat and dripping water.
void CaveAtNight(Track& t) {
    Score s = Score::Fit(t, 4 * 4);
    t.SetRoom(0.9f, 0.45f);
    t.SetEcho(60.0 / s.bpm() * 0.75, 0.45f);
    s.Play(kDarkPad, 0, "A2+E3+C4w | F2+C3+A3w | D3+F3+A3w | E3+G#3+B3w");
    s.Play(kMallet, 0,
           Repeat("A3e E4e C4e E4e", 2) + Repeat("F3e C4e A3e C4e", 2) + Repeat("D3e A3e F3e A3e", 2) +
               Repeat("E3e B3e G#3e B3e", 2),
           0.6);
    s.Play(kGlass, 0, "E5h. D5e C5e | C5h A4h | F5h E5q D5q | B4h. G#4q");
    s.Play(kDrop, 0, "-h E6e -e -q | -q C6s -s -e -h | -e A6e -q -h | -h. B5e -e");
    s.Play(kSub, 0, "A1w | F1w | D2w | E1w", 0.8);
    s.Hits(kKick, 0, Repeat("x..o............", 4), 0.25, 45.0, 0.5);
}

// Squares 21-24: the festival. Fast and loud, brass over drums and cowbell, G major.
void Festival(Track& t) {
    Score s = Score::Fit(t, 4 * 4);
    t.SetRoom(0.78f, 0.25f);
    s.Play(kBrass, 0,
           "D5e G5e B5e G5e D6q B5q | C6e B5e A5e G5e E5q G5q |"
           "F#5e A5e D6e A5e C6q A5e F#5e | G5q B5e A5e G5q -q");
    s.Play(kBass, 0,
           "G2e G3e G2e G3e D3e G3e B2e D3e | C3e C4e C3e C4e G2e C3e E3e G3e |"
           "D3e D4e D3e D4e A2e D3e F#3e A3e | G2e G3e D3e G3e G2q D2q");
    const char* off = "-e Xe -e Xe -e Xe -e Xe";
    s.Play(kStrum, 0,
           Comp("D4+G4+B4", off) + Comp("E4+G4+C5", off) + Comp("D4+F#4+C5", off) + Comp("D4+G4+B4", off));
    s.Hits(kKick, 0, Repeat("x...x...x...x...", 4), 0.25, kKickHz);
    Snare(s, 0, Repeat("....x.......x...", 3) + "....x.......x.xx");
    s.Hits(kHat, 0, Repeat("oxoxoxoxoxoxoxox", 4), 0.25, kHatHz, 0.8);
    s.Hits(kCowbell, 0, Repeat("..x..x....x..x..", 4), 0.25, 560.0);
    s.Hits(kCrash, 0, "x", 1.0, 1000.0);
}

// Squares 26-29: the windy height. Floating 3/4 in F lydian over a held bass, gusts of wind.
void WindyHeight(Track& t) {
    Score s = Score::Fit(t, 4 * 3);
    t.SetRoom(0.9f, 0.45f);
    t.SetEcho(60.0 / s.bpm(), 0.35f);
    s.Play(kFlute, 0, "C6q. B5e A5q | B5h G5q | A5q. G5e E5q | F5h.", 0.85);
    s.Play(kPad, 0, "F3+A3+C4+E4h. | F3+G3+B3+D4h. | F3+A3+C4+E4h. | F3+G3+B3+D4h.");
    s.Play(kSub, 0, "F2h. | F2h. | F2h. | F2h.", 0.7);
    s.Play(kWind, 0, "C5>A6h. A6>D5h. | D5>G6h. G6>C5h.");
    s.Play(kGlock, 0, "-q E6e -e C6q | -h. | -q. G6e E6q | -h.", 0.8);
}

// Squares 31-34: past the hazards. Driving and tense, D minor, an ostinato that will not let go.
void Hazards(Track& t) {
    Score s = Score::Fit(t, 4 * 4);
    t.SetRoom(0.8f, 0.25f);
    s.Play(kBass, 0,
           "D2e D2e D3e D2e F2e D2e C3e D2e     | Bb1e Bb1e Bb2e Bb1e D2e Bb1e A2e Bb1e |"
           "Eb2e Eb2e Eb3e Eb2e G2e Eb2e D3e Eb2e | A1e A1e A2e A1e C#2e A1e G2e A1e");
    s.Play(kLead, 0, "D5q -e D5e F5q E5q | D5h -q Bb4q | Eb5q. D5e C5q Bb4q | A4h C#5q E5q", 0.9, -12);
    const char* stab = "-e Xe -q -e Xe -q";
    s.Play(kStrings, 0,
           Comp("D4+F4+A4", stab) + Comp("D4+F4+Bb4", stab) + Comp("Eb4+G4+Bb4", stab) +
               Comp("C#4+E4+A4", stab));
    s.Hits(kKick, 0, Repeat("x..x..x.x..x....", 4), 0.25, kKickHz);
    Snare(s, 0, Repeat("....x.......x...", 3) + "....x...x.x.xxxx");
    s.Hits(kHat, 0, Repeat("x.o.x.o.x.o.x.o.", 4), 0.25, kHatHz, 0.7);
}

// Squares 36-39: the grand approach to the last trophy. Horns and timpani, C with a bold flat six.
void GrandApproach(Track& t) {
    Score s = Score::Fit(t, 4 * 4);
    t.SetRoom(0.86f, 0.35f);
    s.Play(kBrass, 0, "G4q. C5e E5q. G5e | Ab5h Eb5q C5q | F5q. Bb4e D5q. F5e | G5h F5q D5q");
    s.Play(kHorns, 0, "C4+E4+G4w | C4+Eb4+Ab4w | D4+F4+Bb4w | D4+G4+B4w");
    s.Play(kStrings, 0,
           Repeat("C4e G4e C5e G4e", 2) + Repeat("C4e Ab4e C5e Ab4e", 2) + Repeat("D4e Bb4e D5e Bb4e", 2) +
               Repeat("D4e G4e B4e G4e", 2),
           0.8, -12);
    s.Play(kTimpani, 0,
           "C2q -q -q C2e C2e | Ab1q -q -q Ab1e Ab1e |"
           "Bb1q -q -q Bb1e Bb1e | G1q G1e G1e G1q G1s G1s G1s G1s");
    s.Play(kSub, 0, "C2w | Ab1w | Bb1w | G1w", 0.6);
    // Crashes on the second and fourth bars and nothing swelling towards the end: the loop point
    // falls in the long tail of the last crash, so the noise is as loud just after it as just before.
    s.Hits(kCrash, 4, "x", 1.0, 1000.0, 0.7);
    s.Hits(kCrash, 12, "x", 1.0, 1000.0, 0.7);
}

// The winner's music: a triumphant march in D, sixteen bars, brass, glockenspiel and snare.
void VictoryMusic(Track& t) {
    Score s = Score::Fit(t, 16 * 4);
    t.SetRoom(0.84f, 0.3f);
    const std::string theme = "A4q. D5e F#5q A5q | B5q. A5e G5q B5q | A5q. G5e F#5q E5q | D5h. A4q |";
    const std::string answer = "A4q. D5e F#5q A5q | D6h B5q G5q | E5q G5q A5q C#6q | D6w |";
    const std::string bridge = "B5q. A5e G5q D5q | A5q. G5e F#5q D5q | G5q F#5q E5q B4q | C#5q E5q A5q G5q |";
    const std::string home = "F#5q. D5e A5q D6q | B5q. C#6e D6q B5q | A5q. B5e A5q E5q | D5h. -q";
    s.Play(kBrass, 0, theme + answer + bridge + home);
    s.Play(kGlock, 32, bridge + home, 0.7, 12);

    const char* hit = "Xq. Xe Xh";
    const std::string d = Comp("D4+F#4+A4", hit), g = Comp("D4+G4+B4", hit), a = Comp("C#4+E4+A4", hit);
    s.Play(kHorns, 0,
           d + g + a + d +                                               // theme
               d + g + "E4+G4+B4q. E4+G4+B4e C#4+E4+A4h " + d +          // answer
               g + d + Comp("E4+G4+B4", hit) + Comp("C#4+E4+G4", hit) +  // bridge
               d + g + a + d);                                           // home
    const std::string dBass = "D2q A1q D2q A1q ", gBass = "G1q D2q G1q D2q ", aBass = "A1q E2q A1q E2q ";
    s.Play(kBass, 0,
           dBass + gBass + aBass + dBass +                                 // theme
               dBass + gBass + "E2q B1q A1q E2q " + dBass +                // answer
               gBass + "F#1q A1q D2q A1q " + "E2q B1q E2q B1q " + aBass +  // bridge
               dBass + gBass + aBass + dBass);                             // home
    s.Hits(kKick, 0, Repeat("x.......x.......", 16), 0.25, kKickHz);
    Snare(s, 0, Repeat("....x.....o.x.o.", 15) + "....x...xxxxXXXX", 0.25, 0.8);
    s.Hits(kHat, 0, Repeat("x.x.x.x.x.x.x.x.", 16), 0.25, kHatHz, 0.6);
    s.Hits(kCrash, 0, "x", 1.0, 1000.0);
    s.Hits(kCrash, 32, "x", 1.0, 1000.0);
}

// ---------------------------------------------------------------------------------------------
// Cues. Each is over before its end and ends on silence.

// Coins: a quick bright climb and a ringing top.
void CoinCue(Track& t) {
    Score s(t, 160);
    // The ring dies away well before the cue ends, so its last quarter second is silence rather than
    // the bottom few steps of an eight-bit file.
    constexpr Instrument kCoin{.tone = Tone::kFm,
                               .env = {0.001f, 0.14f, 0.0f, 0.08f},
                               .volume = 0.3f,
                               .gate = 1.0f,
                               .fmRatio = 1.0f,
                               .fmIndex = 1.6f,
                               .fmDecay = 0.08f};
    s.Play(kCoin, 0, "B5s E6s B6q");
    s.Play(kCoin, 0.5, "E7e", 0.35);
    s.Play(kCoin, 0.75, "B6e", 0.25);
}

// A penalty: a heavy thud, coins spilling, and a glum phrase sinking away.
void HitCue(Track& t) {
    Score s(t, 150);
    constexpr Instrument kThud{.tone = Tone::kSine,
                               .env = {0.001f, 0.25f, 0.0f, 0.1f},
                               .volume = 0.9f,
                               .gate = 1.0f,
                               .drop = 20.0f,
                               .dropTime = 0.04f};
    constexpr Instrument kThump{.tone = Tone::kNoise,
                                .env = {0.001f, 0.08f, 0.0f, 0.05f},
                                .volume = 0.5f,
                                .gate = 1.0f,
                                .filter = Filter::kLowPass,
                                .cutoff = 500.0f};
    constexpr Instrument kTuba{.tone = Tone::kSquare,
                               .env = {0.02f, 0.4f, 0.7f, 0.25f},
                               .volume = 0.3f,
                               .gate = 0.92f,
                               .filter = Filter::kLowPass,
                               .cutoff = 700.0f,
                               .cutoffSweep = 900.0f,
                               .vibrato = 0.15f,
                               .room = 0.3f};
    s.Play(kThud, 0, "G1q");
    s.Play(kThump, 0, "C4q");
    s.Play(kBell, 0.3, "E6s C6s A5s F5s D5s", 0.7);
    s.Play(kTuba, 1.6, "G3q Eb3q C3q B2>F#2h");
    s.Play(kSoftBass, 1.6, "G2q Eb2q C2q B1>F#1h", 0.7);
    t.SetRoom(0.8f, 0.25f);
}

// Losing a form: air going out of something, falling and wobbling.
void FormLossCue(Track& t) {
    Score s(t, 120);
    constexpr Instrument kDeflate{.tone = Tone::kSaw,
                                  .env = {0.005f, 0.3f, 0.8f, 0.08f},
                                  .volume = 0.35f,
                                  .gate = 1.0f,
                                  .filter = Filter::kLowPass,
                                  .cutoff = 2500.0f,
                                  .resonance = 1.5f,
                                  .vibrato = 1.2f};
    constexpr Instrument kHiss{.tone = Tone::kNoise,
                               .env = {0.01f, 0.3f, 0.5f, 0.1f},
                               .volume = 0.25f,
                               .gate = 1.0f,
                               .filter = Filter::kBandPass,
                               .cutoff = 3.0f,
                               .keyed = true,
                               .resonance = 2.0f};
    s.Play(kDeflate, 0, "A4>A2e.");
    s.Play(kHiss, 0, "A6>A4e.");
}

// An item: a sparkling climb that blooms into a ringing chord.
void ItemCue(Track& t) {
    Score s(t, 150);
    t.SetEcho(0.15, 0.45f);
    t.SetRoom(0.85f, 0.35f);
    constexpr Instrument kSparkle{.tone = Tone::kFm,
                                  .env = {0.001f, 0.5f, 0.0f, 0.3f},
                                  .volume = 0.18f,
                                  .gate = 1.0f,
                                  .fmRatio = 3.0f,
                                  .fmIndex = 1.5f,
                                  .fmDecay = 0.2f,
                                  .room = 0.4f,
                                  .echo = 0.4f};
    s.Play(kSparkle, 0, "C5s E5s G5s B5s D6s E6s G6s B6s");
    s.Play(kGlock, 2, "C5+E5+G5+B5+D6h", 1.0);
    constexpr Instrument kShimmer{.tone = Tone::kSaw,
                                  .env = {0.3f, 1.6f, 0.4f, 0.5f},
                                  .volume = 0.06f,
                                  .gate = 1.0f,
                                  .filter = Filter::kLowPass,
                                  .cutoff = 2500.0f,
                                  .detune = 14.0f,
                                  .room = 0.5f};
    // The chord is held and answered to the very end, so the wait the game makes is all music: a
    // falling sparkle, a second chord on the fourth of the key and home again, dying away on time.
    s.Play(kShimmer, 2, "C4+G4+E5w");
    s.Play(kSparkle, 2.5, "G7s -s E7s -s D7s -e C7s", 0.5);
    s.Play(kGlock, 4, "F5+A5+C6q. E5+G5+C6q.", 0.7);
    s.Play(kSparkle, 5, "B6s G6s E6s D6s C6e", 0.45);
    s.Play(kGlock, 5.5, "C6e", 0.45);
}

// A duel that comes to nothing: two soft notes, a shrug.
void DuelNeutralCue(Track& t) {
    Score s(t, 160);
    constexpr Instrument kShrug{.tone = Tone::kFm,
                                .env = {0.003f, 0.25f, 0.2f, 0.08f},
                                .volume = 0.3f,
                                .gate = 0.85f,
                                .fmRatio = 1.0f,
                                .fmIndex = 1.2f,
                                .fmDecay = 0.15f};
    s.Play(kShrug, 0, "D5e A4e");
    s.Play(kSoftBass, 0, "D3e A2s", 0.5);
}

// Jumping across the board: a whoosh that rises and passes.
void JumpAcrossCue(Track& t) {
    Score s(t, 120);
    constexpr Instrument kWhoosh{.tone = Tone::kNoise,
                                 .env = {0.15f, 0.3f, 1.0f, 0.25f},
                                 .volume = 0.7f,
                                 .gate = 1.0f,
                                 .filter = Filter::kBandPass,
                                 .cutoff = 1.0f,
                                 .keyed = true,
                                 .resonance = 2.5f};
    constexpr Instrument kRise{
        .tone = Tone::kTriangle, .env = {0.05f, 0.3f, 0.8f, 0.2f}, .volume = 0.2f, .gate = 1.0f};
    s.Play(kWhoosh, 0, "G4>G7e A7>C6e");
    s.Play(kRise, 0, "C4>C6e. -s");
}

// A new form: a quick climb with a rising sweep under it.
void FormCue(Track& t) {
    Score s(t, 160);
    constexpr Instrument kPower{.tone = Tone::kSquare,
                                .env = {0.002f, 0.1f, 0.6f, 0.05f},
                                .volume = 0.25f,
                                .gate = 0.9f,
                                .filter = Filter::kLowPass,
                                .cutoff = 4500.0f};
    constexpr Instrument kSweep{.tone = Tone::kTriangle,
                                .env = {0.02f, 0.5f, 0.8f, 0.2f},
                                .volume = 0.25f,
                                .gate = 1.0f,
                                .vibrato = 0.3f};
    s.Play(kPower, 0, "C5s E5s G5s C6s E6s G6s C7e");
    s.Play(kSweep, 0, "C4>C6q.");
}

// A trophy: a fanfare with a drum roll under its last chord.
void TrophyCue(Track& t) {
    Score s(t, 132);
    t.SetRoom(0.85f, 0.3f);
    s.Play(kBrass, 0, "C5et C5et C5et G5q. E5e G5q C6h");
    s.Play(kHorns, 1, "C4+E4+G4h. F4+A4+C5e E4+G4+C5h", 1.6);
    s.Play(kTimpani, 0, "C2q G1q C2q G1q", 0.8);
    Snare(s, 3, "xxxxX", 0.25, 0.8);
    s.Hits(kCrash, 4, "x", 1.0, 1000.0);
    s.Play(kSub, 4, "C2h", 0.8);
}

// A warp: a spiralling sweep up and back down with sparks falling round it.
void WarpCue(Track& t) {
    Score s(t, 120);
    t.SetEcho(0.11, 0.5f);
    t.SetRoom(0.88f, 0.35f);
    constexpr Instrument kSpiral{.tone = Tone::kFm,
                                 .env = {0.05f, 0.6f, 0.8f, 0.25f},
                                 .volume = 0.25f,
                                 .gate = 1.0f,
                                 .fmRatio = 1.5f,
                                 .fmIndex = 2.0f,
                                 .vibrato = 2.0f,
                                 .echo = 0.4f};
    constexpr Instrument kAir{.tone = Tone::kNoise,
                              .env = {0.4f, 0.5f, 1.0f, 0.4f},
                              .volume = 0.3f,
                              .gate = 1.0f,
                              .filter = Filter::kBandPass,
                              .cutoff = 2.0f,
                              .keyed = true,
                              .resonance = 3.0f};
    s.Play(kSpiral, 0, "C3>C6h G5>C4q.");
    s.Play(kAir, 0, "C4>C7h C7>C5q.");
    s.Play(kGlock, 1, "G7s E7s C7s G6s E6s C6s G5s E5s", 0.8);
}

}  // namespace

bool PlayScore(int id, Track& track) {
    switch (id) {
        case 101:
            VictoryMusic(track);
            return true;
        case 102:
            SettingOff(track);
            return true;
        case 103:
            Woodland(track);
            return true;
        case 104:
            Waterside(track);
            return true;
        case 105:
            CaveAtNight(track);
            return true;
        case 106:
            Festival(track);
            return true;
        case 107:
            WindyHeight(track);
            return true;
        case 108:
            Hazards(track);
            return true;
        case 109:
            GrandApproach(track);
            return true;
        case 110:
            MidSideMusic(track);
            return true;
        case 111:
            CornerMusic(track);
            return true;
        case 155:
            CoinCue(track);
            return true;
        case 156:
            HitCue(track);
            return true;
        case 157:
            FormLossCue(track);
            return true;
        case 158:
            ItemCue(track);
            return true;
        case 159:
            DuelNeutralCue(track);
            return true;
        case 160:
            JumpAcrossCue(track);
            return true;
        case 161:
            FormCue(track);
            return true;
        case 162:
            TrophyCue(track);
            return true;
        case 163:
            WarpCue(track);
            return true;
    }
    return false;
}

bool IsLoopedScore(int id) {
    return id >= 101 && id <= 111;
}
