/*
 * Feeds view reports, size requests and orientation requests to the screen manager and checks what
 * it then answers. The free functions and the ScreenManagerIPhone object work on one shared
 * IPhoneScreenState: a report given to UpdateScreenFromView shows in the object's getters, and a
 * request made on the object shapes the result of the next report. That state outlives a test, so
 * the fixture resets it before and after. The device's orientation mask comes from a function,
 * which lets a test change it between two requests.
 */
#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/PlatformQueries.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

namespace
{
// Bit n allows orientation n: 30 is binary 11110, so orientations 1 to 4 are allowed.
int s_Mask = 30;
// The manager is given the address of this function and not a value, so a later change of s_Mask
// reaches a manager that already exists.
int Mask()
{
    return s_Mask;
}

class ScreenManagerIPhoneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The state is assigned in place, so the reference held by the fixture goes on naming the
        // live object.
        GetIPhoneScreenState() = IPhoneScreenState{};
        s_Mask = 30;
    }
    void TearDown() override
    {
        GetIPhoneScreenState() = IPhoneScreenState{};
        // Sleep is allowed again so that later tests do not inherit a screen that is kept awake.
        SetScreenSleepAllowed(true);
    }
    IPhoneScreenState& state = GetIPhoneScreenState();
    ScreenManagerIPhone screen{&Mask};
};

struct ViewCase
{
    const char* what;
    int32_t requestWidth, requestHeight; // 0: no request
    uint32_t viewWidth, viewHeight;
    int32_t orientation;
    int32_t answer;
    int32_t screenWidth, screenHeight;
};

TEST_F(ScreenManagerIPhoneTest, ViewReportsCorrectTheOrientationAndSizeTheScreen)
{
    // Orientations 1 and 2 are upright, 3 and 4 are wide, and a report that contradicts the shape
    // of the view is corrected: 2048 x 1536 reported as 1 becomes 3, and reported as 2 becomes 4.
    // A requested 1920 x 1080 on an upright view turns into 1080 x 1920. With only a height
    // requested, the width 1536 comes from the view.
    const ViewCase cases[] = {
        {"portrait reported for a wide view", 0, 0, 2048, 1536, 1, 3, 2048, 1536},
        {"landscape right reported for a tall view", 0, 0, 1536, 2048, 4, 1, 1536, 2048},
        {"upside down for a wide view", 0, 0, 2048, 1536, 2, 4, 2048, 1536},
        {"a request keeps its shape to the orientation", 1920, 1080, 1536, 2048, 1, 1, 1080, 1920},
        {"only a height requested", 0, 1000, 1536, 2048, 1, 1, 1536, 1000},
    };
    for (const ViewCase& c : cases)
    {
        // All rows run in one fixture, so the state is reset by hand; otherwise the request of one
        // row would size the screen of the next.
        SetUp();
        if (c.requestWidth != 0 || c.requestHeight != 0)
            screen.RequestResolution(c.requestWidth, c.requestHeight, 1, 60);
        EXPECT_EQ(c.answer, UpdateScreenFromView(c.viewWidth, c.viewHeight, c.orientation)) << c.what;
        EXPECT_EQ(c.answer, screen.GetScreenOrientation()) << c.what;
        EXPECT_EQ(c.screenWidth, screen.GetWidth()) << c.what;
        EXPECT_EQ(c.screenHeight, screen.GetHeight()) << c.what;
    }
}

TEST_F(ScreenManagerIPhoneTest, ARequestedResolutionFollowsTheOrientation)
{
    // The upright report comes first, so the wide request that follows is stored turned, as 1080 x
    // 1920, without waiting for another report.
    UpdateScreenFromView(750, 1334, 1);
    screen.RequestResolution(1920, 1080, 1, 60);
    EXPECT_EQ(1080, state.requestedWidth);
    EXPECT_EQ(1920, state.requestedHeight);
    // Going to a wide orientation swaps the stored request itself, not just the size derived from
    // it.
    UpdateScreenFromView(1334, 750, 3);
    EXPECT_EQ(1920, state.requestedWidth);
    EXPECT_EQ(1080, state.requestedHeight);
    EXPECT_EQ(1920, screen.GetCurrentResolution().width);
    // The 60 passed with the request does not show in the answer.
    EXPECT_EQ(30, screen.GetCurrentResolution().refreshRate);
    // Orientation 0: not known yet, nothing derived.
    EXPECT_EQ(0, UpdateScreenFromView(100, 200, 0));
    EXPECT_EQ(1920, screen.GetWidth());
    EXPECT_EQ(1080, screen.GetHeight());
    // A request of 0 turns it off: the next report follows the view again.
    screen.RequestResolution(0, 0, 1, 60);
    UpdateScreenFromView(1334, 750, 3);
    EXPECT_EQ(1334, screen.GetWidth());
}

TEST_F(ScreenManagerIPhoneTest, OrientationRequestsOutsideTheDeviceMaskAreDropped)
{
    // 26 is binary 11010, which allows 1, 3 and 4 but not 2. The request for 2 is still remembered
    // as the requested orientation, but nothing becomes pending.
    s_Mask = 26;
    screen.RequestOrientation(2);
    EXPECT_FALSE(state.orientationRequestPending);
    EXPECT_EQ(2, screen.GetRequestedOrientation());
    screen.RequestOrientation(3);
    EXPECT_TRUE(state.orientationRequestPending);
    EXPECT_FALSE(state.requestIsAutoRotation);
    // No view report has arrived, so the effective orientation already follows the pending
    // request.
    EXPECT_EQ(3, GetEffectiveScreenOrientation());
    state = IPhoneScreenState{};
    // Orientation 5 means auto rotation and is accepted even with an empty mask, unlike the single
    // orientation refused above.
    s_Mask = 0;
    screen.RequestOrientation(5);
    EXPECT_TRUE(state.orientationRequestPending);
    EXPECT_TRUE(state.requestIsAutoRotation);
    EXPECT_EQ(5, state.requestedOrientation);
    screen.SetOrientationAllowed(ScreenManager::kAllowPortrait, false);
    EXPECT_TRUE(state.allowedOrientationsChanged);
    EXPECT_EQ(0u, screen.GetAllowedOrientations() & ScreenManager::kAllowPortrait);
}

TEST_F(ScreenManagerIPhoneTest, SleepTimeoutIsTheIdleTimer)
{
    // The idle timer is either on or off, so a number of seconds is not kept: -2 and 30 both read
    // back as 15, and only -1 keeps the screen awake. The second -1 checks the way back from
    // allowed to awake.
    const struct
    {
        int32_t set;
        int32_t answer;
    } cases[] = {{-1, -1}, {-2, 15}, {-1, -1}, {30, 15}};
    for (const auto& c : cases)
    {
        screen.SetSleepTimeout(c.set);
        EXPECT_EQ(c.answer, screen.GetSleepTimeout()) << c.set;
        EXPECT_EQ(c.answer != -1, IsScreenSleepAllowed()) << c.set;
    }
}

TEST_F(ScreenManagerIPhoneTest, SafeAreaIsScaledToTheScreenAndRounded)
{
    // Before any view report: the whole (empty) screen, no division by zero.
    Rectf empty = screen.GetSafeArea();
    EXPECT_EQ(Rectf(0, 0, 0, 0), empty);
    // The safe area is given in view pixels and answered in screen pixels. From 1242 to 828 the
    // factor is 2/3, so 132 becomes 88 and 2424 becomes 1616.
    UpdateScreenFromView(1242, 2688, 1);
    SetScreenSize(828, 1792);
    SetScreenSafeArea(0, 132, 1242, 2424);
    EXPECT_EQ(Rectf(0, 88, 828, 1616), screen.GetSafeArea());
    // Halves go away from zero.
    UpdateScreenFromView(100, 200, 1);
    // The factor is now 2: 0.25 becomes 0.5 and rounds to 1, -0.25 becomes -0.5 and rounds to -1,
    // and 10.25 becomes 20.5 and rounds to 21.
    SetScreenSize(200, 400);
    SetScreenSafeArea(0.25f, -0.25f, 10.25f, 20);
    EXPECT_EQ(Rectf(1, -1, 21, 40), screen.GetSafeArea());
    SetScreenSize(828, 1792);
    // A view width of 0 gives no factor, so the whole screen is the answer although a safe area is
    // set.
    state.viewWidth = 0;
    EXPECT_EQ(Rectf(0, 0, 828, 1792), screen.GetSafeArea());
}

TEST_F(ScreenManagerIPhoneTest, SetScreenOrientationOnlyPrints)
{
    UpdateScreenFromView(750, 1334, 1);
    ::testing::internal::CaptureStdout();
    // The call leaves the orientation of the last view report, 1, as it was.
    screen.SetScreenOrientation(3);
    EXPECT_EQ("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n", ::testing::internal::GetCapturedStdout());
    EXPECT_EQ(1, screen.GetScreenOrientation());
}
} // namespace
