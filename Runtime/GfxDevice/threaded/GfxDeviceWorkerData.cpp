// The worker's side of the commands that carry bytes or bring results back: texture uploads and texture data,
// image readbacks, constant buffers, flattened property sheets, compute bindings, kernel binding tables,
// skinning poses and compute-buffer data,
// asynchronous readback requests, GPU fences, plug-in texture updates, stereo constant-buffer names, scheduled
// uploads. A data block is read before the call and released after it; a result is in its slot
// before the acknowledgement (RunCommand signals it for waiting commands).

#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandDescription.h"
#include "Runtime/GfxDevice/threaded/GfxComputeResourcesRecord.h"
#include "Runtime/Graphics/GPUFenceList.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstring>

namespace
{
using UploadOperation = void (GfxDevice::*)(TextureID, const TextureUploadDesc&);

// 10041: the blocks the client filled go into their buffers and are freed; the fence the writer took is
// completed first, since jobs may still be filling the blocks.
void ApplyConstantBufferUpdates(ThreadedStreamBuffer& reader, GfxDevice& device)
{
    auto [fence, count] = GfxReadRecord<kGfxCmdApplyConstantBufferUpdates>(reader);
    const uint32_t n = (uint32_t)std::max(count, 0);
    void* const* blocks = GfxReadArray<void*>(reader, n);
    const int32_t* bufferIDs = GfxReadArray<int32_t>(reader, n);
    const uint32_t* sizes = GfxReadArray<uint32_t>(reader, n);
    if (!fence.IsEmpty())
        CompleteFence(fence);
    for (uint32_t i = 0; i < n; ++i)
    {
        device.UpdateConstantBuffer(bufferIDs[i], blocks[i], sizes[i]);
        ZORVA_FREE(kMemTempJobAlloc, blocks[i]);
    }
}

// 10184: handles of the client's constant-buffer records become the real buffers they hold.
void SetComputeResourceBindings(GfxDeviceWorker& worker, ThreadedStreamBuffer& reader, GfxDevice& device)
{
    auto [count, value, dataSize] = GfxReadRecord<kGfxCmdSetComputeResourceBindings>(reader);
    const uint32_t n = (uint32_t)std::max(count, 0);
    const GfxComputeResourceBinding* recorded = GfxReadArray<GfxComputeResourceBinding>(reader, n);
    dynamic_array<GfxComputeResourceBinding> bindings(n, kMemTempAlloc);
    for (uint32_t i = 0; i < n; ++i)
    {
        bindings[i] = recorded[i];
        bindings[i].handle = GfxRealComputeResource(recorded[i]);
    }
    const void* data = worker.ReadData(reader, dataSize, false);
    device.SetComputeResourceBindings(count, bindings.data(), value, dataSize, dataSize != 0 ? data : nullptr);
    worker.ReleaseData(reader);
}
} // namespace

bool GfxDeviceWorker::RunDataCommand(int32_t command, ThreadedStreamBuffer& reader)
{
    GfxThreadableDevice& device = *m_Device;
    // The five whole-texture uploads share one record.
    UploadOperation upload = nullptr;
    switch (command)
    {
    case kGfxCmdUploadTexture2D:
        upload = &GfxDevice::UploadTexture2D;
        break;
    case kGfxCmdUploadTextureCube:
        upload = &GfxDevice::UploadTextureCube;
        break;
    case kGfxCmdUploadTexture3D:
        upload = &GfxDevice::UploadTexture3D;
        break;
    case kGfxCmdUploadTexture2DArray:
        upload = &GfxDevice::UploadTexture2DArray;
        break;
    case kGfxCmdUploadTextureCubeArray:
        upload = &GfxDevice::UploadTextureCubeArray;
        break;
    default:
        break;
    }
    if (upload != nullptr)
    {
        auto [texture, desc] = GfxReadRecord<kGfxCmdUploadTexture2D>(reader);
        // The caller's address travels in the description: null means no bytes follow.
        if (desc.data != nullptr && desc.dataSize != 0)
            desc.data = ReadData(reader, (uint32_t)desc.dataSize, (desc.uploadFlags & 1u) != 0);
        (device.*upload)(texture, desc);
        ReleaseData(reader);
        return true;
    }
    switch (command)
    {
    case kGfxCmdUploadTextureSubData2D:
    {
        auto [texture, size, mipLevel, region, format] = GfxReadRecord<kGfxCmdUploadTextureSubData2D>(reader);
        const void* data = ReadData(reader, size, false);
        device.UploadTextureSubData2D(texture, size != 0 ? static_cast<const uint8_t*>(data) : nullptr, size, mipLevel,
                                      region, format);
        ReleaseData(reader);
        return true;
    }
    case kGfxCmdQueryNativeTextureInfo:
    {
        auto [texture, a, b, c, d, result] = GfxReadRecord<kGfxCmdQueryNativeTextureInfo>(reader);
        *result = device.QueryNativeTextureInfo(texture, a, b, c, d);
        return true;
    }
    case kGfxCmdUpdateNativeTexture:
    {
        auto [texture, a, b, c, size, bytes] = GfxReadRecord<kGfxCmdUpdateNativeTexture>(reader);
        const void* data = bytes != 0 ? ReadData(reader, bytes, false) : nullptr;
        device.UpdateNativeTexture(texture, a, b, c, size, data);
        ReleaseData(reader);
        return true;
    }
    case kGfxCmdUpdateConstantBuffer:
    {
        auto [bufferID, size] = GfxReadRecord<kGfxCmdUpdateConstantBuffer>(reader);
        const void* data = size != 0 ? ReadData(reader, size, false) : nullptr;
        device.UpdateConstantBuffer(bufferID, data, size);
        ReleaseData(reader);
        return true;
    }
    case kGfxCmdRemapConstantBuffers:
    {
        auto [count, flags] = GfxReadRecord<kGfxCmdRemapConstantBuffers>(reader);
        const uint32_t n = (uint32_t)std::max(count, 0);
        const int32_t* oldIDs = GfxReadArray<int32_t>(reader, n);
        const int32_t* newIDs = GfxReadArray<int32_t>(reader, n);
        device.RemapConstantBuffers(oldIDs, newIDs, count, flags);
        return true;
    }
    case kGfxCmdApplyConstantBufferUpdates:
        ApplyConstantBufferUpdates(reader, device);
        return true;
    case kGfxCmdSetShaderPropertiesShared:
    {
        const uint64_t size = std::get<0>(GfxReadRecord<kGfxCmdSetShaderPropertiesShared>(reader));
        const uint8_t* flat = reinterpret_cast<const uint8_t*>(GfxReadText(reader, (uint32_t)size));
        // A view of the recorded bytes, gone after the call.
        ShaderPropertySheet sheet(kMemTempAlloc);
        sheet.ReadFlatInPlace(flat, (size_t)size);
        device.SetShaderPropertiesShared(&sheet);
        return true;
    }
    case kGfxCmdSetComputeResourceBindings:
        SetComputeResourceBindings(*this, reader, device);
        return true;
    case kGfxCmdUpdateComputeResources:
    {
        ComputeKernelBindings bindings;
        GfxReadComputeResources(reader, bindings);
        device.UpdateComputeResources(&bindings);
        return true;
    }
    case kGfxCmdUpdateSkinningResource:
    {
        const GfxSkinningUpdateRecord record = std::get<0>(GfxReadRecord<kGfxCmdUpdateSkinningResource>(reader));
        const GfxSkinningPoseRow* rows =
            GfxReadArray<GfxSkinningPoseRow>(reader, uint32_t(std::max(record.rowCount, 0)));
        device.UpdateSkinningResource(rows, record.count, record.destination);
        return true;
    }
    case kGfxCmdSetComputeBufferData:
    {
        auto [buffer, size, offset] = GfxReadRecord<kGfxCmdSetComputeBufferData>(reader);
        const void* data = ReadData(reader, (uint32_t)size, false);
        device.SetComputeBufferData(buffer, size != 0 ? data : nullptr, (size_t)size, (size_t)offset);
        ReleaseData(reader);
        return true;
    }
    case kGfxCmdGetComputeBufferData:
    {
        auto [buffer, size, offset, destination] = GfxReadRecord<kGfxCmdGetComputeBufferData>(reader);
        device.GetComputeBufferData(buffer, destination, (size_t)size, (size_t)offset);
        return true;
    }
    case kGfxCmdRequestAsyncReadback:
    {
        auto [record, request, number] = GfxReadRecord<kGfxCmdRequestAsyncReadback>(reader);
        device.RequestAsyncReadback(record->realData, request);
        // The status first: the client trusts it once it sees the request's number.
        const int32_t status =
            record->realData != nullptr ? record->realData->GetStatus() : (int32_t)GfxAsyncReadbackData::kStatusNone;
        record->realStatus.store(status, std::memory_order_release);
        record->completedRequest.store(number, std::memory_order_release);
        return true;
    }
    case kGfxCmdInsertGPUFence:
    {
        auto [fence, stage] = GfxReadRecord<kGfxCmdInsertGPUFence>(reader);
        device.InsertGPUFence(fence, stage);
        GPUFenceRelease(fence);
        return true;
    }
    case kGfxCmdWaitOnGPUFence:
    {
        auto [fence, stage] = GfxReadRecord<kGfxCmdWaitOnGPUFence>(reader);
        device.WaitOnGPUFence(fence, stage);
        GPUFenceRelease(fence);
        return true;
    }
    case kGfxCmdIssuePluginCustomTextureUpdate:
    {
        auto [callback, hasRequest] = GfxReadRecord<kGfxCmdIssuePluginCustomTextureUpdate>(reader);
        // The device and the plug-in write into the parameters: a copy of their own, not the stream's bytes.
        alignas(8) uint8_t request[kGfxPluginTextureUpdateSize];
        if (hasRequest)
            memcpy(request, GfxReadText(reader, kGfxPluginTextureUpdateSize), sizeof(request));
        device.IssuePluginCustomTextureUpdate(callback, hasRequest ? request : nullptr);
        return true;
    }
    case kGfxCmdSetStereoConstantBuffers:
    {
        auto [size, leftLength, rightLength, combinedLength] = GfxReadRecord<kGfxCmdSetStereoConstantBuffers>(reader);
        const char* left = leftLength != 0 ? GfxReadText(reader, leftLength) : nullptr;
        const char* right = rightLength != 0 ? GfxReadText(reader, rightLength) : nullptr;
        const char* combined = combinedLength != 0 ? GfxReadText(reader, combinedLength) : nullptr;
        device.SetStereoConstantBuffers(left, right, combined, size);
        return true;
    }
    case kGfxCmdScheduleAsyncResourceUpload:
    {
        auto [texture, data, outState] = GfxReadRecord<kGfxCmdScheduleAsyncResourceUpload>(reader);
        device.ScheduleAsyncResourceUpload(texture, data, outState);
        // The caller waits for its state (outside a recording, which never holds this command).
        m_Acknowledge.Signal();
        return true;
    }
    case kGfxCmdReadbackImage:
    {
        auto [image, region, x, y, result] = GfxReadRecord<kGfxCmdReadbackImage>(reader);
        *result = device.ReadbackImage(*image, region, x, y);
        return true;
    }
    default:
        return false;
    }
}
