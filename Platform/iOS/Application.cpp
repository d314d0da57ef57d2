#include "Platform/iOS/Application.h"

#include "Platform/iOS/ApplicationMain.h"
#include "Platform/iOS/HostWindow.h"
#include "Platform/iOS/RunLoop.h"

#include <cstdio>
#include <spawn.h>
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

void Application::OpenURL(const std::string& url)
{
    m_OpenedURLs.push_back(url);
    if (!HostWindow::IsOpen())
        return;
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
