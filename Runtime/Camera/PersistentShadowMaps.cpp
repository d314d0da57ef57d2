/*
 * Holds drawn shadow maps in an ordered map keyed by light instance ID. A caller looks a light up
 * first and adds an entry only after a miss. Clearing has to come before destruction, since
 * clearing alone passes the textures to the pool.
 */
#include "Runtime/Camera/PersistentShadowMaps.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Graphics/RenderBufferManager.h"

#include <functional>
#include <map>

class PersistentShadowMaps
{
public:
    // Map nodes stay where they are when others are inserted, so a pointer from
    // FindPersistentShadowMap holds until the entries are cleared or the cache is destroyed.
    std::map<int32_t, PersistentShadowMap, std::less<int32_t>,
             stl_allocator<std::pair<const int32_t, PersistentShadowMap>, kMemShadowId>>
        entries;
};

PersistentShadowMaps* CreatePersistentShadowMaps()
{
    return ZORVA_NEW(PersistentShadowMaps, kMemShadow)();
}

void DestroyPersistentShadowMaps(PersistentShadowMaps* cache)
{
    if (cache != nullptr)
        ZORVA_DELETE(cache, kMemShadow);
}

PersistentShadowMap* FindPersistentShadowMap(PersistentShadowMaps* cache, int32_t lightInstanceID)
{
    if (cache == nullptr)
        return nullptr;
    auto it = cache->entries.find(lightInstanceID);
    return it != cache->entries.end() ? &it->second : nullptr;
}

void AddPersistentShadowMap(PersistentShadowMaps* cache, const PersistentShadowMap& entry, int32_t lightInstanceID)
{
    if (cache != nullptr)
        cache->entries.emplace(lightInstanceID, entry);
}

void ClearPersistentShadowMaps(PersistentShadowMaps* cache)
{
    if (cache == nullptr)
        return;
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    for (auto& entry : cache->entries)
        if (entry.second.shadowMap != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(entry.second.shadowMap);
    cache->entries.clear();
}
