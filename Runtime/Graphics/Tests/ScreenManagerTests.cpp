// The screen manager's base behaviour: resolution requests recorded and applied once a frame, the refresh of
// every field not requested, fullscreen modes, the cursor lock with its suppression bits, orientations from
// the player settings, and the hidden lower-resolution blit texture.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/Graphics/ScreenBindings.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/TextureIDs.h"
#include "Runtime/Graphics/LowerResBlitTexture.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestScreenManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
class ScreenManagerTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Previous = GetScreenManagerPtr();
        m_Screen.width = 1280;
        m_Screen.height = 960;
        m_Screen.refreshRate = 60;
        SetScreenManager(&m_Screen);
    }
    void TearDown() override
    {
        SetScreenManager(m_Previous);
        EngineTest::TearDown();
    }
    // The player loop's once-a-frame step, as the player installs it.
    void RunResolutionStep()
    {
        PlayerLoopCallbacks saved;
        std::memcpy(&saved, &GetPlayerLoopCallbacks(), sizeof(saved));
        InitPlayerLoopCallbacks();
        PlayerLoopFunction step = GetPlayerLoopCallbacks().systems[kPlayerLoop_PostLateUpdate_UpdateResolution];
        CleanupPlayerLoopCallbacks();
        std::memcpy(&GetPlayerLoopCallbacks(), &saved, sizeof(saved));
        ASSERT_NE(nullptr, step);
        step();
    }

    TestScreenManager m_Screen;
    ScreenManager* m_Previous = nullptr;
};

TEST_F(ScreenManagerTest, ARequestIsAppliedOnceAFrameWithTheCurrentValuesItLeftOpen)
{
    m_Screen.SetFullscreenModeForTest(1);
    m_Screen.RequestResolution(-1, 720, -1, -1);
    EXPECT_TRUE(m_Screen.applied.empty()) << "a request is only recorded";
    RunResolutionStep();
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{1280, 720, 1, 60}}), m_Screen.applied);
    EXPECT_FALSE(m_Screen.IsResolutionRequested());
    // Nothing requested: nothing applied, false.
    EXPECT_FALSE(m_Screen.ApplyRequestedResolution());
    EXPECT_EQ(1u, m_Screen.applied.size());
    // Later requests overwrite earlier ones field by field.
    m_Screen.RequestResolution(800, 600, 3, -1);
    m_Screen.RequestResolution(640, -1, -1, 30);
    EXPECT_TRUE(m_Screen.ApplyRequestedResolution());
    EXPECT_EQ((std::vector<int32_t>{640, 720, 1, 30}), m_Screen.applied.back());
}

TEST_F(ScreenManagerTest, TheBaseAppliesNothingAndRefreshRequestsTheOpenFields)
{
    // A platform that cannot apply now keeps the request.
    class Deferring final : public TestScreenManager
    {
    public:
        bool CanApplyResolution() override { return canApply; }
        bool canApply = false;
    } screen;
    screen.width = 320;
    screen.height = 240;
    // The base's own answers.
    EXPECT_FALSE(screen.ScreenManager::SetResolutionImmediate(1, 2, 3, 4));
    EXPECT_EQ(-1, screen.ScreenManager::GetSleepTimeout());
    EXPECT_EQ(Rectf(0, 0, 320, 240), screen.GetSafeArea());
    const ScreenManager::Resolution current = screen.ScreenManager::GetCurrentResolution();
    EXPECT_EQ((std::vector<int32_t>{320, 240, 0}),
              (std::vector<int32_t>{current.width, current.height, current.refreshRate}));
    dynamic_array<ScreenManager::Resolution> resolutions;
    resolutions.push_back(current);
    screen.GetResolutions(resolutions);
    EXPECT_TRUE(resolutions.empty());
    EXPECT_EQ(Vector2f(320, 240), screen.GetDisplayResolution(0));

    screen.RequestResolution(100, -1, -1, -1);
    EXPECT_FALSE(screen.ApplyRequestedResolution());
    EXPECT_TRUE(screen.IsResolutionRequested());
    screen.canApply = true;
    screen.RequestResolutionRefresh();
    EXPECT_TRUE(screen.ApplyRequestedResolution());
    EXPECT_EQ((std::vector<int32_t>{100, 240, -1, 0}), screen.applied.back());
}

TEST_F(ScreenManagerTest, FullscreenIsEveryModeButWindowed)
{
    const struct
    {
        int32_t mode;
        bool fullscreen;
    } cases[] = {{-1, true}, {0, true}, {1, true}, {2, true}, {3, false}, {7, false}};
    for (const auto& c : cases)
    {
        m_Screen.SetFullscreenModeForTest(c.mode);
        EXPECT_EQ(c.fullscreen, Screen_CUSTOM_get_fullScreen()) << c.mode;
    }
    TestScreenManager fresh;
    EXPECT_EQ(-1, fresh.GetFullscreenMode());
}

TEST_F(ScreenManagerTest, SuppressionKeepsTheCursorUnlockedUntilTheLastBitGoes)
{
    m_Screen.SetCursorLockSuppressed(false, ScreenManager::kSuppressedWhileUnfocused);
    m_Screen.SetCursorLockSuppressed(false, ScreenManager::kSuppressedWhilePaused);
    m_Screen.SetCursorLockMode(1);
    EXPECT_EQ(1, m_Screen.GetCursorLockMode());
    EXPECT_EQ(1, Cursor_CUSTOM_get_lockState());
    EXPECT_EQ(0, m_Screen.GetAppliedCursorLockMode());
    m_Screen.SetCursorLockSuppressed(true, ScreenManager::kSuppressedWhilePaused);
    EXPECT_EQ(0, m_Screen.GetAppliedCursorLockMode());
    EXPECT_TRUE(m_Screen.appliedLocks.empty());
    m_Screen.SetCursorLockSuppressed(true, ScreenManager::kSuppressedWhileUnfocused);
    EXPECT_EQ(1, m_Screen.GetAppliedCursorLockMode());
    EXPECT_EQ((std::vector<int32_t>{1}), m_Screen.appliedLocks);
    // A suppression bit unlocks at once; the mode asked for stays.
    m_Screen.SetCursorLockSuppressed(false, ScreenManager::kSuppressedWhilePaused);
    EXPECT_EQ((std::vector<int32_t>{1, 0}), m_Screen.appliedLocks);
    EXPECT_EQ(1, m_Screen.GetCursorLockMode());
    m_Screen.SetCursorLockSuppressed(true, ScreenManager::kSuppressedWhilePaused);
    // In batch mode nothing is ever locked.
    SetIsBatchmode(true);
    m_Screen.SetCursorLockMode(1);
    SetIsBatchmode(false);
    EXPECT_EQ(0, m_Screen.GetCursorLockMode());
    EXPECT_EQ((std::vector<int32_t>{1, 0, 1, 0}), m_Screen.appliedLocks);
}

TEST_F(ScreenManagerTest, ADeferredLockWaitsWhileItIsAskedFor)
{
    class Deferred final : public TestScreenManager
    {
    public:
        bool IsCursorLockDeferred() const override { return true; }
    } screen;
    screen.SetCursorLockMode(1);
    EXPECT_EQ(0, screen.GetAppliedCursorLockMode());
    // A suppression still unlocks; nothing was locked, so nothing changes.
    screen.SetCursorLockSuppressed(false, ScreenManager::kSuppressedWhilePaused);
    EXPECT_TRUE(screen.appliedLocks.empty());
}

TEST_F(ScreenManagerTest, TheCursorStaysHiddenInsideTheWindowWhileLocked)
{
    class Cursor final : public TestScreenManager
    {
    public:
        void SetShowCursor(bool show) override { shown.push_back(show); }
        std::vector<bool> shown;
    } screen;
    screen.SetCursorInsideWindow(true);
    EXPECT_TRUE(screen.GetCursorInsideWindow());
    screen.SetCursorLockMode(1);
    screen.SetCursorInsideWindow(false);
    EXPECT_FALSE(screen.GetCursorInsideWindow());
    EXPECT_EQ((std::vector<bool>{true, false}), screen.shown);
}

TEST_F(ScreenManagerTest, OrientationsComeFromThePlayerSettings)
{
    TestScreenManager screen;
    EXPECT_EQ(0u, screen.GetAllowedOrientations());
    EXPECT_EQ(ScreenManager::kPortrait, screen.GetScreenOrientation());
    EXPECT_EQ(0, screen.GetRequestedOrientation());
    PlayerSettings* settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
    PlayerSettings* previous = GetPlayerSettingsPtr();
    SetManagerInSlot(ManagerContext::kPlayerSettings, settings);
    settings->allowedAutorotateToPortrait = false;
    settings->allowedAutorotateToLandscapeRight = false;
    screen.EnableOrientationsFromPlayerSettings();
    EXPECT_EQ(uint32_t(ScreenManager::kAllowPortraitUpsideDown | ScreenManager::kAllowLandscapeLeft),
              screen.GetAllowedOrientations());
    SetManagerInSlot(ManagerContext::kPlayerSettings, previous);
    DeleteObjectAndUnregister(settings);

    const int32_t requests[][2] = {{0, 1}, {1, 2}, {2, 4}, {3, 3}, {4, 0}, {-1, 0}};
    for (const auto& request : requests)
    {
        TestScreenManager fresh;
        fresh.RequestDefaultOrientation(request[0]);
        EXPECT_EQ(request[1], fresh.GetRequestedOrientation()) << request[0];
    }
    screen.SetScreenOrientation(ScreenManager::kLandscapeRight);
    EXPECT_EQ(ScreenManager::kLandscapeRight, screen.GetScreenOrientation());
}

TEST_F(ScreenManagerTest, TheLowerResolutionTextureIsMadeOnceHiddenAndGoesWithTheManager)
{
    LowerResBlitTexture* texture = nullptr;
    InstanceID id = 0;
    TextureID textureID = 0;
    {
        TestScreenManager screen;
        texture = screen.GetLowerResBlitTexture();
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(texture, screen.GetLowerResBlitTexture());
        EXPECT_EQ(61u, texture->GetHideFlags());
        EXPECT_EQ(1480428607, texture->GetType()->persistentTypeID);
        texture->SetSize(320, 200, true);
        EXPECT_EQ(320, texture->GetDataWidth());
        EXPECT_EQ(-1.0f / 200.0f, texture->GetTexelSizeY());
        EXPECT_EQ(kTexDim2D, texture->GetDimension());
        id = texture->GetInstanceID();
        textureID = texture->GetTextureID();
        int native = 0;
        GetTextureIDMap().SetResource(textureID, &native);
    }
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(nullptr, GetTextureIDMap().GetResource(textureID));
}
} // namespace
