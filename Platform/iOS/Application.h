#pragma once
// Stand-in for the platform's application object, as far as the engine uses it: the idle timer that lets
// the screen dim and lock when nobody touches it, the status bar, and the URLs handed over to be opened.
// Headless: the switches are only remembered and each URL is recorded in order. With the host window open
// an http, https or mailto URL also goes to the desktop's opener, "xdg-open", as its one argument (never
// through a shell); any other scheme (file:, launchers) is recorded only, with one log line. Remote
// notifications need a push service this machine does not have: registration fails unless a test gave a
// device token.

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

    // openURL: of a URL (the caller made it: see IsAbsoluteURL). Opening is the system's job; the request is
    // kept for whoever asks, and reaches the desktop when the host window is open.
    void OpenURL(const std::string& url);
    const std::vector<std::string>& OpenedURLs() const { return m_OpenedURLs; }
    void ClearOpenedURLs() { m_OpenedURLs.clear(); }

    bool IsStatusBarHidden() const { return m_StatusBarHidden; }
    void SetStatusBarHidden(bool hidden) { m_StatusBarHidden = hidden; }

    long long GetApplicationIconBadgeNumber() const { return m_BadgeNumber; }
    void SetApplicationIconBadgeNumber(long long number) { m_BadgeNumber = number; }

    // registerForRemoteNotifications: on a later turn of the main run loop the running delegate hears the
    // outcome: the device token when one was given, else the failure.
    void RegisterForRemoteNotifications();
    // Empty: registration fails (the default).
    void SetRemoteNotificationDeviceToken(const std::string& token) { m_DeviceToken = token; }

private:
    bool m_IdleTimerDisabled = false;
    bool m_StatusBarHidden = false;
    std::vector<std::string> m_OpenedURLs;
    long long m_BadgeNumber = 0;
    std::string m_DeviceToken;
};

extern const char* const kRemoteNotificationsUnavailableError;
// The address that opens this application's page in the system settings.
extern const char* const kOpenSettingsURLString;
} // namespace ios
