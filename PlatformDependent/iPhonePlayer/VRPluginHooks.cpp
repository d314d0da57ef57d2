/*
 * Sends messages to optional plug-in classes that are found by name at run time. Answering does
 * the class lookup and the selector check for the hooks, so a missing class or an unanswered
 * selector ends in a quiet no-op or in false. Arguments travel as boxed ios objects.
 */
#include "PlatformDependent/iPhonePlayer/VRPluginHooks.h"

#include "iOS/PluginClasses.h"

#include <memory>

const char* const kCardboardVRIntegrationClass = "ZorvaGoogleVRCardboardIntegration";
const char* const kVuforiaVRIntegrationClass = "ZorvaVuforiaVRIntegration";

namespace
{
// The class when it exists and answers the selector.
const ios::PluginClass* Answering(const char* className, const char* selector)
{
    // The two load functions pass their caller's name straight through, so a null name is stopped
    // here, before the lookup.
    if (className == nullptr)
        return nullptr;
    const ios::PluginClass* pluginClass = ios::ClassFromString(className);
    return pluginClass != nullptr && pluginClass->respondsToSelector(selector) ? pluginClass : nullptr;
}

void SendBool(const char* selector, bool value)
{
    if (const ios::PluginClass* cardboard = Answering(kCardboardVRIntegrationClass, selector))
        cardboard->performSelector(selector, {std::make_shared<ios::Number>(value)});
}
} // namespace

bool LoadPluginClassByName(const char* className)
{
    const ios::PluginClass* pluginClass = Answering(className, "loadPlugin");
    if (pluginClass == nullptr)
        return false;
    pluginClass->performSelector("loadPlugin");
    return true;
}

bool LoadVRIntegrationPlugin(const char* className, void* entryFunctionSlot, const char* pluginName)
{
    const ios::PluginClass* pluginClass = Answering(className, "loadPlugin:withName:");
    if (pluginClass == nullptr)
        return false;
    // The slot's address travels boxed in a Value, and a null plug-in name is sent as an empty
    // string.
    const ios::ObjectRef reply = pluginClass->performSelector(
        "loadPlugin:withName:", {std::make_shared<ios::Value>(entryFunctionSlot),
                                 std::make_shared<ios::String>(pluginName != nullptr ? pluginName : "")});
    // A reply that is null or is not a Number counts as a refusal.
    const ios::Number* answer = dynamic_cast<const ios::Number*>(reply.get());
    return answer != nullptr && answer->boolValue();
}

void SetVRTransitionViewEnabled(bool enabled)
{
    SendBool("setEnableTransitionView:", enabled);
}

void NotifyVREnabledStatusChanged(bool enabled)
{
    SendBool("onVRChangedEnableStatus:", enabled);
}
