/*
 * Computes when a display callback is due and runs it when the run loop calls Fire. The next fire
 * time moves in whole intervals, so late or paused links stay in step with the refreshes they
 * started on. The link registers itself with the run loop by pointer and takes itself out in
 * invalidate, at the latest on destruction.
 */
#include "Platform/iOS/DisplayLink.h"

#include "Platform/iOS/RunLoop.h"
#include "Platform/iOS/Screen.h"

#include <cmath>

namespace ios
{
DisplayLink::DisplayLink(std::function<void()> callback, const Screen* screen) : m_Callback(std::move(callback))
{
    if (screen == nullptr)
        screen = Screen::mainScreen();
    if (screen != nullptr && screen->maximumFramesPerSecond() > 0)
        m_MaxRate = screen->maximumFramesPerSecond();
}

DisplayLink::~DisplayLink()
{
    invalidate();
}

void DisplayLink::addToRunLoop(RunLoop& runLoop)
{
    m_RunLoop = &runLoop;
    m_NextFire = runLoop.Now() + Interval();
    runLoop.AddDisplayLink(this);
}

void DisplayLink::invalidate()
{
    if (m_RunLoop != nullptr)
        m_RunLoop->RemoveDisplayLink(this);
    m_RunLoop = nullptr;
}

double DisplayLink::Interval() const
{
    const double refresh = 1.0 / m_MaxRate;
    if (m_Preferred <= 0 || m_Preferred >= m_MaxRate)
        return refresh;
    // At a maximum of 60, a preferred 25 gives 60 / 25 = 2.4, rounded to 2, so the callback comes
    // at 30 a second.
    return refresh * std::max(1.0, std::round(m_MaxRate / m_Preferred));
}

double DisplayLink::ActualFramesPerSecond() const
{
    return 1.0 / Interval();
}

void DisplayLink::setPreferredFramesPerSecond(int fps)
{
    const double before = Interval();
    m_Preferred = fps;
    // The next callback keeps its refresh when the rate grows; a slower rate waits its longer interval.
    if (m_RunLoop != nullptr)
        m_NextFire += Interval() - before;
}

void DisplayLink::setPaused(bool paused)
{
    if (m_Paused && !paused && m_RunLoop != nullptr && m_NextFire < m_RunLoop->Now())
    {
        // The refreshes that went by while paused are not made up for.
        const double interval = Interval();
        // With interval 0.1, a next fire of 1.0 and now 1.25, ceil(2.5) = 3 intervals lead to 1.3.
        m_NextFire += interval * std::ceil((m_RunLoop->Now() - m_NextFire) / interval);
    }
    m_Paused = paused;
}

void DisplayLink::Fire(double now)
{
    m_Timestamp = m_NextFire;
    const double interval = Interval();
    m_NextFire += interval;
    // The small addend moves a time that equals now one interval on, where ceil(0) would leave it
    // due again.
    if (m_NextFire <= now)
        m_NextFire += interval * std::ceil((now - m_NextFire) / interval + 1e-9);
    if (m_Callback)
        m_Callback();
}
} // namespace ios
