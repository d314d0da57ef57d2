#pragma once
// The unit quad the OpenGL ES device tests draw: four positions (0..1 in x and y), six 16-bit indices and
// a declaration of one float3 position channel.

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <cstdint>
#include <cstring>

inline void CreateUnitQuadGLES(GfxDevice& device, GfxBuffer*& vertices, GfxBuffer*& indices,
                               VertexDeclaration*& declaration)
{
    const float positions[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    const uint16_t quadIndices[6] = {0, 1, 2, 2, 1, 3};
    GfxBufferDesc vertexDesc;
    vertexDesc.size = sizeof(positions);
    vertexDesc.target = kGfxBufferTargetVertex;
    vertexDesc.stride = 12;
    vertices = device.CreateBuffer(vertexDesc);
    device.InitializeBuffer(vertices, positions, 0);
    GfxBufferDesc indexDesc;
    indexDesc.size = sizeof(quadIndices);
    indexDesc.target = kGfxBufferTargetIndex;
    indexDesc.stride = 2;
    indices = device.CreateBuffer(indexDesc);
    device.InitializeBuffer(indices, quadIndices, 0);
    VertexChannelsInfo channels;
    std::memset(&channels, 0, sizeof(channels));
    channels.channels[0] = ChannelInfo{0, 0, 0, 3};
    declaration = device.CreateVertexDeclaration(channels);
}
