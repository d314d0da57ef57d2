#pragma once
// The scene's lighting environment: fog, ambient light (flat, three-colour gradient, skybox-derived or custom
// probe), the skybox material, halo and flare strength, the default spot cookie, the default reflection and
// the sun. A level manager of slot 21: when its scene becomes active (or it is loaded into the active slot)
// it pushes itself into the global shader state: fog parameters and keywords, ambient colours, the ambient
// probe that rendering uses and the default light textures. Main thread only.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"

#include <cstdint>

class Light;
class Material;
class Texture2D;
class Cubemap;

// The colour-space conversions of authored colours, per component, are GammaToLinearSpace and
// LinearToGammaSpace of Runtime/Math/Color.h.
// 1 - e^-(distance^2 density^2): how much of a flare the fog swallows.
float CalcExp2FogFactor(float distance, float density);

class RenderSettings : public LevelGameManager
{
    ZORVA_DECLARE_OBJECT(RenderSettings, LevelGameManager)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    enum FogMode : int32_t
    {
        kFogOff = 0,
        kFogLinear = 1,
        kFogExponential = 2,
        kFogExponentialSquared = 3,
    };
    enum AmbientMode : int32_t
    {
        kAmbientSkybox = 0,
        kAmbientTrilight = 1,
        kAmbientFlat = 3,
        kAmbientCustom = 4,
    };

    RenderSettings(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    void Reset() override;
    void CheckConsistency() override;
    // Awake mode 0 applies the settings when this is the active scene's instance.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Pushes everything into the global shader state.
    void ApplyRenderSettings();
    // renderAmbientProbe from the ambient settings.
    void UpdateAmbientProbe();
    // The fog built-ins and the fog keyword.
    void ApplyFog();
    // The ambient built-ins; every camera's forward rendering calls it.
    void SetupAmbient();
    void SetFogEnabled(bool enabled);
    void UpdateIndirectSpecularColor();

    // The resolved spot cookie (may be null).
    Texture2D* GetSpotCookie() const;
    // "m_Sun" when it resolves; otherwise the brightest listed directional light on a layer in the mask (the
    // first of equals); null when there is none.
    Light* GetSun(uint32_t layerMask) const;
    Material* GetSkyboxMaterial() const;

    bool GetFog() const { return m_Fog; }
    int32_t GetFogMode() const { return m_FogMode; }
    float GetFogDensity() const { return m_FogDensity; }
    float GetLinearFogStart() const { return m_LinearFogStart; }
    float GetLinearFogEnd() const { return m_LinearFogEnd; }
    const ColorRGBAf& GetFogColor() const { return m_FogColor; }
    const ColorRGBAf& GetAmbientSkyColor() const { return m_AmbientSkyColor; }
    const ColorRGBAf& GetAmbientEquatorColor() const { return m_AmbientEquatorColor; }
    const ColorRGBAf& GetAmbientGroundColor() const { return m_AmbientGroundColor; }
    const ColorRGBAf& GetSubtractiveShadowColor() const { return m_SubtractiveShadowColor; }
    const ColorRGBAf& GetIndirectSpecularColor() const { return m_IndirectSpecularColor; }
    float GetAmbientIntensity() const { return m_AmbientIntensity; }
    int32_t GetAmbientMode() const { return m_AmbientMode; }
    float GetHaloStrength() const { return m_HaloStrength; }
    float GetFlareStrength() const { return m_FlareStrength; }
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }
    int32_t GetDefaultReflectionMode() const { return m_DefaultReflectionMode; }
    int32_t GetDefaultReflectionResolution() const { return m_DefaultReflectionResolution; }
    int32_t GetReflectionBounces() const { return m_ReflectionBounces; }
    float GetReflectionIntensity() const { return m_ReflectionIntensity; }
    bool GetUseRadianceAmbientProbe() const { return m_UseRadianceAmbientProbe; }
    const SphericalHarmonicsL2& GetAmbientProbe() const { return m_AmbientProbe; }
    // The probe rendering uses (the light-probe context copies it).
    const SphericalHarmonicsL2& GetRenderAmbientProbe() const { return m_RenderAmbientProbe; }
    // The default reflection chosen by "m_DefaultReflectionMode".
    Cubemap* GetDefaultReflection() const;

    void SetFogMode(int32_t mode) { m_FogMode = mode; }
    void SetFogDensity(float density) { m_FogDensity = density; }
    void SetLinearFog(float start, float end)
    {
        m_LinearFogStart = start;
        m_LinearFogEnd = end;
    }
    void SetFogColor(const ColorRGBAf& color) { m_FogColor = color; }
    void SetAmbientColors(const ColorRGBAf& sky, const ColorRGBAf& equator, const ColorRGBAf& ground)
    {
        m_AmbientSkyColor = sky;
        m_AmbientEquatorColor = equator;
        m_AmbientGroundColor = ground;
    }
    void SetAmbientMode(int32_t mode) { m_AmbientMode = mode; }
    void SetAmbientIntensity(float intensity) { m_AmbientIntensity = intensity; }
    void SetAmbientProbe(const SphericalHarmonicsL2& probe) { m_AmbientProbe = probe; }
    void SetUseRadianceAmbientProbe(bool use) { m_UseRadianceAmbientProbe = use; }
    void SetSubtractiveShadowColor(const ColorRGBAf& color) { m_SubtractiveShadowColor = color; }
    void SetSkyboxMaterial(Material* material);
    void SetHaloStrength(float strength) { m_HaloStrength = strength; }
    void SetFlareStrength(float strength) { m_FlareStrength = strength; }
    void SetDefaultReflectionResolution(int32_t resolution) { m_DefaultReflectionResolution = resolution; }
    void SetReflectionBounces(int32_t bounces) { m_ReflectionBounces = bounces; }
    void SetReflectionIntensity(float intensity) { m_ReflectionIntensity = intensity; }
    void SetHaloTexture(Texture2D* texture);
    void SetSpotCookie(Texture2D* texture);

    // The managers that live as long as the render-settings class, in creation order. Each subsystem fills
    // its entry when it is part of the program; creation and destruction run in this order.
    enum ClassManager
    {
        kLightManager = 0,
        kReflectionProbeManager = 1,
        kLightProbeProxyVolumeManager = 2,
        kCustomRenderTextureManager = 3,
        kAsyncReadbackManager = 4,
        kClassManagerCount = 5,
    };
    struct ClassManagerHooks
    {
        void (*create)() = nullptr;
        void (*destroy)() = nullptr;
    };
    // Called before class initialisation.
    static void SetClassManagerHooks(ClassManager manager, const ClassManagerHooks& hooks);

private:
    template <class TransferFunction> void UpgradeOldData(TransferFunction& transfer);
    void ApplyHaloTexture();

    bool m_Fog;
    ColorRGBAf m_FogColor;
    int32_t m_FogMode;
    float m_FogDensity;
    float m_LinearFogStart;
    float m_LinearFogEnd;
    ColorRGBAf m_AmbientSkyColor;
    ColorRGBAf m_AmbientEquatorColor;
    ColorRGBAf m_AmbientGroundColor;
    float m_AmbientIntensity;
    int32_t m_AmbientMode;
    ColorRGBAf m_SubtractiveShadowColor;
    PPtr<Material> m_SkyboxMaterial;
    float m_HaloStrength;
    float m_FlareStrength;
    float m_FlareFadeSpeed;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Texture2D> m_SpotCookie;
    int32_t m_DefaultReflectionMode;
    int32_t m_DefaultReflectionResolution;
    int32_t m_ReflectionBounces;
    float m_ReflectionIntensity;
    PPtr<Cubemap> m_CustomReflection;
    SphericalHarmonicsL2 m_AmbientProbe;
    PPtr<Cubemap> m_GeneratedSkyboxReflection;
    PPtr<Light> m_Sun;
    ColorRGBAf m_IndirectSpecularColor;
    bool m_UseRadianceAmbientProbe;

    SphericalHarmonicsL2 m_RenderAmbientProbe;
};

// The active scene's render settings (slot 21); the pointer form is null without one.
RenderSettings& GetRenderSettings();
RenderSettings* GetRenderSettingsPtr();
