/*
 * Decodes the icon's PNG with libpng into RGBA bytes in memory and lends them to SDL as a surface
 * to set on the window. An empty pixel vector marks failure throughout: the search then tries the
 * next directory, and at the end the window is left untouched.
 */
#include "platform/window/sdl_icon.h"

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/run/game_home.h"

namespace {

namespace fs = std::filesystem;

// The size window managers show best, from the icon theme tree.
constexpr const char* kIconInTheme = "icons/hicolor/64x64/apps/palvek.png";
constexpr int kBitsPerPixel = 32;
constexpr int kBytesPerPixel = 4;

struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // red, green, blue, alpha; row after row
};

IconImage ReadPng(const fs::path& path) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return {};
    }
    // Set before the size is taken, which depends on it: 64 x 64 pixels at 4 bytes make 16384.
    image.format = PNG_FORMAT_RGBA;
    IconImage icon;
    icon.width = static_cast<int>(image.width);
    icon.height = static_cast<int>(image.height);
    icon.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, icon.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    return icon;
}

// Beside the program in the build tree, or in the installation's share directory.
IconImage LoadIcon() {
    for (const fs::path& themes : {ProgramDirectory(), InstalledShareDirectory()}) {
        // Joined to an empty path, the icon's name would be looked up in the working directory.
        if (themes.empty()) {
            continue;
        }
        IconImage icon = ReadPng(themes / kIconInTheme);
        if (!icon.rgba.empty()) {
            return icon;
        }
    }
    return {};
}

}  // namespace

void ShowWindowIcon(SDL_Window* window) {
    IconImage icon = LoadIcon();
    if (icon.rgba.empty()) {
        return;
    }
    // The surface borrows the pixels, so icon must outlive it; SDL keeps its own copy for the
    // window.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), icon.width, icon.height, kBitsPerPixel,
                                           icon.width * kBytesPerPixel, SDL_PIXELFORMAT_RGBA32);
    if (surface != nullptr) {
        SDL_SetWindowIcon(window, surface);
        SDL_FreeSurface(surface);
    }
}
