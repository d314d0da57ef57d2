// The base device's GPU skinning: skinning and blend shapes run as the built-in compute shaders
// "Internal-Skinning.compute" (16 kernels: variable, one, two and four bones, each for positions, with
// normals, with tangents, with both) and "Internal-BlendShape.compute" (positions, with normals, with both),
// loaded on first use; without them both operations do nothing. The kernels step the vertices by the
// stream's stride, which the buffers carry. The device's own skin-pose buffers of
// skinning without compute are not made by any device here.
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxSharedObjects.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

namespace
{
ProfilerMarker s_ComputeSkinningMarker(kProfilerCategoryRender, "ComputeSkinningDispatch");
InstanceID s_SkinningShader = kInstanceIDNone;
InstanceID s_BlendShapeShader = kInstanceIDNone;
constexpr uint32_t kSkinChannelPosition = 1u << 0;
constexpr uint32_t kSkinChannelsDeformed = 0x7;
constexpr int32_t kThreadGroupSize = 64;

// The loaded built-in shader, looked up again while it is missing.
ComputeShader* FindSkinningShader(InstanceID& cached, const char* name)
{
    if (Object* object = Object::IDToPointer(cached))
        if (object->Is<ComputeShader>())
            return static_cast<ComputeShader*>(object);
    ComputeShader* shader = GetBuiltinResourceStore().GetResource<ComputeShader>(name);
    cached = shader != nullptr ? shader->GetInstanceID() : kInstanceIDNone;
    return shader;
}

uint32_t ComputeIDOf(const GfxBuffer* buffer)
{
    return buffer != nullptr ? buffer->GetDesc().fenceID : 0;
}

// Position must be there; nothing but position, normal and tangent may be.
bool IsDeformableChannelMask(uint32_t flags)
{
    return (flags & kSkinChannelPosition) != 0 && (flags & ~kSkinChannelsDeformed) == 0;
}

// The words of the channels a mask deforms: position, then normal, then tangent.
int32_t MinimumStrideWords(uint32_t flags)
{
    return 3 + ((flags & 2) != 0 ? 3 : 0) + ((flags & 4) != 0 ? 4 : 0);
}

int32_t SkinningKernelBase(int32_t bonesPerVertex)
{
    switch (bonesPerVertex)
    {
    case 255:
        return 0;
    case 1:
        return 4;
    case 2:
        return 8;
    case 4:
        return 12;
    default:
        return -4;
    }
}
} // namespace

GfxBuffer* GfxDevice::AllocateSkinPoseBuffer(uint32_t)
{
    return nullptr;
}

void GfxDevice::InitializeSkinPoseBuffer(GfxBuffer*) {}

GfxBuffer* GfxDevice::CreateSkinPoseBuffer(uint32_t size)
{
    GfxBuffer* buffer = AllocateSkinPoseBuffer(size);
    InitializeSkinPoseBuffer(buffer);
    return buffer;
}

void GfxDevice::DeleteSkinPoseBuffer(GfxBuffer*) {}
void GfxDevice::ReleaseSkinningResource(void*, void*) {}
void GfxDevice::UpdateSkinningResource(const void*, int32_t, void*) {}

void GfxDevice::SkinOnGPU(const GpuSkinSource& source, GfxBuffer* poseBuffer, GfxBuffer* output, int32_t vertexCount,
                          int32_t bonesPerVertex, uint32_t flags)
{
    ComputeShader* shader = FindSkinningShader(s_SkinningShader, "Internal-Skinning.compute");
    if (shader == nullptr)
        return;
    static const int32_t kMatrices = GetPropertyID("inMatrices");
    static const int32_t kVertices = GetPropertyID("inVertices");
    static const int32_t kSkin = GetPropertyID("inSkin");
    static const int32_t kOutput = GetPropertyID("outVertices");
    static const int32_t kVertexCount = GetPropertyID("g_VertCount");
    static const int32_t kVertexStride = GetPropertyID("g_VertStride");
    const int32_t stride = int32_t(source.strides[0] / 4);
    if (!IsDeformableChannelMask(flags) || vertexCount <= 0 || stride < MinimumStrideWords(flags))
        return;
    ProfilerMarkerScope scope(s_ComputeSkinningMarker);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent(&s_ComputeSkinningMarker);
    const int32_t kernel = SkinningKernelBase(bonesPerVertex) + int32_t((flags >> 1) & 3);
    shader->SetValue(kVertexCount, sizeof(vertexCount), &vertexCount);
    shader->SetValue(kVertexStride, sizeof(stride), &stride);
    shader->SetBuffer(kernel, kMatrices, ComputeIDOf(poseBuffer));
    shader->SetBuffer(kernel, kVertices, ComputeIDOf(source.buffers[0]));
    shader->SetBuffer(kernel, kSkin, source.bufferCount > 1 ? ComputeIDOf(source.buffers[1]) : 0);
    shader->SetBuffer(kernel, kOutput, ComputeIDOf(output));
    shader->Dispatch(kernel, (vertexCount + kThreadGroupSize - 1) / kThreadGroupSize, 1, 1);
    device.EndProfileEvent(&s_ComputeSkinningMarker);
}

void GfxDevice::ApplyBlendShapesOnGPU(GfxBuffer* vertexBuffer, GfxBuffer* blendShapeBuffer, uint32_t firstVertex,
                                      uint32_t vertexCount, uint32_t flags, float weight)
{
    ComputeShader* shader = FindSkinningShader(s_BlendShapeShader, "Internal-BlendShape.compute");
    if (shader == nullptr)
        return;
    static const int32_t kVertices = GetPropertyID("inOutMeshVertices");
    static const int32_t kDeltas = GetPropertyID("inBlendShapeVertices");
    static const int32_t kFirstVertex = GetPropertyID("g_FirstVert");
    static const int32_t kVertexCount = GetPropertyID("g_VertCount");
    static const int32_t kWeight = GetPropertyID("g_Weight");
    static const int32_t kVertexStride = GetPropertyID("g_VertStride");
    // For kernels that cannot ask a buffer its length (Metal); others have no such value.
    static const int32_t kVertexWords = GetPropertyID("g_VertWords");
    const int32_t stride = vertexBuffer != nullptr ? int32_t(vertexBuffer->GetStride() / 4) : 0;
    if (!IsDeformableChannelMask(flags) || vertexCount == 0 || stride < MinimumStrideWords(flags))
        return;
    ProfilerMarkerScope scope(s_ComputeSkinningMarker);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent(&s_ComputeSkinningMarker);
    const int32_t kernel = (flags & 6) == 6 ? 2 : int32_t((flags >> 1) & 1);
    const int32_t first = int32_t(firstVertex);
    const int32_t count = int32_t(vertexCount);
    shader->SetValue(kFirstVertex, sizeof(first), &first);
    shader->SetValue(kVertexCount, sizeof(count), &count);
    shader->SetValue(kWeight, sizeof(weight), &weight);
    shader->SetValue(kVertexStride, sizeof(stride), &stride);
    const int32_t words = int32_t(vertexBuffer->GetSize() / 4);
    shader->SetValue(kVertexWords, sizeof(words), &words);
    shader->SetBuffer(kernel, kVertices, ComputeIDOf(vertexBuffer));
    shader->SetBuffer(kernel, kDeltas, ComputeIDOf(blendShapeBuffer));
    shader->Dispatch(kernel, (count + kThreadGroupSize - 1) / kThreadGroupSize, 1, 1);
    device.EndProfileEvent(&s_ComputeSkinningMarker);
}

void GfxDevice::UpdateSkinPoseBuffer(GfxBuffer* buffer, SkinPoseData* poseData)
{
    if (poseData == nullptr)
        return;
    if (!poseData->fence.IsEmpty())
        CompleteFence(poseData->fence);
    SetComputeBufferData(buffer, poseData->matrices, (size_t)poseData->count * 64, 0);
    poseData->Release();
}
