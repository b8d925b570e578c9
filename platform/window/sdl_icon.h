// The program's icon in the window's title bar and the desktop's task switcher.
#pragma once
#include <SDL.h>

// Shows the icon the build paints beside the program, or the installed one; when neither can
// be read, the window keeps the desktop's own.
void ShowWindowIcon(SDL_Window* window);
