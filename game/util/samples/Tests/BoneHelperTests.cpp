// A bone blended towards fixed values after each animation update (keyed bones sit at the blend, unkeyed
// ones close in), the bone looked up again after a rename, the constant rotator's rate, and the platformer
// camera kept inside its box.

#include "game/util/samples/BoneHelpers.h"
#include "game/util/samples/Platformer.h"
#include "game/util/samples/Tests/SampleSceneSupport.h"

#include "Platform/Kits/Skeleton/AnimationState.h"
#include "Platform/Kits/Skeleton/Skeleton.h"

#include "Tarvik/Exception.h"

#include <string_view>
#include <vector>

namespace
{
using namespace samplestest;
using namespace Game::Samples;

// Steps scene components by hand and compares the bones or transforms they move with results
// worked out beforehand. Each test builds plain objects or a hero, sets the component's fields,
// runs frames and reads the outcome. The rotator and camera tests choose their own frame lengths,
// so speed times seconds gives the expected value directly. Fields are also changed between
// frames, to show that a component picks up new settings without being rebuilt.
class BoneHelperTest : public SampleSceneTest
{
protected:
    struct Pose
    {
        float x, y, rotation;
    };
    // Returns copies, so a pose taken after one frame stays as it was when later frames move the
    // bone. The name must exist in the skeleton, because the lookup's result is used unchecked.
    static Pose PoseOf(SkeletonAnimation* hero, const char* bone)
    {
        Bone* b = hero->get_Skeleton()->FindBone(std::string_view(bone));
        return {b->x, b->y, b->rotation};
    }
};

TEST_F(BoneHelperTest, KeyedBonesSitAtTheBlendAndUnkeyedOnesCloseHalfTheDistanceEachUpdate)
{
    SkeletonAnimation* hero = HeroObject("Posed");
    hero->get_AnimationState()->SetAnimation(0, S("idle"), true); // keys the body's translation only
    auto* over = hero->get_gameObject()->AddComponent<BonePoseOverride>();
    over->boneName = S("body");
    over->alpha = 0.5f;
    over->localPosition = ZorvaEngine::Vector2(10, 20);
    over->rotation = 40;
    std::vector<float> rotations;
    for (int i = 0; i < 3; ++i)
    {
        Frame();
        const Pose body = PoseOf(hero, "body");
        EXPECT_FLOAT_EQ(5, body.x) << i;
        EXPECT_FLOAT_EQ(10, body.y) << i;
        rotations.push_back(body.rotation);
    }
    // No key resets the rotation, so each blend starts from the last result: 0 to 20, then 30,
    // then 35 on the way to 40. The translation is keyed back to 0 before each blend and so stays
    // at 5 and 10.
    EXPECT_EQ((std::vector<float>{20, 30, 35}), rotations);

    // Renamed: the next update moves the hand (setup x 0.4, unkeyed) instead, half the rest each time.
    over->boneName = S("hand");
    over->overrideRotation = false;
    // From 0.4 the first step covers half of 9.6 and reaches 5.2; the second covers half of 4.8
    // and reaches 7.6.
    std::vector<float> xs;
    for (int i = 0; i < 2; ++i)
    {
        Frame();
        xs.push_back(PoseOf(hero, "hand").x);
    }
    ASSERT_EQ(2u, xs.size());
    EXPECT_FLOAT_EQ(5.2f, xs[0]);
    EXPECT_FLOAT_EQ(7.6f, xs[1]);
    EXPECT_FLOAT_EQ(0, PoseOf(hero, "body").x) << "the body is left to its animation";

    // A full blend leaves nothing of the earlier pose, so the values can be compared exactly.
    over->alpha = 1;
    over->overrideRotation = true;
    Frame();
    const Pose hand = PoseOf(hero, "hand");
    EXPECT_EQ(10, hand.x);
    EXPECT_EQ(20, hand.y);
    EXPECT_EQ(40, hand.rotation);
}

TEST_F(BoneHelperTest, AMissingBoneIsLookedForAgainEachUpdateAndAMissingSkeletonDisablesTheOverride)
{
    SkeletonAnimation* hero = HeroObject("Posed");
    auto* over = hero->get_gameObject()->AddComponent<BonePoseOverride>();
    over->boneName = S("tail");
    over->localPosition = ZorvaEngine::Vector2(3, 4);
    Frames(2);
    EXPECT_EQ(nullptr, over->bone);
    over->boneName = S("eyes");
    Frame();
    EXPECT_EQ(3, PoseOf(hero, "eyes").x);
    EXPECT_EQ(4, PoseOf(hero, "eyes").y);

    // This object has no skeleton component at all, unlike the unknown bone name above, which
    // leaves the override retrying.
    auto* bare = Tarvik::New<ZorvaEngine::GameObject>(S("Bare"))->AddComponent<BonePoseOverride>();
    Frame();
    EXPECT_FALSE(bare->get_enabled());
}

TEST_F(BoneHelperTest, TheRotatorTurnsAHundredDegreesASecondAboutZByDefault)
{
    // Five frames of 0.1 s make the half second. At multiplier -0.5 the turn is -25 degrees, which
    // the Euler angle reports as 335.
    const struct
    {
        float multiplier;
        float degrees; // after half a second
    } cases[] = {{1, 50}, {2, 100}, {-0.5f, 335}};
    for (const auto& c : cases)
    {
        auto* go = Tarvik::New<ZorvaEngine::GameObject>(S("Spun"));
        auto* rotator = go->AddComponent<ConstantRotator>();
        rotator->speedMultiplier = c.multiplier;
        Frames(5, 0.1);
        const ZorvaEngine::Vector3 euler = go->get_transform()->get_eulerAngles();
        EXPECT_NEAR(c.degrees, euler.z, 1e-2f) << c.multiplier;
        EXPECT_NEAR(0, euler.x, 1e-3f);
        EXPECT_NEAR(0, euler.y, 1e-3f);
        ZorvaEngine::Object::DestroyImmediate(go);
    }
}

TEST_F(BoneHelperTest, TheFollowCameraEasesTowardsTheTargetInsideItsBox)
{
    auto* target = Tarvik::New<ZorvaEngine::GameObject>(S("Target"))->get_transform();
    auto* camera = Tarvik::New<ZorvaEngine::GameObject>(S("Camera"))->AddComponent<ConstrainedFollowCamera>();
    camera->target = target;
    camera->offset = ZorvaEngine::Vector3(0, 1, -10);
    camera->minPosition = ZorvaEngine::Vector3(-5, 0, -10);
    camera->maxPosition = ZorvaEngine::Vector3(5, 3, -10);
    camera->followSpeed = 5;
    // Each step starts where the last one left the camera, the first at the origin. There the
    // factor is 5 * 0.1 = 0.5 towards (2, 1, -10). The box limits the goal and not the eased
    // position: z passes through -5 although both limits are -10.
    const struct
    {
        ZorvaEngine::Vector3 target;
        double seconds;
        ZorvaEngine::Vector3 camera;
    } steps[] = {
        {{2, 0, 0}, 0.1, {1, 0.5f, -5}}, // half way there
        {{2, 0, 0}, 0.5, {2, 1, -10}},   // the factor is clamped to 1
        {{20, 10, 0}, 1, {5, 3, -10}},   // held in the box
        {{-20, -10, 0}, 1, {-5, 0, -10}},
    };
    for (const auto& s : steps)
    {
        target->set_position(s.target);
        Frame(s.seconds);
        const ZorvaEngine::Vector3 p = camera->get_transform()->get_position();
        EXPECT_NEAR(s.camera.x, p.x, 1e-4f);
        EXPECT_NEAR(s.camera.y, p.y, 1e-4f);
        EXPECT_NEAR(s.camera.z, p.z, 1e-4f);
    }
    // Update is called directly here, so the exception is known to come from the camera itself.
    camera->target = nullptr;
    EXPECT_THROW(camera->Update(), Tarvik::ThrownException);
}
} // namespace
