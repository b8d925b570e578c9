/*
 * Sizes every image buffer from the active display's profile, fills the brick images and backdrops
 * from one file and shows the title picture from another. Sizes and file names both depend on the
 * display, so it must be chosen before AllocateImages runs. AllocateImages must in turn come
 * before the loaders, which read as many bytes as each block's size says. ShowTitlePicture leaves
 * the picture in titleBuffer, and RestoreTitlePicture draws from there.
 */
#include "files/images.h"

#include <cstring>

#include "display/blocks.h"
#include "display/display_profile.h"
#include "display/vga.h"
#include "platform/machine/bgi.h"
#include "platform/machine/dosfile.h"
#include "platform/machine/video.h"

MemBlock BrickImages[kBrickImageCount];
MemBlock wideBackdrop;
MemBlock narrowBackdrop;
MemBlock FallFrame;
MemBlock RiseFrame;
MemBlock popupSave;
MemBlock titleBuffer;

namespace {

// The pixel at row 4, column 4 of the frame, both counted from 0.
constexpr int kCornerSampleIndex = 4 * kVgaWidth + 4;
constexpr int kPaletteRegisters = 256;

void ReadBlock(DosFile& file, MemBlock& block) {
    ReadRecords(file, block.bytes, static_cast<int32_t>(block.size));
}

}  // namespace

const char* TitlePictureFileName() {
    switch (displayKind) {
        case kEga:
            return "PALVEK.EGA";
        case kCga:
            return "PALVEK.CGA";
        default:
            return "PALVEK.VGA";
    }
}

const char* BrickImageFileName() {
    switch (displayKind) {
        case kEga:
            return "PALVEC.EGA";
        case kCga:
            return "PALVEC.CGA";
        default:
            return "PALVEC.VGA";
    }
}

void AllocateImages() {
    for (auto& image : BrickImages) {
        image = GetMem(profile.brickImageSize);
    }
    wideBackdrop = GetMem(profile.wideBackdropSize);
    narrowBackdrop = GetMem(profile.narrowBackdropSize);
    FallFrame = GetMem(profile.fallFrameSize);
    RiseFrame = GetMem(profile.fallFrameSize);
    popupSave = GetMem(profile.popupImageSize);
    titleBuffer = GetMem(profile.screenImageSize);
    LoadBrickImages();
}

void FreeImages() {
    for (auto& image : BrickImages) {
        FreeMem(image);
    }
    FreeMem(wideBackdrop);
    FreeMem(narrowBackdrop);
    FreeMem(FallFrame);
    FreeMem(RiseFrame);
    FreeMem(popupSave);
    FreeMem(titleBuffer);
}

void LoadBrickImages() {
    DosFile file;
    ResetFile(file, BrickImageFileName(), 1);
    // The reading order is the file format: ten brick images, then the wide backdrop, then the
    // narrow one.
    for (auto& image : BrickImages) {
        ReadBlock(file, image);
    }
    ReadBlock(file, wideBackdrop);
    ReadBlock(file, narrowBackdrop);
    CloseFile(file);
}

void ShowTitlePicture() {
    DosFile file;
    ResetFile(file, TitlePictureFileName(), 1);
    ReadBlock(file, titleBuffer);
    CloseFile(file);
    if (displayKind != kVga256) {
        PutImage(0, 0, titleBuffer, NormalPut);
        return;
    }
    // In 256 colours the file starts with 768 palette bytes and the pixels follow, hence the
    // offset in the copy.
    VgaSetDacBlock(0, kPaletteRegisters, titleBuffer.bytes);
    std::memcpy(frameBuffer, titleBuffer.bytes + kPaletteBytes, kVgaFrameBytes);
    // Only the screen's corner pixel is replaced; titleBuffer keeps the one from the file.
    frameBuffer[0] = frameBuffer[kCornerSampleIndex];
}

void RestoreTitlePicture() {
    if (displayKind != kVga256) {
        PutImage(0, 0, titleBuffer, NormalPut);
    } else {
        std::memcpy(frameBuffer, titleBuffer.bytes + kPaletteBytes, kVgaFrameBytes);
    }
}
