// Where the game keeps what it writes for itself: its journals and the dumps
// of a desync, under the XDG state folder. Files there are always made new,
// never opened through a symbolic link, and only so many of a kind are kept.
#pragma once

#include <string>

namespace journal {

// $XDG_STATE_HOME/tumblewick, or ~/.local/state/tumblewick; empty when
// neither variable gives an absolute path.
std::string StateFolder();

// Makes the folder (and its parents) private to the user when missing.
// False with a one-line reason when it cannot be had.
bool EnsureFolder(const std::string& folder, std::string* error);

// A new file opened for reading and writing: O_CREAT | O_EXCL | O_NOFOLLOW, mode 0600,
// so neither an old file nor a planted link is ever written through. -1 with
// a one-line reason on failure.
int CreateNew(const std::string& path, std::string* error);

// Writes all of `size` bytes or says why not (a full disk is a short write).
bool WriteAll(int fd, const void* data, size_t size, std::string* error);

// Removes the oldest regular files whose names start with `prefix` and end
// with `suffix` until at most `keep` are left; `skip` is never removed.
void KeepNewest(const std::string& folder, const std::string& prefix, const std::string& suffix, size_t keep,
                const std::string& skip = std::string());

}  // namespace journal
