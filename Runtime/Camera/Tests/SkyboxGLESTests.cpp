// The skybox on Mesa: a camera with clear flags Skybox shows the face it looks at of a six-pass material, a
// material of another pass count as the sky sphere (its texture coordinate is the view direction), behind
// what was drawn before it; the camera's Skybox component wins over the render settings' skybox.

#include "Runtime/Camera/Tests/ProjectorSkyboxGLES.h"
#include "Tests/Support/TestXRDevice.h"

#include <cmath>
#include <memory>

namespace
{
using namespace projectorskyboxtest;

constexpr float kPi = 3.14159265f;

// Face colours in face order: +z, -z, +x, -x, +y, -y.
const std::vector<std::string> kFaceColors = {"vec4(1.0, 0.0, 0.0, 1.0)", "vec4(0.0, 1.0, 0.0, 1.0)",
                                              "vec4(0.0, 0.0, 1.0, 1.0)", "vec4(1.0, 1.0, 0.0, 1.0)",
                                              "vec4(1.0, 0.0, 1.0, 1.0)", "vec4(0.0, 1.0, 1.0, 1.0)"};
const Pixel kFacePixels[6] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                              {255, 255, 0, 255}, {255, 0, 255, 255}, {0, 255, 255, 255}};

class SkyboxGLESTest : public ProjectorSkyboxGLESTest
{
protected:
    Material* SixSided() { return New(PassShader("Test/SixSided", kFaceColors)); }
    Material* Sphere()
    {
        // The absolute direction as colour.
        m_Sources.Glsl("direction.glsl", SkyDirectionGlsl("vec4(abs(normalize(dir)), 1.0)"));
        return New(Load("shader Test/Sphere\nsubshader\npass\ncull 0\nztest 4\nzwrite 0\nvariant direction.glsl\n"));
    }
};

TEST_F(SkyboxGLESTest, ASixPassSkyboxShowsTheFaceTheCameraLooksAt)
{
    Material* sky = SixSided();
    Settings().SetSkyboxMaterial(sky);
    struct Case
    {
        Vector3f euler;
        int32_t face;
    };
    const Case cases[] = {
        {Vector3f(0, 0, 0), 0},           {Vector3f(0, kPi, 0), 1},         {Vector3f(0, 0.5f * kPi, 0), 2},
        {Vector3f(0, -0.5f * kPi, 0), 3}, {Vector3f(-0.5f * kPi, 0, 0), 4}, {Vector3f(0.5f * kPi, 0, 0), 5},
    };
    Camera& camera = MakeCamera(Quaternionf::identity());
    for (const Case& c : cases)
    {
        camera.GetGameObject().GetTransformPtr()->SetRotation(EulerToQuaternion(c.euler));
        m_Gles->ClearBackBuffer(ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
        RenderCameraSky(camera);
        EXPECT_EQ(kFacePixels[c.face], Read(32, 32)) << "face " << c.face;
        // Sixty degrees of view stay on the face straight ahead.
        EXPECT_EQ(kFacePixels[c.face], Read(2, 61)) << "face " << c.face;
    }
    // A camera that clears with its colour draws no sky.
    camera.SetClearFlags(Camera::kSolidColor);
    camera.GetGameObject().GetTransformPtr()->SetRotation(Quaternionf::identity());
    RenderCameraSky(camera);
    EXPECT_EQ((Pixel{0, 0, 0, 255}), Read(32, 32));
}

TEST_F(SkyboxGLESTest, TheSkyIsDrawnBehindWhatIsAlreadyThere)
{
    Settings().SetSkyboxMaterial(SixSided());
    Camera& camera = MakeCamera(Quaternionf::identity());
    Material* opaque = New(PassShader("Test/Opaque", {"vec4(1.0, 1.0, 1.0, 1.0)"}, "cull 0\nztest 4\nzwrite 1\n"));
    m_Gles->ClearBackBuffer(ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    camera.SetupRender(GetGlobalPassContext(), nullptr, Camera::kRenderFlagSetRenderTarget);
    camera.ClearWithSkybox(false);
    // A quad of 1 x 1 two units ahead, over the centre of the view.
    const int32_t channels = opaque->SetPass(0);
    ASSERT_GE(channels, 0);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(-0.5f, -0.5f, 2.0f));
    const Matrix4x4f before = m_Device->GetWorldMatrix();
    DrawUtil::DrawMesh(uint32_t(channels), QuadMesh(), world, -1, 0);
    EXPECT_TRUE(CompareApproximately(before, m_Device->GetWorldMatrix(), 0.0f));
    camera.RenderSkybox(GetGlobalPassContext());
    EXPECT_EQ((Pixel{255, 255, 255, 255}), Read(32, 32));
    EXPECT_EQ(kFacePixels[0], Read(2, 2));
}

// A stereo camera's sky sits just inside its far plane under the camera's own projection, in front of what
// lies beyond 0.57 x far straight ahead, unless the device has the sky use the per-eye far projection.
TEST_F(SkyboxGLESTest, AStereoSkyStaysInsideTheFarPlaneUnlessTheDeviceProjectsItFar)
{
    Settings().SetSkyboxMaterial(SixSided());
    Camera& camera = MakeCamera(Quaternionf::identity());
    camera.SetTargetEye(3);
    Material* opaque = New(PassShader("Test/FarOpaque", {"vec4(1.0, 1.0, 1.0, 1.0)"}, "cull 0\nztest 4\nzwrite 1\n"));
    struct Case
    {
        bool device;
        bool farProjection;
        Pixel centre;
    };
    const Case cases[] = {{true, false, kFacePixels[0]}, {true, true, {255, 255, 255, 255}},
                          {false, false, {255, 255, 255, 255}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "device " << c.device << " far " << c.farProjection);
        m_Gles->ClearBackBuffer(ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
        camera.SetupRender(GetGlobalPassContext(), nullptr, Camera::kRenderFlagSetRenderTarget);
        camera.ClearWithSkybox(false);
        // A white square over the centre of the view at 0.8 x far.
        const int32_t channels = opaque->SetPass(0);
        ASSERT_GE(channels, 0);
        const float distance = 0.8f * camera.GetFar(), side = 0.2f * distance;
        Matrix4x4f world;
        world.SetScale(Vector3f(side, side, 1.0f));
        world.Get(0, 3) = -0.5f * side;
        world.Get(1, 3) = -0.5f * side;
        world.Get(2, 3) = distance;
        DrawUtil::DrawMesh(uint32_t(channels), QuadMesh(), world, -1, 0);
        // The device comes for the sky only, so that the camera's own matrices and the back buffer stay set up.
        std::unique_ptr<TestXRDevice> xr = c.device ? std::make_unique<TestXRDevice>(16, 16) : nullptr;
        if (xr != nullptr)
            xr->skyboxStereoProjection = c.farProjection;
        ASSERT_EQ(c.device, camera.IsStereoEnabled());
        camera.RenderSkybox(GetGlobalPassContext());
        EXPECT_EQ(c.centre, Read(32, 32));
    }
}

TEST_F(SkyboxGLESTest, AnotherPassCountDrawsTheSkySphere)
{
    Settings().SetSkyboxMaterial(Sphere());
    Camera& camera = MakeCamera(Quaternionf::identity());
    struct Case
    {
        Vector3f euler;
        Pixel centre;
    };
    const Case cases[] = {{Vector3f(0, 0, 0), {0, 0, 255, 255}},
                          {Vector3f(0, 0.5f * kPi, 0), {255, 0, 0, 255}},
                          {Vector3f(-0.5f * kPi, 0, 0), {0, 255, 0, 255}}};
    for (const Case& c : cases)
    {
        camera.GetGameObject().GetTransformPtr()->SetRotation(EulerToQuaternion(c.euler));
        RenderCameraSky(camera);
        const Pixel centre = Read(32, 32);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(c.centre[size_t(i)], centre[size_t(i)], 6) << "component " << i;
    }
    // The sphere is closed: no pixel of the view keeps the clear colour, towards the horizon either.
    m_Gles->ClearBackBuffer(ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    camera.GetGameObject().GetTransformPtr()->SetRotation(EulerToQuaternion(Vector3f(-0.2f * kPi, 0.3f, 0)));
    camera.SetupRender(GetGlobalPassContext(), nullptr, Camera::kRenderFlagSetRenderTarget);
    camera.RenderSkybox(GetGlobalPassContext());
    std::vector<uint8_t> pixels = m_Gles->ReadBackBuffer();
    int grey = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        grey += pixels[i] == 128 && pixels[i + 1] == 128 && pixels[i + 2] == 128 ? 1 : 0;
    EXPECT_EQ(0, grey);
}

TEST_F(SkyboxGLESTest, TheCamerasSkyboxComponentWinsWhileEnabled)
{
    Material* sphere = Sphere();
    Settings().SetSkyboxMaterial(sphere);
    Camera& camera = MakeCamera(Quaternionf::identity());
    EXPECT_EQ(sphere, camera.GetSkyboxMaterial());
    Skybox& skybox = AddComponent<Skybox>(camera.GetGameObject());
    Material* sixSided = SixSided();
    skybox.SetMaterial(sixSided);
    EXPECT_EQ(sixSided, camera.GetSkyboxMaterial());
    RenderCameraSky(camera);
    EXPECT_EQ(kFacePixels[0], Read(32, 32));
    skybox.SetEnabled(false);
    EXPECT_EQ(sphere, camera.GetSkyboxMaterial());
    // No skybox anywhere: the Skybox clear falls back to the background colour.
    Settings().SetSkyboxMaterial(nullptr);
    EXPECT_EQ(nullptr, camera.GetSkyboxMaterial());
    m_Gles->ClearBackBuffer(ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    RenderCameraSky(camera);
    EXPECT_EQ((Pixel{0, 0, 0, 255}), Read(32, 32));
}

TEST(SkySphere, AnOctahedronSplitTwiceAndRefinedTowardsTheHorizon)
{
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    BuildSkySphereTriangles(positions);
    ASSERT_EQ(0u, positions.size() % 3);
    // More than the 128 triangles of the split: the refinement added some, none left the sphere.
    EXPECT_GT(positions.size() / 3, 128u);
    float area = 0.0f;
    for (size_t t = 0; t < positions.size(); t += 3)
    {
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(1.0f, Magnitude(positions[t + k]), 1e-5f);
        area += 0.5f * Magnitude(Cross(positions[t + 1] - positions[t], positions[t + 2] - positions[t]));
    }
    // Flat triangles fall a little short of the sphere's area, 4 pi.
    EXPECT_GT(area, 0.95f * 4.0f * kPi);
    EXPECT_LT(area, 4.0f * kPi);
}
} // namespace
