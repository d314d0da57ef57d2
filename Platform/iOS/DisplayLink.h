#pragma once
// Stand-in for the display link: a timer bound to a screen's refresh. Refreshes come every 1/max seconds
// of the run loop's clock (max = the screen's maximum frames per second); the callback runs on every n-th
// refresh, n = max / preferred rate rounded (every refresh for a preferred rate of 0 or above max).
// Refreshes missed while a callback ran late are skipped, never queued.

#include <functional>

namespace ios
{
class RunLoop;
class Screen;

class DisplayLink
{
public:
    // The screen's refresh paces the link (the main screen for null).
    DisplayLink(std::function<void()> callback, const Screen* screen = nullptr);
    ~DisplayLink();
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    void addToRunLoop(RunLoop& runLoop);
    // Leaves the run loop for good.
    void invalidate();

    void setPreferredFramesPerSecond(int fps);
    int preferredFramesPerSecond() const { return m_Preferred; }
    // The rate the callback actually comes at.
    double ActualFramesPerSecond() const;
    void setPaused(bool paused);
    bool isPaused() const { return m_Paused; }
    // The refresh of the last callback, and the duration of one refresh.
    double timestamp() const { return m_Timestamp; }
    double duration() const { return 1.0 / m_MaxRate; }

    // Run loop side.
    double NextFireTime() const { return m_NextFire; }
    void Fire(double now);

private:
    double Interval() const;

    std::function<void()> m_Callback;
    RunLoop* m_RunLoop = nullptr;
    double m_MaxRate = 60.0;
    int m_Preferred = 0;
    bool m_Paused = false;
    double m_NextFire = 0.0;
    double m_Timestamp = 0.0;
};
} // namespace ios
