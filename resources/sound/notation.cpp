/*
 * Turns lines of text into timed notes on a track. Play cuts a line into tokens, splits each into
 * pitches and a length, and hands every pitch to Sound; Hits does the same with drum steps. Both
 * count in beats and return the beat they reached, and Sound converts beats to seconds. Text that
 * Play cannot read, or a note starting at or after the end of the track, aborts the program with a
 * message.
 */
#include "resources/sound/notation.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "score: %s in \"%.*s\"\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}

double Beats(std::string_view length, std::string_view token) {
    if (length.empty())
        Fail("a note without a length", token);
    double beats = 0.0;
    switch (length[0]) {
        case 's':
            beats = 0.25;
            break;
        case 'e':
            beats = 0.5;
            break;
        case 'q':
            beats = 1.0;
            break;
        case 'h':
            beats = 2.0;
            break;
        case 'w':
            beats = 4.0;
            break;
        default:
            Fail("an unknown length", token);
    }
    // Marks multiply in turn: "q." is 1.5 beats and "et" a third of a beat, so three of those fill
    // one beat.
    for (char c : length.substr(1)) {
        if (c == '.')
            beats *= 1.5;
        else if (c == 't')
            beats *= 2.0 / 3.0;
        else
            Fail("an unknown length mark", token);
    }
    return beats;
}

}  // namespace

int Pitch(std::string_view name) {
    // Counted in semitones above C, because the octave number changes at C and not at A.
    constexpr int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
        Fail("not a pitch", name);
    int semitone = kSteps[name[0] - 'A'];
    size_t at = 1;
    if (name[at] == '#') {
        ++semitone;
        ++at;
    } else if (name[at] == 'b') {
        --semitone;
        ++at;
    }
    // The size test comes first, so a name that stops at its accidental is not read past its end.
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '8')
        Fail("not a pitch", name);
    // C4 gives 12 * 5 + 0 = 60, Bb4 gives 60 + 10 = 70, and Cb4 gives 59.
    return 12 * (name[at] - '0' + 1) + semitone;
}

std::string Repeat(std::string_view line, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += line;
        // The space keeps the last note of one copy from running into the first of the next; Play
        // and Hits both skip it.
        out += ' ';
    }
    return out;
}

void Score::Sound(const Instrument& in, double beat, double beats, double hz, double velocity, double toHz) {
    const double start = beat * secondsPerBeat_;
    // A note that begins after the end is a slip in the score, not something to wrap or drop.
    if (start >= track_.seconds() - 1e-9) {
        std::fprintf(stderr, "score: a note at beat %.2f starts after the end (%.2f s)\n", beat,
                     track_.seconds());
        std::abort();
    }
    // The gate shortens only the sounding part; the caller still moves on by the full beats.
    track_.Note(in, start, beats * secondsPerBeat_ * in.gate, hz, velocity, toHz);
}

double Score::Play(const Instrument& in, double beat, std::string_view notes, double velocity,
                   int transpose) {
    size_t at = 0;
    while (at < notes.size()) {
        while (at < notes.size() && (notes[at] == ' ' || notes[at] == '|' || notes[at] == '\n')) ++at;
        if (at >= notes.size())
            break;
        size_t end = at;
        while (end < notes.size() && notes[end] != ' ' && notes[end] != '|' && notes[end] != '\n') ++end;
        const std::string_view token = notes.substr(at, end - at);
        at = end;

        // The length is the tail after the last octave digit (or the rest sign).
        size_t split = token.size();
        // The octave digit stops the scan before it can reach the b of a flat: "Bb4q." splits into
        // "Bb4" and "q.".
        while (split > 0 && (token[split - 1] == '.' || (token[split - 1] >= 'a' && token[split - 1] <= 'z')))
            --split;
        const double beats = Beats(token.substr(split), token);
        std::string_view pitches = token.substr(0, split);
        if (pitches == "-") {
            beat += beats;
            continue;
        }
        while (!pitches.empty()) {
            const size_t plus = pitches.find('+');
            const std::string_view one = pitches.substr(0, plus);
            const size_t arrow = one.find('>');
            const double hz = NoteHz(Pitch(one.substr(0, arrow)) + transpose);
            const double toHz =
                arrow == std::string_view::npos ? 0.0 : NoteHz(Pitch(one.substr(arrow + 1)) + transpose);
            // All pitches of a chord start on the same beat, which moves on once, after the loop.
            Sound(in, beat, beats, hz, velocity, toHz);
            pitches = plus == std::string_view::npos ? std::string_view() : pitches.substr(plus + 1);
        }
        beat += beats;
    }
    return beat;
}

double Score::Hits(const Instrument& in, double beat, std::string_view steps, double stepBeats, double hz,
                   double velocity) {
    for (char c : steps) {
        // Any other character uses up a step, even a newline, which Play would skip.
        if (c == ' ' || c == '|')
            continue;
        // The length passed below is divided by the seconds per beat and the gate to cancel the
        // same factors in Sound: attack 0.001 and decay 0.18 ring for 0.541 seconds at any tempo.
        const double accent = c == 'X' ? 1.25 : c == 'x' ? 1.0 : c == 'o' ? 0.55 : 0.0;
        // A drum rings for as long as its own decay, whatever the grid.
        if (accent > 0.0)
            Sound(in, beat, (in.env.attack + 3.0 * in.env.decay) / secondsPerBeat_ / in.gate, hz,
                  velocity * accent);
        beat += stepBeats;
    }
    return beat;
}
