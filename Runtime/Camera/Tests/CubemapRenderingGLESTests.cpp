// Cube captures and cube utilities on Mesa: a camera between six coloured walls captures each wall on its
// face (into a cube render texture or a readable cube map, with face masks and supersampling), refusals of
// targets it cannot take, the camera left as it was, and the blend of two cubes.

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/Tests/ReflectionProbeGLES.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Support/LogCapture.h"

#include <cstring>

namespace
{
// Adds the camera, flat texture and cube map builders these tests share. Each returns a reference
// to a newly created object. The texture builders also enter it in the fixture's own lists, so a
// test that creates a cube map by hand has to add it to m_Objects itself.
class CubemapRenderingTest : public ReflectionProbeGLESTest
{
protected:
    // The camera is disabled, so the tests drive it by explicit calls. The near plane at 0.1 keeps
    // geometry as close as 0.5 units in view.
    Camera& MakeCaptureCamera(const Vector3f& position)
    {
        Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
        camera.GetGameObjectPtr()->GetTransformPtr()->SetPosition(position);
        camera.SetOrthographic(false);
        camera.SetNear(0.1f);
        camera.SetEnabled(false);
        return camera;
    }
    RenderTexture& New2D(int32_t size)
    {
        RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
        m_Textures.push_back(texture);
        texture->SetWidth(size);
        texture->SetHeight(size);
        return *texture;
    }
    Cubemap& NewCubemap(int32_t size, bool readable)
    {
        Cubemap* cubemap = CreateObjectFromCode<Cubemap>();
        m_Objects.push_back(cubemap);
        // EXPECT rather than ASSERT, because a gtest ASSERT returns void and cannot be used in a
        // function that returns a reference.
        EXPECT_TRUE(cubemap->InitCubemap(size, size, kFormatRGBA8_UNorm, 0, 1, nullptr));
        cubemap->SetIsReadable(readable);
        return *cubemap;
    }
};

TEST_F(CubemapRenderingTest, EachWallLandsOnItsFace)
{
    MakeWalls(Vector3f(0, 0, 0));
    Camera& camera = MakeCaptureCamera(Vector3f(0, 0, 0));
    GetRendererScene().ApplyPendingChanges();
    struct Case
    {
        uint32_t mask;
        int32_t supersampling;
    };
    // Mask 63 is binary 111111, all six faces. Mask 1 draws face 0 alone, and the last case
    // repeats the full set with supersampling 2.
    for (const Case& c : {Case{63, 1}, Case{1, 1}, Case{63, 2}})
    {
        // A new cube for each case, so no face can match thanks to what an earlier case drew.
        RenderTexture& cube = NewCube(16);
        for (int32_t face = 0; face < 6; ++face)
            FillFace(cube, face, ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
        ASSERT_TRUE(camera.RenderToCubemap(&cube, c.mask, c.supersampling));
        for (int32_t face = 0; face < 6; ++face)
        {
            const bool drawn = (c.mask & (1u << face)) != 0;
            // A render texture target has its contents discarded first: only drawn faces are compared.
            SCOPED_TRACE(testing::Message() << "mask " << c.mask << " x" << c.supersampling << " face " << face);
            if (drawn)
                ExpectNear(WallPixel(face), FaceCentre(cube, face));
        }
    }
    // A readable cube map takes the faces through read-back.
    Cubemap& cubemap = NewCubemap(16, true);
    // Mask 1 | 8 sets bits 0 and 3, so face 1 is not drawn below. Its pixels, read before the
    // capture, stand in for all four undrawn faces, which relies on the new cube map starting with
    // the same content on each of them.
    std::vector<ColorRGBA32> before(16 * 16);
    ASSERT_TRUE(cubemap.GetPixels(0, 0, 16, 16, 0, before.data(), 1));
    ASSERT_TRUE(camera.RenderToCubemap(&cubemap, 1 | 8, 2));
    for (int32_t face = 0; face < 6; ++face)
    {
        std::vector<ColorRGBA32> pixels(16 * 16);
        ASSERT_TRUE(cubemap.GetPixels(0, 0, 16, 16, 0, pixels.data(), face));
        SCOPED_TRACE(testing::Message() << "cube map face " << face);
        // Row 8, column 8 of a 16-wide face is index 8 * 16 + 8 = 136, the same texel that is read
        // from the earlier copy.
        const ColorRGBA32& centre = pixels[8 * 16 + 8];
        const Pixel expected = face == 0 || face == 3
                                   ? WallPixel(face)
                                   : Pixel{before[136].r, before[136].g, before[136].b, before[136].a};
        ExpectNear(expected, Pixel{centre.r, centre.g, centre.b, centre.a});
    }
}

// Each bad target has to return false and log its own message exactly once. The four cases are a
// cube map that is not readable, a render texture that is not a cube, a format that read-back
// cannot fill, and null.
TEST_F(CubemapRenderingTest, TargetsItCannotTakeAreRefused)
{
    Camera& camera = MakeCaptureCamera(Vector3f(0, 0, 0));
    // The expected messages quote this name, so the two must change together.
    camera.GetGameObjectPtr()->SetName("Capture");
    RenderTexture& flat = New2D(16);
    Cubemap& locked = NewCubemap(16, false);
    // Compressed faces cannot take read-back pixels.
    Cubemap* compressed = CreateObjectFromCode<Cubemap>();
    m_Objects.push_back(compressed);
    ASSERT_TRUE(compressed->InitCubemap(16, 16, kFormatRGB_DXT1_UNorm, 0, 1, nullptr));
    // Marked readable so that the refusal comes from the format and not from the readable check,
    // which the locked cube map covers.
    compressed->SetIsReadable(true);
    struct Case
    {
        Texture* target;
        const char* message;
    };
    const Case cases[] = {
        {&locked, "Unable to render to cubemap for camera with name 'Capture'. Make sure it's marked as 'Readable'."},
        {&flat, "Render texture must be a cubemap for camera with name 'Capture'"},
        {compressed, "Camera (Capture): Unsupported texture format for ReadPixels (RGB Compressed DXT1 UNorm, 10). Use "
                     "SystemInfo.IsFormatSupported(format, FormatUsage.ReadPixels) to check supported formats"},
        {nullptr, "A valid cubemap texture or render texture must be provided for camera with name 'Capture'."},
    };
    for (const Case& c : cases)
    {
        // A fresh capture for each target keeps the count of one from including messages of the
        // previous case.
        LogCapture log;
        EXPECT_FALSE(camera.RenderToCubemap(c.target, 63));
        EXPECT_EQ(1, log.Count(c.message)) << c.message;
    }
}

// Cube faces need a square 90 degree view turned six ways, so a capture has to override field of
// view, aspect, target and view matrix. The test gives the camera values that differ from those
// and expects them back exactly.
TEST_F(CubemapRenderingTest, TheCameraIsLeftAsItWas)
{
    MakeWalls(Vector3f(0, 0, 0));
    Camera& camera = MakeCaptureCamera(Vector3f(0, 0, 0));
    RenderTexture& own = New2D(32);
    camera.SetTargetTexture(&own);
    camera.SetFieldOfView(40.0f);
    // The 32 x 32 target would give an aspect of 1, so 1.5 can come from nothing but this explicit
    // setting. The implicit flag must stay off as well, or the value would later follow the target
    // again.
    camera.SetAspect(1.5f);
    // Held as a local copy, so the comparison at the end is against the matrix from before the
    // capture.
    const Matrix4x4f view = camera.GetWorldToCameraMatrix();
    RenderTexture& cube = NewCube(16);
    ASSERT_TRUE(camera.RenderToCubemap(&cube, 63));
    EXPECT_EQ(40.0f, camera.GetFieldOfView());
    EXPECT_EQ(1.5f, camera.GetAspect());
    EXPECT_FALSE(camera.GetImplicitAspect());
    EXPECT_EQ(&own, camera.GetTargetTexture());
    const Matrix4x4f after = camera.GetWorldToCameraMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(view.m_Data[i], after.m_Data[i]);
}

TEST_F(CubemapRenderingTest, BlendMixesTwoCubesOnEveryFace)
{
    RenderTexture& a = NewCube(16);
    RenderTexture& b = NewCube(16);
    RenderTexture& out = NewCube(16, true);
    for (int32_t face = 0; face < 6; ++face)
    {
        FillFace(a, face, ColorRGBAf(1, 0, 0, 1));
        FillFace(b, face, ColorRGBAf(0, 0, 1, 1));
    }
    // The factor is the weight of the second cube: red becomes 0.75 * 255 = 191.25, stored as 191,
    // and blue 0.25 * 255 = 63.75, stored as 64. Level 4 of a 16-texel cube is 16 >> 4 = 1 texel
    // wide.
    ASSERT_TRUE(CubemapBlend(&a, &b, &out, 0.25f));
    for (int32_t face = 0; face < 6; ++face)
        ExpectNear(Pixel{191, 0, 64, 255}, FaceCentre(out, face));
    // Every level is written, down to 1 texel.
    ExpectNear(Pixel{191, 0, 64, 255}, FaceCentre(out, 2, 4));
}

TEST_F(CubemapRenderingTest, NarrowCubesSampleNoLevelBelowTheTop)
{
    // Widths below 16 found no exponent and ended near -1.
    for (const int32_t width : {2, 4, 8})
        for (int32_t level = 1; (width >> level) >= 1; ++level)
            EXPECT_GE(ConvolveSamplingLevel(width, level, (width >> level) == 1), 0.0f) << width << " " << level;
    // 128 >> 7 = 1, so this is the last level, and it samples its own level number.
    EXPECT_EQ(7.0f, ConvolveSamplingLevel(128, 7, true));
    // 2 x 128 x (1/6)^1.9 = 8.507: between 2^3 and 2^4.
    EXPECT_NEAR(2.0f + (8.507f - 8.0f) / 8.0f, ConvolveSamplingLevel(128, 1, false), 0.01f);
}
} // namespace

namespace
{
// Searches loaded objects by name instead of asking a camera, so it also finds a texture that a
// camera has released but the pool still holds.
int32_t CountODSWorldTextures()
{
    dynamic_array<Object*> textures(kMemTempAlloc);
    FindObjectsOfType(TypeOf<RenderTexture>(), textures, true);
    return int32_t(std::count_if(textures.begin(), textures.end(),
                                 [](Object* texture)
                                 { return std::strcmp(texture->GetName(), "Camera ODSWorldTexture") == 0; }));
}

// One eye of a 360 capture draws the world-position texture as well; a plain capture does not. Without the
// shader the first update says so, once, and draws with the fallback.
TEST_F(CubemapRenderingTest, EyeCapturesDrawTheWorldPositionTexture)
{
    Material* opaque = Opaque(ColorRGBAf(1, 1, 1, 1));
    opaque->SetTag("RenderType", "Opaque");
    MakeQuad("Near", Vector3f(0, 0, 0.5f), {opaque}, 4.0f);
    Camera& camera = MakeCaptureCamera(Vector3f(0, 0, 0));
    GetRendererScene().ApplyPendingChanges();
    RenderTexture& cube = NewCube(16);
    {
        LogCapture log;
        // Bit 4 is the +Z face, the one that looks at the quad at z = 0.5.
        ASSERT_TRUE(camera.RenderToCubemap(&cube, 1u << 4, 1, Camera::kEyeMono));
        EXPECT_EQ(0, CountODSWorldTextures());
        ASSERT_TRUE(camera.RenderToCubemap(&cube, 1u << 4, 1, Camera::kEyeLeft));
        ASSERT_TRUE(camera.RenderToCubemap(&cube, 1u << 4, 1, Camera::kEyeRight));
        // Both eye captures run inside this log scope, yet the message may appear just once.
        EXPECT_EQ(1, log.Count("Unable to find ODSWorldTexture shader"));
        // Drawn, given back to the pool after each render, and the keyword is off again.
        EXPECT_EQ(1, CountODSWorldTextures());
        EXPECT_EQ(nullptr, camera.GetODSWorldTexture());
        EXPECT_FALSE(GetCameraRenderPassContext().m_Keywords.IsEnabled(kKeywordStereoCubemapRenderOn));
    }

    // The player data's shader: world x, y and z of the quad in red, green and blue (0.5 in blue).
    m_Mapper->AddShader(*LoadPlayerDataShader("Internal-ODSWorldTexture.shader"));
    Camera& other = MakeCaptureCamera(Vector3f(0, 0, 0));
    CullResults results;
    Camera::CullingRequest request;
    request.camera = &other;
    // The camera is disabled, so culling has to be forced.
    request.flags = kCullFlagForceEvenIfCameraIsNotActive;
    Camera::CullWithParameters(other, request, results, false);
    // Culling comes first, because it fills in the rendering path used here. The update below then
    // draws from the prepared results.
    results.PrepareForRendering(results.parameters.renderingPath);
    LogCapture log;
    other.UpdateODSWorldTexture(results);
    EXPECT_EQ(0, log.Count("Unable to find ODSWorldTexture shader"));
    RenderTexture* world = other.GetODSWorldTexture();
    ASSERT_NE(nullptr, world);
    // World positions can be negative or above 1, which an 8-bit normalised format could not hold.
    EXPECT_TRUE(IsFloatFormat(world->GetColorFormat()));
    // The screenshots below read from the active target, so the world texture has to be bound
    // first.
    ASSERT_TRUE(RenderTexture::SetActive(world));
    const int32_t w = world->GetWidth(), h = world->GetHeight();
    Pixel centre = {}, right = {}, left = {};
    ASSERT_TRUE(m_Device->CaptureScreenshot(RectInt(w / 2, h / 2, 1, 1), centre.data()));
    ASSERT_TRUE(m_Device->CaptureScreenshot(RectInt(w - 2, h / 2, 1, 1), right.data()));
    ASSERT_TRUE(m_Device->CaptureScreenshot(RectInt(1, h / 2, 1, 1), left.data()));
    // Blue is world z: 0.5 * 255 = 127.5, about 128.
    EXPECT_NEAR(128, centre[2], 2);
    // Pixel w / 2 lies half a texel right of the axis for an even width, so red may be slightly
    // above zero.
    EXPECT_NEAR(0, centre[0], 8);
    EXPECT_EQ(255, centre[3]);
    EXPECT_GT(right[0], 40);
    // World x is negative on the left, and the 8-bit read-back clamps it to exactly 0.
    EXPECT_EQ(0, left[0]);
    // The update was called directly, outside a full render, so the test hands the texture back
    // itself.
    other.ReleaseTemporaryTextures();
    EXPECT_EQ(nullptr, other.GetODSWorldTexture());
}
} // namespace
