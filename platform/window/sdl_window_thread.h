// The window's own thread: it owns everything of SDL (window, events, sound device) so that
// presenting a picture, however slow the renderer, never holds up the game's waits. The game
// thread hands it pictures and takes the input it collected.
#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/machine/keyboard.h"
#include "platform/machine/video.h"
#include "platform/realtime/screen_pixels.h"
#include "platform/run/options.h"
#include "platform/window/sdl_audio.h"

// What the window collected since the game last asked.
struct WindowInput {
    std::vector<Keystroke> keys;
    int screenshots = 0;
    bool closed = false;
};

class SdlWindowThread {
  public:
    using Clock = std::chrono::steady_clock;

    SdlWindowThread() = default;
    ~SdlWindowThread();
    SdlWindowThread(const SdlWindowThread&) = delete;
    SdlWindowThread& operator=(const SdlWindowThread&) = delete;

    // Starts the thread and waits until it has opened the window; false when it could not.
    bool Start(const PlatformOptions& options);
    void Stop();

    // Called from the game thread.
    void Show(const ScreenFrame& frame);
    WindowInput TakeInput();
    // Sleeps until the time comes or the window has input for the game, whichever is first.
    void WaitForInput(Clock::time_point until);
    void Speaker(Clock::time_point due, int32_t hz);
    // Shows a note (a screenshot's file name) in the window's title for two seconds.
    void NoteInTitle(const std::string& note);

    // Called when the display connection is gone: the window counts as closed. On the window's
    // thread, which then waits inside Xlib, Stop leaves it, never to come back, to the end of
    // the process.
    void DisplayLost();

  private:
    class Window;
    void Run(const PlatformOptions& options);
    void WakeWindow();
    // The window counts as closed; the game sees it at its next look or wait.
    void NoteClosed(bool displayLost);

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable inputArrived_;
    // The thread has left SDL (finished_), or waits in Xlib for the end of the process.
    std::condition_variable ended_;
    bool finished_ = false;
    bool stuckInXlib_ = false;
    std::thread::id windowThread_;
    bool started_ = false;
    bool opened_ = false;
    bool stopping_ = false;
    bool displayLost_ = false;
    bool framePending_ = false;
    ScreenFrame pending_;
    std::optional<std::string> titleNote_;
    WindowInput input_;
    // Set with input_ filled, so that looking for input costs no lock while there is none.
    std::atomic<bool> inputWaiting_{false};
    std::unique_ptr<SdlSpeaker> speaker_;
    // A controller is connected (the window's thread keeps it), and a landing is to be felt.
    std::atomic<bool> controllersConnected_{false};
    std::atomic<bool> rumbleWanted_{false};
    Clock::time_point lastRumble_;  // the game thread's
    Clock::duration refresh_ = std::chrono::milliseconds(16);
    uint32_t wakeEvent_ = 0;
};
