// The start of a game: the state of play put back and what changes during a game redrawn.
#pragma once

// Puts everything back to the start of a game and redraws what changes during one.
void StartGame();
