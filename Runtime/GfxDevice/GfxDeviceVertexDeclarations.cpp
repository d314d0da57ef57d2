// The device's vertex-declaration lookup: four small recent caches in front of CreateVertexDeclaration,
// which back ends answer from their VertexDeclarationCache.

#include "Runtime/GfxDevice/GfxDevice.h"

VertexDeclaration* GfxDevice::GetVertexDeclaration(const VertexChannelsInfo& layout, int32_t cacheIndex)
{
    if (cacheIndex < 0 || cacheIndex >= 4)
        return CreateVertexDeclaration(layout);
    return m_RecentVertexDeclarations[cacheIndex].Get(*this, layout);
}
