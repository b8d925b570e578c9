// The title picture: the name, some bricks and the four menu keys.
#pragma once
#include "tools/artwork/looks.h"
#include "tools/artwork/surface.h"

inline constexpr int kTitleWidth = 320;  // layout pixels
inline constexpr int kTitleHeight = 200;

void PaintTitle(Surface& s, const Look& look);
