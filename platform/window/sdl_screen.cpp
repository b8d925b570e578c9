#include "platform/window/sdl_screen.h"

#include "platform/realtime/argb_canvas.h"
#include "platform/realtime/screen_pixels.h"
#include "platform/window/sdl_icon.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int kPictureWidth = 320;
constexpr int kSquarePixelHeight = 200;
constexpr int kMonitorAspectHeight = 240;  // 4:3: each 320x200 pixel 1.2 times as tall as wide
// Room left on the desktop for the window's title bar and frame.
constexpr int kDecorationAllowance = 64;
constexpr int kDefaultRefreshHz = 60;

constexpr const char* kWindowName = "PALVEK";

// A note over the picture: its place in the top left corner, in the game's 320 x 200
// coordinates, and the colours of the letter picker's panel.
constexpr int kNoteInset = 4;
constexpr int kNotePad = 3;
constexpr uint32_t kNotePanelColour = 0xFF102040;
constexpr uint32_t kNoteFrameColour = 0xFFD0D0D0;
constexpr uint32_t kNoteTextColour = 0xFFF0F0F0;

void DrawNote(const std::string& note, uint32_t* argb, int width, int height) {
    const ArgbCanvas canvas = ArgbCanvas::Over(argb, width, height);
    const int w = CanvasTextWidth(note) + 2 * kNotePad;
    const int h = kCanvasGlyphSize + 2 * kNotePad;
    canvas.Fill(kNoteInset, kNoteInset, w, h, kNotePanelColour);
    canvas.Frame(kNoteInset, kNoteInset, w, h, kNoteFrameColour);
    canvas.Text(kNoteInset + kNotePad, kNoteInset + kNotePad, note, kNoteTextColour);
}

// The largest whole scale at which the window fits the desktop.
int FittingScale(int pictureHeight) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        return 1;
    }
    const int across = usable.w / kPictureWidth;
    const int down = (usable.h - kDecorationAllowance) / pictureHeight;
    return std::max(1, std::min(across, down));
}

// True when the rectangle's top left corner lies on one of the displays.
bool OnADisplay(int x, int y) {
    const SDL_Point corner{x, y};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&corner, &bounds)) {
            return true;
        }
    }
    return false;
}

// True when a window of that size fits within the desktop: the rectangle around its displays.
bool FitsTheDesktop(int width, int height) {
    SDL_Rect desktop{0, 0, 0, 0};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0) {
            SDL_UnionRect(&desktop, &bounds, &desktop);
        }
    }
    return width <= desktop.w && height <= desktop.h;
}

// The window's size and place when nothing is remembered: centred, at the command line's scale,
// never larger than fits the desktop.
WindowState DefaultState(const PlatformOptions& options, int pictureHeight) {
    const int fitting = FittingScale(pictureHeight);
    const int scale = options.scale > 0 ? std::min(options.scale, fitting) : fitting;
    return {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kPictureWidth * scale,
            pictureHeight * scale, options.fullscreen};
}

// The window's place: as the last run left it unless the command line says otherwise. A size
// larger than any display (the desktop changed, or the file was not ours) is forgotten.
WindowState StartingState(const PlatformOptions& options, const std::optional<WindowState>& last,
                          int pictureHeight) {
    WindowState state = DefaultState(options, pictureHeight);
    if (!last) {
        return state;
    }
    if (options.scale == 0 && FitsTheDesktop(last->width, last->height)) {
        state.width = std::max(last->width, kPictureWidth);
        state.height = std::max(last->height, kMonitorAspectHeight);
    }
    if (OnADisplay(last->x, last->y)) {
        state.x = last->x;
        state.y = last->y;
    }
    state.fullscreen = options.fullscreen || last->fullscreen;
    return state;
}

// True when SDL's renderer draws with the processor: its own software renderer, or OpenGL
// without a graphics processor (Mesa's llvmpipe and softpipe). The processor then does better
// scaling once straight into the window than running a graphics pipeline on itself.
bool RendersInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) {
        return false;
    }
    const std::string name = info.name;
    if (name == "software") {
        return true;
    }
    if (!name.starts_with("opengl")) {
        return false;
    }
    constexpr unsigned kGlRenderer = 0x1F01;
    using GetString = const unsigned char* (*)(unsigned);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* gl = getString != nullptr ? getString(kGlRenderer) : nullptr;
    if (gl == nullptr) {
        return false;
    }
    const std::string device = reinterpret_cast<const char*>(gl);
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
        if (device.find(software) != std::string::npos) {
            return true;
        }
    }
    return false;
}

SDL_Window* CreateWindow(const WindowState& state) {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (state.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    return SDL_CreateWindow(kWindowName, state.x, state.y, state.width, state.height, flags);
}

SDL_Renderer* MakeRenderer(SDL_Window* window) {
    // No vsync: presenting must never hold up the game's short waits.
    if (SDL_Renderer* r =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE)) {
        return r;
    }
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

SdlScreen::SdlScreen(const PlatformOptions& options, const std::optional<WindowState>& last)
    : pictureHeight_(options.aspectCorrection ? kMonitorAspectHeight : kSquarePixelHeight) {
    WindowState start = StartingState(options, last, pictureHeight_);
    window_ = CreateWindow(start);
    if (window_ == nullptr) {
        // Whatever was remembered, the window the command line asks for may still open.
        start = DefaultState(options, pictureHeight_);
        window_ = CreateWindow(start);
    }
    if (window_ == nullptr) {
        return;
    }
    windowed_ = start;
    if (start.fullscreen) {
        // Where the window will stand when full screen is left.
        SDL_Rect bounds;
        if (start.x == SDL_WINDOWPOS_CENTERED && SDL_GetDisplayBounds(0, &bounds) == 0) {
            windowed_.x = bounds.x + (bounds.w - start.width) / 2;
            windowed_.y = bounds.y + (bounds.h - start.height) / 2;
        }
    } else {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    }
    SDL_SetWindowMinimumSize(window_, kPictureWidth, kMonitorAspectHeight);
    ShowWindowIcon(window_);
    renderer_ = MakeRenderer(window_);
    if (renderer_ != nullptr && RendersInSoftware(renderer_)) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        // The window's own memory (shared with the X server), not a texture of a renderer.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        onSurface_ = SDL_GetWindowSurface(window_) != nullptr;
        if (!onSurface_) {
            // Not every video driver has such memory (Wayland has not): the renderer it is.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, nullptr);
            renderer_ = MakeRenderer(window_);
        }
    }
}

bool SdlScreen::Fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlScreen::NoteWindowEvent(const SDL_WindowEvent& event) {
    if (Fullscreen()) {
        return;
    }
    if (event.event == SDL_WINDOWEVENT_MOVED) {
        // The place is reported with the window manager's frame but asked for without it.
        int top = 0;
        int left = 0;
        SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr);
        windowed_.x = event.data1 - left;
        windowed_.y = event.data2 - top;
    } else if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        // Not every window manager keeps to the smallest size the window asks for.
        if (event.data1 < kPictureWidth || event.data2 < kMonitorAspectHeight) {
            SDL_SetWindowSize(window_, std::max(event.data1, kPictureWidth),
                              std::max(event.data2, kMonitorAspectHeight));
            return;
        }
        windowed_.width = event.data1;
        windowed_.height = event.data2;
    }
}

void SdlScreen::SetTitleNote(const std::string& note) {
    const std::string title = note.empty() ? kWindowName : std::string(kWindowName) + " - " + note;
    SDL_SetWindowTitle(window_, title.c_str());
    note_ = note;
}

// The picture's pixels as the window shows them: the game's screen, the picker over it, and in
// full screen, where no title bar shows, the note.
void SdlScreen::ToArgb(const ScreenView& view, const NamePicker* picker) {
    argb_.resize(static_cast<size_t>(view.width) * view.height);
    ScreenToArgb(view, argb_.data());
    if (picker != nullptr) {
        DrawNamePicker(*picker, argb_.data(), view.width, view.height);
    }
    if (!note_.empty() && Fullscreen()) {
        DrawNote(note_, argb_.data(), view.width, view.height);
    }
}

void SdlScreen::PresentOnSurface(const ScreenView& view, const NamePicker* picker) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) {
        return;
    }
    const bool argb = surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0xFF0000 &&
                      surface->format->Gmask == 0xFF00 && surface->format->Bmask == 0xFF;
    const SDL_Rect target = FitPicture(surface->w, surface->h);
    if (view.pixels == nullptr || !argb) {
        SDL_FillRect(surface, nullptr, 0);
    } else {
        // Only the bars beside the picture: the picture covers the rest.
        const SDL_Rect bars[] = {
            {0, 0, surface->w, target.y},
            {0, target.y + target.h, surface->w, surface->h - target.y - target.h},
            {0, target.y, target.x, target.h},
            {target.x + target.w, target.y, surface->w - target.x - target.w, target.h},
        };
        SDL_FillRects(surface, bars, 4, 0);
    }
    if (SDL_LockSurface(surface) != 0) {
        return;
    }
    if (view.pixels != nullptr && argb) {
        ToArgb(view, picker);
        const int pitch = surface->pitch / 4;
        uint32_t* origin = static_cast<uint32_t*>(surface->pixels) +
                           static_cast<size_t>(target.y) * pitch + target.x;
        scaler_.Scale({argb_.data(), view.width, view.height, view.width}, origin, pitch, target.w,
                      target.h);
    }
    SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window_);
}

WindowState SdlScreen::Place() const {
    WindowState place = windowed_;
    place.fullscreen = Fullscreen();
    return place;
}

SdlScreen::~SdlScreen() {
    if (prescaled_ != nullptr) {
        SDL_DestroyTexture(prescaled_);
    }
    if (source_ != nullptr) {
        SDL_DestroyTexture(source_);
    }
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
}

int SdlScreen::RefreshHz() const {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        return mode.refresh_rate;
    }
    return kDefaultRefreshHz;
}

bool SdlScreen::PrepareTextures(int width, int height) {
    if (source_ != nullptr && width == sourceWidth_ && height == sourceHeight_) {
        return true;
    }
    if (source_ != nullptr) {
        SDL_DestroyTexture(source_);
    }
    source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                width, height);
    if (source_ == nullptr) {
        return false;
    }
    SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
    sourceWidth_ = width;
    sourceHeight_ = height;
    return true;
}

void SdlScreen::Upload(const ScreenView& view, const NamePicker* picker) {
    if (view.pixels == nullptr) {
        return;
    }
    if (!PrepareTextures(view.width, view.height)) {
        return;
    }
    ToArgb(view, picker);
    SDL_UpdateTexture(source_, nullptr, argb_.data(),
                      view.width * static_cast<int>(sizeof(uint32_t)));
}

// The largest rectangle of the monitor's shape that fits the window, centred in it.
SDL_Rect SdlScreen::PictureRect() const {
    int outW = 0;
    int outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    return FitPicture(outW, outH);
}

SDL_Rect SdlScreen::FitPicture(int outW, int outH) const {
    const double fit = std::min(static_cast<double>(outW) / kPictureWidth,
                                static_cast<double>(outH) / pictureHeight_);
    const int w = std::max(1, static_cast<int>(std::lround(kPictureWidth * fit)));
    const int h = std::max(1, static_cast<int>(std::lround(pictureHeight_ * fit)));
    return SDL_Rect{(outW - w) / 2, (outH - h) / 2, w, h};
}

// The picture blown up by whole pixels to at least the final size; the final, smooth step
// then only shrinks it a little, so every row of the screen keeps the same height.
bool SdlScreen::EnsurePrescaled(int width, int height) {
    if (prescaled_ != nullptr && width == prescaledWidth_ && height == prescaledHeight_) {
        return true;
    }
    if (prescaled_ != nullptr) {
        SDL_DestroyTexture(prescaled_);
    }
    prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   width, height);
    if (prescaled_ == nullptr) {
        return false;
    }
    SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
    prescaledWidth_ = width;
    prescaledHeight_ = height;
    return true;
}

void SdlScreen::Present(const ScreenView& view, const NamePicker* picker) {
    if (onSurface_) {
        PresentOnSurface(view, picker);
        return;
    }
    Upload(view, picker);
    const SDL_Rect target = PictureRect();
    SDL_Texture* picture = source_;
    if (view.pixels != nullptr && source_ != nullptr) {
        const int kx = std::max(1, (target.w + sourceWidth_ - 1) / sourceWidth_);
        const int ky = std::max(1, (target.h + sourceHeight_ - 1) / sourceHeight_);
        if (SDL_RenderTargetSupported(renderer_) &&
            EnsurePrescaled(sourceWidth_ * kx, sourceHeight_ * ky)) {
            SDL_SetRenderTarget(renderer_, prescaled_);
            SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            picture = prescaled_;
        }
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_);
    if (view.pixels != nullptr && picture != nullptr) {
        SDL_RenderCopy(renderer_, picture, nullptr, &target);
    }
    SDL_RenderPresent(renderer_);
}

void SdlScreen::ToggleFullscreen() {
    SDL_SetWindowFullscreen(window_, Fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}
