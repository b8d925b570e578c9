// Screenshots: the screen as an indexed PNG whose pixel values are the colour numbers.
#pragma once
#include <string>

#include "platform/machine/video.h"

// Writes the view as a PNG of colour type 3, 8 bits a pixel, as a whole file; false, after a
// line on stderr that says why, when the file cannot be written. A view without pixels (the
// program never left text mode) writes nothing and returns false.
bool WriteScreenshot(const std::string& path, const ScreenView& view);
