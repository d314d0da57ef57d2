/*
 * Stores a sparse texture's settings and deletes its device texture, with the destructor,
 * PrepareDestroy and UnloadFromGfxDevice all ending in one guarded delete.
 */
#include "Runtime/Graphics/SparseTexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <type_traits>

ZORVA_IMPLEMENT_OBJECT(SparseTexture, 171, kTypeNoFlags)

SparseTexture::SparseTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

SparseTexture::~SparseTexture()
{
    DeleteDeviceTexture();
}

void SparseTexture::DeleteDeviceTexture()
{
    if (!m_DeviceTextureCreated)
        return;
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->DeleteTexture(m_TexID);
    // Cleared even when there is no device any more, so that later calls find nothing left to
    // delete.
    m_DeviceTextureCreated = false;
}

void SparseTexture::PrepareDestroy()
{
    DeleteDeviceTexture();
    Super::PrepareDestroy();
}

void SparseTexture::UnloadFromGfxDevice(bool)
{
    DeleteDeviceTexture();
}

template <class TransferFunction> void SparseTexture::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    // A remap pass stops here, after the base class; the fields below are not transferred in it.
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        m_ColorSpace = NormalizeColorSpace(m_ColorSpace);
        return;
    }
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    int32_t format = int32_t(m_Format);
    transfer.Transfer(format, "m_Format");
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_MipCount, "m_MipCount");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    if (!transfer.IsReading())
        return;
    m_ColorSpace = NormalizeColorSpace(m_ColorSpace);
    uint32_t graphicsFormat = uint32_t(format);
    // Data up to version 1 holds a texture format number that must first be mapped to a graphics
    // format. The colour space is normalized before this because both conversions use it.
    if (transfer.IsVersionAtMost(1))
        graphicsFormat = GraphicsFormatFromStoredTextureFormat(uint32_t(format), m_ColorSpace);
    m_Format = ApplyColorSpaceToFormat(graphicsFormat, m_ColorSpace);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(SparseTexture)
