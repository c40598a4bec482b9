#pragma once

#include "rules/character_select.h"

// A key while the characters are picked: the pick rule, then the game's start.
void HandleSelectionKey(int key);
