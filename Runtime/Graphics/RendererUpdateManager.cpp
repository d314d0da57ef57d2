#include "Runtime/Graphics/RendererUpdateManager.h"

#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<RendererUpdateManager> s_RendererUpdateManager(kMemRenderer, 16, "Rendering", "RendererUpdateManager");
} // namespace

RendererUpdateManager* GetRendererUpdateManagerPtr()
{
    return s_RendererUpdateManager.GetIfExists();
}

RendererUpdateManager::~RendererUpdateManager()
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    for (Slot& slot : m_Slots)
    {
        if (slot.registered && dispatch != nullptr)
            dispatch->UnregisterSystem(slot.system);
    }
}
