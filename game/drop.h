// Dropping the brick from the carrier into the well, with the two special bricks.
#pragma once
#include <cstdint>

// Each pixel step of a fall or a bounce waits this long, so that the player sees the brick
// fall and hears its tone: a fall from row 1 to row 14 takes about 160 ms.
inline constexpr int32_t kFallStepMs = 1;

void DropBrick();
