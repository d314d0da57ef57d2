#pragma once
// Immediate-mode drawing scenes for the OpenGL ES tests, direct and through the threaded client: a program that
// colours each vertex with its colour channel, and the strips the chunk boundary must not disturb.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"
#include "Runtime/Math/Color.h"

#include <cstring>
#include <vector>

inline constexpr const char* kVertexColorProgramGLES = "#version 300 es\n"
                                                       "precision highp float;\n"
                                                       "#ifdef VERTEX\n"
                                                       "in vec4 in_POSITION0;\n"
                                                       "in vec4 in_COLOR0;\n"
                                                       "out vec4 color;\n"
                                                       "void main() { color = in_COLOR0; gl_Position = in_POSITION0; }\n"
                                                       "#endif\n"
                                                       "#ifdef FRAGMENT\n"
                                                       "in vec4 color;\n"
                                                       "out vec4 fragColor;\n"
                                                       "void main() { fragColor = color; }\n"
                                                       "#endif\n";

// The channels the program reads.
inline constexpr uint32_t kImmediatePositionColor = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor);

// One vertex of a scene: clip-space position and colour.
struct SceneVertex
{
    float x, y, z;
    float r, g, b, a;
};

// A zig-zag triangle strip of `count` vertices sweeping the whole viewport left to right, its colour changing
// along x: a lost, doubled or misplaced triangle shows as a gap or a wrong colour.
inline std::vector<SceneVertex> SweepingStrip(int count)
{
    std::vector<SceneVertex> vertices;
    for (int i = 0; i < count; ++i)
    {
        const float x = -1.0f + 2.0f * float(i / 2 * 2) / float(count - 2);
        const float y = (i & 1) ? 1.0f : -1.0f;
        vertices.push_back({x, y, 0, (x + 1) / 2, 1 - (x + 1) / 2, (i % 7) / 6.0f, 1});
    }
    return vertices;
}

// A line strip whose vertices 0 to 767 stay on a short line at the left and the rest on one at the right: the
// only segment crossing the middle joins vertices 767 and 768 (the 768th and 769th).
inline std::vector<SceneVertex> SplitLineStrip(int count)
{
    std::vector<SceneVertex> vertices;
    for (int i = 0; i < count; ++i)
    {
        const float x = i < 768 ? -0.9f : 0.9f;
        const float y = (i & 1) ? 0.5f : -0.5f;
        // The crossing segment runs through the centres of pixel row 32 of a 64-pixel viewport.
        vertices.push_back({x, i == 767 || i == 768 ? 1.0f / 64 : y, 0, 1, 1, 0, 1});
    }
    return vertices;
}

// Sends the vertices as one immediate-mode primitive.
inline void DrawImmediate(GfxDevice& device, int32_t type, const std::vector<SceneVertex>& vertices)
{
    device.ImmediateBegin(type, kImmediatePositionColor);
    for (const SceneVertex& v : vertices)
    {
        device.ImmediateColor(v.r, v.g, v.b, v.a);
        device.ImmediateVertex(v.x, v.y, v.z);
    }
    device.ImmediateEnd();
}

// The same vertices from one vertex buffer, drawn with one DrawBuffers call.
inline void DrawFromBuffer(GfxDevice& device, int32_t type, const std::vector<SceneVertex>& vertices)
{
    GfxBufferDesc desc;
    desc.size = uint32_t(vertices.size() * sizeof(SceneVertex));
    desc.target = kGfxBufferTargetVertex;
    desc.stride = sizeof(SceneVertex);
    GfxBuffer* buffer = device.CreateBuffer(desc);
    device.InitializeBuffer(buffer, vertices.data(), 0);
    VertexChannelsInfo channels;
    std::memset(&channels, 0, sizeof(channels));
    channels.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kVertexFormatFloat32, 3};
    channels.channels[kVertexChannelColor] = ChannelInfo{0, 12, kVertexFormatFloat32, 4};
    VertexDeclaration* declaration = device.GetVertexDeclaration(channels, 0);
    GfxBuffer* streams[1] = {buffer};
    const uint32_t strides[1] = {sizeof(SceneVertex)};
    const DrawRange range = {uint32_t(type), 0, 0, 0, 0, uint32_t(vertices.size()), 0};
    device.DrawBuffers(nullptr, 2, streams, strides, 1, &range, 1, declaration);
    device.DeleteBuffer(buffer);
}
