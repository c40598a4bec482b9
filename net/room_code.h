// The short code a host gives its friends. Letters and digits that cannot be
// mistaken for each other when read aloud or typed: no I, O, 0 or 1.
#pragma once

#include <cstdint>
#include <string>

#include "net/protocol.h"

namespace net {

bool CodeCharacter(char c);
// kCodeLength characters from 30 random bits and more.
std::string MakeRoomCode(uint64_t randomBits);
// Upper case, spaces and dashes dropped; false if it is no code at all.
bool NormaliseCode(const std::string& typed, char out[kCodeLength]);
// Takes the same time wherever the codes differ, so timing tells nothing.
bool CodesEqual(const char a[kCodeLength], const char b[kCodeLength]);

}  // namespace net
