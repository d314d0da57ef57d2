/*
 * Keeps the bookkeeping behind canvas rendering: bounds, the list of render instructions,
 * reference-counted device buffers and the vertex layout. Renderers join a canvas's list through a
 * handle that records their positions, and leaving only blanks the slot, so other handles' indices
 * stay valid. The batch data owns property sheets and a share of the buffers and gives them up in
 * a fixed order. Stride, channel mask and channel placement are computed separately from the same
 * flags and have to agree.
 */
#include "Modules/UI/UIStructs.h"

#include <cstring>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace UI
{
// The inverted infinities are neutral for Encapsulate: joining an x range of 2 to 5 gives min(inf,
// 2) = 2 and max(-inf, 5) = 5, so the first box needs no special case.
CanvasBounds CanvasBounds::Empty()
{
    const float inf = std::numeric_limits<float>::infinity();
    return CanvasBounds{Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf)};
}

bool CanvasBounds::IsEmpty() const
{
    const float inf = std::numeric_limits<float>::infinity();
    // One side at its empty value on all three axes is enough; a box with a single infinite axis
    // does not count as empty.
    return (min.x == inf && min.y == inf && min.z == inf) || (max.x == -inf && max.y == -inf && max.z == -inf);
}

void CanvasBounds::Encapsulate(const CanvasBounds& other)
{
    min = Vector3f(std::min(min.x, other.min.x), std::min(min.y, other.min.y), std::min(min.z, other.min.z));
    max = Vector3f(std::max(max.x, other.max.x), std::max(max.y, other.max.y), std::max(max.z, other.max.z));
}

RenderInstruction::RenderInstruction()
    : drawCount(0), texture(0), alphaTexture(0), textureSize{0, 0, 0, 0}, mesh(nullptr), index(0),
      localBounds(CanvasBounds::Empty()), canvasBounds(CanvasBounds::Empty()), rectA{0, 0, 0, 0}, rectB{0, 0, 0, 0},
      color(1, 1, 1, 1), inheritedAlpha(1), clipRect{0, 0, 0, 0}, changeLevel(0), alphaOnlyTexture(false),
      rectClipping(false), nestedCanvas(false), flat(true), cull(false), cullTransparentMesh(false)
{
    for (int i = 0; i < kMaxInstructionSlots; ++i)
    {
        materials[i] = 0;
        subMeshes[i] = SubMesh();
    }
    matrix.SetIdentity();
}

void RenderInstruction::ReleaseMesh()
{
    if (mesh != nullptr)
        mesh->Release();
    // Nulling the pointer makes a repeated call harmless, which matters because Clear calls this
    // again on instructions whose handle was already released.
    mesh = nullptr;
}

void CanvasRenderData::Register(RenderInstructionHandle& handle)
{
    handle.list = this;
    // Both indices are read before the appends, so they name the new slots: with two entries in
    // each array they become 2.
    handle.handleIndex = int32_t(handles.size());
    handle.instructionIndex = int32_t(instructions.size());
    instructions.push_back(RenderInstruction());
    // The list keeps the address of the caller's handle, so the handle must not move or be
    // destroyed while it is registered.
    handles.push_back(&handle);
    flags |= kRebuildBatches | kCollectAgain;
}

void CanvasRenderData::Release(RenderInstructionHandle& handle)
{
    if (handle.list == this)
    {
        if (handle.instructionIndex >= 0 && size_t(handle.instructionIndex) < instructions.size())
            instructions[size_t(handle.instructionIndex)].ReleaseMesh();
        // The slot is nulled, not erased, because erasing would shift the entries that other
        // handles' handleIndex values refer to.
        if (handle.handleIndex >= 0 && size_t(handle.handleIndex) < handles.size())
            handles[size_t(handle.handleIndex)] = nullptr;
        handle.Reset();
    }
    // Set even when the handle belonged to another list or to none.
    flags |= kRebuildBatches | kCollectAgain;
}

void CanvasRenderData::Clear()
{
    for (RenderInstructionHandle* handle : handles)
        if (handle != nullptr && handle->list == this)
            handle->Reset();
    handles.resize_uninitialized(0);
    // RenderInstruction has no destructor to drop its mesh reference, so the references go before
    // the array is emptied.
    for (RenderInstruction& instruction : instructions)
        instruction.ReleaseMesh();
    instructions.resize_uninitialized(0);
    totalVertices = 0;
    totalIndices = 0;
    // Pending rebuild requests are dropped too, unlike in Release, which raises them.
    flags = 0;
}

void CanvasRenderData::Destroy()
{
    Clear();
    handles.clear_dealloc();
    instructions.clear_dealloc();
}

void DestroyDeviceBuffer(GfxBuffer* buffer)
{
    if (buffer != nullptr && HasGfxDevice())
        GetGfxDevice().DeleteBuffer(buffer);
}

void CanvasBuffers::Release()
{
    if (--refCount > 0)
        return;
    DestroyDeviceBuffer(vertexBuffer);
    DestroyDeviceBuffer(indexBuffer);
    // The block is freed under the label identifier stored in it, which is read before the memory
    // goes; no member may be touched afterwards.
    MemLabelId memLabel = kMemDefault;
    memLabel.identifier = label;
    ZORVA_FREE(memLabel, this);
}

void CanvasBatchData::CompleteGeometryJob()
{
    if (geometryFence != uint32_t(-1) && HasGfxDevice())
        GetGfxDevice().CompleteGeometryJob(geometryFence);
    // The value -1 stands for no pending job, so a second call does nothing.
    geometryFence = uint32_t(-1);
}

void CanvasBatchData::Release()
{
    for (CanvasDraw& draw : draws)
    {
        if (draw.sheet != nullptr)
            draw.sheet->Release();
        draw.sheet = nullptr;
    }
    // The geometry job is completed before the buffers are dropped, so it cannot still be using
    // them when they are deleted.
    CompleteGeometryJob();
    if (buffers != nullptr)
        buffers->Release();
    buffers = nullptr;
    batches.clear_dealloc();
    draws.clear_dealloc();
    drawsUsed = 0;
    channelMask = 0;
}

uint32_t GetCanvasVertexStride(int32_t shaderChannels)
{
    // The base 24 bytes are position (12), colour (4) and the first uv set (8). Flags 9 (8 and 1)
    // give 24 + 12 + 8 = 44; all five flags give 76.
    uint32_t stride = 24;
    if (shaderChannels & 8)
        stride += 12;
    if (shaderChannels & 16)
        stride += 16;
    for (int bit : {1, 2, 4})
        if (shaderChannels & bit)
            stride += 8;
    return stride;
}

// Canvas flags and vertex channels are numbered differently, so each flag is mapped by hand. A
// flag added here also needs its bytes in GetCanvasVertexStride.
int32_t GetCanvasVertexChannelMask(int32_t shaderChannels)
{
    int32_t mask = 0x19;
    if (shaderChannels & 8)
        mask |= 1 << kVertexChannelNormal;
    if (shaderChannels & 16)
        mask |= 1 << kVertexChannelTangent;
    if (shaderChannels & 1)
        mask |= 1 << kVertexChannelTexCoord1;
    if (shaderChannels & 2)
        mask |= 1 << kVertexChannelTexCoord2;
    if (shaderChannels & 4)
        mask |= 1 << kVertexChannelTexCoord3;
    return mask;
}

void BuildCanvasVertexChannels(int32_t channelMask, VertexChannelsInfo& out)
{
    std::memset(&out, 0, sizeof(out));
    uint8_t offset = 0;
    const auto place = [&](int channel, uint8_t format, uint8_t dimension, uint8_t size)
    {
        // An absent channel keeps its zeroed entry and takes no space, so later channels move up.
        if ((channelMask & (1 << channel)) == 0)
            return;
        out.channels[channel] = ChannelInfo{0, offset, format, dimension};
        offset = uint8_t(offset + size);
    };
    // The order of these calls sets the offsets. With position, colour and the first uv set they
    // are 0, 12 and 16; adding normals puts those at 12 and moves colour to 24 and uv to 28.
    place(kVertexChannelPosition, kVertexFormatFloat32, 3, 12);
    place(kVertexChannelNormal, kVertexFormatFloat32, 3, 12);
    place(kVertexChannelTangent, kVertexFormatFloat32, 4, 16);
    place(kVertexChannelColor, kVertexFormatUNorm8, 4, 4);
    for (int uv = kVertexChannelTexCoord0; uv <= kVertexChannelTexCoord3; ++uv)
        place(uv, kVertexFormatFloat32, 2, 8);
}
} // namespace UI
