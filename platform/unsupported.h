// Calls the game never makes end the program loudly instead of guessing.
#pragma once

namespace platform {
[[noreturn]] void Unsupported(const char* file, int line, const char* what);
}

#define TW_UNSUPPORTED(what) ::platform::Unsupported(__FILE__, __LINE__, what)
