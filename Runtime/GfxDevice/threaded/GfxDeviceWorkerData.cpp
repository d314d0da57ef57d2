// The worker's side of the commands that carry bytes or bring results back: texture uploads and texture data,
// image readbacks. A data block is read before the call and released after it; a result is in its slot
// before the acknowledgement (RunCommand signals it for waiting commands).

#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandDescription.h"

namespace
{
using UploadOperation = void (GfxDevice::*)(TextureID, const TextureUploadDesc&);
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
