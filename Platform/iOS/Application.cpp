#include "Platform/iOS/Application.h"

#include "Platform/iOS/ApplicationMain.h"
#include "Platform/iOS/RunLoop.h"

namespace ios
{
const char* const kRemoteNotificationsUnavailableError = "Remote notifications are unavailable on this device.";
const char* const kOpenSettingsURLString = "app-settings:";

Application& Application::Shared()
{
    static Application s_Application;
    return s_Application;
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
