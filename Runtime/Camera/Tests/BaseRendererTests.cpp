// The renderer base: construction defaults, lightmap indices, sorting words, custom sheets and the flatten
// helpers that fill a render node, on materials made from shader sources.

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/ReflectionProbeAnchorManager.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Camera/WillRenderCameraInfo.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/LogCapture.h"

#include <cstring>
#include <memory>
#include <new>

namespace
{
using namespace renderertest;
using namespace materialtest;

// Constructing over storage filled with 0xA5 shows which flag bits the constructor writes and
// which it leaves. The low 19 bits are replaced and the upper 13 keep the fill: 0xA5A5A5A5
// contributes 0xA5A00000, and the expected value is 0xA5A4A540 with the renderer type or'ed in.
TEST(BaseRenderer, ConstructionWritesItsDefaultsAndKeepsTheHighFlagBits)
{
    alignas(TestRenderer) unsigned char storage[sizeof(TestRenderer)];
    std::memset(storage, 0xA5, sizeof(storage));
    TestRenderer* renderer = new (storage) TestRenderer(kRendererSprite);
    const RendererData& data = renderer->GetRendererData();
    // The Renderer part then puts reflection-probe and light-probe usage at 1 (bits 13 and 15).
    EXPECT_EQ((0xA5A5A5A5u & ~0x7FFFFu) | kRendererSprite | 0x40540u | 0xA000u, data.flags);
    EXPECT_EQ(1u, renderer->GetShadowCastingMode());
    EXPECT_EQ(0x80008000u, data.sortingKey);
    EXPECT_EQ(0xFFFFF000u, data.sortingGroupWord);
    EXPECT_EQ(0xFFFF, data.lightmapIndex);
    EXPECT_EQ(0xFFFF, data.dynamicLightmapIndex);
    EXPECT_EQ(Vector4f(1, 1, 0, 0), data.lightmapST);
    EXPECT_EQ(Vector4f(1, 1, 0, 0), data.dynamicLightmapST);
    EXPECT_EQ(0, data.staticBatchInfo.firstSubMesh);
    EXPECT_EQ(0, data.staticBatchInfo.subMeshCount);
    EXPECT_EQ(1u, data.renderingLayerMask);
    EXPECT_EQ(0, data.rendererPriority);
    EXPECT_EQ(nullptr, renderer->GetCustomProperties());
    // Placement new leaves the destructor call to the test; the storage is a plain array that
    // would not run it.
    renderer->~TestRenderer();
}

// Each value is written to one index while the other holds 3, which shows that a write, accepted
// or refused, stays in its own field. Argument 0 picks lightmapIndex and 1 picks
// dynamicLightmapIndex.
TEST(BaseRenderer, LightmapIndicesOutsideTheRangeAreStoredAsNoneWithAnError)
{
    struct Case
    {
        int32_t value;
        uint16_t stored;
        int errors;
    };
    // -1 and 65535 are both 0xFFFF in 16 bits, the value for none, and pass silently. A plain cut
    // to 16 bits would turn 65536 into 0 and -2 into 65534, which look like real indices, so these
    // are stored as none with one error.
    const Case cases[] = {{-1, 0xFFFF, 0}, {65535, 0xFFFF, 0}, {65536, 0xFFFF, 1}, {-2, 0xFFFF, 1}, {7, 7, 0}};
    for (const Case& c : cases)
    {
        for (int32_t which = 0; which < 2; ++which)
        {
            TestRenderer renderer;
            renderer.SetLightmapIndex(3, 1 - which);
            LogCapture log;
            renderer.SetLightmapIndex(c.value, which);
            const RendererData& data = renderer.GetRendererData();
            EXPECT_EQ(c.stored, which == 0 ? data.lightmapIndex : data.dynamicLightmapIndex) << c.value;
            EXPECT_EQ(3, which == 0 ? data.dynamicLightmapIndex : data.lightmapIndex) << c.value;
            EXPECT_EQ(c.errors, log.Count("Lightmap index must be less than 65535")) << c.value;
        }
    }
}

TEST(BaseRenderer, SortingGroupWordsAndCustomSheets)
{
    TestRenderer renderer;
    renderer.SetSortingGroupID(5, 0);
    renderer.SetSortingGroupOrder(0x1007, 0); // the order keeps 12 bits
    EXPECT_EQ(5u, renderer.GetSortingGroupID(0));
    EXPECT_EQ(7u, renderer.GetSortingGroupOrder(0));
    // 0x1007 cut to 12 bits is 7, and ID 5 moved up by 12 bits is 0x5000, so the word is 0x5007.
    // The 64-bit sorting data has this word in its upper half and the sorting key in its lower
    // half: 0x0000500780008000.
    EXPECT_EQ((5u << 12) | 7u, renderer.GetRendererData().sortingGroupWord);
    EXPECT_EQ((uint64_t((5u << 12) | 7u) << 32) | 0x80008000u, renderer.GetSortingData(0));
    renderer.SetSortingData(0x1234567800ABCDEFull, 0);
    EXPECT_EQ(0x00ABCDEFu, renderer.GetRendererData().sortingKey);
    EXPECT_EQ(0x12345678u, renderer.GetRendererData().sortingGroupWord);
    EXPECT_EQ(1, renderer.GetSortingEntryCount());
    EXPECT_EQ(kInstanceIDNone, renderer.GetStaticBatchMeshID());

    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemShader);
    // The qualified name calls the base version without virtual dispatch. The renderer takes a
    // reference of its own, so the creator's count of 1 becomes 2.
    renderer.BaseRenderer::SetCustomProperties(sheet);
    EXPECT_EQ(2, sheet->GetRefCount());
    renderer.BaseRenderer::SetCustomProperties(sheet); // the same sheet: nothing
    EXPECT_EQ(2, sheet->GetRefCount());

    // A shared sheet is copied before it is written; one held once is written in place.
    ShaderPropertySheet* slot = sheet;
    // Makes the slot a third owner. The helper gives the slot a copy and drops its reference to
    // the original, which brings the count from 3 back to 2 and leaves the sheet that the renderer
    // holds unwritten.
    sheet->AddRef();
    ShaderPropertySheet* writable = BaseRenderer::GetWritablePropertySheet(slot, kMemShader);
    EXPECT_NE(sheet, writable);
    EXPECT_EQ(slot, writable);
    EXPECT_EQ(2, sheet->GetRefCount());
    EXPECT_EQ(writable, BaseRenderer::GetWritablePropertySheet(slot, kMemShader));
    slot->Release();
    ShaderPropertySheet* empty = nullptr;
    ShaderPropertySheet* fresh = BaseRenderer::GetWritablePropertySheet(empty, kMemShader);
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(1, fresh->GetRefCount());
    fresh->Release();

    renderer.BaseRenderer::SetCustomProperties(nullptr);
    EXPECT_EQ(1, sheet->GetRefCount());
    sheet->Release();
}

struct WillRenderRecord
{
    BaseRenderer* first = nullptr;
    size_t count = 0;
    float nearPlane = 0;
    int calls = 0;
};

// The record arrives as const user data; casting the const away is allowed because the records
// registered below are not const objects. renderers[0] is read without a look at the count, so the
// callback needs at least one renderer.
void RecordWillRender(const void* userData, BaseRenderer* const* renderers, size_t count,
                      const WillRenderCameraInfo& camera)
{
    WillRenderRecord& record = *static_cast<WillRenderRecord*>(const_cast<void*>(userData));
    record.first = renderers[0];
    record.count = count;
    record.nearPlane = camera.nearPlane;
    record.calls++;
}

// Two records listen for different renderer types, and invoking the callbacks of a sprite renderer
// must reach the sprite record alone. The record called meshes is registered for billboards.
TEST(BaseRenderer, WillRenderCallbacksOfItsTypeOnly)
{
    WillRenderRecord sprites, meshes;
    GlobalCallbacks& record = GetModuleCallbackRecord();
    record.willRender[kRendererSprite].Register(&RecordWillRender, &sprites);
    record.willRender[kRendererBillboard].Register(&RecordWillRender, &meshes);
    TestRenderer renderer(kRendererSprite);
    WillRenderCameraInfo camera{};
    camera.nearPlane = 0.3f;
    renderer.InvokeWillRenderCallbacks(camera);
    // Both are removed before the checks, with the same function and record pointer they were
    // registered with. The callback lists outlive the test, while the two records are locals that
    // a later call must not reach.
    record.willRender[kRendererSprite].Unregister(&RecordWillRender, &sprites);
    record.willRender[kRendererBillboard].Unregister(&RecordWillRender, &meshes);
    EXPECT_EQ(1, sprites.calls);
    EXPECT_EQ(&renderer, sprites.first);
    EXPECT_EQ(1u, sprites.count);
    EXPECT_FLOAT_EQ(0.3f, sprites.nearPlane);
    EXPECT_EQ(0, meshes.calls);
}

// Gives each test a page allocator, a block that takes scratch memory from it, and one render
// node. The tests run Basic first, then the flatten step they are about, and release the node's
// references where that step took any.
class RenderNodeFlattenTest : public materialtest::MaterialTest
{
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        LoadErrorShader();
        m_Pages = std::make_unique<PageAllocator>("RenderNodeQueue", kMemDefault);
        m_Block = PageAllocatorBlock(*m_Pages);
        // With this fill, a field that a flatten step does not write shows up as 0xCD bytes
        // instead of passing for a zero.
        std::memset(&m_Node, 0xCD, sizeof(m_Node));
    }
    void TearDown() override
    {
        m_Pages.reset();
        MaterialTest::TearDown();
    }
    // Basic data, then the given step.
    void Basic(TestRenderer& renderer) { BaseRenderer::FlattenBasicData(renderer, m_Node, 0.25f); }

    std::unique_ptr<PageAllocator> m_Pages;
    PageAllocatorBlock m_Block;
    RenderNode m_Node;
};

TEST_F(RenderNodeFlattenTest, BasicDataCopiesTheBlockAndResetsWhatTypesSetLater)
{
    TestRenderer renderer(kRendererLine, nullptr, 9);
    renderer.GetTransformInfo().worldMatrix.SetTranslate(Vector3f(1, 2, 3));
    renderer.GetTransformInfo().worldAABB = AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1));
    renderer.GetTransformInfo().transformUpdateFrame = 12;
    renderer.SetLightmapIndex(4, 0);
    renderer.GetRendererData().rendererPriority = -3;
    Basic(renderer);
    EXPECT_EQ(0, std::memcmp(&renderer.GetTransformInfo(), &m_Node.transformInfo, sizeof(TransformInfo)));
    EXPECT_EQ(0, std::memcmp(&renderer.GetRendererData(), &m_Node.rendererData, sizeof(RendererData)));
    EXPECT_EQ(9, m_Node.layer);
    EXPECT_FLOAT_EQ(0.25f, m_Node.lodFade);
    EXPECT_EQ(&renderer, m_Node.renderer);
    EXPECT_EQ(kRenderNodeRenderer, m_Node.nodeKind);
    // From here on the expected values are neutral ones, 0 or -1 for no index. They have to be
    // written, since the node started out with the 0xCD fill and not with zeros.
    EXPECT_EQ(0u, m_Node.geometryID);
    EXPECT_EQ(0.0f, m_Node.sortingDistanceBias);
    EXPECT_EQ(-1, m_Node.lightProbeProxyVolumeIndex);
    EXPECT_EQ(0, m_Node.sortingSubOrder);
    EXPECT_EQ(-1, m_Node.reflectionProbeIndex);
    EXPECT_EQ(0u, m_Node.batchFlags);
    EXPECT_EQ(0u, m_Node.batchParameter);
    EXPECT_EQ(0, m_Node.lodMask);
}

// The step has two forms. With no more than one sheet the node points at the sheet itself, or at
// null; with several it points at an array of entries in scratch memory, one per sheet, null
// sheets included. In both forms a sheet that is not null gains one reference.
TEST_F(RenderNodeFlattenTest, CustomPropertiesAsATable)
{
    ShaderPropertySheet* a = ShaderPropertySheet::Create(kMemShader);
    ShaderPropertySheet* b = ShaderPropertySheet::Create(kMemShader);
    a->SetFloat(ID("_Cutoff"), 0.5f);
    a->ComputeHash();
    b->SetFloat(ID("_Color"), 1.0f);
    b->ComputeHash();
    ShaderPropertySheet* none = nullptr;
    struct Case
    {
        const char* name;
        std::vector<ShaderPropertySheet*> sheets;
    };
    const Case cases[] = {
        {"count 0", {}},
        {"count 1 with a null sheet", {none}},
        {"count 1", {a}},
        {"count 3", {a, none, b}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestRenderer renderer;
        Basic(renderer);
        ASSERT_TRUE(BaseRenderer::FlattenCustomProperties(c.sheets.data(), int32_t(c.sheets.size()), m_Block, m_Node));
        if (c.sheets.size() <= 1)
        {
            ShaderPropertySheet* expected = c.sheets.empty() ? nullptr : c.sheets[0];
            EXPECT_EQ(expected, m_Node.customProperties);
            // Shifting the hash left by one leaves bit 0 clear. The array form stores the value 1
            // in this field, so bit 0 tells a single sheet from an array.
            EXPECT_EQ(expected != nullptr ? expected->GetHash() << 1 : 0u, m_Node.customPropertyHash);
            EXPECT_EQ(expected != nullptr ? expected->GetLayoutHash() : 0u, m_Node.customPropertyLayoutHash);
            if (expected != nullptr)
            {
                EXPECT_EQ(2, expected->GetRefCount());
            }
        }
        else
        {
            EXPECT_EQ(1u, m_Node.customPropertyHash);
            EXPECT_EQ(0u, m_Node.customPropertyLayoutHash);
            const auto* entries = static_cast<const RenderNodeCustomProperties*>(m_Node.customProperties);
            EXPECT_EQ(a, entries[0].sheet);
            EXPECT_EQ(a->GetHash() << 1, entries[0].hash);
            EXPECT_EQ(nullptr, entries[1].sheet);
            EXPECT_EQ(0u, entries[1].hash);
            EXPECT_EQ(0u, entries[1].layoutHash);
            EXPECT_EQ(b->GetLayoutHash(), entries[2].layoutHash);
            EXPECT_EQ(2, a->GetRefCount());
            EXPECT_EQ(2, b->GetRefCount());
        }
        // No material step runs in this test, so both fields are set by hand before the release:
        // the count to the number of sheets, and the material table to null.
        m_Node.materialCount = int32_t(c.sheets.size());
        m_Node.materials = nullptr;
        ReleaseRenderNodeReferences(m_Node);
        EXPECT_EQ(1, a->GetRefCount());
        EXPECT_EQ(1, b->GetRefCount());
    }
    a->Release();
    b->Release();
}

// The expected data of a slot is the default material's or, where the table holds null, that of
// the slot's own material, looked up during the check. A queue of -1 is what a material without a
// custom queue gives.
TEST_F(RenderNodeFlattenTest, MaterialSlotsAsATable)
{
    Material* colored = New(Load(ColorShaderSource()));
    colored->SetCustomRenderQueue(3100);
    Material* plain = New(Load(ColorShaderSource()));
    SharedMaterialData* defaultData = Material::GetDefaultMaterial()->AcquireSharedMaterialData();
    struct Case
    {
        const char* name;
        std::vector<InstanceID> slots;
        std::vector<SharedMaterialData*> data;
        std::vector<int32_t> queues;
    };
    const InstanceID unloaded = 987654;
    const Case cases[] = {
        {"no slots", {}, {}, {}},
        {"an empty slot takes the default material", {kInstanceIDNone}, {defaultData}, {-1}},
        {"materials keep their queues",
         {colored->GetInstanceID(), plain->GetInstanceID()},
         {nullptr, nullptr},
         {3100, -1}},
        {"a slot that names nothing loadable takes the default", {unloaded}, {defaultData}, {-1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestRenderer renderer;
        renderer.SetMaterials(c.slots);
        Basic(renderer);
        ASSERT_TRUE(BaseRenderer::FlattenSharedMaterialData(renderer, m_Block, m_Node));
        EXPECT_EQ(int32_t(c.slots.size()), m_Node.materialCount);
        if (c.slots.empty())
        {
            EXPECT_EQ(nullptr, m_Node.materials);
        }
        for (size_t i = 0; i < c.slots.size(); ++i)
        {
            Material* material = object_cast<Material>(Object::IDToPointer(c.slots[i]));
            SharedMaterialData* expected = c.data[i];
            if (expected == nullptr)
            {
                // Acquiring raises the count, so the reference is given back at once. The pointer
                // stays valid for the comparison because the node holds a reference of its own.
                expected = material->AcquireSharedMaterialData();
                expected->Release();
            }
            EXPECT_EQ(expected, m_Node.materials[i].sharedMaterialData) << i;
            EXPECT_EQ(c.queues[i], m_Node.materials[i].customRenderQueue) << i;
        }
        // Read after the flatten step, so the node's reference is included. Releasing the node
        // must lower the count by exactly one where the default was used, since each of those
        // cases has a single slot.
        const int references = defaultData->GetRefCount();
        m_Node.customProperties = nullptr;
        m_Node.customPropertyHash = 0;
        const bool usesDefault = !c.slots.empty() && c.data[0] == defaultData;
        ReleaseRenderNodeReferences(m_Node);
        EXPECT_EQ(references - (usesDefault ? 1 : 0), defaultData->GetRefCount());
    }
    defaultData->Release();
}

TEST_F(RenderNodeFlattenTest, MaterialReadinessForJobs)
{
    Material* material = New(Load(ColorShaderSource()));
    TestRenderer renderer;
    // Ready means that a job can flatten the slots without loading anything. ID 0 qualifies
    // because it stands for the default material; an ID that names no loaded object does not.
    renderer.SetMaterials({kInstanceIDNone});
    EXPECT_TRUE(BaseRenderer::AreMaterialsReady(renderer)); // slot ID 0
    renderer.SetMaterials({987654});
    EXPECT_FALSE(BaseRenderer::AreMaterialsReady(renderer)); // a non-zero ID that is not loaded
    renderer.SetMaterials({material->GetInstanceID(), kInstanceIDNone});
    // Acquiring makes sure that the shared data exists, and the release gives up just this extra
    // reference. It has to happen before the job variant runs, because that one builds nothing.
    material->AcquireSharedMaterialData()->Release();
    EXPECT_TRUE(BaseRenderer::AreMaterialsReady(renderer));

    // The job variant takes the ready data and the default for the empty slot, loading and building nothing.
    Material::GetDefaultMaterial()->AcquireSharedMaterialData()->Release();
    Basic(renderer);
    ASSERT_TRUE(BaseRenderer::FlattenSharedMaterialDataInJob(renderer, m_Block, m_Node));
    ASSERT_EQ(2, m_Node.materialCount);
    EXPECT_NE(nullptr, m_Node.materials[0].sharedMaterialData);
    EXPECT_NE(nullptr, m_Node.materials[1].sharedMaterialData);
    m_Node.customProperties = nullptr;
    m_Node.customPropertyHash = 0;
    ReleaseRenderNodeReferences(m_Node);
}

// With a job's reference batch the shared data's count is raised once per run of nodes at the flush, by as
// much as the unbatched fills raise it one node at a time; the records name the same data.
TEST_F(RenderNodeFlattenTest, BatchedMaterialReferencesCountAsSingleOnes)
{
    Material* material = New(Load(ColorShaderSource()));
    material->AcquireSharedMaterialData()->Release();
    SharedMaterialData* defaultData = Material::GetDefaultMaterial()->AcquireSharedMaterialData();
    SharedMaterialData* data = material->AcquireSharedMaterialData();
    TestRenderer renderer;
    // The material fills slots 0 and 2 and the default fills slot 1, so each node accounts for two
    // references to the one and one to the other. Five nodes make 2 x 5 = 10 and 5.
    renderer.SetMaterials({material->GetInstanceID(), kInstanceIDNone, material->GetInstanceID()});
    Basic(renderer);
    const int dataBefore = data->GetRefCount(), defaultBefore = defaultData->GetRefCount();
    constexpr int kNodes = 5;
    RenderNode nodes[kNodes];
    {
        SharedReferenceBatch references;
        MaterialLookupCache lookups;
        for (RenderNode& node : nodes)
        {
            node = m_Node;
            ASSERT_TRUE(BaseRenderer::FlattenSharedMaterialDataInJob(renderer, m_Block, node, &lookups, &references));
            ASSERT_EQ(3, node.materialCount);
            EXPECT_EQ(data, node.materials[0].sharedMaterialData);
            EXPECT_EQ(defaultData, node.materials[1].sharedMaterialData);
            EXPECT_EQ(data, node.materials[2].sharedMaterialData);
        }
        // The batch only notes the references until Flush, so the count must not have moved yet.
        // Releasing the nodes earlier would take away references that were never added.
        EXPECT_EQ(dataBefore, data->GetRefCount());
        references.Flush();
    }
    EXPECT_EQ(dataBefore + 2 * kNodes, data->GetRefCount());
    EXPECT_EQ(defaultBefore + kNodes, defaultData->GetRefCount());
    // The release works node by node without a batch. Ending at the starting counts shows that the
    // flush added exactly what single releases take away.
    for (RenderNode& node : nodes)
    {
        node.customProperties = nullptr;
        node.customPropertyHash = 0;
        ReleaseRenderNodeReferences(node);
    }
    EXPECT_EQ(dataBefore, data->GetRefCount());
    EXPECT_EQ(defaultBefore, defaultData->GetRefCount());
    data->Release();
    defaultData->Release();
}

// Each case sets the usage bits on the renderer, then checks the usage in the node, the probe
// index and the caller's hint. The sampling context holds no probe data, so a lookup finds nothing
// and gives -1.
TEST_F(RenderNodeFlattenTest, ProbeDataByLightProbeUsage)
{
    struct Case
    {
        const char* name;
        uint32_t usage;
        int32_t proxyVolume;
        uint32_t nodeUsage;
        int32_t nodeIndex;
        int32_t hintAfter;
    };
    const Case cases[] = {
        {"usage 0 leaves the sample and the hint", 0, -1, 0, 77, 5},
        {"usage 1 without probe data", 1, -1, 1, -1, -1},
        {"usage 2 without a volume samples as 1, the renderer keeps 2", 2, -1, 1, -1, -1},
        {"usage 2 with a volume", 2, 3, 2, -1, -1},
        {"usage 3 copies the hint unchanged", 3, -1, 3, 5, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestRenderer renderer;
        RendererData& data = renderer.GetRendererData();
        data.flags = (data.flags & ~kRendererLightProbeUsageMask) | (c.usage << kRendererLightProbeUsageShift);
        renderer.GetTransformInfo().worldAABB = AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
        Basic(renderer);
        // Markers that show what the step writes. With usage 0 both survive; with 1 and 2 the
        // index becomes -1 and this weight stays 0.5; with 3 the index becomes the hint, 5, and
        // the weight 0.
        m_Node.lightProbeCoordinates.index = 77;
        m_Node.lightProbeCoordinates.weights[0] = 0.5f;
        int32_t hint = 5;
        ProbeSamplingContext lighting;
        BaseRenderer::FlattenProbeData(kInstanceIDNone, hint, c.proxyVolume, &lighting, m_Node);
        // The change from usage 2 to 1 is made in the node's copy of the flags alone; the renderer
        // still reports the usage it was given.
        EXPECT_EQ(c.nodeUsage, (m_Node.rendererData.flags & kRendererLightProbeUsageMask) >> 15);
        EXPECT_EQ(c.usage, renderer.GetLightProbeUsage());
        EXPECT_EQ(c.nodeIndex, m_Node.lightProbeCoordinates.index);
        EXPECT_EQ(c.hintAfter, hint);
        EXPECT_EQ(c.usage == 3 ? 0.0f : 0.5f, m_Node.lightProbeCoordinates.weights[0]);
        EXPECT_EQ(int16_t(c.proxyVolume), m_Node.lightProbeProxyVolumeIndex);
        // Without an anchor probes are looked up at the world bounds.
        EXPECT_EQ(Vector3f(1, 2, 3), m_Node.probeBounds.m_Center);
        EXPECT_EQ(-1, m_Node.reflectionProbeIndex);
    }

    // Runs on the node left by the last case, whose light-probe usage is 3, so there are bits to
    // clear.
    BaseRenderer::ClearRenderNodeProbeData(m_Node);
    EXPECT_EQ(0u, m_Node.rendererData.flags & (kRendererReflectionProbeUsageMask | kRendererLightProbeUsageMask));
    EXPECT_EQ(-1, m_Node.lightProbeProxyVolumeIndex);
    EXPECT_EQ(-1, m_Node.reflectionProbeIndex);
}

TEST_F(RenderNodeFlattenTest, AnAnchorMovesTheProbeBoundsToItsPosition)
{
    GameObject& anchor = NewGameObject("Anchor");
    Transform& transform = *anchor.QueryComponent<Transform>();
    transform.SetPosition(Vector3f(5, 0, 0));
    ReflectionProbeAnchorManager& anchors = GetReflectionProbeAnchorManager();
    // References are counted per transform: two adds need two removes, and after the first remove
    // the transform is still an anchor.
    anchors.AddReference(transform.GetInstanceID());
    anchors.AddReference(transform.GetInstanceID());
    EXPECT_EQ(2, anchors.GetReferenceCount(transform.GetInstanceID()));

    TestRenderer renderer;
    renderer.GetTransformInfo().worldAABB = AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    Basic(renderer);
    int32_t hint = -1;
    BaseRenderer::FlattenProbeData(transform.GetInstanceID(), hint, -1, nullptr, m_Node);
    // The anchor replaces the centre alone; the extent stays that of the renderer's own bounds.
    EXPECT_EQ(Vector3f(5, 0, 0), m_Node.probeBounds.m_Center);
    EXPECT_EQ(Vector3f(4, 5, 6), m_Node.probeBounds.m_Extent);

    // The stored position follows the transform at the next update.
    transform.SetPosition(Vector3f(0, 7, 0));
    anchors.Update();
    BaseRenderer::FlattenProbeData(transform.GetInstanceID(), hint, -1, nullptr, m_Node);
    EXPECT_EQ(Vector3f(0, 7, 0), m_Node.probeBounds.m_Center);

    anchors.RemoveReference(transform.GetInstanceID());
    EXPECT_TRUE(anchors.IsAnchor(transform));
    anchors.RemoveReference(transform.GetInstanceID());
    EXPECT_FALSE(anchors.IsAnchor(transform));
    DestroyGameObject(anchor);
}

TEST_F(RenderNodeFlattenTest, ScratchAboveAPageTakesAPageOfItsOwnSize)
{
    // Puts the block on a first page, so that the large request has to move to another. 3000
    // entries of 16 bytes make 48000 bytes; the new page is made to exactly that size and is full
    // at once.
    m_Block.Allocate(30000);
    TestRenderer renderer;
    std::vector<ShaderPropertySheet*> sheets(3000, nullptr); // 48000 bytes of entries
    Basic(renderer);
    ASSERT_TRUE(BaseRenderer::FlattenCustomProperties(sheets.data(), int32_t(sheets.size()), m_Block, m_Node));
    EXPECT_EQ(48000u, m_Block.GetPageSize());
    EXPECT_EQ(48000u, m_Block.GetUsedBytes());
    EXPECT_EQ(2u, m_Pages->GetPageCount());
}

TEST_F(RenderNodeFlattenTest, WithoutScratchTheHelpersAnswerFalseAndHoldNothing)
{
    // Every page of the allocator is taken.
    m_Block = PageAllocatorBlock();
    // Uses up the remaining pages with requests of 16 bytes: the limit reached here is the number
    // of pages, not the amount of memory in them.
    for (uint32_t i = m_Pages->GetPageCount(); i < PageAllocator::kMaxPages; ++i)
        ASSERT_NE(nullptr, m_Pages->AllocatePage(16));
    PageAllocatorBlock block(*m_Pages);
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemShader);
    // It takes two sheets to get a failure, since a single one is stored in the node directly and
    // needs no scratch. Naming the same sheet twice would show a count of 3 if references were
    // kept after the failed allocation.
    ShaderPropertySheet* sheets[2] = {sheet, sheet};
    TestRenderer renderer;
    renderer.SetMaterials({kInstanceIDNone, kInstanceIDNone});
    LogCapture log;
    Basic(renderer);
    EXPECT_FALSE(BaseRenderer::FlattenCustomProperties(sheets, 2, block, m_Node));
    EXPECT_EQ(nullptr, m_Node.customProperties);
    EXPECT_EQ(0u, m_Node.customPropertyHash);
    EXPECT_EQ(1, sheet->GetRefCount());
    EXPECT_FALSE(BaseRenderer::FlattenSharedMaterialData(renderer, block, m_Node));
    EXPECT_EQ(nullptr, m_Node.materials);
    EXPECT_GE(log.Count("RenderNodeQueue Page Allocator out of memory. Maximum allowed memory: 256.0 MB"), 1);
    // The node must still accept a release after both failures. Its sheet and material pointers
    // are null, so there is nothing to give back.
    ReleaseRenderNodeReferences(m_Node);
    sheet->Release();
}
} // namespace
