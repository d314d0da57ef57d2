/*
 * Keeps float statistics for XR providers in one engine-wide store, which plug-ins reach through a
 * table of functions that forward to it. A handle is registered first, then defines names that map
 * to indices, and values are written by index alone. Defining a name only hands out a number; the
 * value array catches up with the definition count at the next write or frame reset. The store is
 * created on first use and joins two callback lists, which its destructor leaves again.
 */
#include "Modules/XR/Stats/XRStats.h"

#include "Modules/XR/XRModuleCallbacks.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <cstring>

namespace
{
XRStats* s_Stats = nullptr;

const char* const kStatsSourceFile = "Modules/XR/Stats/XRStats";
constexpr uint32_t kStatsWarningMode = kLogModeNoStackTrace | kLogModeScriptingWarning;

void ResetFrameStatsOfStore(const void* store)
{
    static_cast<XRStats*>(const_cast<void*>(store))->ResetFrameStats();
}

void DestroyStoreOnNotification(const void*)
{
    XRStats::Destroy();
}

int32_t StatsRegisterHandle(XRSubsystemHandle handle)
{
    return XRStats::Get().RegisterStatsHandle(handle);
}

uint32_t StatsRegisterDefinition(XRSubsystemHandle handle, const char* name, uint32_t flags)
{
    return XRStats::Get().RegisterStatDefinition(handle, name, flags);
}

int32_t StatsSetValue(uint32_t index, float value)
{
    return XRStats::Get().SetStatValue(index, value);
}

int32_t StatsIncrementValue(uint32_t index, float amount)
{
    return XRStats::Get().IncrementStatValue(index, amount);
}

int32_t StatsUnregisterHandle(XRSubsystemHandle handle)
{
    return XRStats::Get().UnregisterStatsHandle(handle);
}

const XRStatsInterface s_StatsInterface = {&StatsRegisterHandle, &StatsRegisterDefinition, &StatsSetValue,
                                           &StatsIncrementValue, &StatsUnregisterHandle};

void PublishStatsInterface(void*)
{
    if (const PluginInterfaceTable* registry = GetPluginInterfaceTable())
        registry->AddInterfaceByWords(kXRStatsInterfaceIDHigh, kXRStatsInterfaceIDLow,
                                      const_cast<XRStatsInterface*>(&s_StatsInterface));
}

void DestroyStoreAtShutdown(void*)
{
    XRStats::Destroy();
}

// The table is published as the engine starts, so plug-ins find it from their load on.
RuntimeInitCallbackRegistration s_StatsInterfaceRegistration(&PublishStatsInterface, nullptr, 0);
// The store goes after the subsystems, whose providers unregister their handles as they shut down, and before
// the hub it joined.
RuntimeInitCallbackRegistration s_StatsLifetime(nullptr, &DestroyStoreAtShutdown, -50);
} // namespace

const XRStatsInterface& GetXRStatsInterface()
{
    return s_StatsInterface;
}

XRStats& XRStats::Get()
{
    if (s_Stats == nullptr)
        s_Stats = ZORVA_NEW(XRStats, kMemVR)();
    return *s_Stats;
}

XRStats* XRStats::GetIfExists()
{
    return s_Stats;
}

void XRStats::Destroy()
{
    if (s_Stats == nullptr)
        return;
    XRStats* store = s_Stats;
    // The pointer is cleared before the delete, so GetIfExists answers null while the destructor
    // runs and a second Destroy returns at once.
    s_Stats = nullptr;
    ZORVA_DELETE(store, kMemVR);
}

XRStats::XRStats()
{
    XRModuleCallbacks::Get().xrEarlyUpdateFirst.Register(&ResetFrameStatsOfStore, this);
    GetModuleCallbackRecord().exitPlayMode.Register(&DestroyStoreOnNotification, this);
}

XRStats::~XRStats()
{
    if (XRModuleCallbacks* hub = XRModuleCallbacks::GetIfExists())
        hub->xrEarlyUpdateFirst.Unregister(&ResetFrameStatsOfStore, this);
    GetModuleCallbackRecord().exitPlayMode.Unregister(&DestroyStoreOnNotification, this);
    if (m_Values.data != nullptr)
        ZORVA_FREE(kMemVR, m_Values.data);
}

int32_t XRStats::RegisterStatsHandle(XRSubsystemHandle handle)
{
    m_Handles.insert(handle, NameMap(kMemVR));
    return kXRSuccess;
}

uint32_t XRStats::RegisterStatDefinition(XRSubsystemHandle handle, const char* name, uint32_t flags)
{
    // The length scan stops one character past the limit, so a name of exactly kXRMaxTextLength
    // characters passes and an unterminated one is not read any further.
    if (name == nullptr || strnlen(name, kXRMaxTextLength + 1) > kXRMaxTextLength)
    {
        DebugStringToFile("XRStats::RegisterStatDefinition Failed. The name was invalid.", kStatsSourceFile, __LINE__,
                          kStatsWarningMode);
        return kXRInvalidStatIndex;
    }
    auto found = m_Handles.find(handle);
    if (found == m_Handles.end())
    {
        DebugStringToFile("XRStats::RegisterStatDefinition failed. Subsystem handle was invalid", kStatsSourceFile,
                          __LINE__, kStatsWarningMode);
        return kXRInvalidStatIndex;
    }
    NameMap& names = found->second;
    const core::string key(name, kMemVR);
    // A name the handle already defined returns its first index and the new flags are ignored: the
    // first definition settles whether a statistic is cleared every frame.
    auto defined = names.find(key);
    if (defined != names.end())
        return defined->second;
    // Indices count up across handles and are not reused within one store. If handle A defines two
    // names it gets 0 and 1, and handle B's first name then gets 2.
    const uint32_t index = m_DefinitionCount++;
    names.insert(key, index);
    if ((flags & kXRStatClearEveryFrame) != 0)
        m_PerFrameIndices.push_back(index);
    return index;
}

// Brings the value array to count floats, keeping old values and zeroing added ones. With 2 values
// held and a count of 5, the block becomes 20 bytes and the 12 bytes from element 2 on are
// cleared; increments rely on this, since they add to what is there.
void XRStats::GrowValues(uint32_t count)
{
    const int32_t wanted = static_cast<int32_t>(count);
    if (m_Values.count == wanted)
        return;
    m_Values.data = static_cast<float*>(m_Values.data != nullptr
                                            ? ZORVA_REALLOC_ALIGNED(kMemVR, m_Values.data, count * sizeof(float), 16)
                                            : ZORVA_MALLOC_ALIGNED(kMemVR, count * sizeof(float), 16));
    if (wanted > m_Values.count)
        std::memset(m_Values.data + m_Values.count, 0, (count - uint32_t(m_Values.count)) * sizeof(float));
    m_Values.count = wanted;
}

int32_t XRStats::SetStatValue(uint32_t index, float value)
{
    if (index == kXRInvalidStatIndex || index >= m_DefinitionCount)
        return kXRInvalidArguments;
    GrowValues(m_DefinitionCount);
    m_Values.data[index] = value;
    return kXRSuccess;
}

int32_t XRStats::IncrementStatValue(uint32_t index, float amount)
{
    if (index == kXRInvalidStatIndex || index >= m_DefinitionCount)
        return kXRInvalidArguments;
    GrowValues(m_DefinitionCount);
    m_Values.data[index] += amount;
    return kXRSuccess;
}

int32_t XRStats::UnregisterStatsHandle(XRSubsystemHandle handle)
{
    auto found = m_Handles.find(handle);
    if (found == m_Handles.end())
        return kXRInvalidArguments;
    // Only the handle's names go. While other handles keep the store alive its indices and values
    // remain, so registering the handle again and defining the same name yields a new index.
    m_Handles.erase(found);
    // With its last handle the store goes; the next use starts an empty one.
    if (m_Handles.empty())
        Destroy();
    // Destroy may have deleted this object, so nothing from here on may touch a member.
    return kXRSuccess;
}

bool XRStats::TryGetStatValue(XRSubsystemHandle handle, const core::string& name, float& value) const
{
    auto found = m_Handles.find(handle);
    if (found == m_Handles.end())
        return false;
    auto defined = found->second.find(name);
    // An index past the array's end belongs to a statistic defined since the last growth: with 3
    // values stored, index 3 is known by name but has no value yet.
    if (defined == found->second.end() || defined->second >= uint32_t(m_Values.count))
        return false;
    value = m_Values.data[defined->second];
    return true;
}

void XRStats::ResetFrameStats()
{
    if (m_DefinitionCount == 0)
        return;
    // Growing first puts each per-frame index inside the array. It also gives the other statistics
    // storage, so from then on they read as 0 even if never set.
    GrowValues(m_DefinitionCount);
    for (uint32_t index : m_PerFrameIndices)
        m_Values.data[index] = 0.0f;
}
