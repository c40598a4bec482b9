// The game writes its texts in the Windows-1252 code page; everything the
// platform shows or records is UTF-8.
#pragma once

#include <string>

namespace platform {
std::string Utf8FromWindows1252(const char* text);
}
