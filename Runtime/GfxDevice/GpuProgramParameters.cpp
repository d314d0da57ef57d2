/*
 * Keeps the parameter layout of one shader variant and turns it, together with property sheets and
 * built-in values, into a byte stream for the device. The Add methods build the layout, constant
 * buffers before their members; MakeReady then sorts it, after which the Prepare methods may run.
 * What they write has the same sections in the same order: the loose values, one list per constant
 * buffer, textures, buffers, samplers and whole-buffer bindings. Sections are told apart by counts
 * and end words, so one without content still writes its count or end word.
 */
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cstring>

namespace
{
enum ValueSource : int32_t
{
    kSourceLocal = 0,
    kSourceGlobal = 1,
    kSourceBuiltin = 2,
    kSourceDefault = 4,
};

// The numbers serve three ways: as the sheets' property type, as index into kGroupElementSizes and
// as index into the dependencies' groups and totals. Changing the order breaks all of them.
enum ValueGroup : int32_t
{
    kGroupScalar = 0,
    kGroupVector = 1,
    kGroupMatrix = 2,
};

// Parameter headers hold the element count in the upper 16 bits and the parameter's index in the
// lower 16, so three elements of parameter 2 read 0x00030002. The end word is index 0xFFFF with
// count 0; real indices must stay below it.
constexpr uint32_t kListEnd = 0xFFFFu;
// Bytes per element in the stream. A vector takes 16 bytes whatever its column count, and a matrix
// 64 whatever its shape.
constexpr uint32_t kGroupElementSizes[3] = {4, 16, 64};
// Source for a value found nowhere. Sixteen floats are one matrix, the largest element, so copying
// one element of any group stays inside.
const float kZeros[16] = {};

// A value as it lies in its sheet or in the built-in block; the pointer is borrowed and must be
// used before that storage changes. `offset` is a sheet offset or, for a built-in, its index;
// `count` is what the source has, not what the shader wants.
struct FoundValue
{
    const void* data;
    uint32_t offset;
    int32_t count;
    int32_t source;
};

bool IsPlainName(int32_t id)
{
    // -1 needs its own test, because as an unsigned number it is the largest there is.
    return id == -1 || uint32_t(id) < FastPropertyName::kBuiltinVectorTag;
}

void NoteName(dynamic_array<int32_t>* nameList, int32_t id)
{
    if (nameList != nullptr && IsPlainName(id))
        nameList->push_back(id);
}

int32_t GroupOf(const ValueParameter& p)
{
    if (p.IsMatrix())
        return kGroupMatrix;
    return p.columnCount == 1 ? kGroupScalar : kGroupVector;
}

// The values of the device the calling thread drives: on the render thread the real device's, which the recording
// client sends it, not the main thread's as they are being written.
const BuiltinShaderParamValues* BuiltinValues()
{
    GfxDevice* device = IsGfxDeviceOwnerThread() ? GetUncheckedRealGfxDevice() : nullptr;
    if (device == nullptr)
        device = GetUncheckedGfxDevice();
    return device != nullptr ? &device->GetBuiltinParamValues() : nullptr;
}

// The sheets' property type of a value group is its number: floats 0, vectors 1, matrices 2.
bool FindInSheet(const ShaderPropertySheet* sheet, int32_t name, int32_t type, int32_t source, FoundValue& out)
{
    if (sheet == nullptr)
        return false;
    const int32_t index = sheet->FindPropertyIndex(name, type);
    if (index < 0)
        return false;
    out.offset = sheet->GetValueOffset(index);
    out.data = sheet->ValueAt<uint8_t>(out.offset);
    out.count = sheet->GetArraySize(index);
    out.source = source;
    return true;
}

// Resolves one name: a tagged name reads the built-in block and is never looked up in the sheets;
// a plain name tries the local sheet and then the global one. A name found nowhere, a built-in
// index past its table and a missing device all give one element of zeros, with kSourceDefault.
FoundValue FindShaderValue(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name,
                           int32_t group)
{
    FoundValue found = {kZeros, 0, 1, kSourceDefault};
    const uint32_t tag = uint32_t(name) & FastPropertyName::kTagMask;
    // -1 has every bit set and would pass for a tagged name without the first test.
    if (name != -1 && tag != 0)
    {
        const BuiltinShaderParamValues* builtins = BuiltinValues();
        const int32_t index = int32_t(uint32_t(name) & ~FastPropertyName::kTagMask);
        if (builtins != nullptr && tag == FastPropertyName::kBuiltinVectorTag && index < kBuiltinVectorParamCount)
            return FoundValue{builtins->vectors[index], uint32_t(index), GetBuiltinVectorArraySize(index),
                              kSourceBuiltin};
        if (builtins != nullptr && tag == FastPropertyName::kBuiltinMatrixTag && index < kBuiltinMatrixParamCount)
            return FoundValue{&builtins->matrices[index], uint32_t(index), GetBuiltinMatrixArraySize(index),
                              kSourceBuiltin};
        return found;
    }
    if (FindInSheet(local, name, group, kSourceLocal, found) || FindInSheet(global, name, group, kSourceGlobal, found))
        return found;
    return found;
}

void Append(dynamic_array<uint8_t>& stream, const void* data, size_t size)
{
    const size_t at = stream.size();
    stream.resize_uninitialized(at + size);
    std::memcpy(stream.data() + at, data, size);
}

void AppendWord(dynamic_array<uint8_t>& stream, uint32_t word)
{
    Append(stream, &word, 4);
}

// One list's values: header and elements per parameter in group order, then the end word.
// With `heldOnly` only the values the local sheet holds are written, so that the rest keep what the pass set.
void WriteValueList(const dynamic_array<ValueParameter>& values, const ShaderPropertySheet* local,
                    const ShaderPropertySheet* global, dynamic_array<uint8_t>& stream, uint32_t baseOffset,
                    ValueDependencies* dependencies, bool heldOnly = false)
{
    for (size_t i = 0; i < values.size(); ++i)
    {
        const ValueParameter& p = values[i];
        const int32_t group = GroupOf(p);
        const uint32_t elementSize = kGroupElementSizes[group];
        const int32_t count = p.ElementCount();
        const FoundValue value = FindShaderValue(local, global, p.name, group);
        // Skipped before the header is written. The entries that follow keep their own index, so
        // gaps do not shift them.
        if (heldOnly && value.source != kSourceLocal)
            continue;
        AppendWord(stream, (uint32_t(count) << 16) | uint32_t(i));
        // The shader's array and the source's may differ in length. For four vectors wanted and
        // three held, 48 bytes are copied and the last 16 cleared; surplus elements in the source
        // are left out.
        const int32_t copied = std::min(count, value.count);
        const size_t at = stream.size();
        stream.resize_uninitialized(at + size_t(count) * elementSize);
        std::memcpy(stream.data() + at, value.data, size_t(copied) * elementSize);
        std::memset(stream.data() + at + size_t(copied) * elementSize, 0, size_t(count - copied) * elementSize);
        // Records where the elements start, past the header and shifted by the caller's
        // `baseOffset`, with the source's count and the wanted one. Default zeros are recorded
        // too, not just global and built-in values.
        if (dependencies != nullptr && value.source != kSourceLocal)
        {
            dependencies->groups[group].push_back(
                ValueDependency{uint32_t(at) + baseOffset, p.name, value.offset, value.count, count});
            dependencies->elementTotals[group] += count;
        }
    }
    AppendWord(stream, kListEnd);
}

// A built-in vector or matrix that the loops set between draws. The camera matrices (projection, view, its
// inverse, view-projection) are left out: the device uploads them itself at the draw when they change.
bool IsBuiltinValueName(int32_t name)
{
    const uint32_t tag = uint32_t(name) & FastPropertyName::kTagMask;
    const int32_t index = int32_t(uint32_t(name) & ~FastPropertyName::kTagMask);
    // Rests on the order of the built-in matrix numbers: those up to kBuiltinMatrixViewProjection
    // are excluded by the comparison, so a new matrix numbered below it would be left out too.
    return name != -1 && (tag == FastPropertyName::kBuiltinVectorTag ||
                          (tag == FastPropertyName::kBuiltinMatrixTag && index > kBuiltinMatrixViewProjection));
}

bool ListReadsBuiltins(const dynamic_array<ValueParameter>& values)
{
    for (const ValueParameter& p : values)
        if (IsBuiltinValueName(p.name))
            return true;
    return false;
}

// One list's built-in values from the given block, then the end word.
void WriteBuiltinList(const dynamic_array<ValueParameter>& values, const BuiltinShaderParamValues& builtins,
                      dynamic_array<uint8_t>& stream)
{
    for (size_t i = 0; i < values.size(); ++i)
    {
        const ValueParameter& p = values[i];
        // Indices count the skipped parameters as well, so an entry names the same parameter as in
        // a stream from WriteValueList.
        if (!IsBuiltinValueName(p.name))
            continue;
        const int32_t index = int32_t(uint32_t(p.name) & ~FastPropertyName::kTagMask);
        const bool vector = (uint32_t(p.name) & FastPropertyName::kTagMask) == FastPropertyName::kBuiltinVectorTag;
        if (vector ? index >= kBuiltinVectorParamCount : index >= kBuiltinMatrixParamCount)
            continue;
        const void* data = vector ? static_cast<const void*>(builtins.vectors[index]) : &builtins.matrices[index];
        const int32_t available = vector ? GetBuiltinVectorArraySize(index) : GetBuiltinMatrixArraySize(index);
        const uint32_t elementSize = kGroupElementSizes[GroupOf(p)];
        const int32_t count = p.ElementCount();
        const int32_t copied = std::min(count, available);
        AppendWord(stream, (uint32_t(count) << 16) | uint32_t(i));
        const size_t at = stream.size();
        stream.resize_uninitialized(at + size_t(count) * elementSize);
        std::memcpy(stream.data() + at, data, size_t(copied) * elementSize);
        std::memset(stream.data() + at + size_t(copied) * elementSize, 0, size_t(count - copied) * elementSize);
    }
    AppendWord(stream, kListEnd);
}

// The three binding words of a constant buffer bound whole from a buffer property.
bool FindConstantBufferBinding(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name,
                               uint32_t words[3])
{
    // The local sheet comes first and hides the global one. `words` is left untouched when neither
    // has the buffer.
    for (const ShaderPropertySheet* sheet : {local, global})
    {
        const int32_t offset = sheet != nullptr ? sheet->FindPropertyOffset(name, kShaderPropConstantBuffer) : -1;
        if (offset >= 0)
        {
            std::memcpy(words, sheet->ValueAt<uint32_t>(uint32_t(offset)), 12);
            return true;
        }
    }
    return false;
}

GfxTextureBinding MakeTextureBinding(const TextureParameter& p, TextureID texture)
{
    // The dimension occupies the low eight bits and multisampling bit 8: dimension 2 with
    // multisampling becomes 0x102.
    return GfxTextureBinding{p.index, p.samplerIndex, (p.dimension & 0xFF) | (p.multiSampled ? 0x100 : 0), texture};
}

size_t ValueListSize(const dynamic_array<ValueParameter>& values)
{
    // Mirrors what WriteValueList writes: an end word, and a header plus the elements per
    // parameter. One scalar and an array of three vectors make 4 + 8 + 52 = 64 bytes. An array
    // size of 0 counts as a single element.
    size_t size = 4;
    for (const ValueParameter& p : values)
    {
        const uint32_t elementSize = kGroupElementSizes[GroupOf(p)];
        size += p.arraySize > 0 ? elementSize * uint32_t(p.arraySize) + 4 : elementSize + 4;
    }
    return size;
}

void SortAndCount(dynamic_array<ValueParameter>& values, uint32_t& scalars, uint32_t& vectors, uint32_t& matrices)
{
    // Brings scalars first, then vectors, then matrices; the loops below rely on it, as they stop
    // at the first entry of another kind. This holds while matrices have more than one row, since
    // vectors are added with one. Two scalars, a vector and a 4x4 matrix give 2, 1 and 1. Equal
    // shapes keep no particular order, and streams refer to parameters by their place after this
    // sort.
    std::sort(values.begin(), values.end(),
              [](const ValueParameter& a, const ValueParameter& b)
              {
                  if (a.rowCount != b.rowCount)
                      return a.rowCount < b.rowCount;
                  if (a.columnCount != b.columnCount)
                      return a.columnCount < b.columnCount;
                  return (a.flags & kValueParamMatrix) < (b.flags & kValueParamMatrix);
              });
    size_t i = 0;
    while (i < values.size() && values[i].columnCount == 1 && !values[i].IsMatrix())
        ++i;
    scalars = uint32_t(i);
    while (i < values.size() && !values[i].IsMatrix())
        ++i;
    vectors = uint32_t(i) - scalars;
    matrices = uint32_t(values.size()) - scalars - vectors;
}
} // namespace

GpuProgramParameters::GpuProgramParameters() = default;

dynamic_array<ValueParameter>* GpuProgramParameters::ValueListOf(int32_t cbIndex)
{
    // A negative index means the loose values outside any buffer. The pointer is good until the
    // next AddConstantBuffer, which may move the buffers.
    if (cbIndex < 0)
        return &m_Values;
    // Indices come from shader data: one outside the list names nothing.
    if (size_t(cbIndex) >= m_ConstantBuffers.size())
        return nullptr;
    return &m_ConstantBuffers[size_t(cbIndex)].values;
}

void GpuProgramParameters::AddVectorParam(const char* name, int32_t index, int32_t arraySize, int32_t type,
                                          int32_t dimension, int32_t cbIndex, int32_t cbMemberIndex,
                                          dynamic_array<int32_t>* nameList)
{
    AddValueParam(name, index, arraySize, type, 1, dimension, cbIndex, cbMemberIndex, nameList, 0);
}

void GpuProgramParameters::AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int32_t type,
                                          int32_t rowCount, int32_t columnCount, int32_t cbIndex, int32_t cbMemberIndex,
                                          dynamic_array<int32_t>* nameList, uint8_t flags)
{
    AddValueParam(name, index, arraySize, type, rowCount, columnCount, cbIndex, cbMemberIndex, nameList,
                  uint8_t(flags | kValueParamMatrix));
}

void GpuProgramParameters::AddValueParam(const char* name, int32_t index, int32_t arraySize, int32_t type,
                                         int32_t rowCount, int32_t columnCount, int32_t cbIndex, int32_t cbMemberIndex,
                                         dynamic_array<int32_t>* nameList, uint8_t flags)
{
    // Checked before the name is registered, so a parameter with a bad buffer index leaves no
    // trace in `nameList`.
    dynamic_array<ValueParameter>* list = ValueListOf(cbIndex);
    if (list == nullptr)
        return;
    const int32_t id = GetPropertyID(name);
    // -1 marks an ordinary parameter; anything else is a struct's index in the buffer, as
    // AddStructParam returned it. `arraySize` is not stored for struct members.
    if (cbMemberIndex != -1)
    {
        if (cbIndex < 0)
            return;
        dynamic_array<StructParameter>& structs = m_ConstantBuffers[size_t(cbIndex)].structs;
        if (cbMemberIndex < 0 || size_t(cbMemberIndex) >= structs.size())
            return;
        NoteName(nameList, id);
        structs[size_t(cbMemberIndex)].members.push_back(
            StructMember{id, index, type, uint8_t(rowCount), uint8_t(columnCount), flags});
        return;
    }
    NoteName(nameList, id);
    int32_t slot = -1;
    // A matrix that FindBuiltinDrawMatrix recognises also fills a slot in m_BuiltinMatrices, where
    // a second one for the same slot overwrites the first. Apart from the two object matrices it
    // goes into the value list as well.
    if ((flags & kValueParamMatrix) && FindBuiltinDrawMatrix(name, slot))
    {
        BuiltinMatrixParameter& builtin = m_BuiltinMatrices[slot];
        builtin.index = index;
        builtin.rowCount = int16_t(rowCount);
        builtin.columnCount = int16_t(columnCount);
        if (cbIndex >= 0)
        {
            const ConstantBuffer& cb = m_ConstantBuffers[size_t(cbIndex)];
            builtin.bufferName = cb.name;
            builtin.bufferSize = cb.size;
            builtin.bufferIndex = cbIndex;
        }
        builtin.flags = (flags & kValueParamVectorized) ? 1 : 0;
        // The object matrices are set per draw by the device, never from properties.
        if (slot == kBuiltinObjectToWorld || slot == kBuiltinWorldToObject)
            return;
    }
    list->push_back(ValueParameter{id, index, arraySize, type, uint8_t(rowCount), uint8_t(columnCount), flags});
}

void GpuProgramParameters::AddTextureParam(const char* name, int32_t index, int32_t samplerIndex, int32_t multiSampled,
                                           int32_t dimension, dynamic_array<int32_t>* nameList)
{
    const int32_t id = GetPropertyID(name);
    NoteName(nameList, id);
    m_Textures.push_back(TextureParameter{id, index, samplerIndex, multiSampled, dimension});
}

void GpuProgramParameters::AddUAVParam(const char* name, int32_t index, int32_t originalIndex,
                                       dynamic_array<int32_t>* nameList)
{
    const int32_t id = GetPropertyID(name);
    NoteName(nameList, id);
    m_UAVs.push_back(UAVParameter{id, index, originalIndex});
}

void GpuProgramParameters::AddBufferParam(const char* name, int32_t index, dynamic_array<int32_t>* nameList,
                                          int32_t counterIndex, int32_t counterOffset)
{
    const int32_t id = GetPropertyID(name);
    NoteName(nameList, id);
    m_Buffers.push_back(BufferParameter{id, index, counterIndex, counterOffset});
}

int32_t GpuProgramParameters::AddConstantBuffer(const char* name, int32_t size, int32_t bindIndex)
{
    ConstantBuffer& cb = m_ConstantBuffers.emplace_back();
    cb.name = GetPropertyID(name);
    // Rounded up to a multiple of 16, so 20 becomes 32. The comparisons below use the rounded
    // size.
    cb.size = (size + 15) & ~15;
    cb.bindIndex = bindIndex;
    // Buffers that are not ordinary get an empty list from PrepareValues, so the kind decides
    // whether the sheets fill them. Instancing buffers match by prefix, the stereo ones by full
    // name and size; a stereo name with another size stays ordinary.
    if (std::strncmp(name, "ZorvaInstancing", 15) == 0)
        cb.kind = kConstantBufferInstancing;
    else if ((std::strcmp(name, "ZorvaStereoGlobals") == 0 && cb.size == 1088) ||
             (std::strcmp(name, "ZorvaStereoEyeIndex") == 0 && cb.size == 16))
        cb.kind = kConstantBufferStereo;
    return int32_t(m_ConstantBuffers.size()) - 1;
}

int32_t GpuProgramParameters::AddStructParam(const char* name, int32_t cbIndex, int32_t offset, int32_t stride,
                                             int32_t elementCount)
{
    // The -1 must not be passed on to AddValueParam as a member index, where it means no struct at
    // all.
    if (cbIndex < 0 || size_t(cbIndex) >= m_ConstantBuffers.size())
        return -1;
    dynamic_array<StructParameter>& structs = m_ConstantBuffers[size_t(cbIndex)].structs;
    StructParameter& s = structs.emplace_back();
    s.name = GetPropertyID(name);
    s.offset = offset;
    s.stride = stride;
    s.elementCount = elementCount;
    return int32_t(structs.size()) - 1;
}

void GpuProgramParameters::AddSampler(int32_t bindPoint, uint32_t samplerState)
{
    m_Samplers.push_back(GfxSamplerBinding{bindPoint, samplerState});
}

// Sorts and counts the lists and derives what the Prepare methods read: the stream size to reserve
// and whether built-in values occur. Everything is computed afresh, so after further Add calls it
// has to run again.
void GpuProgramParameters::MakeReady()
{
    SortAndCount(m_Values, m_ScalarCount, m_VectorCount, m_MatrixCount);
    size_t lists = ValueListSize(m_Values);
    m_ReadsBuiltinValues = ListReadsBuiltins(m_Values);
    for (ConstantBuffer& cb : m_ConstantBuffers)
    {
        SortAndCount(cb.values, cb.scalarCount, cb.vectorCount, cb.matrixCount);
        lists += cb.kind == kConstantBufferOrdinary ? ValueListSize(cb.values) : 4;
        m_ReadsBuiltinValues =
            m_ReadsBuiltinValues || (cb.kind == kConstantBufferOrdinary && ListReadsBuiltins(cb.values));
    }
    // Per entry 16 bytes for a buffer binding or texture, 8 for a sampler and 20 for a buffer;
    // each 4 is a count or an end word. A layout without parameters comes to 20 bytes, the five
    // such words PrepareValues then writes.
    m_ValuesSize = uint32_t((16 * m_ConstantBuffers.size() + 4) + lists + (16 * m_Textures.size() + 4) +
                            (8 * m_Samplers.size() + 4) + 20 * m_Buffers.size() + 4);
}

// Appends a value for every parameter of the loose list and the ordinary buffers, with zeros where
// no source has one. The stream is extended, not cleared. Passing null for `dependencies` writes
// the same bytes and records nothing.
void GpuProgramParameters::PrepareValues(const ShaderPropertySheet* localSheet, const ShaderPropertySheet* globalSheet,
                                         dynamic_array<uint8_t>& stream, uint32_t baseOffset,
                                         ValueDependencies* dependencies, bool* outUsesDefaultTexture) const
{
    stream.reserve(stream.size() + m_ValuesSize, false);
    if (outUsesDefaultTexture != nullptr)
        *outUsesDefaultTexture = false;

    WriteValueList(m_Values, localSheet, globalSheet, stream, baseOffset, dependencies);

    dynamic_array<uint32_t> bindings(kMemTempAlloc);
    for (size_t i = 0; i < m_ConstantBuffers.size(); ++i)
    {
        const ConstantBuffer& cb = m_ConstantBuffers[i];
        uint32_t words[3];
        if (FindConstantBufferBinding(localSheet, globalSheet, cb.name, words))
        {
            // The empty list keeps one list per constant buffer, so a reader stays in step. The
            // record, buffer index and three words from the sheet, waits in `bindings` because its
            // section comes last.
            AppendWord(stream, kListEnd);
            const uint32_t record[4] = {uint32_t(i), words[0], words[1], words[2]};
            for (uint32_t word : record)
                bindings.push_back(word);
        }
        else if (cb.kind != kConstantBufferOrdinary)
            AppendWord(stream, kListEnd);
        else
            WriteValueList(cb.values, localSheet, globalSheet, stream, baseOffset, dependencies);
    }

    AppendWord(stream, uint32_t(m_Textures.size()));
    const BuiltinShaderParamValues* builtins = BuiltinValues();
    for (const TextureParameter& p : m_Textures)
    {
        TextureID texture = 0;
        int32_t source = kSourceDefault;
        uint32_t sourceOffset = 0;
        const uint32_t tag = uint32_t(p.name) & FastPropertyName::kTagMask;
        if (p.name != -1 && tag == FastPropertyName::kBuiltinTexEnvTag)
        {
            const int32_t index = int32_t(uint32_t(p.name) & ~FastPropertyName::kTagMask);
            if (builtins != nullptr && index < kBuiltinTexEnvCount)
            {
                texture = TextureID(builtins->texEnvs[index].words[0]);
                source = kSourceBuiltin;
                sourceOffset = uint32_t(index);
            }
        }
        else
        {
            // The first sheet with an entry ends the search even when its texture is 0; a local
            // entry without a texture thus hides a global one and falls to its own default.
            for (const ShaderPropertySheet* sheet : {localSheet, globalSheet})
            {
                const int32_t offset = sheet != nullptr ? sheet->FindPropertyOffset(p.name, kShaderPropTexture) : -1;
                if (offset >= 0)
                {
                    const ShaderTextureProperty* record = sheet->ValueAt<ShaderTextureProperty>(uint32_t(offset));
                    texture = record->textureID;
                    source = sheet == localSheet ? kSourceLocal : kSourceGlobal;
                    sourceOffset = uint32_t(offset);
                    // An entry left unset reads the built-in texture its shader names as default ("white").
                    const uint32_t defaultTag = uint32_t(record->defaultName) & FastPropertyName::kTagMask;
                    const int32_t defaultIndex = int32_t(uint32_t(record->defaultName) & ~FastPropertyName::kTagMask);
                    if (texture == 0 && record->defaultName != -1 &&
                        defaultTag == FastPropertyName::kBuiltinTexEnvTag && builtins != nullptr &&
                        defaultIndex < kBuiltinTexEnvCount)
                        texture = TextureID(builtins->texEnvs[defaultIndex].words[0]);
                    break;
                }
            }
        }
        const GfxTextureBinding binding = MakeTextureBinding(p, texture);
        // Recorded before the append, so that the stream's size is where this binding starts. A
        // texture found nowhere is not recorded but reported through the flag, and that only while
        // dependencies are collected.
        if (dependencies != nullptr && (source == kSourceGlobal || source == kSourceBuiltin))
            dependencies->textures.push_back(
                ValueDependency{uint32_t(stream.size()) + baseOffset, p.name, sourceOffset, 1, 1});
        if (dependencies != nullptr && source == kSourceDefault && outUsesDefaultTexture != nullptr)
            *outUsesDefaultTexture = true;
        Append(stream, &binding, sizeof(binding));
    }

    for (size_t i = 0; i < m_Buffers.size(); ++i)
    {
        const BufferParameter& p = m_Buffers[i];
        uint32_t value = 0;
        int32_t source = kSourceDefault;
        for (const ShaderPropertySheet* sheet : {localSheet, globalSheet})
        {
            const int32_t offset = sheet != nullptr ? sheet->FindPropertyOffset(p.name, kShaderPropBuffer) : -1;
            if (offset >= 0)
            {
                value = *sheet->ValueAt<uint32_t>(uint32_t(offset));
                source = sheet == localSheet ? kSourceLocal : kSourceGlobal;
                break;
            }
        }
        // Two words per buffer, index and value; the dependency is noted between them and so
        // points at the value.
        AppendWord(stream, uint32_t(i));
        if (dependencies != nullptr && source != kSourceLocal)
            dependencies->buffers.push_back(ValueDependency{uint32_t(stream.size()) + baseOffset, p.name, 0, 1, 1});
        AppendWord(stream, value);
    }
    // Buffers have no count in front; an index no buffer can have ends them.
    AppendWord(stream, 0xFFFFFFFFu);

    // Sampler states are fixed in the layout, so they are copied as they are, without a lookup or
    // a dependency.
    AppendWord(stream, uint32_t(m_Samplers.size()));
    if (!m_Samplers.empty())
        Append(stream, m_Samplers.data(), m_Samplers.size() * sizeof(GfxSamplerBinding));

    AppendWord(stream, uint32_t(bindings.size() / 4));
    if (!bindings.empty())
        Append(stream, bindings.data(), bindings.size() * 4);
}

// Appends only what this one sheet holds, to be laid over values set before: parameters it lacks
// are left out instead of filled with zeros, and neither a global sheet nor the built-ins supply a
// value.
void GpuProgramParameters::PrepareValuesFromSheet(const ShaderPropertySheet& sheet,
                                                  dynamic_array<uint8_t>& stream) const
{
    stream.reserve(stream.size() + m_ValuesSize, false);
    WriteValueList(m_Values, &sheet, nullptr, stream, 0, nullptr, true);

    dynamic_array<uint32_t> bindings(kMemTempAlloc);
    for (size_t i = 0; i < m_ConstantBuffers.size(); ++i)
    {
        const ConstantBuffer& cb = m_ConstantBuffers[i];
        uint32_t words[3];
        if (FindConstantBufferBinding(&sheet, nullptr, cb.name, words))
        {
            AppendWord(stream, kListEnd);
            const uint32_t record[4] = {uint32_t(i), words[0], words[1], words[2]};
            for (uint32_t word : record)
                bindings.push_back(word);
        }
        // Instancing buffers still take their values from a single sheet.
        else if (cb.kind == kConstantBufferStereo)
            AppendWord(stream, kListEnd);
        else
            WriteValueList(cb.values, &sheet, nullptr, stream, 0, nullptr, true);
    }

    // Only what the sheet holds is bound.
    const size_t countAt = stream.size();
    // The number of textures is known only after the loop, so a 0 holds its place and is
    // overwritten there, by offset because the stream may have moved.
    AppendWord(stream, 0);
    uint32_t textureCount = 0;
    for (const TextureParameter& p : m_Textures)
    {
        const int32_t offset = sheet.FindPropertyOffset(p.name, kShaderPropTexture);
        if (offset < 0)
            continue;
        const ShaderTextureProperty& record = *sheet.ValueAt<ShaderTextureProperty>(uint32_t(offset));
        // An unset texture is skipped, as is one whose dimension differs from the shader's, unless
        // the shader's is 1.
        if (record.textureID == 0 || (p.dimension != 1 && record.dimension != p.dimension))
            continue;
        const GfxTextureBinding binding = MakeTextureBinding(p, record.textureID);
        Append(stream, &binding, sizeof(binding));
        ++textureCount;
    }
    std::memcpy(stream.data() + countAt, &textureCount, 4);

    for (size_t i = 0; i < m_Buffers.size(); ++i)
    {
        const int32_t offset = sheet.FindPropertyOffset(m_Buffers[i].name, kShaderPropBuffer);
        if (offset < 0)
            continue;
        AppendWord(stream, uint32_t(i));
        AppendWord(stream, *sheet.ValueAt<uint32_t>(uint32_t(offset)));
    }
    AppendWord(stream, 0xFFFFFFFFu);
    AppendWord(stream, 0);

    AppendWord(stream, uint32_t(bindings.size() / 4));
    if (!bindings.empty())
        Append(stream, bindings.data(), bindings.size() * 4);
}

// Reads the texture section and returns the address just behind it, where the next section starts.
// The device gets a pointer into the stream, not a copy. A count of 0 makes no call and moves four
// bytes on.
const uint8_t* ApplyTextureBindings(const uint8_t* stream, GfxDevice& device, int32_t stage)
{
    uint32_t count;
    std::memcpy(&count, stream, 4);
    stream += 4;
    if (count != 0)
        device.SetTextures(stage, int32_t(count), reinterpret_cast<const GfxTextureBinding*>(stream));
    return stream + count * sizeof(GfxTextureBinding);
}

// `stream` must stand at the sampler count, behind the end word of the buffer section, which has
// to be read between this call and ApplyTextureBindings.
const uint8_t* ApplySamplerBindings(const uint8_t* stream, GfxDevice& device, int32_t stage)
{
    uint32_t count;
    std::memcpy(&count, stream, 4);
    stream += 4;
    if (count != 0)
        device.SetSamplers(stage, int32_t(count), reinterpret_cast<const GfxSamplerBinding*>(stream));
    return stream + count * sizeof(GfxSamplerBinding);
}

void GpuProgramParameters::PrepareBuiltinValues(const BuiltinShaderParamValues& builtins,
                                                dynamic_array<uint8_t>& stream) const
{
    // Nothing at all is appended then, not even end words, so the caller must take an unchanged
    // stream as nothing to apply. The flag comes from MakeReady.
    if (!m_ReadsBuiltinValues)
        return;
    WriteBuiltinList(m_Values, builtins, stream);
    // Buffers bound whole or filled elsewhere (instancing, stereo) keep what they hold.
    for (const ConstantBuffer& cb : m_ConstantBuffers)
    {
        if (cb.kind == kConstantBufferOrdinary)
            WriteBuiltinList(cb.values, builtins, stream);
        else
            AppendWord(stream, kListEnd);
    }
    // No textures, no buffers, no samplers, no buffer bindings.
    AppendWord(stream, 0);
    AppendWord(stream, 0xFFFFFFFFu);
    AppendWord(stream, 0);
    AppendWord(stream, 0);
}
