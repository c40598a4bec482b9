/*
 * Decides whose keys count, during character selection and in play, and which seats the computer
 * minds for an absent machine. Selection passes the turn between present machines and records each
 * seat's owner, which play then follows. AfterKey needs the pick count and selecting state from
 * before the key took effect.
 */
#include "net/lockstep.h"

#include "control/frame_keys.h"
#include "control/game_state.h"
#include "rules/state_hash.h"

namespace net {

void Seats::Reset() {
    *this = Seats();
}

bool Seats::Selecting() {
    return playerCount == 0 && selecting != 0;
}

int Seats::PicksMade() {
    int made = 0;
    while (made < kSeats && picks[made] != kNoPick) ++made;
    return made;
}

bool Seats::MayPress(int machine) const {
    if (machine < 0 || machine >= kMaxMachines || !present[machine])
        return false;
    if (playerCount == 0)
        return selecting != 0 && machine == pickingMachine;
    return machine == PlayedBy(currentPlayer);
}

int Seats::PlayedBy(int seat) const {
    int o = owner[seat];
    // A seat with no owner, or an absent one, falls to the host, so its turn can still be played.
    return o >= 0 && present[o] ? o : hostMachine;
}

void Seats::AfterKey(int machine, int picksBefore, bool wasSelecting) {
    if (!wasSelecting)
        return;
    int made = PicksMade();
    if (made == picksBefore)
        return;
    // The pick that ends the selection by repeating a character claims nothing.
    if (playerCount == 0 || picksBefore < playerCount)
        owner[picksBefore] = machine;
    PassPick();
}

void Seats::PassPick() {
    // The last step comes back to the current picker, so a machine alone keeps the turn.
    for (int step = 1; step <= kMaxMachines; ++step) {
        int next = (pickingMachine + step) % kMaxMachines;
        if (present[next]) {
            pickingMachine = next;
            return;
        }
    }
    pickingMachine = hostMachine;
}

void Seats::Departed(int machine) {
    for (int s = 0; s < 4; ++s) {
        // A seat the computer already plays is not marked minded, so Returned never hands it to a
        // person.
        if (owner[s] == machine && s < playerCount && !computerSeats[s]) {
            computerSeats[s] = 1;
            minded[s] = true;
        }
    }
}

void Seats::Returned(int machine) {
    for (int s = 0; s < 4; ++s) {
        if (owner[s] == machine && minded[s]) {
            computerSeats[s] = 0;
            minded[s] = false;
        }
    }
}

uint64_t RulesHash() {
    return rules::HashGame(
        {playerCount, currentPlayer, selecting, picks, computerSeats, characterSelect, dice, duel, players});
}

}  // namespace net
