#include "Classes/LocalNotificationAppController.h"

#include "PlatformDependent/iPhonePlayer/EngineEntry.h"
#include "Runtime/Scripting/PluginMessageQueue.h"
#include "iOS/NotificationCenter.h"

#include <memory>
#include <vector>

namespace
{
bool s_EngineReady = false;

std::vector<std::string> SplitAtColons(const std::string& text)
{
    std::vector<std::string> parts(1);
    for (char c : text)
    {
        if (c == ':')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// The class-load hook: this delegate takes the application controller's place before the program starts.
struct OverrideAppDelegate
{
    OverrideAppDelegate()
    {
        ios::RegisterApplicationDelegateClass("LocalNotificationAppController",
                                              []() -> ios::ApplicationDelegate*
                                              { return new LocalNotificationAppController(); });
        ZorvaSetAppControllerClassName("LocalNotificationAppController");
        // Also heard when no action waits for it: an action that comes only after "ZorvaReady" would
        // otherwise wait for a post that has already happened.
        ios::NotificationCenter::Default().AddObserver(this, "ZorvaReady",
                                                       [](const ios::Notification&) { s_EngineReady = true; });
    }
} s_OverrideAppDelegate;
} // namespace

bool ZorvaLocalNotificationEngineReady()
{
    return s_EngineReady;
}

void ZorvaResetLocalNotificationEngineReady()
{
    s_EngineReady = false;
}

void LocalNotificationAppController::handleActionWithIdentifier(const std::string& identifier,
                                                                const ios::LocalNotificationInfo& notification,
                                                                const std::function<void()>& completionHandler)
{
    notifyZorvaOfAction(identifier, notification, completionHandler);
}

void LocalNotificationAppController::notifyZorvaOfAction(const std::string& identifier,
                                                         const ios::LocalNotificationInfo& notification,
                                                         const std::function<void()>& completionHandler)
{
    if (s_EngineReady)
    {
        const std::vector<std::string> parts = SplitAtColons(identifier);
        if (parts.size() == 3)
        {
            PostPluginMessage(parts[0].c_str(), parts[1].c_str(), parts[2].c_str());
            // "PostLateUpdate/ProcessWebSendMessages" of this step delivers it.
            ZorvaRunPlayerLoopStepNoPresent();
        }
        if (completionHandler)
            completionHandler();
        return;
    }
    // Each waiting action has its own one-shot observer. It is delivered on the main queue, and the engine
    // posts on the main thread: the observer runs within the post.
    auto token = std::make_shared<int>(0);
    ios::NotificationCenter::Default().AddObserver(
        token.get(), "ZorvaReady",
        [this, token, identifier, notification, completionHandler](const ios::Notification&)
        {
            s_EngineReady = true;
            ios::NotificationCenter::Default().RemoveObserver(token.get());
            notifyZorvaOfAction(identifier, notification, completionHandler);
        });
}
