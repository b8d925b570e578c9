#include "platform/run/screenshot.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kFastDeflate = 1;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

bool WriteScreenshot(const std::string& path, const ScreenView& view) {
    if (view.pixels == nullptr) {
        return false;
    }
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_color> palette(view.paletteSize);
    for (int i = 0; i < view.paletteSize; ++i) {
        palette[i] = {static_cast<png_byte>(view.rgb[i] >> 16),
                      static_cast<png_byte>(view.rgb[i] >> 8), static_cast<png_byte>(view.rgb[i])};
    }
    std::vector<png_bytep> rows(view.height);
    for (int y = 0; y < view.height; ++y) {
        rows[y] = const_cast<png_bytep>(view.pixels + y * view.width);
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, view.width, view.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette.data(), view.paletteSize);
    png_set_rows(png, info, rows.data());
    // The fastest level: a screen of large single-colour areas packs nearly as small, in a
    // fifth of the time of the default.
    png_set_compression_level(png, kFastDeflate);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
