#pragma once
// The texture the engine renders into: cameras, temporary buffers, effects and scripts draw into one. Its
// descriptor (size, samples, formats, dimension, flags) may change freely until the texture's surfaces exist
// and is frozen from then on: each setter then logs its refusal naming the texture and keeps the stored value.
//
// The surfaces are made on first use (RenderTextureCreation.cpp: the creation format with its fallbacks, the
// checks of the descriptor, the sample count both formats support) and given back by Release. Activation
// (RenderTextureActivation.cpp) makes a texture, or the back buffer, the device's render target at a mip,
// cube face and slice, and acts on the target's surfaces: resolves, grabs, discards and mip generation.
//
// Every loaded render texture is listed (linked by AwakeFromLoad, unlinked by its clean-up), so that a device
// reset can release them all; their surfaces come back on each texture's next use. Main thread only.

#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Texture.h"

#include <cstddef>
#include <cstdint>

struct GraphicsCaps;
struct RenderBufferTextureEntry;

// Creation flags of the descriptor.
enum RenderTextureFlags : uint32_t
{
    kRenderTextureMipMap = 0x1,
    kRenderTextureGenerateMips = 0x2,
    kRenderTextureSRGB = 0x4,
    // VR eye texture: sampled without anisotropy.
    kRenderTextureEyeTexture = 0x8,
    kRenderTextureRandomWrite = 0x10,
    kRenderTextureCreatedFromScript = 0x20,
    // Handed to the depth surface as its surface flag 0x20.
    kRenderTextureDepthSurfaceHint = 0x40,
    kRenderTextureAllowVerticalFlip = 0x80,
    kRenderTextureNoResolvedColorSurface = 0x100,
    kRenderTextureKeepMSTextureOnDepth = 0x200,
    kRenderTextureDynamicScale = 0x400,
    kRenderTextureBindMS = 0x800,
    kRenderTextureSampleableDepth = 0x1000,
    kRenderTextureDisableCompatibleFormat = 0x2000,
};

// Bits of the descriptor's memoryless mask.
enum RenderTextureMemoryless : uint32_t
{
    kMemorylessColor = 0x1,
    kMemorylessDepth = 0x2,
    kMemorylessColorMSAA = 0x4,
};

// Depth buffers: none, at least 16 bits, at least 24 bits with stencil.
enum DepthBufferFormat : int32_t
{
    kDepthFormatNone = 0,
    kDepthFormat16 = 1,
    kDepthFormat24Stencil = 2,
};

// Flags of SetActive.
enum RenderTextureSetActiveFlags : uint32_t
{
    kSetActiveKeepViewport = 0x1,
    // Anti-aliased targets that stay bound are resolved too (setup flag 0x8).
    kSetActiveResolveBoundTargets = 0x2,
    kSetActiveDontLoadColor = 0x4,
    kSetActiveDontLoadDepth = 0x8,
    // These two are copied into the setup: the first is the device's, the second skips the resolves.
    kSetActiveDeviceFlag = 0x10,
    kSetActiveSkipResolve = 0x20,
};

// Flags of the render-target setup that activation builds.
enum RenderTargetSetupActivationFlags : uint32_t
{
    kSetupColorNotLoaded = 0x1,
    kSetupDepthNotLoaded = 0x2,
    kSetupResolveBoundTargets = 0x8,
    kSetupSkipResolve = 0x20,
};

// The descriptor: eleven 32-bit fields, which scripts read and write whole, in this order.
struct RenderTextureDesc
{
    int32_t width = 256;
    int32_t height = 256;
    // Requested samples per pixel (1: none).
    int32_t antiAliasing = 1;
    // Slices of a volume texture, elements of an array.
    int32_t volumeDepth = 1;
    // 142 and 143 are the automatic depth and shadow-map formats.
    uint32_t colorFormat = kFormatRGBA8_UNorm;
    int32_t depthFormat = kDepthFormat24Stencil;
    int32_t dimension = kTexDim2D;
    // Only meaningful for the shadow-map format.
    int32_t shadowSamplingMode = 2;
    int32_t vrUsage = 0;
    uint32_t flags = kRenderTextureGenerateMips | kRenderTextureAllowVerticalFlip;
    uint32_t memoryless = 0;
};
static_assert(sizeof(RenderTextureDesc) == 44, "scripts copy the descriptor as eleven 32-bit fields");

class RenderTexture : public Texture
{
    ZORVA_DECLARE_OBJECT(RenderTexture, Texture)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    RenderTexture(MemLabelId label, ObjectCreationMode mode);
    // Frees the secondary texture ID through the real device.
    ~RenderTexture() override;

    // Releases the surfaces, leaves the cameras and the list, and erases the secondary ID from the map.
    void PrepareDestroy() override;
    // Sanitises the descriptor and lists the texture (first in the list).
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Hands the sampler settings to the device for both texture IDs; nothing while not created.
    void ApplySettings() override;

    int32_t GetDataWidth() const override { return m_Desc.width; }
    int32_t GetDataHeight() const override { return m_Desc.height; }
    int32_t GetDimension() const override { return m_Desc.dimension; }
    int32_t GetElementCount() const override { return GetImageCount(); }
    int32_t GetSamplerMode() const override { return m_Desc.shadowSamplingMode; }
    // What was rendered cannot be read again from a file: texture reloads pass render textures by.
    bool IsReloadable() const override { return false; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;
    bool ExtractImage(ImageReference& image, int32_t mip) const override;
    bool IsMultisampled() const override { return GetBindTextureMS(); }
    TextureID GetSecondaryTextureID() const override { return m_SecondaryTexIDUsed ? m_SecondaryTexID : 0; }
    bool IsSecondaryMultisampled() const override { return m_DepthSurfaceBindMS; }

    // Sizes and volume depth at least 1, samples 1..32, no mips for a depth format, cube height = width.
    static void NormalizeDesc(RenderTextureDesc& desc);
    // The temporary pool's entry while the texture belongs to the pool; null for any other texture.
    RenderBufferTextureEntry* GetTemporaryEntry() const { return m_TemporaryEntry; }
    void SetTemporaryEntry(RenderBufferTextureEntry* entry) { m_TemporaryEntry = entry; }

    // Estimates: the bytes of one sample's surfaces, and that times the samples.
    static size_t ComputeRenderTextureMemorySize(const RenderTextureDesc& desc);
    size_t GetRuntimeMemorySize() const;

    // Queries.
    int32_t GetShadowSamplingMode() const { return m_Desc.shadowSamplingMode; }
    bool IsDepthTexture() const { return IsDepthFormat(m_Desc.colorFormat); }
    bool IsMemoryless() const;
    bool GetBindTextureMS() const { return (m_Desc.flags & kRenderTextureBindMS) != 0; }
    bool GetRandomWrite() const { return (m_Desc.flags & kRenderTextureRandomWrite) != 0; }
    // Slices of a volume, elements of an array or cube array, 6 for a cube, else 1.
    int32_t GetImageCount() const;
    int32_t GetVRUsage() const { return m_Desc.vrUsage; }
    bool GetDepthSurfaceBindMS() const { return m_DepthSurfaceBindMS; }
    int32_t GetWidth() const { return m_Desc.width; }
    int32_t GetHeight() const { return m_Desc.height; }
    const RenderTextureDesc& GetRenderTextureDesc() const { return m_Desc; }
    int32_t GetAntiAliasing() const { return m_Desc.antiAliasing; }
    int32_t GetVolumeDepth() const { return m_Desc.volumeDepth; }
    uint32_t GetColorFormat() const { return m_Desc.colorFormat; }
    int32_t GetDepthFormat() const { return m_Desc.depthFormat; }
    bool GetMipMap() const { return (m_Desc.flags & kRenderTextureMipMap) != 0; }
    bool GetAutoGenerateMips() const { return (m_Desc.flags & kRenderTextureGenerateMips) != 0; }
    bool GetSRGBReadWrite() const { return IsSRGBFormat(m_Desc.colorFormat); }
    bool GetEyeTexture() const { return (m_Desc.flags & kRenderTextureEyeTexture) != 0; }
    bool GetUseDynamicScale() const { return (m_Desc.flags & kRenderTextureDynamicScale) != 0; }
    // Dynamic scale requested and supported by the device.
    bool IsDynamicallyScaled() const;
    // The size times the dynamic-resolution factors (rounded up) while dynamically scaled.
    int32_t GetScaledWidth() const;
    int32_t GetScaledHeight() const;
    void* GetNativeTexturePtr() const;

    // Setters: stored while the texture is not created, refused (with a message naming it) afterwards.
    // SetWidth, SetHeight, SetColorFormat and SetMipMap refuse even an unchanged value; the others return
    // silently when the value is unchanged.
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    void SetAntiAliasing(int32_t samples);
    void SetVolumeDepth(int32_t depth);
    void SetColorFormat(uint32_t format);
    void SetDepthFormat(int32_t format);
    void SetDimension(int32_t dimension);
    void SetMipMap(bool mipMap);
    void SetAutoGenerateMips(bool generate);
    // The colour format becomes its sRGB (or linear) twin even when the flag change is refused.
    void SetSRGBReadWrite(bool sRGB);
    void SetEyeTexture(bool eye);
    void SetUseDynamicScale(bool dynamic);
    void SetBindTextureMS(bool bind);
    void SetVRUsage(int32_t usage);
    void SetAllocateWithVRDevice(bool color, bool depth);
    // Only for the shadow-map format; allowed once created.
    void SetShadowSamplingMode(int32_t mode);
    void SetRenderTextureDesc(const RenderTextureDesc& desc);
    // The same, then marked as made by script code.
    void SetRenderTextureDescFromScript(const RenderTextureDesc& desc);
    void MarkCreatedFromScript() { m_Desc.flags |= kRenderTextureCreatedFromScript; }

    // Creation and release (RenderTextureCreation.cpp).
    // Bit 0 of flags skips the checks of the descriptor.
    bool Create(uint32_t flags = 0);
    // Sources given are aliased instead of made (surfaces another device allocated); true at once when
    // created.
    bool CreateWithSurfaces(RenderSurfaceBase* colorSource, RenderSurfaceBase* depthSource, uint32_t flags);
    bool IsCreated() const { return m_ColorSurface != nullptr || m_DepthSurface != nullptr; }
    // The colour format creation will use, with its messages.
    uint32_t GetCreationColorFormat() const;
    // May rewrite size, depth format, memoryless mask and shadow sampling mode; the first failing check
    // posts its error and answers false. Messages name the texture when one is given.
    static bool ValidateDesc(RenderTextureDesc& desc, const GraphicsCaps& caps, const RenderTexture* texture);
    // The back buffer becomes the target first when this texture is bound.
    void Release();
    void DestroySurfaces();
    // After a device reset: the back buffer becomes the target and every listed texture is released.
    static void ReleaseAllRenderTextures();

    // Activation (RenderTextureActivation.cpp). Null is the back buffer; a texture that cannot be created
    // falls back to it. False only without a graphics device.
    static bool SetActive(RenderTexture* texture, int32_t mipLevel = 0, int32_t face = -1, int32_t slice = 0,
                          uint32_t flags = 0);
    // Several explicit surfaces (null colour entries: the back buffer's); the texture only decides the
    // projection inversion and receives the upright flag.
    static bool SetActive(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                          RenderTexture* texture, int32_t mipLevel, int32_t face, int32_t slice, uint32_t flags);
    // The texture whose surface is active colour target `index` (its depth surface when that slot is empty);
    // null for the back buffer or a surface of no render texture.
    static RenderTexture* GetActive(int32_t index = 0);
    void ResolveAntiAliasedSurface();
    // Into the target's colour surface, which takes this texture's upright flag.
    void ResolveAntiAliasedSurface(RenderTexture& target);
    // Copies the rectangle of the current target into the colour surface (the resolved one when
    // anti-aliased), creating the texture first.
    void GrabPixels(int32_t x, int32_t y, int32_t width, int32_t height);
    // Negative origins shorten the rectangle; the size is limited to the texture's.
    static void ClampGrabRect(int32_t textureWidth, int32_t textureHeight, int32_t& x, int32_t& y, int32_t& width,
                              int32_t& height);
    void DiscardContents(bool color, bool depth) { DiscardSurfaceContents(this, color, depth); }
    static void DiscardSurfaceContents(RenderTexture* texture, bool color, bool depth);
    static bool NeedsProjectionInversion(const RenderTexture* texture);
    void GenerateMips();
    // Clears colour, depth and stencil, binding the texture for it when it is not the target.
    void ClearAll();
    // The texel height is made negative for a texture rendered upside down.
    void SetTexelHeightSign(bool upright);
    void SetSurfacesUsedHint(bool used);
    void SetSurfacesActionHint(uint32_t mask, uint32_t first, uint32_t second, bool flag, float value);

    RenderSurfaceBase* GetColorSurface() const { return m_ColorSurface; }
    RenderSurfaceBase* GetResolvedColorSurface() const { return m_ResolvedColorSurface; }
    RenderSurfaceBase* GetDepthSurface() const { return m_DepthSurface; }
    bool IsUpright() const { return m_Upright; }

    // The list of loaded render textures, newest first.
    static RenderTexture* GetFirstListed() { return s_RenderTextures; }
    RenderTexture* GetNextListed() const { return m_NextListed; }

private:
    void UpdateTexelSizeAndMipCount(bool mipMapped);
    void SanitizeDesc();
    // The format creation uses; `report` posts the fallback and refusal messages.
    uint32_t ChooseCreationColorFormat(bool report) const;
    void GrabPixelsIntoSurface(int32_t x, int32_t y, int32_t width, int32_t height);
    // True when the setter may go on: false (after the refusal naming this texture) once created.
    bool RefuseIfCreated(const char* what) const;
    void Link();
    void Unlink();

    RenderTextureDesc m_Desc;
    RenderSurfaceBase* m_ColorSurface = nullptr;
    // Single-sample copy of an anti-aliased colour surface.
    RenderSurfaceBase* m_ResolvedColorSurface = nullptr;
    RenderSurfaceBase* m_DepthSurface = nullptr;
    // Names the sampleable depth texture.
    TextureID m_SecondaryTexID = 0;
    bool m_SecondaryTexIDUsed = false;
    bool m_DepthSurfaceBindMS = false;
    bool m_AllocateColorWithVRDevice = false;
    bool m_AllocateDepthWithVRDevice = false;
    // False while rendered upside down.
    bool m_Upright = true;
    bool m_Listed = false;
    RenderBufferTextureEntry* m_TemporaryEntry = nullptr;
    RenderTexture* m_PreviousListed = nullptr;
    RenderTexture* m_NextListed = nullptr;

    static RenderTexture* s_RenderTextures;
};
