// Systems created by type, found by asset index, refused when a mapping lies outside its list, and bound to
// compute shaders and materials: values by type, textures of the expected dimension or its default, buffers, the
// baked texture, render entries and their sort priority.
#include "Modules/VFX/Tests/VisualEffectTestSupport.h"

#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Support/BuiltinTextureCleanup.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
namespace vfxsystemtests
{
using namespace vfxtest;

// The tests start from a shared playing asset, alter its descriptions and then build an effect,
// whose system list, log, device calls or materials show the result. Changes to systems,
// expressions and buffers go in before Effect(), because that call makes the systems and checks
// their mappings. A system keeps its index in the asset even when an earlier one was left out, so
// list positions and asset indexes can differ; this helper lists the asset indexes in list order.
// The binding tests go on to send one system's mapped values to a compute shader or a material.
std::vector<int32_t> Indexes(const VisualEffect& effect)
{
    std::vector<int32_t> indexes;
    for (const VFXSystem* system : effect.GetSystems())
        indexes.push_back(int32_t(system->GetSystemIndex()));
    return indexes;
}

TEST_F(VisualEffectTest, AnInvalidTypeIsLeftOutAndTheLookupWalksTheGaps)
{
    VisualEffectAsset& asset = PlayingAsset();
    asset.GetSystemDescs()[1].type = 3;
    // A fourth description, so that a system exists beyond the gap at 1 as well as beside it.
    asset.GetSystemDescs().push_back(asset.GetSystemDescs()[0]);
    LogCapture log;
    VisualEffect& effect = Effect(&asset);
    EXPECT_EQ(1, log.Count("Invalid system type: 3"));
    EXPECT_EQ((std::vector<int32_t>{0, 2, 3}), Indexes(effect));
    // Here -1 stands for a null result. Index 2 sits at position 1 of the list, so a lookup by
    // position would return the wrong system; 1 is the gap and 9 lies past the end.
    const struct
    {
        uint32_t assetIndex;
        int32_t found;
    } cases[] = {{0, 0}, {1, -1}, {2, 2}, {3, 3}, {9, -1}};
    for (const auto& c : cases)
    {
        const VFXSystem* system = effect.FindSystem(c.assetIndex);
        EXPECT_EQ(c.found, system != nullptr ? int32_t(system->GetSystemIndex()) : -1) << c.assetIndex;
    }
}

TEST_F(VisualEffectTest, TypesNotSuppliedYetMakeNoSystemAndNoMessage)
{
    // Registers an empty set of functions for the type, which must happen before the effect is
    // built. The type itself stays valid, so system 1 is skipped without the error that type 3
    // gets in the test above.
    SetVFXSystemTypeFunctions(kVFXParticleSystem, VFXSystemTypeFunctions());
    LogCapture log;
    VisualEffect& effect = Effect(&PlayingAsset());
    EXPECT_EQ((std::vector<int32_t>{0, 2}), Indexes(effect));
    for (const LogCapture::Entry& entry : log.Entries())
        EXPECT_NE(kLogModeError, entry.mode & kLogModeError) << entry.message;
}

// Every index a description maps is checked against its list before a system sees it.
struct MappingCase
{
    // Used as the test's name suffix, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    int32_t type;
    // A plain function pointer, so the table's lambdas cannot capture anything. It may use
    // tasks[0], which the test adds beforehand.
    void (*map)(VFXSystemDesc&);
    bool created;
};

// Lets GoogleTest show the case by its name; it is found by argument lookup and so has to share
// the struct's namespace.
void PrintTo(const MappingCase& c, std::ostream* out)
{
    *out << c.name;
}

class VFXSystemMappingTest : public VisualEffectTest, public ::testing::WithParamInterface<MappingCase>
{
};

TEST_P(VFXSystemMappingTest, CreatesOnlySystemsWhoseMappingsLieInTheirLists)
{
    const MappingCase& c = GetParam();
    VisualEffectAsset& asset = PlayingAsset();
    // 20 expressions, one GPU buffer, one CPU buffer.
    dynamic_array<VFXExpressionContainer::Expression>& expressions = asset.GetInfos().m_Expressions.m_Expressions;
    // Fills up to exactly 20, which makes 19 the last valid expression index and 20 the first one
    // outside.
    while (expressions.size() < 20)
        expressions.push_back(expressions[4]);
    // The expression array was changed directly, so the container is refreshed before an effect is
    // built from it.
    asset.GetInfos().m_Expressions.Refresh();
    asset.GetInfos().m_Buffers.emplace_back().size = 4;
    // Keeps a single description, so the effect ends up with one system or none and the counts
    // below speak for this case alone.
    asset.GetSystemDescs().resize_initialized(1);
    VFXSystemDesc& desc = asset.GetSystemDescs()[0];
    desc.type = c.type;
    // Has to exist before the case's function runs, since several rows write into tasks[0].
    desc.tasks.emplace_back();
    c.map(desc);
    LogCapture log;
    VisualEffect& effect = Effect(&asset);
    EXPECT_EQ(c.created ? 1u : 0u, effect.GetSystems().size());
    // A refusal is reported once, and a created system must not log the message at all.
    EXPECT_EQ(c.created ? 0 : 1, log.Count("the system is not created")) << log.Console();
}

// The rows sit on both sides of each limit: expressions 19 and 20, buffers 0 and 1. Task params
// are mixed: mesh and subMeshMask hold expression indexes and are checked, while sortPriority
// holds the number itself, so 500 is accepted although there are just 20 expressions.
const MappingCase kMappingCases[] = {
    {"ValueOfTheLastExpression", 1, [](VFXSystemDesc& d) { d.values.push_back(VFXMapping::Make("v", 19)); }, true},
    {"ValueOfExpression500", 1, [](VFXSystemDesc& d) { d.values.push_back(VFXMapping::Make("v", 500)); }, false},
    {"NegativeValue", 1, [](VFXSystemDesc& d) { d.values.push_back(VFXMapping::Make("v", -1)); }, false},
    {"TaskValueOutside", 2, [](VFXSystemDesc& d) { d.tasks[0].values.push_back(VFXMapping::Make("v", 20)); }, false},
    {"GPUBufferInside", 1, [](VFXSystemDesc& d) { d.buffers.push_back(VFXMapping::Make("b", 0)); }, true},
    {"GPUBufferOutside", 1, [](VFXSystemDesc& d) { d.buffers.push_back(VFXMapping::Make("b", 1)); }, false},
    {"TaskBufferOutside", 1, [](VFXSystemDesc& d) { d.tasks[0].buffers.push_back(VFXMapping::Make("b", 3)); }, false},
    // A spawner's buffers are the CPU buffers: one of them here.
    {"SpawnerCPUBufferInside", 0, [](VFXSystemDesc& d) { d.buffers.push_back(VFXMapping::Make("b", 0)); }, true},
    {"SpawnerCPUBufferOutside", 0, [](VFXSystemDesc& d) { d.buffers.push_back(VFXMapping::Make("b", 1)); }, false},
    {"MeshParamOutside", 2, [](VFXSystemDesc& d) { d.tasks[0].params.push_back(VFXMapping::Make("mesh", 20)); }, false},
    {"SubMeshMaskOutside", 2,
     [](VFXSystemDesc& d) { d.tasks[0].params.push_back(VFXMapping::Make("subMeshMask", 99)); }, false},
    {"SortPriorityIsAPlainInteger", 1,
     [](VFXSystemDesc& d) { d.tasks[0].params.push_back(VFXMapping::Make("sortPriority", 500)); }, true},
};
INSTANTIATE_TEST_SUITE_P(Table, VFXSystemMappingTest, ::testing::ValuesIn(kMappingCases),
                         [](const ::testing::TestParamInfo<MappingCase>& info)
                         { return std::string(info.param.name); });

// A kernel with a constant buffer of a float and an int, three textures and a buffer.
ComputeShader& BindingShader()
{
    ComputeShaderVariant variant;
    ComputeShaderCB cb;
    cb.name = computetest::ID("Params");
    cb.byteSize = 16;
    // The float lies at byte 0 and the int at byte 4 of the constant buffer. The dispatch test
    // reads the sent data at these same offsets, so the two must change together.
    cb.params.push_back(computetest::Param("_Speed", 0, 0, 0, 1, 1));
    cb.params.push_back(computetest::Param("_Flag", 1, 4, 0, 1, 1));
    variant.constantBuffers.push_back(cb);
    ComputeShaderKernel kernel = computetest::Kernel("CSMain");
    kernel.cbs.push_back(computetest::Resource("Params", 0));
    // The numbers are the slots 0 to 2 in which the test looks for the texture IDs. The dimension
    // declared here, not the type of the value, decides which default is expected.
    kernel.textures.push_back(computetest::Resource("_Plain", 0, kTexDim2D));
    kernel.textures.push_back(computetest::Resource("_Cube", 1, kTexDimCube));
    kernel.textures.push_back(computetest::Resource("_Unset", 2, kTexDim2D));
    kernel.inBuffers.push_back(computetest::Resource("_Buffer", 0));
    variant.kernels.push_back(kernel);
    return computetest::MakeComputeShader(variant);
}

class VFXSystemBindingTest : public VisualEffectTest
{
protected:
    // The built-in textures supply the default IDs that the compute test compares against; they
    // are made once the base fixture is up and destroyed before it goes down.
    void SetUp() override
    {
        VisualEffectTest::SetUp();
        InitializeBuiltinTextures();
    }
    void TearDown() override
    {
        DestroyBuiltinTextures();
        VisualEffectTest::TearDown();
    }

    // Expressions past the playing asset's: 6 a 2D texture (words 36, 37), 7 a cube texture (38, 39), 8 a 2D
    // texture without an object (40, 41), 9 a bool (42), 10 an int (43), 11 a float3 (44 to 46). The texture
    // is given to 6 and 7 by the asset's sheet.
    VisualEffectAsset& BindingAsset(Texture2D& texture)
    {
        VisualEffectAsset& asset = PlayingAsset();
        VisualEffectInfo& infos = asset.GetInfos();
        const int32_t types[6] = {kVFXValueTexture2D, kVFXValueTextureCube, kVFXValueTexture2D,
                                  kVFXValueBoolean,   kVFXValueInt32,       kVFXValueFloat3};
        // Offsets in words, each the one before plus the size of its value: a texture takes two,
        // the bool and the int one apiece, the float3 three. A wrong step would make two values
        // share a word.
        const int32_t indexes[6] = {36, 38, 40, 42, 43, 44};
        for (int i = 0; i < 6; ++i)
        {
            VFXExpressionContainer::Expression expression;
            expression.op = kVFXValueOp;
            expression.valueIndex = indexes[i];
            expression.data[3] = types[i];
            infos.m_Expressions.m_Expressions.push_back(expression);
        }
        infos.m_Expressions.Refresh();
        // Expression 8 is passed over on purpose of the test: it keeps its texture type but has no
        // object. Expression 7 is declared a cube yet receives the 2D texture, which gives the
        // mismatch.
        for (uint32_t e : {6u, 7u})
        {
            infos.m_PropertySheet.m_NamedObject.m_Array.emplace_back();
            infos.m_PropertySheet.m_NamedObject.m_Array.back().m_Value = PPtr<NamedObject>(&texture);
            infos.m_PropertySheet.m_NamedObject.m_Array.back().m_ExpressionIndex = e;
        }
        // These entries pair a value with the index of its expression, so they depend on the order
        // of the types array above: 9, 10 and 11 are its last three.
        infos.m_PropertySheet.m_Bool.m_Array.push_back({true, 9});
        infos.m_PropertySheet.m_Int.m_Array.push_back({1, 10});
        infos.m_PropertySheet.m_Vector3f.m_Array.push_back({Vector3f(1, 2, 3), 11});
        infos.m_Buffers.emplace_back().size = 4;
        infos.m_Buffers.back().stride = 4;
        return asset;
    }
};

TEST_F(VFXSystemBindingTest, ComputeTexturesTakeTheDefaultOfTheirDimensionWhenTheValueDoesNotFit)
{
    ASSERT_NE(0u, GetDefaultTextureID(kTexDimCube));
    // If both defaults had the same ID, the expectations further down couldn't tell which
    // dimension was chosen.
    ASSERT_NE(GetDefaultTextureID(kTexDim2D), GetDefaultTextureID(kTexDimCube));
    Texture2D& texture = *CreateObjectFromCode<Texture2D>();
    m_Objects.push_back(&texture);
    ASSERT_TRUE(texture.InitTexture(4, 4, 4, 0));
    ASSERT_NE(0u, texture.GetTextureID());
    VisualEffectAsset& asset = BindingAsset(texture);
    // Added before the effect is built, so the task's mappings pass through the same range check
    // as those of the system.
    VFXTaskDesc& task = asset.GetSystemDescs()[1].tasks.emplace_back();
    ComputeShader& shader = BindingShader();
    m_Shaders.push_back(&shader);
    task.processor = PPtr<NamedObject>(&shader);
    // The name is looked up in the shader and the number is an expression index. Expression 4
    // evaluates to 16, the float expected at byte 0.
    task.values.push_back(VFXMapping::Make("_Speed", 4));
    task.values.push_back(VFXMapping::Make("_Flag", 9));
    task.values.push_back(VFXMapping::Make("_Plain", 6));
    // The value's own type agrees with the slot, so the replacement has to come from the dimension
    // of the texture object.
    task.values.push_back(VFXMapping::Make("_Cube", 7));
    task.values.push_back(VFXMapping::Make("_Unset", 8));
    task.buffers.push_back(VFXMapping::Make("_Buffer", 0));
    VisualEffect& effect = Effect(&asset);
    ASSERT_EQ(3u, effect.GetSystems().size());
    // Forgets the calls recorded while the effect was being built, so the count of one below
    // covers this dispatch alone.
    m_Device.Clear();
    LogCapture log;
    effect.GetSystems()[1]->DispatchTask(task, {3, 2});

    ASSERT_EQ(1u, m_Device.CountCalls(kGfxOpDispatchComputeProgram)) << log.Console();
    const ComputeKernelBindings& sent = m_Device.sentResources;
    // Checked with ASSERT before the array is read: all three slots must be filled, even those
    // whose value gave no usable texture.
    ASSERT_EQ(3, sent.textureCount);
    EXPECT_EQ(texture.GetTextureID(), sent.textureIDs[0]);
    EXPECT_EQ(GetDefaultTextureID(kTexDimCube), sent.textureIDs[1]) << "a 2D texture given for a cube";
    EXPECT_EQ(GetDefaultTextureID(kTexDim2D), sent.textureIDs[2]) << "no texture at all";
    ASSERT_EQ(1, sent.bufferCount);
    EXPECT_EQ(effect.GetGPUBuffers()[0]->GetID(), sent.buffers[0]);
    EXPECT_EQ(16.0f, computetest::FloatAt(m_Device.sentData, 0));
    EXPECT_EQ(1, computetest::IntAt(m_Device.sentData, 4)) << "a bool as one word of 0 or 1";
}

TEST_F(VFXSystemBindingTest, MaterialValuesKeepTheirBitsAndVectorsFillWithZeros)
{
    Texture2D& texture = *CreateObjectFromCode<Texture2D>();
    m_Objects.push_back(&texture);
    texture.InitTexture(4, 4, 4, 0);
    VisualEffect& effect = Effect(&BindingAsset(texture));
    Material* material = Material::CreateMaterial(nullptr, 0);
    m_Objects.push_back(material);
    dynamic_array<VFXMapping> values(kMemTempAlloc);
    // The numbers are expressions from BindingAsset, apart from 4, which the playing asset already
    // has.
    values.push_back(VFXMapping::Make("_Int", 10));
    values.push_back(VFXMapping::Make("_Bool", 9));
    values.push_back(VFXMapping::Make("_Rate", 4));
    values.push_back(VFXMapping::Make("_Vector", 11));
    LogCapture log;
    effect.GetSystems()[1]->SetMaterialValues(*material, values);
    // Reads the word behind the float. An int 1 stored bit for bit is a float of about 1.4e-45, so
    // a comparison with 1.0 would fail; memcpy gets at the bits without converting the value.
    const auto bits = [&](const char* name)
    {
        const float value = material->GetFloat(GetPropertyID(name));
        uint32_t word;
        std::memcpy(&word, &value, 4);
        return word;
    };
    EXPECT_EQ(1u, bits("_Int")) << "an int 1 arrives as the float whose bits hold 1";
    EXPECT_EQ(1u, bits("_Bool"));
    // A float value needs no such detour: its bits already are the number, and it reads back as
    // 16.
    EXPECT_EQ(16.0f, material->GetFloat(GetPropertyID("_Rate")));
    const ColorRGBAf vector = material->GetColor(GetPropertyID("_Vector"));
    // The source is a float3 of 1, 2, 3, so the fourth component has no value of its own and must
    // come out as 0.
    EXPECT_EQ((std::vector<float>{1, 2, 3, 0}), (std::vector<float>{vector.r, vector.g, vector.b, vector.a}));
}

TEST_F(VisualEffectTest, RenderEntriesSortByTheirTasksPriority)
{
    VisualEffectAsset& asset = PlayingAsset();
    VFXSystemDesc& desc = asset.GetSystemDescs()[1];
    // The 5 is the priority itself, not an expression index.
    desc.tasks.emplace_back().params.push_back(VFXMapping::Make("sortPriority", 5));
    // A parameter of another name with a nonzero value, so a priority of 0 shows that the lookup
    // goes by name and doesn't take the first one it meets.
    desc.tasks.emplace_back().params.push_back(VFXMapping::Make("other", 9));
    VisualEffect& effect = Effect(&asset);
    VFXSystem& system = *effect.GetSystems()[1];
    const VFXRenderEntry first = system.MakeRenderEntry(nullptr, 0);
    // The second argument selects the task, and the entry carries it along with the system, so
    // entries of one system can have different priorities.
    const VFXRenderEntry second = system.MakeRenderEntry(nullptr, 1);
    EXPECT_EQ(5, first.sortPriority);
    EXPECT_EQ(0, second.sortPriority) << "no sortPriority parameter";
    EXPECT_EQ(&system, second.system);
    EXPECT_EQ(1u, second.taskIndex);
    // Checked at compile time: a field that changes the size of the entry stops the build here.
    static_assert(sizeof(VFXRenderEntry) == 32, "the renderer's entry");
}
} // namespace vfxsystemtests
} // namespace
