#include "platform/run/screenshot.h"

#include <png.h>

#include <vector>

#include "platform/machine/memory.h"
#include "platform/run/output_file.h"

namespace {

constexpr int kFastDeflate = 1;

// libpng's messages stay quiet: its only failure here is memory running out, which the
// program reports itself.
void IgnoreWarning(png_structp, png_const_charp) {}

[[noreturn]] void GiveUp(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void AppendToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

// libpng reports its failures with longjmp: nothing in this frame needs destroying.
bool WritePng(png_structp png, png_infop info, const ScreenView& view, png_colorp palette,
              png_bytepp rows, std::string* out) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, out, AppendToString, nullptr);
    png_set_IHDR(png, info, view.width, view.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, view.paletteSize);
    png_set_rows(png, info, rows);
    // The fastest level: a screen of large single-colour areas packs nearly as small, in a
    // fifth of the time of the default.
    png_set_compression_level(png, kFastDeflate);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

// The view as PNG bytes; empty when libpng gives up (it runs out of memory).
std::string EncodePng(const ScreenView& view) {
    std::string bytes;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, GiveUp, IgnoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return bytes;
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
    if (!WritePng(png, info, view, palette.data(), rows.data(), &bytes)) {
        bytes.clear();
    }
    png_destroy_write_struct(&png, &info);
    return bytes;
}

}  // namespace

bool WriteScreenshot(const std::string& path, const ScreenView& view) {
    if (view.pixels == nullptr) {
        return false;
    }
    const std::string png = EncodePng(view);
    if (png.empty()) {
        NoMemoryLeft();
    }
    return WriteOutput("screenshot", path, png);
}
