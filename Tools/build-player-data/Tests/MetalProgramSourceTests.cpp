// Metal sub-programs of the shader writer: the records read from a Metal text (constant buffers laid out as Metal
// lays them out, textures with their samplers, vertex inputs as channels), the conditionals resolved per
// variant, and a built shader's Metal platform read back through the engine's blob reader.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Shaders/GpuPrograms/GpuProgramManager.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/DataWriters/MetalProgramSource.h"
#include "Tools/DataWriters/ShaderAssetWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
constexpr const char* kHeader = "#include <metal_stdlib>\nusing namespace metal;\n";

std::string Describe(const ShaderVariantRecords& records)
{
    std::string text = "map " + std::to_string(records.sourceMap);
    for (const auto& channel : records.channels)
        text += " ch" + std::to_string(channel.first) + ">" + std::to_string(channel.second);
    for (const ShaderConstantBufferRecord& buffer : records.constantBuffers)
    {
        text += " | " + buffer.name + "@" + std::to_string(buffer.bindIndex) + " " + std::to_string(buffer.size);
        for (const ShaderValueRecord& value : buffer.values)
            text += " " + value.name + ":" + std::to_string(value.offset) + (value.matrix ? "m" : "v") +
                    std::to_string(value.rows) + "x" + std::to_string(value.columns) +
                    (value.arraySize != 0 ? "[" + std::to_string(value.arraySize) + "]" : "") + "t" +
                    std::to_string(value.type);
        for (const ShaderStructRecord& record : buffer.structs)
        {
            text += " " + record.name + ":" + std::to_string(record.offset) + "{" + std::to_string(record.size) + "}[" +
                    std::to_string(record.arraySize) + "]";
            for (const ShaderValueRecord& member : record.members)
                text += " ." + member.name + ":" + std::to_string(member.offset);
        }
    }
    for (const ShaderTextureRecord& texture : records.textures)
        text += " | tex " + texture.name + "@" + std::to_string(texture.index) + " s" +
                std::to_string(texture.sampler) + " d" + std::to_string(texture.dimension);
    return text;
}

struct ReflectCase
{
    const char* what;
    const char* text;
    bool vertex;
    const char* expected; // the records, or the start of the error after "error: "
};

TEST(MetalProgramSourceTest, EntryRecordsFollowMetalLayoutAndNameTheirBindings)
{
    const ReflectCase cases[] = {
        {"a three-vector takes sixteen bytes, two-vectors align to eight, the buffer rounds to its alignment",
         "struct V { float4x4 zorva_ObjectToWorld; float3 _Pos; float _Scale; float2 _UV; half4 _Tint; };\n"
         "struct In { float4 p [[attribute(0)]]; float4 c [[attribute(3)]]; float2 t [[attribute(4)]]; };\n"
         "vertex float4 vertexMain(In in [[stage_in]], constant V& v [[buffer(0)]]) { return in.p; }\n",
         true,
         "map 25 ch0>13 ch3>16 ch4>17 | V@0 112 zorva_ObjectToWorld:0m4x4t0 _Pos:64v1x3t0 _Scale:80v1x1t0 "
         "_UV:88v1x2t0 _Tint:96v1x4t3"},
        {"an array of structures is a structure parameter with its element size",
         "struct I { float4x4 m; float4 c; float2 f; };\nstruct ZorvaInstancing { I zorva_Instances[128]; };\n"
         "struct V { float4x4 zorva_MatrixVP; float zorva_BaseInstanceID; float4 a[2]; };\n"
         "vertex float4 vertexMain(constant V& v [[buffer(0)]], constant ZorvaInstancing& i [[buffer(1)]],\n"
         "                         uint id [[instance_id]]) { return float4(0); }\n",
         true,
         "map 0 | V@0 112 zorva_MatrixVP:0m4x4t0 zorva_BaseInstanceID:64v1x1t0 a:80v1x4[2]t0 | ZorvaInstancing@1 "
         "12288 zorva_Instances:0{96}[128] .m:0 .c:64 .f:80"},
        {"textures take the sampler named after them, or none; cube and array textures give their dimension",
         "struct F { float4 _Color; };\n"
         "fragment float4 fragmentMain(constant F& f [[buffer(2)]], texture2d<float> _MainTex [[texture(0)]],\n"
         "  sampler sampler_MainTex [[sampler(3)]], texturecube<half, access::sample> _Cube [[texture(1)]],\n"
         "  texture2d_array<float> _Slices [[texture(4)]]) { return f._Color; }\n",
         false, "map 0 | F@2 16 _Color:0v1x4t0 | tex _MainTex@0 s3 d2 | tex _Cube@1 s-1 d4 | tex _Slices@4 s-1 d5"},
        {"the vertex stage's streams follow its buffers, so its buffer indices leave no gap",
         "struct V { float4 a; };\nvertex float4 vertexMain(constant V& v [[buffer(1)]]) { return v.a; }\n", true,
         "vertex constant buffers must take buffer indices from 0 without gaps"},
        {"a buffer whose structure is not in the text", "vertex float4 vertexMain(constant Missing& m [[buffer(0)]])",
         true, "constant buffer structure Missing is not declared"},
        {"a member the device cannot write",
         "struct V { float4 a; sampler s; };\nvertex float4 vertexMain(constant V& v [[buffer(0)]]) { return 0; }\n",
         true, "V.s: type sampler is neither a value nor a structure of values"},
        {"an attribute past the vertex channels",
         "struct In { float4 p [[attribute(14)]]; };\nvertex float4 vertexMain(In in [[stage_in]]) { return 0; }\n",
         true, "p: attribute 14 is not a vertex channel"},
        {"a text without the entry",
         "fragment float4 fragmentMain() { return 0; }\nvertex float4 other() { return 0; }\n", true,
         "no vertex function vertexMain"},
    };
    for (const ReflectCase& test : cases)
    {
        ShaderVariantRecords records;
        std::string error;
        const bool ok =
            ReflectMetalEntry(std::string(kHeader) + test.text, test.vertex ? kMetalVertexEntry : kMetalFragmentEntry,
                              test.vertex, records, error);
        EXPECT_EQ(ok ? Describe(records) : "error: " + error, std::string(ok ? "" : "error: ") + test.expected)
            << test.what;
    }
}

TEST(MetalProgramSourceTest, ConditionalsAreResolvedForTheVariantsKeywords)
{
    const std::string text = "#include <metal_stdlib>\n"
                             "#if defined(A) || defined(B)\n#define AB\n#endif\n"
                             "#ifdef AB\nab\n#elif defined(C)\nc\n#else\nnone\n#endif\n"
                             "#ifndef A\nnot-a\n#if !defined(B) && 1\nneither\n#endif\n#endif\n"
                             "#if 0\n#if broken(\n#endif\n#endif\n";
    const struct
    {
        std::vector<std::string> keywords;
        const char* expected;
    } cases[] = {
        {{}, "#include <metal_stdlib>\nnone\nnot-a\nneither\n"},
        {{"A"}, "#include <metal_stdlib>\n#define AB\nab\n"},
        {{"B"}, "#include <metal_stdlib>\n#define AB\nab\nnot-a\n"},
        {{"C"}, "#include <metal_stdlib>\nc\nnot-a\nneither\n"},
    };
    for (const auto& test : cases)
    {
        std::string resolved, error;
        ASSERT_TRUE(ResolveMetalConditionals(text, test.keywords, resolved, error)) << error;
        EXPECT_EQ(test.expected, resolved) << test.keywords.size();
    }
    std::string resolved, error;
    EXPECT_FALSE(ResolveMetalConditionals("#ifdef A\nx\n", {}, resolved, error));
    EXPECT_EQ("#if without #endif", error);
    EXPECT_FALSE(ResolveMetalConditionals("x\n#endif\n", {}, resolved, error));
    EXPECT_EQ("line 2: #endif without #if", error);
    EXPECT_FALSE(ResolveMetalConditionals("#if defined(A\n#endif\n", {}, resolved, error));
    EXPECT_EQ("line 1: cannot read #if defined(A", error);
}

// The decompressed blob of a platform of the table, split into its entries.
std::vector<std::vector<uint8_t>> PlatformEntries(const ShaderBlobTable& table, uint32_t platform)
{
    std::vector<std::vector<uint8_t>> entries;
    for (size_t i = 0; i < table.platforms.size(); ++i)
    {
        if (table.platforms[i] != platform)
            continue;
        std::vector<uint8_t> blob(table.decompressedLengths[i]);
        std::unique_ptr<IDecompressor, void (*)(IDecompressor*)> decompressor(
            CreateDecompressor(kCompressionKindLz4, kMemTempAlloc),
            [](IDecompressor* d) { ZORVA_DELETE(d, kMemTempAlloc); });
        size_t source = table.compressedLengths[i], produced = blob.size();
        EXPECT_TRUE(
            decompressor->Decompress(table.compressedBlob.data() + table.offsets[i], source, blob.data(), produced));
        uint32_t count = 0;
        std::memcpy(&count, blob.data(), 4);
        for (uint32_t e = 0; e < count; ++e)
        {
            uint32_t at[2];
            std::memcpy(at, blob.data() + 4 + 8 * e, 8);
            entries.emplace_back(blob.begin() + at[0], blob.begin() + at[0] + at[1]);
        }
    }
    return entries;
}

// Programs read by the engine's reader are its allocations.
struct ReadProgramDelete
{
    void operator()(SerializedSubProgram* program) const { ZORVA_DELETE(program, kMemShader); }
};
typedef std::unique_ptr<SerializedSubProgram, ReadProgramDelete> ReadProgram;

class MetalShaderBuildTest : public EngineTest
{
protected:
    void TearDown() override
    {
        if (m_Built.shader != nullptr)
            DeleteObjectAndUnregister(m_Built.shader);
        EngineTest::TearDown();
    }
    SerializedSubProgram* Read(const std::vector<uint8_t>& entry, uint32_t& codeOffset)
    {
        return GpuProgramManager::CreateParametersFromBlob(entry.data(), entry.data() + entry.size(), codeOffset,
                                                           m_Built.shader->GetKeywordMaps());
    }
    TemporaryFolder m_Folder;
    BuiltShader m_Built;
};

TEST_F(MetalShaderBuildTest, EachVariantCarriesAVertexAndAFragmentProgramWithTheirRecordsOnMetal)
{
    m_Folder.WriteFile("common.glsl", "precision highp float;\n");
    m_Folder.WriteFile("common.metal", "#include <metal_stdlib>\nusing namespace metal;\n");
    m_Folder.WriteFile("tint.glsl", "void main() {}\n");
    m_Folder.WriteFile("tint.metal",
                       "struct In { float4 position [[attribute(0)]]; float2 uv [[attribute(4)]]; };\n"
                       "struct VertexValues { float4x4 zorva_MatrixVP; };\n"
                       "struct TintValues { float4 _Tint; float _Strength; };\n"
                       "vertex float4 vertexMain(In in [[stage_in]], constant VertexValues& v [[buffer(0)]])\n"
                       "{ return v.zorva_MatrixVP * in.position; }\n"
                       "fragment float4 fragmentMain(constant TintValues& t [[buffer(0)]]\n"
                       "#ifdef TEXTURED\n"
                       ", texture2d<float> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]]\n"
                       "#endif\n"
                       ") { return t._Tint; }\n");
    m_Folder.WriteFile("plain.glsl", "void main() {}\n");
    std::vector<ShaderPlatformTarget> targets = DefaultShaderPlatformTargets();
    targets.push_back(MetalShaderPlatformTarget());
    std::string error;
    ASSERT_TRUE(BuildShaderFromSource("shader Test\ncommon common.glsl\nsubshader\npass\nvariant tint.glsl\n"
                                      "variant tint.glsl TEXTURED\npass\nvariant plain.glsl\n",
                                      m_Folder.Path(), targets, m_Built, error))
        << error;
    // Two entries a variant on every platform; GLSL writes the same text for both stages.
    const std::vector<std::vector<uint8_t>> metal = PlatformEntries(m_Built.blobs, 14);
    const std::vector<std::vector<uint8_t>> gles3 = PlatformEntries(m_Built.blobs, 9);
    ASSERT_EQ(6u, metal.size());
    ASSERT_EQ(6u, gles3.size());
    EXPECT_EQ(gles3[2], gles3[3]);
    const SerializedPass& first = m_Built.shader->GetParsedForm()->m_SubShaders[0].m_Passes[0];
    ASSERT_EQ(2u, first.m_Programs[kProgramVertex].m_SubPrograms.size());
    EXPECT_EQ(2u, first.m_Programs[kProgramVertex].m_SubPrograms[1].m_BlobIndex);
    EXPECT_EQ(3u, first.m_Programs[kProgramFragment].m_SubPrograms[1].m_BlobIndex);

    uint32_t codeOffset = 0;
    ReadProgram vertex(Read(metal[2], codeOffset));
    ASSERT_NE(nullptr, vertex);
    EXPECT_EQ(23, vertex->m_GpuProgramType);
    EXPECT_EQ((1u << 0) | (1u << 4), vertex->m_Channels.m_SourceMap);
    ASSERT_EQ(1u, vertex->m_ConstantBuffers.size());
    EXPECT_STREQ("VertexValues", vertex->m_ConstantBuffers[0].m_Name.c_str());
    ASSERT_EQ(1u, vertex->m_ConstantBuffers[0].m_MatrixParams.size());
    EXPECT_STREQ("zorva_MatrixVP", vertex->m_ConstantBuffers[0].m_MatrixParams[0].m_Name.c_str());
    // The code is the Metal program blob: its magic, then the entry name, then the resolved text.
    const std::string code(vertex->m_Code.begin(), vertex->m_Code.end());
    uint32_t magic = 0;
    std::memcpy(&magic, code.data(), 4);
    EXPECT_EQ(0xF00DCAFEu, magic);
    EXPECT_EQ(std::string("vertexMain", 10), code.substr(36, 10));
    EXPECT_NE(std::string::npos, code.find("#define TEXTURED 1\n#include <metal_stdlib>"));
    EXPECT_EQ(std::string::npos, code.find("#ifdef"));

    ReadProgram untextured(Read(metal[1], codeOffset));
    ReadProgram textured(Read(metal[3], codeOffset));
    ASSERT_NE(nullptr, untextured);
    ASSERT_NE(nullptr, textured);
    EXPECT_EQ(24, textured->m_GpuProgramType);
    EXPECT_TRUE(untextured->m_TextureParams.empty());
    ASSERT_EQ(1u, textured->m_TextureParams.size());
    EXPECT_STREQ("_MainTex", textured->m_TextureParams[0].m_Name.c_str());
    EXPECT_EQ(0, textured->m_TextureParams[0].m_SamplerIndex);
    EXPECT_EQ(2, textured->m_TextureParams[0].m_Dim);
    ASSERT_EQ(1u, textured->m_ConstantBufferBindings.size());
    EXPECT_EQ(0, textured->m_ConstantBufferBindings[0].m_Index);
    ASSERT_EQ(1u, textured->m_ConstantBuffers.size());
    EXPECT_EQ(32, textured->m_ConstantBuffers[0].m_Size);
    ASSERT_EQ(2u, textured->m_ConstantBuffers[0].m_VectorParams.size());
    EXPECT_EQ(16, textured->m_ConstantBuffers[0].m_VectorParams[1].m_Index);

    // A variant without a Metal text fails on the device, naming its file.
    ReadProgram missing(Read(metal[4], codeOffset));
    ASSERT_NE(nullptr, missing);
    const std::string missingCode(missing->m_Code.begin(), missing->m_Code.end());
    EXPECT_NE(std::string::npos, missingCode.find("#error no Metal version of plain.glsl (plain.metal)"));
}

TEST_F(MetalShaderBuildTest, AMetalTextThatCannotBeReadFailsTheBuildAndGLSLOnlyBuildsStayAsTheyWere)
{
    m_Folder.WriteFile("bad.glsl", "void main() {}\n");
    m_Folder.WriteFile("bad.metal", "vertex float4 vertexMain(constant Nothing& n [[buffer(0)]]) { return 0; }\n");
    std::vector<ShaderPlatformTarget> targets = DefaultShaderPlatformTargets();
    const std::string source = "shader Bad\nsubshader\npass\nvariant bad.glsl\n";
    std::string error;
    ASSERT_TRUE(BuildShaderFromSource(source, m_Folder.Path(), targets, m_Built, error)) << error;
    EXPECT_TRUE(PlatformEntries(m_Built.blobs, 14).empty());
    EXPECT_EQ(1u, PlatformEntries(m_Built.blobs, 9).size());
    DeleteObjectAndUnregister(m_Built.shader);
    m_Built = BuiltShader();
    targets.push_back(MetalShaderPlatformTarget());
    EXPECT_FALSE(BuildShaderFromSource(source, m_Folder.Path(), targets, m_Built, error));
    EXPECT_EQ("line 4: bad.metal: constant buffer structure Nothing is not declared", error);
    m_Built = BuiltShader();
}
} // namespace
