#pragma once
// Stand-in for the platform's application object, as far as the engine uses it: the idle timer that lets
// the screen dim and lock when nobody touches it, and the URLs handed over to be opened. Headless: the
// switch is only remembered and each URL is recorded in order; no URL reaches a browser or a shell.

#include <string>
#include <vector>

namespace ios
{
class Application
{
public:
    static Application& Shared();

    bool IsIdleTimerDisabled() const { return m_IdleTimerDisabled; }
    void SetIdleTimerDisabled(bool disabled) { m_IdleTimerDisabled = disabled; }

    // Opening is the system's job; here the request is kept for whoever asks.
    void OpenURL(const std::string& url) { m_OpenedURLs.push_back(url); }
    const std::vector<std::string>& OpenedURLs() const { return m_OpenedURLs; }
    void ClearOpenedURLs() { m_OpenedURLs.clear(); }

private:
    bool m_IdleTimerDisabled = false;
    std::vector<std::string> m_OpenedURLs;
};
} // namespace ios
