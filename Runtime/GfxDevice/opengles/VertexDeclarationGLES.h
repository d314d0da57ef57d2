#pragma once
// OpenGL ES has no object behind a vertex layout: attributes are set up at draw time from the layout
// itself, so a declaration is a plain copy of it and the cache only says how to make and free one.

#include "Runtime/GfxDevice/utilities/VertexDeclarationCache.h"

struct VertexDeclarationGLES : VertexDeclaration
{
    explicit VertexDeclarationGLES(const VertexChannelsInfo& layout) : VertexDeclaration(layout), channels(layout) {}

    VertexChannelsInfo channels;
};

class VertexDeclarationCacheGLES : public VertexDeclarationCache
{
public:
    // The OpenGL ES device is always driven by one thread.
    VertexDeclarationCacheGLES() : VertexDeclarationCache(0) {}

    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};
