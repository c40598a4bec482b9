// What the web page around the canvas shows of the game: the computer-pick button
// only while the characters are being picked, the help's arrows while the
// help is open. Read once a frame by the page; the game never knows. It sits
// in control (above the platform layer) and so is in every build, unused
// outside the browser.
#include "control/game_state.h"

enum PageState { kSelecting = 1, kHelpOpen = 2 };

extern "C" int tw_web_page_state() {
    return (selecting != 0 ? kSelecting : 0) | (helpOpen != 0 ? kHelpOpen : 0);
}

// The selection's cursor and picks made (cursor + 256 x picks), for the taped
// build's benchmarks: a key's way to the screen ends at the first frame drawn
// with the cursor moved.
extern "C" int tw_web_selection() {
    return characterSelect.cursor + 256 * characterSelect.picksMade;
}
