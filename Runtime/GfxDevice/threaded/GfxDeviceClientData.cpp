// The client's operations that carry bytes or bring results back: texture uploads and texture data, image
// readbacks. Bytes travel as data blocks behind their records; results come back through slots on the
// caller's stack, which the worker fills before it acknowledges.

#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/threaded/GfxCommandDescription.h"
#include "Runtime/Graphics/TextureUploadDesc.h"

#include <algorithm>
#include <cstdint>

namespace
{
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

NativeTextureInfo GfxDeviceClient::QueryNativeTextureInfo(TextureID texture, int32_t a, int32_t b, int32_t c,
                                                          int32_t d)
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
