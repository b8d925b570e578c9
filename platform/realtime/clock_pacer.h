// The wall clock kept in step with the game clock, by the rules every backend that shows the
// game in real time follows (the desktop window, the browser page): a wait ends when the wall
// clock, measured from a start mark, reaches the game clock; a stall moves the mark instead of
// letting the game race; runs of 1 ms steps are caught up with in batches.
#pragma once
#include <chrono>
#include <cstdint>

class ClockPacer {
  public:
    using Clock = std::chrono::steady_clock;

    explicit ClockPacer(Clock::time_point start) : mark_(start) {}

    struct Wait {
        Clock::time_point due;     // where the wall clock reaches the game clock
        Clock::time_point target;  // where the wait may end: a batch's end, for a 1 ms step
    };
    // The game clock has moved forward to ms, at wall-clock time now.
    Wait Start(uint64_t ms, Clock::time_point now);
    // Something a player notices happened (a key, a new picture, a sound): the batches of
    // 1 ms steps stay short for a while.
    void NoteActivity(Clock::time_point now) { lastActivity_ = now; }
    // Keys arrived during the wait: they enter the buffer once this step is over, so the wait
    // ends when the wall clock reaches the game clock rather than at the batch's end. When that
    // moment has passed, the game goes on level with the wall clock from here instead of racing
    // through the rest of the batch. True when the wait is over.
    bool EndForKeys(Wait& wait, Clock::time_point now) {
        wait.target = wait.due;
        if (now < wait.due) {
            return false;
        }
        MoveMark(now - wait.due);
        return true;
    }
    // A wait ended late: the game goes on level with the wall clock from here.
    void MoveMark(Clock::duration late) { mark_ += late; }
    // The wall-clock time at which the game clock reads ms.
    Clock::time_point TimeOf(uint64_t ms) const { return mark_ + std::chrono::milliseconds(ms); }

  private:
    Clock::time_point mark_;
    Clock::time_point lastActivity_;
    uint64_t previousMs_ = 0;
};
