// The top-ten screen: a new result's name asked for and put in its rank, and the table shown
// over the well.
#pragma once

// After a game: when the score earns a rank, asks for a name and shows the table.
void EnterHighScore();
// The table over the well, until a key is pressed.
void ShowTopTen();
