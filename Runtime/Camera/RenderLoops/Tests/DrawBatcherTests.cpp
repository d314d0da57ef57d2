// The draw batcher on Mesa: consecutive draws of one batch key go out as one batch and a new key flushes
// once; a pass without a program draws nothing; the draw-key comparison as a table; and the per-object
// caches that upload only on change (LOD fade by sixteenths, lightmap defaults, harmonics), read from the
// device's built-in block.

#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/InstancingBatcher.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using renderlooptest::RecordingNodes;
using renderlooptest::s_Draws;

// Drives a DrawBatcher by hand: a test fills a queue with recording nodes, prepares a material's
// pass, adds draws by queue index and reads from s_Draws what went out and when. The upload caches
// are checked through the device's built-in block: a test overwrites a vector with nines behind
// the batcher's back, repeats the call and sees whether the nines survive. The derived fixture
// adds instancing support and nodes with property sheets of their own. The pass has to be prepared
// before draws are added, and the last run goes out only when it is flushed.
class DrawBatcherTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        // The record of draws is shared by the tests, so it is emptied here for their counts to
        // start at zero.
        s_Draws.clear();
    }
    void Build(RenderNodeQueue& queue, RecordingNodes& nodes)
    {
        nodes.Build(queue);
        // The tests address nodes by queue index, so each node must have reached the queue. A
        // failed ASSERT leaves only this helper, not the calling test.
        ASSERT_EQ(int32_t(nodes.GetRenderNodeCount()), queue.GetNodeCount());
    }
    // The material's first pass, prepared on the batcher.
    void Prepare(DrawBatcher& batcher, Material& material)
    {
        SharedMaterialData* data = material.AcquireSharedMaterialData();
        Shader* shader = material.GetShader();
        ShaderPass& pass = *shader->GetShaderImpl()->GetActiveSubShader().GetPass(0);
        // The node flags passed here hold no instancing bit, so passes prepared this way draw
        // without instancing.
        batcher.PreparePass(GetGlobalPassContext(), *data, shader, pass, kRenderNodeBatchable, false);
        data->Release();
    }
    // Points into the live block, so a value is current only at the moment it is read; four floats
    // may be read from it.
    const float* Vector(int32_t index) const { return m_Device->GetBuiltinParamValues().vectors[index]; }
    // Writes past the batcher, whose caches do not notice. A 9 found afterwards proves that
    // nothing was uploaded, so no test may use 9 as a real value.
    void Poke(int32_t index) { m_Device->GetBuiltinParamValues().SetVector(index, 9, 9, 9, 9); }
};

TEST_F(DrawBatcherTest, DrawsOfOneBatchKeyGoOutTogetherAndANewKeyFlushesOnce)
{
    RenderNodeQueue queue(kMemTempJobAlloc);
    RecordingNodes nodes({7, 7, 8});
    Build(queue, nodes);
    // The fourth argument allows instancing and the fifth is alone mode; both are off here.
    DrawBatcher batcher(*m_Device, queue, true, false, false);
    Prepare(batcher, *Opaque(ColorRGBAf(1, 0, 0, 1)));
    // A negative program means the pass has none and would draw nothing, which would make the
    // checks below meaningless.
    ASSERT_GE(batcher.GetProgram(), 0);
    batcher.AddDraw(0, 0);
    batcher.AddDraw(1, 0);
    EXPECT_TRUE(s_Draws.empty());
    EXPECT_EQ(2u, batcher.GetPendingCount());
    // Key 8 differs from the pending key 7, so adding node 2 first sends nodes 0 and 1 as one
    // batch; node 2 itself stays pending.
    batcher.AddDraw(2, 0);
    ASSERT_EQ(1u, s_Draws.size());
    EXPECT_TRUE(s_Draws[0].batch);
    EXPECT_EQ((std::vector<uint32_t>{0, 1}), s_Draws[0].nodes);
    // No further key arrives to push out the last run, so it is flushed by hand.
    batcher.Flush(kFlushOther);
    ASSERT_EQ(2u, s_Draws.size());
    EXPECT_EQ((std::vector<uint32_t>{2}), s_Draws[1].nodes);
    batcher.Flush(kFlushOther);
    EXPECT_EQ(2u, s_Draws.size()) << "nothing pending, nothing drawn";
}

TEST_F(DrawBatcherTest, AloneModeAndUnbatchableNodesDrawSingly)
{
    RenderNodeQueue queue(kMemTempJobAlloc);
    RecordingNodes nodes({7, 7});
    Build(queue, nodes);
    {
        // Both nodes have key 7 and would share a batch; alone mode by itself splits them into two
        // single draws.
        DrawBatcher batcher(*m_Device, queue, true, false, true);
        Prepare(batcher, *Opaque(ColorRGBAf(1, 0, 0, 1)));
        batcher.AddDraw(0, 0);
        batcher.AddDraw(1, 0);
        batcher.Flush(kFlushOther);
    }
    ASSERT_EQ(2u, s_Draws.size());
    EXPECT_FALSE(s_Draws[0].batch);
    EXPECT_FALSE(s_Draws[1].batch);
}

// The row lists the previous key first, while CompareDrawKeys takes the new key first.
struct KeyCase
{
    const char* name;
    DrawKey previous;
    DrawKey key;
    int32_t reason;
};

TEST(DrawKeys, CompareAsATable)
{
    // Made-up addresses suffice because the keys are compared by pointer value; none of them may
    // be dereferenced.
    const SharedMaterialData* a = reinterpret_cast<const SharedMaterialData*>(uintptr_t(0x100));
    const SharedMaterialData* b = reinterpret_cast<const SharedMaterialData*>(uintptr_t(0x200));
    const ShaderPass* p = reinterpret_cast<const ShaderPass*>(uintptr_t(0x300));
    const ShaderPass* q = reinterpret_cast<const ShaderPass*>(uintptr_t(0x400));
    // A more specific reason wins where just one part differs. State 1 against 1 with the
    // negative-scale bit gives the winding reason, but 1 against 2 the general one. Stencil 1
    // against 2 differs in the low bits and has its own reason, while 0x10 against 0x20 falls back
    // to the general one.
    const KeyCase cases[] = {
        {"equal", {a, nullptr, p, 1, 0, 0}, {a, nullptr, p, 1, 0, 0}, kFlushNone},
        {"material", {a, nullptr, p, 1, 0, 0}, {b, nullptr, p, 1, 0, 0}, kFlushMaterial},
        {"pass", {a, nullptr, p, 1, 0, 0}, {a, nullptr, q, 1, 0, 0}, kFlushPass},
        {"lightmaps only", {a, nullptr, p, 1, 0, 0}, {a, nullptr, p, 1, 3, 0}, kFlushLightmap},
        {"negative scale", {a, nullptr, p, 1, 0, 0}, {a, nullptr, p, 1 | kDrawStateNegativeScale, 0, 0}, kFlushWinding},
        {"other state", {a, nullptr, p, 1, 0, 0}, {a, nullptr, p, 2, 0, 0}, kFlushOther},
        {"stencil low bits", {a, nullptr, p, 1, 0, 1}, {a, nullptr, p, 1, 0, 2}, kFlushStencilLowBits},
        {"stencil high bits", {a, nullptr, p, 1, 0, 0x10}, {a, nullptr, p, 1, 0, 0x20}, kFlushOther},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(c.reason, CompareDrawKeys(c.key, c.previous)) << c.name;
}

struct FadeCase
{
    float first;
    float second;
    bool secondUploads;
};

TEST_F(DrawBatcherTest, LODFadeUploadsOnlyWhenItsSixteenthOrSignChanges)
{
    constexpr int32_t kLODFade = 64;
    // Positive fades compare by sixteenth: 0.30 * 16 = 4.8 and 0.31 * 16 = 4.96 both round down to
    // 4, but 0.32 * 16 = 5.12 gives 5. Negative fades compare more finely: -0.30 to -0.31 uploads
    // although both lie in the same sixteenth, and only a tiny step such as 0.0000005 is skipped.
    const FadeCase cases[] = {
        {0.30f, 0.31f, false},  {0.30f, 0.32f, true},  {-0.30f, -0.3000005f, false},
        {-0.30f, -0.31f, true}, {0.30f, -0.30f, true}, {0.0f, 0.0f, false},
    };
    RenderNodeQueue queue(kMemTempJobAlloc);
    for (const FadeCase& c : cases)
    {
        SCOPED_TRACE(c.second);
        // A new batcher for each row, so that no fade cached by the row before decides the result.
        DrawBatcher batcher(*m_Device, queue, true, false, false);
        batcher.SetLODFade(c.first);
        EXPECT_FLOAT_EQ(std::fabs(c.first), Vector(kLODFade)[0]);
        Poke(kLODFade);
        batcher.SetLODFade(c.second);
        if (c.secondUploads)
        {
            EXPECT_FLOAT_EQ(std::fabs(c.second), Vector(kLODFade)[0]);
            // The second component is the fade rounded down to a sixteenth: 0.32 gives 5 / 16 =
            // 0.3125. The cap of 15 keeps a fade of 1 at 15 / 16.
            EXPECT_FLOAT_EQ(std::fmin(std::floor(std::fabs(c.second) * 16), 15) / 16, Vector(kLODFade)[1]);
        }
        else
            EXPECT_EQ(9.0f, Vector(kLODFade)[0]);
    }
}

TEST_F(DrawBatcherTest, NodesWithoutLightmapsKeepTheDefaultScaleOffsetAfterOneUpload)
{
    constexpr int32_t kLightmapST = 66;
    RenderNodeQueue queue(kMemTempJobAlloc);
    DrawBatcher batcher(*m_Device, queue, true, false, false);
    RenderNode plain = {};
    // Both indices must say "none" for the node to count as having no lightmap.
    plain.rendererData.lightmapIndex = plain.rendererData.dynamicLightmapIndex = 0xFFFF;
    batcher.SetLightmapST(plain);
    EXPECT_EQ((std::vector<float>{1, 1, 0, 0}), std::vector<float>(Vector(kLightmapST), Vector(kLightmapST) + 4));
    Poke(kLightmapST);
    batcher.SetLightmapST(plain);
    EXPECT_EQ(9.0f, Vector(kLightmapST)[0]) << "the default is uploaded once";
    RenderNode lightmapped = plain;
    lightmapped.rendererData.lightmapIndex = 0;
    lightmapped.rendererData.lightmapST = Vector4f(0.5f, 0.25f, 0.1f, 0.2f);
    batcher.SetLightmapST(lightmapped);
    EXPECT_EQ((std::vector<float>{0.5f, 0.25f, 0.1f, 0.2f}),
              std::vector<float>(Vector(kLightmapST), Vector(kLightmapST) + 4));
    // The lightmapped node replaced the default in the block, so the default has to be uploaded
    // once more.
    batcher.SetLightmapST(plain);
    EXPECT_EQ(1.0f, Vector(kLightmapST)[0]);
    // A statically batched node has its scale-offset baked into its vertices.
    lightmapped.rendererData.staticBatchInfo = StaticBatchInfo{0, 1};
    Poke(kLightmapST);
    // The node still has a lightmap index and a scale-offset of its own, yet it counts as a
    // default node. The default is already cached from the call before, so nothing is uploaded.
    batcher.SetLightmapST(lightmapped);
    EXPECT_EQ(9.0f, Vector(kLightmapST)[0]);
}

TEST_F(DrawBatcherTest, HarmonicsUploadOnChangeAndZerosOnce)
{
    constexpr int32_t kSHAr = 68;
    RenderNodeQueue queue(kMemTempJobAlloc);
    DrawBatcher batcher(*m_Device, queue, true, false, false);
    ShaderPassContext& context = GetGlobalPassContext();
    Vector4f sh[7];
    for (int i = 0; i < 7; ++i)
        sh[i] = Vector4f(float(i), 0.5f, 0, 1);
    batcher.SetAmbientSH(context, sh, true);
    // The seven vectors lie from index 68 to 74, so index 71 holds sh[3], whose x is 3.
    EXPECT_EQ(3.0f, Vector(kSHAr + 3)[0]);
    EXPECT_TRUE(context.m_Keywords.IsEnabled(kKeywordLightProbeSH));
    Poke(kSHAr + 3);
    batcher.SetAmbientSH(context, sh, true);
    EXPECT_EQ(9.0f, Vector(kSHAr + 3)[0]) << "the same vectors are not uploaded again";
    // The same vectors with the other switch value upload again and also turn the keyword off, so
    // the switch is part of what is compared.
    batcher.SetAmbientSH(context, sh, false);
    EXPECT_EQ(3.0f, Vector(kSHAr + 3)[0]) << "the switch counts";
    EXPECT_FALSE(context.m_Keywords.IsEnabled(kKeywordLightProbeSH));
    batcher.ClearAmbientSH(context);
    EXPECT_EQ(0.0f, Vector(kSHAr + 3)[0]);
    Poke(kSHAr + 3);
    // The zeros have a cached state of their own: the second clear finds it set and leaves the
    // nines alone.
    batcher.ClearAmbientSH(context);
    EXPECT_EQ(9.0f, Vector(kSHAr + 3)[0]);
}
} // namespace

namespace
{
// Instancing decisions of the batcher: when a prepared pass instances, and when a node's own sheet may join
// an instanced batch (another vector value does, an array value does not, other instancing flags flush).
class DrawBatcherInstancingTest : public DrawBatcherTest
{
protected:
    void SetUp() override
    {
        DrawBatcherTest::SetUp();
        // Before the shader is made: its instancing variant keeps its layout only with instancing.
        m_SavedSupport = InstancingSupportFlags;
        // The flags are global, so their old value is saved first and put back in TearDown.
        UpdateInstancingSupport();
    }
    void TearDown() override
    {
        // The base fixture is torn down first, so its objects go while the flags they were made
        // with still hold.
        DrawBatcherTest::TearDown();
        InstancingSupportFlags = m_SavedSupport;
    }
    void PrepareFor(DrawBatcher& batcher, Material& material, uint32_t nodeFlags)
    {
        SharedMaterialData* data = material.AcquireSharedMaterialData();
        Shader* shader = material.GetShader();
        ShaderPass& pass = *shader->GetShaderImpl()->GetActiveSubShader().GetPass(0);
        batcher.PreparePass(GetGlobalPassContext(), *data, shader, pass, nodeFlags, false);
        data->Release();
    }
    // Gives node i its own sheet (the queue releases the reference it takes).
    static void GiveSheet(RenderNodeQueue& queue, uint32_t i, ShaderPropertySheet* sheet)
    {
        RenderNode& node = queue.GetNode(i);
        sheet->AddRef();
        node.customProperties = sheet;
        // The hash is stored one bit up, leaving the lowest bit 0. Readers must shift it back
        // down, as hashOf does below, before comparing.
        node.customPropertyHash = sheet->ComputeHash() << 1;
    }

    uint32_t m_SavedSupport = 0;
};

TEST_F(DrawBatcherInstancingTest, AnInstancingPassTakesNodesWithOtherCompatibleSheetsAndFlushesTheRest)
{
    ASSERT_TRUE(IsInstancingSupported());
    Material* plain = Opaque(ColorRGBAf(1, 0, 0, 1));
    Material* instanced = Opaque(ColorRGBAf(1, 0, 0, 1));
    instanced->SetEnableInstancing(true);
    RenderNodeQueue queue(kMemTempJobAlloc);
    RecordingNodes nodes({7, 7, 7, 7, 7});
    Build(queue, nodes);
    for (uint32_t i = 0; i < 5; ++i)
        queue.GetNode(i).batchFlags = kRenderNodeBatchable | kRenderNodeInstancing;
    // Node 4 alone lacks the instancing flag, for the check that differing flags end a batch.
    queue.GetNode(4).batchFlags = kRenderNodeBatchable;
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    const float pair[8] = {1, 0, 0, 1, 0, 1, 0, 1};
    ShaderPropertySheet* sheets[3] = {ShaderPropertySheet::Create(kMemTempAlloc),
                                      ShaderPropertySheet::Create(kMemTempAlloc),
                                      ShaderPropertySheet::Create(kMemTempAlloc)};
    sheets[0]->SetVector(GetPropertyID("_Color"), red);
    sheets[1]->SetVector(GetPropertyID("_Color"), green);
    // The same property name as in the other sheets, but as an array of two vectors, which gives
    // this sheet a different layout.
    sheets[2]->SetArrayProperty(GetPropertyID("_Color"), kShaderPropVector, pair, 2);
    for (uint32_t i = 0; i < 3; ++i)
    {
        GiveSheet(queue, i, sheets[i]);
        // Drops the creator's reference; the one taken in GiveSheet stays with the node.
        sheets[i]->Release();
    }

    struct Case
    {
        bool allow;
        Material* material;
        uint32_t nodeFlags;
        bool instancing;
    };
    // Instancing needs all three together: a batcher that allows it, a material with it enabled
    // and a node flag asking for it. Each of the last three rows takes one away.
    const Case cases[] = {
        {true, instanced, kRenderNodeInstancing, true},
        {true, instanced, 0, false},
        {true, plain, kRenderNodeInstancing, false},
        {false, instanced, kRenderNodeInstancing, false},
    };
    for (const Case& c : cases)
    {
        DrawBatcher batcher(*m_Device, queue, false, c.allow, false);
        PrepareFor(batcher, *c.material, c.nodeFlags);
        ASSERT_GE(batcher.GetProgram(), 0);
        EXPECT_EQ(c.instancing, batcher.IsInstancing()) << c.allow << " " << c.nodeFlags;
        // The pass context is global, so a keyword left on would carry over to whatever is
        // prepared next.
        EXPECT_FALSE(GetGlobalPassContext().m_Keywords.IsEnabled(kKeywordInstancingOn)) << "only for the apply";
    }

    DrawBatcher batcher(*m_Device, queue, false, true, false);
    PrepareFor(batcher, *instanced, kRenderNodeInstancing);
    batcher.AddDraw(0, 0);
    const auto hashOf = [&](uint32_t i) { return queue.GetNode(i).customPropertyHash >> 1; };
    // Red and green are both one vector under the same name. The layouts match, so the value can
    // differ per instance within one batch.
    EXPECT_EQ(kFlushNone, batcher.CanContinueBatch(queue.GetNode(1), hashOf(1)));
    EXPECT_EQ(kFlushSheetLayout, batcher.CanContinueBatch(queue.GetNode(2), hashOf(2)));
    EXPECT_EQ(kFlushNone, batcher.CanContinueBatch(queue.GetNode(3), hashOf(3))) << "no sheet is compatible";
    EXPECT_EQ(kFlushOther, batcher.CanContinueBatch(queue.GetNode(4), hashOf(4)));

    // Without instancing another sheet ends the batch.
    DrawBatcher single(*m_Device, queue, false, true, false);
    PrepareFor(single, *plain, kRenderNodeInstancing);
    single.AddDraw(0, 0);
    // The sheet that joined the instanced batch is refused here, because a batch without
    // instancing has one sheet for all its draws.
    EXPECT_EQ(kFlushSheet, single.CanContinueBatch(queue.GetNode(1), hashOf(1)));
}

// The items of the last batch handed to a node type's batch draw.
std::vector<BatchInstanceData> s_BatchItems;
void KeepBatchItems(const RenderNodeQueue&, const RenderNodeBatch& batch, uint32_t)
{
    // Copies the items so that they can be read after the batcher is gone. Each call replaces the
    // earlier items, so the size is that of the last batch, not a total.
    s_BatchItems.assign(batch.instances, batch.instances + batch.count);
}

// With a layout that reads harmonics, occlusion and lightmap scale-offsets per instance, new values no longer end
// the instanced run: each draw's record carries what its draw uploaded (seven harmonics, occlusion, two
// scale-offsets), and the main light's factor rides in the w of each record's "zorva_SHC". Without such a layout
// the same uploads flush.
TEST_F(DrawBatcherInstancingTest, PerInstanceProbeAndLightmapValuesTravelWithEachRecord)
{
    ASSERT_TRUE(IsInstancingSupported());
    Material* instanced = Material::CreateMaterial(ScaleOffsetShader(), 0);
    m_Objects.insert(m_Objects.begin(), instanced);
    instanced->SetEnableInstancing(true);
    RenderNodeQueue queue(kMemTempJobAlloc);
    RecordingNodes nodes({7, 7, 7});
    Build(queue, nodes);
    for (uint32_t i = 0; i < 3; ++i)
    {
        RenderNode& node = queue.GetNode(i);
        node.batchFlags = kRenderNodeBatchable | kRenderNodeInstancing;
        node.batchDraw = &KeepBatchItems;
        node.rendererData.lightmapIndex = 0;
        // The x of each scale-offset is the node's index, so every node brings a new value that
        // would end a run without per-instance slots.
        node.rendererData.lightmapST = Vector4f(float(i), 0.5f, 0.25f, 0);
    }
    ShaderPassContext& context = GetGlobalPassContext();
    const ColorRGBAf light(1, 0.5f, 0.25f, 1);
    s_BatchItems.clear();
    {
        DrawBatcher batcher(*m_Device, queue, false, true, false);
        Vector4f sh[7] = {};
        // The call turns on the light-probe keyword in the context before PreparePass is given it.
        batcher.SetAmbientSH(context, sh, true);
        PrepareFor(batcher, *instanced, kRenderNodeInstancing);
        ASSERT_TRUE(batcher.IsInstancing());
        for (uint32_t i = 0; i < 3; ++i)
        {
            // Each value names its source: node 2, vector 6 has x = 26, so a record filled from
            // the wrong node or slot shows up.
            for (int32_t v = 0; v < 7; ++v)
                sh[v] = Vector4f(10.0f * float(i) + float(v), 0, 0, 1);
            batcher.SetAmbientSH(context, sh, true);
            batcher.SetLightmapST(queue.GetNode(i));
            batcher.SetMainLightColor(&light, 0.25f * float(i + 1));
            // The draw comes after the uploads, since its record takes the values current at that
            // moment.
            batcher.AddDraw(i, 0);
        }
        EXPECT_TRUE(s_BatchItems.empty()) << "nothing flushed the run";
        // Node record, seven harmonics, occlusion, two scale-offsets.
        EXPECT_EQ(3u * 11u, batcher.GetPendingCount());
        // The factor already travels in each record. Had the shared colour kept the last one, red
        // would read 0.75 and be scaled twice.
        batcher.SetMainLightColorForBatch(&light);
        EXPECT_EQ(1.0f, Vector(35)[0]) << "the batch's light colour is unscaled";
        // Index 74 is the last harmonics vector, 68 + 6, whose w holds the factor.
        EXPECT_EQ(0.75f, Vector(74)[3]) << "the last factor";
    }
    ASSERT_EQ(3u * 11u, s_BatchItems.size());
    for (uint32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        // Within a record, slot 0 is the node, 1 to 7 the harmonics, 8 the occlusion, and 9 and 10
        // the scale-offsets.
        const BatchInstanceData* slots = &s_BatchItems[i * 11];
        EXPECT_EQ(i, slots[0].nodeIndex);
        const auto vector = [&](uint32_t slot) { return reinterpret_cast<const float*>(&slots[slot]); };
        for (uint32_t v = 0; v < 7; ++v)
            EXPECT_EQ(10.0f * float(i) + float(v), vector(1 + v)[0]) << "harmonics vector " << v;
        // The w was set to 1 with the harmonics; the light factor takes its place, 0.25, 0.5 and
        // 0.75 for the three nodes.
        EXPECT_EQ(0.25f * float(i + 1), vector(7)[3]) << "the light factor in the w of zorva_SHC";
        EXPECT_EQ(float(i), vector(9)[0]) << "the scale-offset";
    }

    // A layout without per-instance values: each new scale-offset ends the run.
    Material* plain = Opaque(ColorRGBAf(1, 0, 0, 1));
    plain->SetEnableInstancing(true);
    s_Draws.clear();
    s_BatchItems.clear();
    DrawBatcher batcher(*m_Device, queue, false, true, false);
    PrepareFor(batcher, *plain, kRenderNodeInstancing);
    ASSERT_TRUE(batcher.IsInstancing());
    // Nothing is pending yet, so this first upload has no run to end.
    batcher.SetLightmapST(queue.GetNode(0));
    batcher.AddDraw(0, 0);
    batcher.SetLightmapST(queue.GetNode(1));
    // The new scale-offset sends the pending draw before it is uploaded. The single item is node
    // 0's record without extra slots; node 1 has not been added yet.
    EXPECT_EQ(1u, s_BatchItems.size()) << "the first record went out alone";
    EXPECT_EQ(0u, batcher.GetPendingCount());
}
} // namespace
