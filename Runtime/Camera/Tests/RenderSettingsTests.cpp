// The scene's render settings: fog state, consistency corrections, the ambient probe that rendering uses,
// the indirect specular colour and the upgrades of older stored data.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Tests/Support/ColorSpaceScope.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
// Checks RenderSettings on the CPU side: a recording device replaces the real one, and the tests
// read back the builtin vectors and the global keywords that the settings wrote. SetUp installs
// the device and makes sure a pass context exists before it creates the settings, and TearDown
// undoes this in reverse. Builtin reads from the device and Keyword from the pass context, which
// are the two places fog and ambient state end up. The upgrade test feeds the stored structs
// further down through the settings' own reading code.
class RenderSettingsTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        BuiltinShaderParamNames::Create();
        m_PreviousDevice = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
        // A pass context that already exists is shared and left alone. The flag makes TearDown
        // destroy the context only if this fixture created it.
        m_OwnsContext = GetGlobalPassContextPtr() == nullptr;
        if (m_OwnsContext)
            CreateGlobalPassContext();
        m_Settings = CreateObjectFromCode<RenderSettings>();
    }
    void TearDown() override
    {
        DestroyObjectHighLevel(m_Settings);
        if (m_OwnsContext)
            DestroyGlobalPassContext();
        // m_Device is a member of the fixture, so the earlier device has to be put back before the
        // fixture is destroyed, or the global pointer would dangle.
        SetGfxDevice(m_PreviousDevice);
        EngineTest::TearDown();
    }

    // Returns a copy of the four floats, so a later write by the settings does not change a result
    // already taken. An unknown name is reported with the name itself.
    std::array<float, 4> Builtin(const char* name)
    {
        int32_t index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, index)) << name;
        const float* v = m_Device.GetBuiltinParamValues().vectors[index];
        return {v[0], v[1], v[2], v[3]};
    }
    bool Keyword(int32_t index) { return GetGlobalPassContext().m_Keywords.IsEnabled(index); }

    RecordingGfxDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    bool m_OwnsContext = false;
    RenderSettings* m_Settings = nullptr;
};

// The tolerance is absolute, 1e-6 for each component, and the failure message names both the
// vector and the component.
void ExpectVector(const std::array<float, 4>& expected, const std::array<float, 4>& actual, const char* what)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(expected[size_t(i)], actual[size_t(i)], 1e-6f) << what << " component " << i;
}

TEST_F(RenderSettingsTest, FogWritesItsParametersAndOneKeywordByMode)
{
    struct Case
    {
        bool fog;
        int32_t mode;
        float density, start, end;
        // Expected zorva_FogParams: density / sqrt(ln 2), density / ln 2, -1 / (end - start) and
        // end / (end - start).
        std::array<float, 4> params;
        // What the separate start, end and density vectors should hold. With fog off these differ
        // from the values set: 10000, 20000 and 0.
        float writtenStart, writtenEnd, writtenDensity;
        // The one fog keyword expected to be on, or -1 for none.
        int32_t keyword;
    };
    // For density 0.5 the first two parameters are 0.5 * 1.2011224 = 0.6005612 and 0.5 * 1.442695
    // = 0.7213475. The range 10 to 110 gives -1/100 and 110/100, but only in linear mode; the
    // other modes leave both at 0.
    const Case cases[] = {
        // Linear fog without a range divides by nothing.
        {true, 1, 0.01f, 50, 50, {0.012011224f, 0.01442695f, 0, 0}, 50, 50, 0.01f, kKeywordFogLinear},
        {true, 1, 0.01f, 10, 110, {0.012011224f, 0.01442695f, -0.01f, 1.1f}, 10, 110, 0.01f, kKeywordFogLinear},
        // Mode 0 with fog on is fog off.
        {true, 0, 0.3f, 10, 110, {0, 0, 0, 0}, 10000, 20000, 0, -1},
        {false, 2, 0.5f, 10, 110, {0, 0, 0, 0}, 10000, 20000, 0, -1},
        {true, 2, 0.5f, 10, 110, {0.6005612f, 0.7213475f, 0, 0}, 10, 110, 0.5f, kKeywordFogExp},
        {true, 3, 0.5f, 10, 110, {0.6005612f, 0.7213475f, 0, 0}, 10, 110, 0.5f, kKeywordFogExp2},
        // An unknown mode keeps the parameters and sets no keyword.
        {true, 7, 0.5f, 10, 110, {0.6005612f, 0.7213475f, 0, 0}, 10, 110, 0.5f, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "fog " << c.fog << " mode " << c.mode << " start " << c.start);
        // A keyword left from the previous case is cleared.
        GetGlobalPassContext().m_Keywords.Enable(kKeywordFogExp2);
        m_Settings->SetFogMode(c.mode);
        m_Settings->SetFogDensity(c.density);
        m_Settings->SetLinearFog(c.start, c.end);
        // Cleared after the other setters, so the count checked below belongs to SetFogEnabled
        // alone. The second row sets the flag to true when it is true already and still expects a
        // write.
        m_Device.GetBuiltinParamValues().dirty = 0;
        m_Settings->SetFogEnabled(c.fog);
        EXPECT_EQ(1, m_Device.GetBuiltinParamValues().dirty);
        ExpectVector(c.params, Builtin("zorva_FogParams"), "params");
        // The start, end and density are scalars, and each is repeated in all four components of
        // its vector.
        ExpectVector({c.writtenStart, c.writtenStart, c.writtenStart, c.writtenStart}, Builtin("zorva_FogStart"),
                     "start");
        ExpectVector({c.writtenEnd, c.writtenEnd, c.writtenEnd, c.writtenEnd}, Builtin("zorva_FogEnd"), "end");
        ExpectVector({c.writtenDensity, c.writtenDensity, c.writtenDensity, c.writtenDensity},
                     Builtin("zorva_FogDensity"), "density");
        // With -1 the comparison is false for all three keywords, so the loop then demands that
        // each of them is off, including the one enabled at the top of the case.
        for (int32_t keyword : {kKeywordFogLinear, kKeywordFogExp, kKeywordFogExp2})
            EXPECT_EQ(keyword == c.keyword, Keyword(keyword)) << "keyword " << keyword;
    }
}

TEST_F(RenderSettingsTest, FogColourIsConvertedOnlyInLinearColourSpace)
{
    // The channels cover different parts of the sRGB curve: 0.5 lies on the power part, 0.02 on
    // the straight part below 0.04045, and 1.0 maps to itself. Alpha 0.25 must come through
    // unchanged.
    m_Settings->SetFogColor(ColorRGBAf(0.5f, 0.02f, 1.0f, 0.25f));
    {
        ColorSpaceScope gamma(0);
        m_Settings->ApplyFog();
        ExpectVector({0.5f, 0.02f, 1.0f, 0.25f}, Builtin("zorva_FogColor"), "gamma");
    }
    ColorSpaceScope linear(1);
    m_Settings->ApplyFog();
    ExpectVector({0.21404114f, 0.02f / 12.92f, 1.0f, 0.25f}, Builtin("zorva_FogColor"), "linear");
}

TEST_F(RenderSettingsTest, ConsistencyRoundsTheReflectionResolutionAndClampsTheRest)
{
    // The result is the nearest power of two between 16 and 2048. 96 is halfway between 64 and 128
    // and goes up, while 80 is nearer to 64 and goes down. A negative value ends at the upper
    // limit, not the lower one.
    const std::pair<int32_t, int32_t> resolutions[] = {{100, 128}, {96, 128},  {80, 64},  {5000, 2048},
                                                       {3, 16},    {128, 128}, {-5, 2048}};
    for (const auto& [stored, corrected] : resolutions)
    {
        m_Settings->SetDefaultReflectionResolution(stored);
        m_Settings->CheckConsistency();
        EXPECT_EQ(corrected, m_Settings->GetDefaultReflectionResolution()) << stored;
    }
    // Bounces are clamped to the range 1 to 5.
    const std::pair<int32_t, int32_t> bounces[] = {{0, 1}, {-3, 1}, {9, 5}, {3, 3}};
    for (const auto& [stored, corrected] : bounces)
    {
        m_Settings->SetReflectionBounces(stored);
        m_Settings->CheckConsistency();
        EXPECT_EQ(corrected, m_Settings->GetReflectionBounces()) << stored;
    }
    // An end before the start is moved to start + 0.01, here 10.01, which keeps the linear range
    // above zero. Density is limited to 1 from above and halo strength to 0 from below.
    m_Settings->SetLinearFog(10, 5);
    m_Settings->SetFogDensity(2);
    m_Settings->SetHaloStrength(-1);
    m_Settings->CheckConsistency();
    EXPECT_FLOAT_EQ(10.01f, m_Settings->GetLinearFogEnd());
    EXPECT_EQ(1.0f, m_Settings->GetFogDensity());
    EXPECT_EQ(0.0f, m_Settings->GetHaloStrength());
    // An end already past start + 0.01 stays.
    m_Settings->SetLinearFog(10, 10.5f);
    m_Settings->CheckConsistency();
    EXPECT_EQ(10.5f, m_Settings->GetLinearFogEnd());
}

TEST_F(RenderSettingsTest, AmbientModesFillTheRenderProbe)
{
    const ColorRGBAf sky(0.8f, 0.4f, 0.2f, 1), equator(0.3f, 0.3f, 0.6f, 1), ground(0.1f, 0.5f, 0.05f, 1);
    m_Settings->SetAmbientColors(sky, equator, ground);

    // Skybox mode without a skybox material is the flat colour.
    m_Settings->SetAmbientMode(RenderSettings::kAmbientFlat);
    m_Settings->UpdateAmbientProbe();
    // Taken as a copy, because the next UpdateAmbientProbe fills the render probe again.
    const SphericalHarmonicsL2 flat = m_Settings->GetRenderAmbientProbe();
    m_Settings->SetAmbientMode(RenderSettings::kAmbientSkybox);
    m_Settings->UpdateAmbientProbe();
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(flat.sh[i], m_Settings->GetRenderAmbientProbe().sh[i]) << i;
    // The probe holds nine coefficients per channel, one channel after the other, so 0, 9 and 18
    // are the constant terms of red, green and blue.
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.8f), flat.sh[0]);
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.4f), flat.sh[9]);
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.2f), flat.sh[18]);

    // The gradient of three equal colours projects to a constant term of that colour.
    const ColorRGBAf same(0.6f, 0.3f, 0.9f, 1);
    m_Settings->SetAmbientColors(same, same, same);
    m_Settings->SetAmbientMode(RenderSettings::kAmbientTrilight);
    m_Settings->SetUseRadianceAmbientProbe(false);
    m_Settings->UpdateAmbientProbe();
    const SphericalHarmonicsL2& gradient = m_Settings->GetRenderAmbientProbe();
    const float linear[3] = {GammaToLinearSpace(0.6f), GammaToLinearSpace(0.3f), GammaToLinearSpace(0.9f)};
    for (int channel = 0; channel < 3; ++channel)
    {
        // Within the faces' 8-bit fill.
        EXPECT_NEAR(linear[channel], gradient.Get(channel, 0), 0.5f / 255.0f) << channel;
        // Light that is equal from all directions has no directional part, so the eight
        // coefficients after the constant one must vanish.
        for (int k = 1; k < 9; ++k)
            EXPECT_NEAR(0.0f, gradient.Get(channel, k), 1e-5f) << channel << " " << k;
    }

    // A sky brighter than the ground tilts the linear band towards +Y, in the projected and the radiance forms.
    m_Settings->SetAmbientColors(ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0.5f, 0.5f, 0.5f, 1), ColorRGBAf(0, 0, 0, 1));
    for (bool radiance : {false, true})
    {
        m_Settings->SetUseRadianceAmbientProbe(radiance);
        m_Settings->UpdateAmbientProbe();
        const SphericalHarmonicsL2& tilted = m_Settings->GetRenderAmbientProbe();
        Vector4f constants[7];
        tilted.GetShaderConstants(constants);
        // The shader's y component of the linear band.
        EXPECT_GT(constants[0].y, 0.01f) << radiance;
        // The gradient depends on height alone, so nothing may tilt towards X.
        EXPECT_NEAR(0.0f, constants[0].x, 1e-5f) << radiance;
    }

    // Custom mode uses the stored probe as it is.
    SphericalHarmonicsL2 stored;
    // The values run from 0.01 to 0.27 and are all different, so a swapped, scaled or dropped
    // coefficient would show.
    for (int i = 0; i < 27; ++i)
        stored.sh[i] = 0.01f * float(i + 1);
    m_Settings->SetAmbientProbe(stored);
    m_Settings->SetAmbientMode(RenderSettings::kAmbientCustom);
    m_Settings->UpdateAmbientProbe();
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(stored.sh[i], m_Settings->GetRenderAmbientProbe().sh[i]) << i;
}

TEST_F(RenderSettingsTest, ASkyboxMaterialScalesTheStoredProbeAndGivesTheIndirectSpecularColour)
{
    SphericalHarmonicsL2 stored;
    stored.SetZero();
    stored.sh[0] = 0.4f;
    stored.sh[9] = 0.2f;
    stored.sh[18] = 0.1f;
    // A coefficient outside the constant terms. It shows that the intensity scales the higher
    // bands too, while the indirect specular colour below has no share of it.
    stored.sh[4] = 1.0f;
    m_Settings->SetAmbientProbe(stored);
    m_Settings->SetAmbientMode(RenderSettings::kAmbientSkybox);
    m_Settings->SetAmbientIntensity(0.5f);
    m_Settings->SetReflectionIntensity(0.5f);

    // Without a skybox material the colour is black whatever the probe holds.
    m_Settings->UpdateIndirectSpecularColor();
    const ColorRGBAf none = m_Settings->GetIndirectSpecularColor();
    EXPECT_EQ(0.0f, none.r);
    EXPECT_EQ(0.0f, none.g);
    EXPECT_EQ(0.0f, none.b);
    EXPECT_EQ(1.0f, none.a);

    // A material with nothing set up is enough: its presence alone switches skybox mode from the
    // flat colour to the stored probe.
    Material* skybox = CreateObjectFromCode<Material>();
    m_Settings->SetSkyboxMaterial(skybox);
    m_Settings->UpdateAmbientProbe();
    // The ambient intensity is a gamma value, so 0.5 scales the probe by about 0.214 and the red
    // constant term becomes 0.4 * 0.214 = 0.0856.
    const float scale = GammaToLinearSpace(0.5f);
    EXPECT_FLOAT_EQ(0.4f * scale, m_Settings->GetRenderAmbientProbe().sh[0]);
    EXPECT_FLOAT_EQ(scale, m_Settings->GetRenderAmbientProbe().sh[4]);
    {
        ColorSpaceScope linear(1);
        m_Settings->UpdateIndirectSpecularColor();
        const ColorRGBAf color = m_Settings->GetIndirectSpecularColor();
        // This is half the stored constant term, 0.4 * 0.5, and not half the render probe's
        // 0.0856. The colour therefore starts from the probe before the ambient intensity scales
        // it.
        EXPECT_FLOAT_EQ(0.2f, color.r);
        EXPECT_FLOAT_EQ(0.1f, color.g);
        EXPECT_FLOAT_EQ(0.05f, color.b);
        EXPECT_FLOAT_EQ(0.5f, color.a);
    }
    ColorSpaceScope gamma(0);
    m_Settings->UpdateIndirectSpecularColor();
    // In gamma space the same 0.2 is encoded to about 0.4845, while alpha stays at 0.5.
    EXPECT_FLOAT_EQ(LinearToGammaSpace(0.2f), m_Settings->GetIndirectSpecularColor().r);
    EXPECT_FLOAT_EQ(0.5f, m_Settings->GetIndirectSpecularColor().a);
    DestroyObjectHighLevel(skybox);
}

TEST_F(RenderSettingsTest, SetupAmbientWritesTheColoursLinearInLinearSpace)
{
    m_Settings->SetAmbientColors(ColorRGBAf(0.5f, 0.25f, 1.0f, 0.5f), ColorRGBAf(0.02f, 0.5f, 0.5f, 1),
                                 ColorRGBAf(0.1f, 0.2f, 0.3f, 1));
    m_Settings->SetSubtractiveShadowColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.75f));
    {
        ColorSpaceScope gamma(0);
        m_Settings->SetupAmbient();
        ExpectVector({0.5f, 0.25f, 1.0f, 0.5f}, Builtin("zorva_AmbientSky"), "sky");
        // The light model ambient is half the sky colour in all four components, alpha included.
        ExpectVector({0.25f, 0.125f, 0.5f, 0.25f}, Builtin("glstate_lightmodel_ambient"), "model ambient");
        // No skybox material is set here, so the indirect specular colour is black with alpha 1.
        ExpectVector({0, 0, 0, 1}, Builtin("zorva_IndirectSpecColor"), "indirect");
    }
    ColorSpaceScope linear(1);
    m_Settings->SetupAmbient();
    const float half = GammaToLinearSpace(0.5f);
    ExpectVector({half, GammaToLinearSpace(0.25f), 1.0f, 0.5f}, Builtin("zorva_AmbientSky"), "sky");
    ExpectVector({0.02f / 12.92f, half, half, 1}, Builtin("zorva_AmbientEquator"), "equator");
    ExpectVector({GammaToLinearSpace(0.1f), GammaToLinearSpace(0.2f), GammaToLinearSpace(0.3f), 1},
                 Builtin("zorva_AmbientGround"), "ground");
    ExpectVector({half, half, half, 0.75f}, Builtin("zorva_ShadowColor"), "shadow");
    // The halving follows the conversion: red is 0.214 * 0.5 = 0.107, whereas converting an
    // already halved 0.25 would give about 0.051.
    ExpectVector({half * 0.5f, GammaToLinearSpace(0.25f) * 0.5f, 0.5f, 0.25f}, Builtin("glstate_lightmodel_ambient"),
                 "model ambient");
}

TEST_F(RenderSettingsTest, ColourSpaceConversionsFollowTheirPieces)
{
    // 0.04045 is the last input of the straight part, value / 12.92. Above 1 the curve is a plain
    // power of 2.2, so 2.0 gives 4.5948 and not what the sRGB formula would.
    const std::pair<float, float> toLinear[] = {
        {0.0f, 0.0f}, {0.04045f, 0.04045f / 12.92f}, {0.5f, 0.21404114f}, {1.0f, 1.0f}, {2.0f, 4.594794f}};
    for (const auto& [gamma, linear] : toLinear)
        EXPECT_NEAR(linear, GammaToLinearSpace(gamma), 1e-6f) << gamma;
    // Negative input gives 0, and 0.002 lies on the straight part, 0.002 * 12.92 = 0.02584. Above
    // 1 the exponent is 1 / 2.2, so 4.0 gives 1.87786.
    const std::pair<float, float> toGamma[] = {
        {-1.0f, 0.0f}, {0.002f, 0.02584f}, {0.21404114f, 0.5f}, {1.0f, 1.0f}, {4.0f, 1.8778618f}};
    for (const auto& [linear, gamma] : toGamma)
        EXPECT_NEAR(gamma, LinearToGammaSpace(linear), 1e-5f) << linear;
    // The factor is the amount of fog, 1 - exp(-(distance * density)^2). With 4 * 0.5 = 2 the
    // exponent is -4 and the result is about 0.98.
    EXPECT_NEAR(1.0f - std::exp(-4.0f), CalcExp2FogFactor(4.0f, 0.5f), 1e-6f);
}

// Settings as version 1 stored them: one ambient colour, no intensity.
struct StoredRenderSettingsVersion1
{
    // The initial values are the stored data: the test writes a default-constructed object and
    // compares the settings with these numbers.
    bool fog = false;
    ColorRGBAf ambient = ColorRGBAf(0.2f, 0.2f, 0.2f, 1);
    float reflectionIntensity = 1.0f;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version number written here is what makes the reader take its upgrade path, so it
        // must match the layout below it.
        transfer.SetVersion(1);
        transfer.Transfer(fog, "m_Fog");
        transfer.Align();
        transfer.Transfer(ambient, "m_AmbientLight");
        transfer.Transfer(reflectionIntensity, "m_ReflectionIntensity");
    }
};

// Version 4: the flat colour kept in the equator colour, the intensity linear and under its old name, the
// shadow colour under its old name.
struct StoredRenderSettingsVersion4
{
    // Sky and equator differ on purpose, so the result shows which of them the upgrade kept as the
    // flat colour.
    ColorRGBAf sky = ColorRGBAf(0.5f, 0.5f, 0.5f, 1), equator = ColorRGBAf(0.2f, 0.4f, 0.6f, 1);
    float intensity = 0.5f, reflectionIntensity = 0.5f;
    int32_t mode = 3;
    ColorRGBAf mixedShadow = ColorRGBAf(0.1f, 0.2f, 0.3f, 1);
    // The names passed here are what the reader matches against, so they must stay as the old data
    // spelled them, whatever the current fields are called.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(4);
        transfer.Transfer(sky, "m_AmbientSkyColor");
        transfer.Transfer(equator, "m_AmbientEquatorColor");
        // The old name of the intensity.
        transfer.Transfer(intensity, "m_AmbientSkyboxAmount");
        transfer.Transfer(mode, "m_AmbientMode");
        transfer.Transfer(mixedShadow, "m_MixedShadowColor");
        transfer.Transfer(reflectionIntensity, "m_ReflectionIntensity");
    }
};

TEST_F(RenderSettingsTest, OlderDataIsUpgradedOnRead)
{
    StoredRenderSettingsVersion1 first;
    ReadFromStoredLayout(first, *m_Settings, "RenderSettings");
    // The single old colour has to reach sky, equator and ground alike, which leaves the flat look
    // the same in whichever of them is read.
    for (const ColorRGBAf* color : {&m_Settings->GetAmbientSkyColor(), &m_Settings->GetAmbientEquatorColor(),
                                    &m_Settings->GetAmbientGroundColor()})
    {
        EXPECT_FLOAT_EQ(0.2f, color->r);
        EXPECT_FLOAT_EQ(0.2f, color->b);
        EXPECT_FLOAT_EQ(1.0f, color->a);
    }
    EXPECT_EQ(RenderSettings::kAmbientFlat, m_Settings->GetAmbientMode());
    EXPECT_FALSE(m_Settings->GetUseRadianceAmbientProbe());

    ColorSpaceScope linear(1);
    StoredRenderSettingsVersion4 fourth;
    ReadFromStoredLayout(fourth, *m_Settings, "RenderSettings");
    // Flat mode takes the equator colour; the intensity, made gamma, then scales all four components.
    const float intensity = LinearToGammaSpace(0.5f);
    EXPECT_FLOAT_EQ(intensity, m_Settings->GetAmbientIntensity());
    EXPECT_FLOAT_EQ(0.2f * intensity, m_Settings->GetAmbientSkyColor().r);
    EXPECT_FLOAT_EQ(0.6f * intensity, m_Settings->GetAmbientSkyColor().b);
    EXPECT_FLOAT_EQ(intensity, m_Settings->GetAmbientSkyColor().a);
    EXPECT_FLOAT_EQ(0.2f * intensity, m_Settings->GetAmbientEquatorColor().r);
    // The reflection intensity gets the same conversion from linear to gamma. The shadow colour is
    // only renamed, so its blue stays 0.3.
    EXPECT_FLOAT_EQ(LinearToGammaSpace(0.5f), m_Settings->GetReflectionIntensity());
    EXPECT_FLOAT_EQ(0.3f, m_Settings->GetSubtractiveShadowColor().b);
}

TEST_F(RenderSettingsTest, TheActiveInstanceAppliesItselfWhenAwokenOrWhenItsSceneBecomesActive)
{
    RenderSettings* other = CreateObjectFromCode<RenderSettings>();
    other->SetFogMode(2);
    other->SetFogDensity(0.5f);
    other->SetLinearFog(1, 2);
    // A fog flag as loaded data would carry it, applied once the instance is the active one.
    other->SetFogEnabled(true);
    // The setters above may have touched the keyword, so it is cleared to make sure that a keyword
    // seen later comes from the awake call.
    GetGlobalPassContext().m_Keywords.Disable(kKeywordFogExp);
    // Not in the slot: awaking changes nothing.
    other->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(Keyword(kKeywordFogExp));
    SetManagerInSlot(ManagerContext::kRenderSettings, other);
    // Being in the slot is not enough: awaking with kDidLoadFromDisk still applies nothing, and
    // only the default awake mode does.
    other->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FALSE(Keyword(kKeywordFogExp));
    other->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(Keyword(kKeywordFogExp));
    // The ambient probe is prepared with it.
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.212f), other->GetRenderAmbientProbe().sh[0]);

    GetGlobalPassContext().m_Keywords.Disable(kKeywordFogExp);
    // The keyword was cleared again just before, so it can only return through the callback. Both
    // scene arguments are null, so the handler has to work without them.
    GetModuleCallbackRecord().activeSceneChanged.Invoke(nullptr, nullptr);
    EXPECT_TRUE(Keyword(kKeywordFogExp));
    EXPECT_EQ(other, GetRenderSettingsPtr());
    DestroyObjectHighLevel(other);
    // Destroying the instance in the slot also empties the slot, so no stale pointer is left for
    // the next test.
    EXPECT_EQ(nullptr, GetRenderSettingsPtr());
}

TEST_F(RenderSettingsTest, LightsTakeTheHaloAndFlareStrengthOfTheSettingsApplied)
{
    // Noted before the managers are created, so that the end of the test destroys only those that
    // did not exist at the start.
    const bool ownHalos = GetHaloManagerPtr() == nullptr, ownFlares = GetFlareManagerPtr() == nullptr;
    CreateHaloManager();
    CreateFlareManager();
    SetManagerInSlot(ManagerContext::kRenderSettings, m_Settings);
    Flare* flare = CreateObjectFromCode<Flare>();
    GameObject& go = NewGameObject("Light");
    Light& light = AddComponent<Light>(go);
    light.SetRange(2.0f);
    light.SetDrawHalo(true);
    light.SetFlare(flare->GetInstanceID());
    // These two are ASSERT checks because the lambdas below dereference the entry and index the
    // records with the handle.
    ASSERT_NE(nullptr, GetHaloManager().FindEntry(light.GetHaloHandle()));
    ASSERT_NE(-1, light.GetFlareHandle());
    // Both lambdas look the record up again on each call, so they read the current value even if
    // applying the settings replaces or moves the records.
    auto haloSize = [&] { return GetHaloManager().FindEntry(light.GetHaloHandle())->size; };
    auto flareBrightness = [&] { return GetFlareManager().GetRecords()[size_t(light.GetFlareHandle())].brightness; };
    EXPECT_FLOAT_EQ(1.0f, haloSize());
    EXPECT_FLOAT_EQ(1.0f, flareBrightness());

    m_Settings->SetHaloStrength(0.25f);
    m_Settings->SetFlareStrength(0.75f);
    EXPECT_FLOAT_EQ(1.0f, haloSize()) << "nothing changes before the settings are applied";
    m_Settings->ApplyRenderSettings();
    // The halo size is the light's range times the halo strength, 2.0 * 0.25 = 0.5. The flare's
    // brightness follows the flare strength directly.
    EXPECT_FLOAT_EQ(0.5f, haloSize());
    EXPECT_FLOAT_EQ(0.75f, flareBrightness());

    // The light goes first, while the flare and both managers it is registered with still exist.
    // The slot is emptied before TearDown destroys the settings it points to.
    DestroyGameObject(go);
    DestroyObjectHighLevel(flare);
    SetManagerInSlot(ManagerContext::kRenderSettings, nullptr);
    if (ownFlares)
        DestroyFlareManager();
    if (ownHalos)
        DestroyHaloManager();
}
} // namespace
