// The batching data of a shader, worked out from the parameters of its compiled variants: runtime shaders
// built from parsed forms written here (on the null device, where every program type is accepted), as tables
// of variants with the code, name and records each gives.

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBatchingData.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Tests/Support/EngineTestHarness.h"

#include <string>
#include <vector>

namespace
{
typedef SerializedSubProgram::VectorParameter Vector;
typedef SerializedSubProgram::MatrixParameter Matrix;
typedef SerializedSubProgram::TextureParameter TextureParam;
typedef SerializedSubProgram::ConstantBuffer Buffer;

// The offset is in bytes inside the buffer. The third argument is the column count and the fourth
// the type, so V("_Late", 40, 2) is a member of two columns and type 0, not of type 2.
Vector V(const char* name, int32_t offset, uint8_t columns = 4, int32_t type = 0)
{
    Vector v;
    v.m_Name = name;
    v.m_Index = offset;
    v.m_Dim = columns;
    v.m_Type = type;
    return v;
}

Matrix M(const char* name, int32_t offset)
{
    Matrix m;
    m.m_Name = name;
    m.m_Index = offset;
    m.m_RowCount = 4;
    return m;
}

TextureParam T(const char* name, int32_t index)
{
    TextureParam t;
    t.m_Name = name;
    t.m_Index = index;
    t.m_SamplerIndex = index;
    t.m_Dim = 2;
    return t;
}

// The size is stated by the caller and not worked out from the members, so a test can leave room
// past the last member or give two passes different sizes.
Buffer B(const char* name, int32_t size, std::vector<Vector> vectors, std::vector<Matrix> matrices = {})
{
    Buffer b;
    b.m_Name = name;
    b.m_Size = size;
    for (Vector& v : vectors)
        b.m_VectorParams.push_back(v);
    for (Matrix& m : matrices)
        b.m_MatrixParams.push_back(m);
    return b;
}

// One variant of a stage: its buffers (bound at slots 0, 1, ...) and textures.
struct Variant
{
    std::vector<Buffer> buffers = {};
    std::vector<TextureParam> textures = {};
};

// Filled by position in the tables: name, vertex stage, fragment stage, grab flag. A stage written
// as {} becomes a program without parameters; with grab set, Build ignores both stages.
struct PassSource
{
    const char* name;
    Variant vertex = {};
    Variant fragment = {};
    bool grab = false;
};

// Each buffer is entered twice, as a layout with its members and as a binding that ties the same
// name to a slot, so the two lists always agree.
SerializedSubProgram MakeSubProgram(const Variant& variant)
{
    SerializedSubProgram s;
    int32_t slot = 0;
    for (const Buffer& buffer : variant.buffers)
    {
        s.m_ConstantBuffers.push_back(buffer);
        SerializedSubProgram::BufferBinding binding;
        binding.m_Name = buffer.m_Name;
        binding.m_Index = slot++;
        s.m_ConstantBufferBindings.push_back(binding);
    }
    for (const TextureParam& texture : variant.textures)
        s.m_TextureParams.push_back(texture);
    return s;
}

// Turns PassSource tables into live shaders. Build writes a serialized form, builds the shader
// from it and fills m_Data, while codes and slots are read from the sub-shaders and variants. Each
// shader lives until TearDown, so a reference returned by Build holds for the whole test.
class ShaderBatchingDataTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().maxTexUnits = 64;
    }
    void TearDown() override
    {
        // The shaders have to go before the base class takes down the engine they were built in.
        for (ShaderImpl* impl : m_Impls)
            ZORVA_DELETE(impl, kMemShader);
        GetGraphicsCaps() = m_SavedCaps;
        EngineTest::TearDown();
    }

    // properties: (name, type) with types 0 colour, 2 float, 4 texture.
    ShaderImpl& Build(const std::vector<std::pair<const char*, int32_t>>& properties,
                      const std::vector<std::vector<PassSource>>& subShaders)
    {
        SerializedShader serialized;
        serialized.m_Name = "Test/Batching";
        for (const auto& property : properties)
        {
            SerializedProperty p;
            p.m_Name = property.first;
            p.m_Type = property.second;
            serialized.m_PropInfo.m_Props.push_back(p);
        }
        for (const std::vector<PassSource>& passes : subShaders)
        {
            SerializedSubShader subShader;
            for (const PassSource& source : passes)
            {
                SerializedPass pass;
                if (source.grab)
                {
                    pass.m_Type = kSerializedPassGrab;
                    pass.m_Name = source.name;
                }
                else
                {
                    pass.m_State.m_Name = source.name;
                    // The mask names both stages filled below. Even an empty Variant adds one
                    // sub-program, so an ordinary pass has exactly one variant per stage.
                    pass.m_ProgramMask = (1u << kProgramVertex) | (1u << kProgramFragment);
                    pass.m_Programs[kProgramVertex].m_SubPrograms.push_back(MakeSubProgram(source.vertex));
                    pass.m_Programs[kProgramFragment].m_SubPrograms.push_back(MakeSubProgram(source.fragment));
                }
                subShader.m_Passes.push_back(pass);
            }
            serialized.m_SubShaders.push_back(subShader);
        }
        ShaderDependencyList dependencies(kMemShader);
        ShaderImpl* impl = ShaderImpl::BuildFromSerialized(serialized, dependencies, 0, nullptr);
        m_Impls.push_back(impl);
        // m_Data is written again by each Build, so a test reads it before building its next
        // shader. ASSERT can't be used here, as it returns without a value.
        EXPECT_EQ(1, ComputeBatchingData(impl, m_Data));
        return *impl;
    }
    // Here slot is the program type, such as kProgramVertex. The pointers are followed unchecked,
    // so the pass must have been built with programs.
    static SubProgram& Variant0(ShaderImpl& impl, int32_t subShader, int32_t pass, int32_t slot)
    {
        return *impl.GetSubShader(subShader).GetPass(pass)->GetState().GetProgram(slot)->GetSubProgram(0);
    }

    GraphicsCaps m_SavedCaps;
    ShaderBatchingData m_Data;
    std::vector<ShaderImpl*> m_Impls;
};

// A per-draw buffer the object matrices make valid: group 0 in 160 bytes.
Buffer PerDraw()
{
    // The matrices cover bytes 0 to 127 and the stated size adds 32 more. That size matters: the
    // same matrices in 128 bytes give code 7 in the table below.
    return B("ZorvaPerDraw", 160, {}, {M("zorva_ObjectToWorld", 0), M("zorva_WorldToObject", 64)});
}

// The name stored beside a code says what it is about: the later pass for 15, the member, matrix
// or texture for 9, 10, 12 and 16, the buffer for 7, and nothing for 0 and 1.
TEST_F(ShaderBatchingDataTest, SubShadersGetTheLastProblemFoundAsTheirCode)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, int32_t>> properties;
        std::vector<PassSource> passes;
        int32_t code;
        const char* name;
    };
    // The cases for 10, 12, 15 and 16 also declare PerDraw(), which leaves the tested problem as
    // the last one found. In the two-pass case for 10, pass A gives 9 for zorva_SHAr, then pass B
    // replaces it with 10 for _Color.
    const std::vector<Case> cases = {
        {"a compatible sub-shader",
         {{"_Color", 0}},
         {{"P", {{B("ZorvaPerMaterial", 16, {V("_Color", 0)}), PerDraw()}}, {}}},
         0,
         ""},
        {"only grab passes: no program", {}, {{"GRAB", {}, {}, true}, {"GRAB2", {}, {}, true}}, 1, ""},
        {"\"ZorvaPerMaterial\" of 64 then 80 bytes",
         {{"_Color", 0}},
         {{"FIRST", {{B("ZorvaPerMaterial", 64, {V("_Color", 0)}), PerDraw()}}, {}},
          {"SECOND", {{B("ZorvaPerMaterial", 80, {V("_Color", 0)}), PerDraw()}}, {}}},
         15,
         "SECOND"},
        {"a four-column member for a float property",
         {{"_Color", 2}},
         {{"P", {{B("ZorvaPerMaterial", 16, {V("_Color", 0)}), PerDraw()}}, {}}},
         16,
         "_Color"},
        {"a built-in texture in the vertex stage of one pass and the fragment stage of another",
         {},
         {{"A", {{PerDraw()}, {T("zorva_Lightmap", 0)}}, {}}, {"B", {{PerDraw()}}, {{}, {T("zorva_Lightmap", 0)}}}},
         12,
         "zorva_Lightmap"},
        {"code 9 in one pass, code 10 in a later one",
         {{"_Color", 0}},
         {{"A", {{B("Other", 16, {V("zorva_SHAr", 0)}), PerDraw()}}, {}},
          {"B", {{B("Another", 16, {V("_Color", 0)}), PerDraw()}}, {}}},
         10,
         "_Color"},
        {"an object matrix outside \"ZorvaPerDraw\"",
         {},
         {{"P", {{B("Globals", 64, {}, {M("zorva_ObjectToWorld", 0)})}}, {}}},
         9,
         "zorva_ObjectToWorld"},
        {"the per-draw check's own failure",
         {},
         {{"P", {{B("ZorvaPerDraw", 128, {}, {M("zorva_ObjectToWorld", 0), M("zorva_WorldToObject", 64)})}}, {}}},
         7,
         "ZorvaPerDraw"},
    };
    for (const Case& c : cases)
    {
        ShaderImpl& impl = Build(c.properties, {c.passes});
        // The grab case needs its two passes to get past this line: with a single one the
        // sub-shader would be dropped and index 0 would not exist.
        ASSERT_EQ(1, impl.GetSubShaderCount()) << c.what;
        const SubShaderBatchingData& record = impl.GetSubShader(0).GetBatching();
        EXPECT_EQ(c.code, record.code) << c.what;
        EXPECT_STREQ(c.name, record.name.c_str()) << c.what;
        EXPECT_EQ(c.code == 0, m_Data.compatible) << c.what;
    }
}

// With grab passes alone no variant supplies a layout, so the table stays empty and the size is -1
// even though the shader declares _Color.
TEST_F(ShaderBatchingDataTest, ShadersWithoutProgramsAreNotCompatibleAndHaveNoLayout)
{
    // A sub-shader of one grab pass alone is removed as unsupported; two stay.
    const PassSource grab = {"GRAB", {}, {}, true};
    Build({{"_Color", 0}}, {{grab, grab}, {grab, grab}});
    EXPECT_FALSE(m_Data.compatible);
    EXPECT_TRUE(m_Data.perMaterialLayout.empty());
    EXPECT_EQ(-1, m_Data.perMaterialSize);
    EXPECT_EQ(0, ComputeBatchingData(nullptr, m_Data));

    // One compatible sub-shader among others makes the shader compatible.
    ShaderImpl& impl =
        Build({{"_Color", 0}}, {{grab, grab}, {{"P", {{B("ZorvaPerMaterial", 16, {V("_Color", 0)}), PerDraw()}}, {}}}});
    EXPECT_TRUE(m_Data.compatible);
    EXPECT_EQ(1, impl.GetSubShader(0).GetBatching().code);
    EXPECT_EQ(0, impl.GetSubShader(1).GetBatching().code);
    const PerDrawBufferLayout& perDraw = impl.GetSubShader(1).GetBatching().perDraw;
    // Only bit 0 is set, for group 0. Both sizes are the stated 160 bytes, not the 128 that the
    // two matrices cover.
    EXPECT_EQ(1u, perDraw.groupMask);
    EXPECT_EQ(160, perDraw.bufferSize);
    EXPECT_EQ(160, perDraw.groupSizes[0]);
}

// Seven member declarations over two stages and two passes come down to four entries: _Color and
// _Cutoff appear twice and merge, and _Odd is dropped. The declarations are out of offset order,
// so the sorting shows.
TEST_F(ShaderBatchingDataTest, TheLayoutKeepsEachMemberOnceSortedByOffset)
{
    ShaderImpl& impl =
        Build({{"_Color", 0}, {"_Cutoff", 2}},
              {{{"A",
                 {{B("ZorvaPerMaterial", 64, {V("_Cutoff", 32, 1), V("_Color", 0), V("_Extra", 16, 4, 3)}), PerDraw()}},
                 {{B("ZorvaPerMaterial", 64, {V("_Color", 0), V("_Odd", 48, 4, 7)})}}},
                {"B", {{B("ZorvaPerMaterial", 64, {V("_Cutoff", 32, 1), V("_Late", 40, 2)}), PerDraw()}}, {}}}});
    EXPECT_TRUE(m_Data.compatible);
    EXPECT_EQ(64, m_Data.perMaterialSize);
    // A member of a type without a component size gets no entry; one no property names still does.
    const std::vector<std::string> names = {"_Color", "_Extra", "_Cutoff", "_Late"};
    const int32_t offsets[] = {0, 16, 32, 40};
    const int32_t kinds[] = {1, 1, 0, 1};
    // Columns times component size: _Color is 4 * 4 = 16, _Extra is 4 * 2 = 8 because type 3 has
    // two-byte components, _Cutoff is 1 * 4 = 4 and _Late is 2 * 4 = 8.
    const int32_t bytes[] = {16, 8, 4, 8};
    ASSERT_EQ(names.size(), m_Data.perMaterialLayout.size());
    for (size_t i = 0; i < names.size(); ++i)
    {
        const ShaderBatchingLayoutEntry& entry = m_Data.perMaterialLayout[i];
        EXPECT_EQ(GetPropertyID(names[i].c_str()), entry.name) << names[i];
        EXPECT_EQ(offsets[i], entry.offset) << names[i];
        EXPECT_EQ(kinds[i], entry.kind) << names[i];
        EXPECT_EQ(bytes[i], entry.byteSize) << names[i];
    }
    // The variants' slots: "ZorvaPerMaterial" at 0, "ZorvaPerDraw" at 1 in the vertex programs.
    const SubProgramBatchingData& vertex = Variant0(impl, 0, 0, kProgramVertex).GetBatching();
    EXPECT_EQ(0, vertex.perMaterialSlot);
    EXPECT_EQ(1, vertex.perDrawSlot);
    // A slot of -1 means that the variant has no such buffer; the fragment variant below declares
    // only "ZorvaPerMaterial".
    EXPECT_EQ(-1, vertex.instancingSlot);
    EXPECT_EQ(-1, Variant0(impl, 0, 0, kProgramFragment).GetBatching().perDrawSlot);
}

// The shader has one texture table; a variant points into it with tableIndex and keeps its own
// slot in textureIndex. The vertex stage is read first, so _Mask takes entry 0 and _MainTex entry
// 1, the reverse of the property order.
TEST_F(ShaderBatchingDataTest, MaterialTexturesFillTheTableInOrderOfFirstUse)
{
    ShaderImpl& impl =
        Build({{"_MainTex", 4}, {"_Mask", 4}}, {{{"P",
                                                  {{PerDraw()}, {T("_Mask", 0), T("zorva_SpecCube0", 3)}},
                                                  {{}, {T("_MainTex", 1), T("_Mask", 2), T("zorva_Other", 4)}}}}});
    EXPECT_EQ(2, m_Data.textureCount);
    EXPECT_EQ(GetPropertyID("_Mask"), m_Data.textures[0].propertyID);
    EXPECT_EQ(GetPropertyID("_MainTex"), m_Data.textures[1].propertyID);
    EXPECT_EQ(2, m_Data.textures[1].dimension);
    EXPECT_EQ(-1, m_Data.textures[2].propertyID);
    const SubProgramBatchingData& vertex = Variant0(impl, 0, 0, kProgramVertex).GetBatching();
    EXPECT_EQ(1, vertex.builtinTextureCount);
    // Built-in textures have fixed places in this array: zorva_SpecCube0 is at 5 and stores its
    // slot, 3. A place the variant does not use holds -1.
    EXPECT_EQ(3, vertex.builtinTextures[5].textureIndex);
    EXPECT_EQ(-1, vertex.builtinTextures[2].textureIndex);
    ASSERT_EQ(1, vertex.materialTextureCount);
    EXPECT_EQ(0, vertex.materialTextures[0].tableIndex);
    // "zorva_Other" is no built-in texture and no property of the shader: it is not recorded.
    const SubProgramBatchingData& fragment = Variant0(impl, 0, 0, kProgramFragment).GetBatching();
    ASSERT_EQ(2, fragment.materialTextureCount);
    EXPECT_EQ(1, fragment.materialTextures[0].tableIndex);
    EXPECT_EQ(1, fragment.materialTextures[0].textureIndex);
    EXPECT_EQ(0, fragment.materialTextures[1].tableIndex);
    EXPECT_EQ(0, fragment.builtinTextureCount);
}

TEST_F(ShaderBatchingDataTest, ASixtyFifthTextureStopsTheTableAndTheShaderIsNotCompatible)
{
    std::vector<std::pair<const char*, int32_t>> properties;
    // Owns the characters that the properties and texture parameters point to, so it must outlive
    // the Build call.
    static std::vector<std::string> names;
    names.clear();
    for (int i = 0; i < 65; ++i)
        names.push_back("_Tex" + std::to_string(i));
    // The pointers are taken only once the list is complete. Growing the vector moves its strings,
    // and a short string may keep its characters inside itself, so pointers taken earlier could
    // dangle.
    for (const std::string& name : names)
        properties.push_back({name.c_str(), 4});
    // Five passes of 13 textures each.
    std::vector<PassSource> passes;
    // Texture t of pass p is name p * 13 + t, so the last pass holds _Tex52 to _Tex64.
    for (int p = 0; p < 5; ++p)
    {
        PassSource pass{"P", {{PerDraw()}, {}}, {}};
        for (int t = 0; t < 13; ++t)
            pass.fragment.textures.push_back(T(names[size_t(p * 13 + t)].c_str(), t));
        passes.push_back(pass);
    }
    ShaderImpl& impl = Build(properties, {passes});
    EXPECT_EQ(64, m_Data.textureCount);
    EXPECT_EQ(GetPropertyID("_Tex63"), m_Data.textures[63].propertyID);
    EXPECT_FALSE(m_Data.compatible);
    EXPECT_EQ(kBatchingTooManyTextures, impl.GetSubShader(0).GetBatching().code);
    EXPECT_STREQ("_Tex64", impl.GetSubShader(0).GetBatching().name.c_str());
    // The last pass binds 13 textures, but _Tex64 has no table entry and is not recorded, which
    // leaves 12.
    EXPECT_EQ(12, Variant0(impl, 0, 4, kProgramFragment).GetBatching().materialTextureCount);
}

TEST_F(ShaderBatchingDataTest, BufferBindingsOfMaterialPropertiesGiveEleven)
{
    SerializedShader serialized;
    SerializedProperty property;
    property.m_Name = "_Data";
    property.m_Type = 2;
    serialized.m_PropInfo.m_Props.push_back(property);
    SerializedSubShader subShader;
    SerializedPass pass;
    pass.m_ProgramMask = (1u << kProgramVertex) | (1u << kProgramFragment);
    SerializedSubProgram vertex = MakeSubProgram({{PerDraw()}, {}});
    SerializedSubProgram::BufferBinding buffer;
    buffer.m_Name = "_Data";
    buffer.m_Index = 0;
    // This list is separate from the constant buffer bindings that MakeSubProgram fills;
    // "ZorvaPerDraw" is bound at index 0 there as well.
    vertex.m_BufferParams.push_back(buffer);
    pass.m_Programs[kProgramVertex].m_SubPrograms.push_back(vertex);
    pass.m_Programs[kProgramFragment].m_SubPrograms.push_back(SerializedSubProgram());
    subShader.m_Passes.push_back(pass);
    serialized.m_SubShaders.push_back(subShader);
    ShaderDependencyList dependencies(kMemShader);
    ShaderImpl* impl = ShaderImpl::BuildFromSerialized(serialized, dependencies, 0, nullptr);
    // Build is not used here, so the shader has to be added by hand for TearDown to destroy it.
    m_Impls.push_back(impl);
    ASSERT_EQ(1, ComputeBatchingData(impl, m_Data));
    EXPECT_EQ(11, impl->GetSubShader(0).GetBatching().code);
    EXPECT_STREQ("_Data", impl->GetSubShader(0).GetBatching().name.c_str());
}
} // namespace
