#pragma once
// A back end's input-layout object for one vertex layout; the base keeps which of the four streams the
// layout uses. Declarations belong to the device's VertexDeclarationCache.

#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"

struct VertexDeclaration
{
    explicit VertexDeclaration(const VertexChannelsInfo& layout)
    {
        for (bool& used : streamUsed)
            used = false;
        for (const ChannelInfo& channel : layout.channels)
            if (channel.IsValid() && channel.stream < kMaxVertexStreams)
                streamUsed[channel.stream] = true;
    }
    virtual ~VertexDeclaration() = default;

    bool streamUsed[kMaxVertexStreams];
};
