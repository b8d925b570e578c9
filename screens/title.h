// The title picture and its four-key menu.
#pragma once

// Returns when the player chooses to play; F4 ends the program from here.
void TitleMenu();
