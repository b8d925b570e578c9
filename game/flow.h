// The spine of the program: start-up, the loop of one game and the loop over games.
#pragma once

void StartUp();
void PlayGame();
// The main sequence, from start-up to the orderly end; never returns.
[[noreturn]] void RunProgram();
