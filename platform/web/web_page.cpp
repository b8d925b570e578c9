#include "platform/web/web_page.h"

#include <emscripten.h>

#include <string>
#include <vector>

#include "platform/realtime/controller_table.h"
#include "platform/realtime/screen_pixels.h"

namespace {

// clang-format off
EM_JS(void, ShowRgba, (const uint8_t* rgba, int width, int height), {
    Module.palvekShow(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(void, OfferRgba, (const uint8_t* rgba, int width, int height, const char* name), {
    Module.palvekOfferPicture(HEAPU8.slice(rgba, rgba + width * height * 4), width, height,
                              UTF8ToString(name));
});
EM_JS(void, StartSound, (), { Module.palvekStartSound(); });
EM_JS(void, ToggleFullscreen, (), { Module.palvekToggleFullscreen(); });
EM_JS(void, ProgramEnded, (), { Module.palvekEnded(); });
// clang-format on

std::vector<uint8_t>& Rgba(const ScreenView& view) {
    static std::vector<uint8_t> rgba;
    rgba.resize(static_cast<size_t>(view.width) * view.height * 4);
    ScreenToRgbaBytes(view, rgba.data());
    return rgba;
}

// The visible screen as the bytes a digest is taken of: "WIDTH HEIGHT COLOURS\n", the
// palette as red, green and blue bytes, then the colour number of every pixel.
std::vector<uint8_t> gScreenBytes;

// The picture with the picker drawn over the page's copy of it, never into the game's screen.
std::vector<uint8_t>& RgbaWithPicker(const ScreenView& view, const NamePicker& picker) {
    static std::vector<uint32_t> argb;
    static std::vector<uint8_t> rgba;
    const size_t count = static_cast<size_t>(view.width) * view.height;
    argb.resize(count);
    rgba.resize(4 * count);
    ScreenToArgb(view, argb.data());
    DrawNamePicker(picker, argb.data(), view.width, view.height);
    ArgbToRgbaBytes(argb.data(), count, rgba.data());
    return rgba;
}

}  // namespace

void PageShowScreen(const ScreenView& view, const NamePicker* picker) {
    if (view.pixels != nullptr) {
        ShowRgba((picker != nullptr ? RgbaWithPicker(view, *picker) : Rgba(view)).data(),
                 view.width, view.height);
    }
}

void PageStartSound() {
    StartSound();
}

void PageToggleFullscreen() {
    ToggleFullscreen();
}

void PageOfferPicture(const ScreenView& view, const char* name) {
    if (view.pixels != nullptr) {
        OfferRgba(Rgba(view).data(), view.width, view.height, name);
    }
}

void PageProgramEnded() {
    ProgramEnded();
}

extern "C" {

// For a key script's run, which shows nothing while it plays: the screen it ended on.
EMSCRIPTEN_KEEPALIVE void palvek_show_screen() {
    PageShowScreen(VisibleScreen());
}

// For the page's test runs: the screen the program ended on, as the bytes described above.
EMSCRIPTEN_KEEPALIVE const uint8_t* palvek_screen_bytes() {
    const ScreenView view = VisibleScreen();
    const std::string header = std::to_string(view.width) + ' ' + std::to_string(view.height) +
                               ' ' + std::to_string(view.paletteSize) + '\n';
    gScreenBytes.assign(header.begin(), header.end());
    for (int i = 0; i < view.paletteSize; ++i) {
        const uint32_t rgb = view.rgb[i];
        gScreenBytes.push_back(static_cast<uint8_t>(rgb >> 16));
        gScreenBytes.push_back(static_cast<uint8_t>(rgb >> 8));
        gScreenBytes.push_back(static_cast<uint8_t>(rgb));
    }
    if (view.pixels != nullptr) {
        gScreenBytes.insert(gScreenBytes.end(), view.pixels,
                            view.pixels + static_cast<size_t>(view.width) * view.height);
    }
    return gScreenBytes.data();
}

EMSCRIPTEN_KEEPALIVE int palvek_screen_size() {
    return static_cast<int>(gScreenBytes.size());
}

// For the page, which shows the controller's table: the default one, as its file writes it.
EMSCRIPTEN_KEEPALIVE const char* palvek_controller_table() {
    static const std::string table(kDefaultControllerTable);
    return table.c_str();
}
}
