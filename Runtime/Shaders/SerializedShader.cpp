/*
 * Moves the parsed form of a shader, from its properties and sub-shaders down to passes and
 * sub-programs, to and from its serialized layout. The order, names and alignment calls in the
 * Transfer functions are that layout, so changing one changes what can be read back. Sub-programs
 * store indices into a name table held by their pass instead of names and keyword sets.
 * BuildNameIndices derives the table and indices from the live names and belongs before writing;
 * ResolveNameIndices turns them back into names and keyword sets and belongs after reading.
 */
#include "Runtime/Shaders/SerializedShader.h"

#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include "Runtime/Serialize/SerializeTransfer.h"

template <class TransferFunction> void SerializedTextureProperty::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_DefaultName, "m_DefaultName");
    transfer.Transfer(m_TexDim, "m_TexDim");
}

template <class TransferFunction> void ShaderBindChannel::Transfer(TransferFunction& transfer)
{
    TransferAsSInt8(transfer, source, "source");
    TransferAsSInt8(transfer, target, "target");
}

// Marks a source as used and, unless target is -1, connects it to that target. A target keeps the
// last source bound to it: starting empty, Bind(0, 0) and Bind(3, 0) leave one channel with source
// 3, while m_SourceMap is 9 (bits 0 and 3) because the earlier bit is not cleared.
void ParserBindChannels::Bind(int32_t source, int32_t target)
{
    // The source becomes a bit position in a 32-bit map, and shifting by a negative amount or by
    // 32 or more is undefined in C++.
    if (source < 0 || source > 31)
        return;
    m_SourceMap |= 1u << source;
    if (target == -1)
        return;
    for (ShaderBindChannel& channel : m_Channels)
        if (channel.target == target)
        {
            channel.source = source;
            return;
        }
    ShaderBindChannel channel;
    channel.source = source;
    channel.target = target;
    m_Channels.push_back(channel);
}

// Derives the map from the channels alone, so it can differ from m_SourceMap, which also keeps
// sources bound with target -1 and sources since replaced. In the example at Bind it gives 8.
uint32_t ParserBindChannels::ComputeSourceMap() const
{
    uint32_t map = 0;
    // Channels that were read in did not pass through Bind, so the range is tested again before
    // the shift.
    for (const ShaderBindChannel& channel : m_Channels)
        if (channel.target != -1 && channel.source >= 0 && channel.source <= 31)
            map |= 1u << channel.source;
    return map;
}

template <class TransferFunction> void ParserBindChannels::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Channels, "m_Channels");
    transfer.Align();
    transfer.TransferWithTypeString(m_SourceMap, "m_SourceMap", "int");
}

template <class TransferFunction> void SerializedSubProgram::VectorParameter::Transfer(TransferFunction& transfer)
{
    // The name itself is not transferred, here or in the other records with an m_NameIndex; it
    // stays as it was until the pass resolves the index.
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
    transfer.Transfer(m_ArraySize, "m_ArraySize");
    TransferAsSInt8(transfer, m_Type, "m_Type");
    TransferAsSInt8(transfer, m_Dim, "m_Dim");
    // The small fields above can leave the stream unaligned; reading and writing must both pad
    // here, or the fields that follow would shift.
    transfer.Align();
}

template <class TransferFunction> void SerializedSubProgram::MatrixParameter::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
    transfer.Transfer(m_ArraySize, "m_ArraySize");
    TransferAsSInt8(transfer, m_Type, "m_Type");
    TransferAsSInt8(transfer, m_RowCount, "m_RowCount");
    transfer.Align();
}

template <class TransferFunction> void SerializedSubProgram::TextureParameter::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
    transfer.Transfer(m_SamplerIndex, "m_SamplerIndex");
    TransferStoredBool(transfer, m_MultiSampled, "m_MultiSampled");
    TransferAsSInt8(transfer, m_Dim, "m_Dim");
    transfer.Align();
}

template <class TransferFunction> void SerializedSubProgram::BufferBinding::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
}

template <class TransferFunction> void SerializedSubProgram::StructParameter::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
    transfer.Transfer(m_ArraySize, "m_ArraySize");
    transfer.Transfer(m_StructSize, "m_StructSize");
    transfer.Transfer(m_VectorMembers, "m_VectorMembers");
    transfer.Align();
    transfer.Transfer(m_MatrixMembers, "m_MatrixMembers");
    transfer.Align();
}

template <class TransferFunction> void SerializedSubProgram::ConstantBuffer::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    // Matrices before vectors, unlike the sub-program's own lists.
    transfer.Transfer(m_MatrixParams, "m_MatrixParams");
    transfer.Align();
    transfer.Transfer(m_VectorParams, "m_VectorParams");
    transfer.Align();
    transfer.Transfer(m_StructParams, "m_StructParams");
    transfer.Align();
    transfer.Transfer(m_Size, "m_Size");
}

template <class TransferFunction> void SerializedSubProgram::UAVParameter::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
    transfer.Transfer(m_OriginalIndex, "m_OriginalIndex");
}

template <class TransferFunction> void SerializedSubProgram::SamplerParameter::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(sampler, "sampler");
    transfer.Transfer(bindPoint, "bindPoint");
}

SerializedSubProgram::SerializedSubProgram()
{
    // Sets aside capacity to spare the first few reallocations; the lists stay empty.
    m_VectorParams.reserve(8);
    m_MatrixParams.reserve(4);
    m_TextureParams.reserve(4);
}

template <class TransferFunction> void SerializedSubProgram::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_BlobIndex, "m_BlobIndex");
    transfer.Transfer(m_Channels, "m_Channels");
    transfer.Align();
    // Older data goes into the global list under the field's former name, and the local list is
    // left untouched. Writing takes the other branch, so it produces the two separate lists of
    // version 3.
    if (transfer.IsReading() && transfer.IsVersionAtMost(2))
    {
        // Up to version 2 every keyword was a global one.
        transfer.Transfer(m_GlobalKeywordIndices, "m_KeywordIndices");
        transfer.Align();
    }
    else
    {
        // These are indices into the pass's name table, not keyword numbers; m_KeywordSet is not
        // transferred and is filled from them by ResolveNameIndices.
        transfer.Transfer(m_GlobalKeywordIndices, "m_GlobalKeywordIndices");
        transfer.Align();
        transfer.Transfer(m_LocalKeywordIndices, "m_LocalKeywordIndices");
        transfer.Align();
    }
    TransferAsSInt8(transfer, m_ShaderHardwareTier, "m_ShaderHardwareTier");
    TransferAsSInt8(transfer, m_GpuProgramType, "m_GpuProgramType");
    transfer.Align();
    transfer.Transfer(m_VectorParams, "m_VectorParams");
    transfer.Align();
    transfer.Transfer(m_MatrixParams, "m_MatrixParams");
    transfer.Align();
    transfer.Transfer(m_TextureParams, "m_TextureParams");
    transfer.Align();
    transfer.Transfer(m_BufferParams, "m_BufferParams");
    transfer.Align();
    transfer.Transfer(m_ConstantBuffers, "m_ConstantBuffers");
    transfer.Align();
    transfer.Transfer(m_ConstantBufferBindings, "m_ConstantBufferBindings");
    transfer.Align();
    transfer.Transfer(m_UAVParams, "m_UAVParams");
    transfer.Align();
    transfer.Transfer(m_Samplers, "m_Samplers");
    transfer.Align();
    transfer.Transfer(m_ShaderRequirements, "m_ShaderRequirements");
}

template <class TransferFunction> void SerializedProgram::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_SubPrograms, "m_SubPrograms");
    transfer.Align();
}

namespace
{
// Indexed by program slot. Slot 0 has no stored field, so a loop over these names has to start
// past it; a new slot needs its name at the matching position.
const char* const kStoredProgramNames[kProgramSlotCount] = {nullptr,      "progVertex", "progFragment",
                                                            "progGeometry", "progHull",   "progDomain"};
} // namespace

template <class TransferFunction> void SerializedPass::Transfer(TransferFunction& transfer)
{
    // A map read empties the table first and keeps the first entry of a name.
    transfer.Transfer(m_NameIndices, "m_NameIndices");
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_State, "m_State");
    transfer.Transfer(m_ProgramMask, "m_ProgramMask");
    // These slots are transferred even when their bit in m_ProgramMask is clear, so the layout
    // does not depend on the mask.
    for (int slot = kProgramVertex; slot < kProgramSlotCount; ++slot)
        transfer.Transfer(m_Programs[slot], kStoredProgramNames[slot]);
    TransferStoredBool(transfer, m_HasInstancingVariant, "m_HasInstancingVariant");
    TransferStoredBool(transfer, m_HasProceduralInstancingVariant, "m_HasProceduralInstancingVariant");
    transfer.Align();
    transfer.Transfer(m_UseName, "m_UseName");
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_TextureName, "m_TextureName");
    transfer.Transfer(m_Tags, "m_Tags");
}

template <class TransferFunction> void SerializedProperty::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Description, "m_Description");
    transfer.Transfer(m_Attributes, "m_Attributes");
    transfer.Align();
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Flags, "m_Flags");
    transfer.Transfer(m_DefValue[0], "m_DefValue[0]");
    transfer.Transfer(m_DefValue[1], "m_DefValue[1]");
    transfer.Transfer(m_DefValue[2], "m_DefValue[2]");
    transfer.Transfer(m_DefValue[3], "m_DefValue[3]");
    transfer.Transfer(m_DefTexture, "m_DefTexture");
}

template <class TransferFunction> void SerializedProperties::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Props, "m_Props");
    transfer.Align();
}

template <class TransferFunction> void SerializedSubShader::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Passes, "m_Passes");
    transfer.Align();
    transfer.Transfer(m_Tags, "m_Tags");
    transfer.Transfer(m_LOD, "m_LOD");
}

template <class TransferFunction> void SerializedShaderDependency::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(from, "from");
    transfer.Align();
    transfer.Transfer(to, "to");
    transfer.Align();
}

template <class TransferFunction> void SerializedShader::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_PropInfo, "m_PropInfo");
    transfer.Transfer(m_SubShaders, "m_SubShaders");
    transfer.Align();
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_CustomEditorName, "m_CustomEditorName");
    transfer.Transfer(m_FallbackName, "m_FallbackName");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    transfer.Align();
    TransferStoredBool(transfer, m_DisableNoSubshadersMessage, "m_DisableNoSubshadersMessage");
    transfer.Align();
}

// The space is not const because resolving calls Create on its keyword maps, which gives each
// stored keyword name a number in this space.
void SerializedShader::ResolveNameIndices(ShaderKeywordSpace& space)
{
    for (SerializedSubShader& subShader : m_SubShaders)
        for (SerializedPass& pass : subShader.m_Passes)
            pass.ResolveNameIndices(space);
}

// The keyword space is just read here, to turn keyword numbers into names. Each pass gets a table
// of its own, so an index from one pass means nothing in another.
void SerializedShader::BuildNameIndices(const ShaderKeywordSpace& space)
{
    for (SerializedSubShader& subShader : m_SubShaders)
        for (SerializedPass& pass : subShader.m_Passes)
            pass.BuildNameIndices(space);
}

// The Transfer bodies live in this source file, so they are instantiated here for use from other
// files. Types not listed, such as ShaderBindChannel and the records nested in
// SerializedSubProgram, are instantiated through the listed types that transfer them.
ZORVA_INSTANTIATE_TRANSFER(SerializedTextureProperty)
ZORVA_INSTANTIATE_TRANSFER(ParserBindChannels)
ZORVA_INSTANTIATE_TRANSFER(SerializedSubProgram)
ZORVA_INSTANTIATE_TRANSFER(SerializedProgram)
ZORVA_INSTANTIATE_TRANSFER(SerializedPass)
ZORVA_INSTANTIATE_TRANSFER(SerializedProperty)
ZORVA_INSTANTIATE_TRANSFER(SerializedProperties)
ZORVA_INSTANTIATE_TRANSFER(SerializedSubShader)
ZORVA_INSTANTIATE_TRANSFER(SerializedShaderDependency)
ZORVA_INSTANTIATE_TRANSFER(SerializedShader)

namespace
{
// Visits every named record of a sub-program in the order the name table is built: the loose lists, the
// constant-buffer names, each buffer's members and structs, then the bindings.
template <class Visitor> void VisitSubProgramNamedRecords(SerializedSubProgram& program, Visitor& visit)
{
    // The order decides which index a new name gets, because names are numbered as they are first
    // met. Resolving uses the same walk, so a record list added here is covered in both
    // directions.
    for (SerializedSubProgram::VectorParameter& record : program.m_VectorParams)
        visit(record.m_Name, record.m_NameIndex);
    for (SerializedSubProgram::MatrixParameter& record : program.m_MatrixParams)
        visit(record.m_Name, record.m_NameIndex);
    for (SerializedSubProgram::TextureParameter& record : program.m_TextureParams)
        visit(record.m_Name, record.m_NameIndex);
    for (SerializedSubProgram::UAVParameter& record : program.m_UAVParams)
        visit(record.m_Name, record.m_NameIndex);
    // Buffer names come before the contents of the first buffer: for buffers A and B with one
    // vector each, the order is A, B, A's vector, B's vector.
    for (SerializedSubProgram::ConstantBuffer& buffer : program.m_ConstantBuffers)
        visit(buffer.m_Name, buffer.m_NameIndex);
    for (SerializedSubProgram::ConstantBuffer& buffer : program.m_ConstantBuffers)
    {
        for (SerializedSubProgram::VectorParameter& record : buffer.m_VectorParams)
            visit(record.m_Name, record.m_NameIndex);
        for (SerializedSubProgram::MatrixParameter& record : buffer.m_MatrixParams)
            visit(record.m_Name, record.m_NameIndex);
        for (SerializedSubProgram::StructParameter& record : buffer.m_StructParams)
            visit(record.m_Name, record.m_NameIndex);
        for (SerializedSubProgram::StructParameter& record : buffer.m_StructParams)
        {
            for (SerializedSubProgram::VectorParameter& member : record.m_VectorMembers)
                visit(member.m_Name, member.m_NameIndex);
            for (SerializedSubProgram::MatrixParameter& member : record.m_MatrixMembers)
                visit(member.m_Name, member.m_NameIndex);
        }
    }
    for (SerializedSubProgram::BufferBinding& record : program.m_ConstantBufferBindings)
        visit(record.m_Name, record.m_NameIndex);
    for (SerializedSubProgram::BufferBinding& record : program.m_BufferParams)
        visit(record.m_Name, record.m_NameIndex);
}

// Numbers names in the order they are first seen. Starting from an empty table, the names a, b, a
// give 0, 1, 0 and leave two entries.
struct PassNameInterner
{
    SerializedPass::NameIndexMap& table;

    int32_t Intern(const core::string& name)
    {
        SerializedPass::NameIndexMap::iterator found = table.find(name);
        if (found != table.end())
            return found->second;
        // The size before the insert is the next free index. This holds while the table was filled
        // from empty by this function and nothing was removed.
        const int32_t index = (int32_t)table.size();
        table.insert(
            SerializedPass::NameIndexMap::value_type(core::string(name.c_str(), name.size(), kMemString), index));
        return index;
    }
    int32_t Intern(const char* name) { return Intern(core::string(name, kMemTempAlloc)); }
    void operator()(core::string& name, int32_t& nameIndex) { nameIndex = Intern(name); }
};

// Index to name, the reverse of a pass's table. The values point at the keys inside m_NameIndices,
// so that table must not change while this map is in use.
typedef core::hash_map<int32_t, const core::string*> PassNameByIndex;

struct PassNameResolver
{
    const PassNameByIndex& names;

    void operator()(core::string& name, int32_t& nameIndex)
    {
        // -1 marks a record without a name index. Its name is left alone, as it is for an index
        // the table lacks.
        if (nameIndex == -1)
            return;
        PassNameByIndex::const_iterator found = names.find(nameIndex);
        if (found != names.end())
            name = *found->second;
    }
};
} // namespace

// Records and keywords share one table, so a keyword spelled like a parameter gets the same index.
// The table is emptied first because new indices are taken from its size.
void SerializedPass::BuildNameIndices(const ShaderKeywordSpace& space)
{
    m_NameIndices.clear();
    PassNameInterner interner = {m_NameIndices};
    for (int slot = 0; slot < kProgramSlotCount; ++slot)
    {
        // With mask 6 (binary 110) slots 1 and 2 are walked and the others are left as they are.
        if ((m_ProgramMask & (1u << slot)) == 0)
            continue;
        for (SerializedSubProgram& program : m_Programs[slot].m_SubPrograms)
        {
            VisitSubProgramNamedRecords(program, interner);
            // Both lists are derived from m_KeywordSet; without clearing, a second build would
            // append to the first.
            program.m_GlobalKeywordIndices.clear();
            program.m_LocalKeywordIndices.clear();
            ShaderKeywordSet::Iterator keywords(program.m_KeywordSet);
            for (int index = keywords.Next(); index != -1; index = keywords.Next())
            {
                // The local map is asked first, and a keyword that neither map names is dropped.
                // The table index is kept in 16 bits here, unlike the 32-bit indices of records,
                // so a keyword's entry has to lie at 65535 or below.
                if (const char* local = space.GetLocalMap().GetName(index))
                    program.m_LocalKeywordIndices.push_back((uint16_t)interner.Intern(local));
                else if (const char* global = space.GetGlobalMap() ? space.GetGlobalMap()->GetName(index) : nullptr)
                    program.m_GlobalKeywordIndices.push_back((uint16_t)interner.Intern(global));
            }
        }
    }
}

// Keyword numbers come from the given space and not from the stored data: a stored 5 selects the
// table's name with index 5, and the number Create returns for that name is enabled.
void SerializedPass::ResolveNameIndices(ShaderKeywordSpace& space)
{
    // The pass's table is keyed by name, so it is inverted once; each record then takes one hash
    // lookup instead of a search through the table.
    PassNameByIndex names(kMemTempAlloc);
    names.reserve(m_NameIndices.size());
    for (const NameIndexMap::value_type& entry : m_NameIndices)
        names.insert(entry.second, &entry.first);
    PassNameResolver resolver = {names};

    for (int slot = 0; slot < kProgramSlotCount; ++slot)
    {
        if ((m_ProgramMask & (1u << slot)) == 0)
            continue;
        for (SerializedSubProgram& program : m_Programs[slot].m_SubPrograms)
        {
            VisitSubProgramNamedRecords(program, resolver);
            // The set is replaced, not extended, so keywords from an earlier resolve do not
            // linger.
            program.m_KeywordSet.Reset();
            // Without a global map the global keywords are left out of the set, and the local ones
            // are still resolved.
            if (ShaderGlobalKeywordMap* global = space.GetGlobalMap())
                for (uint16_t nameIndex : program.m_GlobalKeywordIndices)
                {
                    PassNameByIndex::iterator found = names.find(nameIndex);
                    if (found != names.end())
                        program.m_KeywordSet.Enable(global->Create(found->second->c_str()));
                }
            for (uint16_t nameIndex : program.m_LocalKeywordIndices)
            {
                PassNameByIndex::iterator found = names.find(nameIndex);
                // An index missing from the table enables nothing, and the remaining keywords are
                // still processed.
                if (found != names.end())
                    program.m_KeywordSet.Enable(space.GetLocalMap().Create(found->second->c_str()));
            }
        }
    }
}
