/*
 * Builds the manager and its systems in place in aligned blocks from the kit's allocator, so a
 * failed allocation becomes a null result instead of a constructor call.
 */
#include "Runtime/GI/Enlighten/HLRTManager.h"

#include "Platform/Enlighten/GeoMemory.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"

#include <new>

HLRTManager* HLRTManager::Create(const Enlighten::UpdateManagerProperties& properties)
{
    void* memory = GEO_ALIGNED_MALLOC(sizeof(HLRTManager), 16, "HLRTManager (properties)");
    return memory != nullptr ? new (memory) HLRTManager(properties) : nullptr;
}

void HLRTManager::Release()
{
    // The destructor is run by hand before the free, because the object lives inside the block.
    this->~HLRTManager();
    GEO_ALIGNED_FREE(this, "HLRTManager this");
}

Enlighten::BaseSystem* HLRTManager::CreateSystem(const Geo::GeoGuid& id, const Enlighten::InputWorkspace* workspace,
                                                 const Enlighten::PrecomputedVisibilityData* visibility)
{
    void* memory = GEO_ALIGNED_MALLOC(sizeof(AtlasedSystem), 16, "AtlasedSystem");
    if (memory == nullptr)
        return nullptr;
    AtlasedSystem* system = new (memory) AtlasedSystem(id, workspace, visibility);
    system->SetAtlas(nullptr);
    return system;
}
