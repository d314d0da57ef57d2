#pragma once
// Stand-in for the platform's button: a view with a title per control state and targets per control
// event. Headless: a tap is sendActionsForControlEvents from a host or a test. Main thread only.

#include "Platform/iOS/View.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ios
{
enum ControlEvent : unsigned
{
    kControlEventTouchDown = 1u << 0,
    kControlEventTouchUpInside = 1u << 6,
};

enum ControlState : unsigned
{
    kControlStateNormal = 0,
    kControlStateHighlighted = 1u << 0,
};

class Button : public View
{
public:
    enum Type
    {
        kTypeCustom = 0,
        kTypeSystem = 1,
    };
    typedef std::function<void(Button* sender)> Action;

    Button(Type type, const Rect& frame) : View(frame), m_Type(type) {}
    Type buttonType() const { return m_Type; }

    void setTitle(const std::string& title, unsigned state) { m_Titles[state] = title; }
    // The normal state's title stands in for a state without one.
    std::string titleForState(unsigned state) const;

    void addTarget(Action action, unsigned events) { m_Targets.push_back({std::move(action), events}); }
    // Runs the actions of every target registered for any of `events`, in the order added.
    void sendActionsForControlEvents(unsigned events);

private:
    struct Target
    {
        Action action;
        unsigned events;
    };
    Type m_Type;
    std::map<unsigned, std::string> m_Titles;
    std::vector<Target> m_Targets;
};
} // namespace ios
