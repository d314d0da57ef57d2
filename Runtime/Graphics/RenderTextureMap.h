#pragma once
// The render-surface map: from each render surface to the render texture that owns it, so that the surface
// bound on the device can be mapped back to its texture. Render textures enter their surfaces when they
// create them and remove them when they release them. One instance lives from the graphics device's
// start-up to its shutdown; main thread only.

#include "Runtime/Core/Containers/hash_map.h"

#include <cstdint>

class RenderTexture;
struct RenderSurfaceBase;

class RenderTextureMap
{
public:
    RenderTextureMap();

    // Inserts or overwrites; a null surface is ignored.
    void Set(RenderSurfaceBase* surface, RenderTexture* texture);
    void Remove(RenderSurfaceBase* surface);
    // Null for a surface no render texture owns.
    RenderTexture* Find(RenderSurfaceBase* surface) const;
    size_t GetCount() const { return m_Map.size(); }

private:
    struct SurfaceHash
    {
        uint32_t operator()(const RenderSurfaceBase* surface) const
        {
            return uint32_t(uintptr_t(surface)) * 0x5497FDB5u;
        }
    };
    core::hash_map<RenderSurfaceBase*, RenderTexture*, SurfaceHash> m_Map;
};

void CreateRenderTextureMap();
void DestroyRenderTextureMap();
// Null while no graphics device exists.
RenderTextureMap* GetRenderTextureMap();
