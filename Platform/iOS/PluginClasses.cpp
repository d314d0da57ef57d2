/*
 * Looks up classes and their messages by name in maps, answering null for a name that is not
 * there.
 */
#include "Platform/iOS/PluginClasses.h"

namespace ios
{
namespace
{
std::map<std::string, std::shared_ptr<PluginClass>>& Registry()
{
    static std::map<std::string, std::shared_ptr<PluginClass>> s_Classes;
    return s_Classes;
}
} // namespace

ObjectRef PluginClass::performSelector(const std::string& selector, const std::vector<ObjectRef>& arguments) const
{
    auto it = m_Methods.find(selector);
    return it != m_Methods.end() ? it->second(arguments) : nullptr;
}

const PluginClass* ClassFromString(const std::string& name)
{
    auto it = Registry().find(name);
    return it != Registry().end() ? it->second.get() : nullptr;
}

void RegisterPluginClass(std::shared_ptr<PluginClass> pluginClass)
{
    // A null class is ignored. std::move is only a cast here, so name() is read before the
    // assignment empties the pointer.
    if (pluginClass != nullptr)
        Registry()[pluginClass->name()] = std::move(pluginClass);
}

void UnregisterPluginClass(const std::string& name)
{
    Registry().erase(name);
}
} // namespace ios
