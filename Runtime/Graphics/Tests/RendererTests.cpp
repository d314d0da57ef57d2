// Renderer components: construction defaults, the packed flag bytes of the stored form, material counts and
// their per-slot sheets, scene registration with the game object's activity, the parent-hierarchy interest,
// visibility messages and probe anchors, the sorting key, and the render nodes the base fills.

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/ReflectionProbeAnchorManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include <algorithm>
#include <vector>

// Records the visibility messages of its game object, with whether the renderer still had its node.
class VisibilityRecorder : public Component
{
    ZORVA_DECLARE_OBJECT(VisibilityRecorder, Component)
public:
    VisibilityRecorder(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass()
    {
        RegisterMessageCallback<&VisibilityRecorder::OnVisible>(kBecameVisible);
        RegisterMessageCallback<&VisibilityRecorder::OnInvisible>(kBecameInvisible);
    }
    // The scene state is sampled while the message is being delivered, which lets a test tell
    // whether the node went before or after it.
    void OnVisible() { events.push_back(Event{true, Watched()}); }
    void OnInvisible() { events.push_back(Event{false, Watched()}); }
    bool Watched() const { return watched != nullptr && watched->IsInScene(); }

    struct Event
    {
        bool visible;
        bool rendererInScene;
    };
    std::vector<Event> events;
    // Not owned. Set it before the messages of interest arrive: with null, Watched reports false,
    // just as it does for a renderer outside the scene.
    Renderer* watched = nullptr;
};
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(VisibilityRecorder, 980101, kTypeNoFlags, &VisibilityRecorder::InitializeClass,
                                      nullptr, nullptr)
ZORVA_REGISTER_TEST_CLASS(VisibilityRecorder)

namespace
{
// Reaches the sorting-layer value that only loading sets.
class SortingRenderer : public MeshRenderer
{
public:
    SortingRenderer() : MeshRenderer(kMemRenderer, kCreateObjectDefault) {}
    // Writes the field alone and leaves the packed key as it was; UpdateSortingOrderAndGroup has
    // to be called to bring the key into line.
    void SetLayerValue(int16_t value) { m_SortingLayer = value; }
};

class RendererTest : public EngineTest
{
protected:
    MeshRenderer& NewRenderer(GameObject& gameObject) { return AddComponent<MeshRenderer>(gameObject); }
    static bool HasParentInterest(GameObject& gameObject)
    {
        const TransformAccess access = gameObject.GetTransformPtr()->GetTransformAccess();
        return TransformHierarchyChangeDispatch::IsSystemInterested(*access.hierarchy, access.index,
                                                                    Renderer::GetParentHierarchySystem());
    }
    // Whether the renderer's transform waits for the mesh renderers' update.
    static bool IsTransformDirty(Renderer& renderer)
    {
        const TransformAccess access = renderer.GetGameObject().GetTransformPtr()->GetTransformAccess();
        const int32_t system = GetRendererUpdateManagerPtr()->GetSlot(kRendererMesh).system;
        // Each transform has a word with one bit per system; system 5 would test 0x20. The shift
        // is done on uint64_t because a 32-bit int could not reach the higher systems.
        return (access.hierarchy->systemChanged[access.index] & (uint64_t(1) << system)) != 0;
    }
};

TEST_F(RendererTest, ANewRendererHasTheDocumentedDefaults)
{
    GameObject& go = NewGameObject("Drawn");
    MeshRenderer& renderer = NewRenderer(go);
    EXPECT_EQ(kRendererMesh, renderer.GetRendererType());
    EXPECT_EQ(1u, renderer.GetShadowCastingMode());
    EXPECT_TRUE(renderer.GetReceiveShadows());
    EXPECT_EQ(1u, renderer.GetMotionVectorGenerationMode());
    EXPECT_EQ(1u, renderer.GetReflectionProbeUsage());
    EXPECT_EQ(1u, renderer.GetLightProbeUsage());
    EXPECT_TRUE(renderer.GetDynamicOccludee());
    EXPECT_FALSE(renderer.IsVisible());
    EXPECT_EQ(1, renderer.GetMaterialCount());
    EXPECT_EQ(0x80008000u, renderer.GetRendererData().sortingKey);
    EXPECT_TRUE(renderer.IsInScene());
    DestroyGameObject(go);
}

TEST_F(RendererTest, StoredFlagBytesPackIntoTheirBitWidths)
{
    GameObject& go = NewGameObject("Packed", false);
    MeshRenderer& renderer = NewRenderer(go);
    renderer.SetShadowCastingMode(2);
    renderer.SetMotionVectorGenerationMode(2);
    renderer.SetLightProbeUsage(4);
    renderer.SetReflectionProbeUsage(3);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(renderer, bytes);
    // m_Enabled, then the six flag bytes.
    const uint8_t stored[7] = {1, 2, 1, 1, 2, 4, 3};
    // The seven bytes are located by content, so the test does not depend on how much data is
    // stored before them.
    uint8_t* at = std::search(bytes.begin(), bytes.end(), stored, stored + 7);
    ASSERT_NE(bytes.end(), at);
    // Starts one past the match so that m_Enabled keeps its 1, and gives the six flag bytes more
    // bits than their fields can hold.
    std::fill(at + 1, at + 7, uint8_t(0xFF));
    MemoryCacheReader reader(bytes);
    ASSERT_EQ(bytes.size(), ReadObjectFast(renderer, reader, 0, bytes.size()));
    // Each field keeps its width: 2, 1, 1, 2, 3 and 2 bits; the type and the bits between stay.
    EXPECT_EQ(3u, renderer.GetShadowCastingMode());
    EXPECT_TRUE(renderer.GetReceiveShadows());
    EXPECT_TRUE(renderer.GetDynamicOccludee());
    EXPECT_EQ(3u, renderer.GetMotionVectorGenerationMode());
    EXPECT_EQ(7u, renderer.GetLightProbeUsage());
    EXPECT_EQ(3u, renderer.GetReflectionProbeUsage());
    // Bits 6 to 8, 10, 11 and 13 to 18 are set, eleven in all, matching 2 + 1 + 1 + 2 + 3 + 2.
    // Bits 9 and 12 and those below 6 gain nothing from the 0xFF bytes, so no field spills into
    // its neighbour.
    EXPECT_EQ(kRendererMesh | 0x7EDC0u, renderer.GetRendererData().flags & 0x7FFFFu);
    DestroyGameObject(go);
}

TEST_F(RendererTest, MaterialCountsKeepTheStaticBatchAndPerSlotSheetsInStep)
{
    GameObject& go = NewGameObject("Materials");
    MeshRenderer& renderer = NewRenderer(go);
    renderer.SetMaterialCount(4);
    // Clears the dirty mark left by adding the renderer and changing its count, so a mark seen
    // later comes from the calls after this one.
    GetRendererUpdateManagerPtr()->UpdateType(GetRendererScene(), kRendererMesh);
    ASSERT_FALSE(IsTransformDirty(renderer));
    renderer.SetMaterialCount(4);
    EXPECT_FALSE(IsTransformDirty(renderer));

    renderer.SetStaticBatchInfo(1, 3);
    // The batch range was set to first 1, count 3. Dropping to two materials cuts its count to 2.
    renderer.SetMaterialCount(2);
    EXPECT_EQ(2, renderer.GetRendererData().staticBatchInfo.subMeshCount);
    EXPECT_TRUE(IsTransformDirty(renderer));
    // Growing does not undo the cut: the batch count stays 2 although the earlier 3 would fit
    // again.
    renderer.SetMaterialCount(6);
    EXPECT_EQ(2, renderer.GetRendererData().staticBatchInfo.subMeshCount);

    // Each sheet starts with one reference, held by the test; the renderer adds its own when the
    // sheets are assigned.
    ShaderPropertySheet* sheets[2] = {ShaderPropertySheet::Create(kMemShader), ShaderPropertySheet::Create(kMemShader)};
    renderer.SetMaterialCount(2);
    renderer.SetCustomPropertiesPerMaterial(sheets, 2);
    // Growing from 2 to 5 slots keeps the two sheets in place and fills the new slots with null.
    renderer.SetMaterialCount(5);
    EXPECT_EQ(5u, renderer.GetPerMaterialPropertyCount());
    EXPECT_EQ(sheets[1], renderer.GetCustomPropertiesOfMaterial(1));
    EXPECT_EQ(nullptr, renderer.GetCustomPropertiesOfMaterial(4));
    renderer.SetMaterialCount(1);
    EXPECT_EQ(1u, renderer.GetPerMaterialPropertyCount());
    // The dropped slot's reference went with it.
    EXPECT_EQ(1, sheets[1]->GetRefCount());
    // One reference from the test and one from slot 0, which survived the cut to a single
    // material.
    EXPECT_EQ(2, sheets[0]->GetRefCount());
    sheets[0]->Release();
    sheets[1]->Release();
    DestroyGameObject(go);
}

TEST_F(RendererTest, RegistrationFollowsEnabledAndActive)
{
    RendererScene& scene = GetRendererScene();
    GameObject& go = NewGameObject("Inactive", false);
    MeshRenderer& renderer = NewRenderer(go);
    // Switching off and on runs the enable path while the game object is inactive, where it must
    // not register the renderer.
    renderer.SetEnabled(false);
    renderer.SetEnabled(true);
    EXPECT_FALSE(renderer.IsInScene());
    go.SetActive(true);
    ASSERT_TRUE(renderer.IsInScene());
    EXPECT_EQ(&renderer, static_cast<Renderer*>(scene.GetNode(renderer.GetSceneHandle()).renderer));

    // A second switch beside SetEnabled: the renderer is in the scene while both are on and the
    // game object is active.
    renderer.SetSystemEnabled(false);
    EXPECT_FALSE(renderer.IsInScene());
    renderer.SetSystemEnabled(true);
    ASSERT_TRUE(renderer.IsInScene());
    // The same value does nothing, even while the registration is out of date.
    scene.RemoveRenderer(renderer.GetSceneHandle());
    // The removal went straight to the scene, so the test resets the renderer's handle itself. Now
    // both switches are on and the object is active, but the renderer has no node.
    renderer.SetSceneHandle(kInvalidSceneHandle);
    renderer.SetEnabled(true);
    renderer.SetSystemEnabled(true);
    EXPECT_FALSE(renderer.IsInScene());
    // Works from the current state rather than from a change, so it registers the renderer that
    // the two setters above left alone.
    renderer.ApplySceneState();
    EXPECT_TRUE(renderer.IsInScene());
    go.SetActive(false);
    EXPECT_FALSE(renderer.IsInScene());
    DestroyGameObject(go);
}

// The interest follows the number of registered renderers on the game object: going from 0 to 1
// sets it, from 2 to 1 leaves it, and from 1 to 0 clears it.
TEST_F(RendererTest, TheFirstRendererSetsTheParentInterestAndTheLastClearsIt)
{
    GameObject& go = NewGameObject("Two");
    EXPECT_FALSE(HasParentInterest(go));
    MeshRenderer& first = NewRenderer(go);
    EXPECT_TRUE(HasParentInterest(go));
    MeshRenderer& second = NewRenderer(go);
    EXPECT_EQ(2, Renderer::GetSceneRendererCount(go.GetInstanceID()));
    first.SetEnabled(false);
    EXPECT_TRUE(HasParentInterest(go));
    second.SetEnabled(false);
    EXPECT_FALSE(HasParentInterest(go));
    EXPECT_EQ(0, Renderer::GetSceneRendererCount(go.GetInstanceID()));
    DestroyGameObject(go);
}

TEST_F(RendererTest, RemovingAVisibleRendererSendsInvisibleAfterItsNodeIsGone)
{
    GameObject& go = NewGameObject("Seen");
    MeshRenderer& renderer = NewRenderer(go);
    VisibilityRecorder& recorder = AddComponent<VisibilityRecorder>(go);
    // Without this the recorder would report false for the null pointer, and the rendererInScene
    // check below would pass whatever the order was.
    recorder.watched = &renderer;
    renderer.BecameVisible();
    ASSERT_EQ(1u, recorder.events.size());
    EXPECT_TRUE(recorder.events[0].visible);
    // The message is delivered before this call returns, at a point where the node is already
    // gone, so a handler must not expect to find the renderer in the scene.
    renderer.SetEnabled(false);
    ASSERT_EQ(2u, recorder.events.size());
    EXPECT_FALSE(recorder.events[1].visible);
    EXPECT_FALSE(recorder.events[1].rendererInScene);
    EXPECT_FALSE(renderer.IsVisible());
    // An invisible renderer leaves without a word.
    renderer.SetEnabled(true);
    renderer.SetEnabled(false);
    // The first removal cleared the visible state and registering again does not bring it back, so
    // no further message is due.
    EXPECT_EQ(2u, recorder.events.size());
    DestroyGameObject(go);
}

TEST_F(RendererTest, ALoadedAnchorMovesTheReferenceOnce)
{
    ReflectionProbeAnchorManager& anchors = GetReflectionProbeAnchorManager();
    GameObject& a = NewGameObject("AnchorA");
    GameObject& b = NewGameObject("AnchorB");
    // References are counted by the instance ID of the anchor's Transform, not that of its game
    // object.
    const InstanceID anchorA = a.GetTransformPtr()->GetInstanceID();
    const InstanceID anchorB = b.GetTransformPtr()->GetInstanceID();
    GameObject& go = NewGameObject("Anchored");
    MeshRenderer& renderer = NewRenderer(go);
    // Stored forms of the renderer under anchor B, enabled and disabled.
    renderer.SetProbeAnchor(anchorB);
    dynamic_array<uint8_t> enabledB(kMemTempAlloc), disabledB(kMemTempAlloc);
    WriteObjectToArray(renderer, enabledB);
    renderer.SetEnabled(false);
    WriteObjectToArray(renderer, disabledB);
    renderer.SetEnabled(true);
    renderer.SetProbeAnchor(anchorA);
    ASSERT_EQ(1, anchors.GetReferenceCount(anchorA));
    ASSERT_EQ(0, anchors.GetReferenceCount(anchorB));

    // Reading overwrites the renderer's fields; AwakeFromLoad then brings the anchor reference and
    // the scene registration into line with them. A new reader is made for each load so that it
    // starts at the first byte.
    const auto load = [&](dynamic_array<uint8_t>& bytes)
    {
        MemoryCacheReader reader(bytes);
        ASSERT_EQ(bytes.size(), ReadObjectFast(renderer, reader, 0, bytes.size()));
        renderer.AwakeFromLoad(kDidLoadFromDisk);
    };
    load(enabledB);
    EXPECT_EQ(0, anchors.GetReferenceCount(anchorA));
    EXPECT_EQ(1, anchors.GetReferenceCount(anchorB));
    // A second awake with unchanged fields must not take another reference; the count would reach
    // 2 if it did.
    renderer.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(1, anchors.GetReferenceCount(anchorB));

    // A load that also disables drops the reference the renderer holds, whichever anchor it names.
    renderer.SetProbeAnchor(anchorA);
    // After the read the stored field names B while the reference held is still A's. Releasing by
    // the field would leave A at 1, so the renderer has to know which anchor it actually
    // registered.
    load(disabledB);
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_EQ(0, anchors.GetReferenceCount(anchorA));
    EXPECT_EQ(0, anchors.GetReferenceCount(anchorB));
    DestroyGameObject(go);
    DestroyGameObject(a);
    DestroyGameObject(b);
}

TEST_F(RendererTest, SortingKeysAndLayers)
{
    struct Case
    {
        int16_t layer, order;
        uint32_t key;
    };
    // Each half is the signed value plus 0x8000, with the layer in the upper 16 bits, so comparing
    // keys as unsigned numbers goes by layer first and order second. Layer -1 with order 32767
    // gives 0x7FFFFFFF, one below the lowest key of layer 0, 0x80000000.
    const Case cases[] = {
        {-32768, -32768, 0x00000000u}, {32767, 32767, 0xFFFFFFFFu}, {0, 0, 0x80008000u},
        {-1, 32767, 0x7FFFFFFFu},      {1, -32768, 0x80010000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.key, Renderer::PackSortingKey(c.layer, c.order)) << c.layer << " " << c.order;

    SortingRenderer renderer;
    renderer.SetSortingOrder(5);
    EXPECT_EQ(0x80008005u, renderer.GetRendererData().sortingKey);
    {
        LogCapture log;
        renderer.SetSortingLayerID(123456);
        EXPECT_EQ(1, log.Count("Invalid layer id. Please use the unique id of the layer (which is not the same as its "
                               "index in the list)."));
    }
    EXPECT_EQ(0, renderer.GetSortingLayer());
    EXPECT_EQ(0x80008005u, renderer.GetRendererData().sortingKey);
    renderer.SetLayerValue(40);
    EXPECT_STREQ("<unknown layer>", renderer.GetSortingLayerName().c_str());
    EXPECT_EQ(0, renderer.GetSortingLayerID());
    // Starting from layer 40, an unknown name falls back to layer 0 instead of keeping the old
    // layer.
    renderer.SetSortingLayerName("no such layer");
    EXPECT_EQ(0, renderer.GetSortingLayer());

    // Reset clears the fields and leaves the key until the next update.
    renderer.SetLayerValue(3);
    // Packs layer 3 and the order 5 still set from above into 0x80038005, the value that must
    // survive Reset.
    renderer.UpdateSortingOrderAndGroup();
    renderer.Reset();
    EXPECT_EQ(0, renderer.GetSortingOrder());
    EXPECT_EQ(0, renderer.GetSortingLayer());
    EXPECT_EQ(0, renderer.GetSerializedSortingLayerID());
    EXPECT_EQ(0x80038005u, renderer.GetRendererData().sortingKey);
    renderer.UpdateSortingOrderAndGroup();
    EXPECT_EQ(0x80008000u, renderer.GetRendererData().sortingKey);
}

class RendererNodeTest : public RendererTest
{
protected:
    // Fills the renderer's node through the Renderer base alone.
    RenderNode& Fill(Renderer& renderer)
    {
        // The returned node lives in m_Queue, and a further call replaces the queue, so a
        // reference from an earlier call must not be used after that.
        m_Queue = std::make_unique<RenderNodeQueue>(kMemRenderer);
        m_Culling = std::make_unique<renderertest::TestCulling>();
        m_Culling->Add(kSceneRangeDynamic, renderer);
        // The callbacks are registered per renderer type, not per queue. BaseFill must be in place
        // for Build, and the mesh callbacks go back right after it; otherwise later tests would
        // prepare mesh renderers through BaseFill.
        RegisterRenderNodePrepareCallbacks(kRendererMesh, &BaseFill, &RenderNodeQueue::DefaultJobFill, nullptr, nullptr,
                                           nullptr);
        m_Queue->Build(m_Culling->Sources(), 0);
        RegisterRenderNodePrepareCallbacks(kRendererMesh, &MeshRenderer::PrepareMainThread, &MeshRenderer::PrepareJob,
                                           nullptr, nullptr, nullptr);
        EXPECT_EQ(1, m_Queue->GetNodeCount());
        return m_Queue->GetNode(0);
    }
    static void BaseFill(RenderNodeQueuePrepareContext& context)
    {
        Renderer& renderer = *static_cast<Renderer*>(context.GetRenderer(context.position));
        // The qualified call skips virtual dispatch, so an override in a derived renderer does not
        // run and the node shows what the base alone writes.
        const uint32_t written = renderer.Renderer::AddAsRenderNode(*context.batch->queue, context.GetPrepareInfo(0));
        // nodeIndex is set to one past the written node, so node 0 gives 1. With kRenderNodeNone
        // nothing was written and it stays where it was.
        if (written != kRenderNodeNone)
            context.nodeIndex = int32_t(written) + 1;
        ++context.position;
    }
    void TearDown() override
    {
        // Queue and culling data are released before the base teardown, so what they hold does not
        // outlive the engine state set up for the test.
        m_Queue.reset();
        m_Culling.reset();
        // The default material that empty slots stand for is made on first use.
        dynamic_array<Object*> materials(kMemTempAlloc);
        FindObjectsOfType(TypeOf<Material>(), materials, true);
        for (Object* material : materials)
            DeleteObjectAndUnregister(material);
        RendererTest::TearDown();
    }
    std::unique_ptr<RenderNodeQueue> m_Queue;
    std::unique_ptr<renderertest::TestCulling> m_Culling;
};

TEST_F(RendererNodeTest, WithoutMaterialsTheNodeKeepsTheRendererWideSheet)
{
    GameObject& go = NewGameObject("Bare");
    MeshRenderer& renderer = NewRenderer(go);
    renderer.SetMaterialCount(0);
    ShaderPropertySheet* sheet = renderer.GetWritableCustomProperties();
    RenderNode& node = Fill(renderer);
    EXPECT_EQ(0, node.materialCount);
    EXPECT_EQ(nullptr, node.materials);
    EXPECT_FALSE(node.HasCustomPropertyArray());
    // customProperties is one pointer with two meanings: a single sheet here, an array of entries
    // when HasCustomPropertyArray is true. Check that flag before casting.
    EXPECT_EQ(sheet, node.customProperties);
    // One reference belongs to the renderer and one to the node; clearing the queue below gives
    // back the node's.
    EXPECT_EQ(2, sheet->GetRefCount());
    EXPECT_EQ(renderer.GetInstanceID(), node.instanceID);
    EXPECT_EQ(nullptr, node.draw);
    m_Queue->Clear(false);
    EXPECT_EQ(1, sheet->GetRefCount());
    DestroyGameObject(go);
}

TEST_F(RendererNodeTest, EmptyPerMaterialEntriesFallBackToTheRendererWideSheet)
{
    GameObject& go = NewGameObject("Slots");
    MeshRenderer& renderer = NewRenderer(go);
    // The last slot has index 2, 248 or 249, never the index 1 that gets its own sheet, so the
    // check of the last entry tests the fallback at each size.
    for (int32_t count : {3, 249, 250})
    {
        renderer.SetMaterialCount(count);
        ShaderPropertySheet* own = ShaderPropertySheet::Create(kMemShader);
        std::vector<ShaderPropertySheet*> slots(size_t(count), nullptr);
        slots[1] = own;
        renderer.SetCustomPropertiesPerMaterial(slots.data(), count);
        own->Release();
        ShaderPropertySheet* wide = renderer.GetWritableCustomProperties();
        RenderNode& node = Fill(renderer);
        ASSERT_TRUE(node.HasCustomPropertyArray());
        const RenderNodeCustomProperties* entries =
            static_cast<const RenderNodeCustomProperties*>(node.customProperties);
        EXPECT_EQ(wide, entries[0].sheet) << count;
        EXPECT_EQ(own, entries[1].sheet) << count;
        EXPECT_EQ(wide, entries[count - 1].sheet) << count;
        // Gives back the node's references before the next round changes the renderer's sheets and
        // Fill replaces the queue.
        m_Queue->Clear(false);
    }
    DestroyGameObject(go);
}

TEST_F(RendererNodeTest, ARendererInNoLevelOfItsGroupGetsMaskZero)
{
    GameObject& go = NewGameObject("Grouped");
    MeshRenderer& renderer = NewRenderer(go);
    renderer.SetMaterialCount(0);
    GameObject& holder = NewGameObject("Group");
    LODGroup& group = AddComponent<LODGroup>(holder);
    std::vector<LOD> lods(3);
    lods[0].renderers.resize(1);
    // Level 0 names a different instance ID, so the group is not empty but none of its levels
    // holds this renderer.
    lods[0].renderers[0].renderer.SetInstanceID(renderer.GetInstanceID() + 2);
    group.SetLODs(lods);
    renderer.SetLODGroup(&group);
    EXPECT_EQ(0, Fill(renderer).lodMask);
    m_Queue->Clear(false);
    // Membership in level 2 sets bit 2 of the mask, 1 << 2 = 4. SetLODGroup is not called again:
    // the next fill picks up the group's new levels through the existing link.
    lods[2].renderers.push_back(LODRenderer{PPtr<Renderer>(&renderer)});
    group.SetLODs(lods);
    EXPECT_EQ(4, Fill(renderer).lodMask);
    m_Queue->Clear(false);
    // Makes the renderer drop its group pointer while the holder and its LODGroup still exist.
    renderer.MainThreadCleanup();
    EXPECT_EQ(nullptr, renderer.GetLODGroup());
    DestroyGameObject(go);
    DestroyGameObject(holder);
}
} // namespace
