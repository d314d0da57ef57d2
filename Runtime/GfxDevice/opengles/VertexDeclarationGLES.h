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
    // By the threading mode the device is made in: behind the render thread, the recording client asks for
    // declarations on its own thread while the render thread asks for those of immediate mode.
    VertexDeclarationCacheGLES();

    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};
