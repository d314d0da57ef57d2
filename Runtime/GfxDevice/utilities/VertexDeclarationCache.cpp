/*
 * Looks a layout up in one of two containers, picked once at construction, and has the back end
 * create the declaration on a miss. Clearing empties both, though the declarations of the double
 * cache are destroyed later, together with its retired table.
 */
#include "Runtime/GfxDevice/utilities/VertexDeclarationCache.h"

namespace
{
void DeleteDeclaration(VertexDeclaration* const& declaration)
{
    ZORVA_DELETE(declaration, kMemGfxDevice);
}
} // namespace

// A mode outside 2 to 5, such as 6 or -1, falls back to the map.
VertexDeclarationCache::VertexDeclarationCache(int threadingMode)
    : m_UseDoubleCache(threadingMode >= 2 && threadingMode <= 5)
{
}

VertexDeclarationCache::~VertexDeclarationCache()
{
    // In a base destructor virtual calls no longer reach the derived class, so an override of
    // DestroyVertexDeclaration is not used from here.
    Clear();
}

void VertexDeclarationCache::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    DeleteDeclaration(declaration);
}

VertexDeclaration* VertexDeclarationCache::GetVertexDeclaration(const VertexChannelsInfo& layout)
{
    if (m_UseDoubleCache)
    {
        VertexDeclaration* const* slot = m_DoubleCache.GetOrCreate(layout, [this](const VertexChannelsInfo& key)
                                                                   { return CreateVertexDeclaration(key); });
        return slot != nullptr ? *slot : nullptr;
    }
    DeclarationMap::iterator found = m_DeclarationMap.find(layout);
    if (found != m_DeclarationMap.end())
        return found->second;
    VertexDeclaration* declaration = CreateVertexDeclaration(layout);
    m_DeclarationMap.insert(DeclarationMap::value_type(layout, declaration));
    return declaration;
}

void VertexDeclarationCache::Clear()
{
    // The retired table outlives this cache until the frame ends, so its values are freed directly rather
    // than through the (by then gone) back end.
    if (m_UseDoubleCache)
        m_DoubleCache.Clear(&DeleteDeclaration);
    // With the double cache in use the map is empty and this loop does nothing.
    for (DeclarationMap::value_type& entry : m_DeclarationMap)
        DestroyVertexDeclaration(entry.second);
    m_DeclarationMap.clear();
}
