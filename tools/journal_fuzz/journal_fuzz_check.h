// What must hold of the journal reader for any bytes at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace journalfuzz {

// Reads `data` as a journal and checks the reader kept to its word; false
// (with a line on standard error) when it did not.
bool CheckJournal(const uint8_t* data, size_t size);

// Journals of every kind of record, for seeds.
std::vector<std::vector<uint8_t>> Seeds();

}  // namespace journalfuzz
