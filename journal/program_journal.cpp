/*
 * Takes the journal's own options off the command line and describes the journals kept in a
 * folder. ListJournals does the reading, a whole ReadFile for each file it lists; Resumable and
 * Describe then work from the Listed alone and touch no file. PrintList joins the two, printing
 * one Describe line for each game in the order ListJournals gave.
 */
#include "journal/program_journal.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "journal/writer.h"

namespace journal {

// The other arguments are moved down over the ones taken, which works in place because `kept`
// never passes `i`: `game --resume FILE --x` becomes `game --x` with *argc 2. A missing file after
// `--resume=` returns before *argc is updated.
bool TakeArguments(int* argc, char** argv, Request* request, std::string* error) {
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--list") {
            request->list = true;
        } else if (arg == "--resume") {
            request->resume = true;
            // A following word that starts with a dash is left as another option, so a file with
            // such a name has to be given as --resume=FILE.
            if (i + 1 < *argc && argv[i + 1][0] != '-')
                request->file = argv[++i];
        } else if (arg.rfind("--resume=", 0) == 0) {
            request->resume = true;
            request->file = arg.substr(9);
            if (request->file.empty()) {
                *error = "--resume= needs a file";
                return false;
            }
        } else {
            argv[kept++] = argv[i];
        }
    }
    *argc = kept;
    if (request->list && request->resume) {
        *error = "--list and --resume do not go together";
        return false;
    }
    return true;
}

const char* Usage() {
    return "  --resume [FILE]      go on with the last unfinished game (or the journal FILE)\n"
           "  --list               the unfinished and recent games, and where they are kept\n";
}

// A missing folder gives an empty list. A journal that fails to read is still listed, with its
// reason in `error`.
std::vector<Listed> ListJournals(const std::string& folder) {
    std::vector<Listed> found;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return found;
    const std::string prefix = kJournalPrefix, suffix = kJournalSuffix;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        // The length test comes first, so the subtraction for the suffix cannot wrap; it also asks
        // for at least one character between prefix and suffix.
        if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        Listed l;
        l.path = folder + "/" + name;
        struct stat st;
        if (lstat(l.path.c_str(), &st) == 0)
            l.modified = static_cast<long long>(st.st_mtime);
        l.readable = ReadFile(l.path, &l.contents, &l.error);
        found.push_back(std::move(l));
        if (found.size() >= 4 * kJournalsKept)
            break;  // whatever else lies there, this is plenty to choose from
    }
    closedir(dir);
    // Equal times fall back to the path, so the order of the files found does not depend on
    // readdir.
    std::sort(found.begin(), found.end(), [](const Listed& a, const Listed& b) {
        return a.modified != b.modified ? a.modified > b.modified : a.path > b.path;
    });
    return found;
}

// Damage does not rule a game out: the keys or room events read before it are enough.
bool Resumable(const Listed& game) {
    const Contents& c = game.contents;
    if (!game.readable || c.finished)
        return false;
    // A network host's, whose room opens again; a joiner's comes back by its --join command.
    if (c.header.flags & kNetwork)
        return (c.header.flags & kHost) != 0 && c.room.kept && !c.room.events.empty();
    return !c.keys.empty();
}

std::string Describe(const Listed& game) {
    char date[32] = "?";
    std::time_t t = static_cast<std::time_t>(game.modified);
    std::tm tm = {};
    if (localtime_r(&t, &tm) != nullptr)
        std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", &tm);
    std::string line = date;
    if (!game.readable)
        return line + "  cannot be read: " + game.error + "  " + game.path;
    const Contents& c = game.contents;
    const TurnSummary& turn = c.lastTurn;
    char text[160];
    if (turn.players == 0) {
        std::snprintf(text, sizeof text, "  in the selection, %u frames", c.frames);
    } else {
        // The winner comes from the finishing record, the trophies from the last turn. Seats count
        // from 0 and are shown from 1.
        const int leader = c.finished ? c.winner : turn.Leader();
        std::snprintf(text, sizeof text, "  %d player%s, %u turn%s, %s player %d (%d trophies)", turn.players,
                      turn.players == 1 ? "" : "s", turn.turns, turn.turns == 1 ? "" : "s",
                      c.finished ? "won by" : "leader", leader + 1, leader >= 0 ? turn.trophies[leader] : 0);
    }
    line += text;
    if (c.header.flags & kNetwork)
        line += (c.header.flags & kHost) ? ", network game (host)" : ", network game (joined)";
    line += c.finished ? ", finished" : ", unfinished";
    if (c.damaged)
        line += " (damaged: " + c.damage + ")";
    return line + "  " + game.path;
}

// An empty list is no failure: the status is 0 either way.
int PrintList(const std::string& folder, std::FILE* out) {
    std::vector<Listed> games = ListJournals(folder);
    if (games.empty()) {
        std::fprintf(out, "No games kept in %s\n", folder.c_str());
        return 0;
    }
    std::fprintf(out, "Games kept in %s, the last played first:\n", folder.c_str());
    for (const Listed& g : games) std::fprintf(out, "%s\n", Describe(g).c_str());
    return 0;
}

}  // namespace journal
