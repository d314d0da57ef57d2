// Fuzzes the reading of compiled shader variants and of the stored program and render-state records of a
// shader. Byte 0 picks the stored layouts the tolerant reads go through (bit 0: a version-1 render state,
// bit 1: a version-2 sub-program); the rest is read three ways:
//   - as a variant blob: its program type, then the sub-program it gives, which goes into a pass, has its
//     name table built, is stored, read back by both readers and resolved again; names, keywords and code
//     must come back unchanged;
//   - as a stored program (a list of sub-programs) and as a stored render state, by the fast reader and by
//     the tolerant reader; a record read and written again must write the same bytes twice.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SerializeConversions.h"
#include "Runtime/Shaders/GpuPrograms/GpuProgramManager.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/SerializedShaderState.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
bool Quiet(LogType, const char*, va_list)
{
    return false;
}

// Version 1 of the render state kept one blend state in the state itself.
struct StoredStateVersion1
{
    // Objects of this struct only describe a layout: BuildRecordTree walks them into a type tree,
    // and the values are not read from input, so the defaults here carry no meaning.
    core::string name;
    SerializedShaderRTBlendState blend;
    uint8_t separateBlend = 0;
    SerializedShaderFloatValue zTest;
    int32_t fogMode = 0;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(name, "m_Name");
        // The blend members are transferred one by one, so the tree holds them as direct children
        // of the state and not inside a nested blend record. Their order and name strings are the
        // stored layout; changing either changes what the tolerant reader is tested against.
        transfer.Transfer(blend.srcBlend, "srcBlend");
        transfer.Transfer(blend.destBlend, "destBlend");
        transfer.Transfer(blend.colMask, "colMask");
        transfer.TransferWithTypeString(separateBlend, "rtSeparateBlend", "bool");
        transfer.Align();
        transfer.Transfer(zTest, "zTest");
        transfer.Transfer(fogMode, "fogMode");
    }
};

// Version 2 of the sub-program kept one keyword list.
struct StoredSubProgramVersion2
{
    // As with the render state, an instance serves only as a template for the type tree and its
    // values do not matter.
    uint32_t blobIndex = 0;
    ParserBindChannels channels;
    dynamic_array<uint16_t> keywords{kMemTempAlloc};
    int8_t tier = 0;

    // Gives the list elements the type name of the present class in the tree, although this struct
    // has another name.
    static const char* GetTypeString() { return "SerializedSubProgram"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version goes into the layout with the fields, which lets a reader tell this one from
        // the present sub-program.
        transfer.SetVersion(2);
        transfer.Transfer(blobIndex, "m_BlobIndex");
        transfer.Transfer(channels, "m_Channels");
        transfer.Align();
        transfer.Transfer(keywords, "m_KeywordIndices");
        transfer.Align();
        transfer.Transfer(tier, "m_ShaderHardwareTier");
        transfer.Align();
    }
};

// Wraps the old sub-programs in a list under the name m_SubPrograms, so the tree starts at a whole
// program, which is the record the tolerant read asks for.
struct StoredProgramVersion2
{
    SerializedRecordList<StoredSubProgramVersion2> subPrograms;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(subPrograms, "m_SubPrograms");
        transfer.Align();
    }
};

// Replaces whatever the array held. FinishWriting has to come after the transfer, because the
// writer is cached and the array is complete only once it has finished.
template <class T> void WriteRecord(T& record, dynamic_array<uint8_t>& bytes)
{
    bytes.clear();
    MemoryCacheWriter cache(bytes);
    FastBinaryWrite write;
    write.GetCachedWriter().InitWrite(cache);
    record.Transfer(write);
    write.GetCachedWriter().FinishWriting();
}

// The cast is needed because the cache reader takes a non-const array. Fuzzed bytes may be shorter
// or longer than the record, so how much of them was used is not checked here.
template <class T> void ReadRecordFast(T& record, const dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader cache(const_cast<dynamic_array<uint8_t>&>(bytes));
    FastBinaryRead read;
    read.GetCachedReader().InitRead(cache, 0, bytes.size());
    record.Transfer(read);
    read.GetCachedReader().End();
}

// Runs the layout's own Transfer with a builder in place of a reader, so the fields are recorded
// in the order they would be stored. The type given here is the one ReadRecordTolerant must be
// given for the same tree.
template <class Layout> void BuildRecordTree(Layout& layout, const char* type, TypeTree& tree)
{
    TypeTreeBuilder builder(tree, 0);
    builder.BeginTransfer("Base", type, nullptr, kNoTransferFlags);
    layout.Transfer(builder);
    builder.EndTransfer();
}

template <class T>
void ReadRecordTolerant(T& record, const char* type, const dynamic_array<uint8_t>& bytes, const TypeTree& tree)
{
    MemoryCacheReader cache(const_cast<dynamic_array<uint8_t>&>(bytes));
    SafeBinaryRead read;
    read.InitSafeRead(cache, 0, bytes.size(), tree.Root());
    // If the root does not match, the record keeps its default values. EndTransfer is called only
    // inside the branch because it closes a transfer that was begun.
    if (read.BeginTransfer("Base", type, nullptr, AcceptAnyType) != SafeBinaryRead::kNotFound)
    {
        record.Transfer(read);
        read.EndTransfer();
    }
    read.GetCachedReader().End();
}

// Reads the bytes fast, writes the record, reads and writes that again: both writes must agree.
template <class T> void CheckStableRewrite(const dynamic_array<uint8_t>& bytes)
{
    // The input itself is not compared with the first write, as arbitrary bytes need not be in the
    // form the writer produces. Only the second round has to be exact.
    T first;
    ReadRecordFast(first, bytes);
    dynamic_array<uint8_t> written(kMemTempAlloc), again(kMemTempAlloc);
    WriteRecord(first, written);
    T second;
    ReadRecordFast(second, written);
    WriteRecord(second, again);
    // The sizes are compared first, so memcmp stays within both arrays.
    if (written.size() != again.size() || memcmp(written.data(), again.data(), written.size()) != 0)
        __builtin_trap();
}

// Flattens the names into one list in a fixed order, so comparing two lists also finds names that
// moved or went missing. Names are taken as C strings and end at their first zero byte, on both
// sides of a comparison alike.
std::vector<std::string> NamesOf(SerializedSubProgram& program)
{
    std::vector<std::string> names;
    auto add = [&](const core::string& name) { names.push_back(name.c_str()); };
    for (const SerializedSubProgram::VectorParameter& r : program.m_VectorParams)
        add(r.m_Name);
    for (const SerializedSubProgram::MatrixParameter& r : program.m_MatrixParams)
        add(r.m_Name);
    for (const SerializedSubProgram::TextureParameter& r : program.m_TextureParams)
        add(r.m_Name);
    for (const SerializedSubProgram::UAVParameter& r : program.m_UAVParams)
        add(r.m_Name);
    for (const SerializedSubProgram::BufferBinding& r : program.m_BufferParams)
        add(r.m_Name);
    for (const SerializedSubProgram::BufferBinding& r : program.m_ConstantBufferBindings)
        add(r.m_Name);
    for (const SerializedSubProgram::ConstantBuffer& buffer : program.m_ConstantBuffers)
    {
        add(buffer.m_Name);
        for (const SerializedSubProgram::VectorParameter& r : buffer.m_VectorParams)
            add(r.m_Name);
        for (const SerializedSubProgram::MatrixParameter& r : buffer.m_MatrixParams)
            add(r.m_Name);
        // A struct parameter adds just its own name.
        for (const SerializedSubProgram::StructParameter& s : buffer.m_StructParams)
            add(s.m_Name);
    }
    return names;
}

// The variant's sub-program as a shader keeps it: in a pass, stored by index and resolved again.
void StoreAndResolveVariant(const SerializedSubProgram& variant, ShaderKeywordSpace& space)
{
    SerializedPass pass;
    // The mask has only the fragment bit set, matching the one program list filled below; the
    // variant goes there whatever its own program type is.
    pass.m_ProgramMask = 1u << kProgramFragment;
    pass.m_Programs[kProgramFragment].m_SubPrograms.push_back(variant);
    // This reference points into the list, so nothing may be added to the list while it is in use.
    SerializedSubProgram& stored = pass.m_Programs[kProgramFragment].m_SubPrograms[0];
    // Must run before the program is written, since the stored form refers to names by the indices
    // assigned here.
    pass.BuildNameIndices(space);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteRecord(pass.m_Programs[kProgramFragment], bytes);
    TypeTree tree;
    BuildRecordTree(pass.m_Programs[kProgramFragment], "SerializedProgram", tree);
    // Round 0 uses the fast reader and round 1 the tolerant one, each into a fresh pass, so
    // nothing left by the first can hide a failure of the second.
    for (int reader = 0; reader < 2; ++reader)
    {
        SerializedPass read;
        read.m_ProgramMask = pass.m_ProgramMask;
        // Only the program was written, not the pass, so the name table has to be handed over;
        // without it the indices just read could not be turned back into names.
        read.m_NameIndices = pass.m_NameIndices;
        if (reader == 0)
            ReadRecordFast(read.m_Programs[kProgramFragment], bytes);
        else
            ReadRecordTolerant(read.m_Programs[kProgramFragment], "SerializedProgram", bytes, tree);
        // Checked before element 0 is taken below.
        if (read.m_Programs[kProgramFragment].m_SubPrograms.size() != 1)
            __builtin_trap();
        read.ResolveNameIndices(space);
        SerializedSubProgram& resolved = read.m_Programs[kProgramFragment].m_SubPrograms[0];
        if (NamesOf(resolved) != NamesOf(stored) || resolved.m_KeywordSet != stored.m_KeywordSet)
            __builtin_trap();
    }
}

void ReadVariantBlob(const uint8_t* data, size_t size)
{
    // One keyword space serves parsing, storing and resolving, so the keyword sets compared later
    // use the same indices.
    ShaderKeywordSpace space(GetShaderGlobalKeywordMap());
    const uint32_t type = GetProgramBlobType(data, data + size);
    uint32_t codeOffset = 0;
    SerializedSubProgram* variant = GpuProgramManager::CreateParametersFromBlob(data, data + size, codeOffset, space);
    // A refused blob is a valid outcome for fuzzed input.
    if (variant == nullptr)
        return;
    // The order of the tests matters: size - codeOffset is unsigned and would wrap if the offset
    // lay past the end. With size 10 and offset 12 the first test already traps; with offset 6 the
    // code may hold at most 4 bytes, so memcmp stays inside the input.
    if ((uint32_t)variant->m_GpuProgramType != type || codeOffset > size ||
        variant->m_Code.size() > size - codeOffset ||
        (!variant->m_Code.empty() && memcmp(variant->m_Code.data(), data + codeOffset, variant->m_Code.size()) != 0))
        __builtin_trap();
    StoreAndResolveVariant(*variant, space);
    // The parsed variant belongs to this function; the pass above worked on its own copy.
    ZORVA_DELETE(variant, kMemShader);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Comes first so that the memory manager is ready for the steps after it.
    GetMemoryManager().EnsureMainThreadInitialized();
    RuntimeInitCallbacks::ExecuteInitializations();
    SetConsoleLogCallback(&Quiet);
    RegisterBasicConversions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // Only the two low bits count: 0 reads through both present layouts, 1 through the old render
    // state, 2 through the old sub-program, 3 through both old ones.
    const uint8_t layouts = data[0];
    ReadVariantBlob(data + 1, size - 1);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // The same payload is reused for each record type below. An input of one byte leaves it empty,
    // and the reads still run.
    bytes.assign(data + 1, data + size);
    CheckStableRewrite<SerializedProgram>(bytes);
    CheckStableRewrite<SerializedShaderState>(bytes);

    TypeTree programTree;
    // The tree describes a layout the bytes were not necessarily written in, so the tolerant
    // reader meets both old layouts and data that does not fit them.
    if ((layouts & 2) != 0)
    {
        StoredProgramVersion2 layout;
        BuildRecordTree(layout, "SerializedProgram", programTree);
    }
    else
    {
        SerializedProgram layout;
        BuildRecordTree(layout, "SerializedProgram", programTree);
    }
    SerializedProgram program;
    // The result is not compared with anything; the read only has to finish without a crash.
    ReadRecordTolerant(program, "SerializedProgram", bytes, programTree);

    TypeTree stateTree;
    if ((layouts & 1) != 0)
    {
        StoredStateVersion1 layout;
        BuildRecordTree(layout, "SerializedShaderState", stateTree);
    }
    else
    {
        SerializedShaderState layout;
        BuildRecordTree(layout, "SerializedShaderState", stateTree);
    }
    SerializedShaderState state;
    ReadRecordTolerant(state, "SerializedShaderState", bytes, stateTree);
    return 0;
}
