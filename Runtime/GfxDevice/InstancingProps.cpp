/*
 * Fills the per-instance constant-buffer blocks of instanced draws. AddInstancedProperty turns
 * reflected shader members into records sorted by buffer and offset, tying known names to rows of
 * a built-in table, and FindContiguousBuiltinGroups marks runs of those rows that lie back to
 * back. Three copiers then walk the records through one shared loop, which picks a typed writer
 * per pass. They differ in where values come from: an explicit source with a property sheet, one
 * plain array, or render nodes. Where a sheet lookup is used, a per-instance value wins over the
 * material's, and a constant comes last.
 */
#include "Runtime/GfxDevice/InstancingProps.h"

#include "Runtime/2D/Common/SpriteMaskInteraction.h"
#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// One row of the built-in table in text form. The property ids are made from these strings on
// first use, and the position of a row is its identity elsewhere: bit masks, group membership and
// slot arithmetic count rows in table order.
struct BuiltinInstancedRow
{
    const char* name;
    // The name a shader member must carry to be recognised as this row.
    const char* arrayName;
    uint8_t components;
    // On the row that starts a group, how many consecutive rows, itself included, may be written
    // as one block; 0 on the others. zorva_SHAr has 3 and so covers rows 4, 5 and 6. Moving a row
    // breaks its group, because members are expected at head, head + 1 and so on.
    uint8_t groupLength;
    const char* shaderType;
};

// Members whose name ends in "Array" are recorded under the name the renderer sets the single value with,
// except for the sprite rows and the matrices, whose arrays are what a renderer or a script hands over.
const BuiltinInstancedRow kBuiltinInstancedRows[kBuiltinInstancedCount] = {
    {"zorva_RenderingLayer", "zorva_RenderingLayerArray", 1, 0, "float"},
    {"zorva_LODFade", "zorva_LODFadeArray", 2, 0, "float2"},
    {"zorva_SpriteFlipArray", "zorva_SpriteFlipArray", 2, 2, "float2"},
    {"zorva_SpriteRendererColorArray", "zorva_SpriteRendererColorArray", 4, 0, "float4"},
    {"zorva_SHAr", "zorva_SHArArray", 4, 3, "float4"},
    {"zorva_SHAg", "zorva_SHAgArray", 4, 0, "float4"},
    {"zorva_SHAb", "zorva_SHAbArray", 4, 0, "float4"},
    {"zorva_SHBr", "zorva_SHBrArray", 4, 4, "float4"},
    {"zorva_SHBg", "zorva_SHBgArray", 4, 0, "float4"},
    {"zorva_SHBb", "zorva_SHBbArray", 4, 0, "float4"},
    {"zorva_SHC", "zorva_SHCArray", 4, 0, "float4"},
    {"zorva_ProbesOcclusion", "zorva_ProbesOcclusionArray", 4, 0, "float4"},
    {"zorva_LightmapST", "zorva_LightmapSTArray", 4, 2, "float4"},
    {"zorva_DynamicLightmapST", "zorva_DynamicLightmapSTArray", 4, 0, "float4"},
    {"zorva_ObjectToWorldArray", "zorva_ObjectToWorldArray", 16, 2, "float4x4"},
    {"zorva_WorldToObjectArray", "zorva_WorldToObjectArray", 16, 0, "float4x4"},
};

// The same rows with their names resolved to ids, at the same indices. Filled by
// InitBuiltinInstancedProperties, so code that reads it must call that first.
BuiltinInstancedProperty s_BuiltinInstancedProperties[kBuiltinInstancedCount];

// Element kind of a parameter type; -1 for a type that cannot be instanced.
int32_t ElementKindOf(int32_t parameterType)
{
    // Signed and unsigned integers share one element kind and therefore one writer.
    switch (parameterType)
    {
    case kShaderParamFloat:
        return kInstancedFloat;
    case kShaderParamHalf:
        return kInstancedHalf;
    case kShaderParamInt:
    case kShaderParamUInt:
        return kInstancedInt;
    default:
        return -1;
    }
}

// Floats one element of a sheet section holds.
uint32_t SheetElementFloats(uint8_t shape)
{
    // This is the step between array elements in a sheet, not the size of the shader's value: a
    // float2 property is a vector, so its elements lie 4 floats apart and the last two are
    // ignored.
    return shape == kInstancedScalar ? 1u : shape == kInstancedVector ? 4u : 16u;
}

// Truncated towards zero, saturating at the ends of the range; NaN gives 0.
int32_t InstancedIntFromFloat(float value)
{
    // NaN is the one value that differs from itself. It has to be caught first, since it would
    // fail both range tests below and reach the cast, where the result is undefined.
    if (!(value == value))
        return 0;
    // The bound is 2^31, which a float holds exactly, while INT32_MAX has no exact float. So 3e9
    // gives 2147483647, and -2.7 passes both tests and becomes -2.
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(value);
}

// Writes one instance's value: N source floats converted to the entry's element kind.
typedef void (*InstanceStoreFunction)(const float* values, uint8_t* destination);

// Kind and N are fixed at compile time, so the test of the kind costs nothing per instance. The
// values go out through memcpy, which asks no alignment of the destination. The float case copies
// raw bits, which the rendering-layer mask relies on, as it is no float at all.
template <uint8_t Kind, uint32_t N> void StoreInstanceValues(const float* values, uint8_t* destination)
{
    if constexpr (Kind == kInstancedFloat)
        std::memcpy(destination, values, N * sizeof(float));
    else if constexpr (Kind == kInstancedHalf)
        for (uint32_t c = 0; c < N; ++c)
        {
            const uint16_t half = FloatToHalf(values[c]);
            std::memcpy(destination + c * 2, &half, 2);
        }
    else
        for (uint32_t c = 0; c < N; ++c)
        {
            const int32_t value = InstancedIntFromFloat(values[c]);
            std::memcpy(destination + c * 4, &value, 4);
        }
}

// Counts 1 to 4 are plain values. The larger ones include the merged groups: 6 for sprite flip and
// colour, 8 for the two lightmap rows, 12 and 16 for the two light-probe sets, 32 for the matrix
// pair; 16 is also a single matrix. A new group with another total needs a case here, or its
// passes get no writer.
template <uint8_t Kind> InstanceStoreFunction SelectStoreOfKind(uint32_t components)
{
    switch (components)
    {
    case 1:
        return &StoreInstanceValues<Kind, 1>;
    case 2:
        return &StoreInstanceValues<Kind, 2>;
    case 3:
        return &StoreInstanceValues<Kind, 3>;
    case 4:
        return &StoreInstanceValues<Kind, 4>;
    case 6:
        return &StoreInstanceValues<Kind, 6>;
    case 8:
        return &StoreInstanceValues<Kind, 8>;
    case 12:
        return &StoreInstanceValues<Kind, 12>;
    case 16:
        return &StoreInstanceValues<Kind, 16>;
    case 32:
        return &StoreInstanceValues<Kind, 32>;
    default:
        return nullptr;
    }
}

// The writer of an element kind and component count, chosen once per entry; null for a combination no shader
// layout of ours produces (integers beyond 4 components, odd float and half counts).
InstanceStoreFunction SelectInstanceStore(uint8_t kind, uint32_t components)
{
    switch (kind)
    {
    case kInstancedFloat:
        return SelectStoreOfKind<kInstancedFloat>(components);
    case kInstancedHalf:
        return SelectStoreOfKind<kInstancedHalf>(components);
    case kInstancedInt:
        // The limit has to be tested here because the shared switch would hand out integer writers
        // for 6 and more components as well.
        return components >= 1 && components <= 4 ? SelectStoreOfKind<kInstancedInt>(components) : nullptr;
    default:
        return nullptr;
    }
}
} // namespace

void InitBuiltinInstancedProperties()
{
    // The initialiser of a function-local static runs once, even when several threads arrive
    // together, and later calls only pass its guard. That makes it cheap enough for the accessors
    // below to call each time.
    static const bool s_Filled = []
    {
        for (int32_t i = 0; i < kBuiltinInstancedCount; ++i)
        {
            const BuiltinInstancedRow& row = kBuiltinInstancedRows[i];
            s_BuiltinInstancedProperties[i] = {GetPropertyID(row.name), GetPropertyID(row.arrayName), row.components,
                                               row.groupLength, row.shaderType};
        }
        return true;
    }();
    (void)s_Filled;
}

const BuiltinInstancedProperty& GetBuiltinInstancedProperty(int32_t row)
{
    InitBuiltinInstancedProperties();
    // A row outside the table gives the nearest end row instead of failing, so a caller that has
    // to tell a real row from kNotBuiltinInstanced must test before calling.
    return s_BuiltinInstancedProperties[std::clamp(row, 0, kBuiltinInstancedCount - 1)];
}

// Copies 16 floats of one matrix. An element outside the array, including the -1 used for
// instances past an index list, gives a zero matrix, which maps every point to zero.
void WriteInstanceMatrix(int32_t element, float* destination, const Matrix4x4f* matrices, int32_t matrixCount)
{
    if (element < 0 || element >= matrixCount)
    {
        std::memset(destination, 0, 16 * sizeof(float));
        return;
    }
    std::memcpy(destination, matrices[element].GetPtr(), 16 * sizeof(float));
}

void WriteInstanceInverseMatrix(int32_t element, float* destination, const Matrix4x4f* matrices, int32_t matrixCount)
{
    Matrix4x4f inverse;
    // The range tests must stay in front of InvertAffine, as they keep the array from being read
    // out of bounds. A matrix that cannot be inverted ends in the same zeros as a missing one.
    if (element < 0 || element >= matrixCount || !matrices[element].InvertAffine(inverse))
    {
        std::memset(destination, 0, 16 * sizeof(float));
        return;
    }
    std::memcpy(destination, inverse.GetPtr(), 16 * sizeof(float));
}

// Writes 32 floats: the matrix in 0 to 15 and its inverse in 16 to 31. This is the table order of
// the two matrix rows, so a block merged from them can be filled in one go.
void WriteInstanceMatrixPair(int32_t element, float* destination, const Matrix4x4f* matrices, int32_t matrixCount)
{
    WriteInstanceMatrix(element, destination, matrices, matrixCount);
    WriteInstanceInverseMatrix(element, destination + 16, matrices, matrixCount);
}

// Turns a property id back into its text; the warnings below use it to name the entry.
const char* InstancedPropertyText(int32_t name)
{
    FastPropertyName id;
    id.index = name;
    return id.GetName();
}

// Unlike GetBuiltinInstancedProperty, the two text lookups answer null outside the table, so a
// caller can count upwards until it meets null.
const char* GetBuiltinInstancedMemberName(int32_t index)
{
    return index >= 0 && index < kBuiltinInstancedCount ? kBuiltinInstancedRows[index].arrayName : nullptr;
}

const char* GetBuiltinInstancedPropertyName(int32_t index)
{
    return index >= 0 && index < kBuiltinInstancedCount ? kBuiltinInstancedRows[index].name : nullptr;
}

// Compares with the array name alone: a member called zorva_SHArArray is row 4, while one called
// zorva_SHAr is treated as an ordinary property.
uint8_t FindBuiltinInstanced(int32_t memberName)
{
    InitBuiltinInstancedProperties();
    for (int32_t i = 0; i < kBuiltinInstancedCount; ++i)
        if (s_BuiltinInstancedProperties[i].arrayName == memberName)
            return uint8_t(i);
    return kNotBuiltinInstanced;
}

// Inserts a record for one shader member and returns its position, or -1 when nothing was added.
// The list stays sorted by constant buffer and then offset, which the search for contiguous groups
// depends on. An insertion moves the entries behind it, so positions returned by earlier calls may
// no longer hold.
int32_t AddInstancedProperty(dynamic_array<InstancedProperty>& properties, const StructMember& member,
                             int32_t constantBuffer, int32_t offset, int32_t stride)
{
    const int32_t kind = ElementKindOf(member.type);
    // Offset and stride are stored in 16 bits. Without the limits an offset of 65536 would wrap to
    // 0 and the values would land on another member.
    if (kind < 0 || offset < 0 || offset > 0xFFFF || stride < 0 || stride > 0xFFFF)
        return -1;
    InstancedProperty record;
    record.builtin = FindBuiltinInstanced(member.name);
    // A built-in member is recorded under the name its single value is set with, so that sheet
    // lookups find it: zorva_LODFadeArray is stored as zorva_LODFade. Other members keep their own
    // name.
    record.name =
        record.builtin == kNotBuiltinInstanced ? member.name : GetBuiltinInstancedProperty(record.builtin).name;
    record.constantBuffer = uint8_t(constantBuffer);
    // The shape decides which kind of sheet property can supply the value. Two or more rows make a
    // matrix, one row of several columns a vector, so a float2 is a vector with componentCount 2.
    const uint8_t shape = member.rowCount >= 2      ? kInstancedMatrix
                          : member.columnCount != 1 ? kInstancedVector
                                                    : kInstancedScalar;
    // Shape in the high four bits, element kind in the low four.
    record.type = uint8_t(shape << 4 | kind);
    record.componentCount = uint8_t(std::max(1, member.rowCount * member.columnCount));
    record.offset = uint16_t(offset);
    // A stride of 0 means the elements are tightly packed, so the size of one value is used.
    record.stride = uint16_t(stride != 0 ? stride : int32_t(record.componentCount * record.ElementSize()));
    const auto at = std::lower_bound(
        properties.begin(), properties.end(), record,
        [](const InstancedProperty& a, const InstancedProperty& b)
        { return a.constantBuffer != b.constantBuffer ? a.constantBuffer < b.constantBuffer : a.offset < b.offset; });
    // Two members cannot share a place in the same buffer; the first one recorded stays.
    if (at != properties.end() && at->constantBuffer == record.constantBuffer && at->offset == record.offset)
        return -1;
    const size_t position = size_t(at - properties.begin());
    properties.insert(properties.begin() + position, record);
    return int32_t(position);
}

namespace
{
namespace instancing_groups
{
uint32_t BuiltinGroupLength(uint8_t row)
{
    // The test comes first because GetBuiltinInstancedProperty would clamp a row beyond the table
    // to the last one.
    return row < kBuiltinInstancedCount ? GetBuiltinInstancedProperty(row).groupLength : 0u;
}

// The length of the group that starts at entry p and is written as one block, 0 when entry p stands alone.
uint32_t MergedGroupAt(const dynamic_array<InstancedProperty>& properties, size_t p, uint32_t contiguousGroups,
                       uint32_t suppression)
{
    // Both masks are indexed by the row that starts the group, so suppressing bit 4 stops the
    // merge of rows 4, 5 and 6.
    const uint8_t row = properties[p].builtin;
    if (row == kNotBuiltinInstanced || (contiguousGroups & (1u << row)) == 0 || (suppression & (1u << row)) != 0)
        return 0;
    const uint32_t length = BuiltinGroupLength(row);
    return length >= 2 && p + length <= properties.size() ? length : 0;
}

// The group's entries as one property: the first's place, stride and type, every member's components.
InstancedProperty MergedProperty(const dynamic_array<InstancedProperty>& properties, size_t p, uint32_t length)
{
    // Stride and offset of the first member serve for the whole, because the members share one
    // stride and lie back to back. Three float4 rows become one property of 12 components at the
    // first row's offset.
    InstancedProperty whole = properties[p];
    uint32_t components = 0;
    for (uint32_t i = 0; i < length; ++i)
        components += properties[p + i].componentCount;
    whole.componentCount = uint8_t(components);
    return whole;
}
} // namespace instancing_groups
} // namespace

using namespace instancing_groups;

// Returns a mask with the bit of each group's first row set when the whole group can be written in
// one store per instance. The entries must be in the order AddInstancedProperty keeps, as members
// are looked for directly behind the head.
uint32_t FindContiguousBuiltinGroups(const dynamic_array<InstancedProperty>& properties)
{
    uint32_t groups = 0;
    for (size_t p = 0; p < properties.size();)
    {
        const InstancedProperty& head = properties[p];
        const uint32_t length = head.builtin != kNotBuiltinInstanced ? BuiltinGroupLength(head.builtin) : 0;
        // Rows with a group length of 0 start nothing, and a group that would run past the end of
        // the list is incomplete.
        bool contiguous = length >= 2 && p + length <= properties.size();
        for (uint32_t i = 1; contiguous && i < length; ++i)
        {
            const InstancedProperty& before = properties[p + i - 1];
            const InstancedProperty& member = properties[p + i];
            // A member must be the next table row in the same buffer, with equal stride and
            // element kind, and begin where the previous one ends. Padding or a foreign member in
            // between would be overwritten by a single store, so it breaks the group.
            contiguous = member.builtin == head.builtin + i && member.constantBuffer == before.constantBuffer &&
                         member.stride == before.stride && member.Kind() == before.Kind() &&
                         member.offset == before.End();
        }
        if (contiguous)
        {
            // The members are skipped with the head. After a failure the scan moves on by one
            // entry only, so another head right behind it is still found.
            groups |= 1u << head.builtin;
            p += length;
        }
        else
            ++p;
    }
    return groups;
}

// Sets the fields without looking at their old values, the sheet pointer included. A source that
// still holds a sheet must go through Release first, or its reference is lost.
void ExplicitInstanceSource::InitDefault()
{
    // The light-probe groups are written member by member unless both coefficient sets are given.
    mergeSuppression = 1u << kInstancedSpriteFlip | 1u << kInstancedLightmapST;
    sheet = nullptr;
    std::memset(firstOrder, 0, sizeof(firstOrder));
    std::memset(secondOrder, 0, sizeof(secondOrder));
    std::memset(probeOcclusion, 0, sizeof(probeOcclusion));
    occlusionChannel = 0;
    given = 0;
    // -1 together with a null list means that no index list is used, as opposed to a list of
    // length 0.
    indexCount = -1;
    indices = nullptr;
}

// Takes a reference on the sheet and copies the probe coefficients and the occlusion. The index
// list is kept as a pointer only, so it has to outlive the source. firstOrderSH must hold 3
// vectors and secondOrderSH 4 when they are not null.
void ExplicitInstanceSource::Init(ShaderPropertySheet* perInstance, const Vector4f* firstOrderSH,
                                  const Vector4f* secondOrderSH, const Vector4f* occlusion, int32_t channel,
                                  int32_t listCount, const int32_t* list)
{
    InitDefault();
    sheet = perInstance;
    if (sheet != nullptr)
        sheet->AddRef();
    if (firstOrderSH != nullptr)
    {
        for (int32_t i = 0; i < 3; ++i)
            std::memcpy(firstOrder[i], firstOrderSH[i].GetPtr(), sizeof(firstOrder[i]));
        given |= kGivenFirstOrder;
    }
    else
        mergeSuppression |= 1u << kInstancedSHFirst;
    if (secondOrderSH != nullptr)
    {
        for (int32_t i = 0; i < 4; ++i)
            std::memcpy(secondOrder[i], secondOrderSH[i].GetPtr(), sizeof(secondOrder[i]));
        // Second-order rows start three behind the first-order ones, hence the + 3 in the
        // suppression bit and in GivenProbeValue.
        given |= kGivenSecondOrder;
    }
    else
        mergeSuppression |= 1u << (kInstancedSHFirst + 3);
    if (occlusion != nullptr)
    {
        std::memcpy(probeOcclusion, occlusion->GetPtr(), sizeof(probeOcclusion));
        given |= kGivenProbeOcclusion;
        // A given occlusion is written through its own row, so the channel is switched off and
        // nothing is put into the w of zorva_SHC.
        occlusionChannel = -1;
    }
    else
        occlusionChannel = channel;
    indices = list;
    // A negative length becomes 0, which is still a list: instances then lie past its end and get
    // zero matrices.
    indexCount = list != nullptr ? std::max(listCount, 0) : -1;
}

// Gives back the one reference this source holds. Clearing the pointer makes a second call
// harmless.
void ExplicitInstanceSource::Release()
{
    if (sheet != nullptr)
        sheet->Release();
    sheet = nullptr;
}

void ExplicitInstanceSource::Assign(const ExplicitInstanceSource& other)
{
    // Needed because Release would clear the very pointer that is about to be copied.
    if (this == &other)
        return;
    Release();
    *this = other;
    // The plain copy took over the pointer but not a reference. With this step each of the two
    // sources holds its own and may be released in either order.
    if (sheet != nullptr)
        sheet->AddRef();
}

// Returns 0 when the per-instance sheet has the property, 1 for the material and 2 for neither.
// The index and offset belong to the sheet named by the result and must not be used with the
// other. The kind takes part in the lookup, so the shape searched for must fit as well as the
// name.
int32_t FindInstancedPropertySource(int32_t name, int32_t kind, const ShaderPropertySheet* perInstance,
                                    const ShaderPropertySheet* material, int32_t& index, uint32_t& offset)
{
    if (perInstance != nullptr && perInstance->GetPropertyCount() != 0)
    {
        index = perInstance->FindPropertyIndex(name, kind);
        if (index >= 0)
        {
            offset = perInstance->GetValueOffset(index);
            return 0;
        }
    }
    if (material != nullptr)
    {
        index = material->FindPropertyIndex(name, kind);
        if (index >= 0)
        {
            offset = material->GetValueOffset(index);
            return 1;
        }
    }
    index = -1;
    offset = 0;
    return 2;
}

namespace
{
namespace instancing_copy_loop
{
// One pass of the copy loop: an entry, or a contiguous group taken as one entry (the first member's place,
// stride and type, every member's components), with its writer chosen once.
struct InstancedPass
{
    InstancedProperty property;
    size_t position;
    uint32_t members;
    // Null when no writer fits; such a pass is not handed to the copiers.
    InstanceStoreFunction store;
};

void WarnInstancedUnsupported(const InstancedProperty& property)
{
    WarningStringMsg("Instancing: Ignore property '%s' because the data type is not supported. Values are undefined.",
                     InstancedPropertyText(property.name));
}

void WarnInstancedUnhandled(const InstancedProperty& property)
{
    WarningStringMsg("Instancing: Unhandled property '%s'. Values are undefined.",
                     InstancedPropertyText(property.name));
}

// The loop all copiers share: every entry in order, contiguous groups (not suppressed) as one pass, each pass
// dispatched on its element kind and component count once. `write` answers false for a group its source does not
// supply as a block; its members then pass one by one.
template <class Write>
void ForEachInstancedPass(const dynamic_array<InstancedProperty>& properties, uint32_t contiguousGroups,
                          uint32_t suppression, bool report, Write&& write)
{
    for (size_t p = 0; p < properties.size();)
    {
        const uint32_t length = MergedGroupAt(properties, p, contiguousGroups, suppression);
        if (length != 0)
        {
            InstancedPass group = {MergedProperty(properties, p, length), p, length, nullptr};
            group.store = SelectInstanceStore(group.property.Kind(), group.property.componentCount);
            // A group without a writer is skipped as a whole. Integer groups end here, since
            // integers have no writer beyond 4 components.
            if (group.store == nullptr)
            {
                if (report)
                    WarnInstancedUnsupported(group.property);
                p += length;
                continue;
            }
            // After a refusal control falls through to the head as a single pass. The other
            // members follow on the next rounds by themselves, because their group length is 0 and
            // they cannot start a merge.
            if (write(group))
            {
                p += length;
                continue;
            }
        }
        InstancedPass single = {properties[p], p, 1, nullptr};
        single.store = SelectInstanceStore(single.property.Kind(), single.property.componentCount);
        if (single.store == nullptr)
        {
            if (report)
                WarnInstancedUnsupported(single.property);
        }
        else
            write(single);
        ++p;
    }
}

// k counts from the start of the block, not from the first instance of the draw. With stride 32
// and offset 16, instance 3 begins at byte 3 * 32 + 16 = 112.
uint8_t* InstanceSlot(void* const* blocks, const InstancedProperty& property, uint32_t k)
{
    return static_cast<uint8_t*>(blocks[property.constantBuffer]) + size_t(k) * property.stride + property.offset;
}

// The value an instance past its array takes: the material's, else zeros ((1, 1, 1, 1) for the probe occlusion).
const float* InstancedFallbackValue(const InstancedProperty& property, const ShaderPropertySheet* material)
{
    static const float kZero[16] = {};
    static const float kOne[4] = {1, 1, 1, 1};
    int32_t index = -1;
    uint32_t offset = 0;
    // The per-instance sheet is passed as null on purpose: its array has already run out, so only
    // the material may answer.
    if (FindInstancedPropertySource(property.name, property.Shape(), nullptr, material, index, offset) == 1)
        return material->ValueAt<float>(offset);
    return property.builtin == kInstancedProbesOcclusion ? kOne : kZero;
}
} // namespace instancing_copy_loop

namespace instancing_explicit_source
{
using namespace instancing_copy_loop;

// The per-instance matrices of the source, null when it has none.
const Matrix4x4f* ExplicitMatrices(const ExplicitInstanceSource& source, int32_t& matrixCount)
{
    static const int32_t s_World = GetPropertyID("zorva_ObjectToWorldArray");
    const ShaderPropertySheet* sheet = source.sheet;
    // The matrices are taken from the sheet only, under the object-to-world name. The inverse row
    // is computed from them as well and not looked up.
    const int32_t world = sheet != nullptr ? sheet->FindPropertyIndex(s_World, kShaderPropMatrix) : -1;
    // At least 1 once the property exists, so a matrix set as a single value counts as an array of
    // one.
    matrixCount = world >= 0 ? std::max(1, sheet->GetArraySize(world)) : 0;
    return world >= 0 ? sheet->ValueAt<Matrix4x4f>(sheet->GetValueOffset(world)) : nullptr;
}

// The matrix rows (alone, or both as one block) from the per-instance matrices. Without a list instance k takes
// element k while the array lasts; with one element index[k], checked against the array (zeros outside it), and
// instances past the list get zeros.
void WriteExplicitMatrices(const InstancedProperty& property, bool pair, void* const* blocks, uint32_t first,
                           uint32_t count, const ExplicitInstanceSource& source)
{
    int32_t matrixCount = 0;
    const Matrix4x4f* matrices = ExplicitMatrices(source, matrixCount);
    // Without matrices the slots keep what the blocks held before.
    if (matrices == nullptr)
        return;
    const bool listed = source.indices != nullptr;
    // Without a list, slots past the array are left untouched: first 10, count 5 and 12 matrices
    // write instances 10 and 11 into slots 0 and 1. With a list each slot is written, because the
    // list or its end always gives an answer.
    const uint32_t end = listed ? first + count : std::min(first + count, uint32_t(matrixCount));
    for (uint32_t k = first; k < end; ++k)
    {
        // The position in the list is checked here, the element it names in the matrix writers.
        // Both failures end as zeros.
        const int32_t element =
            !listed ? int32_t(k) : (k < uint32_t(std::max(source.indexCount, 0)) ? source.indices[k] : -1);
        float* destination = reinterpret_cast<float*>(InstanceSlot(blocks, property, k - first));
        if (pair)
            WriteInstanceMatrixPair(element, destination, matrices, matrixCount);
        else if (property.builtin == kInstancedObjectToWorld)
            WriteInstanceMatrix(element, destination, matrices, matrixCount);
        else
            WriteInstanceInverseMatrix(element, destination, matrices, matrixCount);
    }
}

// The value a light-probe row takes from the source, null when it is not given.
const float* GivenProbeValue(const ExplicitInstanceSource& source, uint8_t row)
{
    if (row >= kInstancedSHFirst && row < kInstancedSHFirst + 3)
        return (source.given & ExplicitInstanceSource::kGivenFirstOrder) != 0
                   ? source.firstOrder[row - kInstancedSHFirst]
                   : nullptr;
    if (row >= kInstancedSHFirst + 3 && row <= kInstancedSHLast)
        return (source.given & ExplicitInstanceSource::kGivenSecondOrder) != 0
                   ? source.secondOrder[row - kInstancedSHFirst - 3]
                   : nullptr;
    if (row == kInstancedProbesOcclusion)
        return (source.given & ExplicitInstanceSource::kGivenProbeOcclusion) != 0 ? source.probeOcclusion : nullptr;
    return nullptr;
}

// An ordinary property: the per-instance array as far as it goes, then the material's value or the default.
void WriteExplicitOrdinary(const InstancedPass& pass, void* const* blocks, uint32_t first, uint32_t count,
                           const ShaderPropertySheet* material, const ExplicitInstanceSource& source, bool report)
{
    const InstancedProperty& property = pass.property;
    const uint32_t elementFloats = SheetElementFloats(property.Shape());
    // A value wider than its sheet element would read into the next element, or past the last one.
    if (property.componentCount > elementFloats)
    {
        if (report)
            WarnInstancedUnsupported(property);
        return;
    }
    const ShaderPropertySheet* perInstance = source.sheet;
    const uint32_t last = first + count;
    int32_t index = -1;
    uint32_t offset = 0;
    uint32_t fillStart = first;
    if (FindInstancedPropertySource(property.name, property.Shape(), perInstance, material, index, offset) == 0)
    {
        // A value that is not an array counts as one element, so it reaches instance 0 and the
        // rest take the fallback.
        const uint32_t elements = uint32_t(std::max(1, perInstance->GetArraySize(index)));
        const float* values = perInstance->ValueAt<float>(offset);
        // "zorva_SHC" may carry a per-instance occlusion component in its w.
        static const int32_t s_Occlusion = GetPropertyID("zorva_ProbesOcclusion");
        // Searched for only when the row being written is zorva_SHC and the channel is 0 to 3; a
        // channel of -1 turns this off.
        const int32_t occlusion =
            property.builtin == kInstancedSHLast && source.occlusionChannel >= 0 && source.occlusionChannel < 4
                ? perInstance->FindPropertyIndex(s_Occlusion, kShaderPropVector)
                : -1;
        const uint32_t occlusionCount =
            occlusion >= 0 ? uint32_t(std::max(1, perInstance->GetArraySize(occlusion))) : 0;
        // With 3 elements, first 2 and count 4, instance 2 comes from the array into slot 0 and
        // instances 3 to 5 take the fallback in slots 1 to 3. When first is already past the array
        // the loop does not run at all.
        for (; fillStart < std::min(elements, last); ++fillStart)
        {
            const float* value = values + size_t(fillStart) * elementFloats;
            float withOcclusion[4];
            if (fillStart < occlusionCount)
            {
                // The sheet is read-only here, so w is replaced in a local copy. For instance 5
                // and channel 2 it comes from float 5 * 4 + 2 = 22 of the occlusion array.
                // Instances past that array keep their own w.
                std::memcpy(withOcclusion, value, sizeof(withOcclusion));
                withOcclusion[3] = perInstance->ValueAt<float>(
                    perInstance->GetValueOffset(occlusion))[size_t(fillStart) * 4 + size_t(source.occlusionChannel)];
                value = withOcclusion;
            }
            pass.store(value, InstanceSlot(blocks, property, fillStart - first));
        }
    }
    if (fillStart >= last)
        return;
    // Also the path for a property that only the material has: fillStart is then still first, and
    // each instance gets the material's value.
    const float* value = InstancedFallbackValue(property, material);
    for (uint32_t k = fillStart; k < last; ++k)
        pass.store(value, InstanceSlot(blocks, property, k - first));
}
} // namespace instancing_explicit_source
} // namespace

using namespace instancing_copy_loop;
using namespace instancing_explicit_source;

// The cases below run from special to general, and their order matters: matrices first, then
// values given directly, then the lookup by name. Instances first to first + count - 1 are read
// from the source, while the blocks are filled from slot 0.
void CopyInstancedPropertiesFromArrays(const dynamic_array<InstancedProperty>& properties, void* const* blocks,
                                       uint32_t first, uint32_t count, const ShaderPropertySheet* material,
                                       const ExplicitInstanceSource& source, uint32_t contiguousGroups, bool report)
{
    ForEachInstancedPass(
        properties, contiguousGroups, source.mergeSuppression, report,
        [&](const InstancedPass& pass)
        {
            const InstancedProperty& property = pass.property;
            const uint8_t row = property.builtin;
            const bool matrixRow = row == kInstancedObjectToWorld || row == kInstancedWorldToObject;
            // The matrix rows: 16 floats alone, 32 as the pair; halves of the pair are not supplied.
            if (matrixRow && (property.componentCount == 32 || pass.members > 1))
            {
                if (property.Kind() == kInstancedFloat && pass.members > 1)
                    WriteExplicitMatrices(property, true, blocks, first, count, source);
                else if (report)
                    WarnInstancedUnhandled(property);
                return true;
            }
            // A matrix row in another layout, such as halves, goes on to the ordinary path and is
            // looked up in the sheets under its own name.
            if (matrixRow && property.Kind() == kInstancedFloat && property.componentCount == 16)
            {
                WriteExplicitMatrices(property, false, blocks, first, count, source);
                return true;
            }
            // No sheet element holds 32 floats, so nothing could supply this entry.
            if (pass.members == 1 && property.componentCount == 32)
            {
                if (report)
                    WarnInstancedUnhandled(property);
                return true;
            }
            // The light-probe rows and groups with their values given, the same for every instance.
            const bool given = property.Kind() != kInstancedInt && GivenProbeValue(source, row) != nullptr &&
                               property.componentCount == 4 * pass.members;
            if (given)
            {
                // Enough for the longest probe group, four rows of 4 floats.
                float values[16];
                for (uint32_t i = 0; i < pass.members; ++i)
                    std::memcpy(values + 4 * i, GivenProbeValue(source, uint8_t(row + i)), 4 * sizeof(float));
                for (uint32_t k = 0; k < count; ++k)
                    pass.store(values, InstanceSlot(blocks, property, k));
                return true;
            }
            // Any other group is written member by member, as ordinary properties.
            if (pass.members > 1)
                return false;
            WriteExplicitOrdinary(pass, blocks, first, count, material, source, report);
            return true;
        });
}

void CopyInstancedPropertiesFromSingleArray(const dynamic_array<InstancedProperty>& properties, void* const* blocks,
                                            uint32_t first, uint32_t count, const ShaderPropertySheet* material,
                                            const SingleArrayInstanceSource& source, bool report)
{
    // Every group member by member: one element holds one member's value.
    ForEachInstancedPass(
        properties, 0, ~0u, report,
        [&](const InstancedPass& pass)
        {
            const InstancedProperty& property = pass.property;
            // Entries with another name are passed over silently and keep what the blocks hold.
            // The name compared is the recorded one, so a built-in is matched by the name its
            // single value is set with.
            if (property.Kind() == kInstancedInt || property.name != source.name)
                return true;
            if (property.Shape() != source.kind)
            {
                if (report)
                    WarningStringMsg("Instancing: Property '%s' type mismatched. Values are undefined.",
                                     InstancedPropertyText(property.name));
                return true;
            }
            const uint32_t elementFloats = SheetElementFloats(property.Shape());
            if (property.componentCount > elementFloats)
            {
                if (report)
                    WarnInstancedUnsupported(property);
                return true;
            }
            const uint32_t last = first + count;
            uint32_t k = first;
            // The array is indexed by the instance number in the whole draw, not by the slot: with
            // first 100, slot 0 reads element 100. A null array leaves k at first, and the
            // fallback then covers the whole range.
            if (source.values != nullptr)
                for (; k < std::min(source.elementCount, last); ++k)
                    pass.store(source.values + size_t(k) * elementFloats, InstanceSlot(blocks, property, k - first));
            static const float kZero[16] = {};
            int32_t index = -1;
            uint32_t offset = 0;
            const float* value =
                FindInstancedPropertySource(property.name, property.Shape(), nullptr, material, index, offset) == 1
                    ? material->ValueAt<float>(offset)
                    : kZero;
            for (; k < last; ++k)
                pass.store(value, InstanceSlot(blocks, property, k - first));
            return true;
        });
}

namespace
{
namespace instancing_node_source
{
// The custom sheet a node's record draws with (the single one, or the one of the drawn sub-mesh) and the hash of
// that sheet's layout.
const ShaderPropertySheet* NodeSheet(const RenderNode& node, uint32_t subMeshIndex, uint32_t& layoutHash)
{
    // The hash stays 0 on the paths that return null, so nodes without a sheet compare equal to
    // each other.
    layoutHash = 0;
    if (node.customProperties == nullptr)
        return nullptr;
    if (!node.HasCustomPropertyArray())
    {
        layoutHash = node.customPropertyLayoutHash;
        return static_cast<const ShaderPropertySheet*>(node.customProperties);
    }
    // The array has one record per material, counted from the node's first sub-mesh: sub-mesh 7
    // with firstSubMesh 5 reads record 2. The subtraction is done in signed 64 bits, so an index
    // below the first turns negative and is caught instead of wrapping.
    const int64_t entry = int64_t(subMeshIndex) - int64_t(node.rendererData.staticBatchInfo.firstSubMesh);
    if (entry < 0 || entry >= node.materialCount)
        return nullptr;
    const RenderNodeCustomProperties& record =
        static_cast<const RenderNodeCustomProperties*>(node.customProperties)[entry];
    layoutHash = record.layoutHash;
    return record.sheet;
}

// A sprite's colour as the shader sees it: the same 8-bit value that CPU-written sprites carry in their vertices
// (linear when the project is), so a sprite looks the same whichever path draws it. Flips as (1 - 2x, 1 - 2y).
void SpriteInstanceValues(const RenderNode& node, float color[4], float flip[2])
{
    const SpriteNodeData* data = static_cast<const SpriteNodeData*>(node.perTypeData);
    // A node without sprite data is drawn white and unflipped.
    const ColorRGBA32 packed = RendererColorToRGBA32(data != nullptr ? data->color : ColorRGBAf(1, 1, 1, 1));
    color[0] = float(packed.r) / 255.0f;
    color[1] = float(packed.g) / 255.0f;
    color[2] = float(packed.b) / 255.0f;
    color[3] = float(packed.a) / 255.0f;
    flip[0] = data != nullptr && data->flipX != 0 ? -1.0f : 1.0f;
    flip[1] = data != nullptr && data->flipY != 0 ? -1.0f : 1.0f;
}
} // namespace instancing_node_source
} // namespace

using namespace instancing_node_source;

// A node counts as a sprite when its draw function is the sprite one. This has to be known before
// perTypeData is read as SpriteNodeData. On false the caller leaves the sprite entries unwritten.
bool CheckSpriteRendererForInstancing(const RenderNode& node)
{
    if (node.draw == &DrawSpriteNode)
        return true;
    WarningStringObject("Instancing: Use SpriteColor or SpriteFlip for renderers that are not sprite renderers. "
                        "Values are undefined.",
                        node.instanceID);
    return false;
}

// Each instance owns slotsPerInstance consecutive slots, and the first of them is its record.
const BatchInstanceData& RenderNodeInstanceSource::Record(uint32_t instance) const
{
    return slots[size_t(instance) * slotsPerInstance];
}

const float* RenderNodeInstanceSource::Vector(uint32_t instance, uint32_t slot) const
{
    static const float kZero[4] = {};
    // Slot 0 holds the record and can never hold a vector, so the number 0 is free to mean that
    // the value is absent.
    if (slot == 0)
        return kZero;
    static_assert(sizeof(BatchInstanceData) == 4 * sizeof(float), "a slot holds one vector");
    return reinterpret_cast<const float*>(&slots[size_t(instance) * slotsPerInstance + slot]);
}

namespace
{
namespace instancing_node_rows
{
using namespace instancing_copy_loop;

// The slot of built-in row 4 to 13 within an instance's slots.
uint32_t SlotOfRow(const RenderNodeInstanceSource& source, uint32_t row)
{
    // An absent set must stay 0 and not become 0 plus the row's distance, which would point at
    // some other slot. With lightProbeSlot 1, row 7 is in slot 1 + 7 - 4 = 4.
    if (row >= kInstancedSHFirst && row <= kInstancedSHLast)
        return source.lightProbeSlot == 0 ? 0 : source.lightProbeSlot + row - kInstancedSHFirst;
    if (row == kInstancedProbesOcclusion)
        return source.occlusionSlot;
    return source.lightmapSlot == 0 ? 0 : source.lightmapSlot + row - kInstancedLightmapST;
}

// Whether the render-node source supplies a built-in row (or the group it starts, `members` long) in this element
// kind and component count.
bool NodeSourceSupplies(uint8_t row, uint32_t members, uint8_t kind, uint32_t components)
{
    if (kind == kInstancedInt)
        return false;
    const bool isFloat = kind == kInstancedFloat;
    if (members > 1)
    {
        switch (row)
        {
        case kInstancedSpriteFlip:
            return components == 6;
        case kInstancedSHFirst:
            return components == 12;
        case kInstancedSHFirst + 3:
            return components == 16;
        case kInstancedLightmapST:
            return isFloat && components == 8;
        case kInstancedObjectToWorld:
            return isFloat && components == 32;
        default:
            return false;
        }
    }
    switch (row)
    {
    case kInstancedRenderingLayer:
        return isFloat && components == 1;
    case kInstancedLODFade:
        return isFloat && components == 2;
    case kInstancedSpriteFlip:
        return components == 2;
    case kInstancedSpriteColor:
        return components == 4;
    case kInstancedLightmapST:
    case kInstancedDynamicLightmapST:
        return isFloat && components == 4;
    case kInstancedObjectToWorld:
    case kInstancedWorldToObject:
        return isFloat && components == 16;
    default:
        // The light-probe coefficients and the probe occlusion.
        return components == 4;
    }
}

// An ordinary property per renderer: one lookup for each run of instances whose custom sheets share a layout,
// each instance still reading its own sheet at the offset found.
void WriteNodeOrdinary(const InstancedPass& pass, void* const* blocks, uint32_t first, uint32_t count,
                       const ShaderPropertySheet* material, const RenderNodeInstanceSource& source, bool report)
{
    const InstancedProperty& property = pass.property;
    if (property.componentCount > SheetElementFloats(property.Shape()))
    {
        if (report)
            WarnInstancedUnsupported(property);
        return;
    }
    static const float kZero[16] = {};
    const RenderNodeQueue& queue = *source.queue;
    // Gives the sheet of instance k and the hash of its layout, both taken through the instance's
    // record.
    const auto sheetOf = [&](uint32_t k, uint32_t& hash)
    {
        const BatchInstanceData& record = source.Record(first + k);
        return NodeSheet(queue.GetNode(record.nodeIndex), record.subMeshIndex, hash);
    };
    for (uint32_t k = 0; k < count;)
    {
        uint32_t hash = 0;
        const ShaderPropertySheet* own = sheetOf(k, hash);
        int32_t index = -1;
        uint32_t offset = 0;
        const int32_t found =
            FindInstancedPropertySource(property.name, property.Shape(), own, material, index, offset);
        uint32_t end = k;
        while (end < count)
        {
            uint32_t nextHash = 0;
            const ShaderPropertySheet* next = sheetOf(end, nextHash);
            // Sheets with an equal layout hold the property at the same offset, so the lookup of
            // the run's first instance serves them all. Null is compared too, since the hash alone
            // does not tell a missing sheet from a present one. Layouts A, A, B take two lookups.
            if (nextHash != hash || (next == nullptr) != (own == nullptr))
                break;
            // next is not null when found is 0: the run's first sheet had the property, and the
            // run ends where null and non-null meet.
            const float* value = found == 0   ? next->ValueAt<float>(offset)
                                 : found == 1 ? material->ValueAt<float>(offset)
                                              : kZero;
            pass.store(value, InstanceSlot(blocks, property, end));
            ++end;
        }
        // The instance that opens a run always matches itself, so a run is at least one long and
        // the outer loop moves on.
        k = end;
    }
}
} // namespace instancing_node_rows
} // namespace

using namespace instancing_node_rows;

void CopyInstancedPropertiesFromRenderNodes(const dynamic_array<InstancedProperty>& properties, void* const* blocks,
                                            uint32_t first, uint32_t count, const ShaderPropertySheet* material,
                                            const RenderNodeInstanceSource& source, uint32_t contiguousGroups,
                                            bool report)
{
    // The sprite test below reads the record of instance 0 of the range, which exists only when
    // the range is not empty.
    if (count == 0)
        return;
    const RenderNodeQueue& queue = *source.queue;
    const auto nodeOf = [&](uint32_t k) -> const RenderNode&
    { return queue.GetNode(source.Record(first + k).nodeIndex); };
    // -1 until a sprite row asks whether the run is of sprites; a run holds renderers of one kind, so its first
    // node answers for all, once per call.
    int32_t spriteRun = -1;
    ForEachInstancedPass(
        properties, contiguousGroups, source.mergeSuppression, report,
        [&](const InstancedPass& pass)
        {
            const InstancedProperty& property = pass.property;
            const uint8_t row = property.builtin;
            if (row == kNotBuiltinInstanced)
            {
                WriteNodeOrdinary(pass, blocks, first, count, material, source, report);
                return true;
            }
            // A refused group is taken as handled, so the loop does not retry its members one by
            // one; the warning names the first of them.
            if (!NodeSourceSupplies(row, pass.members, property.Kind(), property.componentCount))
            {
                if (report)
                    WarnInstancedUnhandled(property);
                return true;
            }
            if (row == kInstancedSpriteFlip || row == kInstancedSpriteColor)
            {
                // Kept across passes, so a run that is not of sprites is warned about once even
                // when both sprite rows are present.
                if (spriteRun < 0)
                    spriteRun =
                        (report ? CheckSpriteRendererForInstancing(nodeOf(0)) : nodeOf(0).draw == &DrawSpriteNode) ? 1
                                                                                                                   : 0;
                if (spriteRun == 0)
                    return true;
            }
            // Sized for the largest pass, the matrix pair. Each case fills at least the components
            // its pass stores.
            float values[32];
            for (uint32_t k = 0; k < count; ++k)
            {
                const RenderNode& node = nodeOf(k);
                switch (row)
                {
                case kInstancedRenderingLayer:
                    // The mask's bits are copied unconverted into the first float. The float
                    // writer copies bits as well, so they arrive in the block unchanged.
                    std::memcpy(values, &node.rendererData.renderingLayerMask, 4);
                    break;
                case kInstancedLODFade:
                {
                    const float fade = std::fabs(node.lodFade);
                    values[0] = fade;
                    // The second value is the fade rounded down to sixteenths and held at 15/16: a
                    // fade of 0.3 gives 4.8, then 4, then 0.25, and a fade of 1 gives 0.9375
                    // instead of 1. The sign of lodFade is dropped first.
                    values[1] = std::fmin(std::floor(fade * 16.0f), 15.0f) / 16.0f;
                    break;
                }
                case kInstancedSpriteFlip:
                    // Flip first, then the colour of the merged group.
                    SpriteInstanceValues(node, values + 2, values);
                    break;
                case kInstancedSpriteColor:
                {
                    float flips[2];
                    SpriteInstanceValues(node, values, flips);
                    break;
                }
                case kInstancedObjectToWorld:
                    // The node's own matrix is passed as an array of one, so element 0 is always
                    // in range, and the inverse is zeros only when the matrix cannot be inverted.
                    if (pass.members > 1)
                        WriteInstanceMatrixPair(0, values, &node.transformInfo.worldMatrix, 1);
                    else
                        WriteInstanceMatrix(0, values, &node.transformInfo.worldMatrix, 1);
                    break;
                case kInstancedWorldToObject:
                    WriteInstanceInverseMatrix(0, values, &node.transformInfo.worldMatrix, 1);
                    break;
                default:
                    // Light-probe, occlusion and lightmap rows, alone or merged. Each member is
                    // fetched through its own slot, and an absent one gives four zeros.
                    for (uint32_t i = 0; i < pass.members; ++i)
                        std::memcpy(values + 4 * i, source.Vector(first + k, SlotOfRow(source, row + i)),
                                    4 * sizeof(float));
                    break;
                }
                pass.store(values, InstanceSlot(blocks, property, k));
            }
            return true;
        });
}
