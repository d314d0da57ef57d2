/*
 * Holds a scene's fog, ambient, halo, reflection and sun settings and pushes them to the two
 * places shaders read from: the device's built-in parameter table and the properties and keywords
 * of the global pass context. Transfer loads the data and upgrades old versions, and
 * CheckConsistency brings the values into range. ApplyRenderSettings does the full push, on load
 * for the instance in the manager slot and from a callback when the active scene changes.
 * SetupAmbient is a separate step that writes the ambient colours to the device, along with the
 * indirect specular colour that the full push worked out. Most setters store a value without
 * pushing it, so the matching update or apply method has to follow.
 */
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ReflectionProbes.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/CubemapSphericalHarmonics.h"
#include "Runtime/Graphics/CustomRenderTextureManager.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cmath>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(RenderSettings, 104, kTypeNoFlags, &RenderSettings::InitializeClass,
                                      &RenderSettings::PostInitializeClass, &RenderSettings::CleanupClass)

namespace
{
namespace render_settings
{
// Built-in vector parameters by their index in the device's table.
enum : int32_t
{
    kLightModelAmbient = 33,
    kShadowColor = 63,
    kFogStart = 85,
    kFogEnd = 86,
    kFogDensity = 87,
    kFogColor = 88,
    kFogParams = 89,
    kAmbientSky = 96,
    kAmbientEquator = 97,
    kAmbientGround = 98,
    kIndirectSpecColor = 99,
};

// Both limits are powers of two, so clamping after the rounding in CheckConsistency still yields a
// power of two.
constexpr int32_t kMinReflectionResolution = 16;
constexpr int32_t kMaxReflectionResolution = 2048;

// The light manager is always part of the program; the other subsystems fill their entries as they join.
RenderSettings::ClassManagerHooks s_ClassManagers[RenderSettings::kClassManagerCount] = {
    {&CreateLightManager, &DestroyLightManager},
    {&CreateReflectionProbes, &DestroyReflectionProbes},
    {},
    {&CreateCustomRenderTextureManager, &DestroyCustomRenderTextureManager}};

bool IsLinearColorSpace()
{
    return GetActiveColorSpace() == 1;
}

// Red, green and blue through GammaToLinearSpace; alpha as it is.
ColorRGBAf ToLinear(const ColorRGBAf& color)
{
    return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
}

// For colours that go to shaders as they are: converted when the project renders in linear space,
// left as authored otherwise. UpdateAmbientProbe calls ToLinear directly instead, because the
// probe is built from linear values in either colour space.
ColorRGBAf ToLinearInLinearSpace(const ColorRGBAf& color)
{
    return IsLinearColorSpace() ? ToLinear(color) : color;
}

void SetBuiltinVector(BuiltinShaderParamValues& values, int32_t index, const ColorRGBAf& color)
{
    values.SetVector(index, color.r, color.g, color.b, color.a);
}

void SetGlobalVector(ShaderPropertySheet& sheet, const char* name, float x, float y, float z, float w)
{
    const float value[4] = {x, y, z, w};
    sheet.SetVector(GetPropertyID(name), value);
}

void SetGlobalTexture(ShaderPropertySheet& sheet, const char* name, const Texture* texture)
{
    TexturePropertyKey key(GetPropertyID(name));
    sheet.SetTexture(key, texture);
}

// Both scene arguments are ignored. The settings are looked up through the manager slot at the
// time of the call, and a slot without render settings leaves the shader state as it was.
void OnActiveSceneChanged(ZorvaScene*, ZorvaScene*)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->ApplyRenderSettings();
}

// The ambient cube faces +X, -X, +Y, -Y, +Z, -Z: centre, column axis, row axis.
struct AmbientFace
{
    // For the +X face, columns advance towards -Z and rows towards -Y. AddUniformFace hands these
    // over in the order u, v, c, not in the order declared here.
    Vector3f c, u, v;
};
const AmbientFace kAmbientFaces[6] = {
    {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, -1, 0)},
    {Vector3f(-1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0)},
    {Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1)},
    {Vector3f(0, -1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1)},
    {Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(0, -1, 0)},
    {Vector3f(0, 0, -1), Vector3f(-1, 0, 0), Vector3f(0, -1, 0)},
};

// A colour as an 8-bit texel would hold it, back in floats.
float QuantizeChannel(float value)
{
    // The order of the arguments matters for NaN: std::max(0.0f, NaN) returns its first argument,
    // so a NaN channel becomes 0. Otherwise 0.5 becomes 127.5 + 0.5 = 128, and so 128/255, about
    // 0.502; values above 1 end at 1.
    const float clamped = std::min(1.0f, std::max(0.0f, value));
    return float(uint8_t(clamped * 255.0f + 0.5f)) / 255.0f;
}

// Adds one cube face of a single colour to the probe by way of a 2 by 2 image. The colour passes
// through QuantizeChannel, so channels above 1 are cut to 1 here.
void AddUniformFace(SphericalHarmonicsL2& sh, const AmbientFace& face, const ColorRGBAf& color)
{
    float texels[2 * 2][4];
    for (float* texel : texels)
    {
        // Alpha comes first to match the ARGB float format named below.
        texel[0] = 1.0f;
        texel[1] = QuantizeChannel(color.r);
        texel[2] = QuantizeChannel(color.g);
        texel[3] = QuantizeChannel(color.b);
    }
    // The size is 2 texels a side and the row pitch is in bytes: 2 texels of 4 floats make 32.
    const CubemapFaceImage image = {kCubemapFaceFloatsARGB, 2, int32_t(2 * sizeof(texels[0])), texels};
    AddCubemapFaceToSH(sh, image, face.u, face.v, face.c, false);
}

Vector3f RGB(const ColorRGBAf& color)
{
    return Vector3f(color.r, color.g, color.b);
}
} // namespace render_settings
} // namespace

// Gives 0 at distance 0 and approaches 1 far away. With distance 100 and density 0.01 the exponent
// is -1, so the result is about 0.632.
float CalcExp2FogFactor(float distance, float density)
{
    return 1.0f - std::exp(-(distance * distance * density * density));
}

// The two probes are cleared here because Reset does not touch them; a later Reset therefore keeps
// the probe data, as it does the skybox material, the reflection cubemaps and the sun.
RenderSettings::RenderSettings(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_AmbientProbe.SetZero();
    m_RenderAmbientProbe.SetZero();
    Reset();
}

// Restores the stored defaults without pushing anything, so shaders keep the former values until
// the settings are applied.
void RenderSettings::Reset()
{
    Super::Reset();
    m_Fog = false;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_FogMode = kFogExponentialSquared;
    m_FogDensity = 0.01f;
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_AmbientSkyColor = ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f);
    m_AmbientEquatorColor = ColorRGBAf(0.114f, 0.125f, 0.133f, 1.0f);
    m_AmbientGroundColor = ColorRGBAf(0.047f, 0.043f, 0.035f, 1.0f);
    m_AmbientIntensity = 1.0f;
    m_AmbientMode = kAmbientSkybox;
    m_SubtractiveShadowColor = ColorRGBAf(0.42f, 0.478f, 0.627f, 1.0f);
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_HaloTexture = PPtr<Texture2D>();
    // The built-in soft spot, by the identity its resource has; it is loaded when the settings are applied.
    m_SpotCookie = PPtr<Texture2D>::FromInstanceID(
        GetBuiltinResourceStore().GetResourceInstanceID(TypeOf<Texture2D>(), "Soft.psd"));
    m_DefaultReflectionMode = 0;
    m_DefaultReflectionResolution = 128;
    m_ReflectionBounces = 1;
    m_ReflectionIntensity = 1.0f;
    m_IndirectSpecularColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    m_UseRadianceAmbientProbe = false;
}

// The names and the order of these calls define the stored layout, so a changed field needs a new
// version number and a step in UpgradeOldData. The probe used for rendering is left out because
// UpdateAmbientProbe derives it from the stored fields.
template <class TransferFunction> void RenderSettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(9);
    Super::Transfer(transfer);
    transfer.Transfer(m_Fog, "m_Fog");
    // The bool takes less than a full word, so the stream is realigned before the colour that
    // follows.
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor");
    transfer.Transfer(m_FogMode, "m_FogMode");
    transfer.Transfer(m_FogDensity, "m_FogDensity");
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart");
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd");
    transfer.Transfer(m_AmbientSkyColor, "m_AmbientSkyColor");
    transfer.Transfer(m_AmbientEquatorColor, "m_AmbientEquatorColor");
    transfer.Transfer(m_AmbientGroundColor, "m_AmbientGroundColor");
    transfer.Transfer(m_AmbientIntensity, "m_AmbientIntensity");
    transfer.Transfer(m_AmbientMode, "m_AmbientMode");
    transfer.Align();
    transfer.Transfer(m_SubtractiveShadowColor, "m_SubtractiveShadowColor");
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial");
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    transfer.Transfer(m_DefaultReflectionMode, "m_DefaultReflectionMode");
    transfer.Transfer(m_DefaultReflectionResolution, "m_DefaultReflectionResolution");
    transfer.Transfer(m_ReflectionBounces, "m_ReflectionBounces");
    transfer.Transfer(m_ReflectionIntensity, "m_ReflectionIntensity");
    transfer.Transfer(m_CustomReflection, "m_CustomReflection");
    transfer.Transfer(m_AmbientProbe, "m_AmbientProbe");
    transfer.Transfer(m_GeneratedSkyboxReflection, "m_GeneratedSkyboxReflection");
    transfer.Transfer(m_Sun, "m_Sun");
    transfer.Transfer(m_IndirectSpecularColor, "m_IndirectSpecularColor");
    transfer.Transfer(m_UseRadianceAmbientProbe, "m_UseRadianceAmbientProbe");
    // Has to come last: the upgrade steps rework fields that the calls above have just read.
    UpgradeOldData(transfer);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(RenderSettings)

template <class TransferFunction> void RenderSettings::UpgradeOldData(TransferFunction& transfer)
{
    // The steps are cumulative and run from oldest to newest, each relying on the result of those
    // before it. Data of version 3, for example, skips this one and goes through the steps for 4,
    // 5, 6, 7 and 8.
    if (transfer.IsVersionAtMost(1))
    {
        // Starts from the sky colour so that the variable holds a defined value even if the
        // transfer writes nothing to it.
        ColorRGBAf ambient = m_AmbientSkyColor;
        transfer.Transfer(ambient, "m_AmbientLight");
        m_AmbientSkyColor = m_AmbientEquatorColor = m_AmbientGroundColor = ambient;
        m_AmbientMode = kAmbientFlat;
    }
    // UpdateAmbientProbe takes flat ambient from the sky colour, while data this old kept it in
    // the equator colour.
    if (transfer.IsVersionAtMost(4) && m_AmbientMode == kAmbientFlat)
        m_AmbientSkyColor = m_AmbientEquatorColor;
    if (transfer.IsVersionAtMost(5))
    {
        // Must precede the step for version 6, which multiplies this intensity into the colours.
        // The reflection intensity below is converted whatever the mode or colour space.
        if (m_AmbientMode != kAmbientTrilight && render_settings::IsLinearColorSpace())
            m_AmbientIntensity = LinearToGammaSpace(m_AmbientIntensity);
        m_ReflectionIntensity = LinearToGammaSpace(m_ReflectionIntensity);
    }
    if (transfer.IsVersionAtMost(6))
    {
        // UpdateAmbientProbe applies the ambient intensity to a skybox probe but not to these
        // colours, so older data gets it multiplied in once: a channel of 0.4 at intensity 1.5
        // becomes 0.6. Alpha is scaled as well.
        for (ColorRGBAf* color : {&m_AmbientSkyColor, &m_AmbientEquatorColor, &m_AmbientGroundColor})
            *color = ColorRGBAf(color->r * m_AmbientIntensity, color->g * m_AmbientIntensity,
                                color->b * m_AmbientIntensity, color->a * m_AmbientIntensity);
    }
    // The same field under its earlier name, read after the current name was tried in Transfer.
    if (transfer.IsVersionAtMost(7))
        transfer.Transfer(m_SubtractiveShadowColor, "m_MixedShadowColor");
    // Keeps older gradient scenes on the cube-face path of UpdateAmbientProbe, so their ambient
    // light does not change.
    if (transfer.IsVersionAtMost(8))
        m_UseRadianceAmbientProbe = false;
}

void RenderSettings::InitializeClass()
{
    // Together with the first upgrade step this lets data stored under the oldest name reach all
    // three ambient colours.
    RegisterAllowNameConversion(GetClassStringStatic(), "m_Ambient", "m_AmbientLight");
    RegisterAllowNameConversion(GetClassStringStatic(), "m_AmbientSkyboxAmount", "m_AmbientIntensity");
    // Entries without hooks are skipped, so a subsystem that never registered costs nothing. Index
    // order matters, since a later manager may count on an earlier one.
    for (const ClassManagerHooks& hooks : render_settings::s_ClassManagers)
        if (hooks.create != nullptr)
            hooks.create();
    GetModuleCallbackRecord().activeSceneChanged.Register(&render_settings::OnActiveSceneChanged);
}

// The built-in textures need a device, so a run without graphics skips them.
void RenderSettings::PostInitializeClass()
{
    if (HasGfxDevice())
        InitializeBuiltinTextures();
}

void RenderSettings::CleanupClass()
{
    // Unregistered first, so that no scene change can apply settings while the managers are being
    // torn down.
    GetModuleCallbackRecord().activeSceneChanged.Unregister(&render_settings::OnActiveSceneChanged);
    // Same forward order as creation, not the reverse: the light manager goes first, so a later
    // destroy hook must not rely on it.
    for (const ClassManagerHooks& hooks : render_settings::s_ClassManagers)
        if (hooks.destroy != nullptr)
            hooks.destroy();
    CleanupBuiltinTextures();
}

// Replaces the whole entry, and an index out of range is ignored. Hooks set after InitializeClass
// has run miss their create call, yet their destroy would still run in CleanupClass.
void RenderSettings::SetClassManagerHooks(ClassManager manager, const ClassManagerHooks& hooks)
{
    if (manager >= 0 && manager < kClassManagerCount)
        render_settings::s_ClassManagers[manager] = hooks;
}

// The setters do not check their arguments; the limits are enforced here.
void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_FogDensity = std::min(1.0f, std::max(0.0f, m_FogDensity));
    m_HaloStrength = std::min(1.0f, std::max(0.0f, m_HaloStrength));

    // The nearer power of two; the comparisons are unsigned as the stored value is taken as a size.
    const uint32_t value = uint32_t(m_DefaultReflectionResolution);
    // Finds the smallest power of two not below the value, then compares the distances to it and
    // to its half. For 90 the distances are 26 to 64 and 38 to 128, giving 64; for 96 both are 32,
    // and a tie goes up to 128. Zero ends at the minimum of 16, and a negative number, being huge
    // when unsigned, at 2048.
    uint32_t power = 1;
    // Without the second condition, a value above 0x80000000 would shift the bit out, leaving
    // power at 0 and the loop without an end.
    while (power < value && power < 0x80000000u)
        power <<= 1;
    const uint32_t lower = power / 2;
    const uint32_t rounded = (value - lower) < (power - value) ? lower : power;
    m_DefaultReflectionResolution =
        int32_t(std::min<uint32_t>(uint32_t(render_settings::kMaxReflectionResolution),
                                   std::max<uint32_t>(uint32_t(render_settings::kMinReflectionResolution), rounded)));

    // Keeps the linear range from being empty or reversed, since ApplyFog divides by its length. A
    // start and end of 300 become 300 and 300.01.
    if (m_LinearFogEnd < m_LinearFogStart + 0.01f)
        m_LinearFogEnd = m_LinearFogStart + 0.01f;
    m_ReflectionBounces = std::min(5, std::max(1, m_ReflectionBounces));
}

// An instance outside the active slot pushes nothing here, so loading a further scene does not
// overwrite the active one's look; OnActiveSceneChanged applies it if its scene becomes active.
void RenderSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (mode == kDefaultAwakeFromLoad && GetManagerBySlot(ManagerContext::kRenderSettings) == this)
        ApplyRenderSettings();
}

void RenderSettings::ApplyRenderSettings()
{
    // Nothing to push into before graphics start-up or after graphics shutdown.
    ShaderPassContext* context = GetGlobalPassContextPtr();
    if (context == nullptr)
        return;
    ShaderPropertySheet& globals = context->m_Properties;
    // Neutral values for shaders that read light inputs before a light has set them: white
    // textures and a black light colour.
    render_settings::SetGlobalTexture(globals, "_LightTextureB0", GetAttenuationTexture());
    render_settings::SetGlobalTexture(globals, "_LightTexture0", GetWhiteTexture());
    render_settings::SetGlobalTexture(globals, "_ShadowMapTexture", GetWhiteTexture());
    globals.SetFloat(GetPropertyID("_LightAsQuad"), 0.0f);
    render_settings::SetGlobalVector(globals, "_LightPos", 0, 0, 0, 1);
    render_settings::SetGlobalVector(globals, "_LightDir", 0, 0, 1, 0);
    render_settings::SetGlobalVector(globals, "_LightColor", 0, 0, 0, 0);
    render_settings::SetGlobalVector(globals, "zorva_Lightmap_HDR", 0, 0, 0, 0);
    render_settings::SetGlobalVector(globals, "zorva_DynamicLightmap_HDR", 0, 0, 0, 0);

    // Covers a cookie that is unset as well as one that fails to resolve. The field itself is
    // replaced, so GetSpotCookie returns the built-in texture from then on.
    if (m_SpotCookie.Dereference() == nullptr)
        m_SpotCookie = PPtr<Texture2D>(GetBuiltinResourceStore().GetResource<Texture2D>("Soft.psd"));

    UpdateAmbientProbe();
    ApplyFog();
    ApplyHaloTexture();
    // Halo sizes and flare brightness come from these settings.
    if (LightManager* lights = GetLightManagerPtr())
        lights->SetupHalosAndFlares(LightManager::kHalosAndFlares);
    if (ReflectionProbes* probes = GetReflectionProbesPtr())
    {
        // The call is made even when no cubemap resolves, so that a reflection from the scene
        // before is not left in place.
        Cubemap* reflection = GetDefaultReflection();
        probes->SetDefaultReflection(reflection != nullptr ? reflection->GetInstanceID() : kInstanceIDNone,
                                     m_ReflectionIntensity);
    }
    // This stores the colour without sending it; the next SetupAmbient call carries it to the
    // device.
    UpdateIndirectSpecularColor();
}

// Rebuilds the rendering probe from scratch, choosing its source by mode. A skybox mode without a
// skybox material falls back to the flat sky colour, and a mode value outside the enum ends in the
// gradient branch.
void RenderSettings::UpdateAmbientProbe()
{
    using namespace render_settings;
    const bool hasSkybox = GetSkyboxMaterial() != nullptr;
    if (m_AmbientMode == kAmbientSkybox && hasSkybox)
    {
        // Cleared first because the weighted add accumulates. The intensity is authored in gamma
        // space and converted in either colour space.
        m_RenderAmbientProbe.SetZero();
        m_RenderAmbientProbe.AddWeighted(m_AmbientProbe, GammaToLinearSpace(m_AmbientIntensity));
        return;
    }
    if (m_AmbientMode == kAmbientCustom)
    {
        // A custom probe is taken as it is, without the ambient intensity.
        m_RenderAmbientProbe = m_AmbientProbe;
        return;
    }
    const ColorRGBAf sky = ToLinear(m_AmbientSkyColor);
    const ColorRGBAf equator = ToLinear(m_AmbientEquatorColor);
    const ColorRGBAf ground = ToLinear(m_AmbientGroundColor);
    m_RenderAmbientProbe.SetZero();
    if (m_AmbientMode == kAmbientFlat || m_AmbientMode == kAmbientSkybox)
    {
        m_RenderAmbientProbe.AddAmbientLight(RGB(sky));
        return;
    }
    // The equator colour lights from everywhere, and the poles add their difference from it. With
    // linear values of 0.5 for sky, 0.2 for equator and 0.1 for ground, that is 0.2 all round,
    // +0.3 from above and -0.1 from below, so a negative light is normal here.
    if (m_UseRadianceAmbientProbe)
    {
        m_RenderAmbientProbe.AddAmbientLight(RGB(equator));
        m_RenderAmbientProbe.AddDirectionalLight(Vector3f(0, 1, 0), RGB(sky) - RGB(equator));
        m_RenderAmbientProbe.AddDirectionalLight(Vector3f(0, -1, 0), RGB(ground) - RGB(equator));
        return;
    }
    // The order has to match kAmbientFaces: sky at index 2 for +Y, ground at index 3 for -Y,
    // equator for the four sides.
    const ColorRGBAf faceColors[6] = {equator, equator, sky, ground, equator, equator};
    for (int face = 0; face < 6; ++face)
        AddUniformFace(m_RenderAmbientProbe, kAmbientFaces[face], faceColors[face]);
}

// With fog off it still writes everything, with a distant range, zero density and no keyword, so
// that no fog remains from earlier settings. The device and the pass context are checked
// separately, so either half works without the other.
void RenderSettings::ApplyFog()
{
    using namespace render_settings;
    float start = 10000.0f, end = 20000.0f, density = 0.0f;
    float params[4] = {0, 0, 0, 0};
    int32_t mode = kFogOff;
    if (m_Fog && m_FogMode != kFogOff)
    {
        mode = m_FogMode;
        start = m_LinearFogStart;
        end = m_LinearFogEnd;
        density = m_FogDensity;
        float k = 0.0f;
        if (mode == kFogLinear)
        {
            // The setters can store an empty range that CheckConsistency has not seen, so a length
            // of nearly zero gives 0 instead of a division by zero.
            k = end - start;
            k = std::fabs(k) > 0.0001f ? 1.0f / k : 0.0f;
        }
        params[0] = density * 1.2011224f;
        params[1] = density * 1.4426950f;
        // Slope and offset of (end - d) / (end - start), which is 1 at the start and 0 at the end.
        // For 0 to 300 they are -1/300 and 1, so a distance of 150 gives 0.5.
        params[2] = mode == kFogLinear ? -k : 0.0f;
        params[3] = mode == kFogLinear ? end * k : 0.0f;
    }
    if (GfxDevice* device = GetUncheckedGfxDevice())
    {
        BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
        values.SetVector(kFogStart, start, start, start, start);
        values.SetVector(kFogEnd, end, end, end, end);
        values.SetVector(kFogDensity, density, density, density, density);
        values.SetVector(kFogParams, params[0], params[1], params[2], params[3]);
        SetBuiltinVector(values, kFogColor, ToLinearInLinearSpace(m_FogColor));
        values.dirty = 1;
    }
    if (ShaderPassContext* context = GetGlobalPassContextPtr())
    {
        ShaderKeywordSet& keywords = context->m_Keywords;
        // All three are turned off first, so a change of mode leaves at most one enabled.
        keywords.Disable(kKeywordFogLinear);
        keywords.Disable(kKeywordFogExp);
        keywords.Disable(kKeywordFogExp2);
        if (mode == kFogLinear)
            keywords.Enable(kKeywordFogLinear);
        else if (mode == kFogExponential)
            keywords.Enable(kKeywordFogExp);
        else if (mode == kFogExponentialSquared)
            keywords.Enable(kKeywordFogExp2);
    }
}

// Writes the authored colours, not the probe, so neither the ambient mode nor the ambient
// intensity has an effect here. Does nothing without a device.
void RenderSettings::SetupAmbient()
{
    using namespace render_settings;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    const ColorRGBAf sky = ToLinearInLinearSpace(m_AmbientSkyColor);
    values.SetVector(kLightModelAmbient, sky.r * 0.5f, sky.g * 0.5f, sky.b * 0.5f, sky.a * 0.5f);
    SetBuiltinVector(values, kAmbientSky, sky);
    SetBuiltinVector(values, kAmbientEquator, ToLinearInLinearSpace(m_AmbientEquatorColor));
    SetBuiltinVector(values, kAmbientGround, ToLinearInLinearSpace(m_AmbientGroundColor));
    // Passed without conversion because UpdateIndirectSpecularColor has already put it into the
    // active colour space.
    SetBuiltinVector(values, kIndirectSpecColor, m_IndirectSpecularColor);
    SetBuiltinVector(values, kShadowColor, ToLinearInLinearSpace(m_SubtractiveShadowColor));
    values.dirty = 1;
}

// Pushes the fog at once, unlike the inline fog setters, which need a call to ApplyFog afterwards.
void RenderSettings::SetFogEnabled(bool enabled)
{
    m_Fog = enabled;
    ApplyFog();
}

// Takes a single average colour from the stored ambient probe, not the rendering one, so the
// ambient intensity plays no part. Alpha carries the reflection intensity.
void RenderSettings::UpdateIndirectSpecularColor()
{
    if (GetSkyboxMaterial() == nullptr)
    {
        m_IndirectSpecularColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    // Each channel holds nine coefficients in a row, so 0, 9 and 18 are the constant terms of red,
    // green and blue.
    float rgb[3] = {m_AmbientProbe.sh[0] * m_ReflectionIntensity, m_AmbientProbe.sh[9] * m_ReflectionIntensity,
                    m_AmbientProbe.sh[18] * m_ReflectionIntensity};
    // The probe is linear, so the result is converted back when rendering works in gamma space.
    if (GetActiveColorSpace() == 0)
        for (float& channel : rgb)
            channel = LinearToGammaSpace(channel);
    m_IndirectSpecularColor = ColorRGBAf(rgb[0], rgb[1], rgb[2], m_ReflectionIntensity);
}

void RenderSettings::ApplyHaloTexture()
{
    if (ShaderPassContext* context = GetGlobalPassContextPtr())
    {
        Texture2D* halo = m_HaloTexture.Dereference();
        render_settings::SetGlobalTexture(context->m_Properties, "_HaloFalloff",
                                          halo != nullptr ? halo : GetHaloTexture());
    }
}

Texture2D* RenderSettings::GetSpotCookie() const
{
    return m_SpotCookie.Dereference();
}

// An assigned sun is returned even if its layer is not in the mask; the mask applies to the search
// alone.
Light* RenderSettings::GetSun(uint32_t layerMask) const
{
    if (Light* sun = m_Sun.Dereference())
        return sun;
    LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr)
        return nullptr;
    Light* best = nullptr;
    // Starts below zero so that a black light, with brightness 0, can still be chosen when there
    // is no better one.
    float bestBrightness = -1.0f;
    for (Light* light = manager->GetFirstLight(); light != nullptr; light = LightManager::GetNextLight(*light))
    {
        const GameObject* gameObject = light->GetGameObjectPtr();
        // A light without a game object has no layer to test and is passed over. Layer 8, for
        // instance, needs bit 0x100 in the mask.
        if (light->GetLightType() != kLightDirectional || gameObject == nullptr ||
            (layerMask & (1u << gameObject->GetLayer())) == 0)
            continue;
        const ColorRGBAf& c = light->GetColor();
        // Luminance times intensity: a white light at 1 scores 1.0 and beats a pure red one at 3,
        // which scores 0.9. The strict comparison below keeps the earlier of two equals.
        const float brightness = (c.r * 0.3f + c.g * 0.59f + c.b * 0.11f) * light->GetIntensity();
        if (brightness > bestBrightness)
        {
            best = light;
            bestBrightness = brightness;
        }
    }
    return best;
}

// Null both when no material is set and when the reference does not resolve; the ambient and
// specular updates treat the two alike, as no skybox.
Material* RenderSettings::GetSkyboxMaterial() const
{
    return m_SkyboxMaterial.Dereference();
}

// A mode other than 0 selects the custom cubemap, and neither choice falls back to the other, so
// the result may be null.
Cubemap* RenderSettings::GetDefaultReflection() const
{
    return m_DefaultReflectionMode == 0 ? m_GeneratedSkyboxReflection.Dereference() : m_CustomReflection.Dereference();
}

// Ambient light and specular colour both depend on whether a skybox exists, so they stay out of
// date until their update methods run.
void RenderSettings::SetSkyboxMaterial(Material* material)
{
    m_SkyboxMaterial = PPtr<Material>(material);
}

void RenderSettings::SetHaloTexture(Texture2D* texture)
{
    m_HaloTexture = PPtr<Texture2D>(texture);
}

// Passing null brings back the built-in cookie at the next ApplyRenderSettings.
void RenderSettings::SetSpotCookie(Texture2D* texture)
{
    m_SpotCookie = PPtr<Texture2D>(texture);
}

// Requires render settings in the slot; where that is not certain, use the pointer form and test
// it.
RenderSettings& GetRenderSettings()
{
    return *GetRenderSettingsPtr();
}

RenderSettings* GetRenderSettingsPtr()
{
    // Checked: a slot may hold another class while the program lacks this one's data.
    return object_cast<RenderSettings>(GetManagerBySlot(ManagerContext::kRenderSettings));
}
