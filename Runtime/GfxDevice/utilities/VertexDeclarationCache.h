#pragma once
// One per back-end device: hands out one declaration per distinct vertex layout for the device's life.
// With one thread driving the device (threading modes 0 and 1) an ordered map serves; when the render
// thread and job threads may ask at once (modes 2 to 5) a lock-free GfxDoubleCache does.

#include <cstring>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/utilities/GfxDoubleCache.h"
#include "Runtime/GfxDevice/utilities/VertexDeclaration.h"

class VertexDeclarationCache
{
public:
    explicit VertexDeclarationCache(int threadingMode);
    virtual ~VertexDeclarationCache();
    VertexDeclarationCache(const VertexDeclarationCache&) = delete;
    VertexDeclarationCache& operator=(const VertexDeclarationCache&) = delete;

    // Builds a new declaration for the layout (the back end's object).
    virtual VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& layout) = 0;
    // Destroys one declaration, freed under the "GfxDevice" label.
    virtual void DestroyVertexDeclaration(VertexDeclaration* declaration);

    // Never two declarations for one layout.
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& layout);
    // Forgets (and destroys) every declaration; the device calls it as it goes away.
    void Clear();

    bool UsesDoubleCache() const { return m_UseDoubleCache; }

private:
    // The seven 64-bit words of the layout, the last word first.
    struct LayoutLess
    {
        bool operator()(const VertexChannelsInfo& a, const VertexChannelsInfo& b) const
        {
            uint64_t wa[7], wb[7];
            std::memcpy(wa, &a, sizeof(wa));
            std::memcpy(wb, &b, sizeof(wb));
            for (int i = 6; i >= 0; --i)
                if (wa[i] != wb[i])
                    return wa[i] < wb[i];
            return false;
        }
    };
    typedef std::map<VertexChannelsInfo, VertexDeclaration*, LayoutLess,
                     stl_allocator<std::pair<const VertexChannelsInfo, VertexDeclaration*>, kMemVertexDataId>>
        DeclarationMap;
    typedef GfxDoubleCache<VertexChannelsInfo, VertexDeclaration*> DeclarationDoubleCache;

    DeclarationMap m_DeclarationMap;
    DeclarationDoubleCache m_DoubleCache;
    bool m_UseDoubleCache;
};
