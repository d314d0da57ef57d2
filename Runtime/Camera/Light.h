#pragma once
// The component that lights the scene. Its settings live in a reference-counted SharedLightData that culling
// and render jobs hold while they work; every change goes through one copy-on-write step, so a job keeps its
// snapshot and the main thread never waits. While enabled on an active game object it is listed by the light
// manager.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/CommandBuffer/RenderingEvents.h"

#include <cstdint>

// The light's reference to its lens-flare asset, kept by instance ID and stored as a "PPtr<Flare>".
struct FlareReference
{
    InstanceID instanceID = kInstanceIDNone;

    static const char* GetTypeString() { return "PPtr<Flare>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.TransferPPtr(instanceID); }
};

class Light : public Behaviour
{
    ZORVA_DECLARE_OBJECT(Light, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    Light(MemLabelId label, ObjectCreationMode mode);
    ~Light() override;

    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The settings as jobs see them; take a reference (AddRef) to keep them past this frame.
    const SharedLightData& GetLightData() const { return *m_LightData; }
    SharedLightData* GetSharedLightData() const { return m_LightData; }

    int32_t GetLightType() const { return m_LightData->type; }
    const ColorRGBAf& GetColor() const { return m_LightData->color; }
    float GetIntensity() const { return m_LightData->intensity; }
    float GetRange() const { return m_LightData->range; }
    float GetSpotAngle() const { return m_LightData->spotAngle; }
    float GetShadowStrength() const { return m_LightData->shadows.m_Strength; }

    void SetColor(const ColorRGBAf& color);
    void SetIntensity(float intensity);
    void SetRange(float range);
    void SetSpotAngle(float angle);
    void SetCookieSize(float size);
    void SetDrawHalo(bool drawHalo);
    void SetShadowStrength(float strength);
    void SetShadowBias(float bias);
    void SetShadowNormalBias(float bias);
    void SetShadowNearPlane(float nearPlane);

    // Copy on write: a record someone else still holds is replaced by a private copy.
    void UnshareLightData();
    void Precalc();
    void NotifyChanged();
    // Applies pending light transform changes when this light's transform has one.
    void FlushTransformChanges();
    // The light manager's call for a moved light.
    void OnTransformChanged();
    void UpdateFinalColor(bool linear);

    bool IsListed() const { return m_Listed; }
    // The light's entry in the halo manager, 0 without one.
    int32_t GetHaloHandle() const { return m_HaloHandle; }
    // The light's record in the flare manager, -1 without one.
    int32_t GetFlareHandle() const { return m_FlareHandle; }
    void SetFlare(InstanceID flare);

    // The command buffers at the light's events (LightEvent). The shadow-map events run from shadow
    // rendering with the pass's mask.
    RenderingEvents& GetRenderingEvents() { return m_RenderEvents; }
    const RenderingEvents& GetRenderingEvents() const { return m_RenderEvents; }
    // The whole-light shadow-map mask of the light's type: point faces, directional cascades or the spot map.
    uint32_t GetShadowMapPassMask() const;

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    friend class LightManager;
    template <class TransferFunction> void TransferReadConversions(TransferFunction& transfer);
    void CopyTransformMatrices();
    // Registers, refreshes or removes the light's halo by its halo switch and state.
    void SetupHalo();
    void RemoveHalo();
    // Registers, refreshes or releases the light's lens flare by its flare asset and state.
    void SetupFlare();
    void RemoveFlare();

    SharedLightData* m_LightData;
    RenderingEvents m_RenderEvents{kLightEventCount};
    FlareReference m_Flare;
    Light* m_PreviousLight;
    Light* m_NextLight;
    bool m_Listed;
    int32_t m_HaloHandle = 0;
    int32_t m_FlareHandle = -1;
};

// Whether light colours are taken in linear space, as the graphics settings say.
bool LightsUseLinearIntensity();
