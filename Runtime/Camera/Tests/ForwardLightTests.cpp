// The per-object forward light record (main light, pixel budget and its fades, vertex and harmonics lights)
// and the uploads of light values into the device's built-in parameters, keywords and scissor rectangle.

#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightUtil.h"
#include "Runtime/Camera/ProbeSamplingContext.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// A visible light set made by hand; each record owns its shared data.
struct LightSetBuilder
{
    // Fills one light, runs Precalc after its type, range, colour and matrices are set, and
    // appends a record of it to the set. Forward records point at elements of set.lights, so every
    // Add has to come before the first Build: growing the array may move the elements. The
    // returned reference is to the shared data, not to the array element, so it survives later Add
    // calls.
    SharedLightData& Add(int32_t type, const Vector3f& position, int32_t renderMode = 0, bool onScreen = true)
    {
        SharedLightData* data = ZORVA_NEW(SharedLightData, kMemCamera)(kMemCamera);
        data->type = type;
        data->range = 10.0f;
        data->spotAngle = 60.0f;
        data->color = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
        data->localToWorld.SetTranslate(position);
        data->localToWorld.InvertAffine(data->worldToLocal);
        data->renderMode = renderMode;
        data->Precalc(true);
        VisibleLight record = MakeVisibleLight(*data, false);
        // Drops the reference from creation. The record made above keeps the data alive from here
        // on, which is why the reference returned below can still be read by the tests.
        data->Release();
        record.onScreen = onScreen;
        set.lights.push_back(record);
        return *data;
    }
    VisibleLightSet set;
};

// Entries of strictly falling keys, one per light in set order.
std::vector<PerObjectLightEntry> Entries(const std::vector<float>& keys)
{
    // Keys {10, 8, 5} give the entries {0, 10}, {1, 8} and {2, 5}. Nothing sorts here, so the
    // caller has to pass the keys in falling order.
    std::vector<PerObjectLightEntry> entries;
    for (size_t i = 0; i < keys.size(); ++i)
        entries.push_back({int32_t(i), keys[i]});
    return entries;
}

RenderNode MakeNode()
{
    RenderNode node;
    // The clear has to come before the assignments, as it would wipe them. The proxy volume index
    // is then set to -1 because the cleared value, 0, is itself a valid array index.
    std::memset(static_cast<void*>(&node), 0, sizeof(node));
    node.transformInfo.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    node.lightProbeProxyVolumeIndex = -1;
    return node;
}

// Builds one record with the given flags and pixel light budget, and returns a reference into the
// buffer's storage. The buffer must therefore outlive the result, and tests that look at several
// records give each one its own buffer.
const ForwardLightRecord& Build(ForwardLightBuffer& buffer, const std::vector<PerObjectLightEntry>& entries,
                                const VisibleLightSet& set, uint32_t flags, int32_t maxPixelLights,
                                bool excludeOffScreen = false, const ProbeSamplingContext* probes = nullptr)
{
    ForwardLightInput input;
    input.flags = flags;
    input.maxPixelLights = maxPixelLights;
    input.probes = probes;
    const RenderNode node = MakeNode();
    // The builder returns an offset, which GetForwardLightRecord turns into a reference. No
    // property sheet and a bias of 0 are passed, so the lighting mode 5 test, which needs both,
    // calls the builder directly.
    const size_t offset = BuildForwardLightRecord(buffer, entries.data(), int32_t(entries.size()), set, node, nullptr,
                                                  excludeOffScreen, input, 0.0f, nullptr);
    return GetForwardLightRecord(buffer, offset);
}

// Four point lights meet a budget of two. The pointers behind the record hold the pixel lights
// first and the vertex lights after them, here 0, 1 and then 1, 2, 3. Light 1 stands in both parts
// so that it can fade out of one while it fades into the other.
TEST(ForwardLightRecord, ThePixelBudgetBoundaryFadesBetweenPixelAndVertexLight)
{
    LightSetBuilder b;
    for (int i = 0; i < 4; ++i)
        b.Add(kLightPoint, Vector3f(float(i), 0, 0));
    // Keys 10, 8, 5, 4: the second light fills a budget of two; t = (8 - 5) / (10 - 5 + 0.001).
    const std::vector<PerObjectLightEntry> entries = Entries({10, 8, 5, 4});
    ForwardLightBuffer buffer(kMemTempAlloc);
    const ForwardLightRecord& r = Build(buffer, entries, b.set, 0, 2);
    ASSERT_EQ(2, r.pixelLightCount);
    ASSERT_EQ(3, r.vertexLightCount) << "the boundary light also becomes the first vertex light";
    // This is about 0.5999, so light 1 keeps that share as a pixel light and gets the remaining
    // 0.4001 as a vertex light in the upload below.
    const float t = 3.0f / 5.001f;
    EXPECT_FLOAT_EQ(t, r.lastPixelLightFade);
    EXPECT_EQ(&b.set.lights[1], r.GetLights()[1]);
    EXPECT_EQ(&b.set.lights[1], r.GetLights()[2]);
    EXPECT_EQ(&b.set.lights[2], r.GetLights()[3]);
    EXPECT_EQ(nullptr, r.mainLight);
    // The buffer holds this one record, so equal sizes show that the byte size counts the pointers
    // and fades stored behind the fixed part.
    EXPECT_EQ(buffer.size(), r.GetByteSize());
    // Entry 4 is light 3, the last of the five. It is away from the boundary and keeps its full
    // strength.
    EXPECT_EQ(1.0f, r.GetLightFades()[4]);

    // In forward base the first vertex light comes in by 1 - t.
    RecordingGfxDevice device;
    ShaderPassContext context(kMemTempAlloc);
    SetupForwardBaseLights(r, context, nullptr, nullptr, device);
    const float* color0 = device.GetBuiltinParamValues().vectors[kBuiltinVectorLightColor0];
    EXPECT_NEAR(b.set.lights[1].light->shaderParameters.color.x * (1.0f - t), color0[0], 1e-6f);
    // Light i sits at x = i, so the vertex lights 1, 2 and 3 fill the first three components in
    // order.
    const float* x = device.GetBuiltinParamValues().vectors[kBuiltinVector4LightPosX0];
    EXPECT_EQ(1.0f, x[0]);
    EXPECT_EQ(2.0f, x[1]);
    EXPECT_EQ(3.0f, x[2]);
    EXPECT_EQ(0.0f, x[3]) << "an empty slot";
    EXPECT_TRUE(context.m_Keywords.IsEnabled(kKeywordVertexLightOn));
    EXPECT_EQ(0.0f, device.GetBuiltinParamValues().vectors[kBuiltinVectorMainLightColor][0]) << "no main light";

    // Keys 1000 or more apart around the boundary give no fade.
    ForwardLightBuffer far(kMemTempAlloc);
    // The gap that counts is the one from the first key to the first key past the budget, 2000 - 5
    // = 1995. The formula would give 3 / 1995.001, about 0.0015, but the fade is held at 1. Light
    // 1 is then not repeated, which leaves lights 2 and 3 as the two vertex lights.
    const ForwardLightRecord& noFade = Build(far, Entries({2000, 8, 5, 4}), b.set, 0, 2);
    EXPECT_EQ(1.0f, noFade.lastPixelLightFade);
    EXPECT_EQ(2, noFade.vertexLightCount);
}

// Two directional and two point lights are sorted into main, pixel, vertex and harmonics lights
// under different flags, with a pixel budget of one. Light 0 has the highest key and is the main
// light in the four table cases, so it takes nothing from the budget.
TEST(ForwardLightRecord, MainLightLightmappedObjectsAndTheMainLightOnlyFlag)
{
    LightSetBuilder b;
    b.Add(kLightDirectional, Vector3f(0, 0, 0));
    b.Add(kLightPoint, Vector3f(1, 0, 0));
    b.Add(kLightPoint, Vector3f(2, 0, 0));
    b.Add(kLightDirectional, Vector3f(0, 0, 0));
    b.set.hasMainLight = true;
    const std::vector<PerObjectLightEntry> entries = Entries({40, 30, 20, 10});
    ProbeSamplingContext probes;
    // The ambient light is added to whatever the coefficients hold, so they have to be cleared
    // first.
    probes.ambientCoefficients.SetZero();
    probes.ambientCoefficients.AddAmbientLight(Vector3f(0.5f, 0.5f, 0.5f));

    struct Case
    {
        const char* what;
        uint32_t flags;
        int32_t pixel, vertex;
        bool shLights;
    };
    // With no flags, light 1 is the pixel light and is repeated as a vertex light beside light 2,
    // while light 3 goes into the harmonics. Without an additive pass, light 1 is just a vertex
    // light, so the vertex count stays 2 although the pixel count drops to 0.
    const Case cases[] = {
        {"budget of one: a pixel light fading into a vertex light, a vertex light, a directional light into "
         "harmonics",
         0, 1, 2, true},
        {"lightmapped: no vertex or harmonics lights", kForwardLightLightmapped, 1, 0, false},
        {"main light only", kForwardLightMainLightOnly, 0, 0, false},
        {"no additive pass: the rest goes to vertex and harmonics", kForwardLightNoAddPass, 0, 2, true},
    };
    ForwardLightBuffer ambientOnly(kMemTempAlloc);
    // With no light entries the harmonics come from the probes alone. The copy serves as the
    // baseline for the cases, where a different first vector means that a light was folded in.
    const Vector4f ambient = Build(ambientOnly, {}, b.set, 0, 1, false, &probes).sh[0];
    for (const Case& c : cases)
    {
        ForwardLightBuffer buffer(kMemTempAlloc);
        const ForwardLightRecord& r = Build(buffer, entries, b.set, c.flags, 1, false, &probes);
        EXPECT_EQ(&b.set.lights[0], r.mainLight) << c.what;
        EXPECT_EQ(c.pixel, r.pixelLightCount) << c.what;
        EXPECT_EQ(c.vertex, r.vertexLightCount) << c.what;
        EXPECT_EQ(c.shLights, !(r.sh[0] == ambient)) << c.what;
    }

    // A main light with a cookie is a pixel light; the first directional light without one becomes the main light.
    b.set.lights[0].hasCookie = true;
    ForwardLightBuffer withCookie(kMemTempAlloc);
    const ForwardLightRecord& r = Build(withCookie, entries, b.set, 0, 1);
    // Light 3 has the lowest key but is the one directional light left without a cookie, so the
    // point lights 1 and 2 are passed over. Light 0 still has the highest key and takes the single
    // pixel slot.
    EXPECT_EQ(&b.set.lights[3], r.mainLight);
    EXPECT_EQ(&b.set.lights[0], r.GetLights()[0]);
}

// Ten point lights with keys from 100 down to 91, where the even ones are on screen. Both builds
// ask for off-screen lights to be left out, so the difference in the results comes from the
// vertex-lit mode and the budget.
TEST(ForwardLightRecord, VertexLitModeAndOffScreenFiltering)
{
    LightSetBuilder b;
    for (int i = 0; i < 10; ++i)
        b.Add(kLightPoint, Vector3f(float(i), 0, 0), 0, i % 2 == 0);
    std::vector<float> keys;
    for (int i = 0; i < 10; ++i)
        keys.push_back(float(100 - i));
    const std::vector<PerObjectLightEntry> entries = Entries(keys);
    ForwardLightBuffer buffer(kMemTempAlloc);
    const ForwardLightRecord& vertexLit = Build(buffer, entries, b.set, kForwardLightVertexLitMode, 4, true);
    EXPECT_EQ(0, vertexLit.pixelLightCount);
    EXPECT_EQ(8, vertexLit.vertexLightCount) << "vertex-lit keeps off-screen lights, at most eight";
    // Light 7 is off screen, and finding it at position 7 shows that none of the lights before it
    // was skipped.
    EXPECT_EQ(&b.set.lights[7], vertexLit.GetLights()[7]);

    ForwardLightBuffer forward(kMemTempAlloc);
    const ForwardLightRecord& onScreen = Build(forward, entries, b.set, 0, 8, true);
    // The on-screen lights 0, 2, 4, 6 and 8 fit into the budget of eight, so no light is left over
    // for a boundary fade. The count is asserted because the loop reads that many pointers.
    ASSERT_EQ(5, onScreen.pixelLightCount);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(onScreen.GetLights()[i]->onScreen) << i;
}

// In this mode the harmonics and the probe occlusion are expected from the material's property
// sheet. The sheet sets just two built-in vectors, so the test can tell values that were read from
// values that were filled in.
TEST(ForwardLightRecord, MaterialHarmonicsAndProbeOcclusionOfLightingMode5)
{
    LightSetBuilder b;
    b.Add(kLightDirectional, Vector3f(0, 0, 0));
    b.Add(kLightPoint, Vector3f(1, 0, 0));
    b.Add(kLightPoint, Vector3f(2, 0, 0));
    b.set.hasMainLight = true;
    // The channel picks a component of the occlusion vector below: channel 2 reads 0.75 for the
    // main light and channel 0 reads 0.25 for light 1. Light 2 gets no channel.
    b.set.lights[0].bakingOutput.occlusionMaskChannel = 2;
    b.set.lights[1].bakingOutput.occlusionMaskChannel = 0;
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
    const float shc[4] = {1, 2, 3, 4};
    const float occlusion[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // A built-in vector is addressed in the sheet by its index combined with the built-in vector
    // tag.
    sheet->SetVector(int32_t(FastPropertyName::kBuiltinVectorTag | kBuiltinVectorSHC), shc);
    sheet->SetVector(int32_t(FastPropertyName::kBuiltinVectorTag | kBuiltinVectorProbesOcclusion), occlusion);
    ForwardLightInput input;
    // The lighting mode is packed into the upper part of the flags, and the record gives it back
    // as lightingMode.
    input.flags = 5u << kForwardLightingModeShift;
    input.maxPixelLights = 4;
    const RenderNode node = MakeNode();
    const std::vector<PerObjectLightEntry> entries = Entries({30, 20, 10});
    ForwardLightBuffer buffer(kMemTempAlloc);
    const ForwardLightRecord& r = GetForwardLightRecord(
        buffer, BuildForwardLightRecord(buffer, entries.data(), 3, b.set, node, sheet, false, input, 0.1f, nullptr));
    // The record is read after this release, so the test relies on the record carrying its own
    // copies of the sheet's vectors.
    sheet->Release();
    EXPECT_EQ(5, r.lightingMode);
    EXPECT_EQ(Vector4f(0, 0, 0, 0), r.sh[0]) << "vectors the material lacks are zero";
    EXPECT_EQ(Vector4f(1, 2, 3, 4), r.sh[6]);
    // The budget of four covers both point lights, so their fades hold the occlusion alone and no
    // boundary fade. With the bias of 0.1 the main light gets 0.75 + 0.1 and light 1 gets 0.25 +
    // 0.1.
    ASSERT_EQ(2, r.pixelLightCount);
    // The channel's occlusion plus the bias, clamped; a light without a channel reads 1.
    EXPECT_FLOAT_EQ(0.85f, r.mainLightFade);
    EXPECT_FLOAT_EQ(0.35f, r.GetLightFades()[0]);
    EXPECT_EQ(1.0f, r.GetLightFades()[1]);
}

class LightUploadTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        BuiltinShaderParamNames::Create();
    }
    // Points into the device's live values, so what it reads changes with the next upload.
    const float* Vector(int32_t index) { return m_Device.GetBuiltinParamValues().vectors[index]; }
    static void ExpectVector(const Vector4f& expected, const float* actual, const char* what)
    {
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(expected[i], actual[i], 1e-5f) << what << " component " << i;
    }

    // Each test gets a new fixture object, so device values and keywords start fresh. Within one
    // test they carry over from call to call, which the stale-value checks make use of.
    RecordingGfxDevice m_Device;
    ShaderPassContext m_Context{kMemTempAlloc};
};

// The uploads address parameters by number, so a constant that slipped by one would write into a
// neighbouring parameter without any error. Comparing the names catches that.
TEST_F(LightUploadTest, TheIndexConstantsNameTheirParameters)
{
    const struct
    {
        int32_t index;
        const char* name;
    } vectors[] = {
        {kBuiltinVectorLightColor0, "zorva_LightColor0"},
        {kBuiltinVectorLightPosition0, "zorva_LightPosition0"},
        {kBuiltinVectorSpotDirection0, "zorva_SpotDirection0"},
        {kBuiltinVectorLightAtten0, "zorva_LightAtten0"},
        {kBuiltinVectorVertexLightParams, "zorva_VertexLightParams"},
        {kBuiltinVectorWorldSpaceLightPos0, "_WorldSpaceLightPos0"},
        {kBuiltinVectorMainLightColor, "_LightColor0"},
        {kBuiltinVectorProbesOcclusion, "zorva_ProbesOcclusion"},
        {kBuiltinVectorSHAr, "zorva_SHAr"},
        {kBuiltinVectorSHC, "zorva_SHC"},
        {kBuiltinVector4LightPosX0, "zorva_4LightPosX0"},
        {kBuiltinVector4LightPosY0, "zorva_4LightPosY0"},
        {kBuiltinVector4LightPosZ0, "zorva_4LightPosZ0"},
        {kBuiltinVector4LightAtten0, "zorva_4LightAtten0"},
    };
    for (const auto& v : vectors)
        EXPECT_STREQ(v.name, GetBuiltinVectorParamName(v.index));
    EXPECT_STREQ("zorva_WorldToLight", GetBuiltinMatrixParamName(kBuiltinMatrixWorldToLight));
}

TEST_F(LightUploadTest, VertexLitUploadsInViewSpaceAndCountZeroClears)
{
    // Stale values that a count of 0 must clear.
    for (int i = 0; i < 8; ++i)
        m_Device.GetBuiltinParamValues().SetVector(kBuiltinVectorLightColor0 + i, 1, 1, 1, 1);
    m_Context.m_Keywords.Enable(kKeywordPointCookie);
    UploadVertexLights(0, nullptr, m_Context, m_Device);
    ExpectVector(Vector4f(0, 0, 1, 0), Vector(kBuiltinVectorVertexLightParams), "params");
    for (int i = 0; i < 8; ++i)
    {
        ExpectVector(Vector4f(0, 0, 0, 0), Vector(kBuiltinVectorLightColor0 + i), "colour");
        ExpectVector(Vector4f(0, 0, 1, 0), Vector(kBuiltinVectorLightPosition0 + i), "position");
    }
    // The loop steps over the keyword numbers, so it covers every light type keyword that lies
    // between these two.
    for (int k = kKeywordSpot; k <= kKeywordPointCookie; ++k)
        EXPECT_FALSE(m_Context.m_Keywords.IsEnabled(k)) << k;

    // A view that moves everything by -5 on z.
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, -5));
    // The view has to be set before the upload, which moves positions and directions into view
    // space with it.
    m_Device.SetViewMatrix(view);
    ShaderLightParameters lights[2];
    lights[0].type = kLightSpot;
    lights[0].positionOrDirection = Vector4f(1, 2, 3, 1);
    lights[0].spotDirection = Vector4f(0, 0, 1, 0);
    lights[0].spotAngle = 60.0f;
    lights[0].attenuationFactor = 0.25f;
    lights[0].range = 10.0f;
    lights[0].color = Vector4f(0.5f, 0.5f, 0.5f, 1);
    lights[1].type = kLightDirectional;
    lights[1].positionOrDirection = Vector4f(0, 1, 0, 0);
    lights[1].spotAngle = -1.0f;
    UploadVertexLights(2, lights, m_Context, m_Device);
    ExpectVector(Vector4f(2, 0, 1, 0), Vector(kBuiltinVectorVertexLightParams), "params");
    // Only z changes, 3 - 5 = -2, and w stays 1 to mark a position.
    ExpectVector(Vector4f(1, 2, -2, 1), Vector(kBuiltinVectorLightPosition0), "spot position");
    // A direction has w = 0, so the view's translation does not move it. It is uploaded negated,
    // as is the directional light's vector further down.
    ExpectVector(Vector4f(0, 0, -1, 0), Vector(kBuiltinVectorSpotDirection0), "spot direction");
    // Half and a quarter of the 60 degree angle, in radians. The cosines are about 0.8660 and
    // 0.9659, so the second attenuation component is 1 / 0.0999, about 10.01. The last component
    // is the squared range, 10 * 10.
    const float cosHalf = std::cos(0.5235988f), cosQuarter = std::cos(0.2617994f);
    ExpectVector(Vector4f(cosHalf, 1.0f / (cosQuarter - cosHalf), 0.25f, 100.0f), Vector(kBuiltinVectorLightAtten0),
                 "spot attenuation");
    ExpectVector(Vector4f(0, -1, 0, 0), Vector(kBuiltinVectorLightPosition0 + 1), "directional");
    // A negative spot angle marks a light without a cone, which is written as the constants -1 and
    // 1 in place of the cosine terms.
    ExpectVector(Vector4f(-1, 1, 0, 0), Vector(kBuiltinVectorLightAtten0 + 1), "no cone");
    EXPECT_TRUE(m_Context.m_Keywords.IsEnabled(kKeywordSpot));
    EXPECT_FALSE(m_Context.m_Keywords.IsEnabled(kKeywordPoint));
}

TEST_F(LightUploadTest, ForwardBaseAndAddWriteTheLightTheyAreGiven)
{
    LightSetBuilder b;
    SharedLightData& sun = b.Add(kLightDirectional, Vector3f(0, 0, 0));
    SharedLightData& point = b.Add(kLightPoint, Vector3f(4, 5, 6));
    b.set.hasMainLight = true;
    ForwardLightBuffer buffer(kMemTempAlloc);
    const ForwardLightRecord& r = Build(buffer, Entries({50, 10}), b.set, 0, 4);
    ASSERT_EQ(&b.set.lights[0], r.mainLight);
    // The budget of four takes the point light as a pixel light. Having no vertex light is the
    // precondition for the untouched four-light vectors checked below.
    ASSERT_EQ(0, r.vertexLightCount);

    Matrix4x4f marker;
    marker.SetScale(Vector3f(3, 3, 3));
    // The marker matrix, the sevens and the enabled keyword are leftovers planted before the call,
    // so that a value left alone can be told from one written again.
    m_Device.GetBuiltinParamValues().matrices[kBuiltinMatrixWorldToLight] = marker;
    m_Device.GetBuiltinParamValues().SetVector(kBuiltinVector4LightPosX0, 7, 7, 7, 7);
    m_Context.m_Keywords.Enable(kKeywordVertexLightOn);
    SetupForwardBaseLights(r, m_Context, nullptr, nullptr, m_Device);
    EXPECT_FALSE(m_Context.m_Keywords.IsEnabled(kKeywordVertexLightOn));
    ExpectVector(Vector4f(7, 7, 7, 7), Vector(kBuiltinVector4LightPosX0), "four-light vectors untouched");
    // The sun has no rotation and shines along +z, so the vector towards it is -z, with w = 0 for
    // a direction.
    ExpectVector(Vector4f(0, 0, -1, 0), Vector(kBuiltinVectorWorldSpaceLightPos0), "towards the sun");
    EXPECT_EQ(
        0, std::memcmp(&marker, &m_Device.GetBuiltinParamValues().matrices[kBuiltinMatrixWorldToLight], sizeof(marker)))
        << "a directional light without cookie leaves the light matrix";
    EXPECT_TRUE(m_Context.m_Keywords.IsEnabled(kKeywordDirectional));
    const Vector4f& c = sun.shaderParameters.color;
    ExpectVector(c, Vector(kBuiltinVectorMainLightColor), "main light colour");

    // The fade of 0.5 scales all four colour components, alpha included. The call also has to
    // replace the directional keyword left by the base pass with the point keyword.
    SetupForwardAddLight(point, m_Context, 0, nullptr, nullptr, 0.5f, m_Device);
    ExpectVector(Vector4f(4, 5, 6, 1), Vector(kBuiltinVectorWorldSpaceLightPos0), "point position");
    const Vector4f& pc = point.shaderParameters.color;
    ExpectVector(Vector4f(pc.x * 0.5f, pc.y * 0.5f, pc.z * 0.5f, pc.w * 0.5f), Vector(kBuiltinVectorMainLightColor),
                 "faded");
    EXPECT_TRUE(m_Context.m_Keywords.IsEnabled(kKeywordPoint));
    EXPECT_FALSE(m_Context.m_Keywords.IsEnabled(kKeywordDirectional));
    // This point lies 10 units along z from the light at (4, 5, 6), which is exactly the range
    // that Add gives each light.
    const Vector3f atOne =
        m_Device.GetBuiltinParamValues().matrices[kBuiltinMatrixWorldToLight].MultiplyPoint3(Vector3f(4, 5, 16));
    EXPECT_NEAR(1.0f, atOne.z, 1e-5f) << "the range maps to 1";
}

TEST_F(LightUploadTest, ScissorRectanglesInPixelsAndTheStereoUnion)
{
    const float rects[2][4] = {{0.25f, 0.5f, 0.5f, 0.25f}, {0.0f, 0.0f, 0.001f, 0.001f}};
    // The rectangles are fractions of the viewport given as x, y, width and height. The first
    // becomes x = 10 + 0.25 * 100 = 35, y = 20 + 0.5 * 80 = 60, width 50 and height 20.
    SetLightScissorRect(rects, true, Rectf(10, 20, 100, 80), true, 200, m_Device);
    EXPECT_EQ("{35 60 50 20}", m_Device.LastArguments(kGfxOpSetScissorRect));

    // Both eyes in one pass: the second eye's rectangle is below a pixel and takes no part; double-wide moves
    // the second copy by half the target.
    m_Device.GetBuiltinParamValues().singlePassStereo = 1;
    m_Device.ClearCalls();
    SetLightScissorRect(rects, true, Rectf(0, 0, 100, 80), false, 200, m_Device);
    // The second eye's rectangle would be 0.1 by 0.08 pixels, so the union is the first eye's
    // alone. Its second copy starts at 25 + 200 / 2 = 125.
    EXPECT_EQ("{25 40 50 20}, {125 40 50 20}", m_Device.LastArguments(kGfxOpSetStereoScissorRects));
    const float firstEmpty[2][4] = {{0, 0, 0, 0}, {0.5f, 0.5f, 0.25f, 0.25f}};
    SetLightScissorRect(firstEmpty, true, Rectf(0, 0, 100, 80), false, 1, m_Device);
    // This time the first eye is empty and the second one decides: 0.5 * 100 = 50 and 0.5 * 80 =
    // 40. Half of a target width of 1 is less than a pixel, so both copies land in the same place.
    EXPECT_EQ("{50 40 25 20}, {50 40 25 20}", m_Device.LastArguments(kGfxOpSetStereoScissorRects));

    // With false as the first argument the scissor test is switched off rather than set back to
    // the given rectangle.
    RestoreScissorRect(false, RectInt(0, 0, 1, 1), m_Device);
    EXPECT_EQ(1u, m_Device.CountCalls(kGfxOpDisableScissor));
}
} // namespace
