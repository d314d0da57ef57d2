// Feet planted under a character: the balance standing still and after a shove, which foot steps where (on
// 2D ground found by the box cast, or at the character's height without ground), the step length's limits,
// shuffles finishing sooner than lifted steps, and the startled face outlasting the imbalance.

#include "game/util/samples/FootPlanting.h"
#include "game/util/samples/Tests/SampleSceneSupport.h"

#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Tests/ProjectSettings2D.h"
#include "Platform/Kits/Skeleton/Skeleton.h"
#include "Platform/Kits/Skeleton/SkeletonData.h"
#include "ScriptAPI/Core/AnimationCurve.h"
#include "ScriptAPI/Core/Time.h"

#include "Tarvik/Array.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

namespace
{
using namespace samplestest;
using namespace Game::Samples;

class FootPlantingTest : public SampleSceneTest
{
protected:
    void SetUp() override
    {
        SampleSceneTest::SetUp();
        m_Settings2D = std::make_unique<physics2d_test::ProjectSettingsScope>();
    }
    void TearDown() override
    {
        ZorvaEngine::Time::set_timeScale(1);
        for (GameObject* go : m_Ground)
            DestroyGameObject(*go);
        m_Ground.clear();
        m_Settings2D.reset();
        SampleSceneTest::TearDown();
    }
    static ZorvaEngine::AnimationCurve* Linear()
    {
        auto* keys = Tarvik::Array<ZorvaEngine::Keyframe>::New(2);
        (*keys)[0] = ZorvaEngine::Keyframe(0, 0);
        (*keys)[1] = ZorvaEngine::Keyframe(1, 1);
        (*keys)[0].set_outTangent(1);
        (*keys)[1].set_inTangent(1);
        return Tarvik::New<ZorvaEngine::AnimationCurve>(keys);
    }
    static StepProfile* Profile(float multiplier)
    {
        auto* profile = Tarvik::New<StepProfile>();
        profile->xMoveCurve = Linear();
        profile->yMoveCurve = Linear();
        profile->maxStepHeight = 0.5f;
        profile->minDistanceMultiplier = profile->maxDistanceMultiplier = multiplier;
        return profile;
    }
    // Ground whose top lies at the height.
    void Ground(float top)
    {
        GameObject& go = NewGameObject("Ground");
        go.QueryComponent<Transform>()->SetPosition(Vector3f(0, top - 0.5f, 0));
        AddComponent<BoxCollider2D>(go).SetSize(Vector2f(40, 1));
        m_Ground.push_back(&go);
    }
    // The hero with its hand and eyes as the two feet, at the position.
    FootPlanter* Planter(ZorvaEngine::Vector3 position)
    {
        SkeletonAnimation* hero = HeroObject("Planted", position);
        auto* planter = hero->get_gameObject()->AddComponent<FootPlanter>();
        planter->timeScale = 1;
        planter->nearBoneName = S("hand");
        planter->farBoneName = S("eyes");
        planter->footSize = ZorvaEngine::Vector2(0.2f, 0.1f);
        planter->forward = Profile(0.8f);
        planter->backward = Profile(0.8f);
        m_Hero = hero;
        return planter;
    }

    std::unique_ptr<physics2d_test::ProjectSettingsScope> m_Settings2D;
    std::vector<GameObject*> m_Ground;
    SkeletonAnimation* m_Hero = nullptr;
};

TEST_F(FootPlantingTest, StandingStillIsInBalanceAndAShoveStepsTheNearFootOntoTheGround)
{
    const struct
    {
        bool ground;
        float landingY;
    } cases[] = {{true, 0}, {false, 0.5f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ground);
        if (c.ground)
            Ground(0);
        FootPlanter* planter = Planter(ZorvaEngine::Vector3(0, 0.5f, 0));
        Frames(3);
        EXPECT_FLOAT_EQ(0.5f, planter->balance);
        EXPECT_EQ(1, planter->nearFoot->lerp);
        EXPECT_EQ(1, planter->farFoot->lerp);
        EXPECT_FLOAT_EQ(-1, planter->nearFoot->worldPosition.x);
        EXPECT_FLOAT_EQ(1, planter->farFoot->worldPosition.x);
        // The feet stay where they stand in the world: the bones hold them there.
        EXPECT_NEAR(-1, m_Hero->get_Skeleton()->FindBone(std::string_view("hand"))->x, 1e-5f);

        m_Hero->get_transform()->set_position(ZorvaEngine::Vector3(1, 0.5f, 0));
        Frame();
        EXPECT_FLOAT_EQ(-1.5f, planter->balance);
        EXPECT_TRUE(planter->nearFoot->get_IsStepInProgress());
        EXPECT_FALSE(planter->farFoot->get_IsStepInProgress());
        // The far foot is 0.25 from the neutral point, too close: the step is the factor times the unit.
        EXPECT_NEAR(0.75f - 0.8f, planter->nearFoot->nextPosition.x, 1e-5f);
        // On ground the cast meets the collider's skin, a few thousandths above its top.
        EXPECT_NEAR(c.landingY, planter->nearFoot->nextPosition.y, 5e-3f);
        Frames(30);
        EXPECT_EQ(1, planter->nearFoot->lerp);
        EXPECT_NEAR(c.landingY, planter->nearFoot->worldPosition.y, 5e-3f);
        ZorvaEngine::Object::DestroyImmediate(m_Hero->get_gameObject());
        for (GameObject* go : m_Ground)
            DestroyGameObject(*go);
        m_Ground.clear();
    }
}

TEST_F(FootPlantingTest, StepLengthsFollowTheOtherFootWithinTheLimitElseTheUnitLength)
{
    StepProfile* forward = Profile(1.2f);
    StepProfile* backward = Profile(0.9f);
    const struct
    {
        float other;
        float length;
    } cases[] = {
        {-1, -1.2f},  // behind the neutral point: the forward profile
        {1, 0.9f},    // ahead: the backward one
        {2, 1.8f},    // up to the limit
        {-2, -1.2f},  // 2.4 is too long: the factor times the unit length
        {0.3f, 0.9f}, // too close to the other foot
        {0, 0.9f},    // the sign of 0 is +1
    };
    for (const auto& c : cases)
    {
        const float length = FootPlanter::GetNewStepLength(forward, backward, c.other, 1, 0.5f, 2);
        EXPECT_FLOAT_EQ(c.length, length) << c.other;
        EXPECT_LE(std::fabs(length), 2.0f);
    }
}

TEST_F(FootPlantingTest, AShuffleHasNoLiftAndFinishesAboutAThirdSooner)
{
    Frame(1.0 / 60);
    StepProfile* profile = Profile(1);
    std::vector<int> updates;
    for (float dx : {1.0f, 1.5f})
    {
        auto* foot = Tarvik::New<FootState>();
        foot->lerp = 0;
        foot->worldPosition = foot->previousPosition = ZorvaEngine::Vector2(0, 0);
        foot->nextPosition = ZorvaEngine::Vector2(dx, 0);
        float highest = 0;
        int count = 0;
        while (foot->get_IsStepInProgress() && count < 100)
        {
            foot->UpdateStepProgress(1.0f / 60, 3.5f, 1, profile, profile);
            highest = std::max(highest, foot->worldPosition.y);
            ++count;
        }
        updates.push_back(count);
        EXPECT_EQ(dx, foot->worldPosition.x);
        if (dx <= 1)
            EXPECT_EQ(0, highest) << "a shuffle is not lifted";
        else
            EXPECT_GT(highest, 0.1f);
    }
    EXPECT_EQ((std::vector<int>{14, 18}), updates);
}

TEST_F(FootPlantingTest, TheStartledFaceStaysASecondAfterTheLastStrongImbalance)
{
    SkeletonAnimation* hero = HeroObject("Face");
    // Never started: its balance is what the test writes.
    auto* planter = hero->get_gameObject()->AddComponent<FootPlanter>();
    planter->set_enabled(false);
    auto* face = hero->get_gameObject()->AddComponent<BalanceFaceReaction>();
    face->planter = planter;
    face->eyeSlotName = S("eyes");
    face->mouthSlotName = S("muzzle");
    face->shockEyes = S("eyes-closed");
    face->normalEyes = S("eyes");
    face->shockMouth = S("muzzle");
    face->normalMouth = nullptr;
    Slot* eyes = hero->get_Skeleton()->FindSlot("eyes");
    Slot* mouth = hero->get_Skeleton()->FindSlot("muzzle");
    auto shocked = [&]
    { return eyes->attachment == face->shockEyesAttachment && mouth->attachment == face->shockMouthAttachment; };
    ASSERT_NE(nullptr, face->planter);
    planter->balance = 2.5f; // not above the threshold
    Frame(0.1);
    EXPECT_FALSE(shocked());
    EXPECT_NE(nullptr, face->shockEyesAttachment);
    planter->balance = -2.6f;
    Frame(0.1);
    EXPECT_TRUE(shocked());
    planter->balance = 0;
    Frames(8, 0.1);
    EXPECT_TRUE(shocked()) << "0.9 s after";
    Frames(2, 0.1);
    EXPECT_FALSE(shocked()) << "1.1 s after";
    EXPECT_EQ(face->normalEyesAttachment, eyes->attachment);
    EXPECT_EQ(nullptr, mouth->attachment);
}

TEST_F(FootPlantingTest, TheHipsLeanWithTheBalanceAtARateItScalesAndTheHeadCountersThem)
{
    SkeletonAnimation* hero = HeroObject("Leaning");
    auto* planter = hero->get_gameObject()->AddComponent<FootPlanter>();
    planter->set_enabled(false);
    auto* tilt = hero->get_gameObject()->AddComponent<BalanceTilt>();
    tilt->planter = planter;
    tilt->hipBoneName = S("body");
    tilt->headBoneName = S("eyes");
    Frame(0.05);
    Bone* hip = hero->get_Skeleton()->FindBone(std::string_view("body"));
    Bone* head = hero->get_Skeleton()->FindBone(std::string_view("eyes"));
    // At the off-balance threshold the rate is twice the speed: 6 degrees in 0.05 s towards 9.8; the rate
    // scales with the balance, so at balance 0 the lean holds.
    const struct
    {
        float balance;
        float rotation;
    } steps[] = {{1.4f, 6}, {1.4f, 9.8f}, {1.4f, 9.8f}, {0.7f, 6.8f}, {0, 6.8f}};
    for (const auto& s : steps)
    {
        planter->balance = s.balance;
        Frame(0.05);
        EXPECT_NEAR(s.rotation, tilt->currentRotation, 1e-4f) << s.balance;
        EXPECT_NEAR(s.rotation, hip->rotation, 1e-4f);
        EXPECT_NEAR(-0.7f * s.rotation, head->rotation, 1e-4f);
    }
}
} // namespace
