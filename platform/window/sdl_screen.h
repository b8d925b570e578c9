// The window that stands in for the monitor: the visible screen through its palette, scaled
// with sharp pixels and the 4:3 aspect of the PC's monitor, letterboxed in any window size.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/video.h"
#include "platform/realtime/name_picker.h"
#include "platform/realtime/sharp_scale.h"
#include "platform/run/options.h"
#include "platform/window/window_state.h"

class SdlScreen {
  public:
    // Opens the window, where the last run left it unless the options say otherwise; opened()
    // is false when no window can be had.
    SdlScreen(const PlatformOptions& options, const std::optional<WindowState>& last);
    ~SdlScreen();
    SdlScreen(const SdlScreen&) = delete;
    SdlScreen& operator=(const SdlScreen&) = delete;

    bool opened() const { return renderer_ != nullptr || onSurface_; }
    // The letter picker, when there is one, over the window's copy of the picture.
    void Present(const ScreenView& view, const NamePicker* picker);
    void ToggleFullscreen();
    // The display's refresh rate, for pacing the presents.
    int RefreshHz() const;

    // A window event: the size and place of the window while not in full screen are kept,
    // to be remembered for the next run.
    void NoteWindowEvent(const SDL_WindowEvent& event);
    // The window's size and place while not in full screen, and whether it is in full screen.
    WindowState Place() const;
    // Shows a note after the window's name in its title bar, or the name alone; in full screen
    // the note shows over the picture too, from the next Present on.
    void SetTitleNote(const std::string& note);

  private:
    void PresentOnSurface(const ScreenView& view, const NamePicker* picker);
    void Upload(const ScreenView& view, const NamePicker* picker);
    void ToArgb(const ScreenView& view, const NamePicker* picker);
    bool PrepareTextures(int width, int height);
    SDL_Rect PictureRect() const;
    SDL_Rect FitPicture(int outW, int outH) const;
    bool EnsurePrescaled(int width, int height);

    bool Fullscreen() const;

    SDL_Window* window_ = nullptr;
    WindowState windowed_;  // the window's place while not in full screen
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* source_ = nullptr;
    SDL_Texture* prescaled_ = nullptr;
    int sourceWidth_ = 0;
    int sourceHeight_ = 0;
    int prescaledWidth_ = 0;
    int prescaledHeight_ = 0;
    int pictureHeight_ = 0;  // 240 with the aspect correction, 200 without, in 320-wide units
    std::vector<uint32_t> argb_;
    std::string note_;
    // Without a graphics processor, the processor scales straight into the window.
    bool onSurface_ = false;
    SharpScaler scaler_;
};
