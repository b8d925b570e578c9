// The screen tour: one whole-program run per set-up that shows every screen of the game and
// takes a screenshot of each, from the fixed key script tests/golden/tour.keys.
#pragma once
#include <string>
#include <vector>

#include "support/test_support.h"

// The screenshots the tour takes, by name (each NAME.png in the run's directory).
const std::vector<std::string>& TourShots();

// Runs the tour in `dir` with the painted data files and a top-ten table of seven results
// and three empty places. `setup` is the display letter.
RunResult RunTour(const ScratchDir& dir, char setup);
