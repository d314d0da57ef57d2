// Stereo cameras on Mesa with the test XR device: the targeted eyes drawn into their eye textures, straight
// or through the stack's per-eye intermediate, the eye matrices the draws get, and what the camera keeps.

#include "Modules/XR/IVRDeviceShim.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/CameraGLESTestSupport.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestXRDevice.h"

#include <array>
#include <memory>

namespace camerastereotest
{
using namespace cameraglestest;

// Black is what ClearEyes paints into the eye textures and cyan is the background MakeCamera gives
// its cameras, so the two tell an eye that was drawn from one that was not.
const Pixel kStereoBlack = {0, 0, 0, 255}, kStereoCyan = {0, 255, 255, 255};

// Fixture with a fake XR device whose two eye textures are 16 x 8, beside a base set up with 40 x
// 30, so a size shows where it came from. Tests set the device's public fields to choose its
// answers, run a camera or a stack, then check the device's call log and the eye pixels. The log
// and the fields persist between the cases of a test, which is why they are cleared or set again
// for each.
class CameraStereoGLESTest : public CameraGLESTest
{
protected:
    CameraStereoGLESTest() : CameraGLESTest(40, 30) {}
    void SetUp() override
    {
        // A fatal failure inside the base's SetUp returns from that function only; the macro stops
        // here too, before m_Mapper is used.
        ASSERT_NO_FATAL_FAILURE(CameraGLESTest::SetUp());
        m_Mapper->AddShader(*LoadPlayerDataShader("BlitCopy.shader"));
        m_XR = std::make_unique<TestXRDevice>(16, 8);
    }
    // The device has to outlive the cameras, since cameras report to it, for instance when their
    // target eye changes.
    void DestroyAfterGameObjects() override { m_XR.reset(); }
    Camera& MakeCamera(bool hdr, int32_t targetEye)
    {
        GameObject& go = NewTracked("eyes");
        go.GetTransformPtr()->SetPosition(Vector3f(1, 2, 3));
        Camera& camera = AddComponent<Camera>(go);
        camera.SetEnabled(false);
        camera.SetHDR(hdr);
        camera.SetClearFlags(Camera::kSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0, 1, 1, 1));
        // A bit mask: 1 is the left eye (index 0), 2 the right eye (index 1), 3 both, and 0 leaves
        // the camera mono.
        camera.SetTargetEye(targetEye);
        camera.SetEnabled(true);
        return camera;
    }
    void ClearEyes()
    {
        for (int32_t eye = 0; eye < 2; ++eye)
        {
            ASSERT_TRUE(RenderTexture::SetActive(m_XR->GetEyeTexture(eye)));
            m_Device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        }
        // Back to the back buffer, so that the render that follows does not start with an eye
        // texture active.
        RenderTexture::SetActive(nullptr);
    }
    Pixel ReadEye(int32_t eye, int32_t x, int32_t y) { return m_XR->EyePixel(eye, x, y); }

    std::unique_ptr<TestXRDevice> m_XR;
};

TEST_F(CameraStereoGLESTest, TheTargetEyeMaskPicksTheEyesAndEachDrawsIntoItsOwnEyeTexture)
{
    // Without HDR the stack renders straight into the eye textures; with it through its per-eye intermediate,
    // copied into the eye texture at the end of each eye.
    struct Case
    {
        int32_t targetEye;
        bool hdr;
        std::vector<int32_t> eyes;
        Pixel left, right;
    };
    // An eye outside the mask must keep its black: mask 2 begins eye 1 alone, so the left texture
    // stays black and the right one turns cyan, with HDR or without.
    const Case cases[] = {
        {1, false, {0}, kStereoCyan, kStereoBlack},   {2, false, {1}, kStereoBlack, kStereoCyan},
        {3, false, {0, 1}, kStereoCyan, kStereoCyan}, {3, true, {0, 1}, kStereoCyan, kStereoCyan},
        {2, true, {1}, kStereoBlack, kStereoCyan},
    };
    for (const Case& c : cases)
    {
        Camera& camera = MakeCamera(c.hdr, c.targetEye);
        EXPECT_TRUE(camera.IsStereoEnabled());
        ClearEyes();
        // Creating the camera may already have logged calls; the checks below are about the render
        // alone.
        m_XR->calls.clear();
        GetRenderManager().RenderCameras(0);
        // Out of the manager's list again, so that the next case renders its own camera and no
        // earlier one.
        camera.SetEnabled(false);
        EXPECT_EQ(c.eyes, m_XR->EyesBegun()) << c.targetEye << c.hdr;
        // Opposite corners of the 16 x 8 eye texture, which shows that the whole eye was covered.
        for (const std::array<int32_t, 2>& at : {std::array<int32_t, 2>{0, 0}, std::array<int32_t, 2>{15, 7}})
        {
            EXPECT_EQ(c.left, ReadEye(0, at[0], at[1])) << c.targetEye << c.hdr;
            EXPECT_EQ(c.right, ReadEye(1, at[0], at[1])) << c.targetEye << c.hdr;
        }
        // The stack's end hands its own target over (never for a resolve here), then outputs the eyes.
        ASSERT_GE(m_XR->calls.size(), 3u);
        // The closing calls are counted from the end, because the number of calls before them
        // depends on the eyes drawn. The assertion above keeps n - 3 from wrapping below zero.
        const size_t n = m_XR->calls.size();
        EXPECT_EQ("HandOver", m_XR->calls[n - 3].kind);
        EXPECT_EQ(0u, m_XR->calls[n - 3].mask);
        EXPECT_EQ("CheckCamera", m_XR->calls[n - 2].kind);
        EXPECT_EQ("Output", m_XR->calls[n - 1].kind);
        // The per-eye intermediates of the HDR cases must be back in the pool once the render is
        // over.
        EXPECT_EQ(0u, GetRenderBufferManager().GetTextures().GetLentCount());
    }
}

// Records the camera's matrices at each eye draw instead of drawing.
class RecordingEyeRender : public Camera::PerformEyeRenderFunction
{
public:
    void Render(Camera* camera, CullResults* results, uint32_t renderFlags) const override
    {
        // Copied at the moment of the draw: the camera has its own matrices back when RenderStereo
        // returns, so they could not be read afterwards.
        views.push_back(camera->GetWorldToCameraMatrix());
        projections.push_back(camera->GetProjectionMatrix());
        flags.push_back(renderFlags);
        culled.push_back(results != nullptr && results->culled);
    }
    // Mutable because the overridden Render is const and still has to record.
    mutable std::vector<Matrix4x4f> views, projections;
    mutable std::vector<uint32_t> flags;
    mutable std::vector<bool> culled;
};

bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-5f)
            return false;
    return true;
}

TEST_F(CameraStereoGLESTest, EachEyeDrawsWithTheDevicesMatricesAndTheCameraKeepsItsOwn)
{
    struct Case
    {
        int32_t renderingMode;
        bool forbidCombined;
        // The number of eye draws expected: two when the eyes are rendered one after the other,
        // one when a single instanced render covers both.
        size_t draws;
        uint32_t flag;
    };
    // One render per eye (combined culling or not), and both eyes in one instanced render.
    const Case cases[] = {{0, false, 2, 0}, {0, true, 2, 0}, {2, false, 1, Camera::kRenderFlagStereoInstancing}};
    for (const Case& c : cases)
    {
        Camera& camera = MakeCamera(false, 3);
        // An explicit aspect that is not the eye texture's (16 / 8 = 2), so a device value left
        // behind in the camera would be noticed.
        camera.SetAspect(2.5f);
        camera.SetFieldOfView(50.0f);
        m_XR->renderingMode = c.renderingMode;
        m_XR->forbidCombinedCulling = c.forbidCombined;
        // Held by value, to compare with the camera's matrices after the render has changed and
        // restored them.
        const Matrix4x4f view = camera.GetWorldToCameraMatrix(), projection = camera.GetProjectionMatrix();
        const int32_t mode = camera.GetProjectionMatrixMode();
        m_XR->calls.clear();
        RecordingEyeRender record;
        camera.RenderStereo(kCullFlagNeedsLighting, record);
        // An assertion, since the loop below indexes the recorded vectors up to the expected
        // count.
        ASSERT_EQ(c.draws, record.views.size()) << c.renderingMode;
        for (size_t i = 0; i < c.draws; ++i)
        {
            // In the instanced case the loop runs once, for index 0: the single draw sees the left
            // eye's matrices in the camera.
            EXPECT_TRUE(SameMatrix(m_XR->GetEyeViewMatrix(&camera, int32_t(i)), record.views[i])) << i;
            EXPECT_TRUE(SameMatrix(m_XR->GetEyeProjectionMatrix(&camera, int32_t(i)), record.projections[i])) << i;
            EXPECT_EQ(Camera::kRenderFlagSetRenderTarget | c.flag, record.flags[i]);
            EXPECT_TRUE(record.culled[i]);
        }
        // The eyes sit the separation apart along the camera's right axis.
        if (c.draws == 2)
        {
            // The inverse of a view matrix is the eye's camera-to-world matrix, and its position
            // is where the eye stands in the world. The distance between the two positions is the
            // separation.
            Matrix4x4f left, right;
            record.views[0].InvertFull(left);
            record.views[1].InvertFull(right);
            EXPECT_NEAR(m_XR->separation, Magnitude(right.GetPosition() - left.GetPosition()), 1e-4f);
        }
        // The device is asked about combined culling once per render, not once per eye. The count
        // also guarantees that the log is not empty for front() below.
        ASSERT_EQ(1, m_XR->Count("CombinedCulling"));
        // The log entry's eye field carries the answer here: 1 when combined culling was granted,
        // 0 when it was forbidden.
        EXPECT_EQ(c.forbidCombined ? 0 : 1, m_XR->calls.front().eye);
        EXPECT_EQ(2.5f, camera.GetAspect());
        // SetAspect made the aspect explicit, and the render must not turn it back into one that
        // follows the target.
        EXPECT_FALSE(camera.GetImplicitAspect());
        // The eye projections are set on the camera during the render; the mode must come back
        // too, or the camera would stay on an explicit matrix.
        EXPECT_EQ(mode, camera.GetProjectionMatrixMode());
        EXPECT_TRUE(SameMatrix(view, camera.GetWorldToCameraMatrix()));
        EXPECT_TRUE(SameMatrix(projection, camera.GetProjectionMatrix()));
        EXPECT_FALSE(camera.IsRenderingStereoEyes());
        camera.SetEnabled(false);
    }
    m_XR->renderingMode = 0;
    m_XR->forbidCombinedCulling = false;
}

// Replaces the device's answer for an eye's view. The result depends on the eye index alone, so
// the test can call it with a null first argument to get the expected matrix.
Matrix4x4f ShimEyeView(void*, Camera*, int32_t eye)
{
    Matrix4x4f view;
    // The x offsets have opposite signs, so mixing up the two eyes would fail the comparison.
    view.SetTranslate(Vector3f(eye == 0 ? 0.25f : -0.25f, -2.0f, -3.0f));
    return view;
}

TEST_F(CameraStereoGLESTest, OverTheXRShimTheEyesDrawWithTheOverridingViewAndTheDevicesOtherAnswers)
{
    Camera& camera = MakeCamera(false, 3);
    m_XR->forbidCombinedCulling = true;
    IVRDeviceShim& shim = GetIVRDeviceShim();
    // This one entry is overridden and the other operations still reach the device. Update follows
    // the change of the entry, and the shim counts as active after it.
    shim.SetEntry(VRDeviceShimEntryOfOperation(30), MakeVRDeviceShimEntry<30>(&ShimEyeView, nullptr));
    shim.Update();
    ASSERT_TRUE(shim.IsActive());
    m_XR->calls.clear();
    RecordingEyeRender record;
    camera.RenderStereo(kCullFlagNeedsLighting, record);
    ASSERT_EQ(2u, record.views.size());
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        EXPECT_TRUE(SameMatrix(ShimEyeView(nullptr, &camera, eye), record.views[size_t(eye)])) << eye;
        // The projection still comes from the device under the shim.
        EXPECT_TRUE(SameMatrix(m_XR->GetEyeProjectionMatrix(&camera, eye), record.projections[size_t(eye)])) << eye;
    }
    // Beginning an eye is not overridden, so the device underneath still sees both eyes, left
    // first.
    EXPECT_EQ((std::vector<int32_t>{0, 1}), m_XR->EyesBegun());
    // The shim is reached through a global accessor, so the entry is taken out before the test
    // ends. With none left, the shim goes inactive and GetIVRDevice returns the test device
    // itself.
    shim.ResetEntry(VRDeviceShimEntryOfOperation(30));
    shim.Update();
    EXPECT_FALSE(shim.IsActive());
    EXPECT_EQ(m_XR.get(), GetIVRDevice());
    m_XR->forbidCombinedCulling = false;
    camera.SetEnabled(false);
}

TEST_F(CameraStereoGLESTest, WithoutAnActiveDeviceOrATargetEyeTheCameraRendersMono)
{
    Camera& camera = MakeCamera(false, 3);
    m_XR->active = false;
    EXPECT_FALSE(camera.IsStereoEnabled());
    // Its eye matrices are the mono ones then.
    EXPECT_TRUE(SameMatrix(camera.GetWorldToCameraMatrix(), camera.GetStereoViewMatrix(0)));
    m_XR->active = true;
    EXPECT_TRUE(camera.IsStereoEnabled());
    // With the device active the left eye's view is offset from the camera's, so equality with the
    // mono matrix would mean the device was not asked.
    EXPECT_FALSE(SameMatrix(camera.GetWorldToCameraMatrix(), camera.GetStereoViewMatrix(0)));
    camera.SetTargetEye(0);
    EXPECT_FALSE(camera.IsStereoEnabled());
    // A camera with its own target texture renders mono while it does not draw its eyes.
    camera.SetTargetEye(3);
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    camera.SetTargetTexture(texture);
    EXPECT_FALSE(camera.IsStereoEnabled());
    // Detached before the texture is destroyed: destroying the target of an enabled camera logs a
    // message and changes the camera.
    camera.SetTargetTexture(nullptr);
    DestroyObjectHighLevel(texture);
    m_XR->calls.clear();
    // The eye mask is 3 again and the target texture is gone, so the inactive device is the one
    // thing that keeps this render mono.
    m_XR->active = false;
    RenderTexture::SetActive(nullptr);
    GetRenderManager().RenderCameras(0);
    EXPECT_TRUE(m_XR->EyesBegun().empty());
    // The mono render drew into the back buffer.
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(kStereoCyan, Read(1, 1));
    m_XR->active = true;
}
} // namespace camerastereotest

namespace camerastereotest
{
TEST_F(CameraStereoGLESTest, TheDeviceHearsOfTargetEyeChangesAndDrivesTheStereoCamerasView)
{
    Camera& camera = MakeCamera(false, 3);
    m_XR->calls.clear();
    struct Step
    {
        int32_t eye;
        std::vector<std::string> calls;
    };
    // The steps build on each other, starting from mask 3: setting 3 again tells the device
    // nothing, 3 to 0 removes the camera, 0 to 2 adds it, and 2 to 1 removes it and adds it again.
    const Step steps[] = {{3, {}}, {0, {"RemoveCamera"}}, {2, {"AddCamera"}}, {1, {"RemoveCamera", "AddCamera"}}};
    for (const Step& step : steps)
    {
        m_XR->calls.clear();
        camera.SetTargetEye(step.eye);
        std::vector<std::string> kinds;
        for (const TestXRDevice::Call& call : m_XR->calls)
            kinds.push_back(call.kind);
        EXPECT_EQ(step.calls, kinds) << step.eye;
    }
    // A stereo camera is as large as the eye textures.
    EXPECT_EQ(Vector2f(16, 8), camera.GetRenderTargetSize());
    // While the device drives the field of view a playing game camera's stays.
    m_XR->drivesFieldOfView = true;
    {
        LogCapture log;
        const float before = camera.GetFieldOfView();
        camera.SetFieldOfView(30.0f);
        // Compared exactly, because the refused call must leave the stored value alone rather than
        // round or clamp it.
        EXPECT_EQ(before, camera.GetFieldOfView());
        EXPECT_EQ(1, log.Count("Cannot set field of view on camera with name 'eyes' while VR is enabled."));
    }
    m_XR->drivesFieldOfView = false;
    // The refusal lasts only as long as the device drives the field of view; the same call now
    // takes effect.
    camera.SetFieldOfView(30.0f);
    EXPECT_EQ(30.0f, camera.GetFieldOfView());
    camera.SetEnabled(false);
}
} // namespace camerastereotest

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace camerastereotest
{
// Where a stack of one stereo camera renders: straight into the eye textures when nothing needs its own target,
// else into per-eye intermediates of the eye textures' size (times the viewport), multisampled ones the device
// resolves when the eye textures cannot resolve by themselves; the image effects end in the eye texture.
TEST_F(CameraStereoGLESTest, StereoStacksChooseTheirTargetAndEndAtTheDevice)
{
    QualitySettings* quality = CreateObjectFromCode<QualitySettings>();
    SetManagerInSlot(ManagerContext::kQualitySettings, quality);
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are shared with other tests, so both flags are kept here and written back after the
    // loop.
    const bool multiSample = caps.hasMultiSample, autoResolve = caps.hasMultiSampleAutoResolve;
    struct Case
    {
        bool hdr;
        Rectf viewport;
        bool eyeTextures;
        int32_t samples;
        CameraStackTargetType type;
        int32_t width, height;
        // The device takes the eyes' depth: the stack's own targets keep theirs sampleable.
        bool submitsDepth;
    };
    // The first case needs no target of its own. HDR, a partial viewport (0.5 * 16 = 8 wide) or
    // absent eye textures call for an intermediate, and 4 samples without automatic resolve for
    // one that the device resolves. The zero size in the case without eye textures is not checked.
    const Case cases[] = {
        {false, Rectf(0, 0, 1, 1), true, 1, kStackTargetStereoEye, 16, 8, false},
        {true, Rectf(0, 0, 1, 1), true, 1, kStackTargetStereoIntermediate, 16, 8, false},
        {true, Rectf(0, 0, 1, 1), true, 1, kStackTargetStereoIntermediate, 16, 8, true},
        {false, Rectf(0, 0, 0.5f, 1), true, 1, kStackTargetStereoIntermediate, 8, 8, false},
        {false, Rectf(0, 0, 1, 1), false, 1, kStackTargetStereoIntermediate, 0, 0, false},
        {false, Rectf(0, 0, 1, 1), true, 4, kStackTargetStereoResolve, 16, 8, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " hdr " << c.hdr);
        // Quality, caps and device answers are set before the stack begins, since that is when the
        // target type is chosen.
        quality->GetCurrent().antiAliasing = c.samples;
        caps.hasMultiSample = true;
        caps.hasMultiSampleAutoResolve = false;
        m_XR->eyeTexturesPresent = c.eyeTextures;
        m_XR->submitsDepth = c.submitsDepth;
        Camera& camera = MakeCamera(c.hdr, 3);
        camera.SetNormalizedViewportRect(c.viewport);
        dynamic_array<InstanceID> list(kMemTempAlloc);
        // The list is made by hand, so the stack holds this camera whatever the manager's lists
        // contain.
        list.push_back(camera.GetInstanceID());
        dynamic_array<CameraStack> stacks(kMemTempAlloc);
        BuildCameraStacks(list, stacks);
        ASSERT_EQ(1u, stacks.size());
        {
            // The state lives in its own block, so that it is gone before the camera is disabled
            // and the next case begins.
            CameraStackRenderingState state;
            state.BeginStack(stacks[0], true);
            state.SetCurrentCamera(&camera);
            EXPECT_EQ(c.type, state.GetTargetType());
            // The right eye, because a target that wrongly fell back to the first eye would go
            // unnoticed with index 0.
            state.SetEyeIndex(1);
            RenderTexture* target = state.GetCurrentTarget();
            if (c.type == kStackTargetStereoEye)
                EXPECT_EQ(m_XR->GetEyeTexture(1), target);
            else if (c.eyeTextures)
            {
                ASSERT_NE(nullptr, target);
                EXPECT_NE(m_XR->GetEyeTexture(1), target);
                EXPECT_EQ(c.width, target->GetWidth());
                EXPECT_EQ(c.height, target->GetHeight());
                EXPECT_EQ(c.samples, target->GetAntiAliasing());
                EXPECT_EQ(c.submitsDepth, (target->GetRenderTextureDesc().flags & kRenderTextureSampleableDepth) != 0);
                // The last camera's effects end in the eye texture, or, for the device to resolve, in the
                // intermediate; their source is the intermediate.
                EXPECT_EQ(c.type == kStackTargetStereoResolve ? target : m_XR->GetEyeTexture(1),
                          state.GetFinalTarget());
                EXPECT_EQ(target, state.GetIntermediateTarget());
            }
            // This one is the eye texture for all types, also where GetFinalTarget above gives the
            // intermediate for the device to resolve.
            EXPECT_EQ(m_XR->GetEyeTexture(1), state.GetLastEffectTarget());
            // Drops what was logged while the camera and the stack were set up, so that EndStereo
            // alone must account for exactly three calls.
            m_XR->calls.clear();
            state.EndStereo();
            ASSERT_EQ(3u, m_XR->calls.size());
            EXPECT_EQ("HandOver", m_XR->calls[0].kind);
            // Mask 1 tells the device that it still has to resolve the target; 0 says that nothing
            // is left to resolve.
            EXPECT_EQ(c.type == kStackTargetStereoResolve ? 1u : 0u, m_XR->calls[0].mask);
        }
        camera.SetEnabled(false);
    }
    caps.hasMultiSample = multiSample;
    caps.hasMultiSampleAutoResolve = autoResolve;
    m_XR->eyeTexturesPresent = true;
    m_XR->submitsDepth = false;
    // The slot is emptied before the settings are destroyed, so that it never holds a dead
    // pointer.
    SetManagerInSlot(ManagerContext::kQualitySettings, nullptr);
    DestroyObjectHighLevel(quality);
    EXPECT_EQ(0u, GetRenderBufferManager().GetTextures().GetLentCount());
}

TEST_F(CameraStereoGLESTest, StacksTellAnActiveDeviceWhetherTheirPathScalesTheEyeViewports)
{
    // Reads the log as it stands when called, so each use must clear the log first. The answers
    // are kept in order, which makes a repeated or absent answer visible too.
    const auto scaleAnswers = [this]() {
        std::vector<uint32_t> answers;
        for (const TestXRDevice::Call& call : m_XR->calls)
            if (call.kind == "ViewportScaleSupported")
                answers.push_back(call.mask);
        return answers;
    };
    struct Case
    {
        bool active;
        bool deferred;
        std::vector<uint32_t> answers;
    };
    // The expected answer is 1 for forward and 0 for deferred. An inactive device is not told
    // anything, hence the empty list.
    const Case cases[] = {{true, false, {1}}, {true, true, {0}}, {false, true, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "active " << c.active << " deferred " << c.deferred);
        m_XR->active = c.active;
        // A stack without cameras is enough here: what varies is its deferred flag.
        CameraStack stack;
        stack.deferred = c.deferred;
        m_XR->calls.clear();
        {
            CameraStackRenderingState state;
            state.BeginStack(stack, true);
        }
        EXPECT_EQ(c.answers, scaleAnswers());
    }
    // A camera rendered alone on the forward path allows it.
    m_XR->active = true;
    Camera& camera = MakeCamera(false, 3);
    camera.SetRenderingPath(1);
    m_XR->calls.clear();
    {
        CameraStackRenderingState state;
        // The other way to begin a state: the path comes from the camera rather than from a
        // stack's flag, so the camera is set to forward above.
        state.BeginSingleCamera(camera);
    }
    EXPECT_EQ(std::vector<uint32_t>{1}, scaleAnswers());
}

TEST_F(CameraStereoGLESTest, WithoutAnyHDRFormatTheTargetTakesTheEyeTextureFormat)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The whole struct is copied, because four entries of the usage table are cleared below;
    // assigning it back restores them together.
    const GraphicsCaps saved = caps;
    for (const uint32_t format : {48u, 74u, 75u, 78u})
        caps.formatUsage[format] = 0;
    m_XR->eyeColorFormat = kFormatRGBA8_SRGB;
    EXPECT_EQ(uint32_t(kFormatRGBA8_SRGB), Camera::GetDefaultHDRFormat(true, false, false));
    m_XR->eyeTexturesPresent = false;
    // Without eye textures there is no format to take over, so the fallback is the plain 8-bit
    // one.
    EXPECT_EQ(uint32_t(kFormatRGBA8_UNorm), Camera::GetDefaultHDRFormat(true, false, false));
    m_XR->eyeTexturesPresent = true;
    caps = saved;
}
} // namespace camerastereotest
