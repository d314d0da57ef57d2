#pragma once
// The project-wide rendering defaults: the shader of each built-in rendering pass, the shaders the build always
// carries and the variant collections warmed up after the first scene, the default sprite material, the
// scriptable pipeline asset, transparency sorting, one block per graphics tier, the shader defines chosen per
// shader platform, and how light intensities are read. The global manager of slot 6, loaded with the settings
// managers; its class set-up makes the render manager, which lives as long as the class is registered.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

class Material;
class MonoBehaviour;
class Shader;

struct BuiltinShaderSettings
{
    // 0: the pass is off; any other value: it uses m_Shader.
    int32_t m_Mode = 1;
    PPtr<Shader> m_Shader;

    static const char* GetTypeString() { return "BuiltinShaderSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

enum BuiltinShaderKind : int32_t
{
    kBuiltinShaderDeferredShading = 0,
    kBuiltinShaderDeferredReflections = 1,
    kBuiltinShaderLegacyDeferredLighting = 2,
    kBuiltinShaderScreenSpaceShadows = 3,
    kBuiltinShaderDepthNormals = 4,
    kBuiltinShaderMotionVectors = 5,
    kBuiltinShaderLightHalo = 6,
    kBuiltinShaderLensFlare = 7,
    kBuiltinShaderKindCount = 8,
};

struct TierGraphicsSettings
{
    // 0 vertex-lit, 1 forward, 2 legacy deferred, 3 deferred shading.
    int32_t renderingPath = 0;
    int32_t hdrMode = 0;
    int32_t realtimeGICPUUsage = 0;
    bool useCascadedShadowMaps = false;
    bool prefer32BitShadowMaps = false;
    bool enableLPPV = false;
    bool useHDR = false;

    static const char* GetTypeString() { return "TierGraphicsSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// 32 define switches of one tier, stored as one word.
struct ShaderDefineBits
{
    uint32_t bits = 0;

    static const char* GetTypeString() { return "fixed_bitset"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct PlatformShaderDefines
{
    int32_t shaderPlatform = 0;
    ShaderDefineBits defines[3];

    static const char* GetTypeString() { return "PlatformShaderDefines"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A reference to a shader variant collection, a class this player does not have: kept as stored.
struct PreloadedShadersReference
{
    InstanceID instanceID = kInstanceIDNone;

    static const char* GetTypeString() { return "PPtr<ShaderVariantCollection>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.TransferPPtr(instanceID); }
};

class GraphicsSettings : public GlobalGameManager
{
    ZORVA_DECLARE_OBJECT(GraphicsSettings, GlobalGameManager)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    static constexpr int kTierCount = 3;

    GraphicsSettings(MemLabelId label, ObjectCreationMode mode);

    // Pass modes back to 1, the preloaded collections emptied, tiers zeroed, sorting and light flags to their
    // defaults; the shader references, the always-included shaders, the sprite material and the pipeline stay.
    void Reset() override;

    // The setting of a kind; any kind outside 0..7 answers the deferred-shading one.
    BuiltinShaderSettings& GetBuiltinShaderSettings(int32_t kind);
    // Makes the material in `slot` use the referenced shader: retargeted when it has another one, made when
    // there is none. A shader with fewer than `minimumPasses` passes in its active sub-shader leaves the slot.
    static void PrepareBuiltinShaderMaterial(const PPtr<Shader>& shader, Material*& slot, int32_t minimumPasses);
    // The referenced shader, loaded from its file when it is not in memory yet: the built-in shaders the
    // settings name stay on file until a pass asks for one. Null when there is none.
    static Shader* LoadBuiltinShader(const PPtr<Shader>& shader);

    // 0 when `noDefault` is set, else the default sprite material's instance ID.
    InstanceID GetDefaultSpriteMaterial(bool noDefault) const;
    // The active scriptable pipeline's 2D material when it gives one, else the default sprite material.
    InstanceID GetDefault2DMaterial() const;
    InstanceID GetCustomRenderPipeline() const { return m_CustomRenderPipeline.GetInstanceID(); }
    void SetCustomRenderPipeline(InstanceID asset) { m_CustomRenderPipeline.SetInstanceID(asset); }
    // Copies the defines entry of the device's shader platform, when there is one, into the current defines.
    void SelectPlatformShaderDefines();
    // Warms up (without force) each preloaded variant collection that resolves, in order.
    void WarmupPreloadedShaders();
    // Recomputes every light's final colour for the intensity mode, through the light code's hook.
    static void RefreshLightsForIntensityMode(bool linear);
    typedef void (*LightRefreshFunction)(bool linear);
    // The lights' recompute, installed by the light code; nothing is refreshed while none is installed.
    static void SetLightRefreshFunction(LightRefreshFunction function);

    const TierGraphicsSettings& GetTierSettings(int32_t tier) const;
    TierGraphicsSettings& GetTierSettings(int32_t tier);
    const PlatformShaderDefines& GetCurrentPlatformShaderDefines() const { return m_CurrentPlatformDefines; }
    dynamic_array<PlatformShaderDefines>& GetShaderDefinesPerShaderCompiler()
    {
        return m_ShaderDefinesPerShaderCompiler;
    }
    std::vector<PPtr<Shader>>& GetAlwaysIncludedShaders() { return m_AlwaysIncludedShaders; }
    std::vector<PreloadedShadersReference>& GetPreloadedShaders() { return m_PreloadedShaders; }
    void SetSpritesDefaultMaterial(Material* material);
    int32_t GetTransparencySortMode() const { return m_TransparencySortMode; }
    const Vector3f& GetTransparencySortAxis() const { return m_TransparencySortAxis; }
    void SetTransparencySortMode(int32_t mode) { m_TransparencySortMode = mode; }
    void SetTransparencySortAxis(const Vector3f& axis) { m_TransparencySortAxis = axis; }
    bool GetLightsUseLinearIntensity() const { return m_LightsUseLinearIntensity; }
    bool GetLightsUseColorTemperature() const { return m_LightsUseColorTemperature; }
    void SetLightsUseLinearIntensity(bool value) { m_LightsUseLinearIntensity = value; }
    void SetLightsUseColorTemperature(bool value) { m_LightsUseColorTemperature = value; }
    bool GetRealtimeAreaLights() const { return m_RealtimeAreaLights; }

    static void InitializeClass();
    static void CleanupClass();

private:
    BuiltinShaderSettings m_Deferred;
    BuiltinShaderSettings m_DeferredReflections;
    BuiltinShaderSettings m_ScreenSpaceShadows;
    BuiltinShaderSettings m_LegacyDeferred;
    BuiltinShaderSettings m_DepthNormals;
    BuiltinShaderSettings m_MotionVectors;
    BuiltinShaderSettings m_LightHalo;
    BuiltinShaderSettings m_LensFlare;
    std::vector<PPtr<Shader>> m_AlwaysIncludedShaders;
    std::vector<PreloadedShadersReference> m_PreloadedShaders;
    PPtr<Material> m_SpritesDefaultMaterial;
    PPtr<MonoBehaviour> m_CustomRenderPipeline;
    int32_t m_TransparencySortMode;
    Vector3f m_TransparencySortAxis;
    TierGraphicsSettings m_TierSettings[kTierCount];
    dynamic_array<PlatformShaderDefines> m_ShaderDefinesPerShaderCompiler;
    bool m_LightsUseLinearIntensity;
    bool m_LightsUseColorTemperature;

    PlatformShaderDefines m_CurrentPlatformDefines;
    bool m_RealtimeAreaLights;
};

GraphicsSettings& GetGraphicsSettings();
// Null before the settings managers are loaded.
GraphicsSettings* GetGraphicsSettingsPtr();
// The block of the device's active tier, or null while no graphics settings are loaded.
const TierGraphicsSettings* GetActiveTierGraphicsSettings();
