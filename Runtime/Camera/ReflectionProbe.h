#pragma once
// A behaviour that gives reflective materials inside its box a cube image of its surroundings (type 0), or a
// single flat view (type 1). Baked and custom probes hand out a stored texture; realtime probes are rendered
// by the reflection-probe manager on their refresh mode's schedule, at once or spread over frames.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class RenderTexture;
class Texture;
struct ReflectionProbeTargetSet;

class ReflectionProbe : public Behaviour
{
    ZORVA_DECLARE_OBJECT(ReflectionProbe, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    enum Type : int32_t
    {
        kTypeCube = 0,
        kTypeCard = 1,
    };
    enum Mode : int32_t
    {
        kModeBaked = 0,
        kModeRealtime = 1,
        kModeCustom = 2,
    };
    enum RefreshMode : int32_t
    {
        kRefreshOnAwake = 0,
        kRefreshEveryFrame = 1,
        kRefreshViaScripting = 2,
    };
    enum TimeSlicing : int32_t
    {
        kAllFacesAtOnce = 0,
        kIndividualFaces = 1,
        kNoTimeSlicing = 2,
    };
    static constexpr int32_t kNeverRendered = -9999;

    ReflectionProbe(MemLabelId label, ObjectCreationMode mode);
    ~ReflectionProbe() override;

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The own render texture goes with the probe.
    void PrepareDestroy() override;

    int32_t GetProbeType() const { return m_Type; }
    int32_t GetMode() const { return m_Mode; }
    int32_t GetRefreshMode() const { return m_RefreshMode; }
    int32_t GetTimeSlicingMode() const { return m_TimeSlicingMode; }
    int32_t GetResolution() const { return m_Resolution; }
    const Vector3f& GetBoxSize() const { return m_BoxSize; }
    const Vector3f& GetBoxOffset() const { return m_BoxOffset; }
    float GetNearClip() const { return m_NearClip; }
    float GetFarClip() const { return m_FarClip; }
    float GetShadowDistance() const { return m_ShadowDistance; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    float GetIntensityMultiplier() const { return m_IntensityMultiplier; }
    float GetBlendDistance() const { return m_BlendDistance; }
    bool GetHDR() const { return m_HDR; }
    bool GetBoxProjection() const { return m_BoxProjection; }
    bool GetUseOcclusionCulling() const { return m_UseOcclusionCulling; }
    int16_t GetImportance() const { return m_Importance; }

    void SetProbeType(int32_t type) { m_Type = type; }
    void SetMode(int32_t mode) { m_Mode = mode; }
    void SetRefreshMode(int32_t mode) { m_RefreshMode = mode; }
    void SetTimeSlicingMode(int32_t mode) { m_TimeSlicingMode = mode; }
    void SetResolution(int32_t resolution) { m_Resolution = resolution; }
    void SetBoxSize(const Vector3f& size) { m_BoxSize = size; }
    void SetBoxOffset(const Vector3f& offset) { m_BoxOffset = offset; }
    void SetNearClip(float value) { m_NearClip = value; }
    void SetFarClip(float value) { m_FarClip = value; }
    void SetShadowDistance(float value) { m_ShadowDistance = value; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    void SetIntensityMultiplier(float value) { m_IntensityMultiplier = value; }
    void SetBlendDistance(float value) { m_BlendDistance = value; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    void SetBoxProjection(bool value) { m_BoxProjection = value; }
    void SetUseOcclusionCulling(bool value) { m_UseOcclusionCulling = value; }
    void SetImportance(int16_t value) { m_Importance = value; }
    void SetBakedTexture(Texture* texture);
    void SetCustomBakedTexture(Texture* texture);

    // Mode 0 the baked texture, 2 the custom one; realtime: the request's target, else the own render texture
    // once it holds a render, else the baked texture. Another mode logs and gives none.
    Texture* GetTexture() const;
    // Centre = position + box offset, extents = |box size| / 2.
    void GetWorldBox(Vector3f& centre, Vector3f& extents) const;

    // Run-time state kept for the manager.
    struct RuntimeState
    {
        bool scheduled = false;
        int32_t lastRenderedFrame = kNeverRendered;
        int32_t requestID = 0;
        int32_t managerSlot = -1;
        bool dirty = true;
        RenderTexture* ownTexture = nullptr;
        ReflectionProbeTargetSet* targetSet = nullptr;
        InstanceID targetTexture = kInstanceIDNone;
        bool ownTextureValid = false;
    };
    RuntimeState& GetRuntime() { return m_Runtime; }
    const RuntimeState& GetRuntime() const { return m_Runtime; }
    // Destroys the own render texture and forgets it.
    void DestroyOwnTexture();

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    int32_t m_Type;
    int32_t m_Mode;
    int32_t m_RefreshMode;
    int32_t m_TimeSlicingMode;
    int32_t m_Resolution;
    int32_t m_UpdateFrequency;
    Vector3f m_BoxSize;
    Vector3f m_BoxOffset;
    float m_NearClip;
    float m_FarClip;
    float m_ShadowDistance;
    uint32_t m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    uint32_t m_CullingMask;
    float m_IntensityMultiplier;
    float m_BlendDistance;
    bool m_HDR;
    bool m_BoxProjection;
    bool m_RenderDynamicObjects;
    bool m_UseOcclusionCulling;
    int16_t m_Importance;
    PPtr<Texture> m_CustomBakedTexture;
    PPtr<Texture> m_BakedTexture;

    RuntimeState m_Runtime;
};
