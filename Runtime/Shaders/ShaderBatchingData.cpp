/*
 * Decides whether a shader's sub-shaders can be drawn batched and records the bindings such
 * drawing needs. ComputeBatchingData walks sub-shaders, passes, program slots and variants, and
 * hands the parameters of each variant to the four scan functions. These fill the variant's own
 * bindings, extend the texture table and per-material layout shared by the whole shader, and
 * report broken rules to the checker in SubShaderScan. The checker's verdict is stored per
 * sub-shader, and the shader as a whole counts as compatible if at least one sub-shader passes and
 * no texture limit was exceeded.
 */
#include "Runtime/Shaders/ShaderBatchingData.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderContext.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cstring>

namespace
{
namespace batching
{
// The position in this list is the slot under which a variant stores the binding, so the order
// matters to whoever reads builtinTextures.
const char* const kBuiltinTextures[kBuiltinBatchingTextureCount] = {
    "zorva_DynamicLightmap", "zorva_DynamicDirectionality", "zorva_Lightmap",
    "zorva_LightmapInd",     "zorva_ProbeVolumeSH",         "zorva_SpecCube0",
    "zorva_SpecCube1"};
// Bytes per component of data types 0 to 5.
const int32_t kComponentBytes[6] = {4, 4, 1, 2, 2, 4};

// Wraps the bare id in a FastPropertyName, because the parameters carry only ids while the rules
// here compare names.
const char* NameOf(int32_t id)
{
    FastPropertyName name;
    name.index = id;
    return name.GetName();
}

bool IsMaterialProperty(const ShaderPropertySheet* defaults, int32_t id)
{
    // Without default properties no name counts as a material property, so the checks built on
    // this find nothing to reject.
    return defaults != nullptr && defaults->HasProperty(id);
}

// What one sub-shader's analysis carries between its passes and variants.
struct SubShaderScan
{
    // The data, the default properties and the texture list are shared by the scans of the whole
    // shader. The members below start fresh for each sub-shader, so a failure in one does not
    // carry over to the next.
    ShaderBatchingData& shader;
    const ShaderPropertySheet* defaults;
    dynamic_array<int32_t>& materialTextures;
    PerDrawBufferLayoutBuilder checker;
    // The program slot where a built-in texture was first seen, or -1 while none has been.
    int32_t builtinTextureStage = -1;
    // Kept apart from the checker because this failure rules out the whole shader, not just this
    // sub-shader.
    bool tooManyTextures = false;

    SubShaderScan(ShaderBatchingData& data, const ShaderPropertySheet* sheet, dynamic_array<int32_t>& textures)
        : shader(data), defaults(sheet), materialTextures(textures)
    {
    }
};

void ScanTextures(SubShaderScan& scan, int32_t stage, const GpuProgramParameters& parameters,
                  SubProgramBatchingData& variant)
{
    for (const TextureParameter& texture : parameters.GetTextures())
    {
        const char* name = NameOf(texture.name);
        const int32_t builtin = GetBuiltinBatchingTextureSlot(name);
        if (builtin >= 0)
        {
            // The built-in textures of a sub-shader must all be bound in one program slot. If one
            // variant uses zorva_Lightmap in slot 1 and another uses it in slot 2, the second is
            // reported as a failure.
            if (scan.builtinTextureStage == -1)
                scan.builtinTextureStage = stage;
            else if (scan.builtinTextureStage != stage)
                scan.checker.SetFailure(kBatchingBuiltinTextureStages, name);
            variant.builtinTextures[builtin] = {texture.index, texture.samplerIndex};
            ++variant.builtinTextureCount;
            continue;
        }
        // Textures that the material does not declare as texture properties are left out of the
        // table.
        if (scan.defaults == nullptr || scan.defaults->FindPropertyIndex(texture.name, kShaderPropTexture) < 0)
            continue;
        // Looks for the texture among those already collected, from earlier variants and
        // sub-shaders too, so that a texture keeps one position across the shader. The first one
        // found gets 0 and the next new one gets 1.
        int32_t position = -1;
        for (size_t i = 0; i < scan.materialTextures.size(); ++i)
            if (scan.materialTextures[i] == texture.name)
                position = int32_t(i);
        if (position == -1)
        {
            // The table has room for 64 textures; a shader that binds more cannot be drawn batched.
            if (scan.materialTextures.size() >= size_t(kMaxBatchingMaterialTextures))
            {
                scan.tooManyTextures = true;
                scan.checker.SetFailure(kBatchingTooManyTextures, name);
                continue;
            }
            position = int32_t(scan.materialTextures.size());
            // The id list and the shader's table grow together, so a position found in one is
            // valid in the other.
            scan.materialTextures.push_back(texture.name);
            scan.shader.textures[position] = {texture.name, texture.dimension};
            scan.shader.textureCount = position + 1;
        }
        // This limit is separate from the one on the table. A texture that a variant lists twice
        // keeps its table position but takes two entries here.
        if (variant.materialTextureCount >= kMaxBatchingMaterialTextures)
        {
            scan.tooManyTextures = true;
            scan.checker.SetFailure(kBatchingTooManyTextures, name);
            continue;
        }
        variant.materialTextures[variant.materialTextureCount++] = {position, texture.index, texture.samplerIndex};
    }
}

// Merges a buffer's members into the layout shared by the whole shader. A member is identified by
// name, and the first one seen supplies its offset and size.
void AddPerMaterialMembers(SubShaderScan& scan, const ConstantBuffer& buffer)
{
    dynamic_array<ShaderBatchingLayoutEntry>& layout = scan.shader.perMaterialLayout;
    for (const ValueParameter& member : buffer.values)
    {
        bool known = false;
        for (const ShaderBatchingLayoutEntry& entry : layout)
            known = known || entry.name == member.name;
        if (known)
            continue;
        const int32_t kind =
            member.IsMatrix() ? kShaderPropMatrix : (member.columnCount > 1 ? kShaderPropVector : kShaderPropFloat);
        // The name is a material property but not of the kind the buffer expects, for example a
        // float declared where the program reads a vector. The failure is reported, and the member
        // is still added to the layout.
        if (IsMaterialProperty(scan.defaults, member.name) && scan.defaults->FindPropertyIndex(member.name, kind) < 0)
            scan.checker.SetFailure(kBatchingPerMaterialKind, NameOf(member.name));
        // A type without a component size has no place in the buffer the material fills.
        if (member.type < 0 || member.type > 5)
            continue;
        // Array elements are counted as four components per row, whatever their column count. A
        // float array of 10 gives 1 * 10 * 4 = 40 components, or 160 bytes for data type 0, while
        // a single row of four columns gives 4 components and 16 bytes.
        const int32_t components =
            member.arraySize > 0 ? member.rowCount * member.arraySize * 4 : member.rowCount * member.columnCount;
        layout.push_back(
            {member.name, kind, member.index, components, components * kComponentBytes[member.type], member.type});
    }
}

void ScanConstantBuffers(SubShaderScan& scan, const ShaderPass& pass, const GpuProgramParameters& parameters,
                         SubProgramBatchingData& variant)
{
    for (const ConstantBuffer& buffer : parameters.GetConstantBuffers())
    {
        const char* bufferName = NameOf(buffer.name);
        const bool perDraw = std::strcmp(bufferName, "ZorvaPerDraw") == 0;
        if (std::strcmp(bufferName, "ZorvaPerMaterial") == 0)
        {
            // The first ZorvaPerMaterial buffer sets the size for the whole shader, and later ones
            // must match it, also in other sub-shaders. After a size of 64, a buffer of 80 is a
            // failure and its members are not added.
            if (scan.shader.perMaterialSize == -1)
                scan.shader.perMaterialSize = buffer.size;
            if (scan.shader.perMaterialSize == buffer.size)
            {
                if (variant.perMaterialSlot == -1)
                    variant.perMaterialSlot = buffer.bindIndex;
                AddPerMaterialMembers(scan, buffer);
            }
            else
                scan.checker.SetFailure(kBatchingPerMaterialSize, pass.GetName().c_str());
        }
        else
        {
            // Material properties may appear only in ZorvaPerMaterial. One offending member is
            // enough to fail the buffer, so the search stops there.
            for (const ValueParameter& member : buffer.values)
                if (IsMaterialProperty(scan.defaults, member.name))
                {
                    scan.checker.SetFailure(kBatchingMaterialPropertyOutsidePerMaterial, NameOf(member.name));
                    break;
                }
        }
        if (!perDraw)
        {
            // The opposite rule: built-in per-renderer values may appear only in ZorvaPerDraw.
            // This check covers the per-material buffer too.
            for (const ValueParameter& member : buffer.values)
                if (IsBuiltinPerRendererProperty(NameOf(member.name)))
                    scan.checker.SetFailure(kBatchingBuiltinOutsidePerDraw, NameOf(member.name));
        }
        else
        {
            // Must come before the members are added. ScanObjectMatrices later adds the object
            // matrices to the checker as well, so it has to run after this function.
            scan.checker.BeginConstantBuffer(buffer.size);
            for (const ValueParameter& member : buffer.values)
                scan.checker.AddMember(
                    {member.name, member.index, member.arraySize, member.type, member.rowCount, member.columnCount});
            if (variant.perDrawSlot == -1)
                variant.perDrawSlot = buffer.bindIndex;
        }
        int32_t stride = 0;
        const uint32_t mask = GetInstancingPerDrawLayout(buffer, stride);
        // A mask of 0 means the buffer has no instancing layout to record. The shader's mask is
        // the union over its variants, so masks 1 and 4 give 5.
        if (mask != 0)
        {
            if (variant.instancingSlot == -1)
                variant.instancingSlot = buffer.bindIndex;
            variant.instancingMask = mask;
            variant.instancingStructSize = stride;
            scan.shader.instancingArrayMask |= mask;
        }
    }
}

// The object matrices are kept apart from the buffer's values: they must lie in "ZorvaPerDraw" as well.
void ScanObjectMatrices(SubShaderScan& scan, const GpuProgramParameters& parameters)
{
    static const int32_t kSlots[2] = {kBuiltinObjectToWorld, kBuiltinWorldToObject};
    static const char* const kNames[2] = {"zorva_ObjectToWorld", "zorva_WorldToObject"};
    for (int32_t i = 0; i < 2; ++i)
    {
        const BuiltinMatrixParameter& matrix = parameters.GetBuiltinMatrix(kSlots[i]);
        // An index of -1 means the program does not use this matrix, so there is nothing to check.
        if (matrix.index == -1)
            continue;
        const dynamic_array<ConstantBuffer>& buffers = parameters.GetConstantBuffers();
        // The buffer index is trusted only if the buffer found there also has the recorded name
        // and size. Then that buffer must be ZorvaPerDraw.
        const bool inPerDraw = matrix.bufferIndex >= 0 && size_t(matrix.bufferIndex) < buffers.size() &&
                               buffers[size_t(matrix.bufferIndex)].name == matrix.bufferName &&
                               buffers[size_t(matrix.bufferIndex)].size == matrix.bufferSize &&
                               std::strcmp(NameOf(matrix.bufferName), "ZorvaPerDraw") == 0;
        if (!inPerDraw)
        {
            scan.checker.SetFailure(kBatchingBuiltinOutsidePerDraw, kNames[i]);
            continue;
        }
        scan.checker.AddMember({GetPropertyID(kNames[i]), matrix.index, 0, 0, matrix.rowCount, matrix.columnCount});
    }
}

// A material property must not be bound as a buffer or as a UAV. Each of the two loops stops at
// its first offender, since one is enough to fail the sub-shader.
void ScanBufferBindings(SubShaderScan& scan, const GpuProgramParameters& parameters)
{
    for (const BufferParameter& buffer : parameters.GetBuffers())
        if (IsMaterialProperty(scan.defaults, buffer.name))
        {
            scan.checker.SetFailure(kBatchingMaterialPropertyAsBuffer, NameOf(buffer.name));
            break;
        }
    for (const UAVParameter& uav : parameters.GetUAVs())
        if (IsMaterialProperty(scan.defaults, uav.name))
        {
            scan.checker.SetFailure(kBatchingMaterialPropertyAsBuffer, NameOf(uav.name));
            break;
        }
}
} // namespace batching
} // namespace

// Here -1 stands for a texture slot not in use and for a per-material size not yet known.
// ScanConstantBuffers relies on the latter to recognise the first buffer.
void ShaderBatchingData::Reset()
{
    textureCount = 0;
    for (TextureSlot& slot : textures)
        slot = {-1, 0};
    perMaterialLayout.clear_dealloc();
    perMaterialSize = -1;
    instancingArrayMask = 0;
    compatible = false;
}

// The slots must return to -1, because the scans fill a slot only while it still has that value.
// Old material texture entries stay in place and are hidden by the count of 0.
void SubProgramBatchingData::Reset()
{
    for (Binding& binding : builtinTextures)
        binding = {-1, -1};
    builtinTextureCount = 0;
    materialTextureCount = 0;
    perMaterialSlot = -1;
    perDrawSlot = -1;
    instancingSlot = -1;
    instancingMask = 0;
    instancingStructSize = 0;
}

int32_t GetBuiltinBatchingTextureSlot(const char* name)
{
    // The prefix test turns away most names before the list is searched. For example,
    // zorva_SpecCube0 gives 5, while an unlisted name with the same prefix gives -1.
    if (name == nullptr || std::strncmp(name, "zorva_", 6) != 0)
        return -1;
    for (int32_t slot = 0; slot < kBuiltinBatchingTextureCount; ++slot)
        if (std::strcmp(name, batching::kBuiltinTextures[slot]) == 0)
            return slot;
    return -1;
}

// Returns 0 without touching data when there is no runtime form, and 1 otherwise. The 1 says only
// that the analysis ran; the verdict is in data.compatible.
int32_t ComputeBatchingData(ShaderImpl* impl, ShaderBatchingData& data)
{
    if (impl == nullptr)
        return 0;
    data.Reset();
    dynamic_array<int32_t> materialTextures(kMemDynamicArray);
    bool anyCompatible = false;
    bool tooManyTextures = false;
    for (int32_t s = 0; s < impl->GetSubShaderCount(); ++s)
    {
        SubShader& subShader = impl->GetSubShader(s);
        SubShaderBatchingData& record = subShader.GetBatching();
        // The record is cleared and starts out as not compatible, so a repeated analysis leaves
        // nothing behind from the previous one.
        record.perDraw.Reset();
        record.code = kBatchingNoProgram;
        record.name.clear();
        batching::SubShaderScan scan(data, impl->GetDefaultProperties(), materialTextures);
        size_t programCount = 0;
        for (int32_t p = 0; p < subShader.GetPassCount(); ++p)
        {
            const ShaderPass& pass = *subShader.GetPass(p);
            for (int32_t slot = 0; slot < kShaderProgramSlots; ++slot)
            {
                const Program* program = pass.GetState().GetProgram(slot);
                if (program == nullptr)
                    continue;
                // Counts variants, not programs, so a sub-shader whose programs have no variants
                // is treated as having no program.
                programCount += program->GetSubProgramCount();
                for (size_t v = 0; v < program->GetSubProgramCount(); ++v)
                {
                    SubProgram& variant = *program->GetSubProgram(v);
                    SubProgramBatchingData& bindings = variant.GetBatching();
                    // Done before the parameters are checked, so a variant without parameters ends
                    // up with empty bindings, not old ones.
                    bindings.Reset();
                    const GpuProgramParameters* parameters = variant.GetParameters();
                    if (parameters == nullptr)
                        continue;
                    batching::ScanTextures(scan, slot, *parameters, bindings);
                    batching::ScanConstantBuffers(scan, pass, *parameters, bindings);
                    batching::ScanObjectMatrices(scan, *parameters);
                    batching::ScanBufferBindings(scan, *parameters);
                }
            }
        }
        if (programCount == 0)
            scan.checker.SetFailure(kBatchingNoProgram, "");
        // The checker is finished after the last variant and before its verdict is read.
        scan.checker.Finish();
        tooManyTextures = tooManyTextures || scan.tooManyTextures;
        if (scan.checker.GetFailureCode() == kBatchingCompatible)
        {
            // The per-draw layout is copied only for a sub-shader that passed. For one that failed
            // it stays reset, and the record keeps the failure code and the name that goes with
            // it.
            scan.checker.CopyTo(record.perDraw);
            record.code = kBatchingCompatible;
            anyCompatible = true;
        }
        else if (record.code == kBatchingNoProgram)
        {
            record.code = scan.checker.GetFailureCode();
            record.name = scan.checker.GetFailureName();
        }
    }
    // Members were collected in the order they were found, which can differ from their order in
    // the buffer. The stable sort keeps that order for members with the same offset.
    if (data.perMaterialLayout.size() > 1)
        std::stable_sort(data.perMaterialLayout.begin(), data.perMaterialLayout.end(),
                         [](const ShaderBatchingLayoutEntry& a, const ShaderBatchingLayoutEntry& b)
                         { return a.offset < b.offset; });
    // One compatible sub-shader is enough, but too many textures in any sub-shader rules out the
    // whole shader, since they share one table.
    data.compatible = anyCompatible && !tooManyTextures;
    return 1;
}
