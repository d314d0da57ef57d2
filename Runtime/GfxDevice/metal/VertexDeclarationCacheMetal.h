#pragma once
// Metal makes its vertex layout part of the render pipeline state, so a declaration is a copy of the layout it
// was made from, which the pipeline's vertex descriptor is built from; the cache only says how to make and
// free one.

#include "Runtime/GfxDevice/utilities/VertexDeclarationCache.h"

struct VertexDeclarationMetal : VertexDeclaration
{
    explicit VertexDeclarationMetal(const VertexChannelsInfo& layout) : VertexDeclaration(layout), channels(layout) {}

    VertexChannelsInfo channels;
};

class VertexDeclarationCacheMetal : public VertexDeclarationCache
{
public:
    VertexDeclarationCacheMetal();

    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};
