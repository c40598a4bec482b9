/*
 * Makes, tidies and compares room codes; MakeRoomCode and NormaliseCode share one alphabet, so a
 * code made here also passes as typed input.
 */
#include "net/room_code.h"

#include <cstring>

namespace net {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";  // 32
}

bool CodeCharacter(char c) {
    // strchr also finds the terminating zero, so that is ruled out first.
    return c != '\0' && std::strchr(kAlphabet, c) != nullptr;
}

std::string MakeRoomCode(uint64_t bits) {
    std::string code;
    for (int i = 0; i < kCodeLength; ++i) {
        // Five bits pick one of 32 characters: 1 gives 'B'; six characters use 30 bits.
        code += kAlphabet[bits & 31];
        bits >>= 5;
    }
    return code;
}

bool NormaliseCode(const std::string& typed, char out[kCodeLength]) {
    int n = 0;
    for (char c : typed) {
        if (c == ' ' || c == '-')
            continue;
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (!CodeCharacter(c) || n == kCodeLength)
            return false;
        out[n++] = c;
    }
    return n == kCodeLength;
}

bool CodesEqual(const char a[kCodeLength], const char b[kCodeLength]) {
    volatile unsigned char difference = 0;
    for (int i = 0; i < kCodeLength; ++i)
        difference = static_cast<unsigned char>(
            difference | (static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i])));
    return difference == 0;
}

}  // namespace net
