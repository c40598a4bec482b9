// The panel rows; each player's own row is Player::Draw (rules/player.h).
#pragma once

class Renderer;

// Fills the rows of the slots nobody plays, below the first playerCount.
void DrawEmptyPanels(Renderer* renderer, int playerCount);
