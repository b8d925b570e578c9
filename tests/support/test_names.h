// Names of the cases of value-parameterised suites: readable, the same in every build, and
// made of letters, digits and underscores only, as GoogleTest wants them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "display/display_profile.h"

// The display set-up as every suite spells it: Vga256, Cga or Ega.
std::string DisplayName(DisplayKind kind);
// The name generator of a suite over the display set-ups.
std::string DisplayParamName(const testing::TestParamInfo<DisplayKind>& info);
// The same for the set-up's letter on the command line (V, C or E, in either case).
std::string DisplayNameOfLetter(char letter);

// A description in words, as one name: "a tie goes above the older result" gives
// ATieGoesAboveTheOlderResult, "palette -1" PaletteMinus1 and "a key whose byte is +"
// AKeyWhoseByteIsPlus.
std::string NameOfWords(std::string_view words);

// A key script, one part for each token: "F3 + + ESC F4" gives F3_Plus_Plus_ESC_F4 and
// "\"AB\" BS C ENTER" AB_BS_C_ENTER.
std::string NameOfKeys(std::string_view script);

// A command line, one part for each argument: a long option without its dashes, "=" as Is,
// the dash of a short option as Dash_, "-" as Dash, "--" as DoubleDash and an empty argument
// as Empty; {"--seed=5", "--keys", "-v"} gives Seed_Is_5_Keys_Dash_V, and -2 is Minus2.
std::string NameOfArguments(const std::vector<std::string>& arguments);
