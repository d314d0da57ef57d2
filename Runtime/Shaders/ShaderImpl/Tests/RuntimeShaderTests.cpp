// The runtime shader: construction from the parsed form, queues, fall-backs, unsupported passes, variant
// choice, render-state values, and shaders found by name through the script mapper.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/Tests/ShaderTestSupport.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <cmath>

namespace
{
using namespace shadertest;

class RuntimeShaderTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Sources.Glsl("solid.glsl", SolidGlsl("1.0, 1.0, 1.0, 1.0"));
        m_Mapper = CreateObjectFromCode<ScriptMapper>();
        SetManagerInSlot(ManagerContext::kScriptMapper, m_Mapper);
    }
    void TearDown() override
    {
        for (Shader* shader : m_Shaders)
            DeleteObjectAndUnregister(shader);
        DeleteObjectAndUnregister(m_Mapper);
        SetManagerInSlot(ManagerContext::kScriptMapper, nullptr);
        EngineTest::TearDown();
    }
    // Loaded, awoken and listed with the script mapper under its name; unbaked unless dependencies are given
    // (then it finds shaders in them only).
    Shader& Load(const std::string& source, const std::vector<Shader*>& dependencies = {}, bool listed = true)
    {
        BuiltShader built = m_Sources.Build(source);
        for (Shader* dependency : dependencies)
            built.shader->GetDependencies().push_back(PPtr<Shader>(dependency));
        Shader* shader = LoadBuilt(built, !dependencies.empty());
        m_Shaders.push_back(shader);
        if (listed)
            m_Mapper->AddShader(*shader);
        return *shader;
    }
    // Stored without being awoken: parsed when first found.
    Shader& Stored(const std::string& source)
    {
        BuiltShader built = m_Sources.Build(source);
        Shader* shader = LoadShader(StoredBytes(built), false);
        DeleteObjectAndUnregister(built.shader);
        m_Shaders.push_back(shader);
        m_Mapper->AddShader(*shader);
        return *shader;
    }

    ShaderSourceFolder m_Sources;
    ScriptMapper* m_Mapper = nullptr;
    std::vector<Shader*> m_Shaders;
};

TEST_F(RuntimeShaderTest, QueueNamesTakeOffsetsAndUndefinedNamesAreLogged)
{
    struct Case
    {
        const char* text;
        bool parsed;
        int32_t queue;
    };
    const Case cases[] = {{"Transparent", true, 3000}, {"transparent+1", true, 3001}, {"Geometry-1", true, 1999},
                          {"Overlay 5", true, 4005},    {"AlphaTest", true, 2450},     {"Background-100", true, 900},
                          {"GeometryX", false, 7},      {"2000", false, 7},            {"", false, 7}};
    for (const Case& c : cases)
    {
        int32_t queue = 7;
        EXPECT_EQ(c.parsed, ParseRenderQueue(c.text, queue)) << c.text;
        EXPECT_EQ(c.queue, queue) << c.text;
    }
    LogCapture log;
    Shader& undefined = Load("shader Queued\nsubshader\ntag Queue GeometryX\npass\nvariant solid.glsl\n");
    EXPECT_EQ(kDefaultRenderQueue, undefined.GetShaderImpl()->GetQueue());
    EXPECT_EQ(-1, undefined.GetShaderImpl()->GetSubShader(0).GetQueue());
    // Once for the sub-shader, once for the shader's own queue.
    EXPECT_EQ(2, log.Count("Shader Queued uses undefined Queue: 'GeometryX'"));
    Shader& transparent = Load("shader Glass\nsubshader\ntag Queue Transparent+1\npass\nvariant solid.glsl\n");
    EXPECT_EQ(3001, transparent.GetShaderImpl()->GetQueue());
    Shader& plain = Load("shader Plain\nsubshader\npass\nvariant solid.glsl\n");
    EXPECT_EQ(2000, plain.GetShaderImpl()->GetQueue());
}

TEST_F(RuntimeShaderTest, TierAndRequirementsChooseTheSubProgramsMade)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t savedTier = caps.activeTier;
    const uint32_t savedCaps = caps.shaderCaps;
    caps.activeTier = 1;
    caps.shaderCaps = 1;
    struct Case
    {
        int32_t tier;
        int32_t requirements;
        bool made;
    };
    const Case cases[] = {{0, 0, false}, {1, 0, true}, {2, 0, false}, {3, 0, true}, {3, 2, false}, {3, 1, true}};
    for (const Case& c : cases)
    {
        SerializedSubProgram stored;
        stored.m_ShaderHardwareTier = c.tier;
        stored.m_ShaderRequirements = c.requirements;
        stored.m_GpuProgramType = kGpuProgramGLES3;
        SubProgram* made = SubProgram::CreateFromSerialized(stored, nullptr);
        EXPECT_EQ(c.made, made != nullptr) << c.tier << " " << c.requirements;
        if (made != nullptr)
            ZORVA_DELETE(made, kMemShader);
    }
    caps.activeTier = savedTier;
    caps.shaderCaps = savedCaps;
}

TEST_F(RuntimeShaderTest, ShadowCasterLiteralOffsetsAreDroppedButBoundOnesKept)
{
    SerializedShaderState stored;
    stored.offsetFactor.val = 1.0f;
    stored.offsetUnits.val = 1.0f;
    stored.m_Tags.tags[shadertag::kLightMode] = shadertag::kShadowCaster;
    ShaderState literal;
    literal.BuildFromSerialized(stored);
    EXPECT_EQ(0.0f, literal.m_OffsetFactor.val);
    EXPECT_EQ(0.0f, literal.m_OffsetUnits.val);

    stored.offsetFactor.name.Init("_OffsetFactor");
    ShaderState bound;
    bound.BuildFromSerialized(stored);
    EXPECT_EQ(GetPropertyID("_OffsetFactor"), bound.m_OffsetFactor.name);
    EXPECT_EQ(1.0f, bound.m_OffsetUnits.val);

    stored.offsetFactor.name = FastPropertyName();
    stored.m_Tags.tags.clear();
    ShaderState notCaster;
    notCaster.BuildFromSerialized(stored);
    EXPECT_EQ(1.0f, notCaster.m_OffsetFactor.val);
}

TEST_F(RuntimeShaderTest, UsePassesFindPassesOfTheNamedShaderWithoutRegardToCase)
{
    Stored("shader Legacy/Foo\nsubshader\npass base\nvariant solid.glsl\npass Base\nvariant solid.glsl\n"
           "pass Other\nvariant solid.glsl\n");
    Shader& user = Load("shader User\nsubshader\nusepass Legacy/Foo/BASE\n");
    ASSERT_TRUE(user.IsSupported());
    const SubShader& subShader = user.GetShaderImpl()->GetSubShader(0);
    ASSERT_EQ(2, subShader.GetPassCount());
    EXPECT_EQ(core::string("base"), subShader.GetPass(0)->GetName());
    EXPECT_EQ(core::string("Base"), subShader.GetPass(1)->GetName());
    // The used shader was parsed when it was found, and is a dependency of the user.
    ASSERT_EQ(1u, user.GetDependencies().size());
    EXPECT_TRUE(user.GetDependencies()[0].Dereference()->IsSupported());

    // No slash, or a shader that does not exist: the sub-shader is dropped and the next one used.
    Shader& fallsThrough = Load("shader Through\nsubshader\nusepass NoSlash\nsubshader\nusepass Missing/X\n"
                                "subshader\npass Last\nvariant solid.glsl\n");
    ASSERT_EQ(1, fallsThrough.GetShaderImpl()->GetSubShaderCount());
    EXPECT_EQ(core::string("Last"), fallsThrough.GetShaderImpl()->GetSubShader(0).GetPass(0)->GetName());
}

TEST_F(RuntimeShaderTest, DeferredOnlyShadersWithoutDeferredShadingFallToTheErrorShader)
{
    GetGraphicsCaps().supportsDeferredShading = false;
    for (bool silenced : {false, true})
    {
        LogCapture log;
        Shader& shader =
            Load(std::string("shader Deferred\n") + (silenced ? "disablemessage\n" : "") +
                 "subshader\npass\ntag LightMode Deferred\nvariant solid.glsl\n");
        EXPECT_FALSE(shader.IsSupported());
        const std::string console = log.Console();
        const std::string error = "ERROR: Shader Shader is not supported on this GPU (none of subshaders/fallbacks "
                                  "are suitable)";
        EXPECT_EQ(silenced ? std::string::npos : console.find(error), console.find(error)) << console;
        const size_t warning = console.find("WARNING: Shader Unsupported: 'Deferred' - Setting to default shader.\n");
        ASSERT_NE(std::string::npos, warning) << console;
        if (!silenced)
        {
            EXPECT_LT(console.find(error), warning);
        }
    }
}

TEST_F(RuntimeShaderTest, AnUnsupportedForwardBasePassTakesTheForwardAddPassesWithIt)
{
    // The forward-base pass has no programs, so it is unsupported; the always pass stays.
    LogCapture log;
    Shader& shader = Load("shader Lit\nsubshader\npass Base\ntag LightMode ForwardBase\n"
                          "pass Add\ntag LightMode ForwardAdd\nvariant solid.glsl\n"
                          "pass Always\nvariant solid.glsl\n");
    ASSERT_TRUE(shader.IsSupported());
    const SubShader& subShader = shader.GetShaderImpl()->GetSubShader(0);
    ASSERT_EQ(1, subShader.GetPassCount());
    EXPECT_EQ(core::string("Always"), subShader.GetPass(0)->GetName());
    EXPECT_EQ(1, subShader.GetValidPassCount());
    EXPECT_NE(std::string::npos, log.Console().find("WARNING: Shader Unsupported: 'Lit' - Pass 'Base' has no vertex shader\n"));

    // With a "Vertex" light mode the whole sub-shader goes; a single grab pass left is removed too.
    Shader& vertexLit = Load("shader VertexLit\nsubshader\npass Lit\ntag LightMode Vertex\n"
                             "subshader\ngrabpass Grab\n"
                             "subshader\npass Good\nvariant solid.glsl\n");
    ASSERT_EQ(1, vertexLit.GetShaderImpl()->GetSubShaderCount());
    EXPECT_EQ(core::string("Good"), vertexLit.GetShaderImpl()->GetSubShader(0).GetPass(0)->GetName());
    EXPECT_NE(std::string::npos, log.Console().find("WARNING: Shader Unsupported: 'VertexLit' - All passes removed\n"));
}

TEST_F(RuntimeShaderTest, FallbacksAppendTheirSubShadersOrAreReportedMissing)
{
    Shader& fallback = Stored("shader Base/Solid\nsubshader\nlod 100\npass Fallback\nvariant solid.glsl\n");
    LogCapture log;
    // Baked: the fall-back is found in the dependency list, not through the script mapper.
    Shader& user = Load("shader User\nfallback Base/Solid\nsubshader\nlod 300\npass Own\nvariant solid.glsl\n",
                        {&fallback});
    const ShaderImpl& impl = *user.GetShaderImpl();
    ASSERT_EQ(2, impl.GetSubShaderCount());
    EXPECT_FALSE(impl.GetSubShader(0).IsFallbackCopy());
    EXPECT_TRUE(impl.GetSubShader(1).IsFallbackCopy());
    EXPECT_EQ(100, impl.GetSubShader(1).GetLOD());
    // The copied sub-shader shares its pass with the fall-back shader.
    EXPECT_EQ(2, impl.GetSubShader(1).GetPass(0)->GetRefCount());

    Shader& missing = Load("shader Lonely\nfallback Not/There\nsubshader\npass Own\nvariant solid.glsl\n");
    EXPECT_EQ(1, missing.GetShaderImpl()->GetSubShaderCount());
    EXPECT_NE(std::string::npos, log.Console().find("Shader 'Lonely': fallback shader 'Not/There' not found\n"));
}

TEST_F(RuntimeShaderTest, PathsFirstServedAfterALowerPathsSubShaderAreUnsupported)
{
    GetGraphicsCaps().supportsDeferredShading = true;
    Shader& shader = Load("shader Paths\nsubshader\npass Base\ntag LightMode ForwardBase\nvariant solid.glsl\n"
                          "pass V\ntag LightMode Vertex\nvariant solid.glsl\n"
                          "subshader\npass D\ntag LightMode Deferred\nvariant solid.glsl\n");
    const ShaderImpl& impl = *shader.GetShaderImpl();
    EXPECT_EQ(0, impl.GetRenderingPathSubShader(0));
    EXPECT_EQ(0, impl.GetRenderingPathSubShader(2));
    EXPECT_EQ(-1, impl.GetRenderingPathSubShader(1));
    // Deferred comes from sub-shader 1, after sub-shader 0 of lower paths.
    EXPECT_EQ(-1, impl.GetRenderingPathSubShader(4));
    GetGraphicsCaps().supportsDeferredShading = false;
    // An always pass alone serves paths 0 and 2.
    Shader& always = Load("shader Always\nsubshader\npass\nvariant solid.glsl\n");
    EXPECT_EQ(5u, always.GetShaderImpl()->GetSubShader(0).GetRenderingPathMask());
}

TEST_F(RuntimeShaderTest, VariantChoicePrefersMissingKeywordsOverUnwantedOnes)
{
    ShaderKeywordSpace& space = Load("shader Keys\nsubshader\npass\nvariant solid.glsl\n").GetKeywordMaps();
    const int a = space.LookupIndex("KEY_A"), b = space.LookupIndex("KEY_B"), c = space.LookupIndex("KEY_C");
    const int d = space.LookupIndex("KEY_D");
    ShaderKeywordSet none, onlyA, aAndC, wanted;
    onlyA.Enable(a);
    aAndC.Enable(a);
    aAndC.Enable(c);
    Program program(1, -1, 3);
    program.AddSubProgram(ZORVA_NEW(SubProgram, kMemShader)("Keys", kGpuProgramGLES3, none, nullptr, 0));
    program.AddSubProgram(ZORVA_NEW(SubProgram, kMemShader)("Keys", kGpuProgramGLES3, aAndC, nullptr, 0));
    program.AddSubProgram(ZORVA_NEW(SubProgram, kMemShader)("Keys", kGpuProgramGLES3, onlyA, nullptr, 0));
    struct Case
    {
        std::vector<int> wanted;
        const ShaderKeywordSet* chosen;
    };
    // A and B wanted: {A} shares one; {A, C} shares one but has C unwanted.
    const Case cases[] = {{{a, b}, &onlyA}, {{a, c}, &aAndC}, {{}, &none}, {{b}, &none}, {{a, b, c}, &aAndC}};
    for (const Case& entry : cases)
    {
        wanted.Reset();
        for (int index : entry.wanted)
            wanted.Enable(index);
        for (int repeat = 0; repeat < 2; ++repeat)
        {
            ShaderKeywordSet chosen;
            int32_t status = 0;
            SubProgram* found = program.GetMatchingSubProgram(wanted, chosen, status);
            ASSERT_NE(nullptr, found);
            EXPECT_EQ(kSubProgramMatchFound, status);
            EXPECT_EQ(*entry.chosen, found->GetKeywords()) << entry.wanted.size() << " repeat " << repeat;
        }
    }
    // A failed variant is never chosen again.
    program.AddFailed(onlyA);
    wanted.Reset();
    wanted.Enable(a);
    wanted.Enable(d);
    ShaderKeywordSet chosen;
    int32_t status = 0;
    EXPECT_EQ(none, program.GetMatchingSubProgram(wanted, chosen, status)->GetKeywords());
}

TEST_F(RuntimeShaderTest, AnInstancedDrawSkipsACachedVariantWithoutInstancing)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const uint32_t savedCaps = caps.shaderCaps;
    ShaderKeywordSet plain, instanced, wanted;
    instanced.Enable(kKeywordInstancingOn);
    wanted.Enable(kKeywordInstancingOn);
    struct Case
    {
        int32_t programType;
        bool instancing;
        const ShaderKeywordSet* chosen;
    };
    // The instancing variant added after the plain one was cached for the instanced keywords: found when the
    // program's type instances on this device; otherwise the cached answer stands.
    const Case cases[] = {
        {kGpuProgramGLES3, true, &instanced}, {kGpuProgramGLES3, false, &plain}, {kGpuProgramGLES, true, &plain}};
    for (const Case& c : cases)
    {
        caps.shaderCaps =
            c.instancing ? (savedCaps | kShaderRequireInstancing) : (savedCaps & ~kShaderRequireInstancing);
        Program program(1, -1, 2);
        program.AddSubProgram(ZORVA_NEW(SubProgram, kMemShader)("Inst", c.programType, plain, nullptr, 0));
        ShaderKeywordSet chosen;
        int32_t status = 0;
        ASSERT_NE(nullptr, program.GetMatchingSubProgram(wanted, chosen, status));
        EXPECT_EQ(plain, chosen);
        program.AddSubProgram(ZORVA_NEW(SubProgram, kMemShader)("Inst", c.programType, instanced, nullptr, 0));
        for (int repeat = 0; repeat < 2; ++repeat)
        {
            SubProgram* found = program.GetMatchingSubProgram(wanted, chosen, status);
            ASSERT_NE(nullptr, found);
            EXPECT_EQ(*c.chosen, found->GetKeywords()) << c.programType << " " << c.instancing << " " << repeat;
        }
        // A draw without instancing keeps what its own set cached.
        ASSERT_NE(nullptr, program.GetMatchingSubProgram(plain, chosen, status));
        EXPECT_EQ(plain, chosen);
    }
    caps.shaderCaps = savedCaps;
}

TEST_F(RuntimeShaderTest, StateValuesBoundToPropertiesAreTruncatedAndClamped)
{
    ShaderState state;
    state.m_Blend[0][ShaderState::kSrcBlend].name = GetPropertyID("_SrcBlend");
    state.m_Blend[0][ShaderState::kDestBlend].name = GetPropertyID("_DstBlend");
    state.m_Culling.name = GetPropertyID("_Cull");
    state.m_ZTest.name = GetPropertyID("_ZTest");
    ShaderPropertySheet* material = ShaderPropertySheet::Create(kMemTempAlloc);
    ShaderPropertySheet* global = ShaderPropertySheet::Create(kMemTempAlloc);
    material->SetFloat(GetPropertyID("_SrcBlend"), 12.7f);
    material->SetFloat(GetPropertyID("_Cull"), -3.0f);
    global->SetFloat(GetPropertyID("_DstBlend"), 6.9f);
    global->SetFloat(GetPropertyID("_ZTest"), 3.0f);
    material->SetFloat(GetPropertyID("_ZTest"), 7.5f);
    GfxBlendState blend;
    GfxDepthState depth;
    GfxRasterState raster;
    GfxStencilState stencil;
    state.ResolveDescriptions(material, global, blend, depth, raster, stencil);
    EXPECT_EQ(10, blend.targets[0].srcBlend);
    // Without separate blending every target follows target 0.
    EXPECT_EQ(10, blend.targets[7].srcBlend);
    EXPECT_EQ(6, blend.targets[0].dstBlend);
    EXPECT_EQ(15, blend.targets[0].writeMask);
    EXPECT_EQ(0u, raster.cullMode);
    // The material's value comes before the global one.
    EXPECT_EQ(7, depth.depthFunc);
    EXPECT_EQ(1, depth.depthWrite);
    EXPECT_EQ(0, stencil.enabled);
    material->Release();
    global->Release();
}

TEST_F(RuntimeShaderTest, StencilFacesFollowTheCombinedSetAndTheCullMode)
{
    ShaderState state;
    // Combined: replace; front set: invert; back set: zero.
    state.m_Stencil[ShaderState::kStencilCombined][ShaderState::kStencilPass].val = 2;
    state.m_Stencil[ShaderState::kStencilFront][ShaderState::kStencilPass].val = 5;
    state.m_Stencil[ShaderState::kStencilBack][ShaderState::kStencilPass].val = 1;
    struct Case
    {
        float cull;
        uint8_t front, back;
    };
    const Case cases[] = {{0, 2, 2}, {1, 5, 2}, {2, 2, 1}};
    for (const Case& c : cases)
    {
        state.m_Culling.val = c.cull;
        GfxBlendState blend;
        GfxDepthState depth;
        GfxRasterState raster;
        GfxStencilState stencil;
        state.ResolveDescriptions(nullptr, nullptr, blend, depth, raster, stencil);
        EXPECT_EQ(1, stencil.enabled);
        EXPECT_EQ(c.front, stencil.frontPassOp) << c.cull;
        EXPECT_EQ(c.back, stencil.backPassOp) << c.cull;
    }
}

TEST_F(RuntimeShaderTest, MultisampledTexturesOnPlainSamplersAreReplacedAndLogged)
{
    LogCapture log;
    GfxTextureBinding multisampled = {0, 0, 2 | 0x100, 77};
    EXPECT_TRUE(ValidateTextureMultisampling(multisampled, false));
    EXPECT_EQ(0u, multisampled.texture);
    EXPECT_EQ(1, log.Count("A multisampled texture being bound to a non-multisampled sampler. Disabling in order to "
                           "avoid undefined behavior. Please use Texture2DMS in the shader."));
    GfxTextureBinding plain = {0, 0, 2, 78};
    EXPECT_TRUE(ValidateTextureMultisampling(plain, true));
    EXPECT_EQ(1, log.Count("A non-multisampled texture being bound to a multisampled sampler."));
    GfxTextureBinding fine = {0, 0, 2, 79};
    EXPECT_FALSE(ValidateTextureMultisampling(fine, false));
    EXPECT_EQ(79u, fine.texture);
}

TEST_F(RuntimeShaderTest, ScriptMapperFindsExactNamesThenLegacyNames)
{
    Shader& diffuse = Stored("shader Legacy Shaders/Diffuse\nsubshader\npass\nvariant solid.glsl\n");
    EXPECT_EQ(&diffuse, m_Mapper->FindShader("Diffuse"));
    EXPECT_EQ(&diffuse, m_Mapper->FindShader("Legacy Shaders/Diffuse"));
    EXPECT_EQ(nullptr, m_Mapper->FindShader("diffuse"));
    EXPECT_STREQ("Legacy Shaders/Transparent/Cutout/Bumped Diffuse",
                 LookupRenamedShaderName("Transparent/Cutout/Bumped Diffuse"));
    EXPECT_STREQ("Legacy Shaders/Diffuse Fast", LookupRenamedShaderName("Diffuse Fast"));
    EXPECT_STREQ("Legacy Shaders/Diffuse", LookupRenamedShaderName(" Diffuse"));
    EXPECT_STREQ("Hidden/TerrainEngine/Splatmap/Diffuse-AddPass",
                 LookupRenamedShaderName("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass"));
    EXPECT_EQ(nullptr, LookupRenamedShaderName("Diffuse "));

    // Two shaders of one name: the later (by instance ID) wins unless it is hidden with every bit of 61.
    Shader* made[2] = {&Stored("shader Twin\nsubshader\npass\nvariant solid.glsl\n"),
                       &Stored("shader Twin\nsubshader\npass\nvariant solid.glsl\n")};
    if (made[0]->GetInstanceID() > made[1]->GetInstanceID())
        std::swap(made[0], made[1]);
    Shader& first = *made[0];
    Shader& second = *made[1];
    EXPECT_EQ(&second, m_Mapper->FindShader("Twin"));
    second.SetHideFlags(61 & ~4);
    EXPECT_EQ(&second, m_Mapper->FindShader("Twin"));
    second.SetHideFlags(61);
    EXPECT_EQ(&first, m_Mapper->FindShader("Twin"));
}

TEST_F(RuntimeShaderTest, ScriptMapperTableIsStoredUnlessSkippedAndReadBackByName)
{
    Shader& shader = Stored("shader Mapped/One\nsubshader\npass\nvariant solid.glsl\n");
    ScriptMapper* copy = CreateObjectFromCode<ScriptMapper>();
    transfertest::ReadFast(*copy, transfertest::WriteFast(*m_Mapper));
    EXPECT_EQ(&shader, copy->FindShader("Mapped/One"));
    // With the skip flag and no preloading, the table is neither written nor read.
    const std::vector<uint8_t> skipped = transfertest::WriteFast(*m_Mapper, ScriptMapper::kTransferFlagSkipShaderTable);
    EXPECT_EQ(1u, skipped.size());
    ScriptMapper* kept = CreateObjectFromCode<ScriptMapper>();
    kept->AddShader(shader);
    transfertest::ReadFast(*kept, skipped, ScriptMapper::kTransferFlagSkipShaderTable);
    EXPECT_EQ(&shader, kept->FindShader("Mapped/One"));
    DeleteObjectAndUnregister(kept);
    DeleteObjectAndUnregister(copy);
}
TEST_F(RuntimeShaderTest, TimeParametersGoToTheDevicesBuiltinVectors)
{
    RecordingGfxDevice device;
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetGfxDevice(&device);
    device.GetBuiltinParamValues().dirty = 0;
    SetShaderTimeParameters(2.0f);
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    auto vector = [&values](const char* name)
    {
        int32_t index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, index)) << name;
        return values.vectors[index];
    };
    EXPECT_FLOAT_EQ(0.1f, vector("_Time")[0]);
    EXPECT_FLOAT_EQ(6.0f, vector("_Time")[3]);
    EXPECT_FLOAT_EQ(std::sin(0.25f), vector("_SinTime")[0]);
    EXPECT_FLOAT_EQ(std::cos(2.0f), vector("_CosTime")[3]);
    EXPECT_FLOAT_EQ(std::fmod(8.0f, 3.1415927f), vector("_PiTime")[3]);
    // Without a time manager the frame time is 0, held at the 0.005 floor.
    EXPECT_FLOAT_EQ(0.005f, vector("zorva_DeltaTime")[0]);
    EXPECT_FLOAT_EQ(200.0f, vector("zorva_DeltaTime")[1]);
    EXPECT_EQ(1, values.dirty);
    SetGfxDevice(previous);
}

TEST_F(RuntimeShaderTest, PropertyValueHashesFollowTheResolvedValues)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.push_back(GetPropertyID("_HashedA"));
    ids.push_back(GetPropertyID("_HashedB"));
    ShaderPropertySheet* material = ShaderPropertySheet::Create(kMemTempAlloc);
    ShaderPropertySheet* global = ShaderPropertySheet::Create(kMemTempAlloc);
    global->SetFloat(ids[0], 1.0f);
    global->SetFloat(ids[1], 2.0f);
    const uint32_t globalOnly = ComputePropertyValuesHash(ids, material, global);
    EXPECT_EQ(globalOnly, ComputePropertyValuesHash(ids, material, global));
    // The material's value of a property comes first.
    material->SetFloat(ids[1], 3.0f);
    EXPECT_NE(globalOnly, ComputePropertyValuesHash(ids, material, global));
    material->SetFloat(ids[1], 2.0f);
    EXPECT_EQ(globalOnly, ComputePropertyValuesHash(ids, material, global));
    material->Release();
    global->Release();
}
} // namespace
