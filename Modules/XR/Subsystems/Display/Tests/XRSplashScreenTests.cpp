// The headset's splash: the quad's shape from the logo's, the background load held back until the splash has
// shown its whole time, and the lagging follow that never rolls.

#include "Modules/VR/Tests/SplashTestSupport.h"
#include "Modules/XR/Subsystems/Display/XRSplashScreen.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
TEST(XRSplashScreenQuadTest, TheLongerSideOfTheLogoSpansTheQuad)
{
    struct Case
    {
        float aspect;
        Vector3f scale;
    };
    // The longer side stays at 1 and the other shrinks by the aspect: 2 gives a height of 1 / 2 =
    // 0.5, while 0.5 gives a width of 0.5.
    const Case cases[] = {{2.0f, {1.0f, 0.5f, 1.0f}}, {0.5f, {0.5f, 1.0f, 1.0f}}, {1.0f, {1.0f, 1.0f, 1.0f}}};
    for (const Case& c : cases)
        EXPECT_EQ(c.scale, XRSplashScreen::QuadScale(c.aspect, 1.0f)) << c.aspect;
}

using namespace splashtest;

class XRSplashScreenTest : public SplashTest
{
};

// The load is ready from the first update, so time alone holds the scene back: the splash still
// shows at 4.49 and is hidden at 4.5.
TEST_F(XRSplashScreenTest, TheSceneActivatesOnlyAfterTheWholeDurationHoweverFastItLoads)
{
    XRSplashScreen splash;
    Keep(splash);
    s_Load->ready = true;
    for (double t : {0.0, 0.1, 2.0, 4.49})
    {
        s_Now = t;
        EXPECT_TRUE(splash.Update()) << t;
        EXPECT_FALSE(s_Load->allowed) << t;
        EXPECT_TRUE(splash.IsShowing()) << t;
    }
    s_Now = 4.5;
    EXPECT_TRUE(splash.Update());
    EXPECT_FALSE(splash.IsShowing());
    EXPECT_FALSE(splash.GetRootObject()->IsActive());
    EXPECT_FALSE(s_Load->allowed) << "hidden first, activated at the next update";
    s_Now = 4.6;
    EXPECT_TRUE(splash.Update()) << "still waiting for the activation";
    EXPECT_TRUE(s_Load->allowed);
    // Update keeps returning true until the load reports done; only then does it return false and
    // give up its camera object.
    s_Load->done = true;
    EXPECT_FALSE(splash.Update());
    EXPECT_EQ(nullptr, splash.GetCameraObject());
    // Five updates ran before the activation was allowed, yet a single false is expected, so the
    // refusal must not be written again at every update.
    EXPECT_EQ((std::vector<bool>{false, true, true}), s_Load->history);
}

// At 5.0 and 9.0 the duration has passed but the load is not ready. Once it is, the next update
// hides the splash without a second wait.
TEST_F(XRSplashScreenTest, ASlowLoadKeepsTheSplashShowingPastItsDuration)
{
    XRSplashScreen splash;
    Keep(splash);
    for (double t : {0.0, 5.0, 9.0})
    {
        s_Now = t;
        EXPECT_TRUE(splash.Update());
        EXPECT_TRUE(splash.IsShowing()) << t;
    }
    s_Load->ready = true;
    s_Now = 9.1;
    EXPECT_TRUE(splash.Update());
    EXPECT_FALSE(splash.IsShowing());
}

TEST_F(XRSplashScreenTest, TheSplashFollowsAHeadTurnedAwayWithALagAndNeverRolls)
{
    XRSplashScreen splash;
    Keep(splash);
    Transform& head = *splash.GetCameraObject()->GetTransformPtr();
    Transform& root = *splash.GetRootObject()->GetTransformPtr();
    s_Now = 0.0;
    splash.Update();
    s_Now = 0.5;
    splash.Update();
    // The head has not moved between the two updates, so no follow may have begun.
    EXPECT_EQ(0.0f, splash.GetFollowVelocity());
    // Turned 30 degrees to the side and rolled 20.
    const float degrees = 3.14159265f / 180.0f;
    head.SetRotation(EulerToQuaternion(Vector3f(0.0f, 30.0f * degrees, 20.0f * degrees)));
    for (int step = 1; step <= 3; ++step)
    {
        // Updates fall at 1.0, 1.5 and 2.0, half a second apart, which the expected velocities
        // rely on.
        s_Now = 0.5 + 0.5 * step;
        splash.Update();
        // Velocity grows by 0.025 per step and stops at 0.05: the third step would otherwise reach
        // 0.075.
        EXPECT_FLOAT_EQ(std::min(0.05f, 0.025f * float(step)), splash.GetFollowVelocity()) << step;
        EXPECT_LE(splash.GetFollowFraction(), 0.05f);
        const Vector3f euler = QuaternionToEuler(root.GetRotation(), 4);
        EXPECT_NEAR(0.0f, euler.z, 1e-5f) << "no roll at step " << step;
        EXPECT_GT(euler.y, 0.0f) << "turning towards the head";
        // Staying strictly below the head's 30 degrees is what shows the lag.
        EXPECT_LT(euler.y, 30.0f * degrees);
        // A metre in front of the head along the splash's own forward axis.
        const Vector3f offset = root.GetPosition() - head.GetPosition();
        EXPECT_NEAR(1.0f, std::sqrt(Dot(offset, offset)), 1e-5f);
    }
    // 0.025 x 0.5, then 0.05 x 0.5 twice: capped at 0.05.
    EXPECT_FLOAT_EQ(0.05f, splash.GetFollowFraction());
}
} // namespace
