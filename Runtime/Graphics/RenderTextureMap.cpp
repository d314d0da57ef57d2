/*
 * Keeps one global table from surface to render texture behind create, destroy and get functions.
 * The table holds bare pointers and owns neither side, so an entry has to be removed before its
 * surface or texture goes.
 */
#include "Runtime/Graphics/RenderTextureMap.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
RenderTextureMap* s_RenderTextureMap = nullptr;
}

RenderTextureMap::RenderTextureMap() : m_Map(kMemRenderer) {}

void RenderTextureMap::Set(RenderSurfaceBase* surface, RenderTexture* texture)
{
    if (surface != nullptr)
        m_Map[surface] = texture;
}

void RenderTextureMap::Remove(RenderSurfaceBase* surface)
{
    m_Map.erase(surface);
}

RenderTexture* RenderTextureMap::Find(RenderSurfaceBase* surface) const
{
    auto found = m_Map.find(surface);
    return found != m_Map.end() ? found->second : nullptr;
}

void CreateRenderTextureMap()
{
    if (s_RenderTextureMap == nullptr)
        s_RenderTextureMap = ZORVA_NEW(RenderTextureMap, kMemRenderer)();
}

void DestroyRenderTextureMap()
{
    if (s_RenderTextureMap != nullptr)
        ZORVA_DELETE(s_RenderTextureMap, kMemRenderer);
    // Nulled after deletion, so a second destroy does nothing.
    s_RenderTextureMap = nullptr;
}

RenderTextureMap* GetRenderTextureMap()
{
    return s_RenderTextureMap;
}
