/*
 * Checks sub-programs, the name table of a pass and vertex channel bindings. A pass gathers the
 * names of records and keywords into one table, the sub-programs are stored with indices into it,
 * and resolving after a read turns the indices back into names and keyword sets. The table must
 * therefore be built before writing and be present in the pass before resolving. Other tests fix
 * the byte layout of a sub-program at exact offsets, send it through the fast and the tolerant
 * reader, and read the older version 2 layout.
 */
#include "Runtime/Serialize/Tests/TransferTestHelpers.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
typedef SerializedSubProgram Sub;

// Every record name of a sub-program, in the order the name table visits them.
std::vector<std::string> RecordNames(const Sub& program)
{
    // Collects names so that two sub-programs can be compared with one assertion. The names inside
    // a buffer or struct follow the name of their owner, so a name that ends up in the wrong
    // record changes the sequence even when the set of names is the same.
    std::vector<std::string> names;
    for (const Sub::VectorParameter& r : program.m_VectorParams)
        names.push_back(r.m_Name.c_str());
    for (const Sub::MatrixParameter& r : program.m_MatrixParams)
        names.push_back(r.m_Name.c_str());
    for (const Sub::TextureParameter& r : program.m_TextureParams)
        names.push_back(r.m_Name.c_str());
    for (const Sub::UAVParameter& r : program.m_UAVParams)
        names.push_back(r.m_Name.c_str());
    for (const Sub::ConstantBuffer& buffer : program.m_ConstantBuffers)
    {
        names.push_back(buffer.m_Name.c_str());
        for (const Sub::VectorParameter& r : buffer.m_VectorParams)
            names.push_back(r.m_Name.c_str());
        for (const Sub::MatrixParameter& r : buffer.m_MatrixParams)
            names.push_back(r.m_Name.c_str());
        for (const Sub::StructParameter& s : buffer.m_StructParams)
        {
            names.push_back(s.m_Name.c_str());
            for (const Sub::VectorParameter& r : s.m_VectorMembers)
                names.push_back(r.m_Name.c_str());
            for (const Sub::MatrixParameter& r : s.m_MatrixMembers)
                names.push_back(r.m_Name.c_str());
        }
    }
    for (const Sub::BufferBinding& r : program.m_ConstantBufferBindings)
        names.push_back(r.m_Name.c_str());
    for (const Sub::BufferBinding& r : program.m_BufferParams)
        names.push_back(r.m_Name.c_str());
    return names;
}

template <class Record> Record& AddNamed(SerializedRecordList<Record>& list, const char* name)
{
    // Returns the new record so the caller can set one more field in the same statement.
    Record& record = list.emplace_back();
    record.m_Name = name;
    return record;
}

// A sub-program with a record in every named list.
void FillEveryList(Sub& program, const char* prefix)
{
    // Five names take the prefix and differ between stages; the others are the same for each
    // caller. "_Shared" is used twice, once in the program and once inside the constant buffer,
    // and "ZorvaPerMaterial" names both a buffer and its binding. Filling two stages thus gives 26
    // named records but only 16 distinct names, which exercises the sharing of table entries.
    const std::string p = prefix;
    AddNamed(program.m_VectorParams, (p + "_Color").c_str()).m_Index = 4;
    AddNamed(program.m_VectorParams, "_Shared");
    AddNamed(program.m_MatrixParams, (p + "_Matrix").c_str()).m_RowCount = 4;
    AddNamed(program.m_TextureParams, "_MainTex").m_Dim = 2;
    AddNamed(program.m_UAVParams, (p + "_Output").c_str());
    Sub::ConstantBuffer& buffer = AddNamed(program.m_ConstantBuffers, "ZorvaPerMaterial");
    buffer.m_Size = 64;
    AddNamed(buffer.m_VectorParams, "_Shared");
    AddNamed(buffer.m_MatrixParams, (p + "_BufferMatrix").c_str());
    Sub::StructParameter& light = AddNamed(buffer.m_StructParams, "Light");
    AddNamed(light.m_VectorMembers, "color");
    AddNamed(light.m_MatrixMembers, "toWorld");
    AddNamed(program.m_ConstantBufferBindings, "ZorvaPerMaterial").m_Index = 1;
    AddNamed(program.m_BufferParams, (p + "_Points").c_str());
}

class SerializedPassNamesTest : public testing::Test
{
protected:
    // The fixture is constructed anew for each test, so local keywords made in one test are not in
    // the space of the next. The global keyword map behind it is shared.
    ShaderKeywordSpace m_Space{GetShaderGlobalKeywordMap()};
};

TEST_F(SerializedPassNamesTest, InterningStoringAndResolvingGiveNamesAndKeywordsBack)
{
    const int local = m_Space.GetLocalMap().Create("PASS_LOCAL_KW");
    SerializedPass pass;
    // One bit per program slot; building and resolving go through just the slots whose bit is set.
    pass.m_ProgramMask = (1u << kProgramVertex) | (1u << kProgramFragment);
    Sub& vertex = pass.m_Programs[kProgramVertex].m_SubPrograms.emplace_back();
    FillEveryList(vertex, "v");
    vertex.m_KeywordSet.Enable(kKeywordSpot);
    vertex.m_KeywordSet.Enable(local);
    // Goes into a different list than the vertex program, so the reference to that one stays
    // valid.
    Sub& fragment = pass.m_Programs[kProgramFragment].m_SubPrograms.emplace_back();
    FillEveryList(fragment, "f");
    fragment.m_KeywordSet.Enable(kKeywordShadowsCube);
    // A stage without its mask bit is not visited.
    AddNamed(pass.m_Programs[kProgramGeometry].m_SubPrograms.emplace_back().m_VectorParams, "_Hidden");

    pass.BuildNameIndices(m_Space);
    // The vertex stage comes first and its vector parameters lead the visiting order, so "v_Color"
    // takes entry 0 and "_Shared" entry 1.
    EXPECT_EQ(0, vertex.m_VectorParams[0].m_NameIndex);
    EXPECT_EQ(1, vertex.m_VectorParams[1].m_NameIndex);
    // One entry per distinct name, shared by every record that uses it.
    EXPECT_EQ(1, vertex.m_ConstantBuffers[0].m_VectorParams[0].m_NameIndex);
    EXPECT_EQ(1, fragment.m_VectorParams[1].m_NameIndex);
    EXPECT_EQ(vertex.m_ConstantBuffers[0].m_NameIndex, fragment.m_ConstantBufferBindings[0].m_NameIndex);
    // Looked up with find, because indexing with a missing name would add it to the table. The
    // record itself keeps the index -1 it started with.
    EXPECT_EQ(pass.m_NameIndices.end(), pass.m_NameIndices.find(core::string("_Hidden")));
    EXPECT_EQ(-1, pass.m_Programs[kProgramGeometry].m_SubPrograms[0].m_VectorParams[0].m_NameIndex);
    // The local keyword is listed as local only.
    ASSERT_EQ(1u, vertex.m_LocalKeywordIndices.size());
    ASSERT_EQ(1u, vertex.m_GlobalKeywordIndices.size());
    EXPECT_EQ(pass.m_NameIndices[core::string("PASS_LOCAL_KW")], vertex.m_LocalKeywordIndices[0]);
    EXPECT_EQ(pass.m_NameIndices[core::string("SPOT")], vertex.m_GlobalKeywordIndices[0]);
    // Indices stay below the entry count, so a repeated name must not use up a number.
    for (const SerializedPass::NameIndexMap::value_type& entry : pass.m_NameIndices)
        EXPECT_LT(entry.second, (int32_t)pass.m_NameIndices.size());

    // Stored and read again: names are not stored, only their indices.
    SerializedPass read;
    // Only the programs of each stage go through the serializer here, so the mask and the table
    // are copied by hand. Without them the resolve would have no stages to visit and no names to
    // give.
    read.m_ProgramMask = pass.m_ProgramMask;
    read.m_NameIndices = pass.m_NameIndices;
    for (int slot : {kProgramVertex, kProgramFragment})
        ASSERT_EQ(transfertest::WriteFast(pass.m_Programs[slot]).size(),
                  transfertest::ReadFast(read.m_Programs[slot], transfertest::WriteFast(pass.m_Programs[slot])));
    // Shows that the names compared further down come from the table and not from the stored
    // bytes.
    EXPECT_TRUE(read.m_Programs[kProgramVertex].m_SubPrograms[0].m_VectorParams[0].m_Name.empty());

    // Resolved in a new shader's space: the local keyword is created there by name.
    ShaderKeywordSpace space(GetShaderGlobalKeywordMap());
    read.ResolveNameIndices(space);
    for (int slot : {kProgramVertex, kProgramFragment})
    {
        const Sub& original = pass.m_Programs[slot].m_SubPrograms[0];
        const Sub& resolved = read.m_Programs[slot].m_SubPrograms[0];
        EXPECT_EQ(RecordNames(original), RecordNames(resolved)) << slot;
        // The sets belong to two keyword spaces and are equal only because the single local
        // keyword has the same index in both. The first local index of a new space is 256, as the
        // last check shows.
        EXPECT_EQ(original.m_KeywordSet, resolved.m_KeywordSet) << slot;
    }
    EXPECT_STREQ("PASS_LOCAL_KW", space.GetLocalMap().GetName(256));
}

TEST_F(SerializedPassNamesTest, RecordsWithoutATableEntryKeepTheirNames)
{
    SerializedPass pass;
    pass.m_ProgramMask = 1u << kProgramFragment;
    pass.m_NameIndices[core::string("_Known")] = 0;
    pass.m_NameIndices[core::string("KNOWN_KW")] = 1;
    Sub& program = pass.m_Programs[kProgramFragment].m_SubPrograms.emplace_back();
    // The table has entries 0 and 1 only. Index -1 means no entry and 7 matches none, so both
    // records must keep the name they have, while the record with index 0 gets "_Known" in place
    // of its empty name.
    AddNamed(program.m_VectorParams, "KeptWithoutIndex").m_NameIndex = -1;
    AddNamed(program.m_VectorParams, "KeptWithUnknownIndex").m_NameIndex = 7;
    AddNamed(program.m_VectorParams, "").m_NameIndex = 0;
    program.m_GlobalKeywordIndices.push_back(1);
    // No entry has index 9, so this one must add no keyword.
    program.m_GlobalKeywordIndices.push_back(9);
    // Enabled before the resolve and absent from the expected set: resolving rebuilds the set from
    // the index lists and does not add to what was there.
    program.m_KeywordSet.Enable(kKeywordPoint);

    pass.ResolveNameIndices(m_Space);
    EXPECT_STREQ("KeptWithoutIndex", program.m_VectorParams[0].m_Name.c_str());
    EXPECT_STREQ("KeptWithUnknownIndex", program.m_VectorParams[1].m_Name.c_str());
    EXPECT_STREQ("_Known", program.m_VectorParams[2].m_Name.c_str());
    ShaderKeywordSet expected;
    expected.Enable(GetShaderGlobalKeywordMap()->Find("KNOWN_KW"));
    EXPECT_EQ(expected, program.m_KeywordSet);

    SerializedPass empty;
    // The pass has no programs, so an empty table afterwards shows that building drops old entries
    // first.
    empty.m_NameIndices[core::string("stale")] = 0;
    empty.BuildNameIndices(m_Space);
    EXPECT_TRUE(empty.m_NameIndices.empty());
}

TEST(ParserBindChannelsTest, LaterSourcesReplaceEarlierOnesForATarget)
{
    ParserBindChannels channels;
    channels.Bind(3, 5);
    channels.Bind(4, 5);
    // A target of -1 adds no pair but still marks its source as used.
    channels.Bind(6, -1);
    ASSERT_EQ(1u, channels.m_Channels.size());
    EXPECT_EQ(4, channels.m_Channels[0].source);
    EXPECT_EQ(5, channels.m_Channels[0].target);
    // The stored map gathers each source ever bound: bits 3, 4 and 6 give 8 + 16 + 64 = 88. The
    // computed map looks only at the pairs that remain, so source 3, replaced at target 5, is gone
    // and the result is 16.
    EXPECT_EQ((1u << 3) | (1u << 4) | (1u << 6), channels.m_SourceMap);
    EXPECT_EQ(1u << 4, channels.ComputeSourceMap());
    EXPECT_EQ(0u, ParserBindChannels().ComputeSourceMap());
}

TEST(ParserBindChannelsTest, SourcesOutsideTheMaskBindNothing)
{
    ParserBindChannels channels;
    // The mask has 32 bits, so the valid sources are 0 to 31. Shifting by 32 or more, or by a
    // negative count, is undefined, so such sources must be turned away before the shift.
    for (int source : {32, 200, -1, -7})
        channels.Bind(source, 1);
    EXPECT_TRUE(channels.m_Channels.empty());
    EXPECT_EQ(0u, channels.m_SourceMap);
    // Stored pairs are not checked when read; the computed mask leaves out what has no bit.
    channels.m_Channels.push_back(ShaderBindChannel{-1, 2});
    channels.m_Channels.push_back(ShaderBindChannel{31, 3});
    EXPECT_EQ(1u << 31, channels.ComputeSourceMap());
}

uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    // Reads four bytes, low byte first; the caller must make sure that offset + 3 is inside the
    // data. The top byte is cast before its shift because a byte of 0x80 or more, promoted to int,
    // would run into the sign bit.
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | (uint32_t)bytes[offset + 3] << 24;
}

TEST(SerializedSubProgramTest, NarrowFieldsAreStoredAsSignedBytesWithTheirPadding)
{
    Sub program;
    program.m_BlobIndex = 17;
    // Added directly, since Bind would reject source -1. The source map therefore stays 0.
    program.m_Channels.m_Channels.push_back(ShaderBindChannel{-1, -1});
    program.m_GlobalKeywordIndices.push_back(0x0102);
    program.m_ShaderHardwareTier = -1;
    program.m_GpuProgramType = -1;
    Sub::VectorParameter& vector = program.m_VectorParams.emplace_back();
    vector.m_Type = -1;
    // The largest value that fits a byte. Together with the -1 fields it shows whether each field
    // keeps its own signedness after sharing the same stored byte 0xFF.
    vector.m_Dim = 0xFF;
    Sub::MatrixParameter& matrix = program.m_MatrixParams.emplace_back();
    matrix.m_Type = -1;
    matrix.m_RowCount = 0xFF;
    Sub::TextureParameter& texture = program.m_TextureParams.emplace_back();
    texture.m_Dim = -1;
    texture.m_MultiSampled = true;
    program.m_ShaderRequirements = 0x1234;

    const std::vector<uint8_t> bytes = transfertest::WriteFast(program);
    // The pair of channel bytes sits at 8 and 9, the keyword list at 16, and tier and program type
    // at 28 and 29. From 32 on, each of the three parameter lists takes 20 bytes: a count, three
    // words, two narrow bytes and two bytes of padding. Their narrow bytes are therefore at 48, 68
    // and 88. Five empty lists of 4 bytes lead from 92 to 112, and the last word ends at 116.
    ASSERT_EQ(116u, bytes.size());
    EXPECT_EQ(17u, WordAt(bytes, 0));
    EXPECT_EQ(1u, WordAt(bytes, 4));
    // An odd keyword count is followed by two zero bytes.
    EXPECT_EQ(1u, WordAt(bytes, 16));
    EXPECT_EQ(0x00000102u, WordAt(bytes, 20));
    for (size_t offset : {8, 9, 28, 29, 48, 49, 68, 69, 89})
        EXPECT_EQ(0xFF, bytes[offset]) << offset;
    // In a texture record the multisample flag comes before the dimension, so 88 holds 1 and 89
    // holds 0xFF.
    EXPECT_EQ(1, bytes[88]);
    // No buffers, constant buffers, bindings, random-write parameters or samplers: five zero counts.
    for (size_t offset = 92; offset < 112; offset += 4)
        EXPECT_EQ(0u, WordAt(bytes, offset)) << offset;
    EXPECT_EQ(0x1234u, WordAt(bytes, 112));

    const TypeTree tree = transfertest::BuildTree(program, "SerializedSubProgram");
    EXPECT_EQ(3, tree.Root().GetNode().m_Version);
    EXPECT_STREQ("SInt8", TypeTreeFindByPath(tree.Root(), "m_ShaderHardwareTier").Type());
    for (int pass = 0; pass < 2; ++pass)
    {
        Sub read;
        if (pass == 0)
            ASSERT_EQ(bytes.size(), transfertest::ReadFast(read, bytes));
        else
            transfertest::ReadTolerant(read, "SerializedSubProgram", bytes, tree);
        EXPECT_EQ(-1, read.m_ShaderHardwareTier) << pass;
        EXPECT_EQ(-1, read.m_GpuProgramType) << pass;
        // Asserted and not just expected, because the next lines index into the list.
        ASSERT_EQ(1u, read.m_Channels.m_Channels.size());
        EXPECT_EQ(-1, read.m_Channels.m_Channels[0].source) << pass;
        EXPECT_EQ(-1, read.m_Channels.m_Channels[0].target) << pass;
        EXPECT_EQ(-1, read.m_VectorParams[0].m_Type) << pass;
        // The same byte 0xFF comes back as 255 here and as -1 in m_Type just before it.
        EXPECT_EQ(0xFF, read.m_VectorParams[0].m_Dim) << pass;
        EXPECT_EQ(-1, read.m_MatrixParams[0].m_Type) << pass;
        EXPECT_EQ(0xFF, read.m_MatrixParams[0].m_RowCount) << pass;
        EXPECT_EQ(-1, read.m_TextureParams[0].m_Dim) << pass;
        EXPECT_TRUE(read.m_TextureParams[0].m_MultiSampled) << pass;
        EXPECT_EQ(0x1234, read.m_ShaderRequirements) << pass;
        // Lists hold exactly their stored count, whatever was reserved at construction.
        EXPECT_EQ(1u, read.m_VectorParams.capacity()) << pass;
        EXPECT_EQ(bytes, transfertest::WriteFast(read)) << pass;
    }
}

TEST(SerializedSubProgramTest, EveryListSurvivesBothReaders)
{
    Sub program;
    FillEveryList(program, "all");
    program.m_Channels.Bind(0, 0);
    program.m_Channels.Bind(2, 1);
    program.m_LocalKeywordIndices.push_back(3);
    program.m_LocalKeywordIndices.push_back(4);
    for (int i = 0; i < 3; ++i)
    {
        Sub::SamplerParameter& sampler = program.m_Samplers.emplace_back();
        sampler.sampler = 0x100u + i;
        sampler.bindPoint = i;
        // These follow the one record that FillEveryList added, so each of the two lists ends with
        // four entries.
        program.m_UAVParams.emplace_back().m_OriginalIndex = 10 + i;
        program.m_BufferParams.emplace_back().m_Index = 20 + i;
    }
    // Names are not stored, so only the indices can tell records apart after a read. The two
    // vector parameters get 0 and 1, the buffer 2 and its struct member 3.
    int32_t nameIndex = 0;
    for (Sub::VectorParameter& r : program.m_VectorParams)
        r.m_NameIndex = nameIndex++;
    for (Sub::ConstantBuffer& buffer : program.m_ConstantBuffers)
    {
        buffer.m_NameIndex = nameIndex++;
        buffer.m_StructParams[0].m_StructSize = 48;
        buffer.m_StructParams[0].m_VectorMembers[0].m_NameIndex = nameIndex++;
    }

    const std::vector<uint8_t> bytes = transfertest::WriteFast(program);
    const TypeTree tree = transfertest::BuildTree(program, "SerializedSubProgram");
    Sub fast, tolerant;
    ASSERT_EQ(bytes.size(), transfertest::ReadFast(fast, bytes));
    transfertest::ReadTolerant(tolerant, "SerializedSubProgram", bytes, tree);
    // Writing again and comparing bytes covers every stored field at once; the checks after it
    // only spot-test values deep in the lists.
    EXPECT_EQ(bytes, transfertest::WriteFast(fast));
    EXPECT_EQ(bytes, transfertest::WriteFast(tolerant));
    ASSERT_EQ(4u, tolerant.m_UAVParams.size());
    // Entry 0 came from FillEveryList, so entry 3 is the one written with i = 2: 10 + 2 = 12.
    EXPECT_EQ(12, tolerant.m_UAVParams[3].m_OriginalIndex);
    EXPECT_EQ(0x102u, tolerant.m_Samplers[2].sampler);
    EXPECT_EQ(48, tolerant.m_ConstantBuffers[0].m_StructParams[0].m_StructSize);
    EXPECT_EQ(4u, tolerant.m_UAVParams.capacity());
}

// Version 2 kept one keyword list, every keyword global; it had no tier and no blob index.
struct StoredSubProgramVersion2
{
    dynamic_array<uint16_t> keywords{kMemTempAlloc};
    int8_t programType = 9;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version goes into the type tree and tells the tolerant reader that m_KeywordIndices
        // has its old meaning. The fields must keep this order, because the bytes are laid out by
        // the same calls.
        transfer.SetVersion(2);
        transfer.Transfer(keywords, "m_KeywordIndices");
        transfer.Align();
        transfer.Transfer(programType, "m_GpuProgramType");
        transfer.Align();
    }
};

TEST(SerializedSubProgramTest, VersionTwoKeywordsReadAsGlobalAndWriteBackAsVersionThree)
{
    StoredSubProgramVersion2 stored;
    stored.keywords.push_back(3);
    stored.keywords.push_back(7);
    Sub program;
    transfertest::ReadTolerant(program, "SerializedSubProgram", transfertest::WriteFast(stored),
                               transfertest::BuildTree(stored, "SerializedSubProgram"));
    ASSERT_EQ(2u, program.m_GlobalKeywordIndices.size());
    EXPECT_EQ(3, program.m_GlobalKeywordIndices[0]);
    EXPECT_EQ(7, program.m_GlobalKeywordIndices[1]);
    EXPECT_TRUE(program.m_LocalKeywordIndices.empty());
    EXPECT_EQ(9, program.m_GpuProgramType);
    // Neither field is in the old data, so both must have the values that mean "every tier" and
    // "no blob".
    EXPECT_EQ(Sub::kAllTiers, program.m_ShaderHardwareTier);
    EXPECT_EQ(Sub::kNoBlobIndex, program.m_BlobIndex);

    const std::vector<uint8_t> bytes = transfertest::WriteFast(program);
    // The missing blob index is written as -1, so all four bytes are 0xFF.
    EXPECT_EQ(0xFFFFFFFFu, WordAt(bytes, 0));
    // There is no channel pair here, so the keyword count is at 12 and not at 16 as in the layout
    // test above.
    EXPECT_EQ(2u, WordAt(bytes, 12));
    // Two 16-bit keywords fill one word, 3 in the low half and 7 in the high half, so no padding
    // follows and the empty local list starts at 20.
    EXPECT_EQ(0x00070003u, WordAt(bytes, 16));
    EXPECT_EQ(0u, WordAt(bytes, 20));
    // The tier default reaches the output as a single byte, followed directly by the program type
    // that was read.
    EXPECT_EQ(3, bytes[24]);
    EXPECT_EQ(9, bytes[25]);
    const TypeTree tree = transfertest::BuildTree(program, "SerializedSubProgram");
    EXPECT_EQ(3, tree.Root().GetNode().m_Version);
    EXPECT_FALSE(TypeTreeFindByPath(tree.Root(), "m_LocalKeywordIndices").IsNull());
    // Writing uses the current field names only, so the old list must not appear beside the two
    // new ones.
    EXPECT_TRUE(TypeTreeFindByPath(tree.Root(), "m_KeywordIndices").IsNull());
}
} // namespace
