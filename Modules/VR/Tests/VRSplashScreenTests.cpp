// The headset's splash: when it stops following, fades and lets the first scene activate, the quad's shape and
// what changes when the plug-in draws the image itself, the Escape quit, the synchronous hand-over, whether the
// device has a splash at all, and the lagging follow that reports its pose.

#include "Modules/VR/Tests/SplashTestSupport.h"
#include "Modules/VR/Tests/VRTestSupport.h"
#include "Modules/VR/VRDevice.h"
#include "Modules/VR/VRSplashScreen.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace splashtest;

// A device whose plug-in takes the splash image, or not, and records what it was told.
class SplashDevice : public IVRDevice
{
public:
    // The integer arguments carry an instance ID and the addresses of two vectors. Both vectors
    // are copied here, so a test can compare them after the call without keeping the caller's
    // pointers. The result, 1 or 0, is the plug-in's answer whether it draws the image itself.
    intptr_t ShowDeviceSplash(intptr_t texture, intptr_t position, intptr_t size) override
    {
        shownTexture = int32_t(texture);
        shownPosition = *reinterpret_cast<const Vector3f*>(position);
        shownSize = *reinterpret_cast<const Vector3f*>(size);
        return takesImage ? 1 : 0;
    }
    // Counts the calls instead of setting a flag, so that a test can tell one notice from a
    // repeated one.
    intptr_t HideDeviceSplash() override
    {
        ++hides;
        return 1;
    }
    void OnPlayerPauseChanged(bool) override {}
    bool ShouldApplyPauseState(int32_t, int32_t) override { return true; }
    // Set this before ShowImage runs, because the answer is given during that call.
    bool takesImage = false;
    int32_t shownTexture = 0;
    Vector3f shownPosition;
    Vector3f shownSize;
    int hides = 0;
};

// Adds textures, player settings and camera access to the shared splash fixture. Objects listed in
// m_Objects and the settings object belong to the fixture and go in TearDown.
class VRSplashScreenTest : public SplashTest
{
protected:
    // The order matters: the kept splash is forgotten first, then the textures and meshes go, then
    // the settings. The manager slot is emptied before its object is deleted, so that it never
    // points at a dead object, and the base fixture comes down last.
    void TearDown() override
    {
        Forget();
        for (Object* object : m_Objects)
            DestroyObjectHighLevel(object);
        if (m_Settings != nullptr)
        {
            SetManagerInSlot(ManagerContext::kPlayerSettings, nullptr);
            DeleteObjectAndUnregister(m_Settings);
        }
        SplashTest::TearDown();
    }
    // The texture is owned by m_Objects from here on. A test that destroys one itself has to take
    // it out of the list first, or TearDown would destroy it a second time.
    Texture2D& NewTexture(int32_t width, int32_t height)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        texture->InitTexture(width, height, 4, 0);
        m_Objects.push_back(texture);
        return *texture;
    }
    // Creates a new object on each call and remembers just the latest, which is the one TearDown
    // deletes, so a test calls it once and keeps the reference.
    PlayerSettings& Settings()
    {
        m_Settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
        SetManagerInSlot(ManagerContext::kPlayerSettings, m_Settings);
        return *m_Settings;
    }
    static Camera& CameraOf(VRSplashScreen& splash) { return *splash.GetCameraObject()->QueryComponent<Camera>(); }

    std::vector<Object*> m_Objects;
    // Stays null in tests that never call Settings(), and TearDown then leaves the manager slot
    // alone.
    PlayerSettings* m_Settings = nullptr;
};

// What the splash is doing at a moment after its start.
enum class Phase
{
    Following,
    Fading,
    Hidden
};

TEST_F(VRSplashScreenTest, FollowingStopsWhereTheFadeStartsAndTheRootGoesAtTheEnd)
{
    struct Sample
    {
        double time;
        Phase phase;
        float fade; // the background's fraction left while fading
    };
    struct Case
    {
        float duration;
        float fadeDuration;
        std::vector<Sample> samples;
    };
    // The fade starts at duration minus fadeDuration: 4.5 - 1.5 = 3.0, and at 3.75 half of it is
    // left. At exactly 4.5 a fading splash still shows with nothing left, while one without a fade
    // is hidden at once with its background untouched. In the last row the fade fills the whole
    // duration, and the background stays at 0.5 because the hiding update at 2.01 does not fade it
    // further.
    const Case cases[] = {
        {4.5f,
         1.5f,
         {{1.0, Phase::Following, 1.0f},
          {2.99, Phase::Following, 1.0f},
          {3.0, Phase::Fading, 1.0f},
          {3.75, Phase::Fading, 0.5f},
          {4.5, Phase::Fading, 0.0f},
          {4.51, Phase::Hidden, 0.0f}}},
        {4.5f, 0.0f, {{3.0, Phase::Following, 1.0f}, {4.49, Phase::Following, 1.0f}, {4.5, Phase::Hidden, 1.0f}}},
        {2.0f, 2.0f, {{0.0, Phase::Fading, 1.0f}, {1.0, Phase::Fading, 0.5f}, {2.01, Phase::Hidden, 0.5f}}},
    };
    const ColorRGBAf grey = VRSplashSettings().backgroundColor;
    for (const Case& c : cases)
    {
        VRSplashSettings settings;
        settings.duration = c.duration;
        settings.fadeDuration = c.fadeDuration;
        VRSplashScreen splash(settings, nullptr);
        Keep(splash);
        // The load counts as ready from the first frame, so an activation still held back below is
        // down to the splash and not to a slow load.
        s_Load->ready = true;
        s_Now = 0.0;
        // The first update runs at time 0, which makes the sample times equal to the time since
        // the start.
        ASSERT_TRUE(splash.Update(nullptr));
        Transform& head = *splash.GetCameraObject()->GetTransformPtr();
        Transform& root = *splash.GetRootObject()->GetTransformPtr();
        float yaw = 0.0f;
        for (const Sample& sample : c.samples)
        {
            // The head turns on before every frame: the splash moves only while it follows.
            yaw += 0.5f;
            head.SetRotation(EulerToQuaternion(Vector3f(0.0f, yaw, 0.0f)));
            const Vector3f before = root.GetPosition();
            s_Now = sample.time;
            EXPECT_TRUE(splash.Update(nullptr)) << c.fadeDuration << " at " << sample.time;
            const Vector3f moved = root.GetPosition() - before;
            // Comparing two booleans checks both directions: the root must move while following
            // and must stay put while fading or hidden. The limit is on the squared distance, so
            // 1e-10 stands for a move of 1e-5.
            EXPECT_EQ(sample.phase == Phase::Following, Dot(moved, moved) > 1e-10f)
                << c.fadeDuration << " at " << sample.time;
            EXPECT_EQ(sample.phase != Phase::Hidden, splash.IsShowing()) << c.fadeDuration << " at " << sample.time;
            EXPECT_EQ(sample.phase != Phase::Hidden, splash.GetRootObject()->IsActive());
            EXPECT_NEAR(grey.r * sample.fade, CameraOf(splash).GetBackgroundColor().r, 1e-4f)
                << c.fadeDuration << " at " << sample.time;
            EXPECT_NEAR(grey.a * sample.fade, CameraOf(splash).GetBackgroundColor().a, 1e-4f);
            // This holds for the hidden sample too: the update that hides the splash does not yet
            // release the scene, the next one does.
            EXPECT_FALSE(s_Load->allowed) << "held back while the splash shows";
        }
        s_Now += 0.1;
        // The end takes two more updates. The first allows activation and still returns true
        // because the load is not done; once it is done, the next returns false and the camera
        // object is gone.
        EXPECT_TRUE(splash.Update(nullptr)) << "activation allowed, the load not done";
        EXPECT_TRUE(s_Load->allowed);
        s_Load->done = true;
        EXPECT_FALSE(splash.Update(nullptr));
        EXPECT_EQ(nullptr, splash.GetCameraObject());
        Forget();
        s_Load->done = false;
        // Put back to true so that the false expected in the next case has to come from the next
        // splash.
        s_Load->allowed = true;
    }
    // One background load for each of the three cases, however many updates each of them ran.
    EXPECT_EQ(3, s_BackgroundLoads);
}

TEST_F(VRSplashScreenTest, TheQuadTakesTheImagesShapeAndHalvesWhenThePlugInDrawsTheImage)
{
    struct Case
    {
        int32_t width, height;
        bool pluginTakesImage;
        Vector3f offered;   // the size offered to the plug-in
        Vector3f quadScale; // the in-scene quad's
        int32_t targetEye;  // the splash camera's
    };
    // The longer side of the image becomes 1 and the other keeps the proportion, so 64 x 32 gives
    // 1 x 0.5. When the plug-in takes the image, only the in-scene quad's width is halved, 1 to
    // 0.5 or 0.5 to 0.25, and the camera's target eye goes from 3 to 0. The size offered is the
    // same either way, since it is passed before the answer is known.
    const Case cases[] = {
        {64, 32, false, {1.0f, 0.5f, 1.0f}, {1.0f, 0.5f, 1.0f}, 3},
        {32, 64, false, {0.5f, 1.0f, 1.0f}, {0.5f, 1.0f, 1.0f}, 3},
        {64, 32, true, {1.0f, 0.5f, 1.0f}, {0.5f, 0.5f, 1.0f}, 0},
        {32, 64, true, {0.5f, 1.0f, 1.0f}, {0.25f, 1.0f, 1.0f}, 0},
    };
    for (const Case& c : cases)
    {
        // Declared before the splash, which is given its address: locals are destroyed in reverse
        // order, so the device outlives the splash.
        SplashDevice device;
        device.takesImage = c.pluginTakesImage;
        Texture2D& texture = NewTexture(c.width, c.height);
        VRSplashSettings settings;
        settings.quadDistance = 2.0f;
        VRSplashScreen splash(settings, &device);
        Keep(splash);
        const int32_t eyeBefore = CameraOf(splash).GetTargetEye();
        EXPECT_EQ(3, eyeBefore) << "both eyes until the plug-in takes the image";
        splash.ShowImage(texture.GetInstanceID(), 1.0f);
        EXPECT_EQ(texture.GetInstanceID(), device.shownTexture);
        // The position offered to the plug-in is fixed at z -3 and does not follow quadDistance,
        // which is 2 here and places just the in-scene quad.
        EXPECT_EQ(Vector3f(0.0f, 0.0f, -3.0f), device.shownPosition);
        EXPECT_EQ(c.offered, device.shownSize) << c.width << "x" << c.height;
        ASSERT_NE(nullptr, splash.GetQuad());
        Transform& quad = *splash.GetQuad()->GetTransformPtr();
        EXPECT_EQ(c.quadScale, quad.GetLocalScale()) << c.width << "x" << c.height << " " << c.pluginTakesImage;
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 2.0f), quad.GetLocalPosition());
        EXPECT_EQ(splash.GetRootObject()->GetTransformPtr(), quad.GetParent());
        EXPECT_EQ(c.targetEye, CameraOf(splash).GetTargetEye());
        Forget();
    }
}

TEST_F(VRSplashScreenTest, EscapeEndsTheSplashAtOnceWithAQuitOnlyWhenEscapeQuits)
{
    struct Case
    {
        bool escapeQuits;
        bool pressed;
        bool goesOn;
    };
    // The splash ends only when the setting is on and the key is down; either one alone lets it go
    // on.
    const Case cases[] = {{true, true, false}, {true, false, true}, {false, true, true}};
    InputManager& input = *CreateObjectFromCode<InputManager>();
    SetManagerInSlot(ManagerContext::kInputManager, &input);
    for (const Case& c : cases)
    {
        // The input manager is shared by the cases, so a key or a quit request left from one would
        // decide the next. It is cleared both before and after each case.
        input.ClearPerFrameState();
        input.CancelQuit();
        VRSplashSettings settings;
        settings.escapeQuits = c.escapeQuits;
        VRSplashScreen splash(settings, nullptr);
        Keep(splash);
        if (c.pressed)
            input.SetKeyState(27, true);
        EXPECT_EQ(c.goesOn, splash.Update(nullptr)) << c.escapeQuits << c.pressed;
        EXPECT_EQ(!c.goesOn, input.GetShouldQuit());
        EXPECT_EQ(c.goesOn ? 1 : 0, s_BackgroundLoads) << "a quit splash starts no load";
        input.SetKeyState(27, false);
        input.ClearPerFrameState();
        input.CancelQuit();
        // The count is compared per case as 1 or 0, so it starts again from zero.
        s_BackgroundLoads = 0;
        Forget();
    }
    // The slot is emptied before the manager is deleted, so that nothing can fetch the dead object
    // through it.
    SetManagerInSlot(ManagerContext::kInputManager, nullptr);
    DeleteObjectAndUnregister(&input);
}

TEST_F(VRSplashScreenTest, WithoutBackgroundLoadingTheEndHandsOverToASynchronousLoad)
{
    SplashDevice device;
    VRSplashSettings settings;
    settings.loadAsynchronously = false;
    settings.duration = 1.0f;
    VRSplashScreen splash(settings, &device);
    Keep(splash);
    for (double t : {0.0, 0.5, 1.0})
    {
        s_Now = t;
        EXPECT_TRUE(splash.Update(nullptr)) << t;
    }
    // The update at the full duration hides the splash but still returns true, and it neither
    // loads the scene nor tells the plug-in. Both happen in the following update, which returns
    // false.
    EXPECT_FALSE(splash.IsShowing());
    EXPECT_EQ(0, s_SynchronousLoads);
    EXPECT_EQ(0, device.hides);
    EXPECT_FALSE(splash.Update(nullptr));
    EXPECT_EQ(1, s_SynchronousLoads);
    EXPECT_EQ(0, s_BackgroundLoads);
    EXPECT_EQ(1, device.hides) << "the plug-in is told the splash ended";
    EXPECT_EQ(nullptr, splash.GetCameraObject());
}

TEST_F(VRSplashScreenTest, TheDeviceHasASplashWithTheEngineLogoOnOrAPlayerImageThatResolves)
{
    struct Case
    {
        bool showLogo;
        bool image;
        bool has;
    };
    // Either source is enough by itself, and only the row with neither has no splash.
    const Case cases[] = {{true, false, true}, {false, true, true}, {false, false, false}, {true, true, true}};
    PlayerSettings& settings = Settings();
    vrtest::ResetFrameBufferHMD();
    const VRDeviceDefinition definition = xrtestplugin::MakeTestHMDDefinition();
    VRDevice device(&definition);
    for (const Case& c : cases)
    {
        settings.m_ShowZorvaSplashScreen = c.showLogo;
        settings.m_VirtualRealitySplashScreen =
            c.image ? PPtr<Object>(&NewTexture(8, 8)) : PPtr<Object>::FromInstanceID(0);
        EXPECT_EQ(c.has, device.HasSplashScreen()) << c.showLogo << c.image;
    }
    // An image that no longer resolves is none.
    settings.m_ShowZorvaSplashScreen = false;
    Texture2D& gone = NewTexture(8, 8);
    settings.m_VirtualRealitySplashScreen = PPtr<Object>(&gone);
    // The texture just made is the last in the list, so popping the back removes exactly that one.
    // Another NewTexture call in between would make this drop the wrong entry.
    m_Objects.pop_back();
    DestroyObjectHighLevel(&gone);
    EXPECT_FALSE(device.HasSplashScreen());
    xrtestplugin::ResetTestHMD();
}

TEST_F(VRSplashScreenTest, ThePlayerImageClearsTheBackgroundAndIsShownInPlaceOfTheLogo)
{
    PlayerSettings& settings = Settings();
    Texture2D& image = NewTexture(30, 10);
    // The image has to be in the settings before the splash is constructed, because the background
    // is already checked right after construction.
    settings.m_VirtualRealitySplashScreen = PPtr<Object>(&image);
    SplashDevice device;
    VRSplashScreen splash(VRSplashSettings(), &device);
    Keep(splash);
    EXPECT_EQ(ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), CameraOf(splash).GetBackgroundColor());
    EXPECT_EQ(uint32_t(Camera::kSolidColor), CameraOf(splash).GetClearFlags());
    // An instance ID of 0 names no image, so the splash falls back to the player's own. At 30 x 10
    // its quad is 1 wide and 1/3 high.
    splash.ShowImage(0, 1.0f);
    EXPECT_EQ(image.GetInstanceID(), device.shownTexture);
    ASSERT_NE(nullptr, splash.GetQuad());
    EXPECT_NEAR(1.0f / 3.0f, splash.GetQuad()->GetTransformPtr()->GetLocalScale().y, 1e-6f);
}

TEST_F(VRSplashScreenTest, FadingGreysTheQuadsVertexColoursDownToNothing)
{
    VRSplashScreen splash(VRSplashSettings(), nullptr);
    Keep(splash);
    splash.ShowImage(0, 1.0f);
    GameObject* quad = splash.GetQuad();
    if (quad == nullptr)
    {
        // Without the engine logo among the test resources, a quad of the test's own with a mesh of its own.
        Texture2D& logo = NewTexture(16, 16);
        splash.ShowImage(logo.GetInstanceID(), 1.0f);
        quad = splash.GetQuad();
    }
    ASSERT_NE(nullptr, quad);
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    // Registered whether or not the filter ends up using it, so it is destroyed in either case.
    m_Objects.push_back(mesh);
    const Vector3f vertices[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->SetVertices(vertices, 3);
    MeshFilter& filter = *quad->QueryComponent<MeshFilter>();
    // Fading writes vertex colours into the filter's mesh, so there has to be one. A mesh the
    // filter already has is kept.
    if (filter.GetSharedMesh() == nullptr)
        filter.SetSharedMesh(mesh->GetInstanceID());
    for (float t : {0.0f, 0.5f, 1.0f})
    {
        splash.Fade(t);
        dynamic_array<ColorRGBAf> colors(kMemTempAlloc);
        filter.GetSharedMesh()->GetColors(colors);
        // Without this check an empty colour array would pass, as the loop below would compare
        // nothing.
        ASSERT_FALSE(colors.empty());
        for (const ColorRGBAf& color : colors)
            EXPECT_EQ(ColorRGBAf(0.5f * (1 - t), 0.5f * (1 - t), 0.5f * (1 - t), 0.5f * (1 - t)), color) << t;
    }
}

// The pose callback is a plain function pointer with no context argument, so what it receives is
// kept in statics, which the test clears before use.
Quaternionf s_ReportedHead;
std::vector<Vector3f> s_Offsets;
std::vector<Vector3f> s_Velocities;
void RecordPose(const Quaternionf& head, const Vector3f& offset, const Vector3f& velocity)
{
    s_ReportedHead = head;
    s_Offsets.push_back(offset);
    s_Velocities.push_back(velocity);
}

TEST_F(VRSplashScreenTest, TheFollowLagsBehindAHeadTurnAndReportsItsPose)
{
    // Per step: time, the head's yaw in degrees (from the splash's own when `nearSplash`, else absolute and
    // rolled 15 degrees), the follow speed and fraction after it.
    struct Step
    {
        double time;
        float yaw;
        bool nearSplash;
        float speed;
        float fraction;
    };
    // The speed changes by 0.05 x 0.5 = 0.025 a step, and the fraction grows by speed x 0.5:
    // 0.0125, then 0.0125 + 0.025 = 0.0375. At 2.0 it would reach 0.0625 but stops at 0.05, the
    // same limit as the speed. At -0.05 it loses 0.025 a step, reaching 0 at 3.0. At 3.5 it would
    // go below zero, so both values become 0.
    const Step steps[] = {
        {0.5, 0.0f, false, 0.0f, 0.0f},                                          // the first follow snaps to the head
        {1.0, 30.0f, false, 0.025f, 0.0125f},                                    // far off: speeds up by 0.05 a second
        {1.5, 30.0f, false, 0.05f, 0.0375f},  {2.0, 30.0f, false, 0.05f, 0.05f}, // capped
        {2.5, 5.0f, true, -0.05f, 0.025f}, // within 7.5 degrees: slows down hard, to the cap
        {3.0, 5.0f, true, -0.05f, 0.0f},      {3.5, 5.0f, true, 0.0f, 0.0f}, // below zero: stops
    };
    s_Offsets.clear();
    s_Velocities.clear();
    VRSplashSettings settings;
    // Well beyond the last step at 3.5 seconds, so the end of the splash does not cut into the
    // follow.
    settings.duration = 10.0f;
    VRSplashScreen splash(settings, nullptr);
    Keep(splash);
    Transform& head = *splash.GetCameraObject()->GetTransformPtr();
    Transform& root = *splash.GetRootObject()->GetTransformPtr();
    s_Now = 0.0;
    splash.Update(&RecordPose);
    const float degrees = 3.14159265f / 180.0f;
    for (const Step& step : steps)
    {
        // The splash has moved by now, so its current yaw is taken from its forward axis with
        // atan2(x, z), and 5 degrees are added to it. An absolute yaw could fall outside the 7.5
        // degree range.
        if (step.nearSplash)
        {
            const Vector3f forward = RotateVectorByQuat(root.GetRotation(), Vector3f(0.0f, 0.0f, 1.0f));
            head.SetRotation(
                EulerToQuaternion(Vector3f(0.0f, std::atan2(forward.x, forward.z) + step.yaw * degrees, 0.0f)));
        }
        else
            head.SetRotation(EulerToQuaternion(Vector3f(0.0f, step.yaw * degrees, 15.0f * degrees)));
        s_Now = step.time;
        EXPECT_TRUE(splash.Update(&RecordPose));
        EXPECT_NEAR(step.speed, splash.GetFollowVelocity(), 1e-5f) << step.time;
        EXPECT_NEAR(step.fraction, splash.GetFollowFraction(), 1e-5f) << step.time;
        EXPECT_NEAR(0.0f, QuaternionToEuler(root.GetRotation(), 4).z, 1e-5f) << "never rolls at " << step.time;
        const Vector3f offset = root.GetPosition() - head.GetPosition();
        // However far the follow has come, the splash stays one unit from the head.
        EXPECT_NEAR(1.0f, std::sqrt(Dot(offset, offset)), 1e-5f) << step.time;
        ASSERT_FALSE(s_Offsets.empty());
        EXPECT_LT(Magnitude(s_Offsets.back() - offset), 1e-5f) << step.time;
        EXPECT_EQ(head.GetRotation(), s_ReportedHead);
    }
    // One pose per step, so the starting update at time 0 reported none. The steps are all half a
    // second apart, which is why a single divisor of 0.5 serves for every later velocity.
    ASSERT_EQ(std::size(steps), s_Velocities.size());
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), s_Velocities[0]) << "no velocity on the first call";
    // Later: the offset's change over the step's time.
    for (size_t i = 1; i < s_Offsets.size(); ++i)
        EXPECT_LT(Magnitude(s_Velocities[i] - (s_Offsets[i] - s_Offsets[i - 1]) / 0.5f), 1e-4f) << i;
}
} // namespace

// A scene load that replaces the splash's scene destroys its objects: the splash ends at its next update, lets
// the first scene's held load go and tells the plug-in once.
TEST_F(VRSplashScreenTest, ASplashWhoseObjectsWereDestroyedEndsAndLetsTheHeldLoadGo)
{
    SplashDevice device;
    // Not passed to Keep, since this test destroys the splash's objects itself.
    VRSplashScreen splash(VRSplashSettings(), &device);
    s_Now = 0.0;
    ASSERT_TRUE(splash.Update(nullptr));
    EXPECT_FALSE(s_Load->allowed);
    DestroyGameObject(*splash.GetCameraObject());
    DestroyGameObject(*splash.GetRootObject());
    s_Now = 0.5;
    EXPECT_FALSE(splash.Update(nullptr));
    EXPECT_TRUE(s_Load->allowed);
    EXPECT_EQ(1, device.hides);
    // A splash that has ended stays ended: another update returns false again and gives the
    // plug-in no second notice.
    EXPECT_FALSE(splash.Update(nullptr));
    EXPECT_EQ(1, device.hides);
}
