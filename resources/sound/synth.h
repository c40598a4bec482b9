// A small synthesizer: a handful of instrument shapes, ADSR envelopes, a resonant filter, a room
// and an echo, all summed into one mono track. Music tracks are circular: whatever rings past
// the end (a note's tail, the room, the echo) comes round into the start, so the loop has no seam.
#pragma once

#include <cstdint>
#include <vector>

enum class Tone {
    kSine,
    kTriangle,
    kSquare,
    kSaw,
    kFm,     // a sine carrier bent by a sine modulator: bells, electric piano, mallets
    kPluck,  // a plucked string: a noise burst circulating in a damped delay line
    kNoise,  // white noise, usually shaped by the filter: drums, wind, whooshes
};

enum class Filter { kNone, kLowPass, kBandPass, kHighPass };

struct Envelope {
    float attack = 0.005f;  // seconds to full level
    float decay = 0.2f;     // seconds for the fall towards the sustain level (time constant)
    float sustain = 0.7f;   // level while held, 0..1
    float release = 0.1f;   // seconds to silence once let go
};

struct Instrument {
    Tone tone = Tone::kSine;
    Envelope env;
    float volume = 0.3f;
    float gate = 0.9f;  // the share of a written note that is held before the release
    Filter filter = Filter::kNone;
    float cutoff = 0.0f;       // Hz, or a multiple of the note's pitch when `keyed`
    bool keyed = false;        // the filter follows the note (noise "pitched" by its filter)
    float cutoffSweep = 0.0f;  // extra cutoff at the onset, fading with the decay: a brassy "wah"
    float resonance = 0.7f;    // filter Q
    float fmRatio = 1.0f;      // modulator frequency over carrier frequency
    float fmIndex = 0.0f;      // modulation depth at the onset
    float fmDecay = 0.0f;      // seconds for the depth to fall (0 keeps it)
    float detune = 0.0f;       // cents of a second, detuned oscillator (0: none)
    float vibrato = 0.0f;      // semitones, after a short delay
    float drop = 0.0f;         // semitones above the note the pitch starts from (drums)
    float dropTime = 0.03f;    // seconds for that drop
    float room = 0.0f;         // send to the room
    float echo = 0.0f;         // send to the echo
    float noiseRate = 0.0f;    // Hz the noise is clocked at, drawn smoothly between; 0: every sample
};

class Track {
public:
    // A looped track wraps every tail round to its start; a one-shot cuts at the end and fades.
    Track(int rate, int samples, bool looped);
    int rate() const { return rate_; }
    int samples() const { return static_cast<int>(dry_.size()); }
    double seconds() const { return static_cast<double>(dry_.size()) / rate_; }
    bool looped() const { return looped_; }

    // Adds a note starting at `start` seconds, held `length` seconds, then released. With `toHz`
    // the pitch slides there over the held part.
    void Note(const Instrument& in, double start, double length, double hz, double velocity = 1.0,
              double toHz = 0.0);

    void SetEcho(double seconds, float feedback) {
        echoSeconds_ = seconds;
        echoFeedback_ = feedback;
    }
    void SetRoom(float size, float level) {
        roomSize_ = size;
        roomLevel_ = level;
    }
    // Loudness offset in dB from the house level, for a piece meant to sit a little apart.
    void SetLevel(float db) { levelDb_ = db; }

    // The mix at the house loudness, peaks softly held below full scale; cues fade to silence.
    std::vector<float> Finish() const;

private:
    void Add(std::vector<float>& into, int at, float value);

    int rate_;
    bool looped_;
    std::vector<float> dry_, room_, echo_;
    double echoSeconds_ = 0.0;
    float echoFeedback_ = 0.0f;
    float roomSize_ = 0.8f;
    float roomLevel_ = 0.0f;
    float levelDb_ = 0.0f;
};

// Frequency of a MIDI note number (69 = A 440).
double NoteHz(int midi);

// The house levels every sound is finished to.
constexpr float kHouseRms = 0.115f;  // the ear-weighted RMS: about -18 dBFS plain for music
constexpr float kCeiling = 0.85f;    // about -1.4 dBFS, below the -1 dBFS limit after rounding
