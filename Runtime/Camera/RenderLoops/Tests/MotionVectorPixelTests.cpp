// The motion-vector pass on Mesa: of two quads, the one moved right by a quarter unit between two frames writes
// its motion (an eighth of the view, a quarter in clip units) and the static one none; a camera asking for
// motion vectors without depth renders none; a stereo camera measures each eye against that eye's own views.

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/DeferredUtilities.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/RenderManager.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class MotionVectorPixelTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        SetBuiltinShader(kBuiltinShaderMotionVectors, LoadPlayerDataShader("Internal-MotionVectors.shader"));
    }
    void TearDown() override
    {
        ReleaseDeferredMaterials();
        RenderLoopGLESTest::TearDown();
    }
    Material* ShowMaterial()
    {
        Material* material = Material::CreateMaterial(
            TestShader("shader Test/Show Motion\ncommon ../../../../content/player/shaders/ZorvaCommon.glsl\n"
                       "subshader\ntag Queue Overlay\npass\nzwrite 0\nztest 8\ncull 0\nvariant ShowMotionVectors.glsl\n"),
            0);
        m_Objects.insert(m_Objects.begin(), material);
        return material;
    }
};

TEST_F(MotionVectorPixelTest, AMovedQuadWritesItsMotionAndAStaticOneNone)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    camera.SetDepthTextureMode(5);
    Material* lit = ColorMaterial("Lit-Diffuse.shader", ColorRGBAf(1, 1, 1, 1));
    MeshRenderer& moving = MakeQuad("Moving", Vector3f(-0.5f, 0.5f, 0), {lit}, 0.5f);
    MakeQuad("Static", Vector3f(0.5f, -0.5f, 0), {lit}, 0.5f);
    MakeQuad("Show", Vector3f(0, 0, -5), {ShowMaterial()}, 2.0f);
    Render(camera);
    GetRenderManager().UpdatePreviousViewProjectionMatrices();
    moving.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(-0.25f, 0.5f, 0));
    const std::vector<Pixel> pixels = Render(camera);

    // The moved quad now covers x 16..31 of the upper rows or lower ones, as the target's rows run.
    const Pixel& movedTop = At(pixels, 24, 48);
    const Pixel& movedBottom = At(pixels, 24, 16);
    const Pixel& moved = movedTop[0] > movedBottom[0] ? movedTop : movedBottom;
    EXPECT_NEAR(191, moved[0], 3) << "a quarter in clip units to the right";
    EXPECT_NEAR(128, moved[1], 2);
    for (int x : {48, 8})
        for (int y : {16, 48, 4})
        {
            EXPECT_NEAR(128, At(pixels, x, y)[0], 2) << x << ", " << y;
            EXPECT_NEAR(128, At(pixels, x, y)[1], 2) << x << ", " << y;
        }

    // Without depth asked for the pass does not run: the quad moves out of x 24, but the texture the global still
    // names keeps the last motion there.
    camera.SetDepthTextureMode(4);
    moving.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(-0.75f, 0.5f, 0));
    const std::vector<Pixel> none = Render(camera);
    EXPECT_EQ(moved[0], (movedTop[0] > movedBottom[0] ? At(none, 24, 48) : At(none, 24, 16))[0])
        << "the pass did not run";
}
} // namespace

#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"
#include "Runtime/GfxDevice/extensions/StereoSupportExt.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/TestXRDevice.h"

#include <cstring>

namespace
{
// Clip x / w of a world point under a view-projection.
float ClipX(const Matrix4x4f& m, const Vector3f& p)
{
    const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3);
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    return x / w;
}

bool SameMotionMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(a.GetPtr(), b.GetPtr(), sizeof(float) * 16) == 0;
}

// The matrices motion is measured between: with single-pass stereo both eyes' (each eye's own view, which sees a
// point ahead of the camera on its own side), kept per eye for the next frame and set as the stereo arrays;
// otherwise the camera's one pair, set as the mono matrices.
TEST_F(MotionVectorPixelTest, SinglePassStereoMeasuresEachEyeAndSetsTheStereoArrays)
{
    TestXRDevice xr(64, 64);
    xr.separation = 0.5f;
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    camera.SetOrthographic(false);
    const int32_t previous = GetPropertyID("_PreviousVP"), stereoPrevious = GetPropertyID("_StereoPreviousVP"),
                  stereoNonJittered = GetPropertyID("_StereoNonJitteredVP");
    struct Case
    {
        int32_t mode;
        int32_t targetEye;
        bool stereoArrays;
    };
    const Case cases[] = {{0, 0, false}, {1, 3, true}, {2, 3, true}};
    GfxDevice& device = GetGfxDevice();
    for (const Case& c : cases)
    {
        camera.SetTargetEye(c.targetEye);
        camera.ResetPreviousViewProjectionMatrix();
        device.SetSinglePassStereo(c.mode);
        MotionVectorRecord record;
        CaptureMotionMatrices(camera, record);
        device.SetSinglePassStereo(0);
        ASSERT_EQ(c.stereoArrays, record.singlePassStereo) << c.mode;
        ShaderPropertySheet sheet(kMemTempAlloc);
        SetMotionMatrices(sheet, record);
        if (!c.stereoArrays)
        {
            EXPECT_TRUE(SameMotionMatrix(camera.GetPreviousViewProjectionMatrix(Camera::kEyeMono),
                                         record.previousViewProjection));
            EXPECT_GE(sheet.FindPropertyOffset(previous, kShaderPropMatrix), 0);
            EXPECT_TRUE(sheet.GetMatrixArray(stereoPrevious).empty());
            continue;
        }
        // A point ahead on the camera's axis lies right of centre for the left eye, left of it for the right one.
        const Vector3f ahead = camera.GetGameObject().GetTransformPtr()->GetPosition() + Vector3f(0, 0, 5);
        EXPECT_GT(ClipX(record.stereoNonJitteredViewProjection[0], ahead), 0.01f) << c.mode;
        EXPECT_LT(ClipX(record.stereoNonJitteredViewProjection[1], ahead), -0.01f) << c.mode;
        for (int32_t eye = 0; eye < 2; ++eye)
            EXPECT_TRUE(SameMotionMatrix(camera.GetPreviousViewProjectionMatrix(eye),
                                         record.stereoPreviousViewProjection[eye]))
                << eye;
        ASSERT_EQ(2u, sheet.GetMatrixArray(stereoPrevious).size());
        ASSERT_EQ(2u, sheet.GetMatrixArray(stereoNonJittered).size());
        EXPECT_TRUE(SameMotionMatrix(record.stereoNonJitteredViewProjection[1],
                                     sheet.GetMatrixArray(stereoNonJittered)[1]));
        EXPECT_LT(sheet.FindPropertyOffset(previous, kShaderPropMatrix), 0);
        // Kept per eye: they are the previous ones after the frame steps.
        StoreMotionMatrices(camera, record);
        camera.UpdatePreviousViewProjectionMatrix();
        for (int32_t eye = 0; eye < 2; ++eye)
            EXPECT_TRUE(SameMotionMatrix(record.stereoNonJitteredViewProjection[eye],
                                         camera.GetPreviousViewProjectionMatrix(eye)))
                << eye;
    }
    camera.SetEnabled(false);
}
} // namespace

namespace
{
// A stereo camera drawing its eyes one after the other measures each eye against that eye's own previous view:
// over a still scene neither eye shows motion, though the eyes sit apart from the camera's centre view.
TEST_F(MotionVectorPixelTest, EachEyeOfAStereoCameraMeasuresAgainstItsOwnPreviousView)
{
    TestXRDevice xr(64, 64);
    xr.separation = 1.0f;
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    camera.SetOrthographic(false);
    camera.SetTargetEye(3);
    camera.SetDepthTextureMode(5);
    ASSERT_TRUE(camera.IsStereoEnabled());
    Material* lit = ColorMaterial("Lit-Diffuse.shader", ColorRGBAf(1, 1, 1, 1));
    MakeQuad("Static", Vector3f(0, 0, 0), {lit}, 3.0f);
    MakeQuad("Show", Vector3f(0, 0, -5), {ShowMaterial()}, 20.0f);
    for (int32_t frame = 0; frame < 2; ++frame)
    {
        GetRendererScene().ApplyPendingChanges();
        GetRenderManager().RenderCameras(0);
        GetRenderManager().UpdatePreviousViewProjectionMatrices();
    }
    EXPECT_EQ((std::vector<int32_t>{0, 1, 0, 1}), xr.EyesBegun());
    for (int32_t eye = 0; eye < 2; ++eye)
        for (int x : {8, 32, 56})
        {
            // The quad in the middle, the camera's own motion at the sides.
            const std::array<uint8_t, 4> pixel = xr.EyePixel(eye, x, 32);
            EXPECT_NEAR(128, pixel[0], 2) << "eye " << eye << " x " << x;
            EXPECT_NEAR(128, pixel[1], 2) << "eye " << eye << " x " << x;
        }
    RenderTexture::SetActive(nullptr);
    camera.SetEnabled(false);
}
} // namespace
