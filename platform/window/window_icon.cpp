/*
 * Looks for the icon under two directories in turn and returns the first that decodes to RGBA
 * pixels, or an empty image when neither does.
 */
#include "platform/window/window_icon.h"

#include <png.h>

#include <filesystem>

#include "platform/run/game_home.h"

namespace {

namespace fs = std::filesystem;

// The size window managers show best, from the icon theme tree.
constexpr const char* kIconInTheme = "icons/hicolor/64x64/apps/palvek.png";

IconImage ReadPng(const fs::path& path) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return {};
    }
    image.format = PNG_FORMAT_RGBA;
    IconImage icon;
    icon.width = static_cast<int>(image.width);
    icon.height = static_cast<int>(image.height);
    // The size follows from the format set above, so that must come first: 64 by 64 pixels give 64
    // * 64 * 4 = 16384 bytes.
    icon.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, icon.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    return icon;
}

}  // namespace

IconImage LoadWindowIcon() {
    for (const fs::path& themes : {ProgramDirectory(), InstalledShareDirectory()}) {
        // An empty directory would leave a relative path, looked up from wherever the program was
        // started.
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
