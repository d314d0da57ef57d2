#pragma once
// A light's settings and the values derived from them, in one reference-counted record. Culling and render jobs
// hold references while they work; the light copies the record before changing it when anybody else still holds
// it, so a job's snapshot never changes under it and the main thread never waits.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/LightUtil.h"
#include "Runtime/GfxDevice/TextureIDs.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

#include <atomic>
#include <cstdint>

class Texture;
class Transform;
class ZorvaInputLightFalloffTable;

enum LightType : int32_t
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightRectangle = 3,
    kLightDisc = 4,
};

// Lightmapping roles, also the bake types of the baking output.
enum LightmapBakeType : int32_t
{
    kLightmapMixed = 1,
    kLightmapBaked = 2,
    kLightmapRealtime = 4,
};

struct ShadowSettings
{
    int32_t m_Type = 0;
    int32_t m_Resolution = -1;
    int32_t m_CustomResolution = -1;
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_NormalBias = 0.4f;
    float m_NearPlane = 0.2f;
    bool m_UseCullingMatrixOverride = false;
    Matrix4x4f m_CullingMatrixOverride = Matrix4x4f::identity;

    static const char* GetTypeString() { return "ShadowSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Resolution, "m_Resolution");
        transfer.Transfer(m_CustomResolution, "m_CustomResolution");
        transfer.Transfer(m_Strength, "m_Strength");
        transfer.Transfer(m_Bias, "m_Bias");
        transfer.Transfer(m_NormalBias, "m_NormalBias");
        transfer.Transfer(m_NearPlane, "m_NearPlane");
        transfer.Transfer(m_CullingMatrixOverride, "m_CullingMatrixOverride");
        transfer.Transfer(m_UseCullingMatrixOverride, "m_UseCullingMatrixOverride");
        transfer.Align();
    }
};

struct LightmapBakeMode
{
    int32_t lightmapBakeType = kLightmapRealtime;
    int32_t mixedLightingMode = 2;

    static const char* GetTypeString() { return "LightmapBakeMode"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(lightmapBakeType, "lightmapBakeType");
        transfer.Transfer(mixedLightingMode, "mixedLightingMode");
    }
};

struct LightBakingOutput
{
    int32_t probeOcclusionLightIndex = -1;
    int32_t occlusionMaskChannel = -1;
    LightmapBakeMode lightmapBakeMode;
    bool isBaked = false;

    static const char* GetTypeString() { return "LightBakingOutput"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct SharedLightData
{
    explicit SharedLightData(MemLabelId label);
    // A copy with a reference count of 1; the bounding-sphere override does not carry over.
    SharedLightData(const SharedLightData& other);
    SharedLightData& operator=(const SharedLightData&) = delete;
    ~SharedLightData();

    void AddRef() { referenceCount.fetch_add(1, std::memory_order_seq_cst); }
    // The holder that drops the last reference destroys and frees the record.
    void Release();
    int32_t GetReferenceCount() const { return referenceCount.load(std::memory_order_seq_cst); }

    // Every setting back to its default; the baking output is kept.
    void Reset();
    // Clamps and the cookie checks; a spot cookie that is not square is logged and removed.
    void Validate();
    void UpdateLightMatrices(Transform& transform);
    void UpdateCookieTexture();
    void UpdateFinalColor(bool linearIntensity);
    // The derived values from the settings, the shader parameters among them.
    void Precalc(bool linearIntensity);
    // The own per-layer shadow cull distances (32 values), or none.
    void SetLayerCullDistances(const float* distances);
    const float* GetLayerCullDistances() const { return layerCullDistances; }

    static float GetDefaultInnerSpotAngle(float spotAngle);

    MemLabelId label;
    std::atomic<int32_t> referenceCount;
    int32_t ownerInstanceID;
    ColorRGBAf color;
    uint32_t cullingMask;
    uint32_t renderingLayerMask;
    int32_t type;
    float intensity;
    float range;
    Vector2f areaSize;
    float spotAngle;
    float innerSpotAngle;
    float cookieSize;
    float spotCotangent;
    float spotInverseCosine;
    int32_t renderMode;
    LightBakingOutput bakingOutput;
    int32_t lightmapping;
    int32_t shadowCasterMode;
    bool hasCookie;
    bool drawHalo;
    PPtr<Texture> cookie;
    TextureID cookieTexture;
    float colorTemperature;
    bool useColorTemperature;
    ShadowSettings shadows;
    ColorRGBAf finalColor;
    ShaderLightParameters shaderParameters;
    float areaRange;
    Matrix4x4f localToWorld;
    Matrix4x4f worldToLocal;
    bool useBoundingSphereOverride;
    Vector4f boundingSphereOverride;
    float bounceIntensity;
    // The GI manager's light falloff table, counted; null while no GI manager exists.
    ZorvaInputLightFalloffTable* giFalloffTable = nullptr;
    // Takes a reference on the GI manager's table when the manager exists: on reset and after loading.
    void AttachFalloffTable();

private:
    float* layerCullDistances;
};

// sRGB to linear for one channel; 1 stays 1 and values above 1 take the power 2.2.
float LightChannelToLinear(float x);

template <class TransferFunction> void LightBakingOutput::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
    {
        probeOcclusionLightIndex = -1;
        occlusionMaskChannel = -1;
        lightmapBakeMode.lightmapBakeType = kLightmapRealtime;
        isBaked = false;
        int32_t mask = 0;
        transfer.Transfer(mask, "lightmapBakeMask");
        // The first rule that matches: realtime (mixed with the shadow-mask bit), baked, then the two mixed
        // modes of the older masks.
        if ((mask & 1) != 0)
        {
            const bool mixed = (mask & 0x20000) != 0;
            lightmapBakeMode.lightmapBakeType = mixed ? kLightmapMixed : kLightmapRealtime;
            if (mixed)
                lightmapBakeMode.mixedLightingMode = 0;
            isBaked = true;
        }
        else if ((mask & 2) != 0)
        {
            lightmapBakeMode.lightmapBakeType = kLightmapBaked;
            isBaked = true;
        }
        else if ((mask & 4) != 0)
        {
            lightmapBakeMode = {kLightmapMixed, 1};
            isBaked = true;
        }
        else if ((mask & 8) != 0)
        {
            lightmapBakeMode = {kLightmapMixed, 2};
            isBaked = true;
        }
        return;
    }
    transfer.Transfer(probeOcclusionLightIndex, "probeOcclusionLightIndex");
    transfer.Transfer(occlusionMaskChannel, "occlusionMaskChannel");
    transfer.Transfer(lightmapBakeMode, "lightmapBakeMode");
    transfer.Transfer(isBaked, "isBaked");
    transfer.Align();
}
