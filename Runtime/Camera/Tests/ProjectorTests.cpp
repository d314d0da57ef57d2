// The projector component: the render queue it is listed under, its consistency corrections, data stored
// under the old orthographic field names, its matrices, and which nodes become its receivers.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/ProjectorStoredLayout.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/StoredLayout.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Nodes of the given bounds and layers, drawing nothing.
class PlainNodes : public ExtraRenderNodeSource
{
public:
    struct Entry
    {
        AABB bounds;
        int32_t layer;
    };
    explicit PlainNodes(std::vector<Entry> entries) : m_Entries(std::move(entries)) {}
    uint32_t GetRenderNodeCount() const override { return uint32_t(m_Entries.size()); }
    uint32_t AddRenderNodes(RenderNodeQueue& queue, uint32_t firstIndex, PageAllocatorBlock&,
                            const ProbeSamplingContext*) override
    {
        for (size_t i = 0; i < m_Entries.size(); ++i)
        {
            RenderNode& node = queue.GetNode(firstIndex + uint32_t(i));
            // Zeroing comes before the two fields below are set, so draw, cleanup and materials
            // are null and materialCount is 0. The node takes part in culling and receiver
            // selection with its bounds and layer alone.
            std::memset(static_cast<void*>(&node), 0, sizeof(RenderNode));
            node.transformInfo.worldAABB = m_Entries[i].bounds;
            node.layer = m_Entries[i].layer;
        }
        // The result is the index after the last node written: six entries from firstIndex 0 fill
        // nodes 0 to 5 and return 6.
        return firstIndex + uint32_t(m_Entries.size());
    }

private:
    std::vector<Entry> m_Entries;
};

class ProjectorTest : public materialtest::MaterialTest
{
protected:
    void TearDown() override
    {
        // Projector nodes carry a material pointer in their ProjectorRenderData, so the queue goes
        // before the projectors and before the base fixture's teardown.
        m_Queue.reset();
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        MaterialTest::TearDown();
    }
    // The game object owns the projector and lives until TearDown, so projectors made earlier in a
    // test stay present in its later steps. The material may be null.
    Projector& MakeProjector(Material* material, const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject& go = NewGameObject("projector");
        m_GameObjects.push_back(&go);
        go.GetTransformPtr()->SetPosition(position);
        Projector& projector = AddComponent<Projector>(go);
        projector.SetMaterial(material);
        return projector;
    }
    // Each call makes a new material, even for a queue number used before. The shader is loaded
    // once and shared by all of them; its single pass is what the passCount check in the matrices
    // test relies on.
    Material* WithQueue(int32_t queue)
    {
        if (m_QueueShader == nullptr)
            m_QueueShader = Load("shader Test/Queue\nsubshader\npass\nvariant color.glsl\n");
        Material* material = New(m_QueueShader);
        material->SetCustomRenderQueue(queue);
        return material;
    }
    // The queue of the plain nodes with the projectors' nodes after them.
    RenderNodeQueue& Build(std::vector<PlainNodes::Entry> entries)
    {
        // The node source and the pointer array are members rather than locals because a test may
        // build from m_Extra again after this method has returned.
        m_Nodes = std::make_unique<PlainNodes>(std::move(entries));
        m_Extra[0] = m_Nodes.get();
        m_Queue = std::make_unique<RenderNodeQueue>(kMemTempJobAlloc);
        m_Queue->Build(m_Culling.Sources(m_Extra, 1), kRenderNodeQueueAppendProjectors);
        return *m_Queue;
    }
    // Projector nodes follow the plain ones, so projector node 0 after six plain nodes is node 6.
    // The result holds indices of plain nodes in the order given to Build. Build must have run and
    // the projector node must exist, as nothing here checks it.
    std::vector<int32_t> Receivers(int32_t projectorNode) const
    {
        const RenderNode& node = m_Queue->GetNode(uint32_t(m_Queue->GetNodeCount() + projectorNode));
        const ProjectorRenderData& data = *static_cast<const ProjectorRenderData*>(node.perTypeData);
        return std::vector<int32_t>(data.receivers, data.receivers + data.receiverCount);
    }

    std::vector<GameObject*> m_GameObjects;
    Shader* m_QueueShader = nullptr;
    renderertest::TestCulling m_Culling;
    std::unique_ptr<PlainNodes> m_Nodes;
    ExtraRenderNodeSource* m_Extra[1] = {};
    std::unique_ptr<RenderNodeQueue> m_Queue;
};

// Finds the projector by address, since a test can have several listed at once, and returns the
// queue of its first entry, or -1 when it is not listed. A second entry would go unnoticed here,
// so the test below counts entries separately.
int32_t ListedQueue(const Projector& projector)
{
    for (const auto& [queue, listed] : GetRenderManager().GetProjectors())
        if (listed == &projector)
            return queue;
    return -1;
}

TEST_F(ProjectorTest, TheManagerListsItUnderItsMaterialsQueueWhileEnabled)
{
    struct Case
    {
        int32_t materialQueue; // -2: no material
        int32_t listed;
    };
    // No material and queue 2000 both end up at 2501, while 1000 and 2450 are kept. The change is
    // therefore not a lower limit on the queue: 1000 is smaller than 2000 and still passes
    // through.
    const Case cases[] = {{-2, 2501}, {2000, 2501}, {3000, 3000}, {2450, 2450}, {1000, 1000}};
    for (const Case& c : cases)
    {
        Projector& projector = MakeProjector(c.materialQueue == -2 ? nullptr : WithQueue(c.materialQueue));
        EXPECT_EQ(c.listed, ListedQueue(projector)) << c.materialQueue;
    }
    // A new material lists it again, once; disabling removes it.
    Projector& projector = MakeProjector(nullptr);
    projector.SetMaterial(WithQueue(3000));
    // Counting by address shows that the entry under 2501, from the time without a material, is
    // gone and was not merely joined by one under 3000.
    size_t entries = 0;
    for (const auto& entry : GetRenderManager().GetProjectors())
        entries += entry.second == &projector ? 1 : 0;
    EXPECT_EQ(1u, entries);
    EXPECT_EQ(3000, ListedQueue(projector));
    projector.SetEnabled(false);
    EXPECT_EQ(-1, ListedQueue(projector));
}

TEST_F(ProjectorTest, ConsistencyKeepsPlanesApartAndSizesAwayFromZero)
{
    struct Case
    {
        bool orthographic;
        float nearPlane, farPlane, fieldOfView, aspect, size;
        float wantNear, wantFar, wantFieldOfView, wantAspect, wantSize;
    };
    // Far is measured from the corrected near plane: in the first case near 0.001 becomes 0.01,
    // and far becomes 0.01 + 0.01 = 0.02. Values too close to zero move out to 1e-8 and keep their
    // sign, so -1e-9 becomes -1e-8; an exact 0 becomes positive. A negative field of view such as
    // -30 is far enough from zero to stay.
    const Case cases[] = {
        {false, 0.001f, 0.005f, 0.0f, 1.0f, 10.0f, 0.01f, 0.02f, 1e-8f, 1.0f, 10.0f},
        {false, 0.5f, 0.505f, 60.0f, -1e-9f, 10.0f, 0.5f, 0.51f, 60.0f, -1e-8f, 10.0f},
        {false, 1.0f, 100.0f, -30.0f, 2.0f, 0.0f, 1.0f, 100.0f, -30.0f, 2.0f, 1e-8f},
        // Orthographic planes may be negative; they only keep 0.01 apart, on the side far was on.
        {true, -5.0f, -4.995f, 60.0f, 1.0f, -1e-12f, -5.0f, -4.99f, 60.0f, 1.0f, -1e-8f},
        {true, 2.0f, 1.995f, 60.0f, 1.0f, 5.0f, 2.0f, 1.99f, 60.0f, 1.0f, 5.0f},
    };
    Projector& projector = MakeProjector(nullptr);
    for (const Case& c : cases)
    {
        // One projector serves all cases, so every property is set again each time and no
        // corrected value carries over from the case before.
        projector.SetOrthographic(c.orthographic);
        projector.SetNearClipPlane(c.nearPlane);
        projector.SetFarClipPlane(c.farPlane);
        projector.SetFieldOfView(c.fieldOfView);
        projector.SetAspectRatio(c.aspect);
        projector.SetOrthographicSize(c.size);
        projector.CheckConsistency();
        // EXPECT_FLOAT_EQ compares relative to the size of the values, so 1e-8 does not pass for 0
        // as it would with a fixed tolerance like 1e-5.
        EXPECT_FLOAT_EQ(c.wantNear, projector.GetNearClipPlane());
        EXPECT_FLOAT_EQ(c.wantFar, projector.GetFarClipPlane());
        EXPECT_FLOAT_EQ(c.wantFieldOfView, projector.GetFieldOfView());
        EXPECT_FLOAT_EQ(c.wantAspect, projector.GetAspectRatio());
        EXPECT_FLOAT_EQ(c.wantSize, projector.GetOrthographicSize());
    }
}

TEST_F(ProjectorTest, DataStoredUnderTheOldOrthographicNamesIsRead)
{
    Projector& projector = MakeProjector(nullptr);
    StoredOldProjector stored;
    // The stored layout defaults this mask to 0, so one set bit makes the last check depend on the
    // value really being read.
    stored.ignoreLayers = 1u << 7;
    ReadFromStoredLayout(stored, projector, "Projector");
    EXPECT_TRUE(projector.GetOrthographic());
    EXPECT_FLOAT_EQ(4.0f, projector.GetOrthographicSize());
    EXPECT_FLOAT_EQ(0.5f, projector.GetNearClipPlane());
    EXPECT_FLOAT_EQ(50.0f, projector.GetFarClipPlane());
    EXPECT_FLOAT_EQ(2.0f, projector.GetAspectRatio());
    EXPECT_EQ(1u << 7, projector.GetIgnoreLayers());
}

TEST_F(ProjectorTest, MatricesMapTheFrustumToTextureDistanceAndClipRanges)
{
    Projector& projector = MakeProjector(WithQueue(3000), Vector3f(1, 2, 3));
    projector.SetNearClipPlane(1.0f);
    projector.SetFarClipPlane(11.0f);
    projector.SetFieldOfView(90.0f);
    ProjectorRenderData data = {};
    Projector::CalculateMatrices(projector, *projector.GetMaterial(), data);
    struct Case
    {
        Vector3f world;
        float u, v, distance, clip;
    };
    // Straight ahead at depth 6; at depth 1 half way up the top edge (90 degrees: tan 45 = 1).
    const Case cases[] = {{Vector3f(1, 2, 9), 0.5f, 0.5f, 6.0f / 11.0f, 0.5f},
                          {Vector3f(1, 3, 4), 0.5f, 1.0f, 1.0f / 11.0f, 0.0f},
                          {Vector3f(0, 2, 4), 0.0f, 0.5f, 1.0f / 11.0f, 0.0f}};
    for (const Case& c : cases)
    {
        const Vector4f p(c.world.x, c.world.y, c.world.z, 1.0f);
        auto apply = [&](const Matrix4x4f& m, int row)
        { return m.Get(row, 0) * p.x + m.Get(row, 1) * p.y + m.Get(row, 2) * p.z + m.Get(row, 3) * p.w; };
        // Only the texture coordinates are perspective and need the divide by w. Distance and clip
        // are linear in depth and are read from row 0 as they are.
        const float w = apply(data.projectorMatrix, 3);
        EXPECT_NEAR(c.u, apply(data.projectorMatrix, 0) / w, 1e-5f);
        EXPECT_NEAR(c.v, apply(data.projectorMatrix, 1) / w, 1e-5f);
        EXPECT_NEAR(c.distance, apply(data.distanceMatrix, 0), 1e-5f);
        EXPECT_NEAR(c.clip, apply(data.clipMatrix, 0), 1e-5f);
    }
    EXPECT_EQ(projector.GetMaterial(), data.material);
    EXPECT_EQ(0, data.subShaderIndex);
    EXPECT_EQ(1, data.passCount);
}

TEST_F(ProjectorTest, ReceiversAreTheNodesInsideItsFrustumOffItsIgnoredLayers)
{
    Projector& projector = MakeProjector(WithQueue(3000));
    projector.SetIgnoreLayers(1u << 3);
    const Vector3f extent(0.5f, 0.5f, 0.5f);
    Build({{AABB(Vector3f(0, 0, 5), extent), 0},
           {AABB(Vector3f(0, 0, -5), extent), 0},     // behind it
           {AABB(Vector3f(0, 0, 6), extent), 3},      // ignored layer
           {AABB(Vector3f(0, 0, 100.2f), extent), 0}, // past the far plane, touching it
           {AABB(Vector3f(60, 0, 50), extent), 0},    // beside the frustum
           {AABB(Vector3f(1, 1, 20), extent), 4}});
    // These are ASSERTs because Receivers(0) reads the projector's node and its data without
    // checking that they exist.
    ASSERT_EQ(6, m_Queue->GetNodeCount());
    ASSERT_EQ(1, m_Queue->GetExtraNodeCount());
    EXPECT_EQ((std::vector<int32_t>{0, 3, 5}), Receivers(0));
    // Index 6 is the projector's node, after plain nodes 0 to 5. Its layer field holds the
    // material's render queue, not a game object layer.
    EXPECT_EQ(3000, m_Queue->GetNode(6).layer);
}

TEST_F(ProjectorTest, NoNodeWithoutMaterialReceiversOrTheCamerasLayer)
{
    const Vector3f extent(0.5f, 0.5f, 0.5f);
    // Without material.
    MakeProjector(nullptr);
    Build({{AABB(Vector3f(0, 0, 5), extent), 0}});
    EXPECT_EQ(0, m_Queue->GetExtraNodeCount());
    // Nothing inside its frustum.
    Projector& projector = MakeProjector(WithQueue(3000));
    Build({{AABB(Vector3f(0, 0, -5), extent), 0}});
    EXPECT_EQ(0, m_Queue->GetExtraNodeCount());
    // A rendering camera that does not see the projector's layer.
    projector.GetGameObject().SetLayer(4);
    GameObject& go = NewGameObject("camera");
    m_GameObjects.push_back(&go);
    Camera& camera = AddComponent<Camera>(go);
    GetRenderManager().SetCurrentCamera(&camera);
    camera.SetCullingMask(~(1u << 4));
    Build({{AABB(Vector3f(0, 0, 5), extent), 0}});
    EXPECT_EQ(0, m_Queue->GetExtraNodeCount());
    // The box is on layer 0, which this mask leaves out, yet the projector still gets its node:
    // the camera's mask decides about the projector's layer, not about its receivers.
    camera.SetCullingMask(1u << 4);
    Build({{AABB(Vector3f(0, 0, 5), extent), 0}});
    EXPECT_EQ(1, m_Queue->GetExtraNodeCount());
    // Without the build flag no projector joins.
    m_Queue->Clear(false);
    // Nodes, camera and mask are the same as in the build that gave one projector node, so the
    // missing flag alone accounts for the 0.
    m_Queue->Build(m_Culling.Sources(m_Extra, 1), 0);
    EXPECT_EQ(0, m_Queue->GetExtraNodeCount());
    // The camera is destroyed in TearDown, so the manager must stop pointing at it first.
    GetRenderManager().SetCurrentCamera(nullptr);
}
} // namespace
