// The screen as a person would share it: the shape the window shows it in (the monitor's 4:3,
// or square pixels without the aspect correction), 1280 pixels wide, each pixel of the screen
// repeated and none blended, so that the picture keeps the screen's colour numbers and palette.
#pragma once
#include "platform/machine/video.h"
#include "platform/realtime/screen_pixels.h"

inline constexpr int kSharedPictureWidth = 1280;

// 1280 x 960 with the aspect correction, 1280 x 800 without; every target pixel is the screen
// pixel its top left corner falls on, so that a pixel of the 320-wide screens is 4 wide and of
// EGA's 640 2 wide, and 200 rows become 960 by repeating each 4 or 5 times. A view without
// pixels gives a frame without pixels.
ScreenFrame SharedPicture(const ScreenView& view, bool aspectCorrection);
