// The environment cube on Mesa: made from the ambient colours, or rendered from the skybox material face by
// face into a temporary target and read back (a six-pass material one pass per face, another drawn whole), in
// half floats or, without them, in bytes; the device as it was afterwards. And the render-state save that a
// standalone camera render restores with.

#include "Runtime/Camera/CubemapRendering.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SavedRenderState.h"
#include "Runtime/Camera/SkyboxProcessor.h"
#include "Runtime/Camera/Tests/ProjectorSkyboxGLES.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/ColorSpaceScope.h"
#include "Tests/Support/LogCapture.h"

#include <cmath>

namespace
{
namespace skyboxprocessortest
{
using namespace projectorskyboxtest;

// Texel and ExpectFace compute their indices from this edge, so a cube handed to them must have
// been processed with it. A whole cube holds 6 * 8 * 8 = 384 texels.
constexpr int32_t kEdge = 8;

// One colour per pass, each channel 0 or 1 so that no colour conversion changes it.
const std::vector<std::string> kPassColors = {"vec4(1.0, 0.0, 0.0, 1.0)", "vec4(0.0, 1.0, 0.0, 1.0)",
                                              "vec4(0.0, 0.0, 1.0, 1.0)", "vec4(1.0, 1.0, 0.0, 1.0)",
                                              "vec4(1.0, 0.0, 1.0, 1.0)", "vec4(0.0, 1.0, 1.0, 1.0)"};
// The same colours as kPassColors in the same order; the two tables have to change together.
const ColorRGBAf kPassValues[6] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1),
                                   ColorRGBAf(1, 1, 0, 1), ColorRGBAf(1, 0, 1, 1), ColorRGBAf(0, 1, 1, 1)};

// Supplies the sky materials and the cube lookups for the tests below. A test picks a material,
// hands it to UseSkybox, runs ProcessSkybox into an array and compares texels of that array.
class SkyboxProcessorGLESTest : public ProjectorSkyboxGLESTest
{
protected:
    Material* SixPasses() { return New(PassShader("Test/SixPassSky", kPassColors)); }
    // The counter puts a new number into each shader name, so that two one-pass skies in the same
    // test do not share a name.
    Material* OnePass(const char* color)
    {
        return New(PassShader(std::string("Test/OnePassSky") + std::to_string(m_Shaders++), {color}));
    }
    // Directions run from -1 to 1, so they are moved into 0 to 1 to be readable as colours. The
    // material has a single pass and is therefore drawn whole on each face.
    Material* DirectionSphere()
    {
        // The direction x 0.5 + 0.5 as colour.
        m_Sources.Glsl("directioncolor.glsl", SkyDirectionGlsl("vec4(normalize(dir) * 0.5 + 0.5, 1.0)"));
        return New(Load("shader Test/DirectionSky\nsubshader\npass\ncull 0\nztest 4\nzwrite 0\n"
                        "variant directioncolor.glsl\n"));
    }
    // Sets all three settings because the material counts only in skybox mode, and an intensity
    // left over from an earlier step would scale the result.
    void UseSkybox(Material* material)
    {
        Settings().SetAmbientMode(RenderSettings::kAmbientSkybox);
        Settings().SetAmbientIntensity(1.0f);
        Settings().SetSkyboxMaterial(material);
    }
    // Faces follow one another, rows lie within a face and x runs fastest: face 2, x 1, y 3 is 2 *
    // 64 + 3 * 8 + 1 = 153.
    const ColorRGBAf& Texel(const dynamic_array<ColorRGBAf>& cube, int32_t face, int32_t x, int32_t y)
    {
        return cube[size_t(face) * kEdge * kEdge + size_t(y) * kEdge + size_t(x)];
    }
    // The assertion leaves this helper at the first wrong channel, so a bad face reports one
    // failure instead of up to 256. The calling test goes on with its next face.
    void ExpectFace(const dynamic_array<ColorRGBAf>& cube, int32_t face, const ColorRGBAf& expected, float tolerance)
    {
        for (int32_t i = 0; i < kEdge * kEdge; ++i)
        {
            const ColorRGBAf& texel = cube[size_t(face) * kEdge * kEdge + size_t(i)];
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(expected[c], texel[c], tolerance)
                    << "face " << face << " texel " << i << " channel " << c << ": " << texel.r << ", " << texel.g
                    << ", " << texel.b << ", " << texel.a;
        }
    }

    int32_t m_Shaders = 0;
};

// Compares without a tolerance: a matrix that was saved and put back must return with the same
// values, not as a near recomputation.
void ExpectSameMatrix(const Matrix4x4f& expected, const Matrix4x4f& actual)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(expected.m_Data[i], actual.m_Data[i]) << "element " << i;
}
} // namespace skyboxprocessortest

using namespace skyboxprocessortest;

TEST_F(SkyboxProcessorGLESTest, TheThreeColoursFillTheSidesTheTopAndTheBottom)
{
    Settings().SetAmbientMode(RenderSettings::kAmbientTrilight);
    // The order is sky, equator, ground. Channels of 0 and 1 stay the same in the conversion to
    // linear, which is why the test can ask for a tolerance of 0.
    Settings().SetAmbientColors(ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1));
    dynamic_array<ColorRGBAf> cube(kMemTempAlloc);
    ASSERT_TRUE(ProcessSkybox(kEdge, &cube));
    ASSERT_EQ(size_t(6 * kEdge * kEdge), cube.size());
    const ColorRGBAf equator(0, 1, 0, 1), sky(1, 0, 0, 1), ground(0, 0, 1, 1);
    // Faces 2 and 3 look up and down; the other four are the sides and take the equator colour.
    const ColorRGBAf* expected[6] = {&equator, &equator, &sky, &ground, &equator, &equator};
    for (int32_t face = 0; face < 6; ++face)
        ExpectFace(cube, face, *expected[face], 0.0f);
    EXPECT_FALSE(ProcessSkybox(kEdge, nullptr));
}

TEST_F(SkyboxProcessorGLESTest, AFlatSkyIsItsLinearColourWithItsAlpha)
{
    Settings().SetAmbientMode(RenderSettings::kAmbientFlat);
    // The other two colours are white, so that any share of them in the flat sky would show.
    Settings().SetAmbientColors(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.25f), ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 1, 1, 1));
    dynamic_array<ColorRGBAf> cube(kMemTempAlloc);
    ASSERT_TRUE(ProcessSkybox(kEdge, &cube));
    const float g = GammaToLinearSpace(0.5f);
    // Pins the conversion to a known number, since the expected colour is itself computed with
    // GammaToLinearSpace. Alpha is not converted and stays at 0.25.
    EXPECT_NEAR(0.2140f, g, 5e-5f);
    for (int32_t face = 0; face < 6; ++face)
        ExpectFace(cube, face, ColorRGBAf(g, g, g, 0.25f), 0.0f);
    // Skybox mode without a material falls back to the sky colour too.
    Settings().SetAmbientMode(RenderSettings::kAmbientSkybox);
    // Emptied first, or the texels of the flat run could pass for the result of the fallback.
    cube.clear();
    ASSERT_TRUE(ProcessSkybox(kEdge, &cube));
    ExpectFace(cube, 5, ColorRGBAf(g, g, g, 0.25f), 0.0f);
}

TEST_F(SkyboxProcessorGLESTest, ASixPassSkyboxDrawsOnePassPerFaceAndOtherMaterialsWhole)
{
    ColorSpaceScope gamma(0);
    UseSkybox(SixPasses());
    dynamic_array<ColorRGBAf> cube(kMemTempAlloc);
    ASSERT_TRUE(ProcessSkybox(kEdge, &cube));
    ASSERT_EQ(size_t(6 * kEdge * kEdge), cube.size());
    // Face 4 (+Z) from pass 0, and so on through the pass table.
    EXPECT_EQ(0, kSixSidedSkyboxFacePasses[4]);
    for (int32_t face = 0; face < 6; ++face)
        ExpectFace(cube, face, kPassValues[kSixSidedSkyboxFacePasses[face]], 1e-3f);

    // One pass: the whole sky on every face.
    UseSkybox(OnePass("vec4(0.0, 1.0, 1.0, 0.5)"));
    ASSERT_TRUE(ProcessSkybox(kEdge, &cube));
    // The shader writes an alpha of 0.5 but the cube must hold 1: a rendered sky does not pass its
    // alpha on, unlike the flat colour.
    for (int32_t face = 0; face < 6; ++face)
        ExpectFace(cube, face, ColorRGBAf(0, 1, 1, 1), 1e-3f);
    // A count of zero shows that the temporary target of each render went back to the pool.
    EXPECT_EQ(0u, GetRenderBufferManager().GetTextures().GetLentCount());
}

TEST_F(SkyboxProcessorGLESTest, FacesRunFromTheTopOfTheirViewAndFollowTheFaceRotations)
{
    // In linear space the half-float target holds the shader's values as they are.
    ColorSpaceScope linear(1);
    UseSkybox(DirectionSphere());
    dynamic_array<ColorRGBAf> cube(kMemTempAlloc);
    ASSERT_TRUE(ProcessSkybox(kEdge, &cube));
    for (int32_t face = 0; face < 6; ++face)
    {
        SCOPED_TRACE(face);
        // The rows are the right, up and back axes of the face's view.
        const CubeFaceRotation& r = GetCubeFaceRotation(face);
        // First, middle and last in both directions: nine texels that would expose a face that is
        // mirrored, turned or upside down.
        for (int32_t y : {0, kEdge / 2, kEdge - 1})
            for (int32_t x : {0, kEdge / 2, kEdge - 1})
            {
                // The texel's direction: ahead (minus back), right by x, up by the row from the top.
                const float u = (2.0f * float(x) + 1.0f) / float(kEdge) - 1.0f;
                // Texel centres are used: row 0 gives 1 - 1 / 8 = 0.875 near the top and row 7
                // gives -0.875. In u the sign is the other way round, from -0.875 at x = 0.
                const float v = 1.0f - (2.0f * float(y) + 1.0f) / float(kEdge);
                Vector3f direction;
                for (int c = 0; c < 3; ++c)
                    direction[c] = -r.rows[2][c] + u * r.rows[0][c] + v * r.rows[1][c];
                direction = Normalize(direction);
                const ColorRGBAf& texel = Texel(cube, face, x, y);
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(direction[c] * 0.5f + 0.5f, texel[c], 0.03f) << x << ", " << y << " channel " << c;
                EXPECT_EQ(1.0f, texel.a);
            }
    }
}

TEST_F(SkyboxProcessorGLESTest, WithoutHalfFloatTargetsTheSkyRendersIntoBytes)
{
    ColorSpaceScope gamma(0);
    GraphicsCaps& caps = GetGraphicsCaps();
    const uint32_t savedUsage = caps.formatUsage[kFormatRGBA16_SFloat];
    // Clears just the render bit, so other uses of the format stay as the device reported them.
    caps.formatUsage[kFormatRGBA16_SFloat] &= ~(1u << kUsageRender);
    UseSkybox(OnePass("vec4(1.0, 0.5, 0.0, 1.0)"));
    dynamic_array<ColorRGBAf> cube(kMemTempAlloc);
    const bool processed = ProcessSkybox(kEdge, &cube);
    // The caps are global, so they are restored before the assertion below, which would leave the
    // test on failure and pass the change on to later tests.
    caps.formatUsage[kFormatRGBA16_SFloat] = savedUsage;
    ASSERT_TRUE(processed);
    // A byte of 255 at intensity 1 with the gamma flag is 1.0 exactly; 0.5 was stored as 128.
    for (int32_t face = 0; face < 6; ++face)
        ExpectFace(cube, face, ColorRGBAf(1.0f, GammaToLinearSpace(128.0f / 255.0f), 0.0f, 1.0f), 1e-6f);

    // The intensity scales the gamma value before it turns linear.
    Settings().SetAmbientIntensity(0.5f);
    ASSERT_TRUE(ProcessSkybox(kEdge, &cube));
    // Red becomes 0.5 in gamma and then about 0.214 in linear; scaling after the conversion would
    // give 0.5 instead. Green goes from 128 / 255 to about 0.251 and then to about 0.051.
    ExpectFace(cube, 0, ColorRGBAf(GammaToLinearSpace(0.5f), GammaToLinearSpace(0.5f * 128.0f / 255.0f), 0, 1), 2e-3f);
}

TEST_F(SkyboxProcessorGLESTest, TheDeviceIsAsBeforeApartFromTheSkysLightVectors)
{
    ColorSpaceScope gamma(0);
    UseSkybox(SixPasses());
    GameObject& sunObject = NewTracked("sun");
    Light& sun = AddComponent<Light>(sunObject);
    sun.GetSharedLightData()->type = kLightDirectional;
    // The tilt gives the sun's direction a clear vertical part, sin 0.5 or about 0.48, which the
    // check on direction.y further down relies on.
    sunObject.GetTransformPtr()->SetRotation(EulerToQuaternion(Vector3f(0.5f, 0.0f, 0.0f)));

    // With a target of its own active, the test can tell a restored target from one simply reset
    // to null.
    RenderTexture* before = GetRenderBufferManager().GetTempBuffer(16, 16, 0, kFormatRGBA8_UNorm, 0, 1, 0);
    ASSERT_NE(nullptr, before);
    RenderTexture::SetActive(before);
    Matrix4x4f world, view, projection;
    // The three matrices differ from one another and from identity, so a reset or a mix-up between
    // them would be noticed.
    world.SetTranslate(Vector3f(1, 2, 3));
    view.SetTranslate(Vector3f(0, 0, -5));
    projection.SetOrtho(-1, 1, -1, 1, 0.5f, 20);
    m_Device->SetProjectionMatrix(projection);
    // Setting the view resets the world matrix: the world goes last.
    m_Device->SetViewMatrix(view);
    m_Device->SetWorldMatrix(world);
    m_Device->SetUserBackfaceMode(false);
    // Taken after the target is made active, so that it is the viewport the render has to bring
    // back.
    const RectInt viewport = m_Device->GetViewport();

    dynamic_array<ColorRGBAf> cube(kMemTempAlloc);
    ASSERT_TRUE(ProcessSkybox(kEdge, &cube));
    EXPECT_EQ(before, RenderTexture::GetActive(0));
    ExpectSameMatrix(world, m_Device->GetWorldMatrix());
    ExpectSameMatrix(view, m_Device->GetViewMatrix());
    ExpectSameMatrix(projection, m_Device->GetBuiltinParamValues().userProjection);
    EXPECT_FALSE(m_Device->GetUserBackfaceMode());
    EXPECT_EQ(viewport.width, m_Device->GetViewport().width);
    EXPECT_EQ(viewport.height, m_Device->GetViewport().height);
    // The sky was drawn with the direction towards the sun and no light colour.
    Vector3f direction;
    ASSERT_TRUE(GetSkyboxSunDirection(Settings(), direction));
    // These vectors are the exception to the restore: they still hold what the sky was drawn with,
    // so they can be read after the call. A w of 0 marks a direction rather than a position.
    const float* position = m_Device->GetBuiltinParamValues().vectors[kBuiltinVectorWorldSpaceLightPos0];
    EXPECT_NEAR(direction.x, position[0], 1e-6f);
    EXPECT_NEAR(direction.y, position[1], 1e-6f);
    EXPECT_NEAR(direction.z, position[2], 1e-6f);
    EXPECT_EQ(0.0f, position[3]);
    EXPECT_GT(std::fabs(direction.y), 0.1f);
    EXPECT_EQ(0.0f, m_Device->GetBuiltinParamValues().vectors[kBuiltinVectorMainLightColor][0]);
    // The target is deactivated before it goes back to the pool. After that nothing may be lent,
    // so a target kept by ProcessSkybox would show in the count.
    RenderTexture::SetActive(nullptr);
    GetRenderBufferManager().ReleaseTempBuffer(before);
    EXPECT_EQ(0u, GetRenderBufferManager().GetTextures().GetLentCount());

    // While the sun's transform has no hierarchy the sky is not rendered, and the output stays as it was.
    Transform& transform = *sunObject.GetTransformPtr();
    transform.ReleaseTreeBlock();
    // Three texels of 7 can't be mistaken for a result, which would have 384 texels and other
    // values. The size and the first texel together show that the output was not touched.
    dynamic_array<ColorRGBAf> untouched(3, ColorRGBAf(7, 7, 7, 7), kMemTempAlloc);
    LogCapture log;
    EXPECT_FALSE(ProcessSkybox(kEdge, &untouched));
    EXPECT_EQ(1, log.Count("Transform hierarchy isn't initialized yet, ProcessSkybox will not render the skybox."));
    EXPECT_EQ(3u, untouched.size());
    EXPECT_EQ(7.0f, untouched[0].r);
    EXPECT_FALSE(m_Device->GetUserBackfaceMode());
    EXPECT_EQ(nullptr, RenderTexture::GetActive(0));
    EXPECT_EQ(0u, GetRenderBufferManager().GetTextures().GetLentCount());
    // Builds the hierarchy again before the fixture takes the object down.
    transform.RebuildTransformHierarchy();
}

TEST_F(SkyboxProcessorGLESTest, AStandaloneCameraRenderPutsBackTheTargetVectorsWithoutACurrentCamera)
{
    Camera& camera = MakeCamera(Quaternionf::identity(), Camera::kSolidColor);
    // Half a viewport gives this camera target vectors of its own, different from the values set
    // below.
    camera.SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 0.5f));
    // A precondition of the test: with no current camera there is none to set the vectors up from
    // again, so they have to come back from the saved state.
    ASSERT_EQ(nullptr, GetRenderManager().GetCurrentCamera());
    BuiltinShaderParamValues& values = m_Device->GetBuiltinParamValues();
    int32_t screenParams = -1, projectionParams = -1;
    // Asserted because the index goes straight into the vector array below, where the initial -1
    // would be out of bounds.
    ASSERT_TRUE(FindBuiltinVectorParam("_ScreenParams", screenParams));
    ASSERT_TRUE(FindBuiltinVectorParam("_ProjectionParams", projectionParams));
    // Arbitrary values that the camera's render would not produce itself, so finding them
    // afterwards means they were put back.
    values.SetVector(screenParams, 11, 12, 13, 14);
    values.SetVector(projectionParams, 1, 21, 22, 23);
    const Matrix4x4f view = m_Device->GetViewMatrix();
    camera.StandaloneRenderDefault(0, nullptr, nullptr);
    EXPECT_EQ(11.0f, values.vectors[screenParams][0]);
    EXPECT_EQ(14.0f, values.vectors[screenParams][3]);
    EXPECT_EQ(21.0f, values.vectors[projectionParams][1]);
    ExpectSameMatrix(view, m_Device->GetViewMatrix());
    // The render must not leave its own camera behind as the current one.
    EXPECT_EQ(nullptr, GetRenderManager().GetCurrentCamera());
}
} // namespace
