#pragma once
// The unit quad the OpenGL ES device tests draw: four positions (0..1 in x and y), six 16-bit indices and
// a declaration of one float3 position channel; and the same positions with a white vertex colour each.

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

// Four vertices of a float3 position and a UNorm8 x 4 colour (16 bytes each), drawn with the unit quad's
// indices.
inline void CreateWhiteColoredQuadGLES(GfxDevice& device, GfxBuffer*& vertices, VertexDeclaration*& declaration)
{
    struct Vertex
    {
        float position[3];
        uint8_t color[4];
    };
    const Vertex quad[4] = {{{0, 0, 0}, {255, 255, 255, 255}},
                            {{1, 0, 0}, {255, 255, 255, 255}},
                            {{0, 1, 0}, {255, 255, 255, 255}},
                            {{1, 1, 0}, {255, 255, 255, 255}}};
    GfxBufferDesc desc;
    desc.size = sizeof(quad);
    desc.target = kGfxBufferTargetVertex;
    desc.stride = sizeof(Vertex);
    vertices = device.CreateBuffer(desc);
    device.InitializeBuffer(vertices, quad, 0);
    VertexChannelsInfo channels;
    std::memset(&channels, 0, sizeof(channels));
    channels.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kVertexFormatFloat32, 3};
    channels.channels[kVertexChannelColor] = ChannelInfo{0, 12, kVertexFormatUNorm8, 4};
    declaration = device.CreateVertexDeclaration(channels);
}
