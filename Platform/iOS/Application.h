#pragma once
// Stand-in for the platform's application object, as far as the engine switches it: the idle timer that
// lets the screen dim and lock when nobody touches it. Headless: the switch is only remembered.

namespace ios
{
class Application
{
public:
    static Application& Shared();

    bool IsIdleTimerDisabled() const { return m_IdleTimerDisabled; }
    void SetIdleTimerDisabled(bool disabled) { m_IdleTimerDisabled = disabled; }

private:
    bool m_IdleTimerDisabled = false;
};
} // namespace ios
