// Mesh renderers and mesh filters: bounds without a mesh and of a static batch, the static-batch range lost
// with a changed mesh, the previous world matrix of a renderer added this frame, the job fill leaving
// renderers with pending uploads to the main thread, a queue's runs of one mesh giving back every reference, and
// the filter keeping its renderer on its mesh.

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/Tests/TransferTestHelpers.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>

// Counts "OnMeshFilterChanged" on its game object.
class FilterChangeCounter : public Component
{
    ZORVA_DECLARE_OBJECT(FilterChangeCounter, Component)
public:
    FilterChangeCounter(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    // Registers the handler for the whole class. It runs because the implement macro below is
    // given this function; without that the counter would stay at 0.
    static void InitializeClass() { RegisterMessageCallback<&FilterChangeCounter::OnChanged>(kMeshFilterChanged); }
    void OnChanged() { ++changes; }
    // Never reset, so a test notes the value before a step and expects the difference.
    int changes = 0;
};
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(FilterChangeCounter, 980102, kTypeNoFlags, &FilterChangeCounter::InitializeClass,
                                      nullptr, nullptr)
ZORVA_REGISTER_TEST_CLASS(FilterChangeCounter)

namespace
{
using meshtest::MeshDeviceTest;

// Shared by the renderer, job-fill and filter tests. Its mesh has sub-meshes with different
// bounds, so a test can tell from the bounds alone which sub-meshes a renderer took.
class MeshRendererTest : public MeshDeviceTest
{
protected:
    // Three sub-meshes, one triangle each, side by side along x.
    Mesh* ThreePartMesh()
    {
        Mesh* mesh = NewMesh();
        // The triangles span x 0 to 1, 2 to 3 and 4 to 5. The second reaches y = 2 and the third z
        // = -3, so the whole mesh has centre (2.5, 1, -1.5) and extent (2.5, 1, 1.5).
        const Vector3f positions[9] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0},
                                       {2, 2, 0}, {4, 0, 0}, {5, 0, 0}, {4, 1, -3}};
        mesh->SetVertices(positions, 9);
        // The count has to be set before the loop, because SetIndices refuses a sub-mesh index
        // that doesn't exist yet.
        mesh->SetSubMeshCount(3, false);
        for (uint32_t s = 0; s < 3; ++s)
        {
            const uint32_t triangle[3] = {3 * s, 3 * s + 1, 3 * s + 2};
            // EXPECT and not ASSERT, since a fatal gtest assertion can't be used in a function
            // that returns a value.
            EXPECT_TRUE(mesh->SetIndices(triangle, 3, int(s), kPrimitiveTriangles));
        }
        return mesh;
    }
    static void ExpectBounds(const AABB& bounds, const Vector3f& center, const Vector3f& extent)
    {
        // Goes axis by axis and prints the axis number, so a failure names the component that is
        // off.
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_FLOAT_EQ(center[axis], bounds.m_Center[axis]) << axis;
            EXPECT_FLOAT_EQ(extent[axis], bounds.m_Extent[axis]) << axis;
        }
    }
};

TEST_F(MeshRendererTest, WithoutAMeshTheBoundsAreZeroAndNoNodeIsAdded)
{
    GameObject& go = NewGameObject("Empty");
    MeshRenderer& renderer = AddComponent<MeshRenderer>(go);
    AABB local;
    renderer.GetLocalAABB(local);
    ExpectBounds(local, Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    RenderNodeQueue queue(kMemRenderer);
    RenderNodePrepareInfo info = {0.0f, 0, nullptr, nullptr};
    // With no mesh there is nothing to draw, so the renderer reports that it added no node instead
    // of filling an empty one.
    EXPECT_EQ(kRenderNodeNone, renderer.AddAsRenderNode(queue, info));
    DestroyGameObject(go);
}

TEST_F(MeshRendererTest, AStaticBatchTakesTheUnionOfItsSubMeshesAndLosesItWithTheMesh)
{
    Mesh* mesh = ThreePartMesh();
    GameObject& go = NewGameObject("Batched");
    MeshRenderer& renderer = AddComponent<MeshRenderer>(go);
    renderer.SetMaterialCount(3);
    renderer.SetMeshID(mesh->GetInstanceID());
    // Takes the first sub-mesh and the count. It has to follow SetMeshID, because assigning a
    // different mesh resets the range.
    renderer.SetStaticBatchInfo(0, 3);
    renderer.UpdateLocalBounds();
    EXPECT_EQ(mesh->GetInstanceID(), renderer.GetStaticBatchMeshID());
    // The union of all three parts: x from 0 to 5, y from 0 to 2 and z from -3 to 0.
    ExpectBounds(renderer.GetTransformInfo().localAABB, Vector3f(2.5f, 1, -1.5f), Vector3f(2.5f, 1, 1.5f));
    renderer.SetStaticBatchInfo(1, 1);
    renderer.UpdateLocalBounds();
    // Sub-mesh 1 alone spans x 2 to 3 and y 0 to 2 and is flat in z, so its z extent is 0.
    ExpectBounds(renderer.GetTransformInfo().localAABB, Vector3f(2.5f, 1, 0), Vector3f(0.5f, 1, 0));

    // A new mesh ends the batch; the bounds follow the new mesh.
    Mesh* other = ThreePartMesh();
    renderer.SetMeshID(other->GetInstanceID());
    EXPECT_EQ(0, renderer.GetRendererData().staticBatchInfo.firstSubMesh);
    EXPECT_EQ(0, renderer.GetRendererData().staticBatchInfo.subMeshCount);
    EXPECT_EQ(kInstanceIDNone, renderer.GetStaticBatchMeshID());
    // The other mesh has the same vertices, so its full bounds differ from the sub-mesh 1 bounds
    // held until now. No UpdateLocalBounds call is needed here: SetMeshID refreshes them itself.
    ExpectBounds(renderer.GetTransformInfo().localAABB, other->GetLocalAABB().m_Center, other->GetLocalAABB().m_Extent);
    DestroyGameObject(go);
}

TEST_F(MeshRendererTest, TheUpdatePassWritesMatricesAndBoundsAndARendererAddedThisFrameHasNoPastMotion)
{
    Mesh* mesh = ThreePartMesh();
    GameObject& go = NewGameObject("Moved");
    go.GetTransformPtr()->SetPosition(Vector3f(10, 0, 0));
    go.GetTransformPtr()->SetLocalScale(Vector3f(2, 1, 1));
    MeshRenderer& renderer = AddComponent<MeshRenderer>(go);
    renderer.SetMeshID(mesh->GetInstanceID());
    // The pass that turns the transform and local bounds into the matrices and world bounds; the
    // values below are read after it.
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    const TransformInfo& info = renderer.GetTransformInfo();
    EXPECT_FLOAT_EQ(10.0f, info.worldMatrix.Get(0, 3));
    // Compared byte by byte: the previous matrix must be a copy of the current one. An identity or
    // zero matrix there would look like a jump from the origin in the renderer's first frame.
    EXPECT_EQ(0, std::memcmp(&info.worldMatrix, &info.prevWorldMatrix, sizeof(Matrix4x4f)));
    // Local centre (2.5, 1, -1.5), extents (2.5, 1, 1.5), x doubled and moved by 10.
    ExpectBounds(info.worldAABB, Vector3f(15, 1, -1.5f), Vector3f(5, 1, 1.5f));
    // The scene keeps bounds of its own for the renderer's node, so they are checked as well as
    // the renderer's copy.
    const AABB& sceneBounds = GetRendererScene().GetNodeBounds(renderer.GetSceneHandle());
    ExpectBounds(sceneBounds, Vector3f(15, 1, -1.5f), Vector3f(5, 1, 1.5f));
    DestroyGameObject(go);
}

// Runs the job fill by hand on one renderer, without a job or a culling pass. The context points
// into the fixture's members, so they have to stay alive as long as it does.
class MeshRendererJobFillTest : public MeshRendererTest
{
protected:
    // One job fill over the renderer, as a preparation job runs it.
    void RunJobFill(MeshRenderer& renderer)
    {
        m_SceneNode.renderer = &renderer;
        m_Batch.queue = &m_Queue;
        // A new context for each run, so the pending list and the node index start empty when a
        // test fills twice.
        m_Context = std::make_unique<RenderNodeQueuePrepareContext>();
        RenderNodeQueuePrepareContext& context = *m_Context;
        context.batch = &m_Batch;
        context.nodes = &m_Node;
        context.allocator = PageAllocatorBlock(m_Queue.GetPageAllocator());
        // A scene range of one node, with a visible list whose single entry is index 0 and an end
        // of 1: the smallest input that makes the job visit the renderer.
        context.range = SceneRange{&m_Bounds, &m_SceneNode, 1};
        context.visibleIndices = &m_Visible;
        context.end = 1;
        MeshRenderer::PrepareJob(context);
        // The job's references count once the job ends.
        context.references.Flush();
    }
    // Declared before the context, which takes pages from this queue's allocator. Members are
    // destroyed in reverse order, so the context goes first.
    RenderNodeQueue m_Queue{kMemRenderer};
    RenderNodeQueuePrepareBatch m_Batch;
    std::unique_ptr<RenderNodeQueuePrepareContext> m_Context;
    SceneNode m_SceneNode;
    AABB m_Bounds = AABB::zero;
    int32_t m_Visible = 0;
    RenderNode m_Node = {};
};

TEST_F(MeshRendererJobFillTest, PendingUploadsGoToTheMainThread)
{
    Mesh* mesh = ThreePartMesh();
    GameObject& go = NewGameObject("Pending");
    MeshRenderer& renderer = AddComponent<MeshRenderer>(go);
    renderer.SetMaterialCount(0);
    renderer.SetMeshID(mesh->GetInstanceID());
    // Guards the premise: a mesh just filled still has data waiting for upload. Without it the
    // first half of the test would prove nothing.
    ASSERT_NE(0, mesh->GetChangeFlags() & (Mesh::kVertexDataChanged | Mesh::kIndexDataChanged));
    RunJobFill(renderer);
    // The renderer is put on the pending list and no node is used up, so the node index stays at
    // 0.
    EXPECT_EQ(1u, m_Context->pending.size());
    EXPECT_EQ(0, m_Context->nodeIndex);

    // Uploaded, the job fills the node itself; the node holds one reference on the mesh data and buffers.
    mesh->UploadBuffers();
    ASSERT_EQ(0, mesh->GetChangeFlags() & (Mesh::kVertexDataChanged | Mesh::kIndexDataChanged));
    // Taken after the upload and before the second fill, so the difference of one below belongs to
    // the node.
    const int dataReferences = mesh->GetSharedMeshData().GetRefCount();
    const int bufferReferences = mesh->GetMeshBuffersRecord().GetRefCount();
    RunJobFill(renderer);
    EXPECT_EQ(dataReferences + 1, mesh->GetSharedMeshData().GetRefCount());
    EXPECT_EQ(bufferReferences + 1, mesh->GetMeshBuffersRecord().GetRefCount());
    EXPECT_TRUE(m_Context->pending.empty());
    ASSERT_EQ(1, m_Context->nodeIndex);
    EXPECT_EQ(mesh->GetMeshID(), m_Node.geometryID);
    // An exact match, so a further flag set by the fill would fail here too.
    EXPECT_EQ(uint32_t(kRenderNodeBatchable | kRenderNodeInstancing), m_Node.batchFlags);
    EXPECT_EQ(renderer.GetInstanceID(), m_Node.instanceID);
    ASSERT_NE(nullptr, m_Node.perTypeData);
    EXPECT_EQ(&mesh->GetSharedMeshData(), static_cast<MeshDataRefs*>(m_Node.perTypeData)->sharedData);
    ASSERT_NE(nullptr, m_Node.cleanup);
    // The node's references go with its clean-up (the leak check sees the rest).
    m_Queue.GetNodes();
    MeshDataRefs* refs = static_cast<MeshDataRefs*>(m_Node.perTypeData);
    // Called by hand because the references are reached through an untyped pointer. This ends the
    // object but doesn't free its memory. Together with the release below it must bring both
    // counts back to the values noted before the fill.
    refs->~MeshDataRefs();
    ReleaseRenderNodeReferences(m_Node);
    m_Context.reset();
    EXPECT_EQ(dataReferences, mesh->GetSharedMeshData().GetRefCount());
    EXPECT_EQ(bufferReferences, mesh->GetMeshBuffersRecord().GetRefCount());
    DestroyGameObject(go);
}

TEST_F(MeshRendererTest, AQueuesRunsOfOneMeshGiveBackEveryReferenceTheyTook)
{
    Mesh* shared = ThreePartMesh();
    Mesh* other = ThreePartMesh();
    shared->UploadBuffers();
    other->UploadBuffers();
    // Baselines taken after both uploads. The tests below compare with them and not with fixed
    // numbers, since the meshes hold references of their own.
    const int sharedData = shared->GetSharedMeshData().GetRefCount();
    const int sharedBuffers = shared->GetMeshBuffersRecord().GetRefCount();
    const int otherData = other->GetSharedMeshData().GetRefCount();
    // Runs of one mesh split by another, and a renderer drawing an additional-stream mesh over the shared one.
    const Mesh* order[] = {shared, shared, other, shared, shared, shared, shared, other};
    std::vector<GameObject*> objects;
    renderertest::TestCulling culling;
    for (size_t i = 0; i < std::size(order); ++i)
    {
        GameObject& go = NewGameObject("Drawn");
        objects.push_back(&go);
        MeshRenderer& renderer = AddComponent<MeshRenderer>(go);
        renderer.SetMaterialCount(0);
        renderer.SetMeshID(order[i]->GetInstanceID());
        // The renderer at position 5 draws the shared mesh with the other one as an additional
        // stream, so its node needs a reference on both, in the middle of a run of the shared
        // mesh.
        if (i == 5)
            renderer.SetAdditionalVertexStreams(other->GetInstanceID());
        culling.Add(kSceneRangeDynamic, renderer);
    }
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    // Both ways of clearing must release the same references, so each gets a new queue built from
    // the same culling result.
    for (bool keepStorage : {true, false})
    {
        RenderNodeQueue queue(kMemRenderer);
        queue.Build(culling.Sources(), 0);
        ASSERT_EQ(int32_t(std::size(order)), queue.GetNodeCount());
        // The shared mesh is drawn at positions 0, 1, 3, 4, 5 and 6, which makes 6. The other mesh
        // has positions 2 and 7 plus the additional stream at 5, which makes 3. A run may take its
        // references together, but the total must still be one per use.
        EXPECT_EQ(sharedData + 6, shared->GetSharedMeshData().GetRefCount());
        EXPECT_EQ(otherData + 3, other->GetSharedMeshData().GetRefCount());
        queue.Clear(keepStorage);
        EXPECT_EQ(sharedData, shared->GetSharedMeshData().GetRefCount()) << keepStorage;
        EXPECT_EQ(sharedBuffers, shared->GetMeshBuffersRecord().GetRefCount()) << keepStorage;
        EXPECT_EQ(otherData, other->GetSharedMeshData().GetRefCount()) << keepStorage;
    }
    for (GameObject* go : objects)
        DestroyGameObject(*go);
    // The default material the fill makes on first use.
    dynamic_array<Object*> materials(kMemTempAlloc);
    // This test makes no material of its own, so whatever is found here can be deleted.
    FindObjectsOfType(TypeOf<Material>(), materials, true);
    for (Object* material : materials)
        DeleteObjectAndUnregister(material);
}

class MeshFilterTest : public MeshRendererTest
{
};

// A mesh filter as older data stored it.
struct OldMeshFilter
{
    PPtr<GameObject> gameObject;
    PPtr<Mesh> lodMesh;
    // The strings are the field names that end up in the stored type tree. The same function
    // serves for the tree and for the bytes, which keeps their order in step.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(lodMesh, "m_LodMesh");
    }
};

TEST_F(MeshFilterTest, TheFilterKeepsItsRendererOnItsMesh)
{
    Mesh* mesh = ThreePartMesh();
    GameObject& go = NewGameObject("Filtered");
    // Added before the filter's mesh is set, so it is there to hear the message. The starting
    // count is read after both components are in place.
    FilterChangeCounter& counter = AddComponent<FilterChangeCounter>(go);
    MeshFilter& filter = AddComponent<MeshFilter>(go);
    // Alone, the filter stores the mesh and tells the game object.
    const int before = counter.changes;
    filter.SetSharedMesh(mesh);
    EXPECT_EQ(before + 1, counter.changes);
    // Added the way scripts add components, with "OnDidAddComponent".
    Component* added = ::AddComponent(go, TypeOf<MeshRenderer>(), nullptr, nullptr);
    ASSERT_NE(nullptr, added);
    MeshRenderer& renderer = static_cast<MeshRenderer&>(*added);
    // Nobody gave the renderer a mesh: it took the one already on the filter when it was added.
    EXPECT_EQ(mesh->GetInstanceID(), renderer.GetMeshID());
    EXPECT_EQ(mesh, renderer.GetCachedMesh());

    const int beforeNull = counter.changes;
    filter.SetSharedMesh(static_cast<Mesh*>(nullptr));
    // Setting no mesh on the filter reaches the renderer as well, in its stored ID and in its
    // cached pointer, and sends one message.
    EXPECT_EQ(kInstanceIDNone, renderer.GetMeshID());
    EXPECT_EQ(nullptr, renderer.GetCachedMesh());
    EXPECT_EQ(beforeNull + 1, counter.changes);

    // The instantiated mesh is made once, keeps the static-batch range and is told once.
    filter.SetSharedMesh(mesh);
    // Set after the mesh, as a mesh change would clear it. The values 1 and 2 differ from the
    // reset state of 0 and 0, so a lost range shows up below.
    renderer.SetStaticBatchInfo(1, 2);
    const int beforeCopy = counter.changes;
    Mesh* copy = filter.GetInstantiatedMesh();
    ASSERT_NE(nullptr, copy);
    Track(copy);
    EXPECT_NE(mesh, copy);
    // A second call returns the same copy. The message count has gone up by one over both calls,
    // so returning an existing copy tells nobody.
    EXPECT_EQ(copy, filter.GetInstantiatedMesh());
    EXPECT_EQ(beforeCopy + 1, counter.changes);
    EXPECT_EQ(copy->GetInstanceID(), renderer.GetMeshID());
    // Unlike SetMeshID with another mesh, swapping in the instantiated copy leaves the range
    // alone: the copy replaces the same mesh and not its place in the batch.
    EXPECT_EQ(1, renderer.GetRendererData().staticBatchInfo.firstSubMesh);
    EXPECT_EQ(2, renderer.GetRendererData().staticBatchInfo.subMeshCount);

    // A deleted mesh clears both references.
    DeleteObjectAndUnregister(copy);
    Forget(copy);
    // The cached pointer is cleared by the deletion itself, with no call on the filter or
    // renderer, and the bounds fall back to the zero ones of a renderer without a mesh.
    EXPECT_EQ(nullptr, renderer.GetCachedMesh());
    ExpectBounds(renderer.GetTransformInfo().localAABB, Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    DestroyGameObject(go);
}

TEST_F(MeshFilterTest, DataStoredAsLodMeshLoadsIntoMesh)
{
    Mesh* mesh = ThreePartMesh();
    GameObject& go = NewGameObject("Old");
    MeshFilter& filter = AddComponent<MeshFilter>(go);
    filter.SetSharedMesh(mesh);
    // The stored form under the old field name, read by the tolerant reader.
    OldMeshFilter old;
    old.gameObject = &go;
    old.lodMesh = mesh;
    // The tree describes the old layout, field names included, and the bytes hold the values. The
    // reader needs both to match old fields with new ones.
    const TypeTree stored = transfertest::BuildTree(old, "MeshFilter");
    const std::vector<uint8_t> bytes = transfertest::WriteFast(old);
    // Empties the filter first, so that the mesh found after the read can come only from the
    // stored data.
    filter.SetSharedMesh(static_cast<Mesh*>(nullptr));
    transfertest::ReadTolerant(filter, "MeshFilter", bytes, stored);
    EXPECT_EQ(mesh->GetInstanceID(), filter.GetMeshInstanceID());
    DestroyGameObject(go);
}
} // namespace
