#pragma once
// Fingers on a view for tests and benchmarks: each finger is a platform touch that begins, moves and ends
// (or vanishes without a callback) and is handed to the touch input as the main view would hand it, with
// every finger still down as the event's touches.

#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "iOS/Touch.h"

#include <utility>
#include <vector>

class TouchDriver
{
public:
    explicit TouchDriver(ios::View* view) : m_View(view) {}
    ~TouchDriver()
    {
        for (auto& finger : m_Fingers)
            finger.second->release();
    }
    TouchDriver(const TouchDriver&) = delete;
    TouchDriver& operator=(const TouchDriver&) = delete;

    ios::Touch& Begin(int finger, double x, double y, double time, ios::View* view = nullptr)
    {
        ios::Touch* touch = new ios::Touch(view != nullptr ? view : m_View, ios::Point{x, y}, time);
        m_Fingers.emplace_back(finger, touch);
        Send(touch);
        return *touch;
    }
    void Move(int finger, double x, double y, double time)
    {
        ios::Touch* touch = Find(finger);
        touch->moveTo(ios::Point{x, y}, time);
        Send(touch);
    }
    void End(int finger, double time, ios::TouchPhase phase = ios::kTouchPhaseEnded)
    {
        ios::Touch* touch = Find(finger);
        touch->finish(phase, time);
        Send(touch);
        Forget(finger);
    }
    // The finger leaves without a callback; the next event no longer lists it.
    void Vanish(int finger)
    {
        Forget(finger);
        Send(nullptr);
    }
    // Several fingers move in one callback.
    void MoveAll(double dx, double dy, double time)
    {
        m_Changed.clear();
        for (auto& finger : m_Fingers)
        {
            const ios::Point at = finger.second->locationInView(nullptr);
            finger.second->moveTo(ios::Point{at.x + dx, at.y + dy}, time);
            m_Changed.push_back(finger.second);
        }
        SendChanged();
    }
    void Reserve(size_t fingers)
    {
        m_Fingers.reserve(fingers);
        m_All.reserve(fingers);
        m_Changed.reserve(fingers);
    }

private:
    ios::Touch* Find(int finger) const
    {
        for (const auto& f : m_Fingers)
            if (f.first == finger)
                return f.second;
        return nullptr;
    }
    void Forget(int finger)
    {
        for (auto it = m_Fingers.begin(); it != m_Fingers.end(); ++it)
            if (it->first == finger)
            {
                it->second->release();
                m_Fingers.erase(it);
                return;
            }
    }
    void Send(ios::Touch* touch)
    {
        m_Changed.clear();
        if (touch != nullptr)
            m_Changed.push_back(touch);
        SendChanged();
    }
    void SendChanged()
    {
        m_All.clear();
        for (const auto& f : m_Fingers)
            m_All.push_back(f.second);
        const ios::TouchSet changed{m_Changed.data(), m_Changed.size()};
        UpdateTouchesFromEvent(changed, ios::Event{ios::TouchSet{m_All.data(), m_All.size()}});
    }

    ios::View* m_View;
    std::vector<std::pair<int, ios::Touch*>> m_Fingers;
    std::vector<ios::Touch*> m_All;
    std::vector<ios::Touch*> m_Changed;
};
