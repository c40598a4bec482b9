// The game's journal options and what they do around a run: --resume [FILE],
// --list, and the one line a plain start says when a game is waiting.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "journal/journal.h"

namespace journal {

struct Request {
    bool list = false;
    bool resume = false;
    std::string file;  // --resume FILE; empty: the newest unfinished game
};

// Takes the journal's options out of argv (the rest is left for the other
// options); false with a one-line reason for a bad one.
bool TakeArguments(int* argc, char** argv, Request* request, std::string* error);
const char* Usage();

struct Listed {
    std::string path;
    long long modified = 0;  // seconds since 1970
    Contents contents;
    bool readable = false;
    std::string error;
};
// The journals in `folder`, the last played first.
std::vector<Listed> ListJournals(const std::string& folder);
// Waiting to be resumed: a game of one machine, not finished, with a key in
// it, or a network host's whose room can open again.
bool Resumable(const Listed& game);
// --list: one line a game; returns the exit status.
int PrintList(const std::string& folder, std::FILE* out);
// One line of --list, also said when a plain start finds a game waiting.
std::string Describe(const Listed& game);

}  // namespace journal
