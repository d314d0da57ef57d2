#include "Tools/XRTestPlugin/XRTestPlugin.h"

#include "Modules/XR/Stats/XRStatsInterface.h"
#include "Modules/XR/Subsystems/Example/XRExampleInterface.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include "iOS/PluginClasses.h"

#include <memory>

namespace xrtestplugin
{
namespace
{
const XRStatsInterface* s_Stats = nullptr;
// The statistics of the one subsystem the plug-in serves at a time.
uint32_t s_StartCountIndex = kXRInvalidStatIndex;
uint32_t s_StopCountIndex = kXRInvalidStatIndex;

int32_t InitializeExample(XRSubsystemHandle handle, void*)
{
    ++GetCounts().initializes;
    if (s_Stats == nullptr)
        return kXRFailure;
    s_Stats->RegisterStatsHandle(handle);
    s_StartCountIndex = s_Stats->RegisterStatDefinition(handle, kStartCountStat, 0);
    s_StopCountIndex = s_Stats->RegisterStatDefinition(handle, kStopCountStat, 0);
    s_Stats->SetStatValue(s_StartCountIndex, 0.0f);
    s_Stats->SetStatValue(s_StopCountIndex, 0.0f);
    return kXRSuccess;
}

int32_t StartExample(XRSubsystemHandle, void*)
{
    ++GetCounts().starts;
    s_Stats->IncrementStatValue(s_StartCountIndex, 1.0f);
    return kXRSuccess;
}

void StopExample(XRSubsystemHandle, void*)
{
    ++GetCounts().stops;
    s_Stats->IncrementStatValue(s_StopCountIndex, 1.0f);
}

void ShutdownExample(XRSubsystemHandle handle, void*)
{
    ++GetCounts().shutdowns;
    s_Stats->UnregisterStatsHandle(handle);
    s_StartCountIndex = kXRInvalidStatIndex;
    s_StopCountIndex = kXRInvalidStatIndex;
}

// "loadPlugin": the tables from the registry, then the providers.
ios::ObjectRef LoadPlugin(const std::vector<ios::ObjectRef>&)
{
    ++GetCounts().loads;
    const PluginInterfaceTable* registry = GetPluginInterfaceTable();
    if (registry == nullptr)
        return nullptr;
    s_Stats = static_cast<const XRStatsInterface*>(
        registry->FindInterfaceByWords(kXRStatsInterfaceIDHigh, kXRStatsInterfaceIDLow));
    const auto* example = static_cast<const XRExampleInterface*>(
        registry->FindInterfaceByWords(kXRExampleInterfaceIDHigh, kXRExampleInterfaceIDLow));
    if (example != nullptr)
    {
        const XRLifecycleProvider provider = {nullptr, &InitializeExample, &StartExample, &StopExample,
                                              &ShutdownExample};
        example->RegisterLifecycleProvider(kPluginName, kExampleId, &provider);
    }
    RegisterSurroundingsProviders(*registry);
    return nullptr;
}

void RegisterClass(void*)
{
    auto pluginClass = std::make_shared<ios::PluginClass>(kClassName);
    pluginClass->addMethod("loadPlugin", &LoadPlugin);
    ios::RegisterPluginClass(pluginClass);
}

void UnregisterClass(void*)
{
    ios::UnregisterPluginClass(kClassName);
}

// As a plug-in linked into the application: its class exists from the program's start.
RuntimeInitCallbackRegistration s_ClassRegistration(&RegisterClass, &UnregisterClass, 0);
} // namespace

Counts& GetCounts()
{
    static Counts counts;
    return counts;
}
} // namespace xrtestplugin
