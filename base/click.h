// The short speaker click of the sweep, the first step of a drop and the speed test.
#pragma once
#include <cstdint>

inline constexpr int32_t kClickHz = 100;
inline constexpr int32_t kClickMs = 5;

void Click();
