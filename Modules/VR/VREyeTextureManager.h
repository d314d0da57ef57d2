#pragma once
// The render textures the cameras draw each eye into while a VR device is active. Either the cameras render
// straight into the device's own textures (the device sets, cycled frame by frame), or into one set the engine
// owns, copied into the frame's device set at the end of the frame. Main thread only.

#include "Modules/VR/VRDistortion.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct RenderSurfaceBase;

// Layout codes, a bit mask wherever a set of layouts is meant.
enum VREyeTextureLayout : uint32_t
{
    kVRLayoutFrameBuffer = 0,
    kVRLayoutSeparate = 1,
    kVRLayoutDoubleWide = 2,
    kVRLayoutTextureArray = 4,
};

// Bits of the description's flags.
enum VREyeTextureFlags : uint32_t
{
    kVREyeNeverDirect = 1u << 0,
    kVREyeMultiview = 1u << 1,
    kVREyeDeviceNotSRGB = 1u << 2,
    kVREyeDeviceFixedSize = 1u << 3,
    kVREyeSubmitDepth = 1u << 4,
    kVREyeShareDepth = 1u << 5,
};

// The plug-in's description of its eye textures: seven words copied whole from the device block.
struct VREyeTextureDesc
{
    uint32_t supportedLayouts;
    uint32_t eyeWidth;
    uint32_t eyeHeight;
    uint32_t setCount;
    uint32_t colorFormat;
    uint32_t depthFormatCode;
    uint32_t flags;
};
static_assert(sizeof(VREyeTextureDesc) == 28, "the description is copied as one 28-byte block");

struct EyeTextureSet
{
    RenderTexture* texture[2] = {nullptr, nullptr};
    RenderSurfaceBase* colorSurface[2] = {nullptr, nullptr};
    RenderSurfaceBase* depthSurface[2] = {nullptr, nullptr};
    int32_t layout = 0;
};

class VREyeTextureManager
{
public:
    VREyeTextureManager();
    ~VREyeTextureManager();
    VREyeTextureManager(const VREyeTextureManager&) = delete;
    VREyeTextureManager& operator=(const VREyeTextureManager&) = delete;

    void Configure(int32_t requestedLayout, bool sRGB, int32_t antiAliasing);
    void SetDeviceDescription(const VREyeTextureDesc& desc) { m_Desc = desc; }
    bool CreateEyeTextures(bool submitDepth, bool shareDepth, float renderScale);
    // True when any texture was destroyed.
    bool DestroyEyeTextures();
    void SetActiveFrame(uint32_t frameIndex);

    RenderTexture* GetEyeTexture(int32_t eye) const;
    RenderTexture* GetDeviceEyeTexture(int32_t eye) const;
    int32_t GetCurrentLayout() const { return m_Current != nullptr ? m_Current->layout : 0; }
    int32_t GetRequestedLayout() const { return m_RequestedLayout; }
    int32_t GetEffectiveLayout() const;
    bool UsesEngineSet() const { return m_UseEngineSet; }
    int32_t GetAntiAliasing() const { return m_AntiAliasing; }
    float GetRenderScale() const { return m_RenderScale; }
    const VREyeTextureDesc& GetDeviceDescription() const { return m_Desc; }
    size_t GetDeviceSetCount() const { return m_DeviceSets.size(); }
    const EyeTextureSet& GetDeviceSet(size_t index) const { return m_DeviceSets[index]; }
    const EyeTextureSet& GetEngineSet() const { return m_EngineSet; }
    // The surface every later device set's texture of the eye is made over; null when each makes its own.
    RenderSurfaceBase* GetSharedColorSurface(int32_t eye) const { return m_SharedColor[eye & 1]; }
    RenderSurfaceBase* GetSharedDepthSurface(int32_t eye) const { return m_SharedDepth[eye & 1]; }

    RenderTextureDesc GetDefaultEyeTextureDesc() const;
    RenderTextureDesc GetMirrorTextureDesc(int32_t width, int32_t height) const;
    int32_t GetDepthFormat() const;
    // Bytes of one eye at `scale`; 0 when it does not fit the largest render texture.
    size_t GetEyeTextureMemorySize(const RenderTexture& texture, float scale) const;

    // Records a surface the graphics device made for a device texture.
    bool RegisterDeviceSurface(RenderSurfaceBase* surface, int32_t* eye, int32_t* setIndex, bool* neverDirect);
    bool FindDeviceSurface(const RenderSurfaceBase* surface, int32_t* eye, int32_t* setIndex) const;

    void ClearEyeTextures(uint32_t clearFlags);
    // Copies the engine set into the frame's device set (the engine set's layout into the device's).
    void BlitToDeviceTextures(bool submitDepth);
    void ResolveIntoEyeTextures(RenderTexture* left, RenderTexture* right);
    // Copies the depth of the cameras' targets into the current set's textures.
    void CopyDepthIntoEyeTextures(RenderTexture* left, RenderTexture* right);
    // The block whose distortion-mesh callbacks the lens-distorted mirror draws through; it outlives the manager.
    void SetDistortionSource(const VRDeviceBlock* block) { m_DistortionBlock = block; }
    const VRDistortionResources& GetDistortionResources() const { return m_Distortion; }
    // Mirror modes: 1 left eye, 2 right eye, 3 and 4 both side by side, 5 through the distortion meshes onto the
    // screen. Rectangles are the normalised part of each eye shown; a null target is the screen.
    void MirrorToTarget(int32_t mode, bool fit, const Rectf& leftRect, const Rectf& rightRect, RenderTexture* target);

private:
    bool CreateTextureSets(int32_t layout, int32_t antiAliasing, bool readWrite, bool submitDepth, bool shareDepth);
    bool CreateTextureSet(int32_t layout, bool device, int32_t antiAliasing, int32_t setIndex, EyeTextureSet& set,
                          bool readWrite, bool submitDepth, bool shareDepth);
    bool CreateEyeTexture(RenderTexture*& slot, bool device, int32_t vrUsage, int32_t width, int32_t height,
                          int32_t antiAliasing, bool readWrite, bool array, int32_t eye, const char* name,
                          bool submitDepth, bool shareDepth);
    static bool DestroySet(EyeTextureSet& set);
    RenderTextureDesc MakeEyeTextureDesc(int32_t width, int32_t height, uint32_t graphicsFormat,
                                         int32_t depthFormat, int32_t layout) const;
    int32_t ScaledEyeWidth() const;
    int32_t ScaledEyeHeight() const;

    dynamic_array<EyeTextureSet> m_DeviceSets;
    EyeTextureSet m_EngineSet;
    EyeTextureSet* m_Current = nullptr;
    EyeTextureSet* m_DeviceTarget = nullptr;
    int32_t m_RequestedLayout = 0;
    VREyeTextureDesc m_Desc = {};
    RenderSurfaceBase* m_SharedColor[2] = {nullptr, nullptr};
    RenderSurfaceBase* m_SharedDepth[2] = {nullptr, nullptr};
    float m_RenderScale = 1.0f;
    int32_t m_AntiAliasing = 1;
    const VRDeviceBlock* m_DistortionBlock = nullptr;
    VRDistortionResources m_Distortion;
    bool m_UseEngineSet = false;
    bool m_SRGB = false;
};

// floor(v + 0.5) in float, as every eye size is rounded.
int32_t VRRoundEyeSize(float value);
