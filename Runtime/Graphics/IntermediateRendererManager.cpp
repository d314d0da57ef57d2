/*
 * Holds a map from camera instance ID to a list that the manager owns. A list comes into being on
 * the first GetOrCreateList, is emptied but kept by ClearList and ClearAll, and is freed by
 * RemoveList or the destructor. ClearAllCameraIntermediateRenderers runs ClearAll and then polls
 * the GPU fences; each half is skipped when its object is missing.
 */
#include "Runtime/Graphics/IntermediateRendererManager.h"

#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GPUFenceList.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<IntermediateRendererManager> s_IntermediateRendererManager(kMemRenderer, 16, "Rendering",
                                                                         "IntermediateRendererManager");
} // namespace

IntermediateRendererManager::IntermediateRendererManager() : m_Lists(kMemRenderer) {}

IntermediateRendererManager::~IntermediateRendererManager()
{
    for (auto& entry : m_Lists)
        ZORVA_DELETE(entry.second, kMemRenderer);
    m_Lists.clear();
}

IntermediateRenderers& IntermediateRendererManager::GetOrCreateList(int32_t cameraInstanceID)
{
    // For an unknown ID operator[] inserts a null pointer, and the reference to that slot lets the
    // new list be stored without a second lookup.
    IntermediateRenderers*& list = m_Lists[cameraInstanceID];
    if (list == nullptr)
        list = ZORVA_NEW(IntermediateRenderers, kMemRenderer)(kMemDynamicArray);
    return *list;
}

IntermediateRenderers* IntermediateRendererManager::FindList(int32_t cameraInstanceID) const
{
    // Uses find because operator[] would add a null entry, which ClearAll would then dereference.
    auto found = m_Lists.find(cameraInstanceID);
    return found != m_Lists.end() ? found->second : nullptr;
}

void IntermediateRendererManager::ClearList(int32_t cameraInstanceID, size_t keepCount)
{
    if (IntermediateRenderers* list = FindList(cameraInstanceID))
        list->ClearFrom(keepCount);
}

void IntermediateRendererManager::ClearAll()
{
    for (auto& entry : m_Lists)
        entry.second->ClearFrom(0);
}

void IntermediateRendererManager::RemoveList(int32_t cameraInstanceID)
{
    auto found = m_Lists.find(cameraInstanceID);
    if (found == m_Lists.end())
        return;
    // The list's destructor destroys its renderers.
    ZORVA_DELETE(found->second, kMemRenderer);
    // The entry goes too, otherwise ClearAll would call through a deleted list.
    m_Lists.erase(found);
}

IntermediateRendererManager* GetIntermediateRendererManagerPtr()
{
    return s_IntermediateRendererManager.GetIfExists();
}

void ClearAllCameraIntermediateRenderers()
{
    if (IntermediateRendererManager* manager = GetIntermediateRendererManagerPtr())
        manager->ClearAll();
    if (GfxDevice* device = GetUncheckedGfxDevice())
        if (GPUFenceList* fences = GetGPUFenceList())
            fences->Poll(*device);
}
