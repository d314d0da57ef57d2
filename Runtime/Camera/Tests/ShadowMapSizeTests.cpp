/*
 * Checks the decisions made before a shadow map is rendered and sampled: its side, format and
 * cascade layout, the shader keywords, and the numbers that fade shadows out with distance. Most
 * tests run a table of named cases through one function, with a trace that names the failing row.
 * Device abilities come from a GraphicsCaps built for each case, so the results do not depend on
 * the machine that runs the tests. The fade tests instead follow a few values through by hand.
 */
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Camera/ShadowMapSizes.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ShadowMapSize, ByLightTypeViewportShiftAndDevice)
{
    struct Case
    {
        const char* name;
        int32_t lightType;
        float width, height;
        Vector2f projected;
        // A custom size of -1 leaves the side to be worked out from the light and the viewport; a
        // positive one replaces that.
        int32_t shift, custom;
        float videoMemory;
        int32_t maxTexture, maxCube;
        int32_t expected;
    };
    // The spot covers 200 x 250 pixels, so twice its larger side is 500, rounded up to 512. The
    // point light takes 250 once, rounded to 256, and the cube limit makes it 128. For a
    // directional light the shift comes before the cap of 4096: shift 2 gives 2048, which is 8192
    // >> 2, while shifting the capped 4096 would give 1024. A device limit of 1000 is used as it
    // is, without rounding to a power of two, and the minimum of 16 wins over a device limit of 8.
    const Case cases[] = {
        {"custom 300 rounds up", kLightSpot, 1136, 640, {0.1f, 0.1f}, 0, 300, 1024, 8192, 8192, 512},
        {"custom capped only by the device", kLightDirectional, 1136, 640, {1, 1}, 0, 9000, 1024, 8192, 8192, 8192},
        {"directional, large device", kLightDirectional, 1136, 640, {1, 1}, 0, -1, 1024, 8192, 8192, 4096},
        {"directional, small device", kLightDirectional, 1136, 640, {1, 1}, 0, -1, 256, 8192, 8192, 2048},
        {"directional, shifted", kLightDirectional, 1136, 640, {1, 1}, 2, -1, 1024, 8192, 8192, 2048},
        {"directional, device limit", kLightDirectional, 1136, 640, {1, 1}, 0, -1, 1024, 1000, 8192, 1000},
        {"directional never below 32", kLightDirectional, 4, 4, {1, 1}, 3, -1, 1024, 8192, 8192, 32},
        {"spot: twice its screen size", kLightSpot, 1000, 500, {0.2f, 0.5f}, 0, -1, 1024, 8192, 8192, 512},
        {"tiny spot keeps 16 under a smaller limit", kLightSpot, 1000, 500, {0.001f, 0.001f}, 0, -1, 1024, 8, 8, 16},
        {"point: its screen size, cube limit", kLightPoint, 1000, 500, {0.2f, 0.5f}, 0, -1, 1024, 8192, 128, 128},
        {"point on a small device", kLightPoint, 4000, 4000, {1, 1}, 0, -1, 256, 8192, 8192, 512},
        {"area light", 3, 1000, 500, {1, 1}, 0, -1, 1024, 8192, 8192, 128},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GraphicsCaps caps;
        caps.videoMemoryMB = c.videoMemory;
        caps.maxRenderTextureSize = c.maxTexture;
        caps.maxCubeMapSize = c.maxCube;
        EXPECT_EQ(c.expected,
                  CalculateShadowMapSize(caps, c.width, c.height, c.lightType, c.projected, c.shift, c.custom));
    }
}

TEST(ShadowMapSize, ResolutionShiftFromTheLightOrTheQualityWithinItsFourLevels)
{
    // The shift is 3 minus the level, so level 3 keeps the full side and level 0 leaves an eighth
    // of it. A light level of -1 hands the choice to the quality level, as in {-1, 2, 1}.
    struct Case
    {
        int32_t light, quality, shift;
    } const cases[] = {
        {3, 0, 0}, {0, 3, 3}, {-1, 2, 1}, {-1, 0, 3},
        // Stored levels out of range: a shift below 0 would be an undefined shift of the map's side.
        {7, 0, 0}, {-1, 9, 0}, {-1, -5, 3}, {-4, -1, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shift, GetShadowResolutionShift(c.light, c.quality)) << c.light << " " << c.quality;
}

TEST(ShadowMapSize, KeywordsPickExactlyOneShadowVariant)
{
    struct Case
    {
        const char* name;
        int32_t lightType, shadowType, projection;
        bool screenSpace, softAllowed;
        int expectedVariant;
        bool soft, splitSpheres;
    };
    // Soft needs shadow type 2 as well as permission, so the point light fails on the second and
    // the close fit on the first. Split spheres need a directional light with projection 1; the
    // point and spot rows have that projection too and still stay without them.
    const Case cases[] = {
        {"screen-space directional, stable fit", kLightDirectional, 2, 1, true, true, kShadowKeywordScreen, true, true},
        {"directional map, close fit", kLightDirectional, 1, 0, false, true, kShadowKeywordDepth, false, false},
        {"point light", kLightPoint, 2, 1, false, false, kShadowKeywordCube, false, false},
        {"spot light", kLightSpot, 2, 1, false, true, kShadowKeywordDepth, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShaderKeywordSet keywords;
        // Whatever was on before, one variant remains.
        keywords.Enable(kShadowKeywordDepth);
        keywords.Enable(kShadowKeywordScreen);
        keywords.Enable(kShadowKeywordCube);
        // Keyword 40 stands for one that has nothing to do with shadows; it has to survive both
        // the set and the clear.
        keywords.Enable(40);
        SetShadowKeywords(keywords, c.lightType, c.shadowType, c.projection, c.screenSpace, c.softAllowed);
        for (int k : {int(kShadowKeywordDepth), int(kShadowKeywordScreen), int(kShadowKeywordCube)})
            EXPECT_EQ(k == c.expectedVariant, keywords.IsEnabled(k)) << k;
        EXPECT_EQ(c.soft, keywords.IsEnabled(kShadowKeywordSoft));
        EXPECT_EQ(c.splitSpheres, keywords.IsEnabled(kShadowKeywordSplitSpheres));
        // Turned on by hand, so that the clear is tested on this keyword whatever the set above
        // did with it.
        keywords.Enable(kShadowKeywordSingleCascade);
        ClearShadowKeywords(keywords);
        // The loop relies on the shadow keywords having consecutive values from the first to the
        // last named here, with 40 outside that range.
        for (int k = kShadowKeywordDepth; k <= kShadowKeywordSingleCascade; ++k)
            EXPECT_FALSE(keywords.IsEnabled(k));
        EXPECT_TRUE(keywords.IsEnabled(40));
    }
}

TEST(ShadowMapSize, ShadowDataFadesOverTheLastFifthOfTheDistance)
{
    // x is one minus the strength, 1 - 0.75, and y is 100 / 40. The two fade equations below give
    // z = 1 / (40 - 32) = 0.125 and w = -4.
    const Vector4f data = ComputeLightShadowData(100, 0.75f, 40, 40);
    EXPECT_FLOAT_EQ(0.25f, data.x);
    EXPECT_FLOAT_EQ(2.5f, data.y);
    // Fade = distance * z + w: 0 at 32, 1 at 40.
    EXPECT_NEAR(0.0f, 32 * data.z + data.w, 1e-5f);
    EXPECT_NEAR(1.0f, 40 * data.z + data.w, 1e-5f);

    // A shadow distance of 0 makes y infinite, but z and w must not follow it: with 0 and 1 the
    // fade is 1 at every finite distance, with no NaN.
    const Vector4f none = ComputeLightShadowData(100, 1, 40, 0);
    EXPECT_TRUE(std::isinf(none.y));
    EXPECT_EQ(0.0f, none.z);
    EXPECT_EQ(1.0f, none.w);
}

TEST(ShadowMapSize, CascadeSplitsAlongTheShadowRange)
{
    struct Case
    {
        int32_t count;
        // Entries past the last cascade go on growing by one percent, 41 * 1.01 = 41.41 and so on,
        // so the five values keep rising even with a single cascade. Within the range a fraction f
        // lies at 1 + f * 40, which puts 0.25 at 11.
        float distances[5];
        float fractions[5];
    };
    // Near 1, shadow distance 41, two cascades at a third, four at 0.1, 0.25, 0.5.
    const Case cases[] = {
        {1, {1, 41, 41.41f, 41.8241f, 42.242341f}, {0, 1, 1.01f, 1.0201f, 1.030301f}},
        {2, {1, 14.333333f, 41, 41.41f, 41.8241f}, {0, 1 / 3.0f, 1, 1.01f, 1.0201f}},
        {4, {1, 5, 11, 21, 41}, {0, 0.1f, 0.25f, 0.5f, 1}},
        {3, {1, 41, 41.41f, 41.8241f, 42.242341f}, {0, 1, 1.01f, 1.0201f, 1.030301f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        float distances[5], fractions[5];
        CalculateCascadeSplits(c.count, 1, 41, 1 / 3.0f, Vector3f(0.1f, 0.25f, 0.5f), distances, fractions);
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_NEAR(c.distances[i], distances[i], 1e-4f) << i;
            EXPECT_NEAR(c.fractions[i], fractions[i], 1e-6f) << i;
        }
    }
    EXPECT_FLOAT_EQ(0.4f, GetCascadeSphereFactor(60, true));
    // Without the flag the factor shrinks with the angle: 60 degrees gives 0.4 * 2 / 3, about
    // 0.267. At 200 degrees the formula would turn negative, so it stops at 0.
    EXPECT_FLOAT_EQ(0.4f * (1 - 60 / 180.0f), GetCascadeSphereFactor(60, false));
    EXPECT_FLOAT_EQ(0.0f, GetCascadeSphereFactor(200, false));
}

TEST(ShadowMapSize, CascadesAndFormatsByLightCameraAndDevice)
{
    struct CascadeCase
    {
        const char* name;
        int32_t lightType;
        bool orthographic, cascaded;
        int32_t quality, expected;
    };
    // More than one cascade takes a directional light, a perspective camera, cascaded maps
    // switched on and a quality of exactly 2 or 4. Each row that expects 1 breaks one of these
    // conditions.
    const CascadeCase cascadeCases[] = {
        {"directional, four", kLightDirectional, false, true, 4, 4},
        {"directional, two", kLightDirectional, false, true, 2, 2},
        {"orthographic camera", kLightDirectional, true, true, 4, 1},
        {"cascaded maps off", kLightDirectional, false, false, 4, 1},
        {"three is no layout", kLightDirectional, false, true, 3, 1},
        {"spot", kLightSpot, false, true, 4, 1},
        {"point", kLightPoint, false, true, 2, 1},
    };
    for (const CascadeCase& c : cascadeCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, GetShadowCascadeCount(c.lightType, c.orthographic, c.cascaded, c.quality));
    }

    struct FormatCase
    {
        const char* name;
        int32_t lightType;
        bool nativeShadows, depthCubes;
        int32_t renderable; // the one float format the device renders, or 0
        int32_t expected;
    };
    // Directional and spot lights go by native shadow sampling, point lights by depth cubes:
    // native sampling alone does not help the point rows, which fall back to a float colour
    // format. With none of those renderable the result is 0, so a caller has to expect having no
    // format.
    const FormatCase formatCases[] = {
        {"directional, native sampling", kLightDirectional, true, false, 0, kFormatShadowAuto},
        {"spot without native sampling", kLightSpot, false, false, 0, kFormatDepthAuto},
        {"point with depth cubes", kLightPoint, false, true, 0, kFormatShadowAuto},
        {"point, RG float only", kLightPoint, true, false, kFormatRG32_SFloat, kFormatRG32_SFloat},
        {"point, half float only", kLightPoint, true, false, kFormatR16_SFloat, kFormatR16_SFloat},
        {"point, nothing renderable", kLightPoint, true, false, 0, 0},
    };
    for (const FormatCase& c : formatCases)
    {
        SCOPED_TRACE(c.name);
        GraphicsCaps caps;
        caps.hasNativeShadowMap = c.nativeShadows;
        caps.hasRenderToDepthCubemap = c.depthCubes;
        // Each row sets the three float formats explicitly, on or off, so a fallback can be
        // reached only through the format the row names.
        for (int32_t f : {int32_t(kFormatR32_SFloat), int32_t(kFormatRG32_SFloat), int32_t(kFormatR16_SFloat)})
            caps.formatUsage[f] = f == c.renderable ? (1u << kUsageRender) : 0u;
        EXPECT_EQ(c.expected, ChooseShadowMapFormat(caps, c.lightType));
    }
}

TEST(ShadowMapSize, SoftScreenSpaceShadowsAndTheFadeOfEachFit)
{
    // The one call that meets all four conditions; each call below breaks a single one of them.
    EXPECT_TRUE(UsesSoftScreenSpaceShadows(true, true, 2, 40));
    EXPECT_FALSE(UsesSoftScreenSpaceShadows(true, false, 2, 40));
    EXPECT_FALSE(UsesSoftScreenSpaceShadows(false, true, 2, 40));
    EXPECT_FALSE(UsesSoftScreenSpaceShadows(true, true, 1, 40));
    EXPECT_FALSE(UsesSoftScreenSpaceShadows(true, true, 2, 0));

    ShadowCullData cull;
    cull.shadowDistance = 40;
    // Both outputs start at 0, so a 40 afterwards shows that the call wrote them.
    float fadeDistance = 0, fadeEnd = 0;
    Vector4f centre = GetShadowFadeCenterAndType(cull, fadeDistance, fadeEnd);
    EXPECT_EQ(40.0f, fadeDistance);
    EXPECT_EQ(40.0f, fadeEnd);
    EXPECT_EQ(0.0f, centre.w);
    EXPECT_EQ(0.0f, centre.x);

    // Stable fit fades over the sphere round the view.
    cull.useFadeSphere = true;
    cull.fadeSphereCentre = Vector3f(1, 2, 3);
    cull.fadeSphereRadius = 25;
    // The sphere moves the end of the fade to its radius, 25, while the fade distance stays at the
    // shadow distance of 40. The w component carries the type: 0 without a sphere, 1 with one.
    centre = GetShadowFadeCenterAndType(cull, fadeDistance, fadeEnd);
    EXPECT_EQ(40.0f, fadeDistance);
    EXPECT_EQ(25.0f, fadeEnd);
    EXPECT_EQ(1.0f, centre.w);
    EXPECT_EQ(3.0f, centre.z);
}
