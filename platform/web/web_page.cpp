#include "platform/web/web_page.h"

#include <emscripten.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/machine/clock.h"
#include "platform/realtime/controller_table.h"
#include "platform/realtime/screen_pixels.h"
#include "platform/realtime/sharp_scale.h"
#include "platform/run/cp437.h"
#include "platform/run/record.h"
#include "platform/run/session.h"

namespace {

// clang-format off
EM_JS(void, ShowRgba, (const uint8_t* rgba, int width, int height), {
    Module.palvekShow(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
// The size in device pixels the page has room for: width in the low 16 bits, height above.
EM_JS(int, PictureRoom, (), {
    const size = Module.palvekPictureSize();
    return size.width | (size.height << 16);
});
EM_JS(void, OfferRgba, (const uint8_t* rgba, int width, int height, const char* name), {
    Module.palvekOfferPicture(HEAPU8.slice(rgba, rgba + width * height * 4), width, height,
                              UTF8ToString(name));
});
EM_JS(void, StartSound, (), { Module.palvekStartSound(); });
EM_JS(void, ToggleFullscreen, (), { Module.palvekToggleFullscreen(); });
EM_JS(void, ProgramEnded, (), { Module.palvekEnded(); });
// clang-format on

constexpr int kRoomBits = 16;
constexpr int kRoomMask = (1 << kRoomBits) - 1;

std::vector<uint8_t>& Rgba(const ScreenView& view) {
    static std::vector<uint8_t> rgba;
    rgba.resize(static_cast<size_t>(view.width) * view.height * 4);
    ScreenToRgbaBytes(view, rgba.data());
    return rgba;
}

// The picture last shown, in the canvas's bytes (red, green, blue, alpha), kept so that a
// page that changes its size can draw it again.
struct ShownPicture {
    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
};
ShownPicture gShown;
SharpScaler gScaler;
std::vector<uint32_t> gScaled;

// The screen with the picker drawn over the page's copy of it, never into the game's screen.
void ComposeShown(const ScreenView& view, const NamePicker* picker) {
    static std::vector<uint32_t> argb;
    const size_t count = static_cast<size_t>(view.width) * view.height;
    gShown.width = view.width;
    gShown.height = view.height;
    gShown.rgba.resize(4 * count);
    if (picker == nullptr) {
        ScreenToRgbaBytes(view, gShown.rgba.data());
        return;
    }
    argb.resize(count);
    ScreenToArgb(view, argb.data());
    DrawNamePicker(*picker, argb.data(), view.width, view.height);
    ArgbToRgbaBytes(argb.data(), count, gShown.rgba.data());
}

// The shown picture at the size the page has room for, each pixel the average of the area it
// covers, as the window scales it. Read as 32-bit words the canvas's bytes are channels just
// as ARGB ones are, and the scaler blends every channel alike.
void DrawShown() {
    if (gShown.rgba.empty()) {
        return;
    }
    const int room = PictureRoom();
    const int width = room & kRoomMask;
    const int height = room >> kRoomBits;
    if (width <= 0 || height <= 0) {
        return;
    }
    const ArgbImage from{reinterpret_cast<const uint32_t*>(gShown.rgba.data()), gShown.width,
                         gShown.height, gShown.width};
    gScaled.resize(static_cast<size_t>(width) * height);
    gScaler.Scale(from, gScaled.data(), width, width, height);
    ShowRgba(reinterpret_cast<const uint8_t*>(gScaled.data()), width, height);
}

// The visible screen as the bytes a digest is taken of: "WIDTH HEIGHT COLOURS\n", the
// palette as red, green and blue bytes, then the colour number of every pixel.
std::vector<uint8_t> gScreenBytes;
std::string gRecordText;
std::string gGuideText;

constexpr char kGuideFile[] = "/data/PALVEK.DOC";

}  // namespace

void PageShowScreen(const ScreenView& view, const NamePicker* picker) {
    if (view.pixels != nullptr) {
        ComposeShown(view, picker);
        DrawShown();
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

// The page is hidden or left, which may be the last it is told: the game's completed results
// are saved now, as a closed window saves them, for the page to store.
EMSCRIPTEN_KEEPALIVE void palvek_keep_results() {
    KeepResultsNow();
}

// For a key script's run, which shows nothing while it plays: the screen it ended on.
EMSCRIPTEN_KEEPALIVE void palvek_show_screen() {
    PageShowScreen(VisibleScreen());
}

// The page has changed its size: the screen is drawn again at the new one.
EMSCRIPTEN_KEEPALIVE void palvek_redraw() {
    DrawShown();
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

// The record of the run so far, which the page keeps so that a closed tab loses no game.
EMSCRIPTEN_KEEPALIVE const char* palvek_record() {
    gRecordText = RecordText();
    return gRecordText.c_str();
}

// The guide as UTF-8 text with the line ends of today's systems, as the installed PALVEK.txt.
EMSCRIPTEN_KEEPALIVE const char* palvek_guide_utf8() {
    std::ifstream in(kGuideFile, std::ios::binary);
    const std::string guide{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    gGuideText.clear();
    for (const char byte : guide) {
        if (byte != '\r') {
            gGuideText += EncodeUtf8(Cp437ToUnicode(static_cast<uint8_t>(byte)));
        }
    }
    return gGuideText.c_str();
}

// Where the game stands: the game clock in milliseconds, exact in a JavaScript number.
EMSCRIPTEN_KEEPALIVE double palvek_game_clock() {
    return static_cast<double>(GameClockMs());
}
}
