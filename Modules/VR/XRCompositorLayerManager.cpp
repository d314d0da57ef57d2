/*
 * Keeps the render textures and poses of compositor layers and turns them into submit records for
 * the VR plug-in. Configure sizes the arrays from the device block, then RegisterLayers creates
 * textures for the requested layers through SetUp. In a frame, GetLayerTexture moves a layer to
 * its next buffer, UpdateLayer stores its pose and checks that buffer, and SubmitLayers sends the
 * current buffers, so they belong in that order. These three work only on indices below
 * m_RegisteredCount, which drops to 0 when setting up a layer fails or the plug-in refuses the
 * registration.
 */
#include "Modules/VR/XRCompositorLayerManager.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int32_t kMaxLayerBuffers = 3;
// Hidden and never saved, as the engine's own textures are.
constexpr uint32_t kLayerTextureHideFlags = 61;
// A colour target without mip maps that may be flipped vertically.
constexpr uint32_t kLayerTextureFlags = 0x82;
} // namespace

// Walks only the first textureCount slots, so it has to run before that count is changed. Cleared
// slots make a second call harmless. The struct has no destructor that does this, so its owner
// must call it before dropping a layer.
void XRCompositorLayer::ReleaseTextures()
{
    for (int32_t b = 0; b < textureCount && b < kMaxLayerBuffers; ++b)
        if (textures[b] != nullptr)
        {
            DeleteObjectAndUnregister(textures[b]);
            textures[b] = nullptr;
        }
}

// Restores the same values as the member initialisers: 1.5 units along negative z, unit scale, no
// rotation, first buffer. Textures and their description are left alone.
void XRCompositorLayer::ResetPose()
{
    layerFlag = 0;
    position = Vector3f(0.0f, 0.0f, -1.5f);
    scale = Vector3f(1.0f, 1.0f, 1.0f);
    rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    currentBuffer = 0;
    layerValue = 1;
}

bool XRCompositorLayer::SetUp(const CompositorLayerRegistration& entry, int32_t format, int32_t buffers,
                              int32_t layerIndex)
{
    if (buffers > kMaxLayerBuffers)
    {
        WarningString("XRCompositorLayer: Too many RenderTextures requested for layer.");
        buffers = kMaxLayerBuffers;
    }
    // An unchanged description skips the rebuild, and with it ResetPose, so the layer keeps its
    // pose and current buffer when it is registered again.
    if (width == entry.width && height == entry.height && sampleCount == entry.sampleCount && colorFormat == format &&
        textureCount == buffers)
        return true;
    // Must come before textureCount is overwritten: going from 3 buffers to 1 would otherwise
    // leave two old textures unreleased.
    ReleaseTextures();
    textureCount = buffers;
    width = entry.width;
    height = entry.height;
    sampleCount = entry.sampleCount;
    colorFormat = format;
    for (int32_t b = 0; b < buffers; ++b)
    {
        RenderTexture* texture = CreateObjectFromCode<RenderTexture>(kInstantiateOrCreateFromCodeAwakeFromLoad);
        if (texture == nullptr)
        {
            ErrorStringMsg("XRCompositorLayer: Failed to create compositor layer texture (layer %d, RT %d).",
                           layerIndex, b);
            // Frees the buffers made in earlier rounds of this loop; the slot for b is still null.
            ReleaseTextures();
            return false;
        }
        RenderTextureDesc desc;
        desc.width = width;
        desc.height = height;
        desc.antiAliasing = sampleCount;
        desc.volumeDepth = 1;
        desc.colorFormat = uint32_t(format);
        desc.depthFormat = kDepthFormatNone;
        desc.dimension = kTexDim2D;
        desc.shadowSamplingMode = 2;
        desc.vrUsage = 0;
        desc.flags = kLayerTextureFlags;
        desc.memoryless = 0;
        // The descriptor has to be in place before Create, which allocates the surface from it.
        texture->SetRenderTextureDesc(desc);
        texture->SetHideFlags(kLayerTextureHideFlags);
        texture->SetName(Format("XRLayer_idx%d_buf%d", layerIndex, b).c_str());
        if (!texture->Create())
        {
            // This texture is not in the array yet, so ReleaseTextures would miss it and it is
            // deleted on its own.
            DeleteObjectAndUnregister(texture);
            ReleaseTextures();
            return false;
        }
        textures[b] = texture;
    }
    // Also puts currentBuffer back to 0, which keeps it inside the new texture count when that
    // count has shrunk.
    ResetPose();
    return true;
}

XRCompositorLayerManager::~XRCompositorLayerManager()
{
    for (XRCompositorLayer& layer : m_Layers)
        layer.ReleaseTextures();
    m_Layers.clear_dealloc();
    m_Submits.clear_dealloc();
    m_ColorFormats.clear_dealloc();
}

// Ends the registration and drops the limits but keeps the layer array allocated. Until Configure
// runs again, the maximum of 0 cuts any request down to no layers.
void XRCompositorLayerManager::Reset()
{
    // The second condition guards against a registered count larger than the layer array.
    for (int32_t i = 0; i < m_RegisteredCount && size_t(i) < m_Layers.size(); ++i)
    {
        XRCompositorLayer& layer = m_Layers[size_t(i)];
        layer.ReleaseTextures();
        layer.ResetPose();
        // SetUp is given at least one buffer by the manager, so a count of 0 can't match its
        // unchanged test and the next registration creates new textures.
        layer.textureCount = 0;
    }
    m_RegisteredCount = 0;
    m_MaximumLayers = 0;
    m_BuffersPerLayer = 1;
    m_ColorFormats.clear();
}

// Takes the limits from the device block. Layers that stay within the new count keep their
// textures and pose; added ones start with the default values.
void XRCompositorLayerManager::Configure(const VRDeviceBlock& block)
{
    m_MaximumLayers = block.compositorLayerCount;
    const size_t count = size_t(std::max(m_MaximumLayers, 0));
    // Resizing would simply discard the surplus layers with their texture pointers, so those
    // textures are released first.
    for (size_t i = count; i < m_Layers.size(); ++i)
        m_Layers[i].ReleaseTextures();
    m_Layers.resize_initialized(count, XRCompositorLayer());
    CompositorLayerSubmit empty;
    std::memset(&empty, 0, sizeof(empty));
    // Kept the same length as m_Layers, because SubmitLayers uses one index for both. New records
    // are zeroed, reserved bytes included.
    m_Submits.resize_initialized(count, empty);
    const int32_t buffers = block.compositorLayerBuffers;
    if (buffers >= 1 && buffers <= kMaxLayerBuffers)
        m_BuffersPerLayer = buffers;
    else
    {
        WarningStringMsg("XRCompositorLayerManager: Requested layer RenderTexture count (%d) is invalid, reset to 1.",
                         buffers);
        m_BuffersPerLayer = 1;
    }
    m_ColorFormats.clear();
    // The only colour format on offer, so 0 is the only format index that RegisterLayers accepts.
    m_ColorFormats.push_back(kFormatRGBA8_UNorm);
}

void XRCompositorLayerManager::GetLimits(int32_t* limits) const
{
    if (limits == nullptr)
        return;
    limits[0] = m_MaximumLayers;
    // Falls back to the same format when Configure hasn't run or Reset has emptied the list.
    limits[1] = m_ColorFormats.empty() ? int32_t(kFormatRGBA8_UNorm) : m_ColorFormats[0];
}

// Cuts the count down first to the entries given and then to the supported maximum, each with a
// warning: asking for 5 with 4 entries and a maximum of 2 registers 2. A bad format index or a
// failed layer is an error instead and ends the whole registration.
bool XRCompositorLayerManager::RegisterLayers(const CompositorLayerRegistration* entries, size_t entryCount,
                                              int32_t count, bool registrationOpen, const VRDeviceBlock& block)
{
    if (!registrationOpen)
    {
        ErrorString("XRCompositorLayerManager: Not valid time for layer registration.");
        return false;
    }
    // Null entries count as an empty array, so the count falls to 0 and the loop never reads them.
    if (entries == nullptr)
        entryCount = 0;
    if (count < 0)
        count = 0;
    if (size_t(count) > entryCount)
    {
        WarningStringMsg("XRCompositorLayerManager: More layers requested (%d) to be registered than in the "
                         "registration array (%d).",
                         count, int32_t(entryCount));
        count = int32_t(entryCount);
    }
    if (count > m_MaximumLayers)
    {
        WarningStringMsg("XRCompositorLayerManager: More layers requested (%d) to be registered than manager "
                         "supports (%d).",
                         count, m_MaximumLayers);
        count = m_MaximumLayers;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        const CompositorLayerRegistration& entry = entries[i];
        // The unsigned cast catches negative indices with the same test: -1 becomes 4294967295.
        if (uint32_t(entry.colorFormatIndex) >= m_ColorFormats.size())
        {
            ErrorStringMsg("XRCompositorLayerManager: Invalid color format index (%d) in registration request index "
                           "#%d.",
                           entry.colorFormatIndex, i);
            m_RegisteredCount = 0;
            return false;
        }
        if (!m_Layers[size_t(i)].SetUp(entry, m_ColorFormats[size_t(entry.colorFormatIndex)], m_BuffersPerLayer, i))
        {
            m_RegisteredCount = 0;
            return false;
        }
    }
    // The plug-in is asked last, once the textures exist, and gets the reduced count. A device
    // without the callback accepts by default.
    if (block.registerLayers != nullptr && block.registerLayers(count) == 0)
    {
        m_RegisteredCount = 0;
        return false;
    }
    // Set only after every step has succeeded; from here on the layers can be updated, requested
    // and submitted.
    m_RegisteredCount = count;
    return true;
}

void XRCompositorLayerManager::UpdateLayer(int32_t index, const CompositorLayerUpdate& update)
{
    if (index < 0 || index >= m_RegisteredCount)
    {
        WarningStringMsg("XRCompositorLayerManager: Invalid layer index (%d) in update layer request.", index);
        return;
    }
    XRCompositorLayer& layer = m_Layers[size_t(index)];
    layer.position = update.position;
    layer.scale = update.scale;
    layer.rotation = update.rotation;
    layer.layerValue = update.layerValue;
    layer.layerFlag = update.layerFlag;
    // A mismatch only warns; the new pose and values are already stored. The texture expected is
    // the one GetLayerTexture returned last for this layer.
    if (update.texture != layer.textures[layer.currentBuffer])
        WarningStringMsg("XRCompositorLayer: Incorrect target texture for layer index (%d) in update layer request.",
                         index);
}

// Each call moves on one buffer, so call it once per layer and frame. With three buffers, the
// calls after set-up return 1, 2, 0, 1; with one buffer it is always 0.
RenderTexture* XRCompositorLayerManager::GetLayerTexture(int32_t index)
{
    if (index < 0 || index >= m_RegisteredCount)
    {
        ErrorStringMsg("XRCompositorLayerManager: Invalid layer index (%d) for texture request.", index);
        return nullptr;
    }
    XRCompositorLayer& layer = m_Layers[size_t(index)];
    // Also keeps the modulo below from dividing by zero.
    if (layer.textureCount == 0)
    {
        ErrorString("XRCompositorLayer: No RenderTextures allocated yet for layer.");
        return nullptr;
    }
    layer.currentBuffer = (layer.currentBuffer + 1) % layer.textureCount;
    RenderTexture* texture = layer.textures[layer.currentBuffer];
    if (texture == nullptr)
        ErrorString("XRCompositorLayer: Layer has null RenderTexture in list.");
    return texture;
}

// Copies each registered layer into its record and passes them all in one call. The records live
// in m_Submits, which the manager owns and overwrites at the next submit.
void XRCompositorLayerManager::SubmitLayers(const VRDeviceBlock& block)
{
    if (m_RegisteredCount < 1 || block.submitLayers == nullptr)
        return;
    for (int32_t i = 0; i < m_RegisteredCount; ++i)
    {
        const XRCompositorLayer& layer = m_Layers[size_t(i)];
        CompositorLayerSubmit& record = m_Submits[size_t(i)];
        record.layerFlag = layer.layerFlag;
        record.layerValue = layer.layerValue;
        record.position = layer.position;
        record.scale = layer.scale;
        record.rotation = layer.rotation;
        const RenderTexture* texture = layer.textures[layer.currentBuffer];
        // A layer without a texture is still sent, with a null native pointer, so record positions
        // keep matching layer indices.
        record.nativeTexture = texture != nullptr ? texture->GetNativeTexturePtr() : nullptr;
    }
    block.submitLayers(m_Submits.data(), m_RegisteredCount);
}

// Checks against the configured array rather than the registered count, so a layer that is
// configured but not registered can be read too.
const XRCompositorLayer* XRCompositorLayerManager::GetLayer(int32_t index) const
{
    return index >= 0 && size_t(index) < m_Layers.size() ? &m_Layers[size_t(index)] : nullptr;
}
