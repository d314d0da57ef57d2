// The render texture as an object: its descriptor with the setters that refuse once surfaces exist, its
// stored form, the list of loaded render textures and its memory estimate.
#include "Runtime/Graphics/RenderTexture.h"

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/DynamicScaleManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderTextureFormat.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/SerializedShaderRecord.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Keeps the descriptor in m_Desc as the single source for sizes, formats and flags, and derives
// the texel size, mip count and memory figures from it. Data enters either through the setters,
// which first ask RefuseIfCreated, or through Transfer, which writes the fields directly and
// leaves clamping and derived values to AwakeFromLoad. AwakeFromLoad also puts the texture at the
// head of the static list, and PrepareDestroy takes it off again. No surfaces are made here: the
// code only tests whether they exist and calls Release before the object goes away.
ZORVA_IMPLEMENT_OBJECT(RenderTexture, 84, kTypeNoFlags)

RenderTexture* RenderTexture::s_RenderTextures = nullptr;

namespace
{
namespace rendertexture_object
{
// Bytes per pixel of a depth buffer in the estimates.
int32_t DepthBytes(int32_t depthFormat)
{
    // Any depth format other than none and 16-bit counts as 4 bytes, so 24 bits with stencil is
    // estimated at 32 bits per pixel.
    return depthFormat == kDepthFormatNone ? 0 : depthFormat == kDepthFormat16 ? 2 : 4;
}

// The ID comes from the real device when there is one, else from the global allocator, so a
// texture can be constructed before a device exists.
TextureID AllocateRealTextureID()
{
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        return device->CreateTextureID();
    return ::CreateTextureID();
}

// Makes the same choice as AllocateRealTextureID, but by whether a device exists at the moment of
// freeing.
void FreeRealTextureID(TextureID id)
{
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        device->FreeTextureID(id);
    else
        ::FreeTextureID(id);
}
} // namespace rendertexture_object
} // namespace

RenderTexture::RenderTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode)
{
    m_TextureSettings.m_WrapU = m_TextureSettings.m_WrapV = m_TextureSettings.m_WrapW = kTexWrapClamp;
    m_SecondaryTexID = rendertexture_object::AllocateRealTextureID();
    // The starting orientation follows the device: upright unless the caps report that there is no
    // projection flip.
    m_Upright = !GetGraphicsCaps().hasNoProjectionFlip;
}

RenderTexture::~RenderTexture()
{
    if (m_SecondaryTexID != 0)
        rendertexture_object::FreeRealTextureID(m_SecondaryTexID);
}

// The surfaces go first, while the object is still whole and listed. The secondary ID is only
// erased from the map here; m_SecondaryTexID keeps its value because the destructor still has to
// free it.
void RenderTexture::PrepareDestroy()
{
    Release();
    RemoveRenderTextureFromCameras(*this);
    Unlink();
    EraseTextureID(m_SecondaryTexID);
    Super::PrepareDestroy();
}

// Sanitising precedes the texel-size update, so that the update sees sizes of at least 1 and a mip
// flag already cleared for depth formats. Unlinking before linking makes a repeated awake
// harmless: the texture moves to the head instead of being listed twice.
void RenderTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    SanitizeDesc();
    Unlink();
    Link();
    UpdateTexelSizeAndMipCount(GetMipMap());
}

// Expects the texture to be off the list. Linking a listed one would overwrite its neighbours' way
// through it, which is why the caller unlinks first.
void RenderTexture::Link()
{
    m_PreviousListed = nullptr;
    m_NextListed = s_RenderTextures;
    if (s_RenderTextures != nullptr)
        s_RenderTextures->m_PreviousListed = this;
    s_RenderTextures = this;
    m_Listed = true;
}

void RenderTexture::Unlink()
{
    // Lets PrepareDestroy and AwakeFromLoad call this on a texture that was never linked. Null
    // links alone could not tell, since a sole listed texture has them too.
    if (!m_Listed)
        return;
    // Without a predecessor this texture is the head, so the static head pointer has to move on
    // instead.
    if (m_PreviousListed != nullptr)
        m_PreviousListed->m_NextListed = m_NextListed;
    else
        s_RenderTextures = m_NextListed;
    if (m_NextListed != nullptr)
        m_NextListed->m_PreviousListed = m_PreviousListed;
    m_PreviousListed = m_NextListed = nullptr;
    m_Listed = false;
}

void RenderTexture::NormalizeDesc(RenderTextureDesc& d)
{
    d.width = std::max(d.width, 1);
    d.height = std::max(d.height, 1);
    d.volumeDepth = std::max(d.volumeDepth, 1);
    d.antiAliasing = std::clamp(d.antiAliasing, 1, 32);
    // Only the mip flag is dropped for a depth format; the flag for generating mips stays as it
    // was.
    if (IsDepthFormat(d.colorFormat))
        d.flags &= ~uint32_t(kRenderTextureMipMap);
    // Comes after the clamps so that the height copies a valid width: a cube of 512 by 256 becomes
    // 512 by 512, and one of 0 by 64 becomes 1 by 1.
    if (d.dimension == kTexDimCube)
        d.height = d.width;
}

void RenderTexture::SanitizeDesc()
{
    NormalizeDesc(m_Desc);
}

// Takes the mip choice as a parameter and resets the count to 1 first, so each early return leaves
// a valid count. Run it after any change of width, height or mip flag, or the texel size and mip
// count go stale.
void RenderTexture::UpdateTexelSizeAndMipCount(bool mipMapped)
{
    m_MipCount = 1;
    const int32_t width = m_Desc.width, height = m_Desc.height;
    // Avoids dividing by zero; the texel sizes then keep their previous values.
    if (width == 0 || height == 0)
        return;
    m_TexelSizeX = 1.0f / float(width);
    m_TexelSizeY = 1.0f / float(height);
    if (!mipMapped)
        return;
    int32_t largest = std::max(width, height), levels = 1;
    // Halves the larger side down to 1, counting levels: 256 by 64 goes through 256, 128, 64, 32,
    // 16, 8, 4, 2, 1 and gives 9.
    while (largest > 1)
    {
        largest >>= 1;
        ++levels;
    }
    m_MipCount = levels;
}

size_t RenderTexture::ComputeRenderTextureMemorySize(const RenderTextureDesc& desc)
{
    // Negative sizes count as 0 before the conversion to size_t, which would otherwise turn them
    // into huge values. Widening before the multiplication keeps the product out of 32-bit int
    // arithmetic.
    const size_t pixels = size_t(std::max(desc.width, 0)) * size_t(std::max(desc.height, 0));
    size_t bytes = pixels * GetBlockSize(desc.colorFormat);
    if (desc.dimension == kTexDim3D || desc.dimension == kTexDim2DArray || desc.dimension == kTexDimCubeArray)
        bytes *= size_t(std::max(desc.volumeDepth, 1));
    else if (desc.dimension == kTexDimCube)
        bytes *= 6;
    // A full mip chain adds about a third. For 256 by 256 at 4 bytes per pixel, 262144 grows by
    // 87381 to 349525.
    if (desc.flags & kRenderTextureMipMap)
        bytes += bytes / 3;
    // Depth is added last, so it is counted once, without slices, faces or mips. With 24-bit depth
    // the example without mips comes to 262144 + 262144 = 524288 bytes.
    return bytes + pixels * size_t(rendertexture_object::DepthBytes(desc.depthFormat));
}

size_t RenderTexture::GetRuntimeMemorySize() const
{
    // Scales colour and depth alike by the sample count: 524288 bytes at 4 samples become 2097152.
    // The resolved single-sample copy is not added.
    return ComputeRenderTextureMemorySize(m_Desc) * size_t(std::max(m_Desc.antiAliasing, 1));
}

bool RenderTexture::IsMemoryless() const
{
    // A depth-format texture is judged by the depth bit and any other by the colour bit; the
    // multisampled-colour bit plays no part.
    return (m_Desc.memoryless & (IsDepthTexture() ? kMemorylessDepth : kMemorylessColor)) != 0;
}

int32_t RenderTexture::GetImageCount() const
{
    switch (m_Desc.dimension)
    {
    case kTexDim3D:
    case kTexDim2DArray:
    case kTexDimCubeArray:
        // The stored depth is returned as it is, also for a cube array, where it is not multiplied
        // by 6.
        return m_Desc.volumeDepth;
    case kTexDimCube:
        return 6;
    default:
        return 1;
    }
}

bool RenderTexture::IsDynamicallyScaled() const
{
    return GetUseDynamicScale() && GetGraphicsCaps().hasDynamicResolution;
}

int32_t RenderTexture::GetScaledWidth() const
{
    if (!IsDynamicallyScaled())
        return m_Desc.width;
    // Rounds up, so a positive size never scales down to 0: a width of 1001 at a factor of 0.5
    // gives 501.
    return int32_t(std::ceil(float(m_Desc.width) * GetDynamicScaleManager().GetWidthScale()));
}

int32_t RenderTexture::GetScaledHeight() const
{
    if (!IsDynamicallyScaled())
        return m_Desc.height;
    return int32_t(std::ceil(float(m_Desc.height) * GetDynamicScaleManager().GetHeightScale()));
}

void* RenderTexture::GetNativeTexturePtr() const
{
    return HasGfxDevice() ? GetGfxDevice().GetNativeTexturePointer(m_TexID) : nullptr;
}

// Render textures keep nothing on the CPU: their surfaces are made on first use and given back by Release.
void RenderTexture::UnloadFromGfxDevice(bool) {}

void RenderTexture::UploadToGfxDevice() {}

bool RenderTexture::ExtractImage(ImageReference&, int32_t) const
{
    // There are no CPU pixels to copy, so the answer is false for any mip and the image reference
    // is left untouched.
    return false;
}

// Setters.

bool RenderTexture::RefuseIfCreated(const char* what) const
{
    // Answers true when the setter must stop, after logging the refusal, and false when it may go
    // on. Callers therefore test it last, once they know there is a change to refuse.
    if (!IsCreated())
        return false;
    char message[160];
    std::snprintf(message, sizeof(message), "Setting %s of already created render texture is not supported!", what);
    ErrorStringObject(message, GetInstanceID());
    return true;
}

void RenderTexture::SetWidth(int32_t width)
{
    if (RefuseIfCreated("width"))
        return;
    m_Desc.width = width;
    UpdateTexelSizeAndMipCount(GetMipMap());
}

void RenderTexture::SetHeight(int32_t height)
{
    if (RefuseIfCreated("height"))
        return;
    m_Desc.height = height;
    UpdateTexelSizeAndMipCount(GetMipMap());
}

void RenderTexture::SetAntiAliasing(int32_t samples)
{
    // Checked before anything else, so a bad count is reported even on a created texture. The
    // upper limit of 32 is applied by NormalizeDesc, not here.
    if (samples <= 0)
    {
        ErrorStringObject("Invalid antiAliasing value (must be at least 1)", GetInstanceID());
        return;
    }
    // The comparison has to stand first: short-circuiting skips the refusal and its message when
    // nothing would change.
    if (samples == m_Desc.antiAliasing || RefuseIfCreated("anti-aliasing"))
        return;
    m_Desc.antiAliasing = samples;
}

void RenderTexture::SetVolumeDepth(int32_t depth)
{
    if (depth == m_Desc.volumeDepth || RefuseIfCreated("volume depth"))
        return;
    m_Desc.volumeDepth = depth;
}

void RenderTexture::SetColorFormat(uint32_t format)
{
    if (!IsValidFormat(format))
    {
        ErrorString("Invalid format used to a RenderTexture object");
        return;
    }
    if (RefuseIfCreated("color format"))
        return;
    m_Desc.colorFormat = format;
}

void RenderTexture::SetDepthFormat(int32_t format)
{
    if (format < 0 || format > kDepthFormat24Stencil)
    {
        ErrorString("Invalid DepthBufferFormat!");
        return;
    }
    if (format == m_Desc.depthFormat || RefuseIfCreated("depth format"))
        return;
    m_Desc.depthFormat = format;
}

void RenderTexture::SetDimension(int32_t dimension)
{
    // A range check, so it relies on the supported dimensions being consecutive values from 2D to
    // cube array.
    if (dimension < kTexDim2D || dimension > kTexDimCubeArray)
    {
        char message[160];
        std::snprintf(message, sizeof(message),
                      "Setting unsupported RenderTexture dimension %d (only 2D, Cube, 3D, 2DArray, CubeArray are "
                      "supported)",
                      int(dimension));
        ErrorStringObject(message, GetInstanceID());
        return;
    }
    if (dimension == m_Desc.dimension || RefuseIfCreated("dimension"))
        return;
    m_Desc.dimension = dimension;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    if (RefuseIfCreated("mipmap mode"))
        return;
    m_Desc.flags = mipMap ? (m_Desc.flags | kRenderTextureMipMap) : (m_Desc.flags & ~uint32_t(kRenderTextureMipMap));
    // The mip count depends on the flag just stored; turning mips off brings it back to 1.
    UpdateTexelSizeAndMipCount(mipMap);
}

namespace
{
namespace rendertexture_object
{
// Sets or clears a descriptor flag unless the texture refuses; silent when unchanged.
template <class Refuse> void SetFlag(uint32_t& flags, uint32_t bit, bool value, Refuse refuse)
{
    // refuse() logs an error as a side effect, so it runs only once the bit is known to differ.
    if (((flags & bit) != 0) == value || refuse())
        return;
    flags = value ? (flags | bit) : (flags & ~bit);
}
} // namespace rendertexture_object
} // namespace

void RenderTexture::SetAutoGenerateMips(bool generate)
{
    rendertexture_object::SetFlag(m_Desc.flags, kRenderTextureGenerateMips, generate,
                                  [this] { return RefuseIfCreated("mipmap generation"); });
}

void RenderTexture::SetSRGBReadWrite(bool sRGB)
{
    rendertexture_object::SetFlag(m_Desc.flags, kRenderTextureSRGB, sRGB,
                                  [this] { return RefuseIfCreated("sRGB mode"); });
    // The stored format follows the request even when the flag change was refused.
    m_Desc.colorFormat = sRGB ? GetSRGBFormat(m_Desc.colorFormat) : GetLinearFormat(m_Desc.colorFormat);
}

void RenderTexture::SetEyeTexture(bool eye)
{
    rendertexture_object::SetFlag(m_Desc.flags, kRenderTextureEyeTexture, eye,
                                  [this] { return RefuseIfCreated("eye texture"); });
}

void RenderTexture::SetUseDynamicScale(bool dynamic)
{
    rendertexture_object::SetFlag(m_Desc.flags, kRenderTextureDynamicScale, dynamic,
                                  [this] { return RefuseIfCreated("dynamic scaling"); });
}

void RenderTexture::SetBindTextureMS(bool bind)
{
    // Only turning the flag on is limited to 2D and 2D arrays; it can be cleared for any
    // dimension.
    if (bind && m_Desc.dimension != kTexDim2D && m_Desc.dimension != kTexDim2DArray)
    {
        ErrorStringObject("Invalid operation for this texture type", GetInstanceID());
        return;
    }
    rendertexture_object::SetFlag(m_Desc.flags, kRenderTextureBindMS, bind,
                                  [this] { return RefuseIfCreated("bind as Texture2DMS"); });
}

void RenderTexture::SetVRUsage(int32_t usage)
{
    if (usage == m_Desc.vrUsage || RefuseIfCreated("XR usage"))
        return;
    m_Desc.vrUsage = usage;
}

void RenderTexture::SetAllocateWithVRDevice(bool color, bool depth)
{
    // Colour and depth are decided separately, so on a created texture a call that changes both
    // logs two refusals.
    if (color != m_AllocateColorWithVRDevice && !RefuseIfCreated("allocate color with VR device"))
        m_AllocateColorWithVRDevice = color;
    if (depth != m_AllocateDepthWithVRDevice && !RefuseIfCreated("allocate depth with VR device"))
        m_AllocateDepthWithVRDevice = depth;
}

void RenderTexture::SetShadowSamplingMode(int32_t mode)
{
    // Other formats ignore the call silently. There is no RefuseIfCreated, because the mode is a
    // sampler setting that ApplySettings can hand over while the surfaces exist.
    if (m_Desc.colorFormat != kFormatShadowAuto)
        return;
    m_Desc.shadowSamplingMode = mode;
    ApplySettings();
}

// The whole-struct copy is what carries the fields and flags that have no setter call below, such
// as the memoryless mask, the VR usage and random write. It also means SetBindTextureMS already
// checks against the new dimension, although SetDimension runs last.
void RenderTexture::SetRenderTextureDesc(const RenderTextureDesc& desc)
{
    if (RefuseIfCreated("render texture desc"))
        return;
    // The copy comes first: the setters below check the values and refresh what derives from them.
    m_Desc = desc;
    SetWidth(desc.width);
    SetHeight(desc.height);
    SetColorFormat(desc.colorFormat);
    SetDepthFormat(desc.depthFormat);
    SetMipMap((desc.flags & kRenderTextureMipMap) != 0);
    // Has to follow SetColorFormat, because it converts the stored format: an sRGB format given
    // without the sRGB flag ends up as its linear twin.
    SetSRGBReadWrite((desc.flags & kRenderTextureSRGB) != 0);
    m_Desc.flags = (m_Desc.flags & ~uint32_t(kRenderTextureKeepMSTextureOnDepth)) |
                   (desc.flags & kRenderTextureKeepMSTextureOnDepth);
    SetUseDynamicScale((desc.flags & kRenderTextureDynamicScale) != 0);
    SetAntiAliasing(desc.antiAliasing);
    SetBindTextureMS((desc.flags & kRenderTextureBindMS) != 0);
    if (desc.colorFormat == kFormatShadowAuto && desc.shadowSamplingMode != m_Desc.shadowSamplingMode)
        SetShadowSamplingMode(desc.shadowSamplingMode);
    SetDimension(desc.dimension);
}

void RenderTexture::SetRenderTextureDescFromScript(const RenderTextureDesc& desc)
{
    SetRenderTextureDesc(desc);
    // Marked after the copy, which replaces the flags and would wipe the mark.
    MarkCreatedFromScript();
}

// Stored form.

template <class TransferFunction> void RenderTexture::Transfer(TransferFunction& transfer)
{
    // Raise this number when the stored layout or the meaning of a field changes; the reading
    // branch below uses it to recognise older data.
    transfer.SetVersion(3);
    Super::Transfer(transfer);
    // Flags are stored as separate bools, so they are unpacked into locals for writing and packed
    // again after reading. Flags without a local here, such as random write, are not stored and
    // keep their present value.
    bool mipMap = GetMipMap(), generateMips = GetAutoGenerateMips();
    bool sRGB = (m_Desc.flags & kRenderTextureSRGB) != 0, dynamicScale = GetUseDynamicScale();
    bool bindMS = GetBindTextureMS();
    // Stored with the opposite sense of the flag: true in the data means the disable bit is clear.
    bool compatible = (m_Desc.flags & kRenderTextureDisableCompatibleFormat) == 0;
    int32_t colorFormat = int32_t(m_Desc.colorFormat);
    transfer.Transfer(m_Desc.width, "m_Width");
    transfer.Transfer(m_Desc.height, "m_Height");
    transfer.Transfer(m_Desc.antiAliasing, "m_AntiAliasing");
    transfer.Transfer(m_Desc.depthFormat, "m_DepthFormat");
    transfer.Transfer(colorFormat, "m_ColorFormat");
    TransferStoredBool(transfer, mipMap, "m_MipMap");
    TransferStoredBool(transfer, generateMips, "m_GenerateMips");
    TransferStoredBool(transfer, sRGB, "m_SRGB");
    TransferStoredBool(transfer, dynamicScale, "m_UseDynamicScale");
    TransferStoredBool(transfer, bindMS, "m_BindMS");
    TransferStoredBool(transfer, compatible, "m_EnableCompatibleFormat");
    // Pads after the run of bools; the field order and this call are part of the stored form.
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_Desc.dimension, "m_Dimension");
    transfer.Transfer(m_Desc.volumeDepth, "m_VolumeDepth");
    // When writing, the descriptor must stay unchanged, so everything below is for reading only.
    if (!transfer.IsReading())
        return;
    // Writes the bits directly instead of through the setters, so reading never triggers a refusal
    // or its message.
    const auto setFlag = [this](uint32_t bit, bool value)
    { m_Desc.flags = value ? (m_Desc.flags | bit) : (m_Desc.flags & ~bit); };
    setFlag(kRenderTextureMipMap, mipMap);
    setFlag(kRenderTextureGenerateMips, generateMips);
    setFlag(kRenderTextureSRGB, sRGB);
    setFlag(kRenderTextureDynamicScale, dynamicScale);
    setFlag(kRenderTextureBindMS, bindMS);
    setFlag(kRenderTextureDisableCompatibleFormat, !compatible);
    uint32_t format = uint32_t(colorFormat);
    // Older data stored a render-texture format number.
    if (transfer.IsVersionAtMost(1))
        format = RenderTextureFormatToGraphicsFormatReadWrite(format, sRGB ? kRTReadWriteSRGB : kRTReadWriteLinear);
    // The sRGB twin is used only if both the stored flag and the active colour space ask for it;
    // otherwise the format becomes linear while the flag keeps its stored value.
    if (GetActiveColorSpace() == 1 && sRGB)
        format = GetSRGBFormat(format);
    else
        format = GetLinearFormat(format);
    m_Desc.colorFormat = format;
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(RenderTexture)
