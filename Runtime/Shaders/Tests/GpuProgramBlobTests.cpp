/*
 * Builds program blobs word by word and checks what the reader makes of them. A blob runs in a
 * fixed order: header, keywords, code, channels, constant buffers, bindings. Nothing in it names
 * its sections, so one field read or skipped wrongly shifts everything after it. The version
 * decides which fields exist, and each version constant tested here is the last one without its
 * feature, which is why the tests use the constant and the constant plus one. A blob that ends
 * early gives no program at all.
 */
#include "Runtime/Shaders/GpuPrograms/GpuProgramManager.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/Tests/ProgramBlobBuilder.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The reader returns a raw pointer that the caller owns. This deleter frees it with the shader
// memory label, which a plain unique_ptr would not do.
struct DeleteBlobProgram
{
    void operator()(SerializedSubProgram* program) const { ZORVA_DELETE(program, kMemShader); }
};
typedef std::unique_ptr<SerializedSubProgram, DeleteBlobProgram> BlobProgram;

// The blob's tail after the code: no channels, constant buffers or bindings.
ProgramBlobBuilder& EmptyTail(ProgramBlobBuilder& blob)
{
    // The four words are the channel mask, the channel pair count, the constant buffer count and
    // the binding count.
    return blob.Word(0).Word(0).Word(0).Word(0);
}

class GpuProgramBlobTest : public testing::Test
{
protected:
    // Reads the whole blob and takes ownership of the result, which is null on failure. The offset
    // starts as 0xFFFFFFFF so that a reader that never sets it cannot pass for one that reported a
    // real position.
    BlobProgram Read(const ProgramBlobBuilder& blob, uint32_t* codeOffset = nullptr)
    {
        uint32_t offset = 0xFFFFFFFFu;
        BlobProgram program(GpuProgramManager::CreateParametersFromBlob(blob.Begin(), blob.End(), offset, m_Space));
        if (codeOffset != nullptr)
            *codeOffset = offset;
        return program;
    }

    // Shared by all reads within one test, so local keywords from an earlier blob are still known
    // to the space when a later one is read.
    ShaderKeywordSpace m_Space{GetShaderGlobalKeywordMap()};
};

TEST_F(GpuProgramBlobTest, OldestVersionWithZeroCountsGivesTypeAndCodeOnly)
{
    ProgramBlobBuilder blob;
    blob.Header(kProgramBlobVersionOldest, 24).Word(0).Word(5).Bytes("\x01\x02\x03\x04\x05", 5);
    EmptyTail(blob);
    uint32_t codeOffset = 0;
    BlobProgram program = Read(blob, &codeOffset);
    ASSERT_NE(nullptr, program);
    EXPECT_EQ(24, program->m_GpuProgramType);
    // The offset counts from the start of the blob to the first code byte. The keyword count and
    // code length take 8 bytes, so the header accounts for the other 24.
    EXPECT_EQ(32u, codeOffset);
    ASSERT_EQ(5u, program->m_Code.size());
    EXPECT_EQ(0, memcmp(program->m_Code.data(), "\x01\x02\x03\x04\x05", 5));
    EXPECT_TRUE(program->m_KeywordSet.IsEmpty());
    EXPECT_TRUE(program->m_VectorParams.empty() && program->m_MatrixParams.empty() &&
                program->m_TextureParams.empty() && program->m_ConstantBuffers.empty() &&
                program->m_Channels.m_Channels.empty() && program->m_Samplers.empty());
    EXPECT_EQ(0u, program->m_Channels.m_SourceMap);
    // The type can also be had from the first two words alone, without building a program.
    EXPECT_EQ(24u, GetProgramBlobType(blob.Begin(), blob.End()));
}

TEST_F(GpuProgramBlobTest, ProgramTypeNeedsTwoWordsOfAKnownVersion)
{
    ProgramBlobBuilder old, shortBlob, current;
    old.Word(kProgramBlobVersionOldest - 1).Word(24);
    shortBlob.Word(kProgramBlobVersionOldest);
    current.Word(kProgramBlobVersionLocalKeywords + 1).Word(5);
    // Zero is the answer for failure: first for a version below the oldest, then for a blob that
    // has a version but no type word.
    EXPECT_EQ(0u, GetProgramBlobType(old.Begin(), old.End()));
    EXPECT_EQ(0u, GetProgramBlobType(shortBlob.Begin(), shortBlob.End()));
    EXPECT_EQ(5u, GetProgramBlobType(current.Begin(), current.End()));
    EXPECT_EQ(nullptr, Read(old));
}

TEST_F(GpuProgramBlobTest, LocalKeywordsAreReadOnlyAfterTheirVersion)
{
    const uint32_t versions[] = {kProgramBlobVersionLocalKeywords + 1, kProgramBlobVersionLocalKeywords};
    for (uint32_t version : versions)
    {
        ProgramBlobBuilder blob;
        // Both passes write the same words, with a local keyword list after the global one,
        // whatever the version says. Only the reader's view of them differs.
        blob.Header(version, 5).Strings({"SPOT", "BLOB_GLOBAL_KW"}).Strings({"BL"});
        blob.Word(0); // no code
        EmptyTail(blob);
        BlobProgram program = Read(blob);
        ASSERT_NE(nullptr, program) << version;
        EXPECT_TRUE(program->m_KeywordSet.IsEnabled(kKeywordSpot));
        EXPECT_TRUE(program->m_KeywordSet.IsEnabled(GetShaderGlobalKeywordMap()->Find("BLOB_GLOBAL_KW")));
        if (version > kProgramBlobVersionLocalKeywords)
        {
            // Local keywords are numbered from 256, after the global ones, so the first local name
            // gets exactly 256.
            EXPECT_TRUE(program->m_KeywordSet.IsEnabled(256));
            EXPECT_STREQ("BL", m_Space.GetLocalMap().GetName(256));
            EXPECT_TRUE(program->m_Code.empty());
        }
        else
        {
            // The local count (1) is taken as the code length: the code is the string's length byte.
            EXPECT_FALSE(program->m_KeywordSet.IsEnabled(256));
            ASSERT_EQ(1u, program->m_Code.size());
            EXPECT_EQ(2, program->m_Code[0]);
            // The one code byte is padded to a full word, so the next word read is the string's
            // text, B, L and two zeros, taken as the channel mask 0x4C42. The zeros that follow
            // read as empty counts, and the words left over are ignored.
            EXPECT_EQ(uint32_t('B' | 'L' << 8), program->m_Channels.m_SourceMap);
        }
    }
}

TEST_F(GpuProgramBlobTest, ParametersGoToTheirBuffersStructsAndLooseLists)
{
    ProgramBlobBuilder blob;
    // No keywords, code or channels.
    blob.Header(kProgramBlobVersionStructs + 1, 5).Word(0).Word(0).Word(0).Word(0);
    blob.Word(3);
    // The first record holds the loose parameters.
    blob.String("$Globals").Word(64).Word(2);
    // After the name come the type, two dimension counts, the matrix flag, the array size and the
    // index. The flag decides whether the parameter joins the vector or the matrix list.
    blob.Parameter("_Color", 0, 1, 4, false, 0, 16).Parameter("_Matrix", 0, 4, 4, true, 2, 32);
    // At this version each buffer record ends with a struct count, so it has to be written even
    // when it is zero.
    blob.Word(0);
    blob.String("FirstBuffer").Word(80).Word(1).Parameter("_Tint", 3, 1, 3, false, 0, 0).Word(0);
    // The part before the dot matches a buffer already read, so the record order matters here:
    // FirstBuffer has to come before this one.
    blob.String("SecondBuffer").Word(96).Word(1).Parameter("FirstBuffer._Moved", 0, 1, 2, false, 0, 48);
    // One struct: its name, then index 16, array size 4, struct size 32 and two members, which are
    // written like ordinary parameters.
    blob.Word(1).String("Light").Word(16).Word(4).Word(32).Word(2);
    blob.Parameter("color", 0, 1, 4, false, 0, 0).Parameter("toWorld", 0, 4, 4, true, 0, 16);
    blob.Word(0); // bindings
    BlobProgram program = Read(blob);
    ASSERT_NE(nullptr, program);

    ASSERT_EQ(1u, program->m_VectorParams.size());
    const SerializedSubProgram::VectorParameter& color = program->m_VectorParams[0];
    EXPECT_STREQ("_Color", color.m_Name.c_str());
    // Reading keeps only the text of the name; no id has been filled in yet.
    EXPECT_EQ(-1, color.m_NameIndex);
    EXPECT_EQ(16, color.m_Index);
    EXPECT_EQ(4, color.m_Dim);
    ASSERT_EQ(1u, program->m_MatrixParams.size());
    EXPECT_EQ(2, program->m_MatrixParams[0].m_ArraySize);
    EXPECT_EQ(4, program->m_MatrixParams[0].m_RowCount);

    // Three records give two buffers, because the first one only feeds the loose lists.
    ASSERT_EQ(2u, program->m_ConstantBuffers.size());
    const SerializedSubProgram::ConstantBuffer& first = program->m_ConstantBuffers[0];
    EXPECT_STREQ("FirstBuffer", first.m_Name.c_str());
    EXPECT_EQ(80, first.m_Size);
    ASSERT_EQ(2u, first.m_VectorParams.size());
    EXPECT_STREQ("_Tint", first.m_VectorParams[0].m_Name.c_str());
    EXPECT_EQ(3, first.m_VectorParams[0].m_Type);
    // Named after an existing buffer: moved there under the member name.
    EXPECT_STREQ("_Moved", first.m_VectorParams[1].m_Name.c_str());
    EXPECT_EQ(48, first.m_VectorParams[1].m_Index);

    const SerializedSubProgram::ConstantBuffer& second = program->m_ConstantBuffers[1];
    // SecondBuffer's own vector list below holds just the struct member, which shows that _Moved
    // was moved and not copied.
    ASSERT_EQ(1u, second.m_StructParams.size());
    EXPECT_STREQ("Light", second.m_StructParams[0].m_Name.c_str());
    EXPECT_EQ(16, second.m_StructParams[0].m_Index);
    EXPECT_EQ(4, second.m_StructParams[0].m_ArraySize);
    EXPECT_EQ(32, second.m_StructParams[0].m_StructSize);
    // Struct members join the current buffer's lists under "struct.member".
    ASSERT_EQ(1u, second.m_VectorParams.size());
    EXPECT_STREQ("Light.color", second.m_VectorParams[0].m_Name.c_str());
    ASSERT_EQ(1u, second.m_MatrixParams.size());
    EXPECT_STREQ("Light.toWorld", second.m_MatrixParams[0].m_Name.c_str());
}

TEST_F(GpuProgramBlobTest, SingleConstantBufferRecordGivesLooseParametersOnly)
{
    ProgramBlobBuilder blob;
    // The oldest version has no struct counts, so the binding count follows directly after the
    // record's only parameter.
    blob.Header(kProgramBlobVersionOldest, 5).Word(0).Word(0).Word(0).Word(0);
    blob.Word(1).String("$Globals").Word(32).Word(1).Parameter("_Value", 0, 1, 1, false, 0, 4);
    blob.Word(0);
    BlobProgram program = Read(blob);
    ASSERT_NE(nullptr, program);
    EXPECT_TRUE(program->m_ConstantBuffers.empty());
    ASSERT_EQ(1u, program->m_VectorParams.size());
    EXPECT_EQ(1, program->m_VectorParams[0].m_Dim);
}

// Each binding is a name, a kind, an index and one more word, and from a certain version textures
// have a flags word as well. What that extra word and the flags mean for a texture changes twice.
TEST_F(GpuProgramBlobTest, TextureBindingsByVersion)
{
    struct Case
    {
        uint32_t version;
        uint32_t b;
        uint32_t flags;
        int32_t dimension;
        bool multisampled;
        int32_t samplerIndex;
    };
    // Up to the samplers version the low byte of b is the dimension: 0x304 gives 4 and 0x203 gives
    // 3, with the sampler index left at 0. After it, b is the sampler index and flags holds both
    // other values: 5 is multisampled with dimension 5 >> 1 = 2, and 8 is not multisampled with
    // dimension 8 >> 1 = 4.
    const Case cases[] = {
        {kProgramBlobVersionTextureFlags, 0x304, 0, 4, false, 0},
        {kProgramBlobVersionTextureFlags + 1, 0x203, 7, 3, true, 0},
        {kProgramBlobVersionTextureSamplers, 0x203, 0, 3, false, 0},
        {kProgramBlobVersionTextureSamplers + 1, 6, 5, 2, true, 6},
        {kProgramBlobVersionTextureSamplers + 1, 6, 8, 4, false, 6},
    };
    for (const Case& c : cases)
    {
        ProgramBlobBuilder blob;
        // No keywords, code, channels or constant buffers.
        blob.Header(c.version, 5).Word(0).Word(0).Word(0).Word(0).Word(0);
        blob.Word(2).String("_MainTex").Word(0).Word(3).Word(c.b);
        // Written only where the reader expects it. A surplus word here would be taken as the
        // start of the sampler's name.
        if (c.version > kProgramBlobVersionTextureFlags)
            blob.Word(c.flags);
        // The sampler follows the texture on purpose: it reads correctly only if the texture took
        // exactly its own words. Kind 4 stores 9 as the bind point and 0x1234 as the sampler.
        blob.String("_Sampler").Word(4).Word(9).Word(0x1234);
        BlobProgram program = Read(blob);
        ASSERT_NE(nullptr, program) << c.version;
        ASSERT_EQ(1u, program->m_TextureParams.size());
        const SerializedSubProgram::TextureParameter& texture = program->m_TextureParams[0];
        EXPECT_STREQ("_MainTex", texture.m_Name.c_str());
        EXPECT_EQ(3, texture.m_Index);
        EXPECT_EQ(c.dimension, texture.m_Dim) << c.version;
        EXPECT_EQ(c.multisampled, texture.m_MultiSampled) << c.version;
        EXPECT_EQ(c.samplerIndex, texture.m_SamplerIndex) << c.version;
        ASSERT_EQ(1u, program->m_Samplers.size());
        EXPECT_EQ(0x1234u, program->m_Samplers[0].sampler);
        EXPECT_EQ(9, program->m_Samplers[0].bindPoint);
    }
}

TEST_F(GpuProgramBlobTest, BindingKindsAndChannelPairs)
{
    ProgramBlobBuilder blob;
    // The three zeros are the global keyword, local keyword and code counts.
    blob.Header(kProgramBlobVersionLocalKeywords + 1, 5).Word(0).Word(0).Word(0);
    // Channel mask, then pairs: 3 then 4 to target 5, a source past the mask, a source to no target.
    blob.Word(1u << 9).Word(4).Word(3).Word(5).Word(4).Word(5).Word(40).Word(6).Word(2).Word(0xFFFFFFFFu);
    blob.Word(0);
    blob.Word(5);
    blob.String("ZorvaPerDraw").Word(1).Word(2).Word(0);
    blob.String("_Buffer").Word(2).Word(3).Word(0);
    blob.String("_Output").Word(3).Word(1).Word(7);
    // A kind the reader does not know is skipped, but its three words are still consumed, or the
    // texture after it would be misread.
    blob.String("_Unknown").Word(9).Word(1).Word(1);
    // Only the texture has the fourth word. Its flags value 4 gives dimension 4 >> 1 = 2 without
    // multisampling.
    blob.String("_MainTex").Word(0).Word(0).Word(0).Word(4);
    BlobProgram program = Read(blob);
    ASSERT_NE(nullptr, program);
    // Four pairs leave one channel: the second pair replaces the first because both go to target
    // 5, source 40 does not fit a 32-bit mask, and source 2 has no target.
    ASSERT_EQ(1u, program->m_Channels.m_Channels.size());
    EXPECT_EQ(4, program->m_Channels.m_Channels[0].source);
    EXPECT_EQ(5, program->m_Channels.m_Channels[0].target);
    // The stored mask starts from the blob's bit 9 and gains the source of every pair that fits,
    // including the replaced source 3 and the targetless source 2.
    EXPECT_EQ((1u << 9) | (1u << 3) | (1u << 4) | (1u << 2), program->m_Channels.m_SourceMap);
    // Computed from the remaining channels alone, so only source 4 counts and bit 9 is gone.
    EXPECT_EQ(1u << 4, program->m_Channels.ComputeSourceMap());

    ASSERT_EQ(1u, program->m_ConstantBufferBindings.size());
    EXPECT_STREQ("ZorvaPerDraw", program->m_ConstantBufferBindings[0].m_Name.c_str());
    EXPECT_EQ(2, program->m_ConstantBufferBindings[0].m_Index);
    ASSERT_EQ(1u, program->m_BufferParams.size());
    EXPECT_EQ(3, program->m_BufferParams[0].m_Index);
    ASSERT_EQ(1u, program->m_UAVParams.size());
    EXPECT_EQ(1, program->m_UAVParams[0].m_Index);
    // The third word is kept for kind 3 only as its original index, next to the bind index 1.
    EXPECT_EQ(7, program->m_UAVParams[0].m_OriginalIndex);
    ASSERT_EQ(1u, program->m_TextureParams.size());
    EXPECT_EQ(2, program->m_TextureParams[0].m_Dim);
}

TEST_F(GpuProgramBlobTest, EveryCutOfACompleteBlobGivesNothing)
{
    ProgramBlobBuilder blob;
    // Every section gets at least one entry, so the cuts fall inside each kind of record as well
    // as between them.
    blob.Header(kProgramBlobVersionLocalKeywords + 1, 5).Strings({"SPOT"}).Strings({"CUT_LOCAL"});
    blob.Word(6).Bytes("abcdef", 6);
    blob.Word(0).Word(1).Word(0).Word(0);
    blob.Word(2).String("$Globals").Word(16).Word(1).Parameter("_A", 0, 1, 4, false, 0, 0).Word(0);
    blob.String("Buffer").Word(16).Word(0).Word(1).String("S").Word(0).Word(1).Word(16).Word(1);
    blob.Parameter("m", 0, 1, 4, false, 0, 0);
    blob.Word(1).String("_MainTex").Word(0).Word(0).Word(0).Word(4);
    // The complete blob must be readable first, otherwise the nulls in the loop would prove
    // nothing.
    ASSERT_NE(nullptr, Read(blob));
    const std::vector<uint8_t>& bytes = blob.Data();
    // Cuts at every byte, from an empty blob to one byte short. The last word is the texture's
    // flags, which the reader needs, so even the longest cut is incomplete.
    for (size_t size = 0; size < bytes.size(); ++size)
    {
        uint32_t offset = 0;
        SerializedSubProgram* program =
            GpuProgramManager::CreateParametersFromBlob(bytes.data(), bytes.data() + size, offset, m_Space);
        EXPECT_EQ(nullptr, program) << "cut at " << size;
        // A failed EXPECT does not stop the loop, so a program returned by mistake is still freed.
        ZORVA_DELETE(program, kMemShader);
    }
}

TEST(ReadBlobStringTest, NeedsTheLengthAndThePaddedBytes)
{
    ProgramBlobBuilder blob;
    blob.String("abcde").Word(7);
    const uint8_t* position = blob.Begin();
    core::string text;
    ASSERT_TRUE(ReadBlobString(position, blob.End(), text));
    EXPECT_STREQ("abcde", text.c_str());
    // The length word and the padded text take 4 + 8 = 12 bytes, which leaves the position on the
    // next word, the 7.
    EXPECT_EQ(blob.Begin() + 12, position);
    // "abcde" padded takes 8 bytes: 7 are not enough.
    position = blob.Begin();
    EXPECT_FALSE(ReadBlobString(position, blob.Begin() + 11, text));
    // A failed read leaves the position where it was, so the caller does not end up in the middle
    // of a string.
    EXPECT_EQ(blob.Begin(), position);
    // Rounding this length up to a multiple of four in 32 bits would wrap to 0 and appear to fit,
    // so the length has to be refused before such a sum can be trusted.
    ProgramBlobBuilder huge;
    huge.Word(0xFFFFFFFFu).Word(0);
    position = huge.Begin();
    EXPECT_FALSE(ReadBlobString(position, huge.End(), text));
}
} // namespace
