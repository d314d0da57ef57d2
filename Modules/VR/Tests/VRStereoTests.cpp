// Stereo rendering on the VR device, on Mesa's OpenGL ES device with the test plug-in's "ZorvaTestHMD": the
// stereo mode and layout chosen, eye sizes and the render-scale fallback, the render viewport scale, the eye
// aspect, and the drawing helpers' rectangles and frustum sides.

#include "Modules/VR/Tests/VRBlitShaderScope.h"
#include "Modules/VR/Tests/VRTestSupport.h"
#include "Modules/VR/VRDevice.h"
#include "Modules/VR/VRDistortion.h"
#include "Modules/VR/VRDrawingHelpers.h"
#include "Modules/VR/VREyeTextureManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Graphics/Tests/RenderTextureTestSupport.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Tests/GraphicsHelperTestSupport.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Modules/ScreenCapture/CaptureScreenshot.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/XRTestPlugin/XRTestVRDevice.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

namespace
{
using xrtestplugin::GetTestHMDScript;

// Runs the VR device on the GLES render texture fixture, with the settings slot, analytics and
// audio filled in. Tests write the plug-in's script and the graphics caps first, then call
// Started().
class VRStereoTest : public RenderTextureGLESTest
{
protected:
    void SetUp() override
    {
        RenderTextureGLESTest::SetUp();
        xrtestplugin::ResetTestHMD();
        SetIAnalytics(&m_Analytics);
        SetIAudio(&m_Audio);
        m_Settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
        SetManagerInSlot(ManagerContext::kPlayerSettings, m_Settings);
        // The caps are global and many tests change them, so a copy is kept and TearDown writes it
        // back.
        m_Caps = GetGraphicsCaps();
        // The default is one separate texture per eye; tests of other layouts overwrite this
        // before they start the device.
        GetTestHMDScript().supportedLayouts = 1;
        GetTestHMDScript().eyeTextureSetCount = 1;
    }
    void TearDown() override
    {
        // The device shuts down first, while the settings, caps, analytics and audio it was
        // started with are still in place. Tests that already shut it down left the pointer null.
        if (m_Device != nullptr)
        {
            m_Device->Shutdown();
            m_Device.reset();
        }
        GetGraphicsCaps() = m_Caps;
        SetManagerInSlot(ManagerContext::kPlayerSettings, nullptr);
        DeleteObjectAndUnregister(m_Settings);
        SetIAudio(nullptr);
        SetIAnalytics(nullptr);
        xrtestplugin::ResetTestHMD();
        RenderTextureGLESTest::TearDown();
    }
    // The test device, initialised and rendering, from the script as it stands.
    VRDevice& Started()
    {
        const VRDeviceDefinition definition = xrtestplugin::MakeTestHMDDefinition();
        m_Device = std::make_unique<VRDevice>(&definition);
        // True says that initialisation went through, not that rendering works: when the eye
        // textures cannot be made, this still returns true and IsActive() is false.
        EXPECT_TRUE(m_Device->Initialize(true));
        return *m_Device;
    }

    std::unique_ptr<VRDevice> m_Device;
    PlayerSettings* m_Settings = nullptr;
    GraphicsCaps m_Caps;
    vrtest::RecordingAnalytics m_Analytics;
    vrtest::RecordingAudio m_Audio;
};

TEST_F(VRStereoTest, TheStereoPathChoosesTheModeAndTheLayout)
{
    struct Case
    {
        int32_t path;
        int32_t singlePassSupport;
        bool instancing;
        uint32_t flags;
        uint32_t supported;
        // 0 is multi-pass, 1 single-pass, 2 single-pass instancing and 3 multiview, as the
        // messages name them.
        int32_t mode;
        // 1 is separate, 2 double wide and 4 a texture array. Each row offers the plug-in's
        // support for just one layout, and that one is expected back.
        uint32_t layout;
        const char* message;
    };
    // Path 0 gives multi-pass even where more is supported. Path 1 takes its mode from the
    // single-pass support, 3 giving multiview and 1 single-pass. Path 2 needs instancing, and
    // without it the last row falls back to multi-pass.
    const Case cases[] = {
        {0, 3, true, 0, 1, 0, 1, "Created eye textures with a \"separate\" layout.  The \"multi-pass\" stereo mode"},
        {1, 3, false, 0, 1, 3, 1, "Created eye textures with a \"separate\" layout.  The \"multiview\" stereo mode"},
        {1, 3, false, kVREyeMultiview, 4, 3, 4,
         "Created eye textures with a \"texture array\" layout.  The \"multiview\" stereo mode"},
        {1, 1, false, 0, 2, 1, 2, "Created eye textures with a \"double wide\" layout.  The \"single-pass\" stereo"},
        {2, 0, true, 0, 4, 2, 4,
         "Created eye textures with a \"texture array\" layout.  The \"single-pass instancing\" stereo mode"},
        {2, 0, false, 0, 1, 0, 1, "Created eye textures with a \"separate\" layout.  The \"multi-pass\" stereo mode"},
    };
    for (const Case& c : cases)
    {
        const std::string label = std::string(c.message);
        m_Settings->m_StereoRenderingPath = c.path;
        GetGraphicsCaps().singlePassStereoSupport = c.singlePassSupport;
        GetGraphicsCaps().hasInstancedSinglePassStereo = c.instancing;
        GetTestHMDScript().eyeTextureFlags = c.flags;
        GetTestHMDScript().supportedLayouts = c.supported;
        // Capturing begins before the device starts, because the message is written during the
        // start.
        LogCapture log;
        VRDevice& device = Started();
        EXPECT_TRUE(device.IsActive()) << label;
        EXPECT_EQ(c.mode, device.GetStereoRenderingMode()) << label;
        EXPECT_EQ(c.layout, device.GetEyeTextureLayout()) << label;
        EXPECT_EQ(1, log.Count(c.message)) << label;
        ASSERT_NE(nullptr, device.GetEyeTextureManager()) << label;
        // Restarting with the same choice says nothing again.
        device.StopRendering();
        log.Clear();
        device.StartRendering();
        // Searches for the common beginning of the messages, so a message about a different layout
        // or mode would be caught as well.
        EXPECT_EQ(0, log.Count("Created eye textures")) << label;
        // Shut down inside the loop, so that the next case starts a fresh device from its own
        // script and caps.
        m_Device->Shutdown();
        m_Device.reset();
    }
}

TEST_F(VRStereoTest, AnEyeSizeOfZeroTakesHalfTheScreenAndIsWrittenIntoTheBlock)
{
    m_Screen.width = 2048;
    m_Screen.height = 1536;
    GetTestHMDScript().eyeTextureWidth = 0;
    GetTestHMDScript().eyeTextureHeight = 0;
    VRDevice& device = Started();
    ASSERT_TRUE(device.IsActive());
    // Only the width is halved, as the eyes share the screen side by side: 2048 / 2 = 1024, while
    // the height stays 1536.
    EXPECT_EQ(1024u, device.GetBlock().eyeTextureWidth);
    EXPECT_EQ(1536u, device.GetBlock().eyeTextureHeight);
    device.BeginFrame();
    RenderTexture* left = device.GetEyeTexture(0);
    ASSERT_NE(nullptr, left);
    EXPECT_EQ(1024, left->GetWidth());
    EXPECT_EQ(1536, left->GetHeight());
    // The fixture's default layout is separate, so the two eyes have different textures.
    EXPECT_NE(left, device.GetEyeTexture(1));
    EXPECT_EQ(1024, device.GetEyeTextureWidth());
}

TEST_F(VRStereoTest, TooLargeEyeTexturesHalveTheRenderScaleUntilTheyFitOrFailAtScaleOne)
{
    // Scale 4 on 512 x 512 eyes asks for 2048 x 2048 where 1024 fit: the scale is halved once.
    GetGraphicsCaps().maxTextureSize = 1024;
    GetGraphicsCaps().maxRenderTextureSize = 1024;
    // Scale 1 needs 512 and scale 2 needs 1024, both within the limit; scale 4 needs 2048 and does
    // not fit.
    GetTestHMDScript().eyeTextureWidth = 512;
    GetTestHMDScript().eyeTextureHeight = 512;
    {
        VRDevice& device = Started();
        ASSERT_TRUE(device.IsActive());
        device.BeginFrame();
        // While the textures exist a scale they cannot take is refused and the scale kept.
        LogCapture log;
        // The refusal happens in the setter itself: the scale reads 1 again straight away and one
        // message names both values.
        device.SetRenderScale(4.0f);
        EXPECT_FLOAT_EQ(1.0f, device.GetRenderScale());
        EXPECT_EQ(1, log.Count("The Requested Render Scale: 4.000000, is too large. Not enough memory to allocate Eye "
                               "Textures. VRSettings.renderScale reverted to 1.000000."));
        // Without textures the scale is taken, and the next start falls back from it.
        device.StopRendering();
        // With no textures to replace, the setter does not test the size. The value stays 4 until
        // the next start has to create textures.
        device.SetRenderScale(4.0f);
        EXPECT_FLOAT_EQ(4.0f, device.GetRenderScale());
        log.Clear();
        device.StartRendering();
        EXPECT_TRUE(device.IsActive());
        EXPECT_FLOAT_EQ(2.0f, device.GetRenderScale());
        // The width in the message covers both eyes, 2 x 512 x 4 = 4096, while the limit applies
        // to a single texture: at scale 2 each eye is 1024 wide and is accepted, although both
        // together are 2048.
        EXPECT_EQ(1, log.Count("Requested VR texture of dimensions (4096,2048) at render scale 4.00 exceeds max texture "
                               "size 1024 on one or both dimensions. Reducing render scale to 2.00 and retrying..."));
        EXPECT_EQ(0, log.Count("Failure creating VR textures"));
        device.BeginFrame();
        ASSERT_NE(nullptr, device.GetEyeTexture(0));
        EXPECT_EQ(1024, device.GetEyeTexture(0)->GetWidth());
        EXPECT_EQ(1024, device.GetEyeTextureWidth());
        // The first device has to go before the second start below, which needs the lower limit
        // and a render scale of 1 again.
        m_Device->Shutdown();
        m_Device.reset();
    }
    // At scale 1 nothing is retried: one error, and rendering stops.
    GetGraphicsCaps().maxRenderTextureSize = 256;
    LogCapture log;
    VRDevice& device = Started();
    EXPECT_FALSE(device.IsActive());
    // Again the width of both eyes, 2 x 512. Each eye needs 512 where 256 fit, and the scale is
    // not reduced below 1.
    EXPECT_EQ(1, log.Count("Failure creating VR textures of size (1024, 512) for requested render scale 1.00."));
    EXPECT_EQ(0, log.Count("Reducing render scale"));
}

TEST_F(VRStereoTest, QualityAntiAliasingReachesTheEyesExceptOnADeferredPath)
{
    QualitySettings* quality = CreateObjectFromCode<QualitySettings>(kDefaultAwakeFromLoad);
    GraphicsSettings* graphics = CreateObjectFromCode<GraphicsSettings>(kDefaultAwakeFromLoad);
    SetManagerInSlot(ManagerContext::kQualitySettings, quality);
    SetManagerInSlot(ManagerContext::kGraphicsSettings, graphics);
    quality->GetCurrent().antiAliasing = 4;
    // Switched on explicitly so that the result does not depend on what the machine's driver
    // reports.
    GetGraphicsCaps().hasMultiSample = true;
    for (const int32_t path : {1, 2, 3})
    {
        // Written before Started(), because the sample count is settled when the eye textures are
        // set up. Only path 1 keeps the 4 samples of the quality level; 2 and 3 end up with 1.
        graphics->GetTierSettings(GetGraphicsCaps().activeTier).renderingPath = path;
        VRDevice& device = Started();
        ASSERT_NE(nullptr, device.GetEyeTextureManager()) << path;
        EXPECT_EQ(path == 1 ? 4 : 1, device.GetEyeTextureManager()->GetAntiAliasing()) << path;
        m_Device->Shutdown();
        m_Device.reset();
    }
    // No device is running any more, since each pass of the loop shut its own down. Both slots are
    // emptied before the objects are deleted.
    SetManagerInSlot(ManagerContext::kQualitySettings, nullptr);
    SetManagerInSlot(ManagerContext::kGraphicsSettings, nullptr);
    DeleteObjectAndUnregister(graphics);
    DeleteObjectAndUnregister(quality);
}

TEST_F(VRStereoTest, TheRenderViewportScaleIsClampedAndOnlyChangedBetweenFrames)
{
    VRDevice& device = Started();
    // The range is 0 to 1: values outside are moved to the nearest end and not refused, so 1.5
    // becomes 1 and -1 becomes 0.
    device.SetRenderViewportScale(1.5f);
    EXPECT_FLOAT_EQ(1.0f, device.GetRenderViewportScale());
    device.SetRenderViewportScale(-1.0f);
    EXPECT_FLOAT_EQ(0.0f, device.GetRenderViewportScale());
    device.SetRenderViewportScale(0.5f);
    EXPECT_FLOAT_EQ(0.5f, device.GetRenderViewportScale());

    LogCapture log;
    // The scale is locked between BeginEyeRender and EndEyeRender. A change in between is dropped
    // with one message, not kept for later, so the value is still 0.5.
    device.BeginEyeRender(nullptr, 0, 0);
    EXPECT_TRUE(device.IsRenderingEye());
    device.SetRenderViewportScale(0.75f);
    EXPECT_FLOAT_EQ(0.5f, device.GetRenderViewportScale());
    EXPECT_EQ(1, log.Count("Cannot change renderViewportScale while cameras are rendering!"));
    device.EndEyeRender(nullptr, 0);
    EXPECT_FALSE(device.IsRenderingEye());
    device.EndFrame();

    // An unsupporting path puts the scale back to 1 and refuses changes.
    log.Clear();
    device.SetRenderViewportScaleSupported(false);
    EXPECT_FLOAT_EQ(1.0f, device.GetRenderViewportScale());
    device.SetRenderViewportScale(0.25f);
    EXPECT_FLOAT_EQ(1.0f, device.GetRenderViewportScale());
    // Two messages: one from withdrawing support while the scale was 0.5, one from the refused
    // 0.25.
    EXPECT_EQ(2, log.Count("RenderViewportScale is not supported on this rendering path"));

    // The occlusion mask scale has a lower bound of 1, so 0.5 becomes 1, while 1.25 is taken as it
    // is.
    device.SetOcclusionMaskScale(0.5f);
    EXPECT_FLOAT_EQ(1.0f, device.GetOcclusionMaskScale());
    device.SetOcclusionMaskScale(1.25f);
    EXPECT_FLOAT_EQ(1.25f, device.GetOcclusionMaskScale());
}

TEST_F(VRStereoTest, EyeViewportsAndTheAspectOfTheDoubleWideLayout)
{
    GetTestHMDScript().supportedLayouts = 2;
    GetTestHMDScript().eyeTextureWidth = 64;
    GetTestHMDScript().eyeTextureHeight = 32;
    // Path 1 with a single-pass support of 1 and only layout 2 on offer gives single-pass
    // rendering into one double-wide texture.
    m_Settings->m_StereoRenderingPath = 1;
    GetGraphicsCaps().singlePassStereoSupport = 1;
    VRDevice& device = Started();
    device.BeginFrame();
    ASSERT_EQ(int32_t(kVRLayoutDoubleWide), device.GetEyeTextureManager()->GetCurrentLayout());
    EXPECT_TRUE(device.UsesSharedEyeTexture());
    const Rectf full(0.0f, 0.0f, 1.0f, 1.0f);
    // Pass mode 0: each eye is half of the double-wide texture.
    EXPECT_FLOAT_EQ(0.5f * 64.0f / 32.0f, device.GetEyeAspectRatio(&full, 0, 0));
    // The third argument is the pass mode. In mode 0 an eye gets its own half, the right one from
    // 0.5 with a width of 0.5; in mode 1 the same call returns the whole texture, as both eyes are
    // drawn together.
    const Rectf right = device.ComputeEyeViewport(full, 1, 0, kVRLayoutDoubleWide);
    EXPECT_FLOAT_EQ(0.5f, right.x);
    EXPECT_FLOAT_EQ(0.5f, right.width);
    const Rectf both = device.ComputeEyeViewport(full, 1, 1, kVRLayoutDoubleWide);
    EXPECT_FLOAT_EQ(0.0f, both.x);
    EXPECT_FLOAT_EQ(1.0f, both.width);
    Rectf out;
    // The counterpart of the above: mode 0 has no separate per-eye viewport to give and returns
    // false, while mode 1 returns the eye's half in the last argument.
    EXPECT_FALSE(device.GetDoubleWideEyeViewport(1, 0, &full, &out));
    ASSERT_TRUE(device.GetDoubleWideEyeViewport(1, 1, &full, &out));
    EXPECT_FLOAT_EQ(0.5f, out.x);
    EXPECT_FLOAT_EQ(0.5f, out.width);
    EXPECT_TRUE(device.IsEyeViewportFull());
    // The render scale shrinks the viewport inside the eye's half, 0.5 x 0.5 = 0.25, but does not
    // count against the viewport being full.
    device.SetRenderViewportScale(0.5f);
    EXPECT_TRUE(device.IsEyeViewportFull());
    EXPECT_FLOAT_EQ(0.25f, device.ComputeEyeViewport(full, 1, 0, kVRLayoutDoubleWide).width);
}

TEST_F(VRStereoTest, CapturedEyesAndTheGameViewMirrorShowRedLeftAndBlueRight)
{
    // Stays alive for the whole test, because both the capture and the mirror draw with these
    // shaders.
    vrtest::BlitShaderScope shaders({"BlitCopy.shader", "Internal-VRDistortion.shader"});
    m_Screen.width = 64;
    m_Screen.height = 32;
    GetTestHMDScript().eyeTextureWidth = 16;
    GetTestHMDScript().eyeTextureHeight = 16;
    VRDevice& device = Started();
    // The capture function takes no device, so the one under test is made the current one here.
    SetIVRDevice(&device);
    device.BeginFrame();
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        RenderTexture::SetActive(device.GetEyeTexture(eye));
        GraphicsHelper::Clear(kGfxClearAll, eye == 0 ? ColorRGBAf(1, 0, 0, 1) : ColorRGBAf(0, 0, 1, 1), 1.0f, 0,
                              GetGlobalPassContext());
    }
    const rendertexturetest::Pixel red = {255, 0, 0, 255}, blue = {0, 0, 255, 255};
    // Screen capture in stereo mode 3 asks the device for both eyes side by side.
    ASSERT_TRUE(device.CanCaptureEyeTextures());
    Image* image = CaptureScreenImage(1, 3);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(64, image->GetWidth());
    EXPECT_EQ(32, image->GetHeight());
    // Row 16 is the middle of the image. With four bytes a pixel, the offsets pick pixel 4 in the
    // left half and pixel 60 in the right half.
    const uint8_t* left = image->GetRowPtr(16) + 4 * 4;
    const uint8_t* right = image->GetRowPtr(16) + 60 * 4;
    EXPECT_EQ(red, (rendertexturetest::Pixel{left[0], left[1], left[2], left[3]}));
    EXPECT_EQ(blue, (rendertexturetest::Pixel{right[0], right[1], right[2], right[3]}));
    ZORVA_DELETE(image, kMemImage);
    // The capture leaves no texture behind on the device.
    EXPECT_EQ(nullptr, device.GetCaptureTexture());

    // The game view mirror onto the 64 x 32 back buffer: mode 3 both eyes, mode 1 only the left one filling the
    // screen or, letterboxed, whole in its middle; mode 5 both through the headset's identity lens grids.
    const rendertexturetest::Pixel none = {0, 0, 0, 0};
    // The samples lie at x 4, 28 and 60. In mode 3 the eyes meet at 32, so 28 is still red; mode 2
    // shows the right eye alone. Letterboxed in mode 1, the square eye becomes 32 x 32 and covers
    // x 16 to 48, which leaves 4 and 60 empty. In mode 3 each half of the screen is square
    // already, so letterboxing changes nothing.
    const struct
    {
        int32_t mode;
        bool letterbox;
        rendertexturetest::Pixel left, middle, right;
    } modes[] = {{3, false, red, red, blue}, {1, false, red, red, red},  {2, false, blue, blue, blue},
                 {1, true, none, red, none}, {3, true, red, red, blue},  {5, false, red, red, blue}};
    for (const auto& c : modes)
    {
        const std::string label = std::to_string(c.mode) + (c.letterbox ? " letterboxed" : "");
        ASSERT_TRUE(device.SetMirrorBlitMode(c.mode));
        device.GetBlock().mirrorLetterbox = c.letterbox ? 1 : 0;
        RenderTexture::SetActive(nullptr);
        // Cleared to transparent black, which neither eye contains, so an area the mirror does not
        // draw can be told from one it does.
        Clear(0, 0, 0, 0);
        device.MirrorToGameView();
        RenderTexture::SetActive(nullptr);
        EXPECT_EQ(c.left, ReadPixel(4, 16)) << label;
        EXPECT_EQ(c.middle, ReadPixel(28, 16)) << label;
        EXPECT_EQ(c.right, ReadPixel(60, 16)) << label;
    }
    // The device is destroyed in TearDown, so it must not stay the current one.
    SetIVRDevice(nullptr);
}

// While the headset renders and gives its field of view, stereo game cameras take it in place of their own (and
// may be left at an eye's aspect); once it stops, every camera has its own field of view, its viewport's aspect and
// the projection they make again.
TEST_F(VRStereoTest, WhenTheHeadsetStopsEveryCameraHasItsOwnFieldOfViewAspectAndProjectionAgain)
{
    struct Case
    {
        const char* name;
        bool providesFieldOfView;
        int32_t targetEye;
        bool worldPlaying;
        bool replaced;
    };
    // The field of view is replaced only when the headset provides one, the camera targets an eye
    // and the world is playing. Each of the last three rows breaks one of these conditions.
    const Case cases[] = {
        {"both eyes of a game camera", true, 3, true, true}, {"the left eye only", true, 1, true, true},
        {"a camera of no eye", true, 0, true, false},         {"the world not playing", true, 3, false, false},
        {"a headset of no field of view", false, 3, true, false},
    };
    // The playing flag is global and is put back after the loop.
    const bool wasPlaying = IsWorldPlaying();
    // The perspective's vertical scale is the cotangent of half the field of view.
    const float own = 1.0f / std::tan(30.0f * 0.017453292f), headset = 1.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GetTestHMDScript().providesFieldOfView = c.providesFieldOfView;
        SetIsWorldPlaying(c.worldPlaying);
        GameObject& go = NewGameObject("Eyes");
        // Made before the device starts, with a field of view of its own that has to survive the
        // headset's whole run.
        Camera& camera = AddComponent<Camera>(go);
        camera.SetFieldOfView(60.0f);
        camera.SetTargetEye(c.targetEye);
        const float screenAspect = float(kScreenWidth) / float(kScreenHeight);
        ASSERT_FLOAT_EQ(screenAspect, camera.GetAspect());
        VRDevice& device = Started();
        SetIVRDevice(&device);
        ASSERT_TRUE(device.IsActive());
        // The headset's 90 degrees give cot(45) = 1, the camera's own 60 degrees give cot(30),
        // about 1.732.
        EXPECT_NEAR(c.replaced ? headset : own, camera.GetProjectionMatrix().Get(1, 1), 1e-5f);
        EXPECT_EQ(c.replaced ? 90.0f : 60.0f, camera.GetFieldOfView());
        // Left at the aspect of a 64 x 32 eye.
        camera.SetAspect(2.0f);

        // Stopping has to reset the aspect in every case, also for cameras whose field of view the
        // headset never replaced, because SetAspect(2) was applied to all of them.
        device.StopRendering();
        EXPECT_FALSE(device.IsActive());
        // Read before the field of view, whose reading would give it back itself.
        EXPECT_NEAR(own, camera.GetProjectionMatrix().Get(1, 1), 1e-5f);
        // The horizontal scale is the vertical one divided by the aspect, so a leftover aspect of
        // 2 would show here.
        EXPECT_NEAR(own / screenAspect, camera.GetProjectionMatrix().Get(0, 0), 1e-5f);
        EXPECT_FLOAT_EQ(screenAspect, camera.GetAspect());
        EXPECT_TRUE(camera.GetImplicitAspect());
        EXPECT_EQ(60.0f, camera.GetFieldOfView());
        SetIVRDevice(nullptr);
        m_Device->Shutdown();
        m_Device.reset();
        DestroyGameObject(go);
    }
    SetIsWorldPlaying(wasPlaying);
}

TEST_F(VRStereoTest, TheDistortionMirrorDrawsADoubleWideTextureThroughItsCombinedGrid)
{
    vrtest::BlitShaderScope shaders({"BlitCopy.shader", "Internal-VRDistortion.shader"});
    m_Screen.width = 64;
    m_Screen.height = 32;
    GetTestHMDScript().supportedLayouts = 2;
    GetTestHMDScript().eyeTextureWidth = 16;
    GetTestHMDScript().eyeTextureHeight = 16;
    // Set in the script, so the device starts in mirror mode 5 without a call to
    // SetMirrorBlitMode.
    GetTestHMDScript().mirrorBlitMode = 5;
    m_Settings->m_StereoRenderingPath = 1;
    GetGraphicsCaps().singlePassStereoSupport = 1;
    VRDevice& device = Started();
    SetIVRDevice(&device);
    device.BeginFrame();
    // Both eyes share this texture, which is why it is 2 x 16 = 32 wide.
    RenderTexture* both = device.GetEyeTexture(0);
    ASSERT_NE(nullptr, both);
    ASSERT_EQ(32, both->GetWidth());
    // Red in the left eye's half, blue in the right one's.
    RenderTexture::SetActive(both);
    // The whole texture turns blue first, then a clear limited by the viewport to the left 16
    // columns makes the left eye's half red.
    Clear(0, 0, 1, 1);
    GetGfxDevice().SetViewport(RectInt(0, 0, 16, 16));
    GraphicsHelper::Clear(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0, GetGlobalPassContext());
    RenderTexture::SetActive(nullptr);
    // Green occurs in neither eye, so any spot the distortion grid fails to cover would show up in
    // the pixels read below.
    Clear(0, 1, 0, 1);
    device.MirrorToGameView();
    RenderTexture::SetActive(nullptr);
    const rendertexturetest::Pixel red = {255, 0, 0, 255}, blue = {0, 0, 255, 255};
    EXPECT_EQ(red, ReadPixel(4, 16));
    // 28 and 36 lie on either side of the seam at x 32, so a grid that let one eye spill into the
    // other's half would be noticed.
    EXPECT_EQ(red, ReadPixel(28, 16));
    EXPECT_EQ(blue, ReadPixel(36, 16));
    EXPECT_EQ(blue, ReadPixel(60, 16));
    const VRDistortionResources& resources = device.GetEyeTextureManager()->GetDistortionResources();
    const Mesh* combined = resources.combinedMesh;
    ASSERT_NE(nullptr, combined);
    // One mesh holds the grids of both eyes, each with 40 x 40 = 1600 vertices.
    EXPECT_EQ(2u * 1600u, combined->GetVertexCount());
    SetIVRDevice(nullptr);
}

TEST_F(VRStereoTest, DistortionGridsAreTheHeadsetsAndBuiltOnceUnlessItReportsAChange)
{
    VRDevice& device = Started();
    VRDeviceBlock& block = device.GetBlock();
    // Columns and rows 0 ask for 40 x 40: 1600 vertices, (6 x 40 - 6) x 39 indices.
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    ASSERT_TRUE(VRDistortion::BuildDistortionMesh(block, 1, *mesh, false, 1.0f));
    EXPECT_EQ(1600u, mesh->GetVertexCount());
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    mesh->GetIndices(indices, 0);
    // 39 x 39 cells with two triangles each: 1521 x 6 = 9126.
    EXPECT_EQ(9126u, indices.size());
    // The plug-in's record holds the eye, the columns and the rows, with the 0 x 0 request already
    // replaced by 40 x 40.
    EXPECT_EQ((std::vector<std::array<int32_t, 3>>{{1, 40, 40}}), xrtestplugin::GetTestHMDRecord().distortionMeshes);
    // The right eye's grid lies in the right half of the screen and reads the whole texture.
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    mesh->GetVertices(vertices);
    EXPECT_FLOAT_EQ(0.5f, vertices[0].x);
    EXPECT_FLOAT_EQ(1.0f, vertices[1599].x);
    EXPECT_FLOAT_EQ(1.0f, vertices[1599].y);
    // A grid of one column has no cells: the plug-in is not asked and the mesh stays empty.
    block.distortionMeshColumns = 1;
    EXPECT_FALSE(VRDistortion::BuildDistortionMesh(block, 0, *mesh, false, 1.0f));
    // Still the single entry from the first build, which shows that the refusal came before the
    // plug-in was called.
    EXPECT_EQ(1u, xrtestplugin::GetTestHMDRecord().distortionMeshes.size());
    DeleteObjectAndUnregister(mesh);

    // Double wide, on a 3 x 2 grid: each eye's texture coordinates are halved, the right eye's shifted by a half.
    // Meshes are asked for again only when the headset's poll reports a change.
    struct Case
    {
        bool changedPoll;
        bool changed;
        size_t gridsAfterTwoPrepares;
    };
    // One prepare asks for two grids, one per eye. The second prepare reuses them, for a total of
    // 2, unless the headset has the poll and it reports a change, which makes 4.
    const Case cases[] = {{false, false, 2}, {true, false, 2}, {true, true, 4}};
    for (const Case& c : cases)
    {
        const std::string label = std::to_string(c.changedPoll) + std::to_string(c.changed);
        // The first pass ends the device started at the top of the test, so the block reference
        // taken from it must not be used from here on.
        m_Device->Shutdown();
        m_Device.reset();
        GetTestHMDScript().distortionChangedCallback = c.changedPoll;
        GetTestHMDScript().distortionChanged = c.changed;
        GetTestHMDScript().distortionColumns = 3;
        GetTestHMDScript().distortionRows = 2;
        const VRDeviceBlock& grid = Started().GetBlock();
        VRDistortionResources resources;
        // The comparison is made against the count at this point, so earlier entries in the record
        // do not matter.
        const size_t before = xrtestplugin::GetTestHMDRecord().distortionMeshes.size();
        VRDistortion::PrepareDoubleWide(resources, grid);
        VRDistortion::PrepareDoubleWide(resources, grid);
        EXPECT_EQ(before + c.gridsAfterTwoPrepares, xrtestplugin::GetTestHMDRecord().distortionMeshes.size())
            << label;
        for (int32_t eye = 0; eye < 2; ++eye)
        {
            const Mesh* eyeMesh = resources.eyeMeshes[eye];
            ASSERT_NE(nullptr, eyeMesh) << label;
            dynamic_array<float> uv(kMemTempAlloc);
            // Two floats per vertex and 3 x 2 = 6 vertices make 12 values. Index 0 is the first
            // vertex's u and index 4 is vertex 2's: 0 to 0.5 for the left eye, 0.5 to 1 for the
            // right.
            eyeMesh->GetUVs(0, uv, 2);
            ASSERT_EQ(12u, uv.size()) << label;
            // Vertex 2 is the grid's last column (u 1 in the plug-in's coordinates).
            EXPECT_FLOAT_EQ(eye == 0 ? 0.0f : 0.5f, uv[0]) << label;
            EXPECT_FLOAT_EQ(eye == 0 ? 0.5f : 1.0f, uv[4]) << label;
        }
        const Mesh* combined = resources.combinedMesh;
        ASSERT_NE(nullptr, combined) << label;
        // Both eyes' six vertices in one mesh.
        EXPECT_EQ(12u, combined->GetVertexCount()) << label;
        // The resources are a local of this pass, so they are released here, and the mesh
        // references must read as null afterwards.
        VRDistortion::ReleaseDistortionResources(resources);
        EXPECT_EQ(nullptr, static_cast<Mesh*>(resources.combinedMesh)) << label;
        EXPECT_EQ(nullptr, static_cast<Mesh*>(resources.eyeMeshes[0])) << label;
    }
}

TEST(VRDrawingHelpersTest, FitEyeRectsLetterboxesOrCropsAroundTheCentres)
{
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float leftHalf[4] = {0.0f, 0.0f, 0.5f, 1.0f};
    struct Case
    {
        float sourceWidth, sourceHeight;
        bool fit;
        float sourceMin[2], sourceMax[2], destinationMin[2], destinationMax[2];
    };
    // Destination: the left half of a 200 x 100 target, square.
    const Case cases[] = {
        {100, 100, true, {0, 0}, {1, 1}, {0, 0}, {0.5f, 1}},
        {100, 100, false, {0, 0}, {1, 1}, {0, 0}, {0.5f, 1}},
        // Twice as wide: fit halves the destination height, fill halves the source width.
        {200, 100, true, {0, 0}, {1, 1}, {0, 0.25f}, {0.5f, 0.75f}},
        {200, 100, false, {0.25f, 0}, {0.75f, 1}, {0, 0}, {0.5f, 1}},
        // Twice as tall: fit halves the destination width, fill halves the source height.
        {100, 200, true, {0, 0}, {1, 1}, {0.125f, 0}, {0.375f, 1}},
        {100, 200, false, {0, 0.25f}, {1, 0.75f}, {0, 0}, {0.5f, 1}},
    };
    for (const Case& c : cases)
    {
        const std::string label = std::to_string(c.sourceWidth) + "x" + std::to_string(c.sourceHeight) +
                                  (c.fit ? " fit" : " fill");
        const VREyeBlitRects r = FitEyeRects(c.sourceWidth, c.sourceHeight, whole, 200, 100, leftHalf, c.fit);
        EXPECT_FLOAT_EQ(c.sourceMin[0], r.sourceMin.x) << label;
        EXPECT_FLOAT_EQ(c.sourceMin[1], r.sourceMin.y) << label;
        EXPECT_FLOAT_EQ(c.sourceMax[0], r.sourceMax.x) << label;
        EXPECT_FLOAT_EQ(c.sourceMax[1], r.sourceMax.y) << label;
        EXPECT_FLOAT_EQ(c.destinationMin[0], r.destinationMin.x) << label;
        EXPECT_FLOAT_EQ(c.destinationMin[1], r.destinationMin.y) << label;
        EXPECT_FLOAT_EQ(c.destinationMax[0], r.destinationMax.x) << label;
        EXPECT_FLOAT_EQ(c.destinationMax[1], r.destinationMax.y) << label;
    }
}

TEST(VRDrawingHelpersTest, ScaleFrustumSidesNarrowsTheAnglesByTheFactor)
{
    float left = -1.0f, right = 1.0f, top = 0.5f, bottom = -2.0f;
    // The sides are changed in place, so a factor of 1 has to return exactly what went in, also
    // for an asymmetric frustum. The next call goes on from these values.
    ScaleFrustumSides(left, right, top, bottom, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(-1.0f, left);
    EXPECT_FLOAT_EQ(1.0f, right);
    EXPECT_FLOAT_EQ(0.5f, top);
    EXPECT_FLOAT_EQ(-2.0f, bottom);
    ScaleFrustumSides(left, right, top, bottom, 1.0f, 0.5f);
    // The angle is scaled, not the side: atan(1) is 45 degrees, half of it 22.5, and tan(22.5) =
    // 0.41421, where halving the side would give 0.5.
    EXPECT_NEAR(0.41421f, right, 1e-5f);
    EXPECT_NEAR(-0.41421f, left, 1e-5f);
    // At a near plane of 2 the same angle halves: a side of 2 becomes 2 tan(pi / 8).
    float l = -2.0f, r = 2.0f, t = 2.0f, b = -2.0f;
    // The side is divided by the near distance before the angle is taken and multiplied back
    // after: 2 / 2 = 1, then 2 x 0.41421 = 0.82843.
    ScaleFrustumSides(l, r, t, b, 2.0f, 0.5f);
    EXPECT_NEAR(0.82843f, r, 1e-5f);
}

TEST(VRDrawingHelpersTest, AZoomNarrowsTheProjectionAndOneLeavesItAlone)
{
    Matrix4x4f projection;
    projection.SetFrustum(-1.0f, 1.0f, -0.5f, 0.5f, 1.0f, 100.0f);
    // A zoom of 1 must leave all sixteen elements as they were, the depth terms included.
    const Matrix4x4f same = VRDevice::ApplyFieldOfViewZoom(projection, 1.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(projection.GetPtr()[i], same.GetPtr()[i]) << i;
    const Matrix4x4f zoomed = VRDevice::ApplyFieldOfViewZoom(projection, 2.0f);
    Matrix4x4f expected;
    // A zoom of 2 halves each half angle: the side goes from 1 to tan(22.5) = 0.41421 and the
    // vertical from 0.5 to about 0.23607. Near and far stay at 1 and 100.
    const float side = std::tan(std::atan(1.0f) * 0.5f);
    const float vertical = std::tan(std::atan(0.5f) * 0.5f);
    expected.SetFrustum(-side, side, -vertical, vertical, 1.0f, 100.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.GetPtr()[i], zoomed.GetPtr()[i], 1e-3f) << i;
}
} // namespace
