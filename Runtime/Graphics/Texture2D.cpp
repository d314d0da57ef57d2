/*
 * Keeps a 2D image as a reference-counted pixel block and brings it to the device, either directly
 * from that block or as a streamed read from a resource file. A texture enters through
 * InitTexture, when made from code, or through Transfer, PostRead and AwakeFromLoad, in that
 * order, when loaded. An image whose size the device cannot take as it stands gets two device
 * textures: a converted one under m_TexID and an unscaled one under m_UnscaledTexID. The block may
 * be shared with other holders, so code that changes pixels first makes it the texture's own. The
 * flags m_TextureUploaded and m_HasUnscaledTexture record which device textures
 * DestroyDeviceTextures has to delete.
 */
#include "Runtime/Graphics/Texture2D.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxUtilities.h"
#include "Runtime/Graphics/AsyncTextureUpload.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/TextureBlockUtilities.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/SerializedShaderRecord.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <type_traits>

// The two class callbacks create and destroy the texture streaming manager. Code here that uses
// the manager tests it for null, so textures also work while none exists.
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(Texture2D, 28, kTypeNoFlags, &Texture2D::InitializeClass, nullptr,
                                      &Texture2D::CleanupClass)

namespace
{
namespace texture2d_rules
{
bool IsPowerOfTwo(int32_t value)
{
    // Subtracting one flips the lowest set bit and those below it, so the AND is zero for a single
    // set bit: 8 & 7 is 0, but 6 & 5 is 4. The first test rejects zero and negative values.
    return value > 0 && (value & (value - 1)) == 0;
}

int32_t NextPowerOfTwo(int32_t value)
{
    // Doubles from 1 until the value is reached: 5 gives 8, and 8 stays 8. The loop ends at 1 <<
    // 30 because one more shift would overflow a signed 32-bit integer. Zero and negative values
    // come back unchanged.
    int32_t result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return value <= 0 ? value : result;
}

bool IsCrunched(TextureFormat format)
{
    // These are the four codes CrunchedFormOf can turn another format into; keep the two lists in
    // step.
    return format == 28 || format == 29 || format == 64 || format == 65;
}

bool IsValidCreationFormat(int32_t format)
{
    return (format >= 1 && format <= 34) || (format >= 41 && format <= 53) || (format >= 62 && format <= 71) ||
           format == 1000 || format == 1002;
}

TextureFormat CrunchedFormOf(TextureFormat format)
{
    // Formats without a crunched form, and those already crunched, come back unchanged, so
    // applying this twice does no harm.
    switch (format)
    {
    case 10:
        return 28;
    case 12:
        return 29;
    case 34:
        return 64;
    case 47:
        return 65;
    default:
        return format;
    }
}

bool IsOpenGLESRenderer()
{
    const GfxDeviceRenderer renderer = GetGfxDeviceRenderer();
    return renderer == 8 || renderer == 11 || renderer == 17;
}

int32_t FullChain(int32_t width, int32_t height)
{
    // At least one level, also for a zero-sized texture, so callers can use the result as an upper
    // bound for a clamp that starts at 1.
    return std::max(CalculateMipMapCount3D(width, height, 1), 1);
}

void ReleaseBlock(SharedTextureData*& block)
{
    // Drops one reference and clears the caller's pointer, so a second call on the same member
    // does nothing. The pixels live on while another holder has a reference.
    if (block != nullptr)
        block->Release();
    block = nullptr;
}

// Stored values of 16-bit and 32-bit formats in the other byte order.
void SwapPixelBytes(uint8_t* data, uint64_t size, TextureFormat format)
{
    // Works in place on whole values: the bound i + 1 < size leaves an odd last byte alone.
    // Formats not named here are left as they were read.
    if (format == 2 || format == 7 || format == 13)
        for (uint64_t i = 0; i + 1 < size; i += 2)
            std::swap(data[i], data[i + 1]);
    else if (format == 6)
        for (uint64_t i = 0; i + 3 < size; i += 4)
        {
            // Outer pair, then inner pair: the bytes A B C D become D C B A.
            std::swap(data[i], data[i + 3]);
            std::swap(data[i + 1], data[i + 2]);
        }
}
} // namespace texture2d_rules
} // namespace

Texture2D::Texture2D(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode)
{
    // The second ID is reserved for every 2D texture, whether or not an unscaled copy is ever
    // made. It stays the same across uploads until PrepareDestroy gives it back.
    m_UnscaledTexID = AllocateTextureID();
}

Texture2D::~Texture2D()
{
    // After PrepareDestroy the upload flags are already cleared, so the call below does not delete
    // the same device textures twice.
    texture2d_rules::ReleaseBlock(m_TexData);
    DestroyDeviceTextures();
}

void Texture2D::PrepareDestroy()
{
    // The streaming manager lets go of the texture first, before its device textures and IDs
    // disappear.
    if (TextureStreamingManager* streaming = GetTextureStreamingManagerPtr())
        streaming->RemoveTexture(*this);
    // Must come before the IDs are released, because the device deletes the textures by ID.
    DestroyDeviceTextures();
    if (m_UnscaledTexID != 0)
    {
        // The map entry goes before the ID does, so a lookup cannot find this texture under an ID
        // that was handed out again. Zeroing the member keeps a second call from releasing it
        // twice.
        EraseTextureID(m_UnscaledTexID);
        ReleaseTextureID(m_UnscaledTexID);
        m_UnscaledTexID = 0;
    }
    // The base runs last because it gives up m_TexID, which DestroyDeviceTextures still needed
    // above.
    Super::PrepareDestroy();
}

void Texture2D::Reset()
{
    // Removal comes before m_StreamingIndex is set to -1 below, so the manager still sees the
    // index the texture was listed with.
    if (TextureStreamingManager* streaming = GetTextureStreamingManagerPtr())
        streaming->RemoveTexture(*this);
    Super::Reset();
    m_TextureSettings.Reset();
    m_StreamingMipmaps = false;
    m_StreamingMipmapsPriority = 0;
    m_StreamingIndex = -1;
}

void Texture2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // With this bit set in the mode, loading ends after the base class's part: nothing is uploaded
    // or finished here.
    if ((mode & 0x20) != 0)
        return;
    // The streamed upload has precedence. When a stream path is set, AsyncUploadFromStreamData
    // also drops the pixel block, so UploadTexture runs just for textures that carry their pixels
    // themselves.
    if (!AsyncUploadFromStreamData() && m_TexData != nullptr)
        UploadTexture();
}

void Texture2D::PostRead()
{
    Super::PostRead();
    // Queues the streamed read early so that AwakeFromLoad only has to finish it. With mip
    // streaming in force for this texture the read starts at the manager's initial level, capped
    // at the mip count: 5 levels and an initial level of 7 ask for 5 to be skipped. Otherwise
    // nothing is skipped.
    const TextureStreamingManager* streaming = GetTextureStreamingManagerPtr();
    if (!m_StreamingMipmaps || streaming == nullptr || !streaming->IsStreamingInForce())
        BeginAsyncUploadFromStreamData(0, true);
    else
        BeginAsyncUploadFromStreamData(std::min(CountMipmaps(), streaming->GetInitialMipLevel()), true);
}

TextureFormat Texture2D::GetEffectiveFormat() const
{
    // The block's own format wins over the member. Without a block, the unset value -1 counts as
    // format 5, so callers get a usable format in either case.
    if (m_TexData != nullptr)
        return m_TexData->GetFormat();
    return m_TextureFormat == TextureFormat(-1) ? TextureFormat(5) : m_TextureFormat;
}

MemLabelId Texture2D::GetPixelLabel() const
{
    // Compares just the low 12 bits of the label's identifier. Pixels of a texture allocated under
    // the texture cache label are accounted there too, all others under the general texture label.
    return (GetMemoryLabel().identifier & 0xFFF) == kMemTextureCacheId ? kMemTextureCache : kMemTexture;
}

void Texture2D::ApplySettings()
{
    // The filter settings are adjusted to the format before the device sees them. The adjustment
    // is made in m_TextureSettings itself, so it remains after the call.
    ApplyFilterFallbackForTextureFormat(m_TextureSettings, GetEffectiveFormat());
    const int32_t colorSpace = GetActiveTextureColorSpace();
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), colorSpace, GetSamplerMode(), !m_PowerOfTwo);
    // The unscaled copy is the one bound when it exists, so it needs the same filter, wrap and
    // bias as the main texture.
    if (m_HasUnscaledTexture)
        m_TextureSettings.Apply(m_UnscaledTexID, GetDimension(), HasMipMap(), colorSpace, GetSamplerMode(),
                                !m_PowerOfTwo);
}

float Texture2D::GetTexelSizeX() const
{
    // With an unscaled copy the texel size follows the image, not the device size: a width of 100
    // gives 0.01, even if the scaled texture is 128 wide. A zero width falls back to the stored
    // value instead of dividing by zero.
    return m_HasUnscaledTexture && m_Width > 0 ? 1.0f / float(m_Width) : m_TexelSizeX;
}

float Texture2D::GetTexelSizeY() const
{
    return m_HasUnscaledTexture && m_Height > 0 ? 1.0f / float(m_Height) : m_TexelSizeY;
}

bool Texture2D::IsNPOTUsable() const
{
    // At support level 1 other sizes work only without mip maps; every other level answers true
    // here. PrepareUploadImages and the streamed request both use this to decide whether an image
    // must be converted.
    return GetGraphicsCaps().npotSupport == 1 ? !HasMipMap() : true;
}

bool Texture2D::IsReloadable() const
{
    // Textures made non-readable and those around a native texture have no source to rebuild from,
    // so they are ruled out before the CPU data and the asset file are considered.
    if (m_MadeNonReadable || (m_InitFlags & kExternalTexture) != 0)
        return false;
    if (m_TexData != nullptr || m_IsReadable)
        return true;
    return IsAssetFileAvailable();
}

void Texture2D::UnloadFromGfxDevice(bool forceUnloadAll)
{
    // UploadToGfxDevice does not bring such a texture back, so it stays on the device unless the
    // caller insists on unloading everything.
    if (m_MadeNonReadable && !forceUnloadAll)
        return;
    DestroyDeviceTextures();
}

void Texture2D::UploadToGfxDevice()
{
    if (m_MadeNonReadable)
        return;
    // Reading the object again from its file covers textures that no longer have CPU data.
    // UploadTexture handles the ones that do.
    if (ReloadFromDisk())
        return;
    const TextureStreamingManager* streaming = GetTextureStreamingManagerPtr();
    UploadTexture(streaming != nullptr ? streaming->GetResidentMipLevel(*this) : 0);
}

bool Texture2D::ExtractImage(ImageReference& image, int32_t mip) const
{
    if (m_TexData == nullptr || !m_TexData->HasData())
    {
        ErrorStringObject("Texture is not accessible.", GetInstanceID());
        return false;
    }
    TextureDataView view = m_TexData->GetView();
    // A level outside the chain is clamped rather than refused: with 5 levels, 9 gives level 4 and
    // -1 gives level 0.
    const int32_t level = std::clamp(mip, 0, std::max(view.mipCount - 1, 0));
    // A view of the chain from the level asked for.
    const uint64_t offset = view.GetLevelOffset(level);
    // Pointer, byte count, sizes and level count must move together, or later level offsets would
    // be wrong. For level 3 of a 256x64 image with 9 levels the view becomes 32x8 with 6 levels.
    // The sizes stop at 1, as 64 >> 7 would be 0.
    view.data += offset;
    view.imageSize -= offset;
    view.width = std::max(view.width >> level, 1);
    view.height = std::max(view.height >> level, 1);
    view.mipCount -= level;
    // Just the first image is offered, since the adjusted byte count no longer describes the
    // distance to the next one.
    view.imageCount = 1;
    return ::ExtractImage(view, image, kBlitBilinear, false, 0);
}

int32_t Texture2D::GetDeviceSize(int32_t size, bool mipMapped, TextureFormat format)
{
    // Rounds up to whole compression blocks, then to a power of two if mip maps need it. With
    // block width 4, size 10 becomes 13 / 4 * 4 = 12, and 16 for a mip-mapped texture where
    // npotSupport is not 2. The sum is taken in 64 bits so that a large size cannot overflow.
    // Creation, loading and both upload paths use this function, so their device sizes agree.
    const int32_t alignment = GetTextureFormatBlockWidth(format);
    int32_t aligned = size;
    if (alignment > 1 && size > 0)
        aligned = int32_t((int64_t(size) + alignment - 1) / alignment * alignment);
    if (mipMapped && GetGraphicsCaps().npotSupport != 2)
        aligned = texture2d_rules::NextPowerOfTwo(aligned);
    return aligned;
}

int32_t Texture2D::GetFullMipCount() const
{
    // Counted from the image's own size, not from the possibly larger device size in m_GLWidth and
    // m_GLHeight.
    return HasMipMap() ? texture2d_rules::FullChain(m_Width, m_Height) : 1;
}

bool Texture2D::InitTexture(int32_t width, int32_t height, int32_t format, int32_t flags, int32_t imageCount,
                            int32_t mipCount, void* nativeTexture, int32_t nativeDimension)
{
    using namespace texture2d_rules;
    // The checks down to the size calculation come before any change, so a false result leaves the
    // texture as it was. A width or height of zero is accepted.
    if (width > kMaxTextureSize || height > kMaxTextureSize || width < 0 || height < 0)
    {
        ErrorStringObject("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!IsValidCreationFormat(format))
    {
        DebugStringToFilePrintf(__FILE__, __LINE__, kLogModeError, "Invalid texture format (%d) for Texture2D", format);
        return false;
    }
    // Formats in this range are accepted only if the device can sample them exactly, with no
    // substitute format.
    if (format >= 15 && format <= 22 &&
        !GetGraphicsCaps().IsFormatSupported(TextureFormatToGraphicsFormat(TextureFormat(format), false), kUsageSample,
                                             kFormatSupportExact))
    {
        DebugStringToFilePrintf(__FILE__, __LINE__, kLogModeError, "TextureFormat %d is not supported on this platform",
                                format);
        return false;
    }
    const bool mipMapped = (flags & kMipmapFlag) != 0;
    // -1 asks for the full chain, counted from the device size: 100x50 on a device that needs
    // powers of two is 128x64 and gets 8 levels.
    if (mipCount == -1)
        mipCount = mipMapped ? FullChain(GetDeviceSize(width, true, TextureFormat(format)),
                                         GetDeviceSize(height, true, TextureFormat(format)))
                             : 1;
    TextureFormat textureFormat = TextureFormat(format);
    if (IsCrunched(textureFormat))
        flags |= kCrunchedFlag;
    uint64_t imageSize = 0;
    // For crunched data no byte count follows from width and height, so the image size stays 0. A
    // plain format with a crunched form is switched to it here: 10 becomes 28.
    if ((flags & kCrunchedFlag) != 0)
        textureFormat = CrunchedFormOf(textureFormat);
    else
    {
        imageSize = mipMapped ? GetMipChainOffset(width, height, textureFormat, std::max(mipCount, 1))
                              : GetTextureLevelSize(width, height, textureFormat);
        // A negative image count counts as zero. Both factors fit in 32 bits once the first test
        // has passed, so the 64-bit products cannot wrap and the comparison with UINT32_MAX holds.
        const uint64_t count = uint64_t(std::max(imageCount, 0));
        if (imageSize > UINT32_MAX || (count != 0 && imageSize * count > UINT32_MAX) ||
            imageSize * count + GetTextureFormatTailBytes(textureFormat) > UINT32_MAX)
            return false;
    }
    if (nativeTexture != nullptr)
    {
        if (HasGfxDevice())
            GetGfxDevice().RegisterNativeTexture(m_TexID, nativeTexture);
        // The flag keeps InitTextureInternal from allocating pixels, and makes UploadTexture warn
        // instead of reporting missing data as an error.
        flags |= kExternalTexture;
    }
    (void)nativeDimension;
    InitTextureInternal(width, height, textureFormat, imageSize, flags, imageCount, mipCount);
    return true;
}

bool Texture2D::InitTextureFromGraphicsFormat(int32_t width, int32_t height, uint32_t graphicsFormat, int32_t flags,
                                              int32_t imageCount, int32_t mipCount)
{
    if (!InitTexture(width, height, int32_t(GetTextureFormatFromGraphicsFormat(graphicsFormat)), flags, imageCount,
                     mipCount))
        return false;
    // The format code given to InitTexture does not say whether the pixels are sRGB, so that is
    // stored separately. It comes after the check, so a failed creation leaves the colour space
    // alone.
    SetStoredColorSpaceNoDirty(IsSRGBFormat(graphicsFormat) ? 1 : 0);
    return true;
}

void Texture2D::InitTextureInternal(int32_t width, int32_t height, TextureFormat format, uint64_t imageSize,
                                    int32_t flags, int32_t imageCount, int32_t mipCount)
{
    using namespace texture2d_rules;
    TextureStreamingManager* streaming = GetTextureStreamingManagerPtr();
    // The texture leaves the streaming manager while its sizes and level count change, and is
    // listed again at the end when they are consistent.
    if (streaming != nullptr)
        streaming->RemoveTexture(*this);
    ReleaseBlock(m_TexData);
    // Must run before m_InitFlags is replaced: the old flags tell whether a native texture has to
    // be unregistered. A caller that passes kKeepDeviceTextures keeps the existing device
    // textures.
    if ((flags & kKeepDeviceTextures) == 0)
        DestroyDeviceTextures();
    m_InitFlags = flags;
    m_TextureDimension = kTexDim2D;
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    m_CompleteImageSize = int32_t(std::min<uint64_t>(imageSize, INT32_MAX));
    m_ImageCount = imageCount;
    const bool mipMapped = (flags & kMipmapFlag) != 0;
    m_GLWidth = GetDeviceSize(width, mipMapped, format);
    m_GLHeight = GetDeviceSize(height, mipMapped, format);
    // A count outside the possible chain falls back to a single level rather than to the nearest
    // valid one: for 128x64, whose chain has 8 levels, asking for 9 gives 1.
    m_MipCount = mipCount >= 1 && mipCount <= FullChain(m_GLWidth, m_GLHeight) ? mipCount : 1;
    // Textures around a native texture get no block. Otherwise the pixels are filled unless the
    // caller said it will write them all itself.
    if ((flags & kExternalTexture) == 0)
        m_TexData = SharedTextureData::Create(
            GetPixelLabel(), width, height, format, imageSize, imageCount, m_MipCount,
            SharedTextureData::kAllocate |
                ((flags & kDontInitializePixels) != 0 ? 0u : uint32_t(SharedTextureData::kFill)));
    // Texel sizes follow the device size, with 1 for an empty side to avoid a division by zero.
    // Uploading may set them again.
    m_TexelSizeX = m_GLWidth > 0 ? 1.0f / float(m_GLWidth) : 1.0f;
    m_TexelSizeY = m_GLHeight > 0 ? 1.0f / float(m_GLHeight) : 1.0f;
    m_PowerOfTwo = IsPowerOfTwo(GetDataWidth()) && IsPowerOfTwo(GetDataHeight());
    if (streaming != nullptr)
        streaming->AddTexture(*this);
}

void Texture2D::UnshareTextureData()
{
    // Copy on write: a count of 1 means no other holder could see a change, so nothing is copied.
    // Call this before writing to the block, and fetch data pointers afterwards, since the block
    // may be a new one.
    if (m_TexData == nullptr || m_TexData->GetRefCount() == 1)
        return;
    // Cloned before the release, because after it another holder could free the old block.
    SharedTextureData* copy = m_TexData->Clone();
    m_TexData->Release();
    m_TexData = copy;
}

SharedTextureData* Texture2D::AcquireSharedTextureData()
{
    // The caller owns the added reference and must release it. The result is null when the texture
    // has no pixels.
    if (m_TexData != nullptr)
        m_TexData->AddRef();
    return m_TexData;
}

bool Texture2D::SetSharedTextureData(SharedTextureData* block)
{
    // Sizes and format held by the texture are not updated here, so a block with another layout is
    // refused. The comparison needs two blocks: with none on either side the call goes through.
    if (m_TexData != nullptr && block != nullptr && !m_TexData->HasSameLayout(*block))
        return false;
    // The old block is released before the new one gets its reference, and they may be the same
    // block, so the caller must hold its own reference during the call.
    texture2d_rules::ReleaseBlock(m_TexData);
    if (block != nullptr)
        block->AddRef();
    m_TexData = block;
    return true;
}

bool Texture2D::GetWritableImageData(ImageReference& image, int32_t imageIndex, int32_t mip)
{
    if (m_TexData == nullptr)
        return false;
    // Makes the block the texture's own first, so that what the caller writes through the image
    // does not reach other holders.
    UnshareTextureData();
    ++m_UpdateCount;
    // Compressed blocks cannot be written pixel by pixel, so they give no image.
    if (IsCompressedTextureFormat(m_TexData->GetFormat()) || !m_TexData->HasData())
        return false;
    return m_TexData->GetImageReference(image, imageIndex, mip);
}

void Texture2D::ReleaseTextureData()
{
    texture2d_rules::ReleaseBlock(m_TexData);
}

bool Texture2D::BeginAsyncUploadForStreamedMip(int32_t mipsToSkip)
{
    // Unlike the first read in PostRead, this one passes false for keepLink. Skip counts below
    // zero or above the mip count are brought into range first.
    return BeginAsyncUploadFromStreamData(std::clamp(mipsToSkip, 0, CountMipmaps()), false);
}

bool Texture2D::IsAsyncUploadDone() const
{
    return GetUploadHandle().IsFinished();
}

void Texture2D::DestroyDeviceTextures()
{
    // The device may already be gone at shutdown, so each call tests for it. The flags are cleared
    // in either case, which makes repeated calls harmless.
    GfxDevice* device = GetUncheckedGfxDevice();
    if ((m_InitFlags & kExternalTexture) != 0 && m_TexID != 0 && device != nullptr)
        device->UnregisterNativeTexture(m_TexID);
    if (m_TextureUploaded)
    {
        if (device != nullptr)
            device->DeleteTexture(m_TexID);
        m_TextureUploaded = false;
    }
    if (m_HasUnscaledTexture)
    {
        if (device != nullptr)
            device->DeleteTexture(m_UnscaledTexID);
        m_HasUnscaledTexture = false;
    }
}

SharedTextureData* Texture2D::CreateDeviceSizeBlock(TextureFormat format) const
{
    // The block has the size the device takes, with a full chain if the texture has mip maps:
    // 100x60 becomes 128x64 with 8 levels where powers of two are needed. The size depends on the
    // format's block width, so two formats may give different sizes. The caller owns the one
    // reference.
    const bool mipMapped = HasMipMap();
    const int32_t width = GetDeviceSize(m_Width, mipMapped, format),
                  height = GetDeviceSize(m_Height, mipMapped, format);
    const int32_t mipCount = mipMapped ? texture2d_rules::FullChain(width, height) : 1;
    const uint64_t imageSize =
        mipMapped ? GetMipChainOffset(width, height, format, mipCount) : GetTextureLevelSize(width, height, format);
    const int32_t imageCount = m_TexData != nullptr ? m_TexData->GetImageCount() : 0;
    return SharedTextureData::Create(kMemTexture, width, height, format, imageSize, imageCount, mipCount,
                                     SharedTextureData::kAllocate | SharedTextureData::kFill);
}

void Texture2D::PrepareUploadImages(SharedTextureData*& primary, SharedTextureData*& unscaled)
{
    // Needs m_TexData to be set. Both results come back with a reference the caller must give up,
    // even when they are the same block.
    UnshareTextureData();
    if (m_TextureDimension == kTexDimAny)
        m_TextureDimension = kTexDim2D;
    const TextureFormat format = GetEffectiveFormat();
    const int32_t alignment = GetTextureFormatBlockWidth(format);
    // The image can go up as it is if both sides are whole compression blocks and its size is a
    // power of two or otherwise usable. Both outputs are then the texture's own block, with one
    // added reference each, and no pixels are copied.
    if (m_Width % alignment == 0 && m_Height % alignment == 0 && (m_PowerOfTwo || IsNPOTUsable()))
    {
        primary = AcquireSharedTextureData();
        unscaled = AcquireSharedTextureData();
        m_TexelSizeX = m_Width > 0 ? 1.0f / float(m_Width) : 1.0f;
        m_TexelSizeY = m_Height > 0 ? 1.0f / float(m_Height) : 1.0f;
        return;
    }
    const TextureDataView source = m_TexData->GetView();
    // Every level of every image: the primary scaled to its size, the unscaled placed top-left.
    auto fill = [&](SharedTextureData& block, bool blockCopy, bool scale)
    {
        // The view is taken once per target. The two flags choose between copying whole
        // compression blocks and scaling pixels.
        const TextureDataView target = block.GetView();
        for (int32_t image = 0; image < target.imageCount; ++image)
            for (int32_t mip = 0; mip < target.mipCount; ++mip)
                CopyImageTo(source, target, image, mip, blockCopy, scale);
    };
    if (m_LightmapFormat != kTexUsagePadded)
    {
        // Compressed data cannot be scaled block by block, so the scaled image is made in format 4
        // instead. The unscaled copy keeps the source format, as its blocks are moved unchanged.
        primary = CreateDeviceSizeBlock(IsCompressedTextureFormat(format) ? TextureFormat(4) : format);
        unscaled = CreateDeviceSizeBlock(format);
        fill(*primary, false, true);
        fill(*unscaled, true, false);
        return;
    }
    // In padded mode the image keeps its scale inside a larger block, so no separate unscaled copy
    // is needed. The texture's own block is handed out in its place so the caller can release both
    // alike.
    primary = CreateDeviceSizeBlock(format);
    fill(*primary, true, false);
    unscaled = AcquireSharedTextureData();
}

void Texture2D::UploadImage(TextureID id, const SharedTextureData& image, uint32_t uploadFlags,
                            bool paddedSourceSmaller)
{
    GfxDevice& device = GetGfxDevice();
    int32_t mipCount = m_MipCount;
    // The OpenGL ES devices take mip-mapped textures with the device size's whole chain; never more levels
    // than the image holds.
    if (texture2d_rules::IsOpenGLESRenderer())
        mipCount = HasMipMap() ? texture2d_rules::FullChain(m_GLWidth, m_GLHeight) : 1;
    // Three limits apply: at least one level, no more than the image stores, and no more than its
    // size allows. With 9 wanted for a 64x64 image that holds 7 levels, 7 are sent.
    mipCount = std::clamp(
        mipCount, 1,
        std::min(std::max(image.GetMipCount(), 1), texture2d_rules::FullChain(image.GetWidth(), image.GetHeight())));
    TextureUploadDesc desc;
    desc.textureID = id;
    desc.data = image.GetData();
    desc.dataSize = image.GetDataSize();
    desc.width = image.GetWidth();
    desc.height = image.GetHeight();
    desc.mipCount = mipCount;
    desc.textureFormat = image.GetFormat();
    desc.forcedFallbackFormat = uint32_t(m_ForcedFallbackFormat);
    desc.uploadFlags = uploadFlags;
    desc.usageMode = m_LightmapFormat;
    desc.colorSpace = GetActiveTextureColorSpace();
    // The top levels to drop under the master texture limit are passed on, and the upload
    // preparation removes them. The block itself keeps them.
    desc.mipsToSkip = GetMasterTextureLimit();
    desc.paddedSourceSmaller = paddedSourceSmaller ? 1 : 0;
    desc.downscaleFallback = m_DownscaleFallback ? 1 : 0;
    UploadTexture2DData(device, desc);
    // Done for either ID, so FindTextureByID leads back to this texture from the scaled as well as
    // the unscaled copy.
    InsertTextureID(id, this);
    ApplyFilterFallbackForTextureFormat(m_TextureSettings, GetEffectiveFormat());
    // Taken from the image that was sent, not from m_PowerOfTwo: a 100x60 texture may have been
    // scaled to 128x64, which is a power of two.
    const bool nonPowerOfTwo =
        !texture2d_rules::IsPowerOfTwo(image.GetWidth()) || !texture2d_rules::IsPowerOfTwo(image.GetHeight());
    m_TextureSettings.Apply(device, id, GetDimension(), mipCount > 1, desc.colorSpace, GetSamplerMode(), nonPowerOfTwo);
}

void Texture2D::UploadTexture(int32_t)
{
    if (m_TexData == nullptr)
    {
        if ((m_InitFlags & kExternalTexture) != 0)
            WarningStringObject("You are trying to upload data for texture created with external texture pointer",
                                GetInstanceID());
        else
            ErrorStringObject("No texture data available to upload", GetInstanceID());
        return;
    }
    // An empty texture or a missing device is no error: nothing is uploaded, and the block is
    // kept.
    if (m_TexData->GetWidth() == 0 || m_TexData->GetHeight() == 0 || !HasGfxDevice())
        return;
    SharedTextureData* primary = nullptr;
    SharedTextureData* unscaled = nullptr;
    PrepareUploadImages(primary, unscaled);
    // In padded mode the device size is taken from the block that was made, and the texel size
    // refers to that larger block.
    if (m_LightmapFormat == kTexUsagePadded)
    {
        m_GLWidth = primary->GetWidth();
        m_GLHeight = primary->GetHeight();
        m_TexelSizeX = 1.0f / float(std::max(m_GLWidth, 1));
        m_TexelSizeY = 1.0f / float(std::max(m_GLHeight, 1));
    }
    uint32_t flags = m_IsReadable ? 3u : 1u;
    if ((m_InitFlags & kPassUploadFlag8) != 0)
        flags |= kUploadCreationFlag20;
    if (texture2d_rules::IsCrunched(m_TexData->GetFormat()) || (m_InitFlags & kCrunchedFlag) != 0)
        flags |= kUploadCrunched;

    GfxDevice& device = GetGfxDevice();
    // Tells the preparation that the image covers just part of the padded texture, which is the
    // case if either side was enlarged.
    const bool paddedSourceSmaller =
        m_LightmapFormat == kTexUsagePadded &&
        (m_TexData->GetWidth() < primary->GetWidth() || m_TexData->GetHeight() < primary->GetHeight());
    UploadImage(m_TexID, *primary, flags, paddedSourceSmaller);
    // From here on DestroyDeviceTextures has a device texture to delete under m_TexID.
    m_TextureUploaded = true;
    // The device drops this reference once it has used the pixels.
    device.ReleaseSharedObject(primary);

    // A second texture is needed only when the device size differs from the image's. In all other
    // cases the extra reference from PrepareUploadImages is dropped at once.
    if ((m_TexData->GetWidth() != m_GLWidth || m_TexData->GetHeight() != m_GLHeight) &&
        m_LightmapFormat != kTexUsagePadded)
    {
        m_HasUnscaledTexture = true;
        UploadImage(m_UnscaledTexID, *unscaled, 1u, false);
        device.ReleaseSharedObject(unscaled);
    }
    else
        unscaled->Release();
    device.SetTextureName(m_TexID, GetName());
    // Comes last, because the comparisons above still read the block. A non-readable texture then
    // has its pixels on the device only, and UploadToGfxDevice must go back to the file for them.
    if (!m_IsReadable)
        texture2d_rules::ReleaseBlock(m_TexData);
}

bool Texture2D::UpdateFromExternalPixels(const ImageReference& pixels, uint32_t uploadFlags)
{
    // Serves only textures without a CPU block, whose pixels would otherwise go out of step with
    // the device. Size and format must match exactly, and a mismatch returns false before anything
    // is touched.
    if (m_TexData != nullptr || pixels.GetWidth() != m_Width || pixels.GetHeight() != m_Height ||
        pixels.GetFormat() != m_TextureFormat || !HasGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    // Row bytes times height, so padding at the end of rows is included. A negative row size
    // counts as 0.
    const uint64_t size = uint64_t(pixels.GetHeight()) * uint64_t(std::max(pixels.GetRowBytes(), 0));
    // The whole texture is created on the first call, and on later ones too where the device
    // cannot update a part. Otherwise the existing texture is overwritten in place.
    if (GetGraphicsCaps().needsFullTextureUploads || !m_TextureUploaded)
    {
        TextureUploadDesc desc;
        desc.textureID = m_TexID;
        desc.data = pixels.GetImageData();
        desc.dataSize = size;
        desc.width = m_Width;
        desc.height = m_Height;
        desc.mipCount = 1;
        desc.textureFormat = m_TextureFormat;
        desc.forcedFallbackFormat = uint32_t(m_ForcedFallbackFormat);
        desc.uploadFlags = uploadFlags;
        desc.colorSpace = GetActiveTextureColorSpace();
        desc.mipsToSkip = GetMasterTextureLimit();
        desc.downscaleFallback = m_DownscaleFallback ? 1 : 0;
        UploadTexture2DData(device, desc);
        // The texture is already listed after its first upload, so a repeated full upload skips
        // this.
        if (!m_TextureUploaded)
            InsertTextureID(m_TexID, this);
        ApplySettings();
        m_TextureUploaded = true;
        return true;
    }
    // Level 0 is replaced over its full area; settings and device texture stay as they are.
    device.UploadTextureSubData2D(m_TexID, pixels.GetImageData(), uint32_t(std::min<uint64_t>(size, UINT32_MAX)), 0,
                                  RectInt(0, 0, m_Width, m_Height),
                                  TextureFormatToGraphicsFormat(m_TextureFormat, GetActiveTextureColorSpace() == 1));
    return true;
}

void Texture2D::RebuildMipMap()
{
    // Textures made without mip maps have no levels to fill, so this is a silent return, unlike
    // the compressed case below.
    if ((m_InitFlags & kMipmapFlag) == 0 && !HasMipMap())
        return;
    if (m_TexData == nullptr || !m_TexData->HasData())
        return;
    if (IsCompressedTextureFormat(m_TexData->GetFormat()))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    // The lower levels are overwritten in place, so a shared block has to be copied first.
    UnshareTextureData();
    // The images lie one after another, GetImageSize() bytes apart: with 1000 bytes each, image 2
    // starts at byte 2000. Each one's lower levels are made from its own top level. Only the CPU
    // copy changes; UploadTexture has to send it.
    for (int32_t image = 0; image < m_TexData->GetImageCount(); ++image)
        GenerateMipLevels(m_TexData->GetData() + m_TexData->GetImageSize() * uint64_t(image), m_TexData->GetWidth(),
                          m_TexData->GetHeight(), 1, m_TexData->GetFormat());
}

bool Texture2D::AsyncUploadFromStreamData()
{
    // Happens before the path test, so textures without streamed pixels are listed as well. An
    // unset format means there is no image yet to manage.
    if (m_TextureFormat != TextureFormat(-1))
        if (TextureStreamingManager* streaming = GetTextureStreamingManagerPtr())
            streaming->AddTexture(*this);
    if (GetStreamData().path.empty())
        return false;
    // When image and device size differ, the ID that is bound may be that of the unscaled copy, so
    // it is listed in the map too.
    if ((m_Width != m_GLWidth || m_Height != m_GLHeight) && m_LightmapFormat != kTexUsagePadded)
        InsertTextureID(GetCurrentTextureID(), this);
    const bool result = Super::AsyncUploadFromStreamData();
    // Streamed pixels are the device's only.
    texture2d_rules::ReleaseBlock(m_TexData);
    return result;
}

void Texture2D::FillAsyncUploadRequestForClass(AsyncTextureUploadRequest& request, int32_t mipsToSkip)
{
    using namespace texture2d_rules;
    // Uses the stored format rather than GetEffectiveFormat, since the request describes the bytes
    // in the resource file and not a block in memory.
    const TextureFormat format = m_TextureFormat == TextureFormat(-1) ? TextureFormat(5) : m_TextureFormat;
    int32_t mipCount = CountMipmaps();
    int32_t width = m_Width, height = m_Height, skipped = 0;
    uint64_t offset = GetStreamData().offset;
    const bool crunched = IsCrunched(format);
    // Levels are skipped by starting the read further into the file. Crunched data is excluded and
    // is read whole, with the stored stream size below.
    if (mipsToSkip > 0 && GetDimension() != kTexDimCube && !crunched)
    {
        // Offset, width, height and the number of levels really skipped come back through the
        // arguments. That number may differ from the one asked for, so it alone reduces the count:
        // 11 levels with 2 skipped leave 9.
        SkipMipsToFit(mipsToSkip, format, mipCount, offset, width, height, skipped,
                      m_LightmapFormat == kTexUsagePadded);
        mipCount -= skipped;
    }
    request.sourceFormat = format;
    request.format = format;
    const core::string& path = GetStreamData().path;
    VirtualFileSystem* fileSystem = GetVirtualFileSystem();
    request.path = fileSystem != nullptr ? fileSystem->ToAbsolutePath(path.c_str()) : path;
    request.fileOffset = uint32_t(std::min<uint64_t>(offset, UINT32_MAX));
    request.width = width;
    request.height = height;
    request.mipSkipCount = uint32_t(skipped);
    const bool mipMapped = HasMipMap();
    // The byte count covers the levels that remain after skipping, starting at the moved offset.
    request.imageDataSize = crunched    ? GetStreamData().size
                            : mipMapped ? GetMipChainOffset(width, height, format, mipCount)
                                        : GetTextureLevelSize(width, height, format);
    request.imageCount = m_ImageCount;
    if (mipMapped)
        request.flags |= kAsyncTexMipMaps;

    const int32_t alignment = GetTextureFormatBlockWidth(format);
    // The same test as in PrepareUploadImages, but on the size left after skipping. The texel size
    // still follows the full image, so it does not change with the number of levels loaded.
    if (width % alignment == 0 && height % alignment == 0 && (m_PowerOfTwo || IsNPOTUsable()))
    {
        m_TexelSizeX = m_Width > 0 ? 1.0f / float(m_Width) : 1.0f;
        m_TexelSizeY = m_Height > 0 ? 1.0f / float(m_Height) : 1.0f;
    }
    else
    {
        // The streamed counterpart of the two blocks of PrepareUploadImages: set 0 is the scaled
        // image, in format 4 for compressed sources, and set 1 the unscaled one in the source
        // format. A change to one path needs the same change in the other.
        request.flags |= kAsyncTexConvert;
        const TextureFormat uploadFormat = IsCompressedTextureFormat(format) ? TextureFormat(4) : format;
        const TextureFormat setFormats[2] = {uploadFormat, format};
        for (int i = 0; i < 2; ++i)
        {
            AsyncTextureConvertedSet& set = request.converted[i];
            set.format = setFormats[i];
            // Computed per set, because the block width of its format affects the rounding: a side
            // of 10 stays 10 for single pixels but becomes 12 for blocks of 4.
            set.width = GetDeviceSize(width, mipMapped, set.format);
            set.height = GetDeviceSize(height, mipMapped, set.format);
            set.mipCount = mipCount;
            set.imageSize = mipMapped ? GetMipChainOffset(set.width, set.height, set.format, mipCount)
                                      : GetTextureLevelSize(set.width, set.height, set.format);
            set.imageCount = m_ImageCount;
        }
        if (m_LightmapFormat == kTexUsagePadded)
        {
            // Padded textures keep the source format, so the device size comes from set 1.
            m_GLWidth = request.converted[1].width;
            m_GLHeight = request.converted[1].height;
        }
    }
    // Stores the count after skipping, which is also the one the converted sets were sized with.
    SetAsyncTextureMipCount(request.settingsWord, mipCount);

    const int32_t deviceWidth = GetDeviceSize(width, mipMapped, format);
    const int32_t deviceHeight = GetDeviceSize(height, mipMapped, format);
    // An image that already has its device size needs no second texture, so the flag is cleared.
    if (width == deviceWidth && height == deviceHeight)
    {
        request.flags &= uint8_t(~kAsyncTexSecondTexture);
        if (m_LightmapFormat == kTexUsagePadded)
        {
            m_TexelSizeX = 1.0f / float(std::max(m_GLWidth, 1));
            m_TexelSizeY = 1.0f / float(std::max(m_GLHeight, 1));
        }
    }
    else if (m_LightmapFormat != kTexUsagePadded)
    {
        request.flags |= kAsyncTexSecondTexture;
        request.secondTextureID = m_UnscaledTexID;
        // Set while the request is filled, not when it completes, so that texel sizes and
        // DestroyDeviceTextures already take the second texture into account.
        m_HasUnscaledTexture = true;
    }
    else
    {
        m_TexelSizeX = 1.0f / float(std::max(m_GLWidth, 1));
        m_TexelSizeY = 1.0f / float(std::max(m_GLHeight, 1));
    }
    m_TextureUploaded = true;
    // A device that creates 2D texture objects away from its thread says so here (others refuse).
    if (HasGfxDevice())
    {
        uint8_t inUploadStep = 0;
        // Reads the colour space bits and, below, the texture ID from the request, so the part
        // common to all textures must have been written before this method runs.
        const uint32_t graphicsFormat =
            TextureFormatToGraphicsFormat(request.format, (request.flags & kAsyncTexColorSpaceMask) == 1);
        if (GetGfxDevice().CanCreateTextureAsync(request.textureID, kTexDim2D, request.width, request.height,
                                                 graphicsFormat, &inUploadStep))
            request.flags |= uint8_t(kAsyncTexPreparedObjects | (inUploadStep != 0 ? kAsyncTexObjectsInUploadStep : 0));
    }
}

template <class TransferFunction> void Texture2D::Transfer(TransferFunction& transfer)
{
    using namespace texture2d_rules;
    // Version 1 stored a yes/no mip-map flag, version 2 stores the level count. The order of the
    // transfers below is the stored layout and must not change without a new version.
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    // Remapping references concerns none of the image fields, so it stops after the base class.
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        m_ColorSpace = NormalizeColorSpace(m_ColorSpace);
        return;
    }
    // The locals serve both directions: writing sends what the block holds, while reading
    // overwrites them and takes them into the members only further down.
    const bool hasBlock = m_TexData != nullptr;
    int32_t width = hasBlock ? m_TexData->GetWidth() : 0;
    int32_t height = hasBlock ? m_TexData->GetHeight() : 0;
    int32_t completeImageSize = hasBlock ? int32_t(std::min<uint64_t>(m_TexData->GetImageSize(), INT32_MAX)) : 0;
    int32_t format = hasBlock ? int32_t(m_TexData->GetFormat()) : int32_t(m_TextureFormat);
    int32_t mipCount = hasBlock ? m_TexData->GetMipCount() : 1;
    int32_t imageCount = hasBlock ? m_TexData->GetImageCount() : 0;
    transfer.Transfer(width, "m_Width", 16);
    transfer.Transfer(height, "m_Height", 16);
    transfer.Transfer(completeImageSize, "m_CompleteImageSize", 16);
    transfer.Transfer(format, "m_TextureFormat", MetaHideInEditor);
    if (transfer.IsVersionAtMost(1))
    {
        bool mipMap = false;
        TransferStoredBool(transfer, mipMap, "m_MipMap");
        // Older data has just the flag, so the count is worked out from the size and format read
        // before it: false gives 1, true the full chain of the device size.
        mipCount = mipMap ? FullChain(GetDeviceSize(width, true, TextureFormat(format)),
                                      GetDeviceSize(height, true, TextureFormat(format)))
                          : 1;
    }
    else
        transfer.Transfer(mipCount, "m_MipCount", 16);
    TransferStoredBool(transfer, m_IsReadable, "m_IsReadable");
    TransferStoredBool(transfer, m_StreamingMipmaps, "m_StreamingMipmaps");
    transfer.Align();
    transfer.Transfer(m_StreamingMipmapsPriority, "m_StreamingMipmapsPriority");
    transfer.Align();
    transfer.Transfer(imageCount, "m_ImageCount", 16);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", MetaHideInEditor);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");

    uint32_t byteSize = hasBlock ? uint32_t(std::min<uint64_t>(m_TexData->GetDataSize(), UINT32_MAX)) : 0;
    // The length comes here and the bytes follow through TransferTypelessData, so no other field
    // may be transferred in between.
    transfer.TransferTypeless(byteSize, "image data", MetaHideInEditor);
    bool layoutValid = true;
    if (transfer.IsReading())
    {
        m_ColorSpace = NormalizeColorSpace(m_ColorSpace);
        // Older ASTC codes are converted before use, and everything below works with the converted
        // format, including the size checks.
        const TextureFormat stored = UpgradeLegacyASTCFormat(TextureFormat(format));
        m_Width = width;
        m_Height = height;
        m_TextureFormat = stored;
        m_CompleteImageSize = completeImageSize;
        m_ImageCount = imageCount;
        m_MipCount = mipCount;
        const bool mipMapped = m_MipCount > 1;
        m_GLWidth = GetDeviceSize(m_Width, mipMapped, stored);
        m_GLHeight = GetDeviceSize(m_Height, mipMapped, stored);
        if (IsCrunched(stored))
            m_InitFlags |= kCrunchedFlag;
        // An object can be read again while it is in use, so its former device textures and pixels
        // go before the new block is made.
        DestroyDeviceTextures();
        ReleaseBlock(m_TexData);
        // The block is made from the stored layout only when the layout, its mip chain and the stored bytes agree.
        const uint64_t blockBytes = uint64_t(std::max(completeImageSize, 0)) * uint64_t(std::max(imageCount, 0));
        // As for a texture made from code: no side above the limit, and the images with their tail within 32 bits.
        // A layout with pixels names a format textures are made in and holds the texture's images (one, six faces).
        // Its levels are at most the full chain of its device size, as for a texture made from code.
        const bool formatValid =
            width <= 0 || height <= 0 ||
            (IsValidTextureFormat(stored) && imageCount == GetElementCount() &&
             mipCount <= FullChain(GetDeviceSize(std::min(width, kMaxTextureSize), true, stored),
                                   GetDeviceSize(std::min(height, kMaxTextureSize), true, stored)));
        // The range tests come first, so the level sizes are computed only for sane dimensions.
        // Stored bytes must be either absent, as for streamed pixels, or exactly all images: with
        // 1000 bytes per image and 6 images, 0 or 6000. The chain for the stored level count must
        // fit in one image, otherwise later reads of a level would leave the block.
        layoutValid = formatValid && width >= 0 && height >= 0 && width <= kMaxTextureSize &&
                      height <= kMaxTextureSize && imageCount >= 0 && completeImageSize >= 0 && mipCount >= 1 &&
                      blockBytes + GetTextureFormatTailBytes(stored) <= UINT32_MAX &&
                      GetMipChainOffset(width, height, stored, mipCount) <= uint64_t(completeImageSize) &&
                      (byteSize == 0 || byteSize == blockBytes);
        // There are three outcomes: a refused layout and a plain streamed texture get no block,
        // while a readable or built-in texture, or one with stored bytes, gets one. It is filled
        // if no bytes follow, as nothing else would set its contents.
        if (!layoutValid)
            ErrorStringObject("Texture2D data does not match its stored size, format and mip count: the texture "
                              "keeps no pixels",
                              GetInstanceID());
        else if (m_IsReadable || (transfer.GetFlags() & TransferBuiltinResources) != 0 || byteSize != 0)
            // Bytes that the data does not hold are never left undefined.
            m_TexData = SharedTextureData::Create(
                GetPixelLabel(), width, height, stored, uint64_t(completeImageSize), imageCount, mipCount,
                SharedTextureData::kAllocate | (byteSize == 0 ? uint32_t(SharedTextureData::kFill) : 0u));
        m_TexelSizeX = m_GLWidth > 0 ? 1.0f / float(m_GLWidth) : 1.0f;
        m_TexelSizeY = m_GLHeight > 0 ? 1.0f / float(m_GLHeight) : 1.0f;
        m_PowerOfTwo = IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height);
        // Called even without a block: the null destination lets the stored bytes be passed over,
        // so that the stream data after them is read from the right position.
        transfer.TransferTypelessData(byteSize, m_TexData != nullptr && byteSize != 0 ? m_TexData->GetData() : nullptr);
        // Pixels are read as raw bytes, so values wider than a byte are put in this machine's
        // order afterwards.
        if (m_TexData != nullptr && transfer.ConvertEndianess())
            SwapPixelBytes(m_TexData->GetData(), m_TexData->GetDataSize(), stored);
    }
    else
        transfer.TransferTypelessData(byteSize, hasBlock ? m_TexData->GetData() : nullptr);
    transfer.Transfer(GetStreamData(), "m_StreamData");
    // Only possible after the stream data has been read, which would otherwise set the path again.
    // Without a path, PostRead starts no streamed upload with sizes that were just refused.
    if (transfer.IsReading() && !layoutValid)
        GetStreamData().path.clear();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Texture2D)

void Texture2D::InitializeClass()
{
    // Runs when the class is registered, before textures look the manager up through
    // GetTextureStreamingManagerPtr.
    CreateTextureStreamingManager();
}

void Texture2D::CleanupClass()
{
    // Textures that outlive this call find no manager and skip their streaming steps.
    DestroyTextureStreamingManager();
}
