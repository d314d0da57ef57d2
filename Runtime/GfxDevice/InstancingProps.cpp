#include "Runtime/GfxDevice/InstancingProps.h"

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Math/Matrix4x4.h"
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

void CopyInstancedPropertiesFromSheet(const dynamic_array<InstancedProperty>& properties,
                                      const ShaderPropertySheet& sheet, uint32_t first, uint32_t count,
                                      void* const* blocks)
{
    static const float kZero[16] = {};
    static const float kOne[4] = {1, 1, 1, 1};
    for (const InstancedProperty& property : properties)
    {
        uint8_t* block = static_cast<uint8_t*>(blocks[property.constantBuffer]);
        const uint32_t components = SheetComponents(property.Shape(), property.componentCount);
        if (components == 0)
        {
            WarningStringMsg("Instancing: Ignore property '%s' because the data type is not supported. Values are "
                             "undefined.",
                             InstancedPropertyText(property.name));
            continue;
        }
        if (property.builtin == kInstancedWorldToObject && property.Kind() == kInstancedFloat)
        {
            static const int32_t s_World = GetPropertyID("zorva_ObjectToWorldArray");
            const int32_t world = sheet.FindPropertyIndex(s_World, kShaderPropMatrix);
            const Matrix4x4f* matrices = world >= 0 ? sheet.ValueAt<Matrix4x4f>(sheet.GetValueOffset(world)) : nullptr;
            const int32_t matrixCount = world >= 0 ? sheet.GetArraySize(world) : 0;
            for (uint32_t k = 0; k < count; ++k)
            {
                float inverse[16];
                WriteInstanceInverseMatrix(int32_t(first + k), inverse, matrices, matrixCount);
                std::memcpy(block + size_t(k) * property.stride + property.offset, inverse, sizeof(inverse));
            }
            continue;
        }
        const int32_t index = sheet.FindPropertyIndex(property.name, property.Shape());
        if (index < 0)
        {
            for (int32_t other = kShaderPropFloat; other <= kShaderPropMatrix; ++other)
                if (other != property.Shape() && sheet.FindPropertyIndex(property.name, other) >= 0)
                {
                    WarningStringMsg("Instancing: Property '%s' type mismatched. Values are undefined.",
                                     InstancedPropertyText(property.name));
                    break;
                }
        }
        const float* values = index >= 0 ? sheet.ValueAt<float>(sheet.GetValueOffset(index)) : nullptr;
        const uint32_t available = index >= 0 ? uint32_t(std::max(1, sheet.GetArraySize(index))) : 0;
        const float* fallback = property.builtin == kInstancedProbesOcclusion ? kOne : kZero;
        for (uint32_t k = 0; k < count; ++k)
        {
            const uint32_t element = first + k;
            const float* source = element < available ? values + size_t(element) * components : fallback;
            StoreComponents(property, source, block + size_t(k) * property.stride + property.offset);
        }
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

// Device-block vector of the per-instance rows 4 to 13.
int32_t BuiltinVectorOfRow(int32_t row)
{
    constexpr int32_t kVectorSHAr = 68, kVectorProbesOcclusion = 47, kVectorLightmapST = 66;
    if (row >= kInstancedSHFirst && row <= kInstancedSHLast)
        return kVectorSHAr + row - kInstancedSHFirst;
    if (row == kInstancedProbesOcclusion)
        return kVectorProbesOcclusion;
    return kVectorLightmapST + row - kInstancedLightmapST;
}

void WarnUnhandled(const InstancedProperty& property)
{
    WarningStringMsg("Instancing: Unhandled property '%s'. Values are undefined.",
                     InstancedPropertyText(property.name));
}
} // namespace instancing_node_source
} // namespace

using namespace instancing_node_source;

void CopyInstancedPropertiesFromRenderNodes(const dynamic_array<InstancedProperty>& properties,
                                            const RenderNodeQueue& queue, const BatchInstanceData* records,
                                            uint32_t first, uint32_t count, const ShaderPropertySheet* material,
                                            const BuiltinShaderParamValues& builtins, void* const* blocks)
{
    static const float kZero[16] = {};
    for (const InstancedProperty& property : properties)
    {
        uint8_t* block = static_cast<uint8_t*>(blocks[property.constantBuffer]);
        const auto destination = [&](uint32_t k) { return block + size_t(k) * property.stride + property.offset; };
        const bool isFloat = property.Kind() == kInstancedFloat;
        switch (property.builtin)
        {
        case kNotBuiltinInstanced:
            break;
        case kInstancedRenderingLayer:
            if (!isFloat || property.componentCount != 1)
            {
                WarnUnhandled(property);
                continue;
            }
            for (uint32_t k = 0; k < count; ++k)
                std::memcpy(destination(k),
                            &queue.GetNode(records[first + k].nodeIndex).rendererData.renderingLayerMask, 4);
            continue;
        case kInstancedLODFade:
            if (!isFloat || property.componentCount != 2)
            {
                WarnUnhandled(property);
                continue;
            }
            for (uint32_t k = 0; k < count; ++k)
            {
                const float fade = std::fabs(queue.GetNode(records[first + k].nodeIndex).lodFade);
                const float values[2] = {fade, std::fmin(std::floor(fade * 16.0f), 15.0f) / 16.0f};
                std::memcpy(destination(k), values, sizeof(values));
            }
            continue;
        case kInstancedSpriteFlip:
        case kInstancedSpriteColor:
            // Runs of mesh render nodes only come here; sprite values have no source in them.
            WarningStringMsg("Instancing: Use SpriteColor or SpriteFlip for renderers that are not sprite renderers. "
                             "Values are undefined.");
            continue;
        case kInstancedObjectToWorld:
        case kInstancedWorldToObject:
            if (!isFloat || property.componentCount != 16)
            {
                WarnUnhandled(property);
                continue;
            }
            for (uint32_t k = 0; k < count; ++k)
            {
                const Matrix4x4f& world = queue.GetNode(records[first + k].nodeIndex).transformInfo.worldMatrix;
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
                WarnUnhandled(property);
                continue;
            }
            const float* value = builtins.vectors[BuiltinVectorOfRow(property.builtin)];
            for (uint32_t k = 0; k < count; ++k)
                StoreComponents(property, value, destination(k));
            continue;
        }
        }

        const uint32_t components = SheetComponents(property.Shape(), property.componentCount);
        if (components == 0)
        {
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
            const BatchInstanceData& record = records[first + k];
            const ShaderPropertySheet* own = NodeSheet(queue.GetNode(record.nodeIndex), record.subMeshIndex);
            const int32_t index = own != nullptr ? own->FindPropertyIndex(property.name, property.Shape()) : -1;
            const float* source = index >= 0 ? own->ValueAt<float>(own->GetValueOffset(index)) : materialValue;
            StoreComponents(property, source, destination(k));
        }
    }
}
