// Scores written as text, one line of notes per voice, timed in beats.
//
//   "C5e E5e G5q | C4+E4+G4h -q G4>C5q"
//
// A note is a pitch (C4 is middle C; # and b raise and lower) or "-" for a rest, then its length:
// s e q h w (sixteenth, eighth, quarter, half, whole), "." to dot it, "t" for a triplet of it.
// "+" joins pitches into a chord; "A>B" slides from A to B over the note. Bar lines only help
// the eye.
#pragma once

#include <string>
#include <string_view>

#include "resources/sound/synth.h"

class Score {
public:
    // A tempo of `bpm` beats a minute.
    Score(Track& track, double bpm) : track_(track), secondsPerBeat_(60.0 / bpm) {}
    // Exactly `beats` beats fill the track: the tempo follows from its length, so a loop made of
    // whole bars closes on its first beat.
    static Score Fit(Track& track, double beats) { return Score(track, 60.0 * beats / track.seconds()); }

    double bpm() const { return 60.0 / secondsPerBeat_; }
    Track& track() { return track_; }

    // Plays the notes from `beat` on, `transpose` semitones up; returns the beat after the last.
    double Play(const Instrument& in, double beat, std::string_view notes, double velocity = 1.0,
                int transpose = 0);
    // A drum line, one character a step: 'X' accented, 'x' played, 'o' soft, anything else rests.
    double Hits(const Instrument& in, double beat, std::string_view steps, double stepBeats, double hz,
                double velocity = 1.0);

private:
    void Sound(const Instrument& in, double beat, double beats, double hz, double velocity,
               double toHz = 0.0);

    Track& track_;
    double secondsPerBeat_;
};

// Pitch of a note name such as "F#4" as a MIDI number; aborts on a name that is not one.
int Pitch(std::string_view name);
// `line` written `times` times over.
std::string Repeat(std::string_view line, int times);
