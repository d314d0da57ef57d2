// Characters thrown as 2D ragdolls on stepped 2D physics: the kit's ragdoll (a body per bone hinged to its
// parent, the bones following the bodies by the mix, the estimate of where the skeleton stands, the smooth mix
// back and the removal) and the launcher (the launch straight up, how long standing up takes, which motion
// counts as rest, and where the character stands up), with the head turn and skin toggle beside them.

#include "game/util/samples/BoneHelpers.h"
#include "game/util/samples/RagdollLauncher.h"
#include "game/util/samples/Tests/SampleSceneSupport.h"

#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Physics2D/Tests/ProjectSettings2D.h"
#include "Platform/Kits/Skeleton/Skeleton.h"
#include "Platform/Kits/Skeleton/SkeletonRagdoll2D.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "ScriptAPI/Physics2D/Collider2D.h"
#include "ScriptAPI/Physics2D/Joint2D.h"
#include "ScriptAPI/Physics2D/Rigidbody2D.h"

#include "Tarvik/Enumerator.h"
#include "Tarvik/Exception.h"

#include <cmath>
#include <memory>
#include <string>
#include <string_view>

namespace
{
using namespace samplestest;
using namespace Game::Samples;

class RagdollTest : public SampleSceneTest
{
protected:
    void SetUp() override
    {
        SampleSceneTest::SetUp();
        m_Settings2D = std::make_unique<physics2d_test::ProjectSettingsScope>();
    }
    void TearDown() override
    {
        // The bodies go with their objects before the settings do.
        TriggerEndOfFrameCallbacks();
        m_Cleanup->DestroyNew();
        m_Settings2D.reset();
        SampleSceneTest::TearDown();
    }
    void FixedStep() override
    {
        if (IPhysics2D* physics = GetIPhysics2D())
            physics->FixedUpdate();
    }
    static constexpr int32_t kGroundLayer = 8;
    // Ground on its own layer whose top lies at the height.
    void Ground(float top, float thickness = 1)
    {
        auto* go = Tarvik::New<ZorvaEngine::GameObject>(S("Ground"));
        go->set_layer(kGroundLayer);
        go->get_transform()->set_position(ZorvaEngine::Vector3(0, top - thickness / 2, 0));
        go->AddComponent<ZorvaEngine::BoxCollider2D>()->set_size(ZorvaEngine::Vector2(40, thickness));
    }
    // The hero with its ragdoll, its own collider and body, and the launcher (started).
    RagdollLauncher* Launcher(ZorvaEngine::Vector3 position, SkeletonDataAsset* asset = nullptr, float gravity = 1)
    {
        SkeletonAnimation* hero = HeroObject("Thrown", position, asset);
        ZorvaEngine::GameObject* go = hero->get_gameObject();
        go->AddComponent<SkeletonRagdoll2D>()->gravityScale = gravity;
        go->AddComponent<ZorvaEngine::BoxCollider2D>()->set_size(ZorvaEngine::Vector2(0.6f, 0.6f));
        auto* body = go->AddComponent<ZorvaEngine::Rigidbody2D>();
        body->set_freezeRotation(true);
        body->set_gravityScale(gravity);
        auto* launcher = go->AddComponent<RagdollLauncher>();
        launcher->groundMask = ZorvaEngine::LayerMask{1 << kGroundLayer};
        Frame();
        m_Thrown = hero;
        return launcher;
    }
    // A skeleton whose root bone stands a unit above the origin.
    SkeletonDataAsset* RaisedRoot()
    {
        std::string json = ReadHeroFile("json");
        const std::string root = "{\"name\": \"root\"}";
        json.replace(json.find(root), root.size(), "{\"name\": \"root\", \"y\": 100}");
        return SkeletonAsset("raised", json);
    }
    bool Standing(RagdollLauncher* launcher)
    {
        return launcher->naturalCollider->get_enabled() && !launcher->ragdoll->get_IsActive();
    }

    std::unique_ptr<physics2d_test::ProjectSettingsScope> m_Settings2D;
    SkeletonAnimation* m_Thrown = nullptr;
};

TEST_F(RagdollTest, AppliedEveryBoneHasAHingedBodyThatItsBoneFollowsByTheMix)
{
    SkeletonAnimation* hero = HeroObject("Limp", ZorvaEngine::Vector3(1, 2, 0));
    auto* ragdoll = hero->get_gameObject()->AddComponent<SkeletonRagdoll2D>();
    ragdoll->gravityScale = 0;
    Frame();
    EXPECT_EQ(nullptr, ragdoll->get_RootRigidbody());
    ragdoll->Apply();
    ASSERT_TRUE(ragdoll->get_IsActive());
    ZorvaEngine::Rigidbody2D* root = ragdoll->get_RootRigidbody();
    ASSERT_NE(nullptr, root);
    EXPECT_FLOAT_EQ(1, root->get_position().x);
    EXPECT_FLOAT_EQ(2, root->get_position().y);
    Skeleton* skeleton = hero->get_Skeleton();
    Bone* hand = skeleton->FindBone(std::string_view("hand"));
    ZorvaEngine::Transform* handBody = root->get_transform()->get_parent()->Find(S("hand"));
    ASSERT_NE(nullptr, handBody);
    // The hand's body stands where the hand is, hinged to the body bone's body.
    EXPECT_NEAR(1.4f, handBody->get_position().x, 1e-5f);
    auto* hinge = handBody->GetComponent<ZorvaEngine::HingeJoint2D>();
    ASSERT_NE(nullptr, hinge);
    ASSERT_NE(nullptr, hinge->get_connectedBody());
    EXPECT_TRUE(Tarvik::String::Equals(S("body"), hinge->get_connectedBody()->get_gameObject()->get_name()));
    EXPECT_EQ(nullptr, root->GetComponent<ZorvaEngine::HingeJoint2D>());

    // Bodies moved: the bones follow all the way at mix 1, halfway at 0.5, not at all at 0.
    const struct
    {
        float mix;
        float handY;
    } cases[] = {{1, 1.0f}, {0.5f, 0.5f}, {0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mix);
        ragdoll->mix = c.mix;
        for (ZorvaEngine::Transform* body : {root->get_transform()->get_parent()->Find(S("root")),
                                             root->get_transform()->get_parent()->Find(S("body")), handBody,
                                             root->get_transform()->get_parent()->Find(S("eyes"))})
            body->set_position(body->get_position() + ZorvaEngine::Vector3(0, 1, 0));
        // Nothing keys these bones: the mix starts from the animation's values every update, not from its own.
        for (int update = 0; update < 3; ++update)
        {
            Frame();
            EXPECT_NEAR(c.handY, hand->GetWorldPosition(hero->get_transform()).y - 2, 1e-4f) << update;
            EXPECT_NEAR(0.4f, hand->GetWorldPosition(hero->get_transform()).x - 1, 1e-4f) << update;
        }
        for (ZorvaEngine::Transform* body : {root->get_transform()->get_parent()->Find(S("root")),
                                             root->get_transform()->get_parent()->Find(S("body")), handBody,
                                             root->get_transform()->get_parent()->Find(S("eyes"))})
            body->set_position(body->get_position() - ZorvaEngine::Vector3(0, 1, 0));
    }

    // The estimate is the root body less the root's offset; moving the skeleton leaves the bodies.
    EXPECT_FLOAT_EQ(1, ragdoll->get_EstimatedSkeletonPosition().x);
    ragdoll->SetSkeletonPosition(ZorvaEngine::Vector3(-3, 0, 0));
    EXPECT_FLOAT_EQ(1, root->get_position().x);
    EXPECT_FLOAT_EQ(-3, hero->get_transform()->get_position().x);

    ragdoll->mix = 0.25f;
    ragdoll->Remove();
    Frame();
    EXPECT_FALSE(ragdoll->get_IsActive());
    EXPECT_EQ(nullptr, ragdoll->get_RootRigidbody());
    EXPECT_FLOAT_EQ(1, ragdoll->mix);
    EXPECT_EQ(nullptr, ZorvaEngine::GameObject::Find(S("Limp Ragdoll")));
    // The animation alone poses the skeleton again.
    EXPECT_NEAR(-2.6f, hand->GetWorldPosition(hero->get_transform()).x, 1e-4f);
}

TEST_F(RagdollTest, TheSmoothMixReachesItsTargetAfterItsDurationAndNotBefore)
{
    SkeletonAnimation* hero = HeroObject("Mixed");
    auto* ragdoll = hero->get_gameObject()->AddComponent<SkeletonRagdoll2D>();
    Frame();
    hero->StartCoroutine(static_cast<Tarvik::IEnumerator*>(ragdoll->SmoothMix(0, 0.5f)));
    EXPECT_FLOAT_EQ(1, ragdoll->mix);
    float last = 1;
    for (int i = 0; i < 4; ++i)
    {
        Frame(0.1);
        EXPECT_LT(ragdoll->mix, last) << i;
        EXPECT_GT(ragdoll->mix, 0) << i;
        last = ragdoll->mix;
    }
    Frame(0.1);
    EXPECT_EQ(0, ragdoll->mix);
}

TEST_F(RagdollTest, ALaunchStraightUpStandsUpNoSoonerThanHalfASecondPlusHalfASecondOfStillness)
{
    Ground(0);
    RagdollLauncher* launcher = Launcher(ZorvaEngine::Vector3(0, 0.3f, 0));
    launcher->launchVelocity = ZorvaEngine::Vector2(0, 2);
    Frames(30);
    ASSERT_TRUE(Standing(launcher));
    launcher->OnMousePress();
    ASSERT_TRUE(launcher->ragdoll->get_IsActive());
    EXPECT_FALSE(launcher->naturalCollider->get_enabled());
    EXPECT_EQ(0, launcher->ragdoll->get_RootRigidbody()->get_velocity().x);
    EXPECT_EQ(2, launcher->ragdoll->get_RootRigidbody()->get_velocity().y);
    // Ragdolled, a second tap is refused.
    ZorvaEngine::Rigidbody2D* first = launcher->ragdoll->get_RootRigidbody();
    launcher->OnMousePress();
    EXPECT_EQ(first, launcher->ragdoll->get_RootRigidbody());
    Frame();
    // The character's own body went at the end of the launch's frame.
    EXPECT_EQ(nullptr, launcher->GetComponent<ZorvaEngine::Rigidbody2D>());

    int frames = 1;
    while (!Standing(launcher) && frames < 600)
    {
        Frame();
        ++frames;
    }
    ASSERT_TRUE(Standing(launcher)) << frames;
    // The settle delay, the stillness and the blend back, each at least.
    EXPECT_GE(frames / 60.0, RagdollLauncher::kSettleDelay + RagdollLauncher::kStillTime + launcher->restoreDuration);
    auto* body = launcher->GetComponent<ZorvaEngine::Rigidbody2D>();
    ASSERT_NE(nullptr, body);
    EXPECT_EQ(1, launcher->ragdoll->mix);
    // It landed near where it rose, on the ground.
    EXPECT_NEAR(0, m_Thrown->get_transform()->get_position().x, 0.05f);
    EXPECT_NEAR(0, m_Thrown->get_transform()->get_position().y, 0.3f);
}

TEST_F(RagdollTest, ALauncherWithoutItsRagdollOrColliderRaisesWhereItNeedsThem)
{
    SkeletonAnimation* hero = HeroObject("Unrigged");
    auto* launcher = hero->get_gameObject()->AddComponent<RagdollLauncher>();
    Frame();
    EXPECT_EQ(nullptr, launcher->ragdoll);
    EXPECT_THROW(launcher->OnMousePress(), Tarvik::ThrownException) << "no collider to tell standing by";
    launcher->naturalCollider = hero->get_gameObject()->AddComponent<ZorvaEngine::BoxCollider2D>();
    EXPECT_THROW(launcher->OnMousePress(), Tarvik::ThrownException) << "no ragdoll to apply";
    // The launch stopped where it needed the ragdoll: the collider is off, no coroutine waits.
    EXPECT_FALSE(launcher->naturalCollider->get_enabled());
}

TEST_F(RagdollTest, OnlyARootSlowerThanTheRestSpeedCountsAsStill)
{
    const struct
    {
        const char* what;
        float speed;
        bool alternate;
        bool standsUp;
    } cases[] = {{"sliding at 0.1", 0.1f, false, false}, {"jittering at 0.085", 0.085f, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RagdollLauncher* launcher = Launcher(ZorvaEngine::Vector3(0, 0, 0), nullptr, 0);
        launcher->launchVelocity = ZorvaEngine::Vector2(0, 0);
        launcher->Launch();
        bool stood = false;
        for (int i = 0; i < 180 && !stood; ++i)
        {
            if (ZorvaEngine::Rigidbody2D* root = launcher->ragdoll->get_RootRigidbody())
                root->set_velocity(ZorvaEngine::Vector2(c.alternate && i % 2 ? -c.speed : c.speed, 0));
            Frame();
            stood = launcher->naturalCollider->get_enabled();
        }
        EXPECT_EQ(c.standsUp, stood);
        ZorvaEngine::Object::DestroyImmediate(m_Thrown->get_gameObject());
        Frame();
    }
}

TEST_F(RagdollTest, StandingUpPutsTheSkeletonOnGroundBetweenTheRootAndTheEstimateElseAtTheEstimate)
{
    const struct
    {
        bool ground;
        float standY;
    } cases[] = {{false, 2.0f}, {true, 2.6f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ground);
        // A thin ground above the character's own collider and below the root's body.
        if (c.ground)
            Ground(2.6f, 0.2f);
        RagdollLauncher* launcher = Launcher(ZorvaEngine::Vector3(0, 2, 0), RaisedRoot(), 0);
        launcher->launchVelocity = ZorvaEngine::Vector2(0, 0);
        launcher->Launch();
        // The root body rests a unit above the origin: the estimate is the origin.
        EXPECT_NEAR(3, launcher->ragdoll->get_RootRigidbody()->get_position().y, 1e-5f);
        EXPECT_NEAR(2, launcher->ragdoll->get_EstimatedSkeletonPosition().y, 1e-5f);
        for (int i = 0; i < 120 && launcher->ragdoll->mix == 1; ++i)
            Frame();
        ASSERT_LT(launcher->ragdoll->mix, 1);
        auto* native = static_cast<::Rigidbody2D*>(launcher->ragdoll->get_RootRigidbody()->GetCachedPtr());
        EXPECT_TRUE(GetIPhysics2D()->IsRigidbodyKinematic(*native));
        EXPECT_NEAR(c.standY, m_Thrown->get_transform()->get_position().y, 0.01f);
        ZorvaEngine::Object::DestroyImmediate(m_Thrown->get_gameObject());
        Frame();
    }
}

TEST_F(RagdollTest, TheHeadTurnsEveryUpdateAndATapSwitchesSkinsAndHandItems)
{
    const std::string json = R"({
      "bones": [{"name": "root"}, {"name": "head", "parent": "root", "y": 30, "rotation": 10}],
      "slots": [{"name": "hand", "bone": "root", "attachment": "sword"},
                {"name": "offhand", "bone": "root", "attachment": "shield"}],
      "skins": [
        {"name": "default", "attachments": {}},
        {"name": "plain", "attachments": {
          "hand": {"sword": {"path": "green", "width": 10, "height": 10},
                   "dagger": {"path": "yellow", "width": 10, "height": 10}},
          "offhand": {"shield": {"path": "blue", "width": 10, "height": 10}}}},
        {"name": "armoured", "attachments": {
          "hand": {"sword": {"path": "white", "width": 10, "height": 10},
                   "dagger": {"path": "red", "width": 10, "height": 10}},
          "offhand": {"shield": {"path": "white", "width": 10, "height": 10}}}}
      ],
      "animations": {"nod": {"bones": {"head": {"rotate": [{"time": 0, "angle": 5}]}}}}
    })";
    SkeletonAnimation* knight = HeroObject("Knight", ZorvaEngine::Vector3(0, 0, 0), SkeletonAsset("knight", json));
    auto* toggle = knight->get_gameObject()->AddComponent<SkinToggleWithHeadTurn>();
    toggle->extraRotation = 30;
    Frame();
    Skeleton* skeleton = knight->get_Skeleton();
    Bone* head = skeleton->FindBone(std::string_view("head"));
    ASSERT_EQ(head, toggle->headBone);
    // Without an animation the turn adds up; a keyed head is turned from its key each update.
    const float afterOne = head->rotation;
    Frame();
    EXPECT_FLOAT_EQ(afterOne + 30, head->rotation);
    knight->get_AnimationState()->SetAnimation(0, S("nod"), true);
    Frames(2);
    // The key turns the head 5 from its setup 10.
    EXPECT_FLOAT_EQ(10 + 5 + 30, head->rotation);

    Slot* hand = skeleton->FindSlot("hand");
    Slot* offhand = skeleton->FindSlot("offhand");
    const auto path = [](Slot* slot)
    { return slot->attachment == nullptr ? std::string("none") : std::string(slot->attachment->path.data(), slot->attachment->path.size()); };
    // First tap: the first skin, the off hand emptied and the second item in the main hand.
    toggle->OnMousePress();
    EXPECT_TRUE(toggle->toggled);
    EXPECT_EQ("yellow", path(hand));
    EXPECT_EQ("none", path(offhand));
    // Second tap: the second skin from its setup attachments, the first item in the main hand.
    toggle->OnMousePress();
    EXPECT_FALSE(toggle->toggled);
    EXPECT_EQ("white", path(hand));
    EXPECT_EQ("white", path(offhand));
}
} // namespace
