// Metal sub-programs of the shader writer: the records read from a Metal text (constant buffers laid out as Metal
// lays them out, textures with their samplers, vertex inputs as channels), the conditionals resolved per
// variant, and a built shader's Metal platform read back through the engine's blob reader.

#include "Metal/MTLLibrary.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GpuPrograms/GpuProgramManager.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/DataWriters/ComputeShaderAssetWriter.h"
#include "Tools/DataWriters/MetalProgramSource.h"
#include "Tools/DataWriters/ShaderAssetWriter.h"
#include "Tools/build-player-data/BuiltinComputeShadersSource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
// Feeds small Metal texts through the data writers and checks what comes out at each stage.
// Reflection and conditional resolving are tested first on bare strings. The shader and compute
// fixtures then write sources into a temporary folder, build engine objects from them and read the
// result back, through the engine's blob reader for shaders and from the kernel records for
// compute. The last tests take the compute texts under content/player/shaders and also parse them
// with the Metal layer's own parser, so that the recorded bindings and sizes agree with what that
// layer sees.
constexpr const char* kHeader = "#include <metal_stdlib>\nusing namespace metal;\n";

// Flattens the records into one line, so that a case is checked with a single string compare that
// covers order as well as content. A value reads name:offset, then m or v for matrix or vector,
// rows x columns, an array size if there is one, and t with the type number: _UV:88v1x2t0 is a
// vector of two columns at byte 88 with type 0.
std::string Describe(const ShaderVariantRecords& records)
{
    // The map is a bit mask of the attributes used, printed in decimal: attributes 0, 3 and 4 give
    // 1 + 8 + 16 = 25.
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
        // A structure prints its offset in the buffer, its element size in braces and its element
        // count in brackets. Member offsets count from the start of an element, not of the buffer.
        for (const ShaderStructRecord& record : buffer.structs)
        {
            text += " " + record.name + ":" + std::to_string(record.offset) + "{" + std::to_string(record.size) + "}[" +
                    std::to_string(record.arraySize) + "]";
            for (const ShaderValueRecord& member : record.members)
                text += " ." + member.name + ":" + std::to_string(member.offset);
        }
    }
    // A texture without a sampler of its own carries -1 and prints as s-1. In the cases below a 2D
    // texture gives d2, a cube d4 and a 2D array d5.
    for (const ShaderTextureRecord& texture : records.textures)
        text += " | tex " + texture.name + "@" + std::to_string(texture.index) + " s" +
                std::to_string(texture.sampler) + " d" + std::to_string(texture.dimension);
    // The letter at the end tells written storage buffers from those that are only read, which the
    // kernel cases check through const.
    for (const ShaderStorageBufferRecord& buffer : records.buffers)
        text += " | buf " + buffer.name + "@" + std::to_string(buffer.index) + (buffer.writable ? " w" : " r");
    return text;
}

// One row of the reflection table. The expected text holds either a whole Describe line or a whole
// error message, and the loop decides which by whether the reflection succeeded.
struct ReflectCase
{
    const char* what;
    const char* text;
    bool vertex;
    const char* expected; // the records, or the start of the error after "error: "
};

// Accepted texts and refused ones share one table, so a rule and the message for breaking it stand
// side by side.
TEST(MetalProgramSourceTest, EntryRecordsFollowMetalLayoutAndNameTheirBindings)
{
    // First case: the matrix fills 0 to 64, the three-vector takes 64 to 80, the float ends at 84,
    // the two-vector moves up to 88 and the half4 takes 96 to 104, which rounds up to 112. Second
    // case: an element needs 64 + 16 + 8 = 88 bytes, rounded to 96, and 128 of them make 12288.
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
        // Declared inside the loop, so that no record or message of an earlier case is left over
        // for the next one.
        ShaderVariantRecords records;
        std::string error;
        // The stage is passed along with the entry name because the rules differ by stage: the
        // fragment case with its constant buffer at index 2 is accepted, while the vertex case
        // with its buffer at index 1 is refused, as index 0 is left empty.
        const bool ok =
            ReflectMetalEntry(std::string(kHeader) + test.text, test.vertex ? kMetalVertexEntry : kMetalFragmentEntry,
                              test.vertex, records, error);
        // The prefix is added to the expected text only when the reflection failed. An unexpected
        // failure therefore shows its message against the records that were wanted, and an
        // unexpected success shows its records against the message.
        EXPECT_EQ(ok ? Describe(records) : "error: " + error, std::string(ok ? "" : "error: ") + test.expected)
            << test.what;
    }
}

// Kernels share the layout rules of the other stages but bind differently: the address space
// decides the kind of record, and const may stand before or after device. In the first case the
// int ends at 4, the three-vector moves up to 16, the matrix starts at 32 and the buffer ends at
// 96.
TEST(MetalProgramSourceTest, KernelRecordsSplitDeviceBuffersFromConstantOnes)
{
    // Metal's buffer argument table has the indices 0 to 30, so 31 is the first one refused. The
    // last case has the right name on the wrong kind of function, which must not count as a match.
    const struct
    {
        const char* what;
        const char* text;
        const char* expected; // the records, or the start of the error after "error: "
    } cases[] = {
        {"device memory is a storage buffer, written unless const; constant memory is a constant buffer",
         "struct P { int count; float3 origin; float4x4 m; };\n"
         "kernel void computeMain(device const float4x4* inMatrices [[buffer(0)]],\n"
         "  const device uint* inSkin [[buffer(2)]], device uint* outVertices [[buffer(3)]],\n"
         "  constant P& p [[buffer(4)]], uint3 id [[thread_position_in_grid]]) {}\n",
         "map 0 | P@4 96 count:0v1x1t1 origin:16v1x3t0 m:32m4x4t0 | buf inMatrices@0 r | buf inSkin@2 r | "
         "buf outVertices@3 w"},
        {"kernel buffers may leave gaps: no vertex streams follow them",
         "kernel void computeMain(device float* data [[buffer(5)]], texture2d<float> _Source [[texture(1)]]) {}\n",
         "map 0 | tex _Source@1 s-1 d2 | buf data@5 w"},
        {"a storage buffer past the argument table", "kernel void computeMain(device uint* far [[buffer(31)]]) {}\n",
         "far: buffer index 31 past the argument table"},
        {"a vertex function of the kernel's name is not the kernel",
         "vertex float4 computeMain(uint v [[vertex_id]]) { return 0; }\n", "no kernel function computeMain"},
    };
    for (const auto& test : cases)
    {
        ShaderVariantRecords records;
        std::string error;
        // Takes no entry name and no stage, as a kernel text has a single fixed entry,
        // computeMain.
        const bool ok = ReflectMetalKernel(std::string(kHeader) + test.text, records, error);
        EXPECT_EQ(ok ? Describe(records) : "error: " + error, std::string(ok ? "" : "error: ") + test.expected)
            << test.what;
    }
    // The compute blob is the text closed by the threadgroup size.
    const uint32_t threads[3] = {64, 2, 1};
    // The text is 29 bytes and the size three 32-bit words, so the blob has 41 bytes. The exact
    // size check shows that neither a terminator nor padding stands between them, which matters to
    // readers that cut 12 bytes off the end to get the text back.
    const std::string blob = WriteMetalComputeBlob("kernel void computeMain() {}\n", threads);
    ASSERT_EQ(std::strlen("kernel void computeMain() {}\n") + 12, blob.size());
    uint32_t tail[3];
    // Copied rather than read in place, as the tail starts wherever the text ends, here at byte
    // 29, which is not aligned for a 32-bit read.
    std::memcpy(tail, blob.data() + blob.size() - 12, 12);
    EXPECT_EQ(64u, tail[0]);
    EXPECT_EQ(2u, tail[1]);
    EXPECT_EQ(1u, tail[2]);
}

// The resolver drops the conditional lines and the branches not taken, and keeps the other lines
// as they are, #include and #define among them.
TEST(MetalProgramSourceTest, ConditionalsAreResolvedForTheVariantsKeywords)
{
    // AB is defined by the text itself, so the second block tests that a #define in a taken branch
    // counts for later conditionals. The last block puts an unreadable #if inside #if 0: it must
    // be skipped without being evaluated, yet still be counted so that its #endif closes the right
    // level.
    const std::string text = "#include <metal_stdlib>\n"
                             "#if defined(A) || defined(B)\n#define AB\n#endif\n"
                             "#ifdef AB\nab\n#elif defined(C)\nc\n#else\nnone\n#endif\n"
                             "#ifndef A\nnot-a\n#if !defined(B) && 1\nneither\n#endif\n#endif\n"
                             "#if 0\n#if broken(\n#endif\n#endif\n";
    // With A the first block defines AB, so ab is chosen and the #ifndef A block goes. With B the
    // text takes ab too, but keeps not-a and loses neither. With C nothing defines AB, and the
    // #elif branch gives c.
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
        // Asserted rather than expected, as the resolved text means nothing to compare after a
        // failure.
        ASSERT_TRUE(ResolveMetalConditionals(text, test.keywords, resolved, error)) << error;
        EXPECT_EQ(test.expected, resolved) << test.keywords.size();
    }
    std::string resolved, error;
    // A conditional left open is noticed at the end of the text and reported without a line. The
    // two errors after it belong to one line and name it, counting from 1.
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
    // Stays empty when the table does not list the platform, which is how a test can show that a
    // build wrote nothing for Metal.
    std::vector<std::vector<uint8_t>> entries;
    // The table keeps parallel arrays: index i gives a platform's number, the place of its piece
    // in the shared compressed data, and its lengths before and after decompression.
    for (size_t i = 0; i < table.platforms.size(); ++i)
    {
        if (table.platforms[i] != platform)
            continue;
        std::vector<uint8_t> blob(table.decompressedLengths[i]);
        // The decompressor comes from the engine's allocator, so the default delete would not
        // match. The deleter gives it back under the label it was created with.
        std::unique_ptr<IDecompressor, void (*)(IDecompressor*)> decompressor(
            CreateDecompressor(kCompressionKindLz4, kMemTempAlloc),
            [](IDecompressor* d) { ZORVA_DELETE(d, kMemTempAlloc); });
        size_t source = table.compressedLengths[i], produced = blob.size();
        EXPECT_TRUE(
            decompressor->Decompress(table.compressedBlob.data() + table.offsets[i], source, blob.data(), produced));
        // A decompressed blob opens with a 32-bit entry count, followed by one pair of 32-bit
        // words for each entry. With six entries this table takes 4 + 6 * 8 = 52 bytes.
        uint32_t count = 0;
        std::memcpy(&count, blob.data(), 4);
        for (uint32_t e = 0; e < count; ++e)
        {
            uint32_t at[2];
            // The first word of the pair is the entry's offset from the start of the blob, not
            // from the end of the table, and the second is its length in bytes.
            std::memcpy(at, blob.data() + 4 + 8 * e, 8);
            entries.emplace_back(blob.begin() + at[0], blob.begin() + at[0] + at[1]);
        }
    }
    return entries;
}

// Programs read by the engine's reader are its allocations.
struct ReadProgramDelete
{
    // The label must be the one the reader allocates programs under. A unique_ptr does not call
    // its deleter on null, so a program that could not be read can be held and then reported by
    // the test's null check.
    void operator()(SerializedSubProgram* program) const { ZORVA_DELETE(program, kMemShader); }
};
typedef std::unique_ptr<SerializedSubProgram, ReadProgramDelete> ReadProgram;

// Holds the one shader a test has built at a time, with the folder its sources lie in. A test that
// builds again has to delete the earlier shader itself and reset m_Built, as the teardown knows
// the last one alone.
class MetalShaderBuildTest : public EngineTest
{
protected:
    // The shader is deleted before the base class takes down what it set up. It is null when a
    // build failed or the test has reset m_Built, and then there is nothing to delete.
    void TearDown() override
    {
        if (m_Built.shader != nullptr)
            DeleteObjectAndUnregister(m_Built.shader);
        EngineTest::TearDown();
    }
    // Reads one entry as the engine does, with the keyword maps of the built shader, so it needs a
    // build that succeeded. The caller owns the program returned and wraps it in a ReadProgram.
    SerializedSubProgram* Read(const std::vector<uint8_t>& entry, uint32_t& codeOffset)
    {
        return GpuProgramManager::CreateParametersFromBlob(entry.data(), entry.data() + entry.size(), codeOffset,
                                                           m_Built.shader->GetKeywordMaps());
    }
    TemporaryFolder m_Folder;
    BuiltShader m_Built;
};

// Three variants in two passes cover the three situations: a plain Metal text, the same text with
// a keyword, and a variant whose GLSL has no Metal file beside it.
TEST_F(MetalShaderBuildTest, EachVariantCarriesAVertexAndAFragmentProgramWithTheirRecordsOnMetal)
{
    m_Folder.WriteFile("common.glsl", "precision highp float;\n");
    m_Folder.WriteFile("common.metal", "#include <metal_stdlib>\nusing namespace metal;\n");
    m_Folder.WriteFile("tint.glsl", "void main() {}\n");
    // The conditional stands inside the argument list of fragmentMain, so the keyword changes the
    // records of the fragment program and not just its code. Reflection therefore has to run on
    // the text as resolved for each variant.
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
    // No plain.metal is written: the build has to succeed all the same, and the end of the test
    // looks at what the variant got instead.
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
    // Variant v has its vertex program at entry 2v and its fragment program at 2v + 1, counted
    // through both passes. Entries 2 and 3 are thus the TEXTURED variant of the first pass, and 4
    // is the vertex program of plain.
    ASSERT_EQ(6u, metal.size());
    ASSERT_EQ(6u, gles3.size());
    EXPECT_EQ(gles3[2], gles3[3]);
    // The parsed form must point at the same entries: the second vertex program of the first pass
    // names entry 2 and its fragment program entry 3. A mismatch would make the device load
    // another stage's or variant's code.
    const SerializedPass& first = m_Built.shader->GetParsedForm()->m_SubShaders[0].m_Passes[0];
    ASSERT_EQ(2u, first.m_Programs[kProgramVertex].m_SubPrograms.size());
    EXPECT_EQ(2u, first.m_Programs[kProgramVertex].m_SubPrograms[1].m_BlobIndex);
    EXPECT_EQ(3u, first.m_Programs[kProgramFragment].m_SubPrograms[1].m_BlobIndex);

    uint32_t codeOffset = 0;
    ReadProgram vertex(Read(metal[2], codeOffset));
    ASSERT_NE(nullptr, vertex);
    EXPECT_EQ(23, vertex->m_GpuProgramType);
    // Bits 0 and 4 are the attributes that In declares; no bit is set for the ones it skips.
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
    // The entry name starts at byte 36 of the program blob. The length is passed to both sides, so
    // the compare covers just the ten letters of the name and nothing that follows them.
    EXPECT_EQ(std::string("vertexMain", 10), code.substr(36, 10));
    // The keyword is defined ahead of the common text, so that the common file sees it as well.
    // The vertex program carries the define too, though the keyword changes nothing in vertexMain.
    EXPECT_NE(std::string::npos, code.find("#define TEXTURED 1\n#include <metal_stdlib>"));
    EXPECT_EQ(std::string::npos, code.find("#ifdef"));

    // The fragment programs of the first two variants, built from one file: the first must list no
    // texture and the second exactly one, with the sampler named after it.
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
    // A float4 and a float need 20 bytes, which round up to 32 because the structure aligns to 16.
    EXPECT_EQ(32, textured->m_ConstantBuffers[0].m_Size);
    ASSERT_EQ(2u, textured->m_ConstantBuffers[0].m_VectorParams.size());
    // For a value, m_Index is its byte offset in the constant buffer: _Strength follows the 16
    // bytes of _Tint.
    EXPECT_EQ(16, textured->m_ConstantBuffers[0].m_VectorParams[1].m_Index);

    // A variant without a Metal text fails on the device, naming its file.
    ReadProgram missing(Read(metal[4], codeOffset));
    ASSERT_NE(nullptr, missing);
    const std::string missingCode(missing->m_Code.begin(), missing->m_Code.end());
    EXPECT_NE(std::string::npos, missingCode.find("#error no Metal version of plain.glsl (plain.metal)"));
}

// One source is built three times: for the default targets, then with Metal added, then with
// another faulty Metal text. The line in the messages is that of the variant in the shader
// description, the fourth here, not a line of the Metal file.
TEST_F(MetalShaderBuildTest, AMetalTextThatCannotBeReadFailsTheBuildAndGLSLOnlyBuildsStayAsTheyWere)
{
    m_Folder.WriteFile("bad.glsl", "void main() {}\n");
    m_Folder.WriteFile("bad.metal", "vertex float4 vertexMain(constant Nothing& n [[buffer(0)]]) { return 0; }\n");
    std::vector<ShaderPlatformTarget> targets = DefaultShaderPlatformTargets();
    const std::string source = "shader Bad\nsubshader\npass\nvariant bad.glsl\n";
    std::string error;
    // The Metal text is already the unreadable one, yet this build succeeds, since without the
    // Metal target the file plays no part.
    ASSERT_TRUE(BuildShaderFromSource(source, m_Folder.Path(), targets, m_Built, error)) << error;
    EXPECT_TRUE(PlatformEntries(m_Built.blobs, 14).empty());
    // One entry for the variant here, against two for each variant once Metal is among the
    // targets: GLSL entries are doubled only to keep step with Metal's separate stages.
    EXPECT_EQ(1u, PlatformEntries(m_Built.blobs, 9).size());
    // The next build reuses m_Built, so this shader has to be deleted now. The reset after it
    // keeps the teardown from deleting it a second time.
    DeleteObjectAndUnregister(m_Built.shader);
    m_Built = BuiltShader();
    targets.push_back(MetalShaderPlatformTarget());
    EXPECT_FALSE(BuildShaderFromSource(source, m_Folder.Path(), targets, m_Built, error));
    EXPECT_EQ("line 4: bad.metal: constant buffer structure Nothing is not declared", error);
    m_Built = BuiltShader();
    // The vertex streams follow the vertex stage's buffers: a storage buffer leaving a gap before them is refused.
    m_Folder.WriteFile("bad.metal", "struct V { float4x4 zorva_MatrixVP; };\n"
                                    "vertex float4 vertexMain(constant V& v [[buffer(0)]],\n"
                                    "  device const uint* data [[buffer(2)]]) { return 0; }\n"
                                    "fragment float4 fragmentMain() { return 0; }\n");
    // The constant buffer takes index 0 and the storage buffer index 2, which leaves 1 empty. The
    // message speaks of constant buffers, but the rule counts storage buffers as well.
    EXPECT_FALSE(BuildShaderFromSource(source, m_Folder.Path(), targets, m_Built, error));
    EXPECT_EQ("line 4: bad.metal: vertex constant buffers must take buffer indices from 0 without gaps", error);
    m_Built = BuiltShader();
}

TEST_F(MetalShaderBuildTest, StorageBuffersOfVertexAndFragmentTextsAreBoundByTheirNames)
{
    // A draw whose vertices come from buffers (no streams), as the visual effects' outputs read their particles.
    m_Folder.WriteFile("points.glsl", "void main() {}\n");
    // The vertex stage fills the indices 0, 1 and 2 without a gap, across both kinds of buffer.
    // The fragment stage starts at 3 with nothing before it, which is accepted because no vertex
    // streams follow its buffers.
    m_Folder.WriteFile("points.metal", "struct V { float4x4 zorva_MatrixVP; float nbMax; };\n"
                                       "vertex float4 vertexMain(uint id [[vertex_id]], constant V& v [[buffer(0)]],\n"
                                       "  device const uint* attributeBuffer [[buffer(1)]],\n"
                                       "  device const uint* indirectBuffer [[buffer(2)]]) { return 0; }\n"
                                       "fragment float4 fragmentMain(device float4* trail [[buffer(3)]])\n"
                                       "{ return trail[0]; }\n");
    std::vector<ShaderPlatformTarget> targets = DefaultShaderPlatformTargets();
    targets.push_back(MetalShaderPlatformTarget());
    std::string error;
    ASSERT_TRUE(BuildShaderFromSource("shader Points\nsubshader\npass\nvariant points.glsl\n", m_Folder.Path(), targets,
                                      m_Built, error))
        << error;
    const std::vector<std::vector<uint8_t>> metal = PlatformEntries(m_Built.blobs, 14);
    ASSERT_EQ(2u, metal.size());
    uint32_t codeOffset = 0;
    ReadProgram vertex(Read(metal[0], codeOffset));
    ReadProgram fragment(Read(metal[1], codeOffset));
    ASSERT_NE(nullptr, vertex);
    ASSERT_NE(nullptr, fragment);
    // Lists a program's storage buffers as name@index in the order they are stored, so one compare
    // checks names, indices and order, and also that the constant buffer V is not among them.
    auto buffers = [](const SerializedSubProgram& program)
    {
        std::string text;
        for (const SerializedSubProgram::BufferBinding& binding : program.m_BufferParams)
            text +=
                std::string(text.empty() ? "" : " ") + binding.m_Name.c_str() + "@" + std::to_string(binding.m_Index);
        return text;
    };
    EXPECT_EQ("attributeBuffer@1 indirectBuffer@2", buffers(*vertex));
    EXPECT_EQ("trail@3", buffers(*fragment));
    // The constant buffer keeps its own binding beside them.
    ASSERT_EQ(1u, vertex->m_ConstantBufferBindings.size());
    EXPECT_EQ(0, vertex->m_ConstantBufferBindings[0].m_Index);
}

// Compute records keep their names as ids of the engine's property names. Setting the index
// directly turns such an id back into text without looking a name up.
const char* NameOf(int32_t id)
{
    FastPropertyName name;
    name.index = id;
    return name.GetName();
}

// Keeps every shader made through Build until the teardown, so a test can build the same files
// with and without Metal and compare the two while both are alive.
class MetalComputeBuildTest : public EngineTest
{
protected:
    void TearDown() override
    {
        for (ComputeShader* shader : m_Shaders)
            DeleteObjectAndUnregister(shader);
        EngineTest::TearDown();
    }
    // Builds k.compute as it lies in the folder at that moment, so a test rewrites the files and
    // calls again for a new case. Returns null with the reason in error when the build fails; a
    // null is not kept for the teardown.
    ComputeShader* Build(bool withMetal, std::string& error)
    {
        ComputeShader* shader =
            BuildComputeShaderFromFile(m_Folder.Path("k.compute"), "k.compute", error, kInstanceIDNone, withMetal);
        if (shader != nullptr)
            m_Shaders.push_back(shader);
        return shader;
    }
    // Joins name@bindPoint in record order with single spaces. An empty list gives an empty
    // string, which is how a case says that a kernel binds nothing of a kind.
    static std::string Names(const dynamic_array<ComputeShaderResource>& resources)
    {
        std::string text;
        for (const ComputeShaderResource& resource : resources)
            text +=
                std::string(text.empty() ? "" : " ") + NameOf(resource.name) + "@" + std::to_string(resource.bindPoint);
        return text;
    }
    // Reads the threadgroup size from the last 12 bytes of the code as XxYxZ. Code too small to
    // hold one gives a word that matches no size, and the check comes first because the
    // subtraction below would otherwise wrap around.
    static std::string Tail(const ComputeShaderKernel& kernel)
    {
        if (kernel.code.size() < 12)
            return "short";
        uint32_t threads[3];
        std::memcpy(threads, kernel.code.data() + kernel.code.size() - 12, 12);
        return std::to_string(threads[0]) + "x" + std::to_string(threads[1]) + "x" + std::to_string(threads[2]);
    }
    TemporaryFolder m_Folder;
    std::vector<ComputeShader*> m_Shaders;
};

TEST_F(MetalComputeBuildTest, EachKernelGetsItsMetalProgramWithItsRecordsAndThreadgroupSize)
{
    // Wide is declared with the keyword WIDE, which picks the other layout line. Sizes left out
    // count as 1, so the kernels get 64x1x1 and 8x4x1.
    m_Folder.WriteFile("k.compute", "#pragma kernel Narrow\n#pragma kernel Wide WIDE\n"
                                    "#if defined(WIDE)\nlayout(local_size_x = 8, local_size_y = 4) in;\n"
                                    "#else\nlayout(local_size_x = 64) in;\n#endif\nvoid main() {}\n");
    // The same keyword decides what the Metal twin declares: Wide has a second constant buffer and
    // a texture that Narrow must not list.
    m_Folder.WriteFile("k.metal", "struct KernelValues { uint count; float scale; };\n"
                                  "struct WideValues { float4 area; };\n"
                                  "kernel void computeMain(device const uint* inData [[buffer(0)]],\n"
                                  "  device uint* outData [[buffer(1)]], constant KernelValues& v [[buffer(2)]]\n"
                                  "#ifdef WIDE\n"
                                  "  , constant WideValues& w [[buffer(3)]], texture2d<float> _Ramp [[texture(0)]]\n"
                                  "#endif\n"
                                  "  , uint3 id [[thread_position_in_grid]]) {}\n");
    std::string error;
    // Two builds of the same files, one for comparison. The Metal variant is added after the GLSL
    // one, so variant 0 can be compared byte for byte between them.
    ComputeShader* plain = Build(false, error);
    ComputeShader* shader = Build(true, error);
    ASSERT_NE(nullptr, plain) << error;
    ASSERT_NE(nullptr, shader) << error;
    // The GLSL variant stays as a build without Metal writes it; Metal adds a variant of its own.
    ASSERT_EQ(1u, plain->GetVariants().size());
    ASSERT_EQ(2u, shader->GetVariants().size());
    const ComputeShaderVariant& gles = shader->GetVariants()[0];
    ASSERT_EQ(2u, gles.kernels.size());
    EXPECT_EQ(plain->GetVariants()[0].targetRenderer, gles.targetRenderer);
    for (size_t k = 0; k < 2; ++k)
        EXPECT_TRUE(plain->GetVariants()[0].kernels[k].code == gles.kernels[k].code) << k;
    const ComputeShaderVariant& metal = shader->GetVariants()[1];
    EXPECT_EQ(int32_t(kGfxRendererMetal), metal.targetRenderer);
    ASSERT_EQ(2u, metal.kernels.size());

    const struct
    {
        const char* kernel;
        const char* threads;
        const char* cbs;
        const char* inBuffers;
        const char* outBuffers;
        const char* textures;
    } cases[] = {
        {"Narrow", "64x1x1", "KernelValues@2", "inData@0", "outData@1", ""},
        {"Wide", "8x4x1", "KernelValues@2 WideValues@3", "inData@0", "outData@1", "_Ramp@0"},
    };
    // Both the bytes at the end of the code and the kernel's own threadGroupSize are checked, as
    // the size is stored in two places that have to agree.
    for (size_t k = 0; k < 2; ++k)
    {
        const ComputeShaderKernel& kernel = metal.kernels[k];
        EXPECT_STREQ(cases[k].kernel, NameOf(kernel.name));
        EXPECT_EQ(cases[k].threads, Tail(kernel)) << cases[k].kernel;
        EXPECT_EQ(cases[k].threads, std::to_string(kernel.threadGroupSize[0]) + "x" +
                                        std::to_string(kernel.threadGroupSize[1]) + "x" +
                                        std::to_string(kernel.threadGroupSize[2]))
            << cases[k].kernel;
        EXPECT_EQ(cases[k].cbs, Names(kernel.cbs)) << cases[k].kernel;
        EXPECT_EQ(cases[k].inBuffers, Names(kernel.inBuffers)) << cases[k].kernel;
        EXPECT_EQ(cases[k].outBuffers, Names(kernel.outBuffers)) << cases[k].kernel;
        EXPECT_EQ(cases[k].textures, Names(kernel.textures)) << cases[k].kernel;
        // The text the device compiles: the kernel's conditionals resolved, then the threadgroup size.
        const std::string text(kernel.code.begin(), kernel.code.end() - 12);
        EXPECT_NE(std::string::npos, text.find("kernel void computeMain(")) << cases[k].kernel;
        EXPECT_EQ(std::string::npos, text.find("#ifdef")) << cases[k].kernel;
        // The second constant buffer must be in the text of Wide and absent from that of Narrow,
        // so a text resolved once and used for both kernels would fail here.
        EXPECT_EQ(k == 1, text.find("WideValues& w") != std::string::npos) << cases[k].kernel;
    }
    // Both kernels share one layout of a constant buffer they both bind.
    ASSERT_EQ(2u, metal.constantBuffers.size());
    EXPECT_STREQ("KernelValues", NameOf(metal.constantBuffers[0].name));
    // The uint takes bytes 0 to 4 and the float 4 to 8. Nothing in the structure aligns to more
    // than 4, so the size is not rounded up to 16.
    EXPECT_EQ(8, metal.constantBuffers[0].byteSize);
    ASSERT_EQ(2u, metal.constantBuffers[0].params.size());
    const ComputeShaderParam& scale = metal.constantBuffers[0].params[1];
    EXPECT_STREQ("scale", NameOf(scale.name));
    EXPECT_EQ(4, scale.offset);
    // Type 0 is the float and type 1 the unsigned integer checked next, the numbers the reflection
    // cases above print after t.
    EXPECT_EQ(0, scale.type);
    EXPECT_EQ(1, metal.constantBuffers[0].params[0].type);
    EXPECT_EQ(16, metal.constantBuffers[1].byteSize);
    ASSERT_EQ(1u, metal.constantBuffers[1].params.size());
    EXPECT_EQ(4, metal.constantBuffers[1].params[0].colCount);
}

// A twin that does not exist and one that cannot be read are treated differently: the first lets
// the build go on and puts an #error in the code, the second stops the build with a reason.
TEST_F(MetalComputeBuildTest, AMissingTwinFailsOnTheDeviceAndAnUnreadableOneFailsTheBuild)
{
    m_Folder.WriteFile("k.compute", "#pragma kernel Main\nlayout(local_size_x = 32) in;\nvoid main() {}\n");
    std::string error;
    ComputeShader* shader = Build(true, error);
    ASSERT_NE(nullptr, shader) << error;
    ASSERT_EQ(2u, shader->GetVariants().size());
    const ComputeShaderKernel& missing = shader->GetVariants()[1].kernels[0];
    EXPECT_EQ("32x1x1", Tail(missing));
    EXPECT_NE(std::string::npos,
              std::string(missing.code.begin(), missing.code.end()).find("#error no Metal version of "));

    // The first three rows fail in the Metal text and name k.metal. The last two have a usable
    // Metal text but a size of 0 or 4096 in the GLSL one, so they name k.compute: the Metal kernel
    // has no size of its own and takes it from there.
    const struct
    {
        const char* compute;
        const char* metal;
        const char* error; // the end of the reason
    } cases[] = {
        {"#pragma kernel Main\nlayout(local_size_x = 32) in;\n", "kernel void other() {}\n",
         "k.metal (Main): no kernel function computeMain"},
        {"#pragma kernel Main\nlayout(local_size_x = 32) in;\n",
         "kernel void computeMain(constant Missing& m [[buffer(0)]]) {}\n",
         "k.metal (Main): constant buffer structure Missing is not declared"},
        {"#pragma kernel Main\nlayout(local_size_x = 32) in;\n", "#ifdef A\nkernel void computeMain() {}\n",
         "k.metal (Main): #if without #endif"},
        {"#pragma kernel Main\nlayout(local_size_x = 0) in;\n", "kernel void computeMain() {}\n",
         "k.compute (Main): threadgroup size not read"},
        {"#pragma kernel Main\nlayout(local_size_x = 4096) in;\n", "kernel void computeMain() {}\n",
         "k.compute (Main): threadgroup size not read"},
    };
    for (const auto& test : cases)
    {
        m_Folder.WriteFile("k.compute", test.compute);
        m_Folder.WriteFile("k.metal", test.metal);
        // Cleared so that a message left by the previous case cannot pass for this one's.
        error.clear();
        EXPECT_EQ(nullptr, Build(true, error)) << test.error;
        const std::string expected = test.error;
        // Only the end of the message is compared, as the table leaves open what stands before it.
        // The length is checked first, since the position would wrap around for a message shorter
        // than the expected end.
        EXPECT_TRUE(error.size() >= expected.size() &&
                    error.compare(error.size() - expected.size(), std::string::npos, expected) == 0)
            << error;
        // Without Metal the twin is not read.
        EXPECT_NE(nullptr, Build(false, error)) << test.error;
    }
}

// The device's skinning and blend shapes bind their buffers and values by these names; on Metal each kernel
// compiles on the layer with a computeMain whose constant buffer is as large as the layout the shader keeps.
TEST_F(MetalComputeBuildTest, TheBuiltinKernelsOnMetalBindWhatTheDeviceSets)
{
    // The same kernels are built without and with Metal: the first list shows that a plain build
    // keeps a single variant, the second holds the Metal programs under test.
    std::vector<std::pair<int64_t, Object*>> plain, shaders;
    std::string error;
    const std::string folder = std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders";
    ASSERT_TRUE(MakeBuiltinComputeShaders(folder, plain, error)) << error;
    ASSERT_TRUE(MakeBuiltinComputeShaders(folder, shaders, error, true)) << error;
    ASSERT_EQ(2u, shaders.size());
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(1u, static_cast<ComputeShader*>(plain[i].second)->GetVariants().size()) << i;
    // Picks kernels by their place in the shader and checks the name found there, so a change in
    // the order of the kernels shows up as well. The last column is the constant buffer with its
    // values in layout order.
    const struct
    {
        size_t shader;
        size_t kernel;
        const char* name;
        const char* inBuffers;
        const char* outBuffers;
        const char* values;
    } cases[] = {
        {0, 0, "SkinVariable", "inMatrices@0 inVertices@1 inSkin@2", "outVertices@3",
         "SkinningParams@4: g_VertCount g_VertStride"},
        {0, 7, "Skin1NT", "inMatrices@0 inVertices@1 inSkin@2", "outVertices@3",
         "SkinningParams@4: g_VertCount g_VertStride"},
        {0, 13, "Skin4N", "inMatrices@0 inVertices@1 inSkin@2", "outVertices@3",
         "SkinningParams@4: g_VertCount g_VertStride"},
        {1, 0, "BlendShape", "inBlendShapeVertices@1", "inOutMeshVertices@0",
         "BlendShapeParams@2: g_FirstVert g_VertCount g_Weight g_VertStride g_VertWords"},
        {1, 2, "BlendShapeNT", "inBlendShapeVertices@1", "inOutMeshVertices@0",
         "BlendShapeParams@2: g_FirstVert g_VertCount g_Weight g_VertStride g_VertWords"},
    };
    for (const auto& test : cases)
    {
        ComputeShader* shader = static_cast<ComputeShader*>(shaders[test.shader].second);
        ASSERT_EQ(2u, shader->GetVariants().size()) << test.name;
        const ComputeShaderVariant& metal = shader->GetVariants()[1];
        ASSERT_LT(test.kernel, metal.kernels.size()) << test.name;
        const ComputeShaderKernel& kernel = metal.kernels[test.kernel];
        EXPECT_STREQ(test.name, NameOf(kernel.name));
        EXPECT_EQ("64x1x1", Tail(kernel)) << test.name;
        EXPECT_EQ(test.inBuffers, Names(kernel.inBuffers)) << test.name;
        EXPECT_EQ(test.outBuffers, Names(kernel.outBuffers)) << test.name;
        ASSERT_EQ(1u, kernel.cbs.size()) << test.name;
        ASSERT_EQ(1u, metal.constantBuffers.size()) << test.name;
        // The binding comes from the kernel and the value names from the layout the variant
        // shares, joined into one text so that a missing, renamed or reordered value is seen in
        // one compare.
        std::string values = Names(kernel.cbs) + ":";
        for (const ComputeShaderParam& param : metal.constantBuffers[0].params)
            values += std::string(" ") + NameOf(param.name);
        EXPECT_EQ(test.values, values) << test.name;

        std::vector<MTLFunctionDeclaration> functions;
        const std::string text(kernel.code.begin(), kernel.code.end() - 12);
        // The parser is the Metal layer's own, a second reading of the text independent of the
        // records the writer made. It gets the text without the 12 bytes of the size, which are
        // not source.
        ASSERT_TRUE(MTLParseLibrarySource(text, functions, error)) << test.name << ": " << error;
        const MTLFunctionDeclaration* entry = nullptr;
        for (const MTLFunctionDeclaration& function : functions)
            entry = function.name == kMetalComputeEntry ? &function : entry;
        ASSERT_NE(nullptr, entry) << test.name;
        EXPECT_EQ(MTLFunctionTypeKernel, entry->functionType) << test.name;
        // The constant buffer is taken as the buffer argument with a data size, and its index is
        // then checked against the recorded bind point.
        const MTLArgumentDeclaration* binding = nullptr;
        for (const MTLArgumentDeclaration& argument : entry->arguments)
            if (argument.kind == MTLArgumentDeclaration::kBuffer && argument.dataSize != 0)
                binding = &argument;
        ASSERT_NE(nullptr, binding) << test.name;
        EXPECT_EQ(NSUInteger(kernel.cbs[0].bindPoint), binding->index) << test.name;
        // The layout the shader keeps must span the whole structure the kernel declares; with a
        // smaller one the kernel's last values would lie beyond the bytes provided.
        EXPECT_EQ(NSUInteger(metal.constantBuffers[0].byteSize), binding->dataSize) << test.name;
    }
    // These shaders were not made through Build, so the fixture's list does not hold them and the
    // test destroys both sets itself.
    DestroyBuiltinComputeShaders(plain);
    DestroyBuiltinComputeShaders(shaders);
}
} // namespace

namespace
{
// The visual effects' kernels on Metal: the buffers the effects bind by name, and the word counts they set as
// "<buffer>Words" for kernels that cannot ask a buffer its length.
TEST_F(MetalComputeBuildTest, TheVisualEffectKernelsOnMetalBindWhatTheEffectsSet)
{
    // Kernels are given by name here, and a file appears once for each of its kernels checked. An
    // empty buffer column means that the kernel binds none of that kind, as the update kernel,
    // which reaches all three of its buffers as written ones.
    const struct
    {
        const char* file;
        const char* kernel;
        const char* threads;
        const char* inBuffers;
        const char* outBuffers;
    } cases[] = {
        {"VFXCopyBuffer.compute", "CSVFXCopyBuffer", "64x1x1", "srcBuffer@1", "dstBuffer@0"},
        {"VFXCopyBuffer.compute", "CSVFXInitDeadListBuffer", "64x1x1", "", "dstStructBuffer@0"},
        {"VFXCopyBuffer.compute", "CSVFXZeroInitBuffer", "64x1x1", "", "dstBuffer@0"},
        {"VFXIndirectArgs.compute", "CSVFXIndirectArgs", "64x1x1", "inputCpuBuffer@0 inputGpuBuffer@1",
         "outputIndirectArgs@2 outputAdditional@3"},
        {"VFXSort.compute", "BitonicSort128", "256x1x1", "inputSequence@0 deadElementCount@2", "sortedSequence@1"},
        {"VFXSort.compute", "BitonicPrePass", "256x1x1", "inputSequence@0 deadElementCount@2", "sortedSequence@1"},
        {"VFXSort.compute", "MergeFinalPass", "64x1x1", "inputSequence@0 deadElementCount@2", "sortedSequence@1"},
        // The counters are the first words of the buffers they count for, reached through their bindings.
        {"VFXSparksInit.compute", "CSVFXSparksInit", "64x1x1", "deadListCount@2", "attributeBuffer@0 deadList@1"},
        {"VFXSparksUpdate.compute", "CSVFXSparksUpdate", "64x1x1", "", "attributeBuffer@0 deadList@1 indirectBuffer@2"},
        {"VFXSparksCameraSort.compute", "CSVFXSparksCameraSort", "64x1x1",
         "attributeBuffer@0 indirectBuffer@1 deadListCount@2", "sortBufferA@3"},
    };
    const std::string folder = std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders/";
    for (const auto& test : cases)
    {
        std::string error;
        // Reads the file from the source tree rather than from the temporary folder, so it
        // bypasses Build and has to add the shader to the teardown's list itself.
        ComputeShader* shader = BuildComputeShaderFromFile(folder + test.file, test.file, error, kInstanceIDNone, true);
        ASSERT_NE(nullptr, shader) << test.file << ": " << error;
        m_Shaders.push_back(shader);
        ASSERT_EQ(2u, shader->GetVariants().size()) << test.file;
        const ComputeShaderVariant& metal = shader->GetVariants()[1];
        // Every GLSL kernel needs its Metal counterpart: the two variants must have equally many.
        ASSERT_EQ(shader->GetVariants()[0].kernels.size(), metal.kernels.size()) << test.file;
        const ComputeShaderKernel* kernel = nullptr;
        // Keeps the kernel whose name matches, or null when none does, which the check after the
        // loop reports with the name wanted.
        for (const ComputeShaderKernel& k : metal.kernels)
            kernel = std::strcmp(NameOf(k.name), test.kernel) == 0 ? &k : kernel;
        ASSERT_NE(nullptr, kernel) << test.kernel;
        EXPECT_EQ(test.threads, Tail(*kernel)) << test.kernel;
        EXPECT_EQ(test.inBuffers, Names(kernel->inBuffers)) << test.kernel;
        EXPECT_EQ(test.outBuffers, Names(kernel->outBuffers)) << test.kernel;
        ASSERT_EQ(1u, kernel->cbs.size()) << test.kernel;
        ASSERT_EQ(1u, metal.constantBuffers.size()) << test.kernel;
        // Each word count is named after a buffer a kernel of the shader binds.
        std::string bound;
        // Collects the buffers of all the shader's kernels, because they share one constant
        // buffer: a word count in it may belong to a buffer that another kernel binds. The spaces
        // around the lists leave each name with a space before it.
        for (const ComputeShaderKernel& k : metal.kernels)
            bound += " " + Names(k.inBuffers) + " " + Names(k.outBuffers) + " ";
        for (const ComputeShaderParam& param : metal.constantBuffers[0].params)
        {
            const std::string name = NameOf(param.name);
            // A value named just Words names no buffer and is passed over. A value dstBufferWords
            // would lose its last five letters and be looked up as dstBuffer between a space and
            // an @, so that a longer name ending the same way does not match.
            if (name.size() > 5 && name.compare(name.size() - 5, 5, "Words") == 0)
            {
                EXPECT_NE(std::string::npos, bound.find(" " + name.substr(0, name.size() - 5) + "@"))
                    << test.file << ": " << name;
            }
        }
        // Our Metal layer reads the text the device gets, and the constant buffer spans the values' layout.
        std::vector<MTLFunctionDeclaration> functions;
        const std::string text(kernel->code.begin(), kernel->code.end() - 12);
        ASSERT_TRUE(MTLParseLibrarySource(text, functions, error)) << test.kernel << ": " << error;
        const MTLFunctionDeclaration* entry = nullptr;
        for (const MTLFunctionDeclaration& function : functions)
            entry = function.name == kMetalComputeEntry ? &function : entry;
        ASSERT_NE(nullptr, entry) << test.kernel;
        // Found by the recorded bind point instead of by its data size, so a null here means that
        // the text has no buffer at the index the records give.
        const MTLArgumentDeclaration* constants = nullptr;
        for (const MTLArgumentDeclaration& argument : entry->arguments)
            if (argument.kind == MTLArgumentDeclaration::kBuffer &&
                NSInteger(argument.index) == kernel->cbs[0].bindPoint)
                constants = &argument;
        ASSERT_NE(nullptr, constants) << test.kernel;
        // Compares the two readings of the structure, the writer's layout and the parser's, so a
        // difference in alignment or rounding between them fails here.
        EXPECT_EQ(NSUInteger(metal.constantBuffers[0].byteSize), constants->dataSize) << test.kernel;
    }
}
} // namespace
