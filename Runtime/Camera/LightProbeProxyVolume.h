#pragma once
// A behaviour that lets the renderers below it sample light-probe lighting per pixel: it lays a grid of
// sample points over a box (its renderers' bounds or a custom box), evaluates the scene's light probes at each
// point in jobs of 64 probes and stores the harmonics in small double-buffered volume textures that their
// shaders read by position. The manager lists the enabled volumes, brings each up to date before a camera
// culls, and hands the culling results one render record per volume. Main thread, except the probe jobs.

#include "Runtime/Camera/LightProbeProxyVolumeRenderData.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Renderer;
class Texture3D;
struct ProbeSamplingContext;
struct RenderNode;

class LightProbeProxyVolume : public Behaviour
{
    ZORVA_DECLARE_OBJECT(LightProbeProxyVolume, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    enum BoundingBoxMode : int32_t
    {
        kAutomaticLocal = 0,
        kAutomaticWorld = 1,
        kCustom = 2,
    };
    enum RefreshMode : int32_t
    {
        kRefreshAutomatic = 0,
        kRefreshEveryFrame = 1,
        kRefreshViaScripting = 2,
    };
    static constexpr uint32_t kMaxResolution = 32;
    static constexpr uint32_t kProbesPerJob = 64;
    static constexpr uint32_t kGraphicsFormatRGBAFloat = 52;

    LightProbeProxyVolume(MemLabelId label, ObjectCreationMode mode);
    ~LightProbeProxyVolume() override;

    void Reset() override;
    void CheckConsistency() override;
    // The textures go with the volume.
    void PrepareDestroy() override;
    // Destroys the textures.
    void MainThreadCleanup();

    static bool IsFeatureSupported();

    void SetBoundingBoxMode(int32_t mode) { m_BoundingBoxMode = mode; }
    void SetResolutionMode(int32_t mode) { m_ResolutionMode = mode; }
    void SetRefreshMode(int32_t mode) { m_RefreshMode = mode; }
    void SetResolution(uint32_t x, uint32_t y, uint32_t z);
    void SetProbeDensity(float probesPerUnit) { m_ResolutionProbesPerUnit = probesPerUnit; }
    void SetBoundingBox(const Vector3f& size, const Vector3f& origin);
    void SetProbePositionMode(int32_t mode) { m_ProbePositionMode = mode; }
    void SetDirty() { m_Dirty = true; }

    uint32_t GetResolutionX() const { return m_ResolutionX; }
    uint32_t GetResolutionY() const { return m_ResolutionY; }
    uint32_t GetResolutionZ() const { return m_ResolutionZ; }
    float GetProbeDensity() const { return m_ResolutionProbesPerUnit; }
    const uint32_t* GetResolutionInUse() const { return m_ResolutionInUse; }
    const Vector3f& GetBoundingBoxSize() const { return m_BoundingBoxSize; }
    const Vector3f& GetBoundingBoxOrigin() const { return m_BoundingBoxOrigin; }
    int32_t GetRefreshMode() const { return m_RefreshMode; }
    int16_t GetVolumeIndex() const { return m_VolumeIndex; }
    bool IsDirty() const { return m_Dirty; }
    Texture3D* GetCombinedTexture() const;

    void UpdateBounds();
    void UpdateResolution();
    bool IsRealtimeSHNeeded() const;
    void UpdateTextures();
    // Centre and half-size; probe-position mode 0 widens the half-size so that the outer probes sit on the box.
    void GetProbeBox(Vector3f& center, Vector3f& halfSize) const;
    Matrix4x4f GetVolumeToWorldMatrix() const;
    Matrix4x4f GetWorldToVolumeMatrix() const;
    LightProbeProxyVolumeRenderData GetRenderData() const;

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void InitCustomBox();
    bool UsesTransformSpace() const { return m_BoundingBoxMode == kAutomaticLocal || m_BoundingBoxMode == kCustom; }
    void ComputeBounds(bool local, Vector3f& center, Vector3f& halfSize);
    void DestroyTextures(InstanceID (&textures)[2]);
    bool EnsureTextures(InstanceID (&textures)[2], const char* name);

    int32_t m_BoundingBoxMode = kAutomaticLocal;
    int32_t m_ResolutionMode = 0;
    int32_t m_RefreshMode = kRefreshAutomatic;
    int32_t m_QualityMode = 1;
    uint32_t m_ResolutionX = 2, m_ResolutionY = 2, m_ResolutionZ = 2;
    float m_ResolutionProbesPerUnit = 0.25f;
    Vector3f m_BoundingBoxSize;
    Vector3f m_BoundingBoxOrigin = Vector3f(0, 0, 0);
    int32_t m_ProbePositionMode = 0;

    Vector3f m_BoxCenter = Vector3f(0, 0, 0);
    Vector3f m_BoxHalfSize = Vector3f(0, 0, 0);
    Vector3f m_WorldMin = Vector3f(0, 0, 0), m_WorldMax = Vector3f(0, 0, 0);
    uint32_t m_ResolutionInUse[3] = {1, 1, 1};
    int16_t m_VolumeIndex = -1;
    bool m_Dirty = true;
    InstanceID m_CombinedTextures[2] = {};
    InstanceID m_RealtimeTextures[2] = {};
    uint32_t m_BufferIndex = 0;

    friend class LightProbeProxyVolumeManager;
};

class LightProbeProxyVolumeManager
{
public:
    LightProbeProxyVolumeManager();
    ~LightProbeProxyVolumeManager();

    // Before a camera culls: every volume's index, bounds, resolution and (when enabled) textures, then the
    // render records.
    void Update();
    void UpdateVolume(LightProbeProxyVolume& volume, int32_t index);
    void FillSHTextures(LightProbeProxyVolume& volume);
    // The index a renderer's nodes carry: -1 unless enabled this frame and the renderer uses a proxy volume.
    int32_t GetRendererVolumeIndex(const Renderer& renderer) const;
    void OnLightProbesChanged();

    void Add(LightProbeProxyVolume& volume) { m_Volumes.push_back(&volume); }
    void Remove(LightProbeProxyVolume& volume);
    const dynamic_array<LightProbeProxyVolume*>& GetVolumes() const { return m_Volumes; }
    const dynamic_array<LightProbeProxyVolumeRenderData>& GetRenderData() const { return m_RenderData; }
    bool IsEnabled() const { return m_Enabled; }
    // The probe jobs of the last fill.
    uint32_t GetLastJobCount() const { return m_LastJobCount; }

private:
    dynamic_array<LightProbeProxyVolume*> m_Volumes;
    dynamic_array<LightProbeProxyVolumeRenderData> m_RenderData;
    bool m_Enabled = false;
    uint32_t m_LastJobCount = 0;
};

LightProbeProxyVolumeManager& GetLightProbeProxyVolumeManager();

// Per axis of the automatic mode: the probe count for a size and density (0.01..1 probes per unit).
uint32_t ComputeAutomaticResolution(float size, float probesPerUnit);
// The linear index of a cell's texel in column block `block` (0..3) of a volume texture of resolution (x, y, z).
uint32_t ProxyVolumeTexelIndex(uint32_t x, uint32_t y, uint32_t z, uint32_t block, const uint32_t resolution[3]);

// 0..5: which light sources the built-in loops give a node (0 lightmaps, 1 probes without lightmap, 3 and 4
// proxy-volume or probe blends, 5 custom-provided).
int32_t GetRenderNodeLightingMode(const ProbeSamplingContext& context, const RenderNode& node, bool flag);
