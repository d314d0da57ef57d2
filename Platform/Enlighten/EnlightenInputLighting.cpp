/*
 * Keeps a copy of one system's input lighting in memory the user supplies, and reads it back point
 * by point next to the workspace geometry. The buffer is created black for a workspace, then a
 * command run by the worker has it filled, and the debug point functions read it afterwards.
 * Magic, system identifier and point count in the header tie the buffer to its workspace, and both
 * filling and reading refuse a buffer where they differ.
 */
#include "Platform/Enlighten/EnlightenInputLighting.h"

#include "Platform/Enlighten/EnlightenPayloads.h"
#include "Platform/Enlighten/EnlightenWorker.h"

#include <cstring>

namespace Enlighten
{
namespace
{
// "ZILB"
constexpr uint32_t kInputLightingMagic = 0x424C495Au;
} // namespace

// RGBA floats per point follow the header.
struct InputLightingBuffer
{
    uint32_t magic;
    uint32_t pointCount;
    Geo::GeoGuid systemId;
    // Counts the successful fills; 0 means the buffer still holds its initial black.
    uint32_t copies;
    uint32_t reserved;
};
static_assert(sizeof(InputLightingBuffer) == 32, "the input lighting header keeps the colours 16-byte aligned");

namespace
{
float* Colours(InputLightingBuffer* buffer)
{
    // Adding 1 steps over the whole 32-byte header, to the first colour.
    return reinterpret_cast<float*>(buffer + 1);
}
const float* Colours(const InputLightingBuffer* buffer)
{
    return reinterpret_cast<const float*>(buffer + 1);
}
} // namespace

uint32_t CalcInputLightingBufferSize(const InputWorkspace* workspace)
{
    InputWorkspaceView view;
    if (!GetInputWorkspaceView(workspace, view))
        return 0;
    // A point takes 16 bytes, so 100 points need 32 + 1600 = 1632. A sound workspace without
    // points still needs 32, so 0 always means refusal, be it for damage or for a size beyond 32
    // bits.
    const uint64_t size = sizeof(InputLightingBuffer) + uint64_t(view.pointCount) * 4 * sizeof(float);
    return size <= UINT32_MAX ? uint32_t(size) : 0;
}

InputLightingBuffer* CreateInputLightingBuffer(const InputWorkspace* workspace, void* memory)
{
    const uint32_t size = CalcInputLightingBufferSize(workspace);
    if (size == 0 || memory == nullptr || reinterpret_cast<uintptr_t>(memory) % 16 != 0)
        return nullptr;
    std::memset(memory, 0, size);
    auto* buffer = static_cast<InputLightingBuffer*>(memory);
    buffer->magic = kInputLightingMagic;
    // Cannot be -1 here, because a non-zero size means the same workspace has just passed
    // validation.
    buffer->pointCount = uint32_t(GetNumberOfPointsInInputWorkspace(workspace));
    buffer->systemId = workspace->m_SystemId;
    return buffer;
}

bool FillInputLightingBuffer(InputLightingBuffer* buffer, const Geo::GeoGuid& system, const float* rgb,
                             int32_t pointCount)
{
    if (buffer == nullptr || buffer->magic != kInputLightingMagic || buffer->systemId != system || pointCount < 0 ||
        buffer->pointCount != uint32_t(pointCount))
        return false;
    // Expands packed RGB to RGBA: point 2 reads floats 6 to 8 of rgb and writes floats 8 to 10
    // here, with alpha in 11. The caller's array must hold three floats per point.
    float* colours = Colours(buffer);
    for (int32_t i = 0; i < pointCount; ++i)
    {
        for (int c = 0; c < 3; ++c)
            colours[size_t(i) * 4 + size_t(c)] = rgb[size_t(i) * 3 + size_t(c)];
        colours[size_t(i) * 4 + 3] = 1.0f;
    }
    ++buffer->copies;
    return true;
}

void CopyInputLightingBufferCommand::Execute(IUpdateManagerWorker& worker) const
{
    // The cast is not checked at run time, so this command may only be run by an
    // UpdateManagerWorker.
    static_cast<UpdateManagerWorker&>(worker).CopyInputLighting(m_Info.m_SystemId, m_Info.m_Buffer);
}

bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, int32_t index, InputWorkspaceDebugPoint& point)
{
    InputWorkspaceView view;
    // The view comes first because the index is compared with its point count. It is rebuilt, with
    // a scan of all points, on each call.
    if (!GetInputWorkspaceView(workspace, view) || index < 0 || index >= view.pointCount)
        return false;
    std::memcpy(point.m_Position, view.points[index].position, sizeof(point.m_Position));
    std::memcpy(point.m_Normal, view.points[index].normal, sizeof(point.m_Normal));
    point.m_OutputX = view.texels[index].x;
    point.m_OutputY = view.texels[index].y;
    return true;
}

bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, int32_t index, const InputLightingBuffer* buffer,
                                    InputWorkspaceLitDebugPoint& point)
{
    InputWorkspaceView view;
    if (!GetInputWorkspaceView(workspace, view) || index < 0 || index >= view.pointCount || buffer == nullptr ||
        buffer->magic != kInputLightingMagic || buffer->systemId != workspace->m_SystemId ||
        buffer->pointCount != uint32_t(view.pointCount))
        return false;
    std::memcpy(point.m_Position, view.points[index].position, sizeof(point.m_Position));
    // The size of m_Colour is three floats, so the alpha stays behind.
    std::memcpy(point.m_Colour, Colours(buffer) + size_t(index) * 4, sizeof(point.m_Colour));
    return true;
}
} // namespace Enlighten
