#include "Platform/iOS/Button.h"

namespace ios
{
std::string Button::titleForState(unsigned state) const
{
    auto it = m_Titles.find(state);
    if (it == m_Titles.end())
        it = m_Titles.find(kControlStateNormal);
    return it != m_Titles.end() ? it->second : std::string();
}

void Button::sendActionsForControlEvents(unsigned events)
{
    // A target may remove the button; the actions are copied first.
    const std::vector<Target> targets = m_Targets;
    for (const Target& target : targets)
        if ((target.events & events) != 0 && target.action)
            target.action(this);
}
} // namespace ios
