// The sounds of the game as complete RIFF WAVE files.
#pragma once

#include <cstdint>
#include <vector>

// Mono PCM in the manifest's format and exact length; aborts for a number the manifest lacks.
std::vector<uint8_t> MakeWaveFile(int id);

// Samples in -1..1 as a WAVE file: 8-bit unsigned or 16-bit signed, with a `fact` chunk when asked.
std::vector<uint8_t> EncodeWave(const std::vector<float>& samples, int bits, int rate, bool factChunk);
