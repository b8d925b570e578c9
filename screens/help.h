// The German help page.
#pragma once

// Shows the page until a key is pressed, then puts the title picture back.
void HelpScreen();
