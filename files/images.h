// Every image buffer of the game, with the title-picture and brick-image files.
#pragma once
#include <cstdint>

#include "platform/machine/memory.h"

inline constexpr int kBrickImageCount = 10;
inline constexpr uint32_t kPaletteBytes = 768;

// The game's own names for its buffers, kept as it gives them (HACKING.md, "Names").
extern MemBlock BrickImages[kBrickImageCount];
extern MemBlock wideBackdrop;
extern MemBlock narrowBackdrop;
extern MemBlock FallFrame;
extern MemBlock RiseFrame;
extern MemBlock popupSave;
extern MemBlock titleBuffer;

// Reserves every buffer and loads the brick images of the active display.
void AllocateImages();
void FreeImages();
void LoadBrickImages();
// Reads the title picture file into titleBuffer and shows it.
void ShowTitlePicture();
// Puts the picture back from titleBuffer: no palette upload, no file read.
void RestoreTitlePicture();

// The file names of the active display.
const char* TitlePictureFileName();
const char* BrickImageFileName();
