// The options screen: game speed, its test, the CGA palette, and saving them.
#pragma once

void OptionsScreen();
void DrawSpeedBar();
void SpeedTest();
void CycleCgaPalette();
