// The game's own command line: nothing, or the options of a network game.
// Linked into the game alone; without an option the game starts as ever.
#include "platform/program.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "journal/game_journal.h"
#include "journal/program_journal.h"
#include "journal/state_folder.h"
#include "net/session.h"

namespace {

void CatchingUp(bool on) {
    platform::SetFastForward(on);
}

void Say(const std::string& line) {
    std::fprintf(stderr, "tumblewick: %s\n", line.c_str());
}

// A game of one machine, journalled: a new one, or the one asked for.
int LocalGame(const journal::Request& request, platform::RunGameFunction runGame) {
    static journal::GameJournal game;  // outlives the frame loop, whatever happens
    game.say = &Say;
    const std::string folder = journal::StateFolder();
    journal::Contents contents;
    std::string path = request.file;
    bool resume = false;
    if (request.resume) {
        std::string error;
        if (path.empty()) {
            for (const journal::Listed& l : journal::ListJournals(folder)) {
                if (journal::Resumable(l)) {
                    path = l.path;
                    break;
                }
            }
            if (path.empty())
                Say("no unfinished game to resume in " +
                    (folder.empty() ? std::string("the state folder") : folder) + ": a new game starts");
        }
        if (!path.empty()) {
            if (!journal::ReadFile(path, &contents, &error)) {
                Say("cannot resume " + path + ": " + error + "; a new game starts");
            } else if (contents.header.flags & journal::kNetwork) {
                Say("cannot resume " + path +
                    ": it is a network game's, which goes on only with the others (host again, and they "
                    "join); a new game starts");
            } else if (contents.finished) {
                Say(path + " is a finished game: tumblewick-replay --journal plays it; a new game starts");
            } else {
                resume = true;
                if (contents.damaged)
                    Say(path + ": " + contents.damage + "; resuming from its last good record, frame " +
                        std::to_string(contents.frames));
            }
        }
    } else {
        for (const journal::Listed& l : journal::ListJournals(folder)) {
            if (journal::Resumable(l)) {
                Say("an unfinished game is waiting (" + journal::Describe(l) +
                    "): tumblewick --resume goes on with it");
                break;
            }
        }
    }
    if (resume)
        game.BeginResume(path, contents);
    else
        game.Begin(folder, static_cast<uint32_t>(std::time(nullptr)), 0);
    const std::string written = game.File().Path();
    int result = runGame();
    game.End();
    journal::KeepNewest(folder, journal::kJournalPrefix, journal::kJournalSuffix, journal::kJournalsKept,
                        written);
    return result;
}

int Program(int argc, char** argv, platform::RunGameFunction runGame) {
    net::Options options;
    bool help = false;
    std::string error;
    journal::Request request;
    if (!journal::TakeArguments(&argc, argv, &request, &error)) {
        Say(error);
        return 2;
    }
    if (request.list)
        return journal::PrintList(journal::StateFolder(), stdout);
    int parsed = net::ParseArguments(argc, argv, &options, &help, &error);
    if (parsed < 0) {
        std::fprintf(stderr, "tumblewick: %s\n", error.c_str());
        return 2;
    }
    if (help) {
        std::fputs(net::Usage(), stdout);
        std::fputs(journal::Usage(), stdout);
        return 0;
    }
    if (parsed == 0)
        return LocalGame(request, runGame);
    if (request.resume) {
        Say("--resume goes on with a game of one machine; a network room starts afresh (its journal plays "
            "with tumblewick-replay --journal)");
        return 2;
    }

    options.catchingUp = &CatchingUp;
    // No screen to play on: the game says so as it would alone, and fails,
    // before a port is opened or a host is asked in.
    if (!platform::DisplayCanOpen())
        return runGame();
    // Outlive the frame loop, whatever happens.
    static net::HostSession host;
    static net::JoinSession join;
    net::Session& session = options.host ? static_cast<net::Session&>(host) : join;
    bool started = options.host ? host.Start(options, &error) : join.Start(options, &error);
    if (!started) {
        std::fprintf(stderr, "tumblewick: %s\n", error.c_str());
        return join.AddressBad() ? 2 : 1;
    }
    if (options.host) {
        std::printf(
            "Hosting on port %u, room code %s\n"
            "Friends join with: tumblewick --join ADDRESS:%u --code %s\n",
            session.Port(), session.Code().c_str(), session.Port(), session.Code().c_str());
        std::fflush(stdout);
    }
    // Every machine keeps the host's frames; a joiner's journal is a replay of
    // the room as it saw it, never resumed on its own.
    static journal::GameJournal game;
    game.say = &Say;
    game.Begin(journal::StateFolder(), session.Seed(),
               journal::kNetwork | (options.host ? static_cast<uint32_t>(journal::kHost) : 0u));
    net::Attach(&session);
    const std::string written = game.File().Path();
    int result = runGame();
    session.Finish();
    net::Attach(nullptr);
    game.End();
    journal::KeepNewest(journal::StateFolder(), journal::kJournalPrefix, journal::kJournalSuffix,
                        journal::kJournalsKept, written);
    return result;
}

struct Register {
    Register() { platform::SetProgramHook(&Program); }
} registered;

}  // namespace
