// The part of a shared game that every machine runs alike: which machines are
// present, whose seat is whose, and which keys may move what. Fed the events
// of each frame in the order the host gave them, it hands on exactly the keys
// whose machine may press at that moment; every machine therefore dispatches
// the same keys into the same records.
#pragma once

#include <cstdint>

#include "net/protocol.h"

namespace net {

// Seats are claimed in the selection: the machine whose turn it is to pick
// drives the arrow, and each pick hands the turn to the next machine present,
// in the order of their numbers (the host is 0). A machine may pick again when
// its turn comes round, so one keyboard can hold several seats; the pick that
// repeats a character ends the selection as it always does.
class Seats {
public:
    void Reset();  // the host alone, nobody's seats, the host picks first

    // Applies one event; Key events go to `dispatch` when their machine may
    // press now. `dispatch` runs the game's receivers, so the ownership of the
    // next key already sees the effect of this one.
    template <typename Dispatch>
    void Apply(const Event& event, Dispatch&& dispatch) {
        if (event.kind == Event::Joined) {
            present[event.machine] = true;
            Returned(event.machine);
        } else if (event.kind == Event::Left) {
            present[event.machine] = false;
            Departed(event.machine);
            if (pickingMachine == event.machine)
                PassPick();
        } else if (event.kind == Event::Hosts) {
            hostMachine = event.machine;
        } else if (MayPress(event.machine)) {
            int before = PicksMade();
            bool wasSelecting = Selecting();
            dispatch(static_cast<int>(event.key));
            AfterKey(event.machine, before, wasSelecting);
        } else {
            ++notYours;
        }
    }

    // Whether keys from `machine` move the game at this moment.
    bool MayPress(int machine) const;
    // Whose keys play seat `seat` now: its owner while present, else the host's
    // (a computer player there, or the host's keyboard for a computer seat handed back).
    // The host is machine 0 until another takes over.
    int PlayedBy(int seat) const;
    int Owner(int seat) const { return owner[seat]; }  // -1 while unclaimed
    bool Present(int machine) const { return present[machine]; }
    int PickingMachine() const { return pickingMachine; }
    int Host() const { return hostMachine; }
    long long NotYours() const { return notYours; }

private:
    static bool Selecting();
    static int PicksMade();
    void AfterKey(int machine, int picksBefore, bool wasSelecting);
    void PassPick();
    // A gone machine's seats are played by computer players (on the host's
    // machine, whose keys every machine takes) until it comes back.
    void Departed(int machine);
    void Returned(int machine);

    bool present[kMaxMachines] = {true, false, false, false};
    int owner[4] = {-1, -1, -1, -1};
    int pickingMachine = 0;
    int hostMachine = 0;
    bool minded[4] = {};  // a computer plays the seat while its machine is gone
    long long notYours = 0;
};

// The rules' state before a frame, as one number: players, dice, duel,
// selection, current player. Machines that agree on it agree on the game.
uint64_t RulesHash();

}  // namespace net
