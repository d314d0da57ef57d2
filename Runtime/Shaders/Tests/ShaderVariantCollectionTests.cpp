// Shader variant collections: their stored form through the fast and tolerant passes and the reference remap,
// the keyword sets built after load in each shader's own keyword space, and the warm-up's draws on the
// OpenGL ES device (one degenerate triangle per matching normal pass, once unless forced).

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Serialize/ReferenceRemapTransfer.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Tests/Support/GLESTestDevice.h"
#include "Tests/Support/LogCapture.h"

#include <memory>

namespace
{
using namespace materialtest;

// Passes of every kind a walk meets: a forward-base pass, an unnamed pass (type 0), a grab pass (also
// type 0, never drawn) and a forward-add pass.
const char* WarmShaderSource()
{
    // Base has two variants told apart by KEY_OTHER, while Plain and Add have one each, so only in
    // Base can the keyword select a different program.
    return "shader Test/Warm\n"
           "property _Color color 1 1 1 1\n"
           "property _Other color 0 1 0 1\n"
           "subshader\n"
           "pass Base\ntag LIGHTMODE FORWARDBASE\nvariant color.glsl\nvariant other.glsl KEY_OTHER\n"
           "pass Plain\nvariant color.glsl\n"
           "grabpass _Grab _GrabTexture\n"
           "pass Add\ntag LIGHTMODE FORWARDADD\nvariant color.glsl\n";
}

// Gives each test a 16 by 16 OpenGL ES device, one loaded shader and an empty collection. The
// device is made before the shader and outlives it, so tests can draw as soon as SetUp ends.
class ShaderVariantCollectionTest : public MaterialTest
{
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        m_Gles = std::make_unique<GLESTestDevice>(16, 16);
        ASSERT_TRUE(m_Gles->IsValid());
        ResolveStaticMeshVertexFormats();
        m_Shader = Load(WarmShaderSource());
        ASSERT_NE(nullptr, m_Shader);
        m_Collection = CreateObjectFromCode<ShaderVariantCollection>();
        m_Objects.push_back(m_Collection);
    }
    void TearDown() override
    {
        // Materials and shaders are destroyed while the device still exists; resetting the device
        // first would leave them to be torn down without it.
        DestroyMaterialsAndShaders();
        m_Gles.reset();
        MaterialTest::TearDown();
    }

    // This is a running count that nothing here resets, so tests take a reading first and compare
    // differences.
    int32_t DrawCalls() { return m_Gles->Device().GetFrameStats().GetDrawStats().drawCalls; }

    std::unique_ptr<GLESTestDevice> m_Gles;
    Shader* m_Shader = nullptr;
    ShaderVariantCollection* m_Collection = nullptr;
};

TEST_F(ShaderVariantCollectionTest, WarmUpDrawsEachMatchingNormalPassOnceUntilForced)
{
    // Pass types: forward base (one pass), 0 (the plain pass; the grab pass is skipped), meta (no such
    // pass), and two outside the range of pass types.
    m_Collection->AddVariant(*m_Shader, "", kPassForwardBase);
    m_Collection->AddVariant(*m_Shader, "KEY_OTHER", kPassForwardBase);
    m_Collection->AddVariant(*m_Shader, "", kPassAlways);
    m_Collection->AddVariant(*m_Shader, "", kPassMeta);
    m_Collection->AddVariant(*m_Shader, "", 15);
    m_Collection->AddVariant(*m_Shader, "", -1);

    LogCapture log;
    const int32_t before = DrawCalls();
    m_Collection->WarmUp(false);
    EXPECT_TRUE(m_Collection->IsWarmedUp());
    // Three draws from six variants: Base once without keywords and once with KEY_OTHER, then
    // Plain once. The meta variant and the types 15 and -1 add nothing, and they must not log
    // either.
    EXPECT_EQ(3, DrawCalls() - before);
    m_Collection->WarmUp(false);
    EXPECT_EQ(3, DrawCalls() - before);
    m_Collection->WarmUp(true);
    // The forced call repeats the same three draws although the collection is already warmed up,
    // so the total goes from 3 to 6.
    EXPECT_EQ(6, DrawCalls() - before);
    // The streamed message is evaluated only when the check fails, so the first entry is not read
    // from an empty list.
    EXPECT_TRUE(log.Entries().empty()) << log.Entries()[0].message;
}

// The instancing variant reads its colour from a block of 100 instances.
const char* InstancedGlsl()
{
    // gl_InstanceID starts at zero in each draw, so the base instance is added to find the right
    // element of the block.
    return "#ifdef VERTEX\n"
           "ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;\n"
           "struct InstanceData { highp vec4 _Color; };\n"
           "layout(std140) uniform ZorvaInstancing { InstanceData zorva_Instances[100]; };\n"
           "uniform highp float zorva_BaseInstanceID;\n"
           "flat out highp vec4 color;\n"
           "void main() {\n"
           "  color = zorva_Instances[gl_InstanceID + int(zorva_BaseInstanceID)]._Color;\n"
           "  gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0);\n"
           "}\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "flat in highp vec4 color;\n"
           "ZORVA_FRAGMENT_OUTPUT\n"
           "void main() { ZORVA_FRAG_COLOR = color; }\n"
           "#endif\n";
}

TEST_F(ShaderVariantCollectionTest, InstancedVariantsWarmUpEveryBatchSizeUpToTheirLimit)
{
    // The source is registered under its name before Load, because the shader text refers to it by
    // that name.
    m_Sources.Glsl("instanced.glsl", InstancedGlsl());
    Shader* shader = Load("shader Test/WarmInstanced\n"
                          "property _Color color 1 1 1 1\n"
                          "subshader\n"
                          "pass Base\ntag LIGHTMODE FORWARDBASE\nvariant color.glsl\nvariant instanced.glsl INSTANCING_ON\n");
    ASSERT_NE(nullptr, shader);
    m_Collection->AddVariant(*shader, "INSTANCING_ON", kPassForwardBase);
    m_Collection->AddVariant(*shader, "", kPassForwardBase);
    LogCapture log;
    const int32_t before = DrawCalls();
    // The batch sizes grow in steps of 32 and the last step is cut to the block's size: 3 * 32 =
    // 96, then 100 instead of 128.
    m_Collection->WarmUp(false);
    // 32, 64, 96 and 100 instances for the instancing variant, one draw for the plain one.
    EXPECT_EQ(5, DrawCalls() - before);
    EXPECT_TRUE(log.Entries().empty()) << log.Entries()[0].message;
}

TEST_F(ShaderVariantCollectionTest, TheWalkHandsEachPassTheVariantsKeywordsAndLeavesTheGlobalContextAlone)
{
    m_Collection->AddVariant(*m_Shader, "KEY_OTHER", kPassForwardBase);
    m_Collection->AddVariant(*m_Shader, "", kPassAlways);
    m_Collection->AddVariant(*m_Shader, "", kPassForwardAdd);
    // The two vectors run in parallel: entry i of each describes the same call of the callback.
    struct Seen
    {
        std::vector<std::string> passes;
        std::vector<bool> keyOther;
    } seen;
    const int keyOther = m_Shader->GetKeywordMaps().LookupIndex("KEY_OTHER");
    // The callback is a lambda without captures, which can read a static local but not the
    // ordinary one. The record it fills reaches it through the user data pointer instead.
    static int s_KeyOther;
    s_KeyOther = keyOther;
    m_Collection->WarmUpVariants(
        [](Shader&, int32_t subShader, ShaderPass& pass, DynamicVBO*, void* userData, ShaderPassContext& context) {
            Seen& record = *static_cast<Seen*>(userData);
            record.passes.push_back(std::to_string(subShader) + ":" + pass.GetName().c_str());
            record.keyOther.push_back(context.m_Keywords.IsEnabled(s_KeyOther));
            return true;
        },
        nullptr, &seen);
    // Each entry is the subshader index and the pass name. The grab pass shares type 0 with Plain,
    // yet the walk does not hand it to the callback.
    EXPECT_EQ((std::vector<std::string>{"0:Base", "0:Plain", "0:Add"}), seen.passes);
    // Only the first variant names KEY_OTHER, so a true in a later entry would mean that its
    // keywords had leaked into the next walk step.
    EXPECT_EQ((std::vector<bool>{true, false, false}), seen.keyOther);
    // The keywords are set in the context handed to the callback, so the global one must still
    // have KEY_OTHER off afterwards.
    EXPECT_FALSE(GetGlobalPassContext().m_Keywords.IsEnabled(keyOther));
}

TEST_F(ShaderVariantCollectionTest, NothingDrawsOnTheNullDeviceOrWithoutVariantsAndBothCountAsWarmedUp)
{
    ShaderVariantCollection* empty = CreateObjectFromCode<ShaderVariantCollection>();
    m_Objects.push_back(empty);
    const int32_t before = DrawCalls();
    empty->WarmUp(false);
    EXPECT_TRUE(empty->IsWarmedUp());
    EXPECT_EQ(before, DrawCalls());

    m_Collection->AddVariant(*m_Shader, "", kPassForwardBase);
    // Both device pointers are kept so they can be put back; the fixture's counters and TearDown
    // still need the real device.
    GfxDevice* device = GetUncheckedGfxDevice();
    GfxDevice* real = GetUncheckedRealGfxDevice();
    SetGfxDevice(nullptr);
    SetRealGfxDevice(nullptr);
    // This is an EXPECT because a failing ASSERT would return from the test with both device
    // pointers still null.
    EXPECT_EQ(nullptr, PrepareWarmUpTriangle());
    m_Collection->WarmUp(false);
    SetGfxDevice(device);
    SetRealGfxDevice(real);
    EXPECT_TRUE(m_Collection->IsWarmedUp());
    EXPECT_EQ(before, DrawCalls());
    // The earlier null result must not stick: once the device is back, the triangle can be
    // prepared again.
    EXPECT_NE(nullptr, PrepareWarmUpTriangle());
}

TEST_F(ShaderVariantCollectionTest, TheStoredFormComesBackThroughBothReadsWithKeywordSetsRebuilt)
{
    Shader* second = Load("shader Test/Second\nsubshader\npass\nvariant color.glsl\n");
    // ZV_GLOBAL is declared by neither shader's source, so the stored strings also cover a keyword
    // that has to be resolved outside the shader's own variant lines.
    m_Collection->AddVariant(*m_Shader, "KEY_OTHER ZV_GLOBAL", kPassForwardBase);
    m_Collection->AddVariant(*m_Shader, "", kPassAlways);
    m_Collection->AddVariant(*second, "ZV_GLOBAL", kPassAlways);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(*m_Collection, bytes);
    // The tree describes the stored layout. The tolerant read below is given it to match fields,
    // while the fast read takes the bytes without it.
    TypeTree tree;
    GenerateTypeTree(*m_Collection, tree, 0);

    for (bool tolerant : {false, true})
    {
        ShaderVariantCollection* loaded = CreateObjectFromCode<ShaderVariantCollection>();
        m_Objects.push_back(loaded);
        MemoryCacheReader cache(bytes);
        // Both reads return the position they reached, which must equal the number of bytes
        // written: a shorter or longer read means that the two sides disagree about the layout.
        if (tolerant)
            ASSERT_EQ(bytes.size(), ReadObjectWithTypeTree(*loaded, cache, 0, bytes.size(), tree.Root(), 0));
        else
            ASSERT_EQ(bytes.size(), ReadObjectFast(*loaded, cache, 0, bytes.size()));
        // The reads bring back the keyword strings; the keyword sets are checked only after this
        // call, which rebuilds them.
        loaded->AwakeFromLoad(kDidLoadFromDisk);
        ASSERT_EQ(2u, loaded->GetShaders().size()) << tolerant;
        const auto& first = loaded->GetShaders().at(PPtr<Shader>(m_Shader)).variants;
        ASSERT_EQ(2u, first.size()) << tolerant;
        EXPECT_EQ("KEY_OTHER ZV_GLOBAL", std::string(first[0].keywords.c_str()));
        EXPECT_EQ(kPassForwardBase, first[0].passType);
        EXPECT_EQ(kPassAlways, first[1].passType);
        // The sets are the ones each shader's own keyword space gives.
        for (const auto& [reference, info] : loaded->GetShaders())
            for (const ShaderVariantCollection::VariantInfo& variant : info.variants)
            {
                // The expected set is parsed afresh from the stored string with the maps of the
                // shader that owns the variant, because a keyword's index belongs to that shader's
                // keyword space.
                ShaderKeywordSet expected;
                reference->GetKeywordMaps().ParseKeywordString(variant.keywords.c_str(), expected);
                EXPECT_TRUE(expected == variant.keywordSet) << variant.keywords.c_str();
            }
        EXPECT_TRUE(first[0].keywordSet.IsEnabled(m_Shader->GetKeywordMaps().LookupIndex("KEY_OTHER")));
        EXPECT_TRUE(first[1].keywordSet.IsEmpty());
    }

    // A shader that cannot be resolved keeps empty sets.
    ShaderVariantCollection::VariantInfo orphan;
    // The orphan goes straight into the map, since AddVariant takes a Shader reference and there
    // is no shader to give it.
    orphan.keywords = "KEY_OTHER";
    m_Collection->GetShaders()[PPtr<Shader>::FromInstanceID(987654)].variants.push_back(orphan);
    m_Collection->PostLoad();
    EXPECT_TRUE(m_Collection->GetShaders().at(PPtr<Shader>::FromInstanceID(987654)).variants[0].keywordSet.IsEmpty());
}

TEST_F(ShaderVariantCollectionTest, TheRemapRewritesTheShaderKeysAndTwoKeysMeetingKeepTheFirstsVariants)
{
    Shader* second = Load("shader Test/Second\nsubshader\npass\nvariant color.glsl\n");
    m_Collection->AddVariant(*m_Shader, "", kPassForwardBase);
    m_Collection->AddVariant(*second, "", kPassAlways);
    const InstanceID target = second->GetInstanceID();
    // Sends every reference to one target, which forces the two shader keys to meet, and records
    // the order in which ids were visited.
    struct ToSecond : GenerateIDFunctor
    {
        InstanceID target = 0;
        std::vector<InstanceID> visited;
        InstanceID GenerateInstanceID(InstanceID id, TransferMetaFlags) override
        {
            visited.push_back(id);
            return target;
        }
    } remap;
    remap.target = target;
    ReferenceRemapTransfer transfer(kNoTransferInstructionFlags, remap, true);
    m_Collection->TransferRemapPPtr(transfer);
    const InstanceID low = std::min(m_Shader->GetInstanceID(), target);
    // The keys are visited from the lowest instance id up, which decides whose variants survive
    // when they meet.
    EXPECT_EQ(low, remap.visited.at(0));
    ASSERT_EQ(1u, m_Collection->GetShaders().size());
    // With ids 10 for m_Shader and 20 for the second shader, key 10 is visited first and becomes
    // 20, so its forward-base variant stays and the second's is dropped. With the ids the other
    // way round, the second shader comes first and its kPassAlways variant stays.
    const auto& kept = m_Collection->GetShaders().at(PPtr<Shader>::FromInstanceID(target)).variants;
    ASSERT_EQ(1u, kept.size());
    EXPECT_EQ(low == target ? kPassAlways : kPassForwardBase, kept[0].passType);
}

TEST_F(ShaderVariantCollectionTest, TheGraphicsSettingsWarmUpEachPreloadedCollectionThatResolves)
{
    m_Collection->AddVariant(*m_Shader, "", kPassForwardBase);
    GraphicsSettings* settings = CreateObjectFromCode<GraphicsSettings>();
    m_Objects.push_back(settings);
    // The list mixes a plain shader, an empty reference and a collection. Only the collection can
    // be warmed up, and the other two must be passed over without stopping the loop before it.
    settings->GetPreloadedShaders().push_back(PreloadedShadersReference{m_Shader->GetInstanceID()});
    settings->GetPreloadedShaders().push_back(PreloadedShadersReference{kInstanceIDNone});
    settings->GetPreloadedShaders().push_back(PreloadedShadersReference{m_Collection->GetInstanceID()});
    const int32_t before = DrawCalls();
    settings->WarmupPreloadedShaders();
    EXPECT_TRUE(m_Collection->IsWarmedUp());
    // The single draw is the collection's one variant in Base; the shader listed by itself adds
    // none.
    EXPECT_EQ(1, DrawCalls() - before);
}
} // namespace
