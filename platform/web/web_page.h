// The page around the game: the canvas it shows the screen on, the sound it opens on the
// first key press, full screen, and pictures offered as downloads. Written in the page's own
// script (palvek_page.js); these are its doors.
#pragma once
#include <cstdint>

#include "platform/machine/video.h"
#include "platform/realtime/name_picker.h"

// Shows the screen on the canvas, scaled to the page, with the letter picker over it when
// there is one.
void PageShowScreen(const ScreenView& view, const NamePicker* picker = nullptr);
// Opens the page's sound output, which browsers allow only while a key press is handled.
void PageStartSound();
void PageToggleFullscreen();
// Offers the screen to the player as a PNG file named name.
void PageOfferPicture(const ScreenView& view, const char* name);
// The program has ended.
void PageProgramEnded();
