// The page around the game: the canvas it shows the screen on, the sound it opens on the
// first key press, full screen, and pictures offered as downloads. Written in the page's own
// script (palvek_page.js); these are its doors.
#pragma once
#include <cstdint>

#include "platform/machine/video.h"

// Shows the screen on the canvas, scaled to the page.
void PageShowScreen(const ScreenView& view);
// Opens the page's sound output, which browsers allow only while a key press is handled.
void PageStartSound();
void PageToggleFullscreen();
// Offers the screen to the player as a PNG file named name.
void PageOfferPicture(const ScreenView& view, const char* name);
// The program has ended.
void PageProgramEnded();
