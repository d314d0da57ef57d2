// Culling groups culled natively: the four passes (target or not, with or without distance bands), the
// keep-beyond-last-band flag, spheres cut into jobs and packed across groups, groups without spheres, the
// list's swap on removal, state arrays shorter than the sphere count, and occlusion in the door room.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Culling/CullingGroup.h"
#include "Runtime/Camera/Culling/CullingGroupManager.h"
#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/GlobalJobQueueScope.h"
#include "Tests/Support/TomeBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Handed to ScheduleCulling as the camera being culled for; a group is a target when its own
// target camera holds the same id.
constexpr InstanceID kTargetCamera = 7001;
constexpr InstanceID kOtherCamera = 7002;

// Groups are made through NewGroup and culled through Cull, so TearDown can delete what a test
// leaves in m_Groups. A test that deletes a group itself has to take it out of that list too.
class CullingGroupTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_NE(nullptr, GetCullingGroupManagerPtr());
        // One plane: everything with x >= 0 is in view.
        m_Parameters.cullingPlanes[0] = Plane(Vector3f(1, 0, 0), 0);
        m_Parameters.cullingPlaneCount = 1;
    }
    void TearDown() override
    {
        // The groups go before the base class tears the engine down, and the check on the
        // manager's list shows that each one took itself out when deleted.
        for (CullingGroup* group : m_Groups)
            ZORVA_DELETE(group, kMemCulling);
        m_Groups.clear();
        EXPECT_TRUE(GetCullingGroupManager().GetGroups().empty());
        EngineTest::TearDown();
    }
    CullingGroup& NewGroup(const std::vector<Sphere>& spheres, InstanceID target = kTargetCamera)
    {
        // The spheres are copied to a vector on the heap, so the address given to the group stays
        // fixed while m_Spheres grows and the caller's temporary list ends.
        m_Spheres.push_back(std::make_unique<std::vector<Sphere>>(spheres));
        CullingGroup* group = ZORVA_NEW(CullingGroup, kMemCulling)(nullptr);
        group->SetBoundingSpheres(m_Spheres.back()->data(), int32_t(spheres.size()));
        group->SetTargetCamera(target);
        m_Groups.push_back(group);
        return *group;
    }
    void Cull(InstanceID camera, const CullingOutput* occlusion = nullptr)
    {
        // Waits for the culling jobs before returning, so the states can be read straight after
        // the call.
        JobFence fence;
        GetCullingGroupManager().ScheduleCulling(fence, m_Parameters, camera, occlusion, JobFence());
        CompleteFence(fence);
    }
    static std::vector<int> States(const CullingGroup& group)
    {
        std::vector<int> states;
        for (int32_t i = 0; i < group.GetSphereCount(); ++i)
            states.push_back(group.GetState(i));
        return states;
    }

    CullingParameters m_Parameters;
    std::vector<CullingGroup*> m_Groups;
    std::vector<std::unique_ptr<std::vector<Sphere>>> m_Spheres;
};

// Bit 0x80 of a state is visibility and the low bits are the band. The sphere at x -5 with radius
// 1 lies wholly behind the plane; the one at -0.5 reaches x 0.5 and counts as visible.
TEST_F(CullingGroupTest, EachPassWritesVisibilityAndBandsAsItsKindSays)
{
    // Behind the plane, in front, straddling it, and in front far beyond both bands.
    const std::vector<Sphere> spheres = {{{-5, 0, 0}, 1}, {{5, 0, 0}, 0}, {{-0.5f, 0, 0}, 1}, {{20, 0, 0}, 0}};
    const float distances[2] = {2, 10};
    struct Case
    {
        const char* name;
        InstanceID camera;
        bool bands;
        bool keepBeyondLastBand;
        uint8_t before;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"target, no bands", kTargetCamera, false, false, 0, {0, 0x80, 0x80, 0x80}},
        {"other camera, no bands: visibility cleared, the rest kept", kOtherCamera, false, false, 0x83, {3, 3, 3, 3}},
        // v = d^2 - r^2 against 4 and 100: 24, 25, -0.75, 400.
        {"target, bands: beyond the last band is hidden", kTargetCamera, true, false, 0, {1, 0x81, 0x80, 2}},
        {"target, bands, kept beyond the last band", kTargetCamera, true, true, 0, {1, 0x81, 0x80, 0x82}},
        {"other camera, bands: the byte is the band", kOtherCamera, true, true, 0xff, {1, 1, 0, 2}},
    };
    // Each case gets a group of its own and deletes it, so one group is registered per pass.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CullingGroup& group = NewGroup(spheres);
        group.SetDistances(c.bands ? distances : nullptr, c.bands ? 2 : 0);
        group.SetKeepBeyondLastBand(c.keepBeyondLastBand);
        // The starting byte shows which bits a pass writes: 0x83 becomes 3 where visibility alone
        // is cleared, while 0xff becomes the plain band where the whole byte is replaced.
        for (int32_t i = 0; i < group.GetSphereCount(); ++i)
            group.GetStates()[i] = c.before;
        Cull(c.camera);
        EXPECT_EQ(c.expected, States(group));
        ZORVA_DELETE(&group, kMemCulling);
        // Drops the pointer just deleted; otherwise TearDown would delete the group a second time.
        m_Groups.pop_back();
    }
}

TEST_F(CullingGroupTest, TheReferenceTransformReplacesTheFixedPoint)
{
    // From the fixed point at x 4 the sphere is 1 away, and 1 against 9 is band 0. From the
    // transform at x -10 it is 15 away, and 225 is band 1. With a single distance, band 1 is
    // already beyond the last one, so the keep flag is needed for the sphere to stay visible.
    CullingGroup& group = NewGroup({{{5, 0, 0}, 0}});
    const float distances[1] = {3};
    group.SetDistances(distances, 1);
    group.SetKeepBeyondLastBand(true);
    group.SetReferencePoint(Vector3f(4, 0, 0));
    Cull(kTargetCamera);
    EXPECT_EQ(0x80, group.GetState(0));
    GameObject& go = NewGameObject("Reference");
    go.GetTransformPtr()->SetPosition(Vector3f(-10, 0, 0));
    group.SetReferenceTransform(go.GetTransformPtr());
    Cull(kTargetCamera);
    EXPECT_EQ(0x81, group.GetState(0));
    DestroyGameObject(go);
    // A destroyed transform no longer resolves: the fixed point counts again.
    Cull(kTargetCamera);
    EXPECT_EQ(0x80, group.GetState(0));
}

// No spheres need no job, and a hundred get one job even without workers. 10000 spheres give 8
// jobs with three workers and 16 with eight, and 100000 with thirty workers still give 16.
TEST_F(CullingGroupTest, JobCountsFollowSphereTotalsAndWorkers)
{
    struct Case
    {
        int32_t total;
        int32_t workers;
        int32_t jobs;
    };
    const Case cases[] = {{0, 4, 0},    {100, 0, 1},   {100, 4, 1},    {1000, 1, 4},
                          {1000, 8, 4}, {10000, 3, 8}, {10000, 8, 16}, {100000, 30, 16}};
    for (const Case& c : cases)
        EXPECT_EQ(c.jobs, CullingGroupManager::JobCountFor(c.total, c.workers)) << c.total << " " << c.workers;
}

TEST_F(CullingGroupTest, SpheresAreCutIntoJobsAcrossGroupsAndEveryOneIsCulled)
{
    // The worker count goes into the job count, so the queue is fixed at two threads for this
    // test.
    GlobalJobQueueScope queue(2);
    ASSERT_EQ(2, GetJobQueueThreadCount());
    // 1010 spheres over two workers: 4 jobs of at most 253, the small groups packed between the large ones.
    const int32_t sizes[] = {300, 5, 5, 700};
    for (int32_t size : sizes)
    {
        std::vector<Sphere> spheres;
        for (int32_t i = 0; i < size; ++i)
            spheres.push_back(Sphere(Vector3f(i % 2 == 0 ? 1.0f : -3.0f, 0, 0), 1));
        NewGroup(spheres);
    }
    Cull(kTargetCamera);
    EXPECT_EQ(4, GetCullingGroupManager().GetLastJobCount());
    // With 253 spheres a job, the first takes 253 of group 0, the second its last 47, both groups
    // of five and 196 of the large group, the third 253 and the fourth 251. That makes 1 + 4 + 1 +
    // 1 = 7 sub-ranges.
    EXPECT_EQ(7, GetCullingGroupManager().GetLastSubRangeCount());
    for (CullingGroup* group : m_Groups)
        for (int32_t i = 0; i < group->GetSphereCount(); ++i)
            ASSERT_EQ(i % 2 == 0 ? 0x80 : 0, group->GetState(i)) << i;

    // Many small groups share one job; groups without spheres cost none.
    for (CullingGroup* group : m_Groups)
        ZORVA_DELETE(group, kMemCulling);
    m_Groups.clear();
    for (int g = 0; g < 20; ++g)
        NewGroup(std::vector<Sphere>(5, Sphere(Vector3f(1, 0, 0), 1)));
    Cull(kTargetCamera);
    EXPECT_EQ(1, GetCullingGroupManager().GetLastJobCount());
    EXPECT_EQ(20, GetCullingGroupManager().GetLastSubRangeCount());
    // The groups stay registered but their total is 0, so no job is scheduled.
    for (CullingGroup* group : m_Groups)
        group->SetBoundingSpheres(nullptr, 0);
    Cull(kTargetCamera);
    EXPECT_EQ(0, GetCullingGroupManager().GetLastJobCount());
}

// The three groups start at indices 0, 1 and 2. Deleting the first moves the last into slot 0 and
// leaves the middle one at 1, so an index held across a removal may be out of date.
TEST_F(CullingGroupTest, RemovalMovesTheLastGroupIntoThePlace)
{
    CullingGroup& a = NewGroup({});
    CullingGroup& b = NewGroup({});
    CullingGroup& c = NewGroup({});
    EXPECT_EQ(1, b.GetIndex());
    ZORVA_DELETE(&a, kMemCulling);
    m_Groups.erase(m_Groups.begin());
    const dynamic_array<CullingGroup*>& groups = GetCullingGroupManager().GetGroups();
    ASSERT_EQ(2u, groups.size());
    EXPECT_EQ(&c, groups[0]);
    EXPECT_EQ(0, c.GetIndex());
    EXPECT_EQ(&b, groups[1]);
    EXPECT_EQ(1, b.GetIndex());
}

TEST_F(CullingGroupTest, ACountBeyondTheStateArraysIsCulledOverTheStatesOnly)
{
    // Eight spheres exist, the states were sized for four: culling stops at four (ASan sees any write past).
    std::vector<Sphere> spheres(8, Sphere(Vector3f(1, 0, 0), 1));
    CullingGroup& group = NewGroup(std::vector<Sphere>(spheres.begin(), spheres.begin() + 4));
    m_Spheres.push_back(std::make_unique<std::vector<Sphere>>(spheres));
    // The array now holds eight spheres while the call still sizes the states for four; raising
    // the count afterwards is what makes the two differ.
    group.SetBoundingSpheres(m_Spheres.back()->data(), 4);
    group.SetBoundingSphereCount(8);
    EXPECT_EQ(8, group.GetSphereCount());
    EXPECT_EQ(4, group.GetCulledCount());
    Cull(kTargetCamera);
    EXPECT_EQ(1, GetCullingGroupManager().GetLastSubRangeCount());
    // States() would run to GetSphereCount, which is 8, so the four existing states are read
    // directly.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(0x80, group.GetState(i));
}

TEST_F(CullingGroupTest, TheCameraOcclusionHidesASphereBehindTheClosedDoor)
{
    IUmbra* umbra = GetIUmbra();
    ASSERT_NE(nullptr, umbra);
    const std::vector<uint8_t> bytes = doorroom::Builder().Build();
    const umbra::Tome* tome = umbra->LoadTome(bytes.data(), bytes.size());
    ASSERT_NE(nullptr, tome);
    // The size in bytes is turned into whole words with one to spare, so a remainder still fits: 5
    // bytes give 2 words.
    std::vector<uint32_t> gates(umbra::GateStateSize(*tome) / sizeof(uint32_t) + 1);
    umbra::InitGateStates(*tome, gates.data(), false);
    UmbraVisibility* visibility = umbra->CreateVisibility(tome, nullptr, kMemTempJobAlloc);

    // A camera in the front cell looking along +z; the planes alone see every sphere in front of it.
    const Vector3f camera(0, 0, -10);
    // The plane's value at a point is z + 10: 15 and 8 for the first two spheres, and -5 for the
    // third, which its radius of 0.5 cannot bring back into view.
    m_Parameters.cullingPlanes[0] = Plane(Vector3f(0, 0, 1), -camera.z);
    UmbraViewJobData view;
    view.tome = tome;
    view.gateStates = gates.data();
    view.visibilities = &visibility;
    view.position = camera;
    view.planes[0] = m_Parameters.cullingPlanes[0];
    view.planeCount = 1;
    CullingOutput output;
    output.occlusionVisibility = visibility;

    // In the back cell behind the door, in the front cell, and behind the camera.
    CullingGroup& group = NewGroup({{{0, 0, 5}, 0.5f}, {{0, 0, -2}, 0.5f}, {{0, 0, -15}, 0.5f}});
    struct Case
    {
        const char* name;
        bool doorOpen;
        // Goes into useOcclusionCulling. The last case still runs the query with the door closed,
        // but with the flag off its result is not used and the sphere behind the door shows.
        bool queryStands;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"door closed", false, true, {0, 0x80, 0}},
        {"door open", true, true, {0x80, 0x80, 0}},
        {"door closed again", false, true, {0, 0x80, 0}},
        {"query failed: the planes decide", false, false, {0x80, 0x80, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The view points at this gate array, so changing the gate here is enough for the next
        // query to see it.
        umbra::SetGate(gates.data(), doorroom::kDoorGate, c.doorOpen);
        ASSERT_FALSE(umbra->QueryView(view, 0, 1));
        output.useOcclusionCulling = c.queryStands;
        Cull(kTargetCamera, &output);
        EXPECT_EQ(c.expected, States(group));
    }
    // The visibility was created from the tome, so it is destroyed before the tome is unloaded.
    umbra->DestroyVisibility(visibility, true, kMemTempJobAlloc);
    umbra->UnloadTome(tome);
}
} // namespace
