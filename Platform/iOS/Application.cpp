#include "Platform/iOS/Application.h"

#include "Platform/iOS/ApplicationMain.h"
#include "Platform/iOS/HostWindow.h"
#include "Platform/iOS/RunLoop.h"

#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace ios
{
const char* const kRemoteNotificationsUnavailableError = "Remote notifications are unavailable on this device.";
const char* const kOpenSettingsURLString = "app-settings:";

Application& Application::Shared()
{
    static Application s_Application;
    return s_Application;
}

namespace
{
// Web pages and mail only: a file: address or a launcher's scheme would open local files and programs.
bool DesktopOpens(const std::string& url)
{
    const std::string scheme = url.substr(0, url.find(':'));
    for (const char* allowed : {"http", "https", "mailto"})
        if (scheme.size() == std::strlen(allowed) && strncasecmp(scheme.c_str(), allowed, scheme.size()) == 0)
            return url.size() > scheme.size();
    return false;
}
} // namespace

void Application::OpenURL(const std::string& url)
{
    m_OpenedURLs.push_back(url);
    if (!HostWindow::IsOpen())
        return;
    if (!DesktopOpens(url))
    {
        std::printf("Not opening \"%s\" on the desktop: only http, https and mailto addresses go to it\n",
                    url.substr(0, url.find(':')).c_str());
        return;
    }
    // The URL is one argument of the opener's own process: nothing in it is read by a shell. The result is
    // not checked, as on the platform; the child is reaped by a thread of its own.
    char program[] = "xdg-open";
    std::string argument = url;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0)
    {
        std::printf("Cannot run xdg-open to open %s\n", url.c_str());
        return;
    }
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
}

void Application::RegisterForRemoteNotifications()
{
    const std::string token = m_DeviceToken;
    RunLoop::Main().DispatchAsync(
        [token]
        {
            ApplicationDelegate* delegate = GetApplicationDelegate();
            if (delegate == nullptr)
                return;
            if (token.empty())
                delegate->didFailToRegisterForRemoteNotificationsWithError(kRemoteNotificationsUnavailableError);
            else
                delegate->didRegisterForRemoteNotificationsWithDeviceToken(token);
        });
}
} // namespace ios
