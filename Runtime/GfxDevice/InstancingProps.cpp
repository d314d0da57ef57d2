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
struct BuiltinInstancedName
{
    const char* member;
    const char* property;
};

// Members whose name ends in "Array" are recorded under the name the renderer sets the single value with,
// except for the matrices, whose arrays are what a script hands over.
const BuiltinInstancedName kBuiltinInstanced[kBuiltinInstancedCount] = {
    {"zorva_RenderingLayerArray", "zorva_RenderingLayer"},
    {"zorva_LODFadeArray", "zorva_LODFade"},
    {"zorva_SpriteFlipArray", "zorva_SpriteFlipArray"},
    {"zorva_SpriteRendererColorArray", "zorva_SpriteRendererColorArray"},
    {"zorva_SHArArray", "zorva_SHAr"},
    {"zorva_SHAgArray", "zorva_SHAg"},
    {"zorva_SHAbArray", "zorva_SHAb"},
    {"zorva_SHBrArray", "zorva_SHBr"},
    {"zorva_SHBgArray", "zorva_SHBg"},
    {"zorva_SHBbArray", "zorva_SHBb"},
    {"zorva_SHCArray", "zorva_SHC"},
    {"zorva_ProbesOcclusionArray", "zorva_ProbesOcclusion"},
    {"zorva_LightmapSTArray", "zorva_LightmapST"},
    {"zorva_DynamicLightmapSTArray", "zorva_DynamicLightmapST"},
    {"zorva_ObjectToWorldArray", "zorva_ObjectToWorldArray"},
    {"zorva_WorldToObjectArray", "zorva_WorldToObjectArray"},
};

// Element kind of a parameter type; -1 for a type that cannot be instanced.
int32_t ElementKindOf(int32_t parameterType)
{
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

// Components a sheet section holds per element, 0 for a component count that section cannot fill.
uint32_t SheetComponents(uint8_t shape, uint8_t componentCount)
{
    if (shape == kInstancedScalar)
        return componentCount == 1 ? 1 : 0;
    if (shape == kInstancedVector)
        return componentCount >= 1 && componentCount <= 4 ? 4 : 0;
    return componentCount == 16 ? 16 : 0;
}

void StoreComponents(const InstancedProperty& property, const float* values, uint8_t* destination)
{
    switch (property.Kind())
    {
    case kInstancedFloat:
        std::memcpy(destination, values, property.componentCount * sizeof(float));
        break;
    case kInstancedHalf:
        for (uint32_t c = 0; c < property.componentCount; ++c)
        {
            const uint16_t half = FloatToHalf(values[c]);
            std::memcpy(destination + c * 2, &half, 2);
        }
        break;
    default:
        // Integers keep the value truncated towards zero.
        for (uint32_t c = 0; c < property.componentCount; ++c)
        {
            const int32_t value = int32_t(values[c]);
            std::memcpy(destination + c * 4, &value, 4);
        }
        break;
    }
}
} // namespace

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
    if (element < 0 || element >= matrixCount || !matrices[element].InvertAffine(inverse))
    {
        std::memset(destination, 0, 16 * sizeof(float));
        return;
    }
    std::memcpy(destination, inverse.GetPtr(), 16 * sizeof(float));
}

void WriteInstanceMatrixPair(int32_t element, float* destination, const Matrix4x4f* matrices, int32_t matrixCount)
{
    WriteInstanceMatrix(element, destination, matrices, matrixCount);
    WriteInstanceInverseMatrix(element, destination + 16, matrices, matrixCount);
}

const char* InstancedPropertyText(int32_t name)
{
    FastPropertyName id;
    id.index = name;
    return id.GetName();
}

const char* GetBuiltinInstancedMemberName(int32_t index)
{
    return index >= 0 && index < kBuiltinInstancedCount ? kBuiltinInstanced[index].member : nullptr;
}

const char* GetBuiltinInstancedPropertyName(int32_t index)
{
    return index >= 0 && index < kBuiltinInstancedCount ? kBuiltinInstanced[index].property : nullptr;
}

uint8_t FindBuiltinInstanced(int32_t memberName)
{
    static int32_t s_Names[kBuiltinInstancedCount] = {};
    static const bool s_Ready = []
    {
        for (int32_t i = 0; i < kBuiltinInstancedCount; ++i)
            s_Names[i] = GetPropertyID(kBuiltinInstanced[i].member);
        return true;
    }();
    (void)s_Ready;
    for (int32_t i = 0; i < kBuiltinInstancedCount; ++i)
        if (s_Names[i] == memberName)
            return uint8_t(i);
    return kNotBuiltinInstanced;
}

int32_t AddInstancedProperty(dynamic_array<InstancedProperty>& properties, const StructMember& member,
                             int32_t constantBuffer, int32_t offset, int32_t stride)
{
    const int32_t kind = ElementKindOf(member.type);
    if (kind < 0 || offset < 0 || offset > 0xFFFF || stride < 0 || stride > 0xFFFF)
        return -1;
    InstancedProperty record;
    record.builtin = FindBuiltinInstanced(member.name);
    record.name = record.builtin == kNotBuiltinInstanced ? member.name
                                                         : GetPropertyID(kBuiltinInstanced[record.builtin].property);
    record.constantBuffer = uint8_t(constantBuffer);
    const uint8_t shape = (member.flags & kValueParamMatrix) != 0           ? kInstancedMatrix
                          : (member.rowCount > 1 || member.columnCount > 1) ? kInstancedVector
                                                                            : kInstancedScalar;
    record.type = uint8_t(shape << 4 | kind);
    record.componentCount = uint8_t(std::max(1, member.rowCount * member.columnCount));
    record.offset = uint16_t(offset);
    record.stride = uint16_t(stride);
    const auto at = std::lower_bound(
        properties.begin(), properties.end(), record,
        [](const InstancedProperty& a, const InstancedProperty& b)
        { return a.constantBuffer != b.constantBuffer ? a.constantBuffer < b.constantBuffer : a.offset < b.offset; });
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
// Built-in groups: the rows that start one and their lengths (sprite flip and colour, the first three and the last
// four light-probe coefficients, the two lightmap scale-offsets, the matrix and its inverse).
uint32_t BuiltinGroupLength(uint8_t row)
{
    switch (row)
    {
    case kInstancedSpriteFlip:
    case kInstancedLightmapST:
    case kInstancedObjectToWorld:
        return 2;
    case kInstancedSHFirst:
        return 3;
    case kInstancedSHFirst + 3:
        return 4;
    default:
        return 0;
    }
}

// The length of the group that starts at entry p and is written as one block, 0 when entry p stands alone.
uint32_t MergedGroupAt(const dynamic_array<InstancedProperty>& properties, size_t p, uint32_t contiguousGroups,
                       uint32_t suppression)
{
    const uint8_t row = properties[p].builtin;
    if (row == kNotBuiltinInstanced || (contiguousGroups & (1u << row)) == 0 || (suppression & (1u << row)) != 0)
        return 0;
    const uint32_t length = BuiltinGroupLength(row);
    return length >= 2 && p + length <= properties.size() ? length : 0;
}

// The group's entries as one property: the first's place, stride and type, every member's components.
InstancedProperty MergedProperty(const dynamic_array<InstancedProperty>& properties, size_t p, uint32_t length)
{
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

uint32_t FindContiguousBuiltinGroups(const dynamic_array<InstancedProperty>& properties)
{
    uint32_t groups = 0;
    for (size_t p = 0; p < properties.size();)
    {
        const InstancedProperty& head = properties[p];
        const uint32_t length = head.builtin != kNotBuiltinInstanced ? BuiltinGroupLength(head.builtin) : 0;
        bool contiguous = length >= 2 && p + length <= properties.size();
        for (uint32_t i = 1; contiguous && i < length; ++i)
        {
            const InstancedProperty& before = properties[p + i - 1];
            const InstancedProperty& member = properties[p + i];
            contiguous = member.builtin == head.builtin + i && member.constantBuffer == before.constantBuffer &&
                         member.stride == before.stride && member.Kind() == before.Kind() &&
                         member.offset == before.End();
        }
        if (contiguous)
        {
            groups |= 1u << head.builtin;
            p += length;
        }
        else
            ++p;
    }
    return groups;
}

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
    indexCount = -1;
    indices = nullptr;
}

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
        given |= kGivenSecondOrder;
    }
    else
        mergeSuppression |= 1u << (kInstancedSHFirst + 3);
    if (occlusion != nullptr)
    {
        std::memcpy(probeOcclusion, occlusion->GetPtr(), sizeof(probeOcclusion));
        given |= kGivenProbeOcclusion;
        occlusionChannel = -1;
    }
    else
        occlusionChannel = channel;
    indices = list;
    indexCount = list != nullptr ? std::max(listCount, 0) : -1;
}

void ExplicitInstanceSource::Release()
{
    if (sheet != nullptr)
        sheet->Release();
    sheet = nullptr;
}

void ExplicitInstanceSource::Assign(const ExplicitInstanceSource& other)
{
    if (this == &other)
        return;
    Release();
    *this = other;
    if (sheet != nullptr)
        sheet->AddRef();
}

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
namespace instancing_explicit_source
{
// The matrix rows from the per-instance matrices: instance k takes element k, or index[k] with a list. Instances
// past the array or the list, and elements outside the array, get zeros.
// The per-instance matrices of the source, null when it has none.
const Matrix4x4f* ExplicitMatrices(const ExplicitInstanceSource& source, int32_t& matrixCount)
{
    static const int32_t s_World = GetPropertyID("zorva_ObjectToWorldArray");
    const ShaderPropertySheet* sheet = source.sheet;
    const int32_t world = sheet != nullptr ? sheet->FindPropertyIndex(s_World, kShaderPropMatrix) : -1;
    matrixCount = world >= 0 ? std::max(1, sheet->GetArraySize(world)) : 0;
    return world >= 0 ? sheet->ValueAt<Matrix4x4f>(sheet->GetValueOffset(world)) : nullptr;
}

// Instance k takes element k, or index[k] with a list; -1 past the array or the list.
int32_t ExplicitMatrixElement(const ExplicitInstanceSource& source, uint32_t instance, int32_t matrixCount)
{
    const uint32_t available = source.indices != nullptr ? uint32_t(source.indexCount) : uint32_t(matrixCount);
    return instance >= available ? -1 : (source.indices != nullptr ? source.indices[instance] : int32_t(instance));
}

// The matrix rows (alone, or both as one block) from the per-instance matrices; instances past the array or the
// list, and elements outside the array, get zeros.
void WriteExplicitMatrices(const InstancedProperty& property, bool pair, uint8_t* block, uint32_t first, uint32_t count,
                           const ExplicitInstanceSource& source)
{
    int32_t matrixCount = 0;
    const Matrix4x4f* matrices = ExplicitMatrices(source, matrixCount);
    if (matrices == nullptr)
        return;
    for (uint32_t k = 0; k < count; ++k)
    {
        const int32_t element = ExplicitMatrixElement(source, first + k, matrixCount);
        float* destination = reinterpret_cast<float*>(block + size_t(k) * property.stride + property.offset);
        if (pair)
            WriteInstanceMatrixPair(element, destination, matrices, matrixCount);
        else if (property.builtin == kInstancedObjectToWorld)
            WriteInstanceMatrix(element, destination, matrices, matrixCount);
        else
            WriteInstanceInverseMatrix(element, destination, matrices, matrixCount);
    }
}

void WarnExplicitUnhandled(const InstancedProperty& property)
{
    WarningStringMsg("Instancing: Unhandled property '%s'. Values are undefined.",
                     InstancedPropertyText(property.name));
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
} // namespace instancing_explicit_source
} // namespace

using namespace instancing_explicit_source;

void CopyInstancedPropertiesFromArrays(const dynamic_array<InstancedProperty>& properties, void* const* blocks,
                                       uint32_t first, uint32_t count, const ShaderPropertySheet* material,
                                       const ExplicitInstanceSource& source, uint32_t contiguousGroups, bool report)
{
    static const float kZero[16] = {};
    static const float kOne[4] = {1, 1, 1, 1};
    const ShaderPropertySheet* perInstance = source.sheet;
    const uint32_t last = first + count;
    for (size_t p = 0; p < properties.size(); ++p)
    {
        const InstancedProperty& property = properties[p];
        uint8_t* block = static_cast<uint8_t*>(blocks[property.constantBuffer]);
        const auto destination = [&](uint32_t instance)
        { return block + size_t(instance - first) * property.stride + property.offset; };
        // A contiguous group this source supplies is written as one block per instance; one it does not supply
        // is written member by member.
        if (const uint32_t length = MergedGroupAt(properties, p, contiguousGroups, source.mergeSuppression))
        {
            const InstancedProperty whole = MergedProperty(properties, p, length);
            const uint8_t row = property.builtin;
            if (row == kInstancedObjectToWorld)
            {
                if (property.Kind() == kInstancedFloat)
                    WriteExplicitMatrices(whole, true, block, first, count, source);
                else if (report)
                    WarnExplicitUnhandled(whole);
                p += length - 1;
                continue;
            }
            // Only the light-probe groups with their values given: rows 4 and 7 start them.
            if (property.Kind() != kInstancedInt && GivenProbeValue(source, row) != nullptr)
            {
                float values[16];
                for (uint32_t i = 0; i < length; ++i)
                    std::memcpy(values + 4 * i, GivenProbeValue(source, uint8_t(row + i)), 4 * sizeof(float));
                for (uint32_t k = first; k < last; ++k)
                    StoreComponents(whole, values, destination(k));
                p += length - 1;
                continue;
            }
        }
        const uint32_t components = SheetComponents(property.Shape(), property.componentCount);
        if (components == 0)
        {
            if (report)
                WarningStringMsg("Instancing: Ignore property '%s' because the data type is not supported. Values are "
                                 "undefined.",
                                 InstancedPropertyText(property.name));
            continue;
        }
        const uint8_t row = property.builtin;
        if ((row == kInstancedObjectToWorld || row == kInstancedWorldToObject) && property.Kind() == kInstancedFloat &&
            property.componentCount == 16)
        {
            WriteExplicitMatrices(property, false, block, first, count, source);
            continue;
        }
        if (property.componentCount == 4 && property.Kind() != kInstancedInt)
            if (const float* given = GivenProbeValue(source, row))
            {
                for (uint32_t k = first; k < last; ++k)
                    StoreComponents(property, given, destination(k));
                continue;
            }

        // An ordinary property: the per-instance array as far as it goes, then the material's value.
        int32_t index = -1;
        uint32_t offset = 0;
        const int32_t found =
            FindInstancedPropertySource(property.name, property.Shape(), perInstance, material, index, offset);
        uint32_t fillStart = first;
        if (found == 0)
        {
            const uint32_t elements = uint32_t(std::max(1, perInstance->GetArraySize(index)));
            const float* values = perInstance->ValueAt<float>(offset);
            // "zorva_SHC" may carry a per-instance occlusion component in its w.
            static const int32_t s_Occlusion = GetPropertyID("zorva_ProbesOcclusion");
            const int32_t occlusion =
                row == kInstancedSHLast && source.occlusionChannel >= 0 && source.occlusionChannel < 4
                    ? perInstance->FindPropertyIndex(s_Occlusion, kShaderPropVector)
                    : -1;
            const uint32_t occlusionCount =
                occlusion >= 0 ? uint32_t(std::max(1, perInstance->GetArraySize(occlusion))) : 0;
            for (; fillStart < std::min(elements, last); ++fillStart)
            {
                const float* value = values + size_t(fillStart) * components;
                float withOcclusion[4];
                if (fillStart < occlusionCount)
                {
                    std::memcpy(withOcclusion, value, sizeof(withOcclusion));
                    withOcclusion[3] = perInstance->ValueAt<float>(perInstance->GetValueOffset(
                        occlusion))[size_t(fillStart) * 4 + size_t(source.occlusionChannel)];
                    value = withOcclusion;
                }
                StoreComponents(property, value, destination(fillStart));
            }
        }
        else if (perInstance != nullptr)
        {
            for (int32_t other = kShaderPropFloat; other <= kShaderPropMatrix; ++other)
                if (other != property.Shape() && perInstance->FindPropertyIndex(property.name, other) >= 0)
                {
                    if (report)
                        WarningStringMsg("Instancing: Property '%s' type mismatched. Values are undefined.",
                                         InstancedPropertyText(property.name));
                    break;
                }
        }
        if (fillStart >= last)
            continue;
        const int32_t materialIndex =
            material != nullptr ? material->FindPropertyIndex(property.name, property.Shape()) : -1;
        const float* value = materialIndex >= 0 ? material->ValueAt<float>(material->GetValueOffset(materialIndex))
                             : row == kInstancedProbesOcclusion ? kOne
                                                                : kZero;
        for (uint32_t k = fillStart; k < last; ++k)
            StoreComponents(property, value, destination(k));
    }
}

namespace
{
namespace instancing_node_source
{
// The custom sheet a node's record draws with: the single one, or the one of the drawn sub-mesh.
const ShaderPropertySheet* NodeSheet(const RenderNode& node, uint32_t subMeshIndex)
{
    if (node.customProperties == nullptr)
        return nullptr;
    if (!node.HasCustomPropertyArray())
        return static_cast<const ShaderPropertySheet*>(node.customProperties);
    const int64_t entry = int64_t(subMeshIndex) - int64_t(node.rendererData.staticBatchInfo.firstSubMesh);
    if (entry < 0 || entry >= node.materialCount)
        return nullptr;
    return static_cast<const RenderNodeCustomProperties*>(node.customProperties)[entry].sheet;
}

void WarnUnhandled(const InstancedProperty& property)
{
    WarningStringMsg("Instancing: Unhandled property '%s'. Values are undefined.",
                     InstancedPropertyText(property.name));
}

// A sprite's colour as the shader sees it: the same 8-bit value that CPU-written sprites carry in their vertices
// (linear when the project is), so a sprite looks the same whichever path draws it. Flips as (1 - 2x, 1 - 2y).
void SpriteInstanceValues(const RenderNode& node, float color[4], float flip[2])
{
    const SpriteNodeData* data = static_cast<const SpriteNodeData*>(node.perTypeData);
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

bool CheckSpriteRendererForInstancing(const RenderNode& node)
{
    if (node.draw == &DrawSpriteNode)
        return true;
    WarningStringObject("Instancing: Use SpriteColor or SpriteFlip for renderers that are not sprite renderers. "
                        "Values are undefined.",
                        node.instanceID);
    return false;
}

namespace
{
// Whether the run is of sprites; the warning is left to the first writer of a run.
bool SpriteRun(const RenderNode& node, bool report)
{
    return report ? CheckSpriteRendererForInstancing(node) : node.draw == &DrawSpriteNode;
}
} // namespace

const BatchInstanceData& RenderNodeInstanceSource::Record(uint32_t instance) const
{
    return slots[size_t(instance) * slotsPerInstance];
}

const float* RenderNodeInstanceSource::Vector(uint32_t instance, uint32_t slot) const
{
    static const float kZero[4] = {};
    if (slot == 0)
        return kZero;
    static_assert(sizeof(BatchInstanceData) == 4 * sizeof(float), "a slot holds one vector");
    return reinterpret_cast<const float*>(&slots[size_t(instance) * slotsPerInstance + slot]);
}

namespace
{
// The slot of built-in row 4 to 13 within an instance's slots.
uint32_t SlotOfRow(const RenderNodeInstanceSource& source, uint32_t row)
{
    if (row >= kInstancedSHFirst && row <= kInstancedSHLast)
        return source.lightProbeSlot == 0 ? 0 : source.lightProbeSlot + row - kInstancedSHFirst;
    if (row == kInstancedProbesOcclusion)
        return source.occlusionSlot;
    return source.lightmapSlot == 0 ? 0 : source.lightmapSlot + row - kInstancedLightmapST;
}
} // namespace

void CopyInstancedPropertiesFromRenderNodes(const dynamic_array<InstancedProperty>& properties, void* const* blocks,
                                            uint32_t first, uint32_t count, const ShaderPropertySheet* material,
                                            const RenderNodeInstanceSource& source, uint32_t contiguousGroups,
                                            bool report)
{
    if (count == 0)
        return;
    const RenderNodeQueue& queue = *source.queue;
    static const float kZero[16] = {};
    // -1 until a sprite row asks whether the run is of sprites.
    int32_t spriteRun = -1;
    for (size_t p = 0; p < properties.size(); ++p)
    {
        const InstancedProperty& property = properties[p];
        uint8_t* block = static_cast<uint8_t*>(blocks[property.constantBuffer]);
        const auto destination = [&](uint32_t k) { return block + size_t(k) * property.stride + property.offset; };
        const bool isFloat = property.Kind() == kInstancedFloat;
        // A contiguous group as one block per instance: its members' values one after the other.
        if (const uint32_t length = MergedGroupAt(properties, p, contiguousGroups, source.mergeSuppression))
        {
            const InstancedProperty whole = MergedProperty(properties, p, length);
            const uint8_t row = property.builtin;
            p += length - 1;
            // The lightmap and matrix groups only in floats.
            if (property.Kind() == kInstancedInt ||
                (!isFloat && (row == kInstancedLightmapST || row == kInstancedObjectToWorld)))
            {
                if (report)
                    WarnUnhandled(whole);
                continue;
            }
            if (row == kInstancedSpriteFlip)
            {
                if (spriteRun < 0)
                    spriteRun = SpriteRun(queue.GetNode(source.Record(first).nodeIndex), report) ? 1 : 0;
                if (spriteRun == 0)
                    continue;
            }
            for (uint32_t k = 0; k < count; ++k)
            {
                const RenderNode& node = queue.GetNode(source.Record(first + k).nodeIndex);
                float values[32];
                if (row == kInstancedSpriteFlip)
                    SpriteInstanceValues(node, values + 2, values);
                else if (row == kInstancedObjectToWorld)
                    WriteInstanceMatrixPair(0, values, &node.transformInfo.worldMatrix, 1);
                else
                    for (uint32_t i = 0; i < length; ++i)
                        std::memcpy(values + 4 * i, source.Vector(first + k, SlotOfRow(source, row + i)),
                                    4 * sizeof(float));
                StoreComponents(whole, values, destination(k));
            }
            continue;
        }
        switch (property.builtin)
        {
        case kNotBuiltinInstanced:
            break;
        case kInstancedRenderingLayer:
            if (!isFloat || property.componentCount != 1)
            {
                if (report)
                    WarnUnhandled(property);
                continue;
            }
            for (uint32_t k = 0; k < count; ++k)
                std::memcpy(destination(k),
                            &queue.GetNode(source.Record(first + k).nodeIndex).rendererData.renderingLayerMask, 4);
            continue;
        case kInstancedLODFade:
            if (!isFloat || property.componentCount != 2)
            {
                if (report)
                    WarnUnhandled(property);
                continue;
            }
            for (uint32_t k = 0; k < count; ++k)
            {
                const float fade = std::fabs(queue.GetNode(source.Record(first + k).nodeIndex).lodFade);
                const float values[2] = {fade, std::fmin(std::floor(fade * 16.0f), 15.0f) / 16.0f};
                std::memcpy(destination(k), values, sizeof(values));
            }
            continue;
        case kInstancedSpriteFlip:
        case kInstancedSpriteColor:
        {
            const bool flip = property.builtin == kInstancedSpriteFlip;
            if (property.Kind() == kInstancedInt || property.componentCount != (flip ? 2 : 4))
            {
                if (report)
                    WarnUnhandled(property);
                continue;
            }
            // A run holds renderers of one kind: its first node answers for all, once per call.
            if (spriteRun < 0)
                spriteRun = SpriteRun(queue.GetNode(source.Record(first).nodeIndex), report) ? 1 : 0;
            if (spriteRun == 0)
                continue;
            for (uint32_t k = 0; k < count; ++k)
            {
                float color[4], flips[2];
                SpriteInstanceValues(queue.GetNode(source.Record(first + k).nodeIndex), color, flips);
                StoreComponents(property, flip ? flips : color, destination(k));
            }
            continue;
        }
        case kInstancedObjectToWorld:
        case kInstancedWorldToObject:
            if (!isFloat || property.componentCount != 16)
            {
                if (report)
                    WarnUnhandled(property);
                continue;
            }
            for (uint32_t k = 0; k < count; ++k)
            {
                const Matrix4x4f& world = queue.GetNode(source.Record(first + k).nodeIndex).transformInfo.worldMatrix;
                if (property.builtin == kInstancedObjectToWorld)
                    WriteInstanceMatrix(0, reinterpret_cast<float*>(destination(k)), &world, 1);
                else
                    WriteInstanceInverseMatrix(0, reinterpret_cast<float*>(destination(k)), &world, 1);
            }
            continue;
        default:
        {
            const bool lightmap = property.builtin >= kInstancedLightmapST;
            if (property.componentCount != 4 || property.Kind() == kInstancedInt || (lightmap && !isFloat))
            {
                if (report)
                    WarnUnhandled(property);
                continue;
            }
            const uint32_t slot = SlotOfRow(source, property.builtin);
            for (uint32_t k = 0; k < count; ++k)
                StoreComponents(property, source.Vector(first + k, slot), destination(k));
            continue;
        }
        }

        const uint32_t components = SheetComponents(property.Shape(), property.componentCount);
        if (components == 0)
        {
            if (report)
                WarningStringMsg("Instancing: Ignore property '%s' because the data type is not supported. Values are "
                                 "undefined.",
                                 InstancedPropertyText(property.name));
            continue;
        }
        const int32_t materialIndex =
            material != nullptr ? material->FindPropertyIndex(property.name, property.Shape()) : -1;
        const float* materialValue =
            materialIndex >= 0 ? material->ValueAt<float>(material->GetValueOffset(materialIndex)) : kZero;
        for (uint32_t k = 0; k < count; ++k)
        {
            const BatchInstanceData& record = source.Record(first + k);
            const ShaderPropertySheet* own = NodeSheet(queue.GetNode(record.nodeIndex), record.subMeshIndex);
            const int32_t index = own != nullptr ? own->FindPropertyIndex(property.name, property.Shape()) : -1;
            const float* source = index >= 0 ? own->ValueAt<float>(own->GetValueOffset(index)) : materialValue;
            StoreComponents(property, source, destination(k));
        }
    }
}
