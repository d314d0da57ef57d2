#pragma once
// Extra flat layers a VR device's compositor shows over the eye images: each registered layer owns one to three
// render textures the application renders into in turn, and its pose, scale and two values; once a frame the
// plug-in gets one record per layer with the native texture of the layer's current buffer. Main thread only.

#include "Modules/VR/VRDeviceBlock.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class RenderTexture;

struct CompositorLayerSubmit
{
    void* nativeTexture;
    Vector3f position;
    Vector3f scale;
    Quaternionf rotation;
    int32_t layerValue;
    uint8_t layerFlag;
    uint8_t reserved[3];
};
static_assert(sizeof(CompositorLayerSubmit) == 56, "the plug-in reads 56-byte submit records");
static_assert(offsetof(CompositorLayerSubmit, rotation) == 32 && offsetof(CompositorLayerSubmit, layerFlag) == 52,
              "CompositorLayerSubmit offsets");

struct XRCompositorLayer
{
    int32_t textureCount = 0;
    int32_t width = 256;
    int32_t height = 256;
    int32_t sampleCount = 1;
    int32_t colorFormat = 8;
    RenderTexture* textures[3] = {nullptr, nullptr, nullptr};
    int32_t currentBuffer = 0;
    int32_t layerValue = 1;
    Vector3f position{0.0f, 0.0f, -1.5f};
    Vector3f scale{1.0f, 1.0f, 1.0f};
    Quaternionf rotation{0.0f, 0.0f, 0.0f, 1.0f};
    uint8_t layerFlag = 0;

    bool SetUp(const CompositorLayerRegistration& entry, int32_t format, int32_t buffers, int32_t layerIndex);
    void ReleaseTextures();
    void ResetPose();
};

class XRCompositorLayerManager
{
public:
    XRCompositorLayerManager() = default;
    ~XRCompositorLayerManager();
    XRCompositorLayerManager(const XRCompositorLayerManager&) = delete;
    XRCompositorLayerManager& operator=(const XRCompositorLayerManager&) = delete;

    void Reset();
    void Configure(const VRDeviceBlock& block);
    // limits[0] the maximum layer count, limits[1] the first colour format.
    void GetLimits(int32_t* limits) const;
    // Registration is open only between the device's early update and the next frame begin.
    bool RegisterLayers(const CompositorLayerRegistration* entries, size_t entryCount, int32_t count,
                        bool registrationOpen, const VRDeviceBlock& block);
    void UpdateLayer(int32_t index, const CompositorLayerUpdate& update);
    RenderTexture* GetLayerTexture(int32_t index);
    void SubmitLayers(const VRDeviceBlock& block);

    int32_t GetRegisteredCount() const { return m_RegisteredCount; }
    int32_t GetMaximumLayers() const { return m_MaximumLayers; }
    int32_t GetBuffersPerLayer() const { return m_BuffersPerLayer; }
    const XRCompositorLayer* GetLayer(int32_t index) const;
    const dynamic_array<CompositorLayerSubmit>& GetSubmitRecords() const { return m_Submits; }

private:
    dynamic_array<XRCompositorLayer> m_Layers{kMemDynamicArray};
    dynamic_array<CompositorLayerSubmit> m_Submits{kMemDynamicArray};
    int32_t m_MaximumLayers = 0;
    int32_t m_BuffersPerLayer = 1;
    int32_t m_RegisteredCount = 0;
    dynamic_array<int32_t> m_ColorFormats{kMemDynamicArray};
};
