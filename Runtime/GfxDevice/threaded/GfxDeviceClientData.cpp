// The client's operations that carry bytes or bring results back: texture uploads and texture data, image
// readbacks, constant buffers, flattened property sheets, compute bindings, kernel binding tables, skinning
// poses and compute-buffer data; GPU fences,
// which travel with a reference; plug-in texture updates, stereo constant-buffer names and scheduled uploads.
// Bytes travel as data blocks behind their records; results come back through slots on the
// caller's stack, which the worker fills before it acknowledges.

#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/threaded/GfxCommandDescription.h"
#include "Runtime/GfxDevice/threaded/GfxComputeResourcesRecord.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Graphics/GPUFenceList.h"
#include "Runtime/Graphics/TextureUploadDesc.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
template <GfxCommand command>
void WriteFenceRecord(ThreadedStreamBuffer& stream, GfxRecordingContext* recording, GPUFence* fence, int32_t stage)
{
    // Each run drops the reference its record carries: a list run again would drop more than it took.
    if (recording != nullptr)
        recording->notReplayable = true;
    GPUFenceAddRef(fence);
    GfxWriteRecord<command>(stream, fence, stage);
}

template <GfxCommand command>
void WriteTextureUpload(ThreadedStreamBuffer& stream, TextureID texture, const TextureUploadDesc& desc)
{
    GfxWriteRecord<command>(stream, texture, desc);
    if (desc.data != nullptr && desc.dataSize != 0)
        GfxWriteDataBlock(stream, desc.data, (uint32_t)desc.dataSize, (desc.uploadFlags & 1u) != 0);
}
} // namespace

bool GfxDeviceClient::RecordsTextureUpload(const TextureUploadDesc& desc)
{
    // A list that uploads cannot be run again: the texture may have changed since.
    if (m_RecordingDepth > 0)
        m_Recording.notReplayable = true;
    // A data block's size is 32-bit: a larger upload takes the device for the call.
    return m_Serialize && desc.dataSize <= UINT32_MAX;
}

#define ZORVA_CLIENT_TEXTURE_UPLOAD(name)                                                                              \
    void GfxDeviceClient::name(TextureID texture, const TextureUploadDesc& desc)                                       \
    {                                                                                                                  \
        if (RecordsTextureUpload(desc))                                                                                \
        {                                                                                                              \
            WriteTextureUpload<kGfxCmd##name>(*m_CurrentStream, texture, desc);                                        \
            FinishRecord(kGfxCmd##name);                                                                               \
            return;                                                                                                    \
        }                                                                                                              \
        OwnershipScope owned(*this, WritesForRenderThread());                                                          \
        m_RealDevice->name(texture, desc);                                                                             \
    }
ZORVA_CLIENT_TEXTURE_UPLOAD(UploadTexture2D)
ZORVA_CLIENT_TEXTURE_UPLOAD(UploadTextureCube)
ZORVA_CLIENT_TEXTURE_UPLOAD(UploadTexture3D)
ZORVA_CLIENT_TEXTURE_UPLOAD(UploadTexture2DArray)
ZORVA_CLIENT_TEXTURE_UPLOAD(UploadTextureCubeArray)
#undef ZORVA_CLIENT_TEXTURE_UPLOAD

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, uint32_t size, int32_t mipLevel,
                                             const RectInt& region, uint32_t format)
{
    if (m_RecordingDepth > 0)
        m_Recording.notReplayable = true;
    if (!m_Serialize)
        return m_RealDevice->UploadTextureSubData2D(texture, data, size, mipLevel, region, format);
    const uint32_t bytes = data != nullptr ? size : 0;
    GfxWriteRecord<kGfxCmdUploadTextureSubData2D>(*m_CurrentStream, texture, bytes, mipLevel, region, format);
    GfxWriteDataBlock(*m_CurrentStream, data, bytes, false);
    FinishRecord(kGfxCmdUploadTextureSubData2D);
}

NativeTextureInfo GfxDeviceClient::QueryNativeTextureInfo(TextureID texture, int32_t a, int32_t b, int32_t c, int32_t d)
{
    if (!WritesWaitingCall())
    {
        OwnershipScope owned(*this, WritesForRenderThread());
        return m_RealDevice->QueryNativeTextureInfo(texture, a, b, c, d);
    }
    NativeTextureInfo result = {1, 1};
    GfxWriteRecord<kGfxCmdQueryNativeTextureInfo>(*m_CurrentStream, texture, a, b, c, d, &result);
    FinishRecord(kGfxCmdQueryNativeTextureInfo);
    return result;
}

void GfxDeviceClient::UpdateNativeTexture(TextureID texture, int32_t a, int32_t b, int32_t c, int32_t size,
                                          const void* data)
{
    if (m_RecordingDepth > 0)
        m_Recording.notReplayable = true;
    if (!m_Serialize)
        return m_RealDevice->UpdateNativeTexture(texture, a, b, c, size, data);
    const uint32_t bytes = data != nullptr ? (uint32_t)std::max(size, 0) : 0;
    GfxWriteRecord<kGfxCmdUpdateNativeTexture>(*m_CurrentStream, texture, a, b, c, size, bytes);
    if (bytes != 0)
        GfxWriteDataBlock(*m_CurrentStream, data, bytes, false);
    FinishRecord(kGfxCmdUpdateNativeTexture);
}

bool GfxDeviceClient::ReadbackImage(ImageReference& image, const RectInt& region, int32_t x, int32_t y)
{
    if (!WritesWaitingCall())
    {
        OwnershipScope owned(*this, WritesForRenderThread());
        return m_RealDevice->ReadbackImage(image, region, x, y);
    }
    bool result = false;
    GfxWriteRecord<kGfxCmdReadbackImage>(*m_CurrentStream, &image, region, x, y, &result);
    FinishRecord(kGfxCmdReadbackImage);
    return result;
}

// ---- Constant buffers and property sheets

void GfxDeviceClient::UpdateConstantBuffer(int32_t bufferID, const void* data, uint32_t size)
{
    if (!m_Serialize)
        return m_RealDevice->UpdateConstantBuffer(bufferID, data, size);
    const uint32_t bytes = data != nullptr ? size : 0;
    GfxWriteRecord<kGfxCmdUpdateConstantBuffer>(*m_CurrentStream, bufferID, bytes);
    if (bytes != 0)
        GfxWriteDataBlock(*m_CurrentStream, data, bytes, false);
    FinishRecord(kGfxCmdUpdateConstantBuffer);
}

void GfxDeviceClient::RemapConstantBuffers(const int32_t* oldIDs, const int32_t* newIDs, int32_t count, uint32_t flags)
{
    if (!m_Serialize)
        return m_RealDevice->RemapConstantBuffers(oldIDs, newIDs, count, flags);
    const uint32_t n = (uint32_t)std::max(count, 0);
    GfxWriteRecord<kGfxCmdRemapConstantBuffers>(*m_CurrentStream, count, flags);
    GfxWriteArray(*m_CurrentStream, oldIDs, n);
    GfxWriteArray(*m_CurrentStream, newIDs, n);
    FinishRecord(kGfxCmdRemapConstantBuffers);
}

void GfxDeviceClient::AllocateConstantBufferUpdates(void** blocks, const uint32_t* sizes, int32_t count)
{
    if (!m_Serialize)
        return m_RealDevice->AllocateConstantBufferUpdates(blocks, sizes, count);
    // Job-temporary memory: the render thread frees it, which this thread's own temporary memory forbids.
    for (int32_t i = 0; i < count; ++i)
        blocks[i] = ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, sizes[i], 16);
}

void GfxDeviceClient::ApplyConstantBufferUpdates(JobFence& fence, void** blocks, const int32_t* bufferIDs,
                                                 const uint32_t* sizes, int32_t count)
{
    if (!m_Serialize)
        return m_RealDevice->ApplyConstantBufferUpdates(fence, blocks, bufferIDs, sizes, count);
    // The render thread frees the blocks after the first run: a list that ran it again would free them twice.
    if (m_RecordingDepth > 0)
        m_Recording.notReplayable = true;
    const uint32_t n = (uint32_t)std::max(count, 0);
    GfxWriteRecord<kGfxCmdApplyConstantBufferUpdates>(*m_CurrentStream, fence, count);
    GfxWriteArray(*m_CurrentStream, blocks, n);
    GfxWriteArray(*m_CurrentStream, bufferIDs, n);
    GfxWriteArray(*m_CurrentStream, sizes, n);
    FinishRecord(kGfxCmdApplyConstantBufferUpdates);
    // The render thread completes the fence; the blocks are its now.
    fence.Clear();
    for (uint32_t i = 0; i < n; ++i)
        blocks[i] = nullptr;
}

void GfxDeviceClient::SetShaderPropertiesShared(const ShaderPropertySheet* properties)
{
    if (properties == nullptr || properties->GetPropertyCount() == 0)
        return;
    // The flat form leaves out properties a dynamic sheet has not merged yet; such a sheet, and one too large
    // for a packet of the stream, is read by the device itself.
    const size_t size = properties->GetFlatSize();
    if (!m_Serialize || properties->HasAppendedProperties() || size > m_CurrentStream->GetMaxPacketSize())
    {
        OwnershipScope owned(*this, WritesForRenderThread());
        return m_RealDevice->SetShaderPropertiesShared(properties);
    }
    GfxWriteRecord<kGfxCmdSetShaderPropertiesShared>(*m_CurrentStream, (uint64_t)size);
    properties->WriteFlat(static_cast<uint8_t*>(m_CurrentStream->GetWritePointer((uint32_t)size, 4)));
    FinishRecord(kGfxCmdSetShaderPropertiesShared);
}

// ---- Compute bindings

void GfxDeviceClient::SetComputeResourceBindings(int32_t count, const GfxComputeResourceBinding* bindings,
                                                 int32_t value, uint32_t dataSize, const void* data)
{
    if (count <= 0)
        return;
    if (!m_Serialize)
    {
        dynamic_array<GfxComputeResourceBinding> real((size_t)count, kMemTempAlloc);
        for (int32_t i = 0; i < count; ++i)
        {
            real[i] = bindings[i];
            real[i].handle = GfxRealComputeResource(bindings[i]);
        }
        return m_RealDevice->SetComputeResourceBindings(count, real.data(), value, dataSize, data);
    }
    const uint32_t bytes = data != nullptr ? dataSize : 0;
    GfxWriteRecord<kGfxCmdSetComputeResourceBindings>(*m_CurrentStream, count, value, bytes);
    GfxWriteArray(*m_CurrentStream, bindings, (uint32_t)count);
    GfxWriteDataBlock(*m_CurrentStream, data, bytes, false);
    FinishRecord(kGfxCmdSetComputeResourceBindings);
}

// The kernel's tables are copied: the caller sets the next kernel's into the same record before this one runs.
// A null record binds nothing on any device.
void GfxDeviceClient::UpdateComputeResources(const void* resources)
{
    if (resources == nullptr)
        return;
    if (!m_Serialize)
        return m_RealDevice->UpdateComputeResources(resources);
    GfxWriteCommandID(*m_CurrentStream, kGfxCmdUpdateComputeResources);
    GfxWriteComputeResources(*m_CurrentStream, *static_cast<const ComputeKernelBindings*>(resources));
    FinishRecord(kGfxCmdUpdateComputeResources);
}

// ---- Skinning poses

// The pose is `count` matrices, copied as their rows: the caller releases it once the call returns.
void GfxDeviceClient::UpdateSkinningResource(const void* source, int32_t count, void* destination)
{
    const uint64_t rows = uint64_t(std::max(count, 0)) * kGfxSkinningRowsPerMatrix;
    const uint64_t bytes = rows * sizeof(GfxSkinningPoseRow);
    // A pose larger than one packet of the stream takes the device for the call.
    if (!WritesForRenderThread() || source == nullptr || bytes > m_CurrentStream->GetMaxPacketSize())
    {
        OwnershipScope owned(*this, WritesForRenderThread());
        return m_RealDevice->UpdateSkinningResource(source, count, destination);
    }
    const GfxSkinningUpdateRecord record = {int32_t(rows), source, bytes, count,
                                            int32_t(sizeof(GfxSkinningPoseRow)), destination, 0};
    GfxWriteRecord<kGfxCmdUpdateSkinningResource>(*m_CurrentStream, record);
    GfxWriteArray(*m_CurrentStream, static_cast<const GfxSkinningPoseRow*>(source), uint32_t(rows));
    FinishRecord(kGfxCmdUpdateSkinningResource);
}

// ---- Compute-buffer data

void GfxDeviceClient::SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset)
{
    if (m_RecordingDepth > 0)
        m_Recording.notReplayable = true;
    // A data block's size is 32-bit: larger writes take the device for the call.
    if (!m_Serialize || size > UINT32_MAX)
    {
        OwnershipScope owned(*this, WritesForRenderThread());
        return m_RealDevice->SetComputeBufferData(buffer, data, size, offset);
    }
    const uint64_t bytes = data != nullptr ? size : 0;
    GfxWriteRecord<kGfxCmdSetComputeBufferData>(*m_CurrentStream, buffer, bytes, (uint64_t)offset);
    GfxWriteDataBlock(*m_CurrentStream, data, (uint32_t)bytes, false);
    FinishRecord(kGfxCmdSetComputeBufferData);
}

void GfxDeviceClient::GetComputeBufferData(GfxBuffer* buffer, void* destination, size_t size, size_t offset)
{
    if (!WritesWaitingCall())
    {
        OwnershipScope owned(*this, WritesForRenderThread());
        return m_RealDevice->GetComputeBufferData(buffer, destination, size, offset);
    }
    GfxWriteRecord<kGfxCmdGetComputeBufferData>(*m_CurrentStream, buffer, (uint64_t)size, (uint64_t)offset,
                                                destination);
    FinishRecord(kGfxCmdGetComputeBufferData);
}

// ---- GPU fences: the record holds a reference, which the render thread drops once the command ran

void GfxDeviceClient::InsertGPUFence(GPUFence* fence, int32_t stage)
{
    if (!m_Serialize)
        return m_RealDevice->InsertGPUFence(fence, stage);
    WriteFenceRecord<kGfxCmdInsertGPUFence>(*m_CurrentStream, GetRecordingContext(), fence, stage);
    FinishRecord(kGfxCmdInsertGPUFence);
}

void GfxDeviceClient::WaitOnGPUFence(GPUFence* fence, int32_t stage)
{
    if (!m_Serialize)
        return m_RealDevice->WaitOnGPUFence(fence, stage);
    WriteFenceRecord<kGfxCmdWaitOnGPUFence>(*m_CurrentStream, GetRecordingContext(), fence, stage);
    FinishRecord(kGfxCmdWaitOnGPUFence);
}

// ---- Plug-ins, stereo and uploads

void GfxDeviceClient::IssuePluginCustomTextureUpdate(GfxPluginTextureUpdateCallback callback, void* request)
{
    if (!m_Serialize)
        return m_RealDevice->IssuePluginCustomTextureUpdate(callback, request);
    // The parameters are copied: the caller's may be gone when the render thread runs the update.
    GfxWriteRecord<kGfxCmdIssuePluginCustomTextureUpdate>(*m_CurrentStream, callback, request != nullptr);
    if (request != nullptr)
        GfxWriteText(*m_CurrentStream, request, kGfxPluginTextureUpdateSize);
    FinishRecord(kGfxCmdIssuePluginCustomTextureUpdate);
}

void GfxDeviceClient::SetStereoConstantBuffers(const char* leftName, const char* rightName, const char* combinedName,
                                               uint32_t size)
{
    if (!m_Serialize)
        return m_RealDevice->SetStereoConstantBuffers(leftName, rightName, combinedName, size);
    const char* names[3] = {leftName, rightName, combinedName};
    uint32_t lengths[3];
    for (int32_t i = 0; i < 3; ++i)
        lengths[i] = names[i] != nullptr ? (uint32_t)strlen(names[i]) + 1 : 0;
    GfxWriteRecord<kGfxCmdSetStereoConstantBuffers>(*m_CurrentStream, size, lengths[0], lengths[1], lengths[2]);
    for (int32_t i = 0; i < 3; ++i)
    {
        if (lengths[i] != 0)
            GfxWriteText(*m_CurrentStream, names[i], lengths[i]);
    }
    FinishRecord(kGfxCmdSetStereoConstantBuffers);
}

void GfxDeviceClient::ScheduleAsyncResourceUpload(void* texture, void* data, void** outState)
{
    // The upload's state comes back through the caller's slot: only a call that waits can fill it in time.
    if (!WritesWaitingCall() || m_CurrentStream != m_RenderThreadStream)
    {
        OwnershipScope owned(*this, WritesForRenderThread());
        return m_RealDevice->ScheduleAsyncResourceUpload(texture, data, outState);
    }
    GfxWriteRecord<kGfxCmdScheduleAsyncResourceUpload>(*m_CurrentStream, texture, data, outState);
    FinishRecord(kGfxCmdScheduleAsyncResourceUpload);
    GfxWake(*m_CurrentStream);
    m_Worker->WaitForAcknowledge();
}
