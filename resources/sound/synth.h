// A tiny synthesizer: notes with an envelope summed into a float buffer.
#pragma once

#include <cstddef>
#include <vector>

enum class Wave { kSine, kSquare, kTriangle, kSaw, kNoise };

struct Voice {
    Wave wave = Wave::kSine;
    float attack = 0.005f;  // seconds
    float release = 0.05f;  // seconds
    float volume = 0.3f;
    float vibrato = 0.0f;  // semitones
};

class Track {
public:
    Track(int rate, int samples) : rate_(rate), buffer_(static_cast<size_t>(samples), 0.0f) {}
    int rate() const { return rate_; }
    float seconds() const { return static_cast<float>(buffer_.size()) / rate_; }
    // Adds a note of the given frequency starting at `start` seconds and lasting `length` seconds.
    void Note(const Voice& voice, float start, float length, float hz);
    // Adds a note bending linearly from one frequency to another.
    void Sweep(const Voice& voice, float start, float length, float fromHz, float toHz);
    // Keeps the sum inside -1..1 with a soft knee.
    std::vector<float> Finish() const;

private:
    int rate_;
    std::vector<float> buffer_;
};

// Frequency of a MIDI note number (69 = A 440).
float NoteHz(int midi);
