/*
 * Shared base of the texture classes: it holds a texture's device ID, its sampler settings and its
 * way onto the device, either from streamed file data or from pixels kept in memory.
 * BeginAsyncUploadFromStreamData queues a streamed upload; AsyncUploadFromStreamData later waits
 * for its fence and then for the flag set by OnAsyncUploadComplete. InitializeClass creates the ID
 * map and the completion event, and lookups or inserts without the map do nothing. Changes to
 * global quality settings walk the live textures and reload them or apply their settings again.
 * The free functions at the end turn an upload description into data that fits the device, check
 * its size and hand it over.
 */
#include "Runtime/Graphics/Texture.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxUtilities.h"
#include "Runtime/Graphics/AsyncTextureUpload.h"
#include "Runtime/Graphics/CrunchCompression.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/SpriteUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/SerializedShaderRecord.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Threads/LightweightSemaphore.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(Texture, 27, kTypeIsAbstract, &Texture::InitializeClass, nullptr,
                                      &Texture::CleanupClass)

namespace
{
namespace texture_base
{
typedef std::map<TextureID, Texture*, std::less<TextureID>,
                 stl_allocator<std::pair<const TextureID, Texture*>, kMemTextureId>>
    TextureIDMap;

// Maps device IDs to textures without owning them. PrepareDestroy removes a texture's entry, so a
// lookup does not return a destroyed texture.
TextureIDMap* s_IDMap = nullptr;
int32_t s_MasterTextureLimit = 0;
// 0 off, 1 per texture, 2 forced.
int32_t s_AnisotropicMode = 1;
// Count 0, maximum 1: each completion wakes at most one waiting main thread, which checks its flag again.
LightweightSemaphore* s_UploadCompleteEvent = nullptr;
// The upload of a texture too large for the device, whatever its format.
const uint8_t kPlaceholderPixel[4] = {255, 128, 128, 255};

// Formats whose data PrepareTextureUpload has to decompress before the device can take it.
bool IsCrunched(uint32_t format)
{
    return format == 28 || format == 29 || format == 64 || format == 65;
}

bool IsPowerOfTwo(int32_t value)
{
    // Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, but 12 & 11 is
    // 8. Zero would pass that test too, so it is excluded first.
    return value > 0 && (value & (value - 1)) == 0;
}

// The exponent of the smallest power of two not below x; -1 for 0.
int32_t CeilLog2(int32_t value)
{
    if (value <= 0)
        return -1;
    int32_t exponent = 0;
    // For 5 the loop passes 1, 2 and 4 and stops at 8, giving 3; 8 itself also gives 3. The bound
    // of 31 ends the loop for values above 2 to the power 30.
    while (exponent < 31 && (int64_t(1) << exponent) < value)
        ++exponent;
    return exponent;
}

// Fills a separate list, so callers can unload and upload textures while walking it without
// touching the object search.
void CollectLiveTextures(dynamic_array<Texture*>& textures)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(TypeOf<Texture>(), objects, false);
    textures.reserve(objects.size());
    for (Object* object : objects)
        textures.push_back(static_cast<Texture*>(object));
}
} // namespace texture_base
} // namespace

const char* GetTextureDimensionName(int32_t dimension)
{
    static const char* const kNames[] = {"any", "any", "2D", "3D", "CUBE", "2DArray", "CubeArray"};
    if (dimension < 0 || dimension >= int32_t(sizeof(kNames) / sizeof(kNames[0])))
        return "any";
    return kNames[dimension];
}

Texture::Texture(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    // The ID exists from construction until PrepareDestroy, before any pixels reach the device, so
    // requests and settings can refer to it early.
    m_TexID = AllocateTextureID();
}

// The device hands out the ID when there is one and the global function does otherwise, so
// textures can be constructed without a device. ReleaseTextureID chooses in the same way.
TextureID Texture::AllocateTextureID()
{
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        return device->CreateTextureID();
    return ::CreateTextureID();
}

void Texture::ReleaseTextureID(TextureID id)
{
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        device->FreeTextureID(id);
    else
        ::FreeTextureID(id);
}

Texture::~Texture() = default;

void Texture::PrepareDestroy()
{
    // An upload in flight notifies its texture when it reaches the device: it must not outlive it.
    if (!m_UploadHandle.IsFinished() && HasGfxDevice())
    {
        int32_t slice = 0;
        AsyncUploadSettings settings;
        GetAsyncUploadQualitySettings(slice, settings);
        WaitForAsyncUpload(GetGfxDevice(), m_UploadHandle, settings);
    }
    if (m_TexID != 0)
    {
        // The map and the global pass properties let go of the ID before it is released;
        // afterwards it no longer belongs to this texture and must not lead to it.
        EraseTextureID(m_TexID);
        if (ShaderPassContext* context = GetGlobalPassContextPtr())
            context->m_Properties.ResetTextureID(m_TexID);
        ReleaseTextureID(m_TexID);
        // Zero means no ID: a second call skips this block and SetName stops passing names to the
        // device.
        m_TexID = 0;
    }
    Super::PrepareDestroy();
}

void Texture::CheckConsistency()
{
    Super::CheckConsistency();
    m_TextureSettings.CheckConsistency();
}

void Texture::Reset()
{
    Super::Reset();
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

void Texture::SetName(const char* name)
{
    // The comparison needs the old name, so it comes before the base class stores the new one. The
    // device is told only about a real change.
    if (m_TexID != 0 && name != nullptr && std::strcmp(name, GetName()) != 0 && HasGfxDevice())
        GetGfxDevice().SetTextureName(m_TexID, name);
    Super::SetName(name);
}

int32_t Texture::GetActiveTextureColorSpace() const
{
    // The stored colour space counts only while the active one is 1; in any other case the texture
    // is treated as 0.
    return GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
}

// Sends the complete sampler state each time. The setters below call it only after a value has
// really changed, which spares the device repeated work. Whether the size is a power of two is
// judged by the size on the device, not that of the source data.
void Texture::ApplySettings()
{
    const bool nonPowerOfTwo =
        !texture_base::IsPowerOfTwo(GetGPUWidth()) || !texture_base::IsPowerOfTwo(GetGPUHeight());
    m_TextureSettings.Apply(GetTextureID(), GetDimension(), HasMipMap(), GetActiveTextureColorSpace(), GetSamplerMode(),
                            nonPowerOfTwo);
}

void Texture::SetFilterMode(int32_t mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int32_t level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetMipMapBias(float bias)
{
    if (m_TextureSettings.m_MipBias == bias)
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
}

void Texture::SetWrapMode(int32_t mode)
{
    GLTextureSettings& s = m_TextureSettings;
    // One mode is set for all three axes, so the early return needs all three to match; a texture
    // that wraps differently along one axis still has to be updated.
    if (s.m_WrapU == mode && s.m_WrapV == mode && s.m_WrapW == mode)
        return;
    s.m_WrapU = s.m_WrapV = s.m_WrapW = mode;
    ApplySettings();
}

void Texture::SetUsageMode(int32_t mode)
{
    if (m_LightmapFormat == mode)
        return;
    m_LightmapFormat = mode;
    ApplySettings();
}

void Texture::SetColorSpace(int32_t colorSpace)
{
    // Normalised before the comparison, so two inputs that mean the same colour space do not cause
    // another ApplySettings.
    const int32_t normalised = NormalizeColorSpace(colorSpace);
    if (m_ColorSpace == normalised)
        return;
    m_ColorSpace = normalised;
    ApplySettings();
}

void* Texture::GetNativeTexturePtr() const
{
    return HasGfxDevice() ? GetGfxDevice().GetNativeTexturePointer(m_TexID) : nullptr;
}

bool Texture::IsAssetFileAvailable() const
{
    return IsPersistent() && GetPersistentManager().CanLoadObject(GetInstanceID());
}

bool Texture::ReloadFromDisk()
{
    // Refuses while the pixels are in memory or the texture is readable. A texture that is not
    // persistent has nothing to read, but still gets its settings applied and returns true.
    if (m_TexData != nullptr || IsReadable())
        return false;
    // Scripts may have changed the settings since the load: they survive the reload.
    const GLTextureSettings settings = m_TextureSettings;
    if (IsPersistent())
        GetPersistentManager().ReloadObject(*this);
    m_TextureSettings = settings;
    ApplySettings();
    return true;
}

bool Texture::BeginAsyncUploadFromStreamData(int32_t mipsToSkip, bool keepLink)
{
    if (m_StreamData.path.empty())
        return false;
    // Cleared before queuing: the completion may arrive before QueueTextureUpload returns, and
    // clearing the flag afterwards would wipe it out and leave the waiter without its sign.
    m_UploadComplete.store(0, std::memory_order_release);
    const AsyncUploadFence handle = QueueTextureUpload(*this, mipsToSkip, keepLink);
    // A null record means nothing was queued. The previous handle is then left as it was.
    if (handle.record == nullptr)
        return false;
    m_UploadHandle = handle;
    return true;
}

// Fills in what all textures share and then lets the class hook have the last word, so a derived
// class can replace any default set here.
void Texture::FillAsyncUploadRequest(AsyncTextureUploadRequest& request, int32_t mipsToSkip, bool keepLink)
{
    request.textureID = m_TexID;
    request.secondTextureID = 0;
    request.readData = nullptr;
    request.decodedData = nullptr;
    request.textureName = GetName();
    request.forcedFallbackFormat = m_ForcedFallbackFormat;
    // Assigned here and extended with the colour space bits further down; the assignment has to
    // stay first or it would erase them.
    request.flags = m_DownscaleFallback ? uint8_t(kAsyncTexDownscaleFallback) : uint8_t(0);
    request.width = GetDataWidth();
    request.height = GetDataHeight();
    request.mipBias = m_TextureSettings.m_MipBias;
    request.settingsWord = PackAsyncTextureSettingsWord(
        CountMipmaps(), m_TextureSettings.m_Aniso, GetDimension(), m_LightmapFormat, m_TextureSettings.m_FilterMode,
        m_TextureSettings.m_WrapU, m_TextureSettings.m_WrapV, m_TextureSettings.m_WrapW);
    request.mipSkipCount = uint32_t(std::max(mipsToSkip, 0));
    request.flags |= uint8_t(GetActiveTextureColorSpace() & kAsyncTexColorSpaceMask);
    // The request keeps a bare pointer to this texture, which is why PrepareDestroy waits for an
    // unfinished upload.
    request.notify = keepLink ? this : nullptr;
    request.subUploadIndex = 0;
    request.totalDataSize = 0;
    request.faceSize = 0;
    request.layerCount = 1;
    for (AsyncTextureConvertedSet& set : request.converted)
        set = AsyncTextureConvertedSet();
    FillAsyncUploadRequestForClass(request, mipsToSkip);
}

void Texture::FillAsyncUploadRequestForClass(AsyncTextureUploadRequest&, int32_t) {}

// Returns false when there is no stream path or no upload was ever queued. Otherwise it returns
// true, after blocking until a pending upload is done if there is a device.
bool Texture::AsyncUploadFromStreamData()
{
    if (m_StreamData.path.empty())
        return false;
    // Registered before the wait, so the ID can already be resolved to this texture while the
    // upload is pending.
    InsertTextureID(m_TexID, this);
    if (m_UploadHandle.record == nullptr)
    {
        ErrorStringObject("No texture data available. Please mark the texture readable or don't instantiate it.",
                          GetInstanceID());
        return false;
    }
    if (m_UploadHandle.IsFinished() || !HasGfxDevice())
        return true;
    int32_t slice = 0;
    AsyncUploadSettings settings;
    GetAsyncUploadQualitySettings(slice, settings);
    WaitForAsyncUpload(GetGfxDevice(), m_UploadHandle, settings);
    // The event is shared by all textures, so a wake may belong to another one and the flag must
    // be tested again. The acquire load pairs with the release store in OnAsyncUploadComplete.
    while (m_UploadComplete.load(std::memory_order_acquire) != 1 && texture_base::s_UploadCompleteEvent != nullptr)
        texture_base::s_UploadCompleteEvent->Wait();
    return true;
}

void Texture::OnAsyncUploadComplete()
{
    // The flag is stored before the signal. The other way round, a waiter could wake, still read 0
    // and go back to sleep with no further signal to come.
    m_UploadComplete.store(1, std::memory_order_release);
    if (texture_base::s_UploadCompleteEvent != nullptr)
        texture_base::s_UploadCompleteEvent->Signal();
}

Texture* Texture::FindTextureByID(TextureID id)
{
    if (texture_base::s_IDMap == nullptr)
        return nullptr;
    auto found = texture_base::s_IDMap->find(id);
    return found != texture_base::s_IDMap->end() ? found->second : nullptr;
}

void Texture::InsertTextureID(TextureID id, Texture* texture)
{
    // An ID already in the map keeps its entry, so registering the same texture again on each
    // upload is harmless. Zero is not registered.
    if (texture_base::s_IDMap != nullptr && id != 0)
        texture_base::s_IDMap->emplace(id, texture);
}

void Texture::EraseTextureID(TextureID id)
{
    if (texture_base::s_IDMap != nullptr)
        texture_base::s_IDMap->erase(id);
}

// Works in three steps: unload every affected texture, wait once for the device, then upload them
// again. A single fence covers the whole batch. Without reloadTextures only the stored limit
// changes, and textures already on the device stay as they are.
void Texture::SetMasterTextureLimit(int32_t limit, bool reloadTextures)
{
    if (texture_base::s_MasterTextureLimit == limit)
        return;
    texture_base::s_MasterTextureLimit = limit;
    if (!reloadTextures)
        return;
    dynamic_array<Texture*> textures(kMemTempAlloc), reloaded(kMemTempAlloc);
    texture_base::CollectLiveTextures(textures);
    // Textures without mips, or that cannot be reloaded, keep their device copy.
    for (Texture* texture : textures)
        if (texture->HasMipMap() && texture->IsReloadable())
        {
            texture->UnloadFromGfxDevice(false);
            reloaded.push_back(texture);
        }
    // No command still in flight may use the textures just unloaded.
    if (HasGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        device.WaitOnCPUFence(device.InsertCPUFence());
    }
    for (Texture* texture : reloaded)
        texture->UploadToGfxDevice();
    // Sprites take their texture coordinates and device buffers again from the reloaded textures.
    MarkAllSpritesForRefresh();
}

int32_t Texture::GetMasterTextureLimit()
{
    return texture_base::s_MasterTextureLimit;
}

// Mode 2 raises the lower limit to 9, mode 1 allows the full range from 1 to 16, and any other
// value holds both limits at 1. The limits take effect when settings are applied, so every live
// texture applies its own again. force does this even if the mode is unchanged.
void Texture::SetAnisotropicFilteringMode(int32_t mode, bool force)
{
    if (mode == texture_base::s_AnisotropicMode && !force)
        return;
    texture_base::s_AnisotropicMode = mode;
    if (mode == 2)
        SetAnisoLimits(9, 16);
    else if (mode == 1)
        SetAnisoLimits(1, 16);
    else
        SetAnisoLimits(1, 1);
    dynamic_array<Texture*> textures(kMemTempAlloc);
    texture_base::CollectLiveTextures(textures);
    for (Texture* texture : textures)
        texture->ApplySettings();
}

int32_t Texture::GetAnisotropicFilteringMode()
{
    return texture_base::s_AnisotropicMode;
}

// The two flags are independent: both together give a full reload, one texture at a time, and
// either one alone only unloads or only uploads.
void Texture::ReloadAllTextures(bool unload, bool reload, bool forceUnloadAll)
{
    dynamic_array<Texture*> textures(kMemTempAlloc);
    texture_base::CollectLiveTextures(textures);
    for (Texture* texture : textures)
    {
        if (unload)
            texture->UnloadFromGfxDevice(forceUnloadAll);
        if (reload)
            texture->UploadToGfxDevice();
    }
}

void Texture::ReportSetPixels32Format(uint32_t graphicsFormat, const Texture* texture)
{
    const core::string name = GetFormatString(graphicsFormat);
    char message[256];
    std::snprintf(message, sizeof(message),
                  "SetPixels32 can only be called on a RGBA32 or BGRA32 texture but is being called on GraphicsFormat "
                  "%s (%d)",
                  name.c_str(), int(graphicsFormat));
    // Without a texture the message is logged with instance ID 0, tied to no object.
    DebugStringToFile(message, __FILE__, __LINE__, kLogModeError, texture != nullptr ? texture->GetInstanceID() : 0);
}

bool Texture::IsNPOTAllowed(bool mipMapped)
{
    // Sizes that are not powers of two are always accepted without mips; with mips the device must
    // report support level 2.
    return !mipMapped || GetGraphicsCaps().npotSupport == 2;
}

int32_t Texture::ChooseMipLevelForSize(int32_t width, int32_t height, int32_t targetWidth, int32_t targetHeight)
{
    using texture_base::CeilLog2;
    // Each axis asks for the number of halvings that brings it down to the target, and the larger
    // wins so that both fit. For 1000x512 and a target of 256x256 the width gives 10 - 8 = 2 and
    // the height 9 - 8 = 1, so level 2 is chosen. The 0 covers targets larger than the texture.
    return std::max({0, CeilLog2(width) - CeilLog2(targetWidth), CeilLog2(height) - CeilLog2(targetHeight)});
}

// The sRGB variant is chosen only if both the active and the stored colour space are 1; any other
// pair gives the linear variant. Invalid formats pass through unchanged.
uint32_t Texture::ApplyColorSpaceToFormat(uint32_t graphicsFormat, int32_t storedColorSpace)
{
    if (!IsValidFormat(graphicsFormat))
        return graphicsFormat;
    return GetActiveColorSpace() == 1 && storedColorSpace == 1 ? GetSRGBFormat(graphicsFormat)
                                                               : GetLinearFormat(graphicsFormat);
}

// Looks at the stored colour space alone, unlike ApplyColorSpaceToFormat, which also asks for the
// active one.
uint32_t Texture::GraphicsFormatFromStoredTextureFormat(uint32_t textureFormat, int32_t storedColorSpace)
{
    return TextureFormatToGraphicsFormat(textureFormat, storedColorSpace == 1);
}

uint8_t* Texture::AllocateTexturePixels(uint64_t size)
{
    // Zero bytes and anything above 4 GiB yield null instead of an allocation, so callers have to
    // check the result.
    if (size == 0 || size > (uint64_t(1) << 32))
        return nullptr;
    return static_cast<uint8_t*>(ZORVA_MALLOC_ALIGNED(kMemTexture, size_t(size), 32));
}

// Takes the pointer by reference and clears it, so calling it again does nothing.
void Texture::FreeTexturePixels(uint8_t*& pixels)
{
    if (pixels != nullptr)
        ZORVA_FREE(kMemTexture, pixels);
    pixels = nullptr;
}

// Freeing the memory copy and deleting the device texture are separate decisions. The uploaded
// flag keeps the device from being asked to delete a texture it was not given, and the ID stays
// valid for a later upload.
void Texture::DeleteOwnedDeviceTexture(OwnedPixels& pixels, bool freePixels)
{
    if (freePixels)
        FreeTexturePixels(pixels.data);
    if (!pixels.uploaded)
        return;
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->DeleteTexture(m_TexID);
    pixels.uploaded = false;
}

// False means there is nothing more to upload: either a plain or code-created awake without
// pixels, or stream data that has arrived. True means the stream supplied nothing.
bool Texture::AwakeOwnedPixels(AwakeFromLoadMode mode, const OwnedPixels& pixels)
{
    if ((mode & ~kInstantiateOrCreateFromCodeAwakeFromLoad) == 0 && pixels.data == nullptr)
        return false;
    return !AsyncUploadFromStreamData();
}

bool Texture::ReloadOwnedPixels(const OwnedPixels& pixels)
{
    // The checks run from left to right, so the disk is touched only when there are no pixels in
    // memory and the texture is not readable.
    return pixels.data == nullptr && !pixels.readable && ReloadFromDisk();
}

// To be called after the device has taken the pixels, because a texture that is not readable loses
// its memory copy here. From then on ReloadOwnedPixels has to fetch the data from disk.
void Texture::FinishOwnedUpload(GfxDevice& device, OwnedPixels& pixels)
{
    InsertTextureID(m_TexID, this);
    ApplySettings();
    device.SetTextureName(m_TexID, GetName());
    pixels.uploaded = true;
    if (!pixels.readable)
    {
        FreeTexturePixels(pixels.data);
        pixels.size = 0;
    }
}

bool Texture::ExtractOwnedImage(const OwnedPixels& pixels, int32_t width, int32_t height, uint32_t graphicsFormat,
                                ImageReference& destination)
{
    if (pixels.data == nullptr)
        return false;
    const TextureFormat format = GetTextureFormatFromGraphicsFormat(graphicsFormat);
    // Describes the memory from the start of pixels.data, so width and height must be those of the
    // level stored first. When this fails the destination is left untouched.
    const ImageReference image(width, height, int32_t(GetRowBytesFromWidthAndFormat(width, format)), format,
                               pixels.data);
    if (!image.IsValid())
        return false;
    destination.BlitImage(image, kBlitBilinear);
    return true;
}

void Texture::FillAsyncUploadRequestSource(AsyncTextureUploadRequest& request, TextureFormat format) const
{
    request.sourceFormat = format;
    request.format = format;
    const core::string& path = m_StreamData.path;
    VirtualFileSystem* fileSystem = GetVirtualFileSystem();
    // The path is made absolute if there is a file system; otherwise it is passed on as stored.
    request.path = fileSystem != nullptr ? fileSystem->ToAbsolutePath(path.c_str()) : path;
    request.fileOffset = uint32_t(std::min<uint64_t>(m_StreamData.offset, UINT32_MAX));
}

void Texture::InitializeClass()
{
    // An engine started again in the same process keeps what the first start made: its textures may still live.
    if (texture_base::s_IDMap == nullptr)
        texture_base::s_IDMap = ZORVA_NEW(texture_base::TextureIDMap, kMemTexture)();
    if (texture_base::s_UploadCompleteEvent == nullptr)
        texture_base::s_UploadCompleteEvent = ZORVA_NEW(LightweightSemaphore, kMemTexture)(0, 1);
}

void Texture::CleanupClass()
{
    ZORVA_DELETE(texture_base::s_IDMap, kMemTexture);
    // Nulled after deletion, so later lookups, inserts and signals are skipped and InitializeClass
    // can create both objects again.
    texture_base::s_IDMap = nullptr;
    ZORVA_DELETE(texture_base::s_UploadCompleteEvent, kMemTexture);
    texture_base::s_UploadCompleteEvent = nullptr;
}

template <class TransferFunction> void Texture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_ForcedFallbackFormat, "m_ForcedFallbackFormat");
    TransferStoredBool(transfer, m_DownscaleFallback, "m_DownscaleFallback");
    transfer.Align();
}
// Transfer is a template defined in this source file, so it has to be instantiated here for other
// code to link against it.
ZORVA_INSTANTIATE_TRANSFER(Texture)

bool PrepareTextureUpload(const TextureUploadDesc& desc, PreparedTextureUpload& prepared)
{
    // Reset first, so that FreePreparedTextureUpload can be called even after a failure.
    prepared = PreparedTextureUpload();
    const uint8_t* data = static_cast<const uint8_t*>(desc.data);
    uint64_t size = desc.dataSize;
    TextureFormat format = desc.textureFormat;
    uint32_t flags = desc.uploadFlags;
    if (texture_base::IsCrunched(format) || (flags & kUploadCrunched) != 0)
    {
        if (data == nullptr)
            return false;
        void* decoded =
            DecompressCrunch(data, size, format, desc.mipCount, desc.width, desc.height, 1, kMemTempAlloc, 0);
        if (decoded == nullptr)
        {
            ErrorStringMsg("Failed to decompress Crunch texture data (size %dx%d format %d mips %d)", desc.width,
                           desc.height, int(desc.textureFormat), desc.mipCount);
            return false;
        }
        data = static_cast<const uint8_t*>(decoded);
        // From here the decoded buffer belongs to prepared and lives until
        // FreePreparedTextureUpload.
        prepared.ownedBuffers[1] = decoded;
        // The caller's promise covered its own memory. The decoded buffer is freed right after the
        // upload, so the device must not rely on it staying.
        flags &= ~uint32_t(kUploadDataOutlivesCall);
    }
    prepared.data = data;
    prepared.textureFormat = format;
    prepared.uploadFlags = flags;
    prepared.width = desc.width;
    prepared.height = desc.height;
    prepared.mipCount = desc.mipCount;
    prepared.skippedMipCount = 0;

    uint64_t offset = 0;
    int32_t width = desc.width, height = desc.height, skipped = 0;
    // At least one level is always left: with 4 mips a request to skip 10 becomes 3. Negative
    // requests and a mip count of 0 become 0.
    const int32_t requested = std::clamp(std::min(desc.mipsToSkip, desc.mipCount - 1), 0, 31);
    if (SkipMipsToFit(requested, format, desc.mipCount, offset, width, height, skipped, desc.paddedSourceSmaller != 0))
    {
        // The offset is capped at the size, so the pointer never passes the end. With 100 bytes
        // and an offset of 120 it points at the end with a size of 0, which UploadTexture2DData
        // then refuses if the levels need any bytes.
        prepared.data = data != nullptr ? data + std::min(offset, size) : nullptr;
        prepared.width = width;
        prepared.height = height;
        prepared.skippedMipCount = skipped;
        prepared.dataSize = offset < size ? size - offset : 0;
        return true;
    }
    // Still larger than the device takes: a one-pixel stand-in, without a message.
    prepared.data = texture_base::kPlaceholderPixel;
    // The pixel is static data and is not entered in ownedBuffers, so freeing prepared leaves it
    // alone. The call still counts as a success.
    prepared.dataSize = sizeof(texture_base::kPlaceholderPixel);
    prepared.textureFormat = 5;
    prepared.width = prepared.height = 1;
    prepared.mipCount = 1;
    prepared.skippedMipCount = 0;
    return true;
}

// Each slot is nulled after it is freed, so a second call is harmless.
void FreePreparedTextureUpload(PreparedTextureUpload& prepared)
{
    for (void*& buffer : prepared.ownedBuffers)
    {
        if (buffer != nullptr)
            ZORVA_FREE(kMemTempAlloc, buffer);
        buffer = nullptr;
    }
}

// Every way out frees prepared, including the one where preparing failed. False means the device
// was not called.
bool UploadTexture2DData(GfxDevice& device, const TextureUploadDesc& desc)
{
    PreparedTextureUpload prepared;
    if (!PrepareTextureUpload(desc, prepared))
    {
        FreePreparedTextureUpload(prepared);
        return false;
    }
    // The device reads every level it is told of: data that does not hold them is not handed to it.
    const uint32_t graphicsFormat = TextureFormatToGraphicsFormat(prepared.textureFormat, desc.colorSpace == 1);
    const int32_t mipCount = prepared.mipCount - prepared.skippedMipCount;
    // Adds up all remaining levels: at four bytes a pixel, a 4x4 texture with 3 mips needs 64 + 16
    // + 4 = 84 bytes. At least one level is counted.
    const uint64_t needed = ComputeMipChainSize(prepared.width, prepared.height, graphicsFormat, std::max(mipCount, 1));
    if (needed != 0 && (prepared.data == nullptr || needed > prepared.dataSize))
    {
        ErrorStringMsg("Texture data of %dx%d format %d with %d mips is larger than the %llu bytes given",
                       prepared.width, prepared.height, int(prepared.textureFormat), mipCount,
                       (unsigned long long)prepared.dataSize);
        FreePreparedTextureUpload(prepared);
        return false;
    }
    // A copy of the description keeps the fields that preparing does not touch; everything it may
    // have changed is overwritten below.
    TextureUploadDesc upload = desc;
    upload.dimension = kTexDim2D;
    upload.data = prepared.data;
    upload.dataSize = prepared.dataSize;
    upload.width = prepared.width;
    upload.height = prepared.height;
    upload.textureFormat = prepared.textureFormat;
    upload.format = graphicsFormat;
    upload.mipCount = mipCount;
    upload.uploadFlags = prepared.uploadFlags;
    // Must come before the free, since the data may lie in a buffer that prepared owns.
    device.UploadTexture2D(desc.textureID, upload);
    FreePreparedTextureUpload(prepared);
    return true;
}

void Texture::ReportRefusedPixelLayout(const char* message) const
{
    // Reported with the instance ID, so the message is tied to this texture.
    ErrorStringObject(message, GetInstanceID());
}
