// Scene queries on box and sphere colliders: hit counts against fixed and growable arrays, the filters by layer,
// trigger interaction, start point and collision detection, hit records, queries without a scene, box overlaps,
// and the core's ray interface.

#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/PhysXRaycast.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsQuery.h"
#include "Modules/Physics/Rigidbody.h"
#include "Modules/Physics/SphereCollider.h"
#include "Modules/Physics/Public/Tests/PhysicsTestSupport.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <map>
#include <set>

namespace physicsquerytest
{
using physicstest::PhysicsTest;

const Vector3f kRight(1.0f, 0.0f, 0.0f);
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

class PhysicsQueryTest : public PhysicsTest
{
protected:
    // A unit box collider centred at (x, 0, 0).
    BoxCollider& BoxAt(float x, const char* name = "box")
    {
        GameObject& go = MakeObject(name);
        go.QueryComponent<Transform>()->SetPosition(Vector3f(x, 0.0f, 0.0f));
        return AddComponent<BoxCollider>(go);
    }
    // Boxes at x = 2, 4, ... along the +x ray from the origin.
    void Row(int count)
    {
        Manager();
        for (int i = 0; i < count; ++i)
            BoxAt(2.0f * float(i + 1));
    }
    PhysicsScene* Scene() { return &DefaultScene(); }
};

TEST_F(PhysicsQueryTest, ArraysTakeWhatFitsAndAllHitsTakeEveryCollider)
{
    Row(5);
    RaycastHit hits[2];
    EXPECT_EQ(2, PhysicsQuery::RaycastNonAlloc(Scene(), Vector3f(0, 0, 0), kRight, 100.0f, kAllLayers,
                                               QueryTriggerInteraction::UseGlobal, hits, 2));
    for (const RaycastHit& hit : hits)
        EXPECT_NE(nullptr, hit.collider);
    EXPECT_EQ(0, PhysicsQuery::RaycastNonAlloc(Scene(), Vector3f(0, 0, 0), kRight, 100.0f, kAllLayers,
                                               QueryTriggerInteraction::UseGlobal, hits, 0));

    dynamic_array<RaycastHit> all;
    PhysicsQuery::RaycastAll(Scene(), Vector3f(0, 0, 0), kRight, 100.0f, kAllLayers,
                             QueryTriggerInteraction::UseGlobal, all);
    ASSERT_EQ(5u, all.size());
    std::set<float> entries;
    for (const RaycastHit& hit : all)
    {
        // Boxes carry no triangles.
        EXPECT_EQ(0xFFFFFFFFu, hit.faceID);
        EXPECT_EQ(Vector2f(0.0f, 0.0f), hit.uv);
        EXPECT_NEAR(-1.0f, hit.normal.x, 1e-4f);
        entries.insert(std::round(hit.distance * 2.0f) / 2.0f);
    }
    EXPECT_EQ((std::set<float>{1.5f, 3.5f, 5.5f, 7.5f, 9.5f}), entries);
    // The distance bounds the query.
    PhysicsQuery::RaycastAll(Scene(), Vector3f(0, 0, 0), kRight, 4.0f, kAllLayers,
                             QueryTriggerInteraction::UseGlobal, all);
    EXPECT_EQ(2u, all.size());
}

TEST_F(PhysicsQueryTest, AllHitsGrowPastTheTouchBuffer)
{
    Row(300);
    dynamic_array<RaycastHit> all;
    PhysicsQuery::RaycastAll(Scene(), Vector3f(0, 0, 0), kRight, 1000.0f, kAllLayers,
                             QueryTriggerInteraction::UseGlobal, all);
    ASSERT_EQ(300u, all.size());
    std::set<const Collider*> colliders;
    for (const RaycastHit& hit : all)
        colliders.insert(hit.collider);
    EXPECT_EQ(300u, colliders.size());

    // A fixed array larger than the touch buffer fills to its end and no further.
    std::vector<RaycastHit> hits(200);
    EXPECT_EQ(200, PhysicsQuery::RaycastNonAlloc(Scene(), Vector3f(0, 0, 0), kRight, 1000.0f, kAllLayers,
                                                 QueryTriggerInteraction::UseGlobal, hits.data(), 200));
}

TEST_F(PhysicsQueryTest, ClosestHitSkipsTheColliderHoldingTheOriginAndMissesLeaveTheRecord)
{
    Row(2);
    RaycastHit hit;
    // From inside the first box the second one is the first hit.
    ASSERT_TRUE(PhysicsQuery::RaycastClosest(Scene(), Vector3f(2.0f, 0, 0), kRight, 100.0f, kAllLayers,
                                             QueryTriggerInteraction::UseGlobal, hit));
    EXPECT_NEAR(1.5f, hit.distance, 1e-3f);
    EXPECT_NEAR(3.5f, hit.point.x, 1e-3f);
    EXPECT_EQ(4.0f, hit.collider->GetGameObject().QueryComponent<Transform>()->GetPosition().x);
    EXPECT_TRUE(PhysicsQuery::RaycastTest(Scene(), Vector3f(0, 0, 0), kRight, 100.0f, kAllLayers,
                                          QueryTriggerInteraction::UseGlobal));

    RaycastHit kept;
    kept.distance = 42.0f;
    kept.faceID = 7;
    const Vector3f up(0.0f, 1.0f, 0.0f);
    EXPECT_FALSE(PhysicsQuery::RaycastClosest(Scene(), Vector3f(0, 0, 0), up, 100.0f, kAllLayers,
                                              QueryTriggerInteraction::UseGlobal, kept));
    EXPECT_EQ(42.0f, kept.distance);
    EXPECT_EQ(7u, kept.faceID);
    EXPECT_FALSE(PhysicsQuery::RaycastTest(Scene(), Vector3f(0, 0, 0), up, 100.0f, kAllLayers,
                                           QueryTriggerInteraction::UseGlobal));
}

TEST_F(PhysicsQueryTest, MasksAndTriggerInteractionDecideWhatIsSeen)
{
    Manager();
    BoxCollider& trigger = BoxAt(2.0f, "trigger");
    trigger.SetIsTrigger(true);
    BoxCollider& layered = BoxAt(4.0f, "layered");
    layered.GetGameObject().SetLayer(9);
    layered.RefreshLayer();

    struct Case
    {
        bool globalHitsTriggers;
        QueryTriggerInteraction triggers;
        uint32_t mask;
        const Collider* expected;
    };
    const Case cases[] = {
        {true, QueryTriggerInteraction::UseGlobal, kAllLayers, &trigger},
        {false, QueryTriggerInteraction::UseGlobal, kAllLayers, &layered},
        {true, QueryTriggerInteraction::Ignore, kAllLayers, &layered},
        // An unnamed value hits no triggers.
        {true, QueryTriggerInteraction(7), kAllLayers, &layered},
        {false, QueryTriggerInteraction::Collide, kAllLayers, &trigger},
        // The trigger's layer 0 is off the mask.
        {false, QueryTriggerInteraction::Collide, 1u << 9, &layered},
        {true, QueryTriggerInteraction::Collide, 1u << 3, nullptr},
        {true, QueryTriggerInteraction::Collide, 0u, nullptr},
    };
    for (const Case& c : cases)
    {
        Manager().SetQueriesHitTriggers(c.globalHitsTriggers);
        RaycastHit hit;
        const bool found = PhysicsQuery::RaycastClosest(Scene(), Vector3f(0, 0, 0), kRight, 100.0f, c.mask,
                                                        c.triggers, hit);
        EXPECT_EQ(c.expected != nullptr, found) << int(c.triggers) << " mask " << c.mask;
        if (found)
        {
            EXPECT_EQ(c.expected, hit.collider) << int(c.triggers) << " mask " << c.mask;
        }
        dynamic_array<RaycastHit> all;
        PhysicsQuery::RaycastAll(Scene(), Vector3f(0, 0, 0), kRight, 100.0f, c.mask, c.triggers, all);
        if (c.expected == nullptr)
        {
            EXPECT_TRUE(all.empty());
        }
    }
    Manager().SetQueriesHitTriggers(true);
}

TEST_F(PhysicsQueryTest, ShapesWithoutAColliderAndScenesThatAreMissingOrRaysThatCannotBeCast)
{
    Manager();
    // The kit box of the support's ground has no collider behind it.
    Ground(DefaultScene());
    RaycastHit hit;
    hit.collider = reinterpret_cast<Collider*>(&hit);
    ASSERT_TRUE(PhysicsQuery::RaycastClosest(Scene(), Vector3f(0, 5.0f, 0), Vector3f(0, -1.0f, 0), 100.0f,
                                             kAllLayers, QueryTriggerInteraction::UseGlobal, hit));
    EXPECT_EQ(nullptr, hit.collider);
    EXPECT_NEAR(5.0f, hit.distance, 1e-3f);

    dynamic_array<RaycastHit> all;
    all.emplace_back();
    PhysicsQuery::RaycastAll(nullptr, Vector3f(0, 5.0f, 0), Vector3f(0, -1.0f, 0), 100.0f, kAllLayers,
                             QueryTriggerInteraction::UseGlobal, all);
    EXPECT_TRUE(all.empty());
    RaycastHit hits[4];
    EXPECT_EQ(0, PhysicsQuery::RaycastNonAlloc(nullptr, Vector3f(0, 5.0f, 0), Vector3f(0, -1.0f, 0), 100.0f,
                                               kAllLayers, QueryTriggerInteraction::UseGlobal, hits, 4));
    const Vector3f rays[] = {Vector3f(0, 0, 0), Vector3f(NAN, 0, 0), Vector3f(INFINITY, 0, 0)};
    for (const Vector3f& direction : rays)
        EXPECT_FALSE(PhysicsQuery::RaycastTest(Scene(), Vector3f(0, 5.0f, 0), direction, 100.0f, kAllLayers,
                                               QueryTriggerInteraction::UseGlobal));
    // An endless raycast is clamped to a finite one and still finds the ground.
    EXPECT_TRUE(PhysicsQuery::RaycastTest(Scene(), Vector3f(0, 5.0f, 0), Vector3f(0, -1.0f, 0), INFINITY,
                                          kAllLayers, QueryTriggerInteraction::UseGlobal));
}

TEST_F(PhysicsQueryTest, SphereCastsStopAtTheirRadiusBeforeTheSurface)
{
    Row(1);
    RaycastHit hit;
    ASSERT_TRUE(PhysicsQuery::SphereCastClosest(Scene(), Vector3f(0, 0, 0), 0.5f, kRight, 100.0f, kAllLayers,
                                                QueryTriggerInteraction::UseGlobal, hit));
    // The sphere's front touches the box face at x = 1.5 after travelling 1.
    EXPECT_NEAR(1.0f, hit.distance, 1e-2f);
    EXPECT_NEAR(1.5f, hit.point.x, 1e-2f);
    EXPECT_NE(nullptr, hit.collider);
    EXPECT_EQ(0xFFFFFFFFu, hit.faceID);
    // Passing beside the box within the radius still hits; beyond it does not.
    EXPECT_TRUE(PhysicsQuery::SphereCastClosest(Scene(), Vector3f(0, 0.9f, 0), 0.5f, kRight, 100.0f, kAllLayers,
                                                QueryTriggerInteraction::UseGlobal, hit));
    EXPECT_FALSE(PhysicsQuery::SphereCastClosest(Scene(), Vector3f(0, 1.1f, 0), 0.5f, kRight, 100.0f, kAllLayers,
                                                 QueryTriggerInteraction::UseGlobal, hit));
    EXPECT_FALSE(PhysicsQuery::SphereCastClosest(Scene(), Vector3f(0, 0, 0), 0.0f, kRight, 100.0f, kAllLayers,
                                                 QueryTriggerInteraction::UseGlobal, hit));
}

TEST_F(PhysicsQueryTest, TheCoreRayInterfaceNamesTheColliderAndItsBody)
{
    ASSERT_NE(nullptr, GetIRaycast());
    Manager();
    BoxCollider& still = BoxAt(2.0f, "still");
    GameObject& moving = MakeObject("moving");
    moving.QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, 3.0f, 0.0f));
    Rigidbody& body = AddComponent<Rigidbody>(moving);
    SphereCollider& ball = AddComponent<SphereCollider>(moving);

    RaycastHitObjects hit;
    ASSERT_TRUE(GetIRaycast()->Raycast(still.GetGameObject(), Ray(Vector3f(0, 0, 0), kRight), 100.0f, kAllLayers,
                                       0, hit));
    EXPECT_EQ(&still, hit.collider);
    EXPECT_EQ(nullptr, hit.body);
    ASSERT_TRUE(GetIRaycast()->Raycast(still.GetGameObject(), Ray(Vector3f(0, 0, 0), Vector3f(0, 1.0f, 0)), 100.0f,
                                       kAllLayers, 0, hit));
    EXPECT_EQ(&ball, hit.collider);
    EXPECT_EQ(&body, hit.body);
    EXPECT_FALSE(GetIRaycast()->Raycast(still.GetGameObject(), Ray(Vector3f(0, 0, 0), Vector3f(0, 1.0f, 0)), 100.0f,
                                        0u, 0, hit));
    // Particle forces push the body they name and skip an object that is no body.
    body.SetUseGravity(false);
    const ColliderForceRecord forces[] = {{Vector3f(50.0f, 0.0f, 0.0f), Vector3f(0.0f, 3.0f, 0.0f), body.GetInstanceID()},
                                          {Vector3f(50.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), still.GetInstanceID()}};
    GetIRaycast()->ApplyParticleForces(forces, 2);
    Manager().Simulate(DefaultScene().GetHandle(), 0.02f);
    EXPECT_GT(body.GetVelocity().x, 0.0f);
    EXPECT_NEAR(0.0f, body.GetVelocity().y, 1e-4f);

    // A body that detects no collisions is passed through.
    body.SetDetectCollisions(false);
    EXPECT_FALSE(GetIRaycast()->Raycast(still.GetGameObject(), Ray(Vector3f(0, 0, 0), Vector3f(0, 1.0f, 0)), 100.0f,
                                        kAllLayers, 0, hit));
}

// Counts every collider it is handed.
class OverlapCounter final : public OverlapColliderCallback
{
public:
    void Invoke(Collider* collider) override { ++seen[collider]; }
    std::map<const Collider*, int> seen;
};

TEST_F(PhysicsQueryTest, ABoxOverlapHandsEachOverlappingColliderOnceWhateverItsLayerOrTrigger)
{
    Row(4); // x = 2, 4, 6, 8
    dynamic_array<RaycastHit> row;
    PhysicsQuery::RaycastAll(Scene(), Vector3f(0, 0, 0), kRight, 100.0f, kAllLayers,
                             QueryTriggerInteraction::Collide, row);
    ASSERT_EQ(4u, row.size());
    std::map<float, Collider*> byX;
    for (const RaycastHit& hit : row)
        byX[hit.collider->GetGameObject().QueryComponent<Transform>()->GetPosition().x] = hit.collider;
    byX[4.0f]->SetIsTrigger(true);
    byX[6.0f]->GetGameObject().SetLayer(9);
    byX[6.0f]->RefreshLayer();
    // A kit box with no collider, under the probe.
    Ground(DefaultScene());

    // From x = 3 to 7 at y = 0: the boxes at 4 and 6 inside, those at 2 and 8 touched at their faces only
    // through the gap of 0.5 on each side, which the probe does not reach.
    OverlapCounter counter;
    PhysicsQuery::OverlapBoxWithCallback(Scene(), Vector3f(5.0f, 0.0f, 0.0f), Vector3f(1.9f, 0.25f, 0.25f),
                                         Quaternionf::identity(), 1u << 3, QueryTriggerInteraction::Ignore, counter);
    EXPECT_EQ(1, counter.seen[byX[4.0f]]) << "the trigger";
    EXPECT_EQ(1, counter.seen[byX[6.0f]]) << "the other layer";
    EXPECT_EQ(0u, counter.seen.count(byX[2.0f]));
    EXPECT_EQ(0u, counter.seen.count(byX[8.0f]));
    EXPECT_EQ(1, counter.seen[nullptr]) << "the ground, which has no collider";
    EXPECT_EQ(3u, counter.seen.size());

    // Above the trigger, the long probe reaches down to it only when turned a quarter about z.
    OverlapCounter level, turned;
    PhysicsQuery::OverlapBoxWithCallback(Scene(), Vector3f(4.0f, 2.0f, 0.0f), Vector3f(1.9f, 0.25f, 0.25f),
                                         Quaternionf::identity(), kAllLayers, QueryTriggerInteraction::UseGlobal, level);
    EXPECT_TRUE(level.seen.empty());
    const Quaternionf quarter(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f));
    PhysicsQuery::OverlapBoxWithCallback(Scene(), Vector3f(4.0f, 2.0f, 0.0f), Vector3f(1.9f, 0.25f, 0.25f), quarter,
                                         kAllLayers, QueryTriggerInteraction::UseGlobal, turned);
    EXPECT_EQ((std::map<const Collider*, int>{{byX[4.0f], 1}}), turned.seen);
    // A cube turned an eighth about z beside the last box's top corner: the bounds meet, the shapes do not.
    OverlapCounter corner;
    const Quaternionf eighth(0.0f, 0.0f, std::sin(float(M_PI) / 8.0f), std::cos(float(M_PI) / 8.0f));
    PhysicsQuery::OverlapBoxWithCallback(Scene(), Vector3f(9.0f, 1.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f), eighth,
                                         kAllLayers, QueryTriggerInteraction::UseGlobal, corner);
    EXPECT_TRUE(corner.seen.empty());
    PhysicsQuery::OverlapBoxWithCallback(Scene(), Vector3f(8.8f, 0.8f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f), eighth,
                                         kAllLayers, QueryTriggerInteraction::UseGlobal, corner);
    EXPECT_EQ((std::map<const Collider*, int>{{byX[8.0f], 1}}), corner.seen);

    // The module's interface takes a scene handle: the default scene's sees the same, an unknown one nothing.
    ASSERT_NE(nullptr, GetIPhysics());
    OverlapCounter throughModule, nowhere;
    GetIPhysics()->OverlapBoxWithCallback(DefaultScene().GetHandle(), Vector3f(4.0f, 2.0f, 0.0f),
                                          Vector3f(1.9f, 0.25f, 0.25f), quarter, kAllLayers, 0, throughModule);
    EXPECT_EQ(turned.seen, throughModule.seen);
    GetIPhysics()->OverlapBoxWithCallback(12345, Vector3f(5.0f, 0.0f, 0.0f), Vector3f(1.9f, 0.25f, 0.25f),
                                          Quaternionf::identity(), kAllLayers, 0, nowhere);
    EXPECT_TRUE(nowhere.seen.empty());
}
} // namespace physicsquerytest
