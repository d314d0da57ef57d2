// The bridge answering the VR device interface from a display's frame description: eye views, single-pass
// answers, culling, viewports, the default eye descriptor, the hints update and the compositor layers.

#include "Modules/XR/Stats/XRStats.h"
#include "Modules/XR/Subsystems/Display/Tests/XRDisplayTestSupport.h"
#include "Modules/XR/Subsystems/Display/VRDeviceToXRDisplay.h"
#include "Modules/XR/XRInputTracking.h"
#include "Modules/XR/XRInputTrackingFacade.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Transform/Transform.h"

#include <array>
#include <cmath>

namespace
{
using namespace xrdisplaytest;

// Each test writes a frame description into the script, runs a frame so that the display takes it
// up, and then questions the engine through the global VR device, not through the display. A test
// that loops over cases destroys its display at the end of each round, so the next round starts
// with one of its own.
class VRDeviceToXRDisplayTest : public XRDisplayGLESTest
{
protected:
    // A running display whose current frame is `frame`.
    XRDisplaySubsystem* Describing(const XRFrameDescription& frame)
    {
        // The description has to be in place before Display() starts the provider, because the
        // first describe call comes during the start. The frame that follows then already works
        // with it.
        m_Script.frame = frame;
        XRDisplaySubsystem* display = Display();
        // ASSERT macros cannot be used in a function that returns a value, so a null display is
        // passed back and each caller asserts on it.
        if (display != nullptr)
            Frame();
        return display;
    }
    // The global pointer is dereferenced unchecked, so tests call this only after asserting that a
    // display exists.
    static IVRDevice& Device() { return *GetIVRDevice(); }
    Camera& MakeCamera()
    {
        GameObject& go = NewTracked("eyes");
        return AddComponent<Camera>(go);
    }
};

TEST_F(VRDeviceToXRDisplayTest, ThePassLayoutDecidesTheEyeViewsSinglePassAndTheRenderingPath)
{
    struct Case
    {
        const char* name;
        // cullingOfSecond is the culling pass index given to render pass 1, and slice is the
        // texture array slice of pass 0's second view.
        int32_t passes, views, cullingOfSecond, slice;
        bool singlePass, perEyeCulling;
        // The expected path follows passes and slices, not culling: both two-pass rows expect 0,
        // one pass with both views in slice 0 expects 1, and one pass with its second view in
        // slice 1 expects 2.
        int32_t path;
        // The pass and view that eye 1 takes.
        int32_t eye1Pass, eye1View;
    };
    // The last two rows differ in the second pass's culling index alone. Sharing culling pass 0 is
    // enough to make the device report a shared eye texture, even with two render passes; a
    // separate culling pass turns that off and asks for culling per eye.
    const Case cases[] = {
        {"one pass of two views", 1, 2, 0, 0, true, false, 1, 0, 1},
        {"one pass of two views in array slices", 1, 2, 0, 1, true, false, 2, 0, 1},
        {"two passes of one view, two culling passes", 2, 1, 1, 0, false, true, 0, 1, 0},
        {"two passes of one view, one culling pass", 2, 1, 0, 0, true, false, 0, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        XRFrameDescription frame = {};
        frame.renderPassCount = c.passes;
        for (int32_t p = 0; p < c.passes; ++p)
            SetPass(frame, p, 0, p == 0 ? 0 : c.cullingOfSecond, c.views);
        frame.passes[0].views[1].textureArraySlice = c.slice;
        // Every view is told apart by its x.
        for (int32_t p = 0; p < 2; ++p)
            for (int32_t v = 0; v < 2; ++v)
                frame.passes[p].views[v].pose.position = Vector3f(float(p * 10 + v), 0, 0);
        XRDisplaySubsystem* display = Describing(frame);
        ASSERT_NE(nullptr, display);
        EXPECT_TRUE(Device().IsActive());
        EXPECT_EQ(c.singlePass, Device().UsesSharedEyeTexture());
        EXPECT_EQ(c.perEyeCulling, Device().NeedsCullingPerEye());
        EXPECT_EQ(c.path, Device().GetStereoRenderingPath());
        EXPECT_EQ(0.0f, Device().GetNodePosition(0).x);
        // In the one-pass rows eye 1 is the second view, 0 * 10 + 1 = 1. In the two-pass rows it
        // is the first view of pass 1, 1 * 10 + 0 = 10.
        EXPECT_EQ(float(c.eye1Pass * 10 + c.eye1View), Device().GetNodePosition(1).x);
        Manager().DestroySubsystem(display);
    }
}

TEST_F(VRDeviceToXRDisplayTest, AnEmptyViewportLeavesTheCameraAloneAndNodesAveragePositionsAndRotations)
{
    XRFrameDescription frame = {};
    frame.renderPassCount = 1;
    SetPass(frame, 0, 0, 0, 2);
    // Viewports are stored as x, y, width, height, so this makes the first view's viewport empty
    // by its width alone.
    frame.passes[0].views[0].viewport[2] = 0.0f;
    frame.passes[0].views[0].pose.position = Vector3f(-0.03f, 1.5f, 0.2f);
    frame.passes[0].views[1].pose.position = Vector3f(0.03f, 1.5f, 0.2f);
    // A quarter turn about y and its negation: the same rotation.
    frame.passes[0].views[0].pose.rotation = Quaternionf(0, 0.70710678f, 0, 0.70710678f);
    frame.passes[0].views[1].pose.rotation = Quaternionf(0, -0.70710678f, 0, -0.70710678f);
    // A half-size viewport for the second view.
    const float half[4] = {0.5f, 0.0f, 0.5f, 1.0f};
    std::memcpy(frame.passes[0].views[1].viewport, half, sizeof(half));
    ASSERT_NE(nullptr, Describing(frame));
    Camera& camera = MakeCamera();
    // An unusual rectangle, so that one left alone cannot be mistaken for one overwritten with the
    // full or the half viewport.
    camera.SetNormalizedViewportRect(Rectf(0.1f, 0.2f, 0.3f, 0.4f));
    Device().BeginEyeRender(&camera, 0, 0);
    EXPECT_EQ(Rectf(0.1f, 0.2f, 0.3f, 0.4f), camera.GetNormalizedViewportRect());
    // The device's own viewport query answers the full unit rectangle here, although the camera
    // kept its rectangle.
    EXPECT_EQ(Rectf(0, 0, 1, 1), Device().GetEyeViewport(false));
    // With one pass of two views, index 1 selects the second view, whose viewport is not empty and
    // therefore replaces the camera's rectangle.
    Device().BeginEyeRender(&camera, 1, 0);
    EXPECT_EQ(Rectf(0.5f, 0.0f, 0.5f, 1.0f), camera.GetNormalizedViewportRect());

    // Node 2 lies between the eyes: x is (-0.03 + 0.03) / 2 = 0, and y stays at the 1.5 both eyes
    // share.
    const Vector3f centre = Device().GetNodePosition(2);
    EXPECT_NEAR(0.0f, centre.x, 1e-6f);
    EXPECT_NEAR(1.5f, centre.y, 1e-6f);
    // Adding the two quaternions component by component would cancel to zero, 0.7071 - 0.7071 in
    // both y and w. The average has to bring them to the same sign first to keep the quarter turn.
    const Quaternionf rotation = Device().GetNodeRotation(2);
    // Absolute values are compared because a quaternion and its negation are equally right
    // answers.
    EXPECT_NEAR(0.70710678f, std::fabs(rotation.y), 1e-5f);
    EXPECT_NEAR(std::fabs(rotation.y), std::fabs(rotation.w), 1e-5f);
    // Nodes without an eye or centre pose answer the origin and the identity rotation.
    EXPECT_EQ(Vector3f(0, 0, 0), Device().GetNodePosition(3));
    EXPECT_EQ(Quaternionf::identity(), Device().GetNodeRotation(7));
}

TEST_F(VRDeviceToXRDisplayTest, ACullingIndexOutsideTheFourPassesGivesZeroMatricesAndNoSeparation)
{
    // Indices 5 and -1 lie outside the array of culling passes. Index 1 is the counterpart that
    // must work, even though the frame has only one render pass: culling passes are not limited by
    // the render pass count.
    for (int32_t index : {5, -1, 1})
    {
        SCOPED_TRACE(index);
        XRFrameDescription frame = {};
        frame.renderPassCount = 1;
        SetPass(frame, 0, 0, index, 1);
        // Culling pass 1 alone gets a pose, separation and projection, so numbers from it can
        // appear only when index 1 is really used.
        frame.cullingPasses[1].pose = Pose::Identity();
        frame.cullingPasses[1].pose.position = Vector3f(0, 0, 3);
        frame.cullingPasses[1].separation = 0.07f;
        // With kind 0 the projection data holds the tangents of the frustum's sides. A tangent of
        // 1 is 45 degrees, so these four span 90 degrees each way.
        frame.cullingPasses[1].projection.kind = 0;
        const float tangents[4] = {-1, 1, 1, -1};
        std::memcpy(frame.cullingPasses[1].projection.data, tangents, sizeof(tangents));
        XRDisplaySubsystem* display = Describing(frame);
        ASSERT_NE(nullptr, display);
        Camera& camera = MakeCamera();
        Matrix4x4f view, projection;
        // The outputs start as identity matrices and a separation of 9, so the zeros expected for
        // a bad index must have been written by the call and cannot be left over.
        view.SetIdentity();
        projection.SetIdentity();
        float separation = 9.0f;
        Device().GetStereoCullingMatrices(&camera, &view, &projection, &separation);
        if (index == 1)
        {
            EXPECT_FLOAT_EQ(0.07f, separation);
            // The camera sits at z = 3 looking down -z in view space.
            EXPECT_FLOAT_EQ(3.0f, view.Get(2, 3));
            // A perspective matrix has -1 here, which makes w the distance in front of the camera;
            // a zero or orthographic matrix would have 0.
            EXPECT_FLOAT_EQ(-1.0f, projection.Get(3, 2));
        }
        else
        {
            EXPECT_EQ(0.0f, separation);
            for (int i = 0; i < 16; ++i)
            {
                EXPECT_EQ(0.0f, view.GetPtr()[i]);
                EXPECT_EQ(0.0f, projection.GetPtr()[i]);
            }
        }
        Manager().DestroySubsystem(display);
    }
}

TEST_F(VRDeviceToXRDisplayTest, BeforeTheFirstTextureTheEyeDescriptorIsTheDefault256Square)
{
    XRFrameDescription frame = {};
    frame.renderPassCount = 2;
    // No texture was requested from the display, so the ids 77 and 78 lead to no texture for
    // either pass.
    SetPass(frame, 0, 77, 0, 1);
    SetPass(frame, 1, 78, 1, 1);
    ASSERT_NE(nullptr, Describing(frame));
    EXPECT_FALSE(Device().HasEyeTextures());
    EXPECT_EQ(nullptr, Device().GetEyeTexture(0));
    // An index beyond the frame's passes answers null just like a pass whose texture does not
    // exist.
    EXPECT_EQ(nullptr, Device().GetEyeTexture(4));
    EXPECT_EQ(0, Device().GetEyeTextureWidth());
    // Width and aspect ratio are plain zeros without a texture; dividing 0 by 0 would have given
    // NaN.
    EXPECT_EQ(0.0f, Device().GetEyeAspectRatio(nullptr, 0, 0));
    const RenderTextureDesc desc = Device().GetEyeTextureDescriptor();
    // The copy below is sized by the descriptor, so this array must be at least as large: eleven
    // 32-bit words, of which the first two are the width and height of 256. A field added to the
    // descriptor needs another word here.
    std::array<int32_t, 11> words;
    std::memcpy(words.data(), &desc, sizeof(desc));
    EXPECT_EQ((std::array<int32_t, 11>{256, 256, 1, 1, 8, 2, 2, 2, 0, 0x82, 0}), words);
}

// The display brings no splash image of its own: it shows the splash only where the player asks for one, as a
// built-in headset does, so a player with the engine's splash off starts straight into its first scene.
TEST_F(VRDeviceToXRDisplayTest, TheDisplayShowsTheSplashOnlyWithTheEnginesSplashOnOrAHeadsetImage)
{
    // A description with no render passes will do, since the splash answer depends on the player
    // settings.
    ASSERT_NE(nullptr, Describing(XRFrameDescription{}));
    // The settings slot is global, so its former occupant is kept to be put back at the end.
    Object* previous = GetManagerPtrFromContext(ManagerContext::kPlayerSettings);
    PlayerSettings* settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
    SetManagerInSlot(ManagerContext::kPlayerSettings, settings);
    Texture2D* image = CreateObjectFromCode<Texture2D>();
    image->InitTexture(8, 8, 4, 0);
    struct Case
    {
        bool engineSplash;
        bool image;
        bool shows;
    };
    // The splash shows when either source is present; only the row with both off expects none.
    const Case cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    for (const Case& c : cases)
    {
        settings->m_ShowZorvaSplashScreen = c.engineSplash;
        // Instance ID 0 refers to no object, which stands for a player without a headset image.
        settings->m_VirtualRealitySplashScreen = c.image ? PPtr<Object>(image) : PPtr<Object>::FromInstanceID(0);
        EXPECT_EQ(c.shows, Device().HasSplashScreen()) << c.engineSplash << c.image;
    }
    DestroyObjectHighLevel(image);
    // The slot is restored before the settings object is deleted, so it never points at a deleted
    // manager.
    SetManagerInSlot(ManagerContext::kPlayerSettings, previous);
    DeleteObjectAndUnregister(settings);
}

TEST_F(VRDeviceToXRDisplayTest, AViewportScaleReachesTheHintsWithItsChangeFlagAfterAFrame)
{
    XRFrameDescription frame = {};
    frame.renderPassCount = 1;
    SetPass(frame, 0, 0, 0, 1);
    XRDisplaySubsystem* display = Describing(frame);
    ASSERT_NE(nullptr, display);
    EXPECT_EQ(1.0f, Device().GetRenderViewportScale());
    Device().SetRenderViewportScale(0.5f);
    // The new scale is not checked until a frame has run, as that is when it is carried into the
    // hints.
    Frame();
    const XRFrameHints& hints = display->GetMainHints();
    EXPECT_NE(0u, hints.changeFlags & kXRHintViewportChanged);
    // The viewport scale and the render scale have separate change flags, and setting one must not
    // raise the other.
    EXPECT_EQ(0u, hints.changeFlags & kXRHintRenderScaleChanged);
    // The scale becomes a rectangle anchored at the origin: 0.5 gives x 0, y 0, width 0.5 and
    // height 0.5.
    EXPECT_EQ((std::array<float, 4>{0, 0, 0.5f, 0.5f}),
              (std::array<float, 4>{hints.viewport[0], hints.viewport[1], hints.viewport[2], hints.viewport[3]}));
    // The flag lasts for one frame. A second frame without a new scale clears it, so a provider
    // does not take the same viewport for a change again.
    Frame();
    EXPECT_EQ(0u, display->GetMainHints().changeFlags & kXRHintViewportChanged) << "unchanged since";
    Device().SetRenderViewportScale(1.0f);
}

TEST_F(VRDeviceToXRDisplayTest, CompositorLayersBeyondSixteenAreNotWritten)
{
    XRFrameDescription frame = {};
    frame.renderPassCount = 1;
    SetPass(frame, 0, 0, 0, 1);
    XRDisplaySubsystem* display = Describing(frame);
    ASSERT_NE(nullptr, display);
    int32_t limits[2] = {0, 0};
    Device().GetCompositorLayerLimits(limits);
    EXPECT_EQ(16, limits[0]);

    CompositorLayerRegistration requests[20] = {};
    // Each request has its own size, so slot 15 must hold 100 + 15 = 115 by 50 + 15 = 65. Requests
    // 1 and 2 carry formats 4 and 20 to check the mapping to the display's colour formats; the
    // others carry 0.
    for (int i = 0; i < 20; ++i)
        requests[i] = {100 + i, 50 + i, 0, i == 1 ? 4 : i == 2 ? 20 : 0};
    // The registration still answers 1 although four of the twenty requests do not fit.
    EXPECT_EQ(1, Device().RegisterCompositorLayers(requests, 20));
    XRFrameHints& hints = display->GetMainHints();
    EXPECT_EQ(16, hints.layerCount);
    EXPECT_EQ(16, hints.layerDescriptionCount);
    EXPECT_NE(0u, hints.changeFlags & kXRHintLayersRegistered);
    EXPECT_EQ(115, hints.layerDescriptions[15].width);
    EXPECT_EQ(65, hints.layerDescriptions[15].height);
    // The requested formats are translated, not copied: 4 becomes 2, 20 becomes 1 and 0 stays 0.
    EXPECT_EQ(2, hints.layerDescriptions[1].colorFormat);
    EXPECT_EQ(1, hints.layerDescriptions[2].colorFormat);
    EXPECT_EQ(0, hints.layerDescriptions[3].colorFormat);

    // The record is built from raw bytes to pin down its layout: 40 data bytes from offset 8, a
    // flag at 48 and a value at 52. The alignment is needed for the cast to the record type.
    alignas(CompositorLayerUpdate) uint8_t update[sizeof(CompositorLayerUpdate)] = {};
    for (int i = 0; i < 40; ++i)
        update[8 + i] = uint8_t(i + 1);
    // Any nonzero flag is meant to arrive as 1; the 3 would show if the byte were copied as it is.
    update[48] = 3;
    update[52] = 9;
    const auto* record = reinterpret_cast<const CompositorLayerUpdate*>(update);
    // Comparing the whole structure catches a stray write anywhere in the hints, not just in the
    // layer slots.
    const XRFrameHints before = hints;
    for (int32_t index : {16, -1, 100})
        Device().UpdateCompositorLayer(index, record);
    EXPECT_EQ(0, std::memcmp(&before, &hints, sizeof(hints))) << "indices outside 0..15 change nothing";
    // Slot 15 is the last valid one. The hints are held by reference, so the update is visible at
    // once, without another frame.
    Device().UpdateCompositorLayer(15, record);
    EXPECT_EQ(1, hints.layerUpdates[15].data[0]);
    EXPECT_EQ(40, hints.layerUpdates[15].data[39]);
    EXPECT_EQ(1, hints.layerUpdates[15].flag);
    EXPECT_EQ(9, hints.layerUpdates[15].value);
    EXPECT_EQ(nullptr, Device().GetCompositorLayerTexture(16));
    EXPECT_EQ(nullptr, Device().GetCompositorLayerTexture(-1));
}

// A tracked centre eye a metre up, turned a quarter about y.
class CentreEye : public IXRInputBackupTrackingProvider
{
public:
    // The node argument is ignored, so the same pose is given for whichever node is asked.
    Vector3f GetLocalPosition(int32_t) override { return Vector3f(0, 1, 0); }
    Quaternionf GetLocalRotation(int32_t) override { return Quaternionf(0, 0.70710678f, 0, 0.70710678f); }
};

TEST_F(VRDeviceToXRDisplayTest, EyePosesAreRelativeToTheTrackedCentreEyeAndCarriedThroughTheCamerasParents)
{
    XRFrameDescription frame = {};
    frame.renderPassCount = 2;
    SetPass(frame, 0, 0, 0, 1);
    SetPass(frame, 1, 0, 1, 1);
    frame.passes[0].views[0].pose.position = Vector3f(0, 0, 1);
    ASSERT_NE(nullptr, Describing(frame));
    CentreEye centre;
    // The facade is a singleton that is handed the address of a local object. It is cleared right
    // after the view matrix is taken and before the next assertion, which could otherwise leave
    // the test with the pointer still set.
    XRInputTrackingFacade::Get().SetBackupProvider(&centre);
    // Made before its parent, so that it is destroyed first.
    Camera& camera = MakeCamera();
    GameObject& rig = NewTracked("rig");
    rig.GetTransformPtr()->SetPosition(Vector3f(10, 0, 0));
    camera.GetGameObjectPtr()->GetTransformPtr()->SetParent(rig.GetTransformPtr());
    // The centre eye's quarter turn takes the eye offset (0, 0, 1) to (1, 0, 0). Adding the centre
    // eye's position (0, 1, 0) gives (1, 1, 0), and the rig's (10, 0, 0) gives (11, 1, 0).
    const Matrix4x4f view = Device().GetEyeViewMatrix(&camera, 0);
    XRInputTrackingFacade::Get().ClearBackupProvider(&centre);
    // The eye one metre ahead of the centre eye, turned to +x: at (11, 1, 0) in the world.
    Matrix4x4f cameraToWorld;
    // The view matrix goes from world to camera, so the eye's world position is read from the last
    // column of its inverse.
    ASSERT_TRUE(view.InvertFull(cameraToWorld));
    EXPECT_NEAR(11.0f, cameraToWorld.Get(0, 3), 1e-5f);
    EXPECT_NEAR(1.0f, cameraToWorld.Get(1, 3), 1e-5f);
    EXPECT_NEAR(0.0f, cameraToWorld.Get(2, 3), 1e-5f);
}
} // namespace

namespace
{
TEST_F(VRDeviceToXRDisplayTest, FrameStatisticsComeFromTheDisplaysStoreAndMissingCountsReadZero)
{
    XRFrameDescription frame = {};
    frame.renderPassCount = 1;
    SetPass(frame, 0, 0, 0, 1);
    XRDisplaySubsystem* display = Describing(frame);
    ASSERT_NE(nullptr, display);
    // Values of 7 show which outputs a failed lookup writes to.
    float seconds = 7.0f;
    int32_t dropped = 7;
    EXPECT_FALSE(Device().TryGetGPULastFrameTime(&seconds));
    EXPECT_EQ(7.0f, seconds) << "left as the lookup left it";
    // Unlike the time, the count is written on failure too: its 7 becomes 0.
    EXPECT_FALSE(Device().TryGetDroppedFrameCount(&dropped));
    EXPECT_EQ(0, dropped);

    XRStats& stats = XRStats::Get();
    ASSERT_EQ(kXRSuccess, stats.RegisterStatsHandle(display->GetHandle()));
    // The definitions are registered under the display's own handle and with the names the device
    // asks for.
    const uint32_t time = stats.RegisterStatDefinition(display->GetHandle(), "gpuLastFrameTime", 0);
    const uint32_t presents = stats.RegisterStatDefinition(display->GetHandle(), "framePresentCount", 0);
    stats.SetStatValue(time, 0.011f);
    // Statistics are stored as floats, and a count drops its fraction: 41.9 reads as 41, not 42.
    stats.SetStatValue(presents, 41.9f);
    int32_t presented = 0;
    EXPECT_TRUE(Device().TryGetGPULastFrameTime(&seconds));
    EXPECT_FLOAT_EQ(0.011f, seconds);
    EXPECT_TRUE(Device().TryGetFramePresentCount(&presented));
    EXPECT_EQ(41, presented) << "truncated";
    // The statistics store is a singleton, so the display's handle is taken out before the test
    // ends.
    stats.UnregisterStatsHandle(display->GetHandle());
}
} // namespace

namespace
{
// Three passes of one view each: the two eyes and one further pass. Each pass the camera renders is stored in the
// camera stack being rendered, whose stereo target is then that pass's texture: the further pass draws into its
// own texture, not into the right eye's.
TEST_F(VRDeviceToXRDisplayTest, EachPassStoredInTheStackBeingRenderedTargetsThatPasssTexture)
{
    // The frame ends with the mirror of pass 0 onto the screen.
    m_Mapper->AddShader(*LoadPlayerDataShader("BlitCopy.shader"));
    XRTextureRequest request = {};
    request.colorFormat = kXRColorRGBA32;
    request.depthFormat = kXRDepth24Stencil;
    request.width = request.height = 16;
    // The provider makes these requests while it starts, so they must be set before Display(). The
    // ids it receives are then found in idsAtStart.
    m_Script.requestsAtStart = {request, request, request};
    XRDisplaySubsystem* display = Display();
    ASSERT_NE(nullptr, display);
    ASSERT_EQ(3u, m_Script.idsAtStart.size());
    // The description can be filled only now, because the passes refer to texture ids that exist
    // only after the start.
    m_Script.frame.renderPassCount = 3;
    // Each pass and its culling pass look down -z through a 90 degree square frustum.
    const float tangents[4] = {-1, 1, 1, -1};
    for (int32_t pass = 0; pass < 3; ++pass)
    {
        SetPass(m_Script.frame, pass, int32_t(m_Script.idsAtStart[size_t(pass)]), pass, 1);
        m_Script.frame.passes[pass].views[0].projection.kind = 0;
        std::memcpy(m_Script.frame.passes[pass].views[0].projection.data, tangents, sizeof(tangents));
        m_Script.frame.cullingPasses[pass].pose = Pose::Identity();
        m_Script.frame.cullingPasses[pass].projection.kind = 0;
        std::memcpy(m_Script.frame.cullingPasses[pass].projection.data, tangents, sizeof(tangents));
    }
    // Two frames are needed: the describe call during the start still saw an empty description,
    // the first frame ends by fetching this one, and the second frame works with it.
    Frame();
    Frame();
    RenderTexture* textures[3] = {Device().GetEyeTexture(0), Device().GetEyeTexture(1), Device().GetEyeTexture(2)};
    for (RenderTexture* texture : textures)
        ASSERT_NE(nullptr, texture);
    // Were passes 1 and 2 to share a texture, drawing into the wrong one would go unnoticed.
    ASSERT_NE(textures[1], textures[2]);

    Camera& camera = MakeCamera();
    camera.SetHDR(false);
    camera.SetAllowMSAA(false);
    // The scene holds nothing to draw, so the red background alone shows that a pass was rendered
    // into its texture.
    camera.SetClearFlags(Camera::kSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(1, 0, 0, 1));
    {
        // The rendering state belongs to this scope, so every check of the current target stays
        // inside the block.
        CameraStackScope scope(camera);
        CameraStackRenderingState& stack = scope.GetState();
        ASSERT_EQ(kStackTargetStereoEye, stack.GetTargetType());
        // Returning to pass 1 after pass 2 shows that the target follows the pass given, also when
        // going back to a lower one.
        for (int32_t pass : {0, 1, 2, 1})
        {
            Device().BeginEyeRender(&camera, pass, 0);
            EXPECT_EQ(uint32_t(pass), stack.GetEyeIndex()) << pass;
            EXPECT_EQ(textures[pass], stack.GetCurrentTarget()) << pass;
            Device().EndEyeRender(&camera, pass);
        }
    }

    // The camera loop over all three passes, each texture green before.
    for (RenderTexture* texture : textures)
    {
        RenderTexture::SetActive(texture);
        m_Device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    }
    Frame(true);
    const cameraglestest::Pixel red = {255, 0, 0, 255};
    for (int32_t pass = 0; pass < 3; ++pass)
    {
        RenderTexture::SetActive(textures[pass]);
        // The centre of the 16 by 16 texture: red if its pass was rendered, still green if it was
        // skipped or drawn elsewhere.
        EXPECT_EQ(red, Read(8, 8)) << pass;
    }
    RenderTexture::SetActive(nullptr);
}
} // namespace
