// The terrain collider: the sample hill as one height field where the terrain stands, not turned or scaled
// with its transform, rebuilt with its heightmap and dropped when its data goes; the trees' static colliders
// in a grid of shared actors; the module service that gives a terrain object its collider; and queries that meet
// the terrain with no face and with texture coordinates across its size, and under its surface within its
// thickness; particles that fall on it.

#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/PhysXRaycast.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "Modules/Physics/PhysicsQuery.h"
#include "Modules/Physics/Public/Tests/PhysicsTestSupport.h"
#include "Modules/Physics/SphereCollider.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TreeDatabase.h"
#include "Modules/TerrainPhysics/TerrainCollider.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ITerrainPhysics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/ParticleCollision2D.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/DataWriters/SampleTerrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace terraincollidertest
{
using namespace physx;

class TerrainColliderTest : public physicstest::PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        Manager();
        m_Sample = sample_terrain::MakeSampleTerrain();
    }
    void TearDown() override
    {
        SetIsWorldPlaying(false);
        // The heightmap lets its colliders go as the data goes; their shapes keep the kit's height field.
        sample_terrain::DestroySampleTerrain(m_Sample);
        PhysicsTest::TearDown();
    }
    TerrainCollider& MakeTerrainCollider(const Vector3f& position)
    {
        GameObject& go = MakeObject("terrain");
        go.QueryComponent<Transform>()->SetPosition(position);
        TerrainCollider& collider = AddComponent<TerrainCollider>(go);
        collider.SetTerrainData(PPtr<TerrainData>(m_Sample.data));
        return collider;
    }
    // The first block straight down from high above (x, z).
    bool Down(float x, float z, PxRaycastBuffer& hit)
    {
        return DefaultScene().GetKitScene()->raycast(PxVec3(x, 500, z), PxVec3(0, -1, 0), 1000, hit);
    }

    sample_terrain::SampleTerrain m_Sample;
};

TEST_F(TerrainColliderTest, TheHeightFieldStandsAtTheTerrainsPositionWithTheHillsHeightsWhateverTheTransform)
{
    TerrainCollider& collider = MakeTerrainCollider(Vector3f(-20.0f, 2.0f, 5.0f));
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(PxGeometryType::eHEIGHTFIELD, collider.GetShape()->getGeometryType());
    EXPECT_EQ(nullptr, collider.GetAttachedRigidbody());
    PxHeightFieldGeometry geometry;
    ASSERT_TRUE(collider.GetShape()->getHeightFieldGeometry(geometry));
    EXPECT_EQ(129u, geometry.heightField->getNbRows());
    EXPECT_FLOAT_EQ(30.0f / 32766.0f, geometry.heightScale);
    EXPECT_FLOAT_EQ(1.0f / 128.0f, collider.GetReciprocalTerrainSize().x);
    EXPECT_EQ(-m_Sample.data->GetHeightmap().GetThickness(), geometry.heightField->getThickness());
    // The module hands the thickness it is given to the kit's field.
    {
        const PhysicsHeightFieldSample samples[4] = {};
        PhysicsHeightFieldDesc desc;
        desc.rows = desc.columns = 2;
        desc.samples = samples;
        desc.thickness = -2.5f;
        PxHeightField* field = GetIPhysics()->CreateHeightField(desc);
        ASSERT_NE(nullptr, field);
        EXPECT_EQ(-2.5f, field->getThickness());
        GetIPhysics()->ReleaseHeightField(field);
    }

    // Turned and scaled, the terrain keeps its collider axis-aligned and of the heightmap's size.
    Transform& transform = *collider.GetGameObject().QueryComponent<Transform>();
    transform.SetRotation(EulerToQuaternion(Vector3f(0.0f, 1.0f, 0.0f)));
    transform.SetLocalScale(Vector3f(3.0f, 3.0f, 3.0f));
    Manager().SyncTransforms();
    struct Probe
    {
        float u, v;
    };
    for (const Probe& probe : {Probe{0.5f, 0.5f}, Probe{0.25f, 0.5f}, Probe{0.7f, 0.35f}, Probe{0.05f, 0.9f}})
    {
        PxRaycastBuffer hit;
        const float x = -20.0f + probe.u * 128.0f, z = 5.0f + probe.v * 128.0f;
        ASSERT_TRUE(Down(x, z, hit)) << probe.u << ", " << probe.v;
        EXPECT_NEAR(2.0f + 30.0f * sample_terrain::HillHeight(probe.u, probe.v), hit.block.position.y, 0.02f)
            << probe.u << ", " << probe.v;
        const Vector2f uv = collider.HitTextureCoordinate(Vector3f(x, hit.block.position.y, z));
        EXPECT_NEAR(probe.u, uv.x, 1e-5f);
        EXPECT_NEAR(probe.v, uv.y, 1e-5f);
    }
    PxRaycastBuffer hit;
    EXPECT_FALSE(Down(-21.0f, 6.0f, hit)) << "beside the terrain";

    // Moved, the actor follows the position only.
    transform.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    Manager().SyncTransforms();
    ASSERT_TRUE(Down(64.0f, 64.0f, hit));
    EXPECT_NEAR(30.0f * 0.4f, hit.block.position.y, 0.02f);
}

namespace
{
class OverlapRecorder final : public OverlapColliderCallback
{
public:
    void Invoke(Collider* collider) override { seen.push_back(collider); }
    std::vector<Collider*> seen;
};
} // namespace

TEST_F(TerrainColliderTest, QueriesMeetTheTerrainWithNoFaceAndTextureCoordinatesAcrossItsSize)
{
    TerrainCollider& collider = MakeTerrainCollider(Vector3f(-20.0f, 2.0f, 5.0f));
    GameObject& crate = MakeObject("crate");
    crate.QueryComponent<Transform>()->SetPosition(Vector3f(200.0f, 0.0f, 0.0f));
    BoxCollider& box = AddComponent<BoxCollider>(crate);
    struct Probe
    {
        float u, v;
    };
    for (const Probe& probe : {Probe{0.5f, 0.5f}, Probe{0.1f, 0.8f}, Probe{0.9f, 0.25f}})
    {
        SCOPED_TRACE(testing::Message() << probe.u << ", " << probe.v);
        const float x = -20.0f + probe.u * 128.0f, z = 5.0f + probe.v * 128.0f;
        RaycastHit hit;
        ASSERT_TRUE(PhysicsQuery::RaycastClosest(&DefaultScene(), Vector3f(x, 100.0f, z), Vector3f(0, -1, 0), 200.0f,
                                                 0xFFFFFFFFu, QueryTriggerInteraction::UseGlobal, hit));
        ASSERT_EQ(&collider, hit.collider);
        EXPECT_EQ(0xFFFFFFFFu, hit.faceID);
        for (int channel : {0, 1})
        {
            const Vector2f uv =
                PhysicsQuery::CalculateRaycastTexCoord(hit.collider, hit.uv, hit.point, hit.faceID, channel);
            EXPECT_NEAR(probe.u, uv.x, 1e-4f) << channel;
            EXPECT_NEAR(probe.v, uv.y, 1e-4f) << channel;
        }

        // A box just into the ground meets it; one a little over it, inside the terrain's bounds, does not.
        OverlapRecorder into, over;
        PhysicsQuery::OverlapBoxWithCallback(&DefaultScene(), hit.point - Vector3f(0, 0.1f, 0),
                                             Vector3f(0.2f, 0.2f, 0.2f), Quaternionf::identity(), 0xFFFFFFFFu,
                                             QueryTriggerInteraction::UseGlobal, into);
        EXPECT_EQ(std::vector<Collider*>{&collider}, into.seen);
        PhysicsQuery::OverlapBoxWithCallback(&DefaultScene(), hit.point + Vector3f(0, 1.5f, 0),
                                             Vector3f(0.2f, 0.2f, 0.2f), Quaternionf::identity(), 0xFFFFFFFFu,
                                             QueryTriggerInteraction::UseGlobal, over);
        EXPECT_TRUE(over.seen.empty());

        // The terrain is solid for its thickness (one unit) under the surface: a box wholly under the ground
        // meets it there, and not below.
        OverlapRecorder under, deep;
        PhysicsQuery::OverlapBoxWithCallback(&DefaultScene(), hit.point - Vector3f(0, 0.6f, 0),
                                             Vector3f(0.2f, 0.2f, 0.2f), Quaternionf::identity(), 0xFFFFFFFFu,
                                             QueryTriggerInteraction::UseGlobal, under);
        EXPECT_EQ(std::vector<Collider*>{&collider}, under.seen);
        PhysicsQuery::OverlapBoxWithCallback(&DefaultScene(), hit.point - Vector3f(0, 1.6f, 0),
                                             Vector3f(0.2f, 0.2f, 0.2f), Quaternionf::identity(), 0xFFFFFFFFu,
                                             QueryTriggerInteraction::UseGlobal, deep);
        EXPECT_TRUE(deep.seen.empty());
    }
    // Other colliders keep (0, 0) whatever the point.
    EXPECT_EQ(Vector2f(0, 0), PhysicsQuery::CalculateRaycastTexCoord(&box, Vector2f(0.2f, 0.3f),
                                                                     Vector3f(44.0f, 10.0f, 69.0f), 0, 0));
}

// Particles with world collision falling onto the hill stop on its surface, and a terrain keeps its place among
// the shapes a query may test even when other shapes near the particles are more than the limit.
TEST_F(TerrainColliderTest, FallingParticlesStopOnTheTerrainEvenWhenOtherShapesFillTheLimit)
{
    TerrainCollider& collider = MakeTerrainCollider(Vector3f(0.0f, 0.0f, 0.0f));
    const float u[4] = {0.5f, 0.3f, 0.7f, 0.45f}, v[4] = {0.5f, 0.6f, 0.4f, 0.3f};
    // Three crates beside the first particle's path, inside the query's box.
    for (int i = 0; i < 3; ++i)
    {
        GameObject& crate = MakeObject("crate");
        crate.QueryComponent<Transform>()->SetPosition(
            Vector3f(64.0f + 2.0f * float(i + 1), 30.0f * sample_terrain::HillHeight(0.5f, 0.5f), 64.0f));
        AddComponent<BoxCollider>(crate);
    }
    Manager().SyncTransforms();

    const float radius = 0.2f;
    ParticlePack2D pack;
    float surface[4];
    for (int c = 0; c < 4; ++c)
    {
        pack.index[c] = c;
        pack.startX[c] = pack.endX[c] = 128.0f * u[c];
        pack.startZ[c] = pack.endZ[c] = 128.0f * v[c];
        surface[c] = 30.0f * sample_terrain::HillHeight(u[c], v[c]);
        pack.startY[c] = surface[c] + 1.0f;
        pack.endY[c] = surface[c] - 0.5f;
        pack.radius[c] = radius;
    }
    dynamic_array<ParticleCollision2D> hits(kMemTempAlloc);
    dynamic_array<ColliderForceRecord, 4> forces(kMemTempAlloc);
    ParticleCollision2DQuery query;
    for (float& step : query.stepLength)
        step = 0.05f;
    query.packs = &pack;
    query.particleCount = 4;
    query.parameters = ParticleCollisionParameters2D{0xFFFFFFFFu, 2, 0.0f, 1, 0, 0, 0};
    query.collisions = &hits;
    query.forces = &forces;
    PhysXRaycast raycast;
    raycast.QueryParticleCollisions(GetPhysicsStatics().defaultHandle, query);
    ASSERT_EQ(4u, hits.size());
    for (const ParticleCollision2D& hit : hits)
    {
        SCOPED_TRACE(hit.particleIndex);
        ASSERT_GE(hit.particleIndex, 0);
        ASSERT_LT(hit.particleIndex, 4);
        EXPECT_EQ(collider.GetInstanceID(), hit.collider);
        EXPECT_GT(hit.normal.y, 0.8f) << "the hill's surface faces up";
        // Stopped with its sphere (0.85 of the radius) on the surface, along the normal.
        const float over = hit.resolved.y - surface[hit.particleIndex];
        EXPECT_GT(over, 0.6f * radius);
        EXPECT_LT(over, 1.3f * radius);
    }
}

TEST_F(TerrainColliderTest, TheColliderIsNoTriggerFollowsItsHeightmapAndGoesWithItsData)
{
    TerrainCollider& collider = MakeTerrainCollider(Vector3f(0.0f, 0.0f, 0.0f));
    {
        LogCapture log;
        collider.SetIsTrigger(true);
        EXPECT_EQ(1, log.Count("TerrainColliders can no longer act as triggers since Zorva 5.0"));
    }
    EXPECT_FALSE(collider.GetIsTrigger());
    EXPECT_TRUE(collider.GetShape()->getFlags().isSet(PxShapeFlag::eSIMULATION_SHAPE));

    // A new resolution makes a new height field, and the collider takes it.
    Heightmap& heightmap = m_Sample.data->GetHeightmap();
    EXPECT_TRUE(collider.GetHeightmapNode().IsInList());
    heightmap.SetResolution(33);
    ASSERT_NE(nullptr, collider.GetShape());
    PxHeightFieldGeometry geometry;
    ASSERT_TRUE(collider.GetShape()->getHeightFieldGeometry(geometry));
    EXPECT_EQ(33u, geometry.heightField->getNbRows());

    // Only the data's announced destruction drops the shape.
    collider.OnTerrainChanged(kTerrainChangedWillBeDestroyed | kTerrainChangedHeightmap);
    EXPECT_NE(nullptr, collider.GetShape());
    collider.OnTerrainChanged(kTerrainChangedWillBeDestroyed);
    EXPECT_EQ(nullptr, collider.GetShape());
    EXPECT_FALSE(collider.GetHeightmapNode().IsInList());

    // Without data, nothing and no message.
    LogCapture log;
    collider.SetTerrainData(PPtr<TerrainData>());
    EXPECT_EQ(nullptr, collider.GetShape());
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(TerrainColliderTest, TreeCellsFormAGridOfAboutSixtyFourTreesEach)
{
    struct Case
    {
        size_t trees;
        int n;
    };
    for (const Case& c : {Case{1, 1}, Case{64, 1}, Case{65, 2}, Case{100, 2}, Case{257, 3}})
        EXPECT_EQ(c.n, TerrainCollider::TreeGridSize(c.trees)) << c.trees;
    EXPECT_EQ(2, TerrainCollider::TreeCell(Vector3f(1.0f, 0.3f, 0.2f), 2));
    EXPECT_EQ(3, TerrainCollider::TreeCell(Vector3f(1.0f, 0.3f, 1.0f), 2));
    EXPECT_EQ(0, TerrainCollider::TreeCell(Vector3f(-0.5f, 0.0f, -0.5f), 2));
}

TEST_F(TerrainColliderTest, TreesGetStaticCollidersFromTheirPrefabsInPlayOnly)
{
    // A prefab with a box and a sphere on a child, one disabled box, and a collider kind trees cannot take.
    GameObject& prefab = MakeObject("tree");
    prefab.SetLayer(9);
    BoxCollider& trunk = AddComponent<BoxCollider>(prefab);
    trunk.SetSize(Vector3f(0.5f, 4.0f, 0.5f));
    trunk.SetCenter(Vector3f(0.0f, 2.0f, 0.0f));
    GameObject& crown = MakeObject("crown", &prefab);
    crown.QueryComponent<Transform>()->SetLocalPosition(Vector3f(0.0f, 5.0f, 0.0f));
    AddComponent<SphereCollider>(crown).SetRadius(1.5f);
    GameObject& spare = MakeObject("spare", &prefab);
    AddComponent<BoxCollider>(spare).SetEnabled(false);
    TreeDatabase& trees = m_Sample.data->GetTreeDatabase();
    TreePrototype prototype;
    prototype.prefab = PPtr<GameObject>(&prefab);
    trees.GetTreePrototypes().push_back(prototype);
    for (int i = 0; i < 100; ++i)
    {
        TreeInstance tree;
        tree.position = Vector3f((i % 10) / 10.0f + 0.05f, 0.2f, (i / 10) / 10.0f + 0.05f);
        tree.widthScale = 2.0f;
        tree.heightScale = 0.5f;
        tree.index = 0;
        trees.GetTreeInstances().push_back(tree);
    }

    TerrainCollider& collider = MakeTerrainCollider(Vector3f(10.0f, 0.0f, 0.0f));
    EXPECT_TRUE(collider.GetTreeActors().empty()) << "outside play";

    SetIsWorldPlaying(true);
    collider.GetGameObject().SetLayer(3);
    collider.Create(nullptr);
    ASSERT_EQ(4u, collider.GetTreeActors().size());
    for (PxRigidStatic* actor : collider.GetTreeActors())
    {
        ASSERT_NE(nullptr, actor);
        EXPECT_EQ(2u * 25u, actor->getNbShapes()) << "25 trees of two colliders a cell";
    }
    // The first tree, at (0.05, 0.2, 0.05) of the 128 x 30 x 128 terrain: its trunk's centre rises by the
    // height scale, its crown's sphere by width.
    PxShape* shapes[2] = {nullptr, nullptr};
    collider.GetTreeActors()[0]->getShapes(shapes, 2, 0);
    const PxTransform pose = shapes[0]->getLocalPose();
    EXPECT_NEAR(0.05f * 128.0f, pose.p.x, 1e-4f);
    EXPECT_NEAR(0.2f * 30.0f + 2.0f * 0.5f, pose.p.y, 1e-4f);
    PxBoxGeometry box;
    ASSERT_TRUE(shapes[0]->getBoxGeometry(box));
    EXPECT_NEAR(0.25f * 2.0f, box.halfExtents.x, 1e-5f);
    EXPECT_NEAR(2.0f * 0.5f, box.halfExtents.y, 1e-5f);
    PxSphereGeometry sphere;
    ASSERT_TRUE(shapes[1]->getSphereGeometry(sphere));
    EXPECT_NEAR(1.5f * 2.0f, sphere.radius, 1e-5f);
    EXPECT_NEAR(0.2f * 30.0f + 5.0f * 0.5f, shapes[1]->getLocalPose().p.y, 1e-4f);
    // The terrain's own layer, with the terrain's filter words otherwise.
    EXPECT_EQ(3u, shapes[0]->getSimulationFilterData().word0 & 0xFFu);
    EXPECT_EQ(collider.GetShape()->getSimulationFilterData().word1, shapes[0]->getSimulationFilterData().word1);

    collider.SetEnabled(false);
    EXPECT_TRUE(collider.GetTreeActors().empty());
}

TEST_F(TerrainColliderTest, TheModuleServiceGivesATerrainObjectItsCollider)
{
    ITerrainPhysics* service = GetITerrainPhysics();
    ASSERT_NE(nullptr, service);
    GameObject& go = MakeObject("terrain");
    service->AddTerrainCollider(go, m_Sample.data);
    TerrainCollider* collider = go.QueryComponent<TerrainCollider>();
    ASSERT_NE(nullptr, collider);
    EXPECT_EQ(m_Sample.data, static_cast<TerrainData*>(collider->GetTerrainData()));
    EXPECT_NE(nullptr, collider->GetShape());
}
} // namespace terraincollidertest
