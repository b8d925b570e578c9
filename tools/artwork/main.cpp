// Paints the picture and brick-image files of all three display set-ups and writes the
// player's guide: palvek_artwork OUTPUT_DIRECTORY. With --icons, paints the program's icon
// in every size into an icon theme's tree instead: palvek_artwork --icons THEME_DIRECTORY; with
// --web-icons, the page's icons: palvek_artwork --web-icons DIRECTORY; with --ico, the Windows
// program's icon file: palvek_artwork --ico ICON_FILE.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <png.h>

#include "platform/machine/bgi.h"
#include "platform/machine/memory.h"
#include "platform/machine/video.h"
#include "tools/artwork/bricks.h"
#include "tools/artwork/guide.h"
#include "tools/artwork/icon.h"
#include "tools/artwork/looks.h"
#include "tools/artwork/title.h"

namespace {

using Bytes = std::vector<uint8_t>;

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

// The twelve blocks of a brick-image file, each painted at the top-left corner and taken
// from there by `take`.
template <typename Take>
Bytes BrickBlocks(Surface& s, const Look& look, Take take) {
    Bytes file;
    auto append = [&file](const Bytes& block) {
        file.insert(file.end(), block.begin(), block.end());
    };
    for (int k = 0; k < kBrickImages; ++k) {
        PaintBrick(s, look, 0, 0, k);
        append(take(kCellWidth, kCellHeight));
    }
    for (int width : {kWideBackdropWidth, kNarrowBackdropWidth}) {
        PaintBackdrop(s, look, 0, 0, width);
        append(take(width, kCellHeight));
    }
    return file;
}

// The 256-colour set-up: blocks of width, height - 1 and one byte a pixel; the picture
// file is the palette and the screen's 64000 pixels.
void WriteVgaFiles(const std::string& dir) {
    const Look& look = LookOf(Setup::Vga);
    Bytes screen(kVgaFrameBytes);
    Surface s{screen.data(), kVgaWidth, kVgaHeight, 1};
    auto take = [&screen](int width, int height) {
        Bytes block = {static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                       static_cast<uint8_t>(height - 1), static_cast<uint8_t>((height - 1) >> 8)};
        for (int y = 0; y < height; ++y) {
            block.insert(block.end(), screen.begin() + y * kVgaWidth,
                         screen.begin() + y * kVgaWidth + width);
        }
        return block;
    };
    WriteFile(dir + "/PALVEC.VGA", BrickBlocks(s, look, take));
    PaintTitle(s, look);
    const auto palette = VgaPalette();
    Bytes picture(palette.begin(), palette.end());
    picture.insert(picture.end(), screen.begin(), screen.end());
    WriteFile(dir + "/PALVEK.VGA", picture);
}

// A rectangle of the emulated screen as the graphics library's GetImage takes it.
Bytes TakeImage(int screenWidth, int height) {
    MemBlock block = GetMem(
        ImageSize(0, 0, static_cast<int16_t>(screenWidth - 1), static_cast<int16_t>(height - 1)));
    GetImage(0, 0, static_cast<int16_t>(screenWidth - 1), static_cast<int16_t>(height - 1), block);
    Bytes bytes(block.bytes, block.bytes + block.size);
    FreeMem(block);
    return bytes;
}

// CGA and EGA: painted into the adapter's video memory and taken with GetImage, so the files
// hold exactly what the game's PutImage reads.
void WriteBgiFiles(const std::string& dir, Setup setup) {
    const Look& look = LookOf(setup);
    int16_t driver = setup == Setup::Cga ? kCgaDriver : kEgaDriver;
    int16_t mode = setup == Setup::Cga ? kCgaC0 : kEgaLo;
    InitGraph(driver, mode, "");
    const int width = GetMaxX() + 1;
    const int height = GetMaxY() + 1;
    Surface s{PlanarPage(0), width, height, look.sx};
    // The last layout column of a cell or backdrop is half cut on the wide screen.
    auto take = [&look](int layoutWidth, int rows) {
        return TakeImage((layoutWidth - 1) * look.sx + 1, rows);
    };
    const std::string suffix = setup == Setup::Cga ? "CGA" : "EGA";
    WriteFile(dir + "/PALVEC." + suffix, BrickBlocks(s, look, take));
    PaintTitle(s, look);
    WriteFile(dir + "/PALVEK." + suffix, TakeImage(width, height));
}

void WriteGuide(const std::string& dir) {
    const std::string text = GuideBytes();
    WriteFile(dir + "/PALVEK.DOC", Bytes(text.begin(), text.end()));
}

Bytes EncodePng(const Bytes& rgba, int size) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t length = 0;
    if (!png_image_write_to_memory(&image, nullptr, &length, 0, rgba.data(), 0, nullptr)) {
        throw std::runtime_error(std::string("cannot encode an icon: ") + image.message);
    }
    Bytes png(length);
    if (!png_image_write_to_memory(&image, png.data(), &length, 0, rgba.data(), 0, nullptr)) {
        throw std::runtime_error(std::string("cannot encode an icon: ") + image.message);
    }
    return png;
}

void WriteIconFile(const std::filesystem::path& path, int size, const Bytes& rgba) {
    WriteFile(path.string(), EncodePng(rgba, size));
}

// THEME/NxN/apps/palvek.png, as the desktop's icon themes lay them out.
void WriteIcons(const std::string& theme) {
    for (int size : kIconSizes) {
        const std::string side = std::to_string(size);
        const std::filesystem::path dir = theme + "/" + side + "x" + side + "/apps";
        std::filesystem::create_directories(dir);
        WriteIconFile(dir / "palvek.png", size, PaintIcon(size));
    }
}

// DIR/palvek-N.png and DIR/palvek-maskable-N.png, as the page's manifest names them.
void WriteWebIcons(const std::string& dir) {
    std::filesystem::create_directories(dir);
    for (int size : kWebIconSizes) {
        WriteIconFile(dir + "/palvek-" + std::to_string(size) + ".png", size, PaintIcon(size));
    }
    WriteIconFile(dir + "/palvek-maskable-" + std::to_string(kMaskableIconSize) + ".png",
                  kMaskableIconSize, PaintMaskableIcon(kMaskableIconSize));
}

void AppendLittleEndian(Bytes& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// An icon picture as Windows' icon files held them before PNG: the bitmap's header (its height
// counts the mask too), the blue, green, red and alpha bytes from the bottom row up, then the
// mask of one bit a pixel, which the alpha bytes make redundant and is left clear.
Bytes IconBitmap(const Bytes& rgba, int size) {
    constexpr uint32_t kHeaderBytes = 40;
    constexpr int kBitsPerPixel = 32;
    const int maskRowBytes = (size + 31) / 32 * 4;
    Bytes bitmap;
    AppendLittleEndian(bitmap, kHeaderBytes, 4);
    AppendLittleEndian(bitmap, static_cast<uint32_t>(size), 4);
    AppendLittleEndian(bitmap, static_cast<uint32_t>(2 * size), 4);
    AppendLittleEndian(bitmap, 1, 2);  // planes
    AppendLittleEndian(bitmap, kBitsPerPixel, 2);
    bitmap.resize(kHeaderBytes, 0);  // no compression; the sizes and colour counts unused
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            const uint8_t* pixel = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            bitmap.insert(bitmap.end(), {pixel[2], pixel[1], pixel[0], pixel[3]});
        }
    }
    bitmap.resize(bitmap.size() + static_cast<size_t>(maskRowBytes) * size, 0);
    return bitmap;
}

// The Windows program's icon file, which its resources carry: the sizes Explorer and the task
// bar ask for, the large ones as PNG.
void WriteWindowsIcon(const std::string& path) {
    constexpr int kSizes[] = {16, 32, 48, 64, 128, 256};
    constexpr int kLargestBitmap = 64;
    constexpr uint32_t kDirectoryBytes = 6;
    constexpr uint32_t kEntryBytes = 16;
    std::vector<Bytes> pictures;
    for (int size : kSizes) {
        const Bytes rgba = PaintIcon(size);
        pictures.push_back(size <= kLargestBitmap ? IconBitmap(rgba, size) : EncodePng(rgba, size));
    }
    Bytes file;
    AppendLittleEndian(file, 0, 2);
    AppendLittleEndian(file, 1, 2);  // an icon, not a cursor
    AppendLittleEndian(file, static_cast<uint32_t>(pictures.size()), 2);
    uint32_t offset = kDirectoryBytes + kEntryBytes * static_cast<uint32_t>(pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        const auto side = static_cast<uint8_t>(kSizes[i] % 256);  // 0 stands for 256
        file.insert(file.end(), {side, side, 0, 0});
        AppendLittleEndian(file, 1, 2);
        AppendLittleEndian(file, 32, 2);
        AppendLittleEndian(file, static_cast<uint32_t>(pictures[i].size()), 4);
        AppendLittleEndian(file, offset, 4);
        offset += static_cast<uint32_t>(pictures[i].size());
    }
    for (const Bytes& picture : pictures) {
        file.insert(file.end(), picture.begin(), picture.end());
    }
    WriteFile(path, file);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    void (*const paintIcons)(const std::string&) = mode == "--icons"       ? WriteIcons
                                                   : mode == "--web-icons" ? WriteWebIcons
                                                   : mode == "--ico"       ? WriteWindowsIcon
                                                                           : nullptr;
    if (argc != 2 && paintIcons == nullptr) {
        std::fprintf(stderr,
                     "usage: palvek_artwork OUTPUT_DIRECTORY\n"
                     "       palvek_artwork --icons THEME_DIRECTORY\n"
                     "       palvek_artwork --web-icons DIRECTORY\n"
                     "       palvek_artwork --ico ICON_FILE\n");
        return 64;
    }
    try {
        if (paintIcons != nullptr) {
            paintIcons(argv[2]);
            return 0;
        }
        const std::string dir = argv[1];
        WriteVgaFiles(dir);
        WriteBgiFiles(dir, Setup::Cga);
        WriteBgiFiles(dir, Setup::Ega);
        WriteGuide(dir);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "palvek_artwork: %s\n", error.what());
        return 1;
    }
    return 0;
}
