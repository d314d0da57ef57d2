// The renderer registries: renderer types registering their transform updates with the change dispatch and
// the bulk and single updates that visit only what changed, and the per-camera intermediate-renderer lists.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Graphics/IntermediateRendererManager.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using renderertest::TestRenderer;

// What the update callbacks saw.
struct UpdateLog
{
    std::vector<TransformAccess> visited;
    std::vector<uint64_t> systemBits;
    int created = 0;
    int destroyed = 0;
};
UpdateLog s_Log;

// Reads the job data as RendererUpdateJobData, so a type registered with this callback must have
// job data of that type by the time an update runs. The unnamed last argument is ignored.
void RecordUpdate(void* jobData, const TransformAccess& transform, uint64_t)
{
    s_Log.visited.push_back(transform);
    s_Log.systemBits.push_back(static_cast<RendererUpdateJobData*>(jobData)->systemBit);
}

// Leaves systemBit at zero. The bulk test later finds the type's own bit there, so the update
// manager has to fill it in between this call and the first visit.
void* CountedCreate(RendererScene& scene, MemLabelId label)
{
    ++s_Log.created;
    RendererUpdateJobData* data = ZORVA_NEW(RendererUpdateJobData, label)();
    data->nodes = scene.GetNodes();
    data->reserved = 0;
    data->systemBit = 0;
    return data;
}

void* CountedCreateOne(BaseRenderer&, RendererScene& scene, MemLabelId label)
{
    return CountedCreate(scene, label);
}

// Frees with kMemTempAlloc, so the creators must be handed that same label.
void CountedDestroy(void* data)
{
    ++s_Log.destroyed;
    ZORVA_DELETE(static_cast<RendererUpdateJobData*>(data), kMemTempAlloc);
}

class RendererRegistriesTest : public EngineTest
{
protected:
    // s_Log is a static that outlives a fixture, so it is emptied here; otherwise the exact counts
    // below would include the visits of an earlier test in the same process.
    void SetUp() override
    {
        EngineTest::SetUp();
        s_Log = UpdateLog();
    }
    static TransformAccess Access(GameObject& go) { return go.GetTransformPtr()->GetTransformAccess(); }

    RendererScene m_Scene{kMemRenderer};
};

TEST_F(RendererRegistriesTest, ALaterTypeLeavesEarlierOnesAndWidensTheCombinedMask)
{
    RendererUpdateManager manager;
    manager.RegisterRendererType(kRendererMesh, 0, &RecordUpdate);
    // A copy, not a reference: the checks after the second registration compare these saved values
    // with the slot's current ones.
    const RendererUpdateManager::Slot mesh = manager.GetSlot(kRendererMesh);
    ASSERT_TRUE(mesh.registered);
    ASSERT_GE(mesh.system, 0);
    // With no extra interest passed, the mask is the system's own bit alone: system 5 would give
    // 0x20.
    EXPECT_EQ(uint64_t(1) << mesh.system, mesh.interestMask);
    EXPECT_STREQ("MeshRenderer", TransformChangeDispatch::Get()->GetSystemName(mesh.system));
    const uint64_t before = manager.GetSystemMask();
    EXPECT_NE(0u, before & mesh.interestMask);

    // A trail renderer that also listens to another system.
    const uint64_t extra = uint64_t(1) << 63;
    manager.RegisterRendererType(kRendererTrail, extra, &RecordUpdate, &CountedCreate, &CountedCreateOne,
                                 &CountedDestroy);
    const RendererUpdateManager::Slot& trail = manager.GetSlot(kRendererTrail);
    EXPECT_EQ(extra | (uint64_t(1) << trail.system), trail.interestMask);
    EXPECT_EQ(mesh.system, manager.GetSlot(kRendererMesh).system);
    EXPECT_EQ(mesh.interestMask, manager.GetSlot(kRendererMesh).interestMask);
    // Masking with the old value ignores newly added bits and fails if an earlier one was lost:
    // 0x20 before and 0x60 now still gives 0x20.
    EXPECT_EQ(before, manager.GetSystemMask() & before) << "the earlier systems stay in the mask";
    EXPECT_NE(0u, manager.GetSystemMask() & (uint64_t(1) << trail.system));
    EXPECT_FALSE(manager.GetSlot(kRendererSprite).registered);
}

TEST_F(RendererRegistriesTest, BulkUpdatesVisitOnlyTransformsThatChanged)
{
    RendererUpdateManager manager;
    manager.RegisterRendererType(kRendererMesh, 0, &RecordUpdate, &CountedCreate, &CountedCreateOne, &CountedDestroy);
    const uint64_t systemBit = uint64_t(1) << manager.GetSlot(kRendererMesh).system;
    GameObject& moved = NewGameObject("moved");
    GameObject& still = NewGameObject("still");
    TestRenderer first(kRendererMesh), second(kRendererMesh);
    manager.AddRenderer(first, Access(moved));
    manager.AddRenderer(second, Access(still));

    // Adding marks them dirty: both are visited once.
    manager.UpdateAll(m_Scene);
    EXPECT_EQ(2u, s_Log.visited.size());
    EXPECT_EQ(std::vector<uint64_t>(2, systemBit), s_Log.systemBits) << "the job data carries the system's bit";
    // Two visits, but one creation and one destruction: a bulk pass shares a single job data
    // object between the transforms of a type.
    EXPECT_EQ(1, s_Log.created);
    EXPECT_EQ(1, s_Log.destroyed);

    s_Log.visited.clear();
    moved.GetTransformPtr()->SetPosition(Vector3f(1, 2, 3));
    manager.UpdateAll(m_Scene);
    ASSERT_EQ(1u, s_Log.visited.size());
    EXPECT_TRUE(s_Log.visited[0] == Access(moved));
    s_Log.visited.clear();
    manager.UpdateType(m_Scene, kRendererMesh);
    EXPECT_TRUE(s_Log.visited.empty()) << "the visit cleared the bits";

    // A removed renderer's transform no longer reports.
    manager.RemoveRenderer(first, Access(moved));
    // The move comes after the removal, so an interest bit left on this transform would show up as
    // a visit.
    moved.GetTransformPtr()->SetPosition(Vector3f(4, 5, 6));
    manager.UpdateAll(m_Scene);
    EXPECT_TRUE(s_Log.visited.empty());
    DestroyGameObject(moved);
    DestroyGameObject(still);
}

// A type whose job data only serves visits gets none in a pass where nothing it listens to changed, and gets
// it, once, in the pass after a move.
TEST_F(RendererRegistriesTest, JobDataOnlyWithChangesIsMadeOnlyForPassesThatVisit)
{
    RendererUpdateManager manager;
    manager.RegisterRendererType(kRendererMesh, 0, &RecordUpdate, &CountedCreate, &CountedCreateOne, &CountedDestroy,
                                 kRendererUpdateJobDataOnlyWithChanges);
    GameObject& go = NewGameObject("renderer");
    TestRenderer renderer(kRendererMesh);
    manager.AddRenderer(renderer, Access(go));
    // Adding left the transform dirty, so even with the flag this first pass has something to
    // visit and makes its job data once.
    manager.UpdateAll(m_Scene);
    EXPECT_EQ(1u, s_Log.visited.size());
    EXPECT_EQ(1, s_Log.created);
    EXPECT_EQ(1, s_Log.destroyed);

    s_Log = UpdateLog();
    manager.UpdateAll(m_Scene);
    manager.UpdateAll(m_Scene);
    EXPECT_EQ(0, s_Log.created) << "still passes make no job data";
    EXPECT_EQ(0, s_Log.destroyed);
    EXPECT_TRUE(s_Log.visited.empty());

    go.GetTransformPtr()->SetPosition(Vector3f(0, 0, 5));
    manager.UpdateAll(m_Scene);
    ASSERT_EQ(1u, s_Log.visited.size());
    EXPECT_TRUE(s_Log.visited[0] == Access(go));
    EXPECT_EQ(std::vector<uint64_t>(1, uint64_t(1) << manager.GetSlot(kRendererMesh).system), s_Log.systemBits);
    EXPECT_EQ(1, s_Log.created);
    EXPECT_EQ(1, s_Log.destroyed);
    manager.RemoveRenderer(renderer, Access(go));
    DestroyGameObject(go);
}

TEST_F(RendererRegistriesTest, UpdatingOneRendererWithoutPendingChangesMakesNoJobData)
{
    RendererUpdateManager manager;
    manager.RegisterRendererType(kRendererMesh, 0, &RecordUpdate, &CountedCreate, &CountedCreateOne, &CountedDestroy);
    GameObject& go = NewGameObject("renderer");
    TestRenderer renderer(kRendererMesh);
    manager.AddRenderer(renderer, Access(go));
    // Uses up the dirty mark left by AddRenderer. Without this pass the first UpdateOne would find
    // a pending change and make job data.
    manager.UpdateAll(m_Scene);
    s_Log = UpdateLog();

    // The type is registered without kRendererUpdateJobDataOnlyWithChanges, yet nothing is
    // created: the single update checks for a pending change first, whatever the flag.
    manager.UpdateOne(renderer, Access(go), m_Scene);
    EXPECT_EQ(0, s_Log.created);
    EXPECT_TRUE(s_Log.visited.empty());

    // A change is taken by the single update and is gone for the next bulk one.
    go.GetTransformPtr()->SetPosition(Vector3f(0, 1, 0));
    manager.UpdateOne(renderer, Access(go), m_Scene);
    EXPECT_EQ(1, s_Log.created);
    EXPECT_EQ(1, s_Log.destroyed);
    ASSERT_EQ(1u, s_Log.visited.size());
    s_Log.visited.clear();
    manager.UpdateAll(m_Scene);
    EXPECT_TRUE(s_Log.visited.empty());

    // Marked dirty by hand: the bulk update sees it again.
    manager.MarkRendererDirty(Access(go));
    manager.UpdateAll(m_Scene);
    EXPECT_EQ(1u, s_Log.visited.size());
    DestroyGameObject(go);
}

// Lists are keyed by a camera number and come into being in GetOrCreateList; FindList and
// ClearList leave a missing one missing.
TEST_F(RendererRegistriesTest, CameraListsAreMadeOnUseClearedAndRemoved)
{
    IntermediateRendererManager manager;
    manager.ClearList(42);
    EXPECT_EQ(0u, manager.GetListCount()) << "clearing a camera that never queued makes no list";
    EXPECT_EQ(nullptr, manager.FindList(42));

    // The counter is static and may already be above zero from other tests, so the checks compare
    // against this starting value.
    const int destroyedBefore = TestRenderer::s_Destroyed;
    // The reference is used again after the list for camera 7 is created, so adding a list must
    // not move the existing ones in memory.
    IntermediateRenderers& list = manager.GetOrCreateList(42);
    EXPECT_EQ(&list, &manager.GetOrCreateList(42));
    // Add takes over the allocated renderers: the test never deletes them, and clearing a list
    // raises the destroyed count.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(list.Add(new TestRenderer(kRendererIntermediate)));
    manager.GetOrCreateList(7).Add(new TestRenderer(kRendererIntermediate));
    manager.ClearList(42, 1);
    EXPECT_EQ(1u, list.GetCount());
    EXPECT_EQ(destroyedBefore + 2, TestRenderer::s_Destroyed);
    // Empties both lists but keeps them, so FindList(7) still returns one. Each list had one
    // renderer left, which brings the destroyed total from 2 to 4.
    manager.ClearAll();
    EXPECT_EQ(0u, list.GetCount());
    EXPECT_EQ(0u, manager.FindList(7)->GetCount());
    EXPECT_EQ(destroyedBefore + 4, TestRenderer::s_Destroyed);
    // Removal ends the list's life, so the reference taken above must not be used from here on.
    // Camera 7's list is the one still counted.
    manager.RemoveList(42);
    EXPECT_EQ(nullptr, manager.FindList(42));
    EXPECT_EQ(1u, manager.GetListCount());
}
} // namespace
