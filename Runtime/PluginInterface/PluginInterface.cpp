#include "Runtime/PluginInterface/PluginInterface.h"

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <atomic>
#include <map>

namespace
{
namespace plugininterface
{
struct IDLess
{
    bool operator()(const PluginInterfaceID& a, const PluginInterfaceID& b) const
    {
        return a.high != b.high ? a.high < b.high : a.low < b.low;
    }
};
typedef std::map<PluginInterfaceID, void*, IDLess,
                 stl_allocator<std::pair<const PluginInterfaceID, void*>, kMemPermanentId>>
    Registry;
Registry* s_Registry = nullptr;
std::atomic<int32_t> s_EventIds{11};

void* FindInterface(PluginInterfaceID id)
{
    if (s_Registry == nullptr)
        return nullptr;
    auto found = s_Registry->find(id);
    return found != s_Registry->end() ? found->second : nullptr;
}

// The first registration of an identifier stays.
void AddInterface(PluginInterfaceID id, void* table)
{
    if (s_Registry != nullptr)
        s_Registry->emplace(id, table);
}

void* FindInterfaceByWords(uint64_t high, uint64_t low)
{
    return FindInterface(PluginInterfaceID{high, low});
}

void AddInterfaceByWords(uint64_t high, uint64_t low, void* table)
{
    AddInterface(PluginInterfaceID{high, low}, table);
}

const PluginInterfaceTable s_Table = {&FindInterface, &AddInterface, &FindInterfaceByWords, &AddInterfaceByWords};

int32_t GetRendererId()
{
    const int32_t renderer = GetPluginRendererType();
    return renderer == 0 ? 4 : renderer;
}

void AddDeviceEventCallback(PluginDeviceEventCallback callback)
{
    GetModuleCallbackRecord().gfxDeviceEvent.Register(callback);
}

void RemoveDeviceEventCallback(PluginDeviceEventCallback callback)
{
    GetModuleCallbackRecord().gfxDeviceEvent.Unregister(callback);
}

int32_t ReserveEventIds(int32_t count)
{
    return s_EventIds.fetch_add(count, std::memory_order_seq_cst) + count;
}

PluginGraphicsInterface s_Graphics = {&GetRendererId, &AddDeviceEventCallback, &RemoveDeviceEventCallback,
                                      &ReserveEventIds};

void CreateRegistry(void*)
{
    if (s_Registry == nullptr)
        s_Registry = ZORVA_NEW(Registry, kMemPermanent)();
}

void DestroyRegistry(void*)
{
    ZORVA_DELETE(s_Registry, kMemPermanent);
    s_Registry = nullptr;
}

void RegisterGraphicsInterface(void*)
{
    AddInterface(kPluginGraphicsInterfaceID, &s_Graphics);
}

RuntimeInitCallbackRegistration s_RegistryLifetime(&CreateRegistry, &DestroyRegistry, -10);
RuntimeInitCallbackRegistration s_GraphicsRegistration(&RegisterGraphicsInterface, nullptr, 0);
} // namespace plugininterface
} // namespace

const PluginInterfaceTable* GetPluginInterfaceTable()
{
    return plugininterface::s_Registry != nullptr ? &plugininterface::s_Table : nullptr;
}
