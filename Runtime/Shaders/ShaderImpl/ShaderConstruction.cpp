// Construction of a shader's runtime form from its parsed form: properties, sub-shaders, passes, programs and
// the variants this device can run, with fall-backs, dependencies and use-passes found by name.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/GpuPrograms/GpuProgramManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogStringOnce.h"

#include <cstdio>
#include <cstring>

namespace
{
namespace shaderbuild
{
// One row of the rename table, pairing a name as stored by older content with the name the shader
// carries now. Both pointers refer to string literals, so rows own nothing and a returned name
// must not be freed.
struct RenamedShader
{
    const char* oldName;
    const char* newName;
};

// Rows 0 to 37 and 67 prefix "Legacy Shaders/".
const RenamedShader kRenamedShaders[78] = {
    {"Diffuse", "Legacy Shaders/Diffuse"},
    {"Bumped Specular", "Legacy Shaders/Bumped Specular"},
    {"Bumped Diffuse", "Legacy Shaders/Bumped Diffuse"},
    {"VertexLit", "Legacy Shaders/VertexLit"},
    {"Parallax Specular", "Legacy Shaders/Parallax Specular"},
    {"Parallax Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"Specular", "Legacy Shaders/Specular"},
    {"Diffuse Detail", "Legacy Shaders/Diffuse Detail"},
    {"Decal", "Legacy Shaders/Decal"},
    {"Reflective/Bumped Diffuse", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/VertexLit", "Legacy Shaders/Reflective/VertexLit"},
    {"Reflective/Parallax Specular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Reflective/Parallax Diffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"Reflective/Specular", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Diffuse", "Legacy Shaders/Reflective/Diffuse"},
    {"Reflective/Bumped VertexLit", "Legacy Shaders/Reflective/Bumped VertexLit"},
    {"Reflective/Bumped Specular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"Reflective/Bumped Unlit", "Legacy Shaders/Reflective/Bumped Unlit"},
    {"Self-Illumin/Bumped Diffuse", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/Parallax Specular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {"Self-Illumin/Parallax Diffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"Self-Illumin/Specular", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Diffuse", "Legacy Shaders/Self-Illumin/Diffuse"},
    {"Self-Illumin/Bumped Specular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"Self-Illumin/VertexLit", "Legacy Shaders/Self-Illumin/VertexLit"},
    {"Transparent/Bumped Diffuse", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Transparent/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Transparent/Parallax Specular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Transparent/Parallax Diffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"Transparent/Specular", "Legacy Shaders/Transparent/Specular"},
    {"Transparent/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Transparent/Bumped Specular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"Transparent/Cutout/VertexLit", "Legacy Shaders/Transparent/Cutout/VertexLit"},
    {"Transparent/Cutout/Soft Edge Unlit", "Legacy Shaders/Transparent/Cutout/Soft Edge Unlit"},
    {"Transparent/Cutout/Specular", "Legacy Shaders/Transparent/Cutout/Specular"},
    {"Transparent/Cutout/Diffuse", "Legacy Shaders/Transparent/Cutout/Diffuse"},
    {"Transparent/Cutout/Bumped Specular", "Legacy Shaders/Transparent/Cutout/Bumped Specular"},
    {"Transparent/Cutout/Bumped Diffuse", "Legacy Shaders/Transparent/Cutout/Bumped Diffuse"},
    {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
    {"RenderFX/Skybox", "Skybox/6 Sided"},
    {" VertexLit", "Legacy Shaders/VertexLit"},
    {" Diffuse", "Legacy Shaders/Diffuse"},
    {" Glossy", "Legacy Shaders/Specular"},
    {" Bumped", "Legacy Shaders/Bumped Diffuse"},
    {" BumpedSpecular", "Legacy Shaders/Bumped Specular"},
    {"ParallaxBump/Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"ParallaxBump/Specular", "Legacy Shaders/Parallax Specular"},
    {"Alpha/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Alpha/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Alpha/Glossy", "Legacy Shaders/Transparent/Specular"},
    {"Alpha/Bumped", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Bumped", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"Self-Illumin/Glossy", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Legacy Shaders/Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Legacy Shaders/Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
};

// Gives the messages below a printable name even when there is no owner, so a null pointer never
// reaches a %s conversion.
const char* OwnerName(const Shader* owner)
{
    return owner != nullptr ? owner->GetName() : "<unknown shader>";
}

// CheckGpuProgramUsable answers zero for a usable type, so the result is turned into a plain yes
// or no here. Its other return values are not told apart.
bool CheckGpuProgramTypeSupported(int32_t programType)
{
    return CheckGpuProgramUsable(programType) == 0;
}

// Reads the renderer from the real device and reports the null renderer when there is no device at
// all. Callers can therefore compare the result without first testing for a device.
int32_t RealRenderer()
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    return device != nullptr ? device->GetRenderer() : kGfxRendererNull;
}

// Ties the warning to the owner's instance ID, or to 0 without an owner. The message must be fully
// formatted before the call, since it is passed on as it stands.
void WarnOnce(const char* message, const Shader* owner)
{
    LogStringOnce(message, kLogModeScriptingWarning, owner != nullptr ? owner->GetInstanceID() : 0);
}

// Writes one declared property's default into the sheet under its property ID. The stored type
// selects the setter, and bits 16 and 32 of the stored flags decide whether the value gets the
// gamma flag. Types outside 0 to 4 add nothing.
void AddDefaultProperty(ShaderPropertySheet& sheet, const SerializedProperty& property)
{
    const int32_t name = GetPropertyID(property.m_Name.c_str());
    const bool gamma16 = (property.m_Flags & 16) != 0;
    const bool gamma32 = (property.m_Flags & 32) != 0;
    switch (property.m_Type)
    {
    case 0:
        // Type 0 is gamma flagged by default: only bit 16 without bit 32 turns that off. Flags 0
        // give gamma, 16 gives none, and 48 (both bits) gives gamma again.
        sheet.SetVector(name, property.m_DefValue, (!gamma16 || gamma32) ? (uint32_t)kShaderPropFlagGamma : 0u);
        break;
    case 1:
        // Type 1 works the other way round from type 0: it stays unflagged unless bit 32 is set,
        // and bit 16 has no influence.
        sheet.SetVector(name, property.m_DefValue, gamma32 ? (uint32_t)kShaderPropFlagGamma : 0u);
        break;
    case 2:
    case 3:
        // Types 2 and 3 are both scalars here, so just the first component of the stored default
        // is used.
        sheet.SetFloat(name, property.m_DefValue[0], gamma32 ? (uint32_t)kShaderPropFlagGamma : 0u);
        break;
    case 4:
    {
        TexturePropertyKey key(name);
        sheet.AddTextureProperty(key, &property.m_DefTexture);
        break;
    }
    default:
        break;
    }
}

// Fills the variant's parameter layout from the stored lists; false (logged once) when it exceeds the
// device's limits.
bool AddParameters(GpuProgramParameters& parameters, const SerializedSubProgram& s, const Shader* owner,
                   dynamic_array<int32_t>& names)
{
    // These vectors and the matrices after them belong to no constant buffer and no struct, which
    // the two -1 arguments express. Members of buffers and structs pass real indices in the same
    // places further down.
    for (const SerializedSubProgram::VectorParameter& p : s.m_VectorParams)
        parameters.AddVectorParam(p.m_Name.c_str(), p.m_Index, p.m_ArraySize, p.m_Type, p.m_Dim, -1, -1, &names);
    for (const SerializedSubProgram::MatrixParameter& p : s.m_MatrixParams)
        parameters.AddMatrixParam(p.m_Name.c_str(), p.m_Index, p.m_ArraySize, p.m_Type, p.m_RowCount, p.m_RowCount,
                                  -1, -1, &names);
    for (const SerializedSubProgram::ConstantBuffer& cb : s.m_ConstantBuffers)
    {
        // The binding slot is kept in a separate list and matched by name, with the first match
        // winning. A buffer with no entry in that list keeps -1.
        int32_t bindIndex = -1;
        for (const SerializedSubProgram::BufferBinding& binding : s.m_ConstantBufferBindings)
            if (binding.m_Name == cb.m_Name)
            {
                bindIndex = binding.m_Index;
                break;
            }
        // Rounds the size up to a multiple of 16 bytes: 20 becomes (20 + 15) & ~15 = 32, while 16
        // stays 16. The same rounded size goes to the layout and to the device, so the two agree.
        const int32_t size = (cb.m_Size + 15) & ~15;
        const int32_t index = parameters.AddConstantBuffer(cb.m_Name.c_str(), size, bindIndex);
        // Variants can be built with no graphics device present, so the device is asked for only
        // after this test. The call passes a null data pointer and just the size.
        if (HasGfxDevice())
            GetGfxDevice().UpdateConstantBuffer(GetPropertyID(cb.m_Name.c_str()), nullptr, (uint32_t)size);
        // Parameters inside the buffer carry the index that AddConstantBuffer returned, so the
        // buffer has to be added before any of its members.
        for (const SerializedSubProgram::VectorParameter& p : cb.m_VectorParams)
            parameters.AddVectorParam(p.m_Name.c_str(), p.m_Index, p.m_ArraySize, p.m_Type, p.m_Dim, index, -1,
                                      &names);
        for (const SerializedSubProgram::MatrixParameter& p : cb.m_MatrixParams)
            parameters.AddMatrixParam(p.m_Name.c_str(), p.m_Index, p.m_ArraySize, p.m_Type, p.m_RowCount,
                                      p.m_RowCount, index, -1, &names);
        for (const SerializedSubProgram::StructParameter& st : cb.m_StructParams)
        {
            // The struct is registered first because its vectors and matrices need both the buffer
            // index and the struct index returned here.
            const int32_t member =
                parameters.AddStructParam(st.m_Name.c_str(), index, st.m_Index, st.m_StructSize, st.m_ArraySize);
            for (const SerializedSubProgram::VectorParameter& p : st.m_VectorMembers)
                parameters.AddVectorParam(p.m_Name.c_str(), p.m_Index, p.m_ArraySize, p.m_Type, p.m_Dim, index,
                                          member, &names);
            for (const SerializedSubProgram::MatrixParameter& p : st.m_MatrixMembers)
                parameters.AddMatrixParam(p.m_Name.c_str(), p.m_Index, p.m_ArraySize, p.m_Type, p.m_RowCount,
                                          p.m_RowCount, index, member, &names);
        }
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    char message[512];
    // The limit is tested before the first texture is added. A count equal to maxTexUnits still
    // passes: with a limit of 16, 16 textures are accepted and 17 reject the variant.
    if ((int32_t)s.m_TextureParams.size() > caps.maxTexUnits)
    {
        // snprintf cuts an overlong text to 511 characters plus the terminator, so a long shader
        // name shortens the message but cannot overrun the buffer.
        std::snprintf(message, sizeof(message),
                      "Shader '%s' uses %d texture parameters, more than the %d supported by the current graphics "
                      "device.",
                      OwnerName(owner), (int)s.m_TextureParams.size(), caps.maxTexUnits);
        WarnOnce(message, owner);
        // The layout is left partly filled here, with its constant buffers already added and
        // MakeReady not called. The caller has to discard the variant, as
        // SubProgramBuilder::Create does.
        return false;
    }
    for (const SerializedSubProgram::TextureParameter& p : s.m_TextureParams)
        parameters.AddTextureParam(p.m_Name.c_str(), p.m_Index, p.m_SamplerIndex, p.m_MultiSampled ? 1 : 0, p.m_Dim,
                                   &names);
    // Random write targets have their own limit, and it is checked after the textures have been
    // added. A variant over both limits therefore reports just the texture one.
    if ((int32_t)s.m_UAVParams.size() > caps.maxRandomWriteTargets)
    {
        std::snprintf(message, sizeof(message),
                      "Shader '%s' uses %d random write textures, more than the %d supported by the current graphics "
                      "device.",
                      OwnerName(owner), (int)s.m_UAVParams.size(), caps.maxRandomWriteTargets);
        WarnOnce(message, owner);
        return false;
    }
    for (const SerializedSubProgram::UAVParameter& p : s.m_UAVParams)
        parameters.AddUAVParam(p.m_Name.c_str(), p.m_Index, p.m_OriginalIndex, &names);
    // Samplers are added by bind point and have no name, so unlike the other parameters they
    // contribute nothing to the property list.
    for (const SerializedSubProgram::SamplerParameter& p : s.m_Samplers)
        parameters.AddSampler(p.bindPoint, p.sampler);
    for (const SerializedSubProgram::BufferBinding& p : s.m_BufferParams)
        parameters.AddBufferParam(p.m_Name.c_str(), p.m_Index, &names);
    // Comes after the last Add call because it completes the layout; the failure paths above
    // return without reaching it.
    parameters.MakeReady();
    return true;
}
} // namespace shaderbuild
} // namespace

// The builder writes private members of the sub-program.
class SubProgramBuilder
{
public:
    // Allocates the variant and fills in its channel bindings, source map and parameters. It does
    // not test tier, features or program type, so SubProgram::CreateFromSerialized must do that
    // first. The caller owns the result, which is null when the parameters exceed a device limit.
    static SubProgram* Create(const SerializedSubProgram& s, Shader* owner)
    {
        const int32_t renderer = shaderbuild::RealRenderer();
        SubProgram* sub = ZORVA_NEW(SubProgram, kMemShader)(shaderbuild::OwnerName(owner), s.m_GpuProgramType,
                                                            s.m_KeywordSet, s.m_Code.data(), s.m_Code.size());
        // Old Metal data numbers vertex inputs from 13.
        if (s.m_GpuProgramType >= 23 && s.m_GpuProgramType <= 25)
        {
            // The base starts at 13 and can only go down, to the lowest target found. Targets 13
            // and 14 become bindings 0 and 1 without a warning; targets 10 and 11 lower the base
            // to 10 and also become 0 and 1.
            int32_t minimum = 13;
            for (const ShaderBindChannel& channel : s.m_Channels.m_Channels)
                if (channel.target < minimum)
                {
                    WarningStringMsg("Encountered vertex attr %d (expecting minimum to be %d). Assuming old "
                                     "AssetBundle and renumbering shader input bindings.",
                                     channel.target, 13);
                    minimum = channel.target;
                }
            // Needs the final base, so it is a second pass over the channels. The range tests keep
            // the source within m_ChannelBindings and the renumbered target within 0 to 15; a
            // channel that falls outside is skipped and its binding keeps the value it already
            // had.
            for (const ShaderBindChannel& channel : s.m_Channels.m_Channels)
                if (channel.source >= 0 && channel.source < kVertexChannelCount && channel.target - minimum >= 0 &&
                    channel.target - minimum < 16)
                    sub->m_ChannelBindings[channel.source] = channel.target - minimum;
        }
        // A source map that is already set is kept. Otherwise the four listed renderers compute
        // the map from the channels, and the others take the value stored with the variant.
        if (sub->m_SourceMap == -1)
            sub->m_SourceMap = (renderer == 2 || renderer == 14 || renderer == 18 || renderer == 23)
                                   ? (int32_t)s.m_Channels.ComputeSourceMap()
                                   : (int32_t)s.m_Channels.m_SourceMap;
        // The variant already exists when a limit turns it down, so it has to be deleted here
        // before null is returned.
        if (!shaderbuild::AddParameters(*sub->m_Parameters, s, owner, sub->m_PropertyNames))
        {
            ZORVA_DELETE(sub, kMemShader);
            return nullptr;
        }
        return sub;
    }
};

SubProgram* SubProgram::CreateFromSerialized(const SerializedSubProgram& s, Shader* owner)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Stored tiers up to 2 must equal the active tier, while a higher value fits any tier. With
    // active tier 2, a variant stored for tier 1 is dropped and one stored with 3 goes on.
    if (s.m_ShaderHardwareTier <= 2 && s.m_ShaderHardwareTier != caps.activeTier)
        return nullptr;
    // Masks out what the device offers and rejects the variant if any required bit is left.
    // Requirements 0110 against capabilities 0010 leave 0100, so the result is null.
    if (((uint32_t)s.m_ShaderRequirements & ~caps.shaderCaps) != 0)
        return nullptr;
    if (s.m_BlobIndex != SerializedSubProgram::kNoBlobIndex)
    {
        // Type 0 is let through at this point, because the blob carries a type of its own that is
        // checked once the blob has been found. Any other unusable type ends here before the blob
        // is looked up.
        if (s.m_GpuProgramType != 0 && !shaderbuild::CheckGpuProgramTypeSupported(s.m_GpuProgramType))
            return nullptr;
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        // Without an owner there is no blob to read from, so that case is handled like a failed
        // lookup.
        if (owner != nullptr && owner->GetSubProgramBlob(s.m_BlobIndex, data, size))
        {
            // The type found in the blob decides from here on, not the one in the record. Here 0
            // is a reason to reject, and the rejection is silent because an unusable type is an
            // expected outcome on some devices.
            const uint32_t type = GetProgramBlobType(data, data + size);
            if (type == 0 || !shaderbuild::CheckGpuProgramTypeSupported((int32_t)type))
                return nullptr;
            uint32_t codeOffset = 0;
            if (SerializedSubProgram* read =
                    GpuProgramManager::CreateParametersFromBlob(data, data + size, codeOffset, owner->GetKeywordMaps()))
            {
                // The record read from the blob goes through this same function, so its own tier,
                // requirements and type are tested as well before a variant is made.
                SubProgram* result = CreateFromSerialized(*read, owner);
                // The temporary record is freed on success and on rejection alike. The variant
                // outlives it, so nothing in the variant may keep pointing into the record.
                ZORVA_DELETE(read, kMemShader);
                return result;
            }
            char message[512];
            std::snprintf(message, sizeof(message), "Failed to load GpuProgram from binary shader data in '%s'.",
                          shaderbuild::OwnerName(owner));
            WarningString(message);
        }
        else if (shaderbuild::RealRenderer() != kGfxRendererNull)
        {
            char message[512];
            std::snprintf(message, sizeof(message), "Failed to find expected binary shader data in '%s'.",
                          shaderbuild::OwnerName(owner));
            WarningString(message);
        }
    }
    // Records without a blob index come straight here, and so do those whose blob could not be
    // found or read. The record's own type and code then decide whether a variant can be made.
    if (!shaderbuild::CheckGpuProgramTypeSupported(s.m_GpuProgramType))
        return nullptr;
    return SubProgramBuilder::Create(s, owner);
}

// Goes through the stored records in order and keeps those that give a variant. The returned
// program is never null, but it may hold no variants at all if none fits the device. The caller
// owns it.
Program* Program::BuildFromSerialized(int32_t stage, int32_t gpuProgramID, const SerializedSubProgram* serialized,
                                      size_t count, Shader* owner)
{
    // The full record count is passed as the capacity; the number of variants finally added can be
    // smaller.
    Program* program = ZORVA_NEW(Program, kMemShader)(stage, gpuProgramID, count);
    bool first = true;
    for (size_t i = 0; i < count; ++i)
    {
        SubProgram* sub = SubProgram::CreateFromSerialized(serialized[i], owner);
        if (sub == nullptr)
            continue;
        // The flag is cleared only after a usable variant, so skipped records do not use it up. If
        // record 0 is rejected and records 1 and 2 are accepted, record 1 gets its device program
        // now and record 2 waits for first use.
        if (first)
            sub->EnsureGpuProgram();
        first = false;
        // The variant is added whatever EnsureGpuProgram answered. From here the program owns it.
        program->AddSubProgram(sub);
    }
    return program;
}

// Builds a pass with its state, tags and one program per used stage. Null means the pass is left
// out on purpose, and SubShader::BuildFromSerialized then carries on with the next one.
ShaderPass* ShaderPass::BuildNormalPass(const SerializedPass& serialized, Shader* owner)
{
    const ShaderTagMap& stateTags = serialized.m_State.m_Tags.tags;
    const ShaderTagMap::const_iterator lightMode = stateTags.find(shadertag::kLightMode);
    // Deferred passes are dropped before anything is allocated when the device cannot do deferred
    // shading, so this early return has nothing to free.
    if (!GetGraphicsCaps().supportsDeferredShading && lightMode != stateTags.end() &&
        lightMode->second == shadertag::kPassTypes[kPassDeferred])
        return nullptr;
    ShaderPass* pass = ZORVA_NEW(ShaderPass, kMemShader)(kShaderPassNormal);
    pass->m_State.BuildFromSerialized(serialized.m_State);
    pass->m_State.SetOwnerShader(owner != nullptr ? owner->GetInstanceID() : 0);
    pass->m_Tags = stateTags;
    // A pass with lighting on but no light mode tag is given the vertex mode. The tag is added to
    // the pass's own map, leaving the serialized tags untouched, and a light mode that is already
    // present wins.
    if (serialized.m_State.lighting && pass->m_Tags.find(shadertag::kLightMode) == pass->m_Tags.end())
        pass->m_Tags[shadertag::kLightMode] = shadertag::kVertex;
    pass->m_HasInstancingVariant = serialized.m_HasInstancingVariant;
    pass->m_HasProceduralInstancingVariant = serialized.m_HasProceduralInstancingVariant;
    pass->m_Name = serialized.m_State.m_Name;
    // Each bit of the mask stands for one slot: mask 5 (binary 101) builds programs for slots 0
    // and 2. Slots with a clear bit are not set here.
    for (int32_t slot = 0; slot < kShaderProgramSlots; ++slot)
        if ((serialized.m_ProgramMask & (1u << slot)) != 0)
        {
            const SerializedRecordList<SerializedSubProgram>& stored = serialized.m_Programs[slot].m_SubPrograms;
            pass->m_State.SetProgram(slot, Program::BuildFromSerialized(slot, serialized.m_State.gpuProgramID,
                                                                        stored.data(), stored.size(), owner));
        }
    // Must follow the tag handling above, since a light mode added there also decides the pass
    // type.
    pass->m_PassType = GetPassTypeFromTags(kPassAlways, pass->m_Tags);
    return pass;
}

// Unlike a normal pass, a grab pass takes its name and tags from the pass record itself, not from
// its state, and it gets no programs.
ShaderPass* ShaderPass::BuildGrabPass(const SerializedPass& serialized)
{
    ShaderPass* pass = ZORVA_NEW(ShaderPass, kMemShader)(kShaderPassGrab);
    pass->m_Name = serialized.m_Name;
    pass->m_Tags = serialized.m_Tags.tags;
    // An unnamed grab texture leaves m_GrabTextureName at its initial value, so an empty name is
    // not turned into a property ID.
    if (!serialized.m_TextureName.empty())
        pass->m_GrabTextureName = GetPropertyID(serialized.m_TextureName.c_str());
    pass->m_PassType = GetPassTypeFromTags(kPassAlways, pass->m_Tags);
    return pass;
}

// Collects the passes in stored order, with use-passes expanded in place. An unsupported normal
// pass is merely skipped, but a use-pass that yields nothing makes the whole sub-shader null.
SubShader* SubShader::BuildFromSerialized(const SerializedSubShader& serialized, Shader* owner,
                                          ShaderDependencyList& dependencies, uint32_t flags)
{
    SubShader* subShader = ZORVA_NEW(SubShader, kMemShader)();
    for (const SerializedPass& stored : serialized.m_Passes)
    {
        if (stored.m_Type == kSerializedPassNormal || stored.m_Type == kSerializedPassGrab)
        {
            ShaderPass* pass = stored.m_Type == kSerializedPassNormal ? ShaderPass::BuildNormalPass(stored, owner)
                                                                      : ShaderPass::BuildGrabPass(stored);
            if (pass == nullptr)
                continue;
            subShader->m_Passes.push_back(pass);
            continue;
        }
        if (stored.m_Type != kSerializedPassUse)
            continue;
        // "Shader/Name/PASS": the shader name up to the last slash, then the pass name.
        const char* text = stored.m_UseName.c_str();
        // The last slash is the divider because shader names contain slashes themselves: "Legacy
        // Shaders/Diffuse/FORWARD" splits into the shader "Legacy Shaders/Diffuse" and the pass
        // "FORWARD".
        const char* slash = std::strrchr(text, '/');
        size_t added = 0;
        // Text with no slash, or with its only slash at the start, has no shader name. It leaves
        // the count at 0, and the sub-shader is given up below.
        if (slash != nullptr && slash != text)
        {
            // Copies at most 255 characters so that the terminator still fits into the 256-byte
            // buffer.
            const size_t length = (size_t)(slash - text) < 255 ? (size_t)(slash - text) : 255;
            char shaderName[256];
            std::memcpy(shaderName, text, length);
            shaderName[length] = 0;
            Shader* used = FindShaderForDependency(shaderName, dependencies, flags);
            ShaderImpl* impl = used != nullptr ? used->GetShaderImpl() : nullptr;
            if (impl != nullptr && impl->GetSubShaderCount() > 0)
            {
                dynamic_array<ShaderPass*> found(kMemTempAlloc);
                // Only the first sub-shader of the used shader is searched. Several passes may
                // match, and all of them are taken over.
                impl->GetSubShader(0).FindPassesByName(slash + 1, found);
                for (ShaderPass* pass : found)
                    subShader->m_Passes.push_back(pass);
                added = found.size();
            }
        }
        if (added == 0)
        {
            ZORVA_DELETE(subShader, kMemShader);
            return nullptr;
        }
    }
    subShader->m_Tags = serialized.m_Tags.tags;
    subShader->m_LOD = serialized.m_LOD;
    // Counted after the loop so that passes brought in by use-passes are included and skipped ones
    // are not. The light mode index is rebuilt last for the same reason.
    subShader->m_ValidPassCount = (int32_t)subShader->m_Passes.size();
    subShader->RebuildLightModeIndex();
    return subShader;
}

// Builds the parts in dependency order: names, default properties, sub-shaders, then the fallback
// and the final cleanup. The result is never null, though it may have no sub-shaders;
// CreateFromSerialized handles that case.
ShaderImpl* ShaderImpl::BuildFromSerialized(const SerializedShader& serialized, ShaderDependencyList& dependencies,
                                            uint32_t flags, Shader* owner)
{
    // Without the flag the list is an output that FindShaderForDependency fills, so old entries
    // are removed first. With the flag it is the caller's input, and clearing it would leave
    // nothing to search.
    if ((flags & kShaderBuildDependenciesGiven) == 0)
        dependencies.clear();
    ShaderImpl* impl = ZORVA_NEW(ShaderImpl, kMemShader)();
    impl->m_Name = serialized.m_Name;
    impl->m_CustomEditorName = serialized.m_CustomEditorName;
    // A shader that names itself as its fallback gets no fallback name here, so it is not sent
    // back to itself.
    if (serialized.m_FallbackName != serialized.m_Name)
        impl->m_FallbackName = serialized.m_FallbackName;
    for (const SerializedShaderDependency& dependency : serialized.m_Dependencies)
        impl->m_Dependencies.push_back(std::make_pair(dependency.from, dependency.to));
    impl->m_DefaultProperties = ShaderPropertySheet::Create(kMemShader);
    for (const SerializedProperty& property : serialized.m_PropInfo.m_Props)
        shaderbuild::AddDefaultProperty(*impl->m_DefaultProperties, property);
    // Sub-shaders that came back null are left out and the rest keep their stored order.
    for (const SerializedSubShader& stored : serialized.m_SubShaders)
        if (SubShader* subShader = SubShader::BuildFromSerialized(stored, owner, dependencies, flags))
            impl->m_SubShaders.push_back(subShader);
    // Runs after the shader's own sub-shaders are in the list, and before the dependency check and
    // cleanup.
    impl->ResolveFallback(dependencies, flags);
    impl->CheckDependenciesAndCleanup(dependencies, flags);
    return impl;
}

// Wraps BuildFromSerialized and turns a shader without any usable sub-shader into null. The caller
// owns a non-null result and has to be ready for null.
ShaderImpl* ShaderImpl::CreateFromSerialized(const SerializedShader& serialized, ShaderDependencyList& dependencies,
                                             uint32_t flags, Shader* owner)
{
    ShaderImpl* impl = BuildFromSerialized(serialized, dependencies, flags, owner);
    if (impl->GetSubShaderCount() > 0)
        return impl;
    // The stored setting silences the console text only; the shader is deleted and null returned
    // either way.
    if (!serialized.m_DisableNoSubshadersMessage)
    {
        PrintConsole("ERROR: Shader ");
        PrintConsole("Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)");
    }
    ZORVA_DELETE(impl, kMemShader);
    return nullptr;
}

// Returns the current name for an old one, or null when the name is null or not in the table. The
// comparison is exact, including case and leading spaces, which is why "Diffuse" and " Diffuse"
// have separate rows. The lookup is a single step: the new name is not looked up again.
const char* LookupRenamedShaderName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const shaderbuild::RenamedShader& row : shaderbuild::kRenamedShaders)
        if (std::strcmp(row.oldName, name) == 0)
            return row.newName;
    return nullptr;
}

// Finds a shader by name in one of two ways. With the dependencies given, only the shaders in the
// list are candidates; otherwise the script mapper is asked and the shader found is recorded in
// the list. Null means there was no name or no match.
Shader* FindShaderForDependency(const char* name, ShaderDependencyList& dependencies, uint32_t flags)
{
    if (name == nullptr)
        return nullptr;
    Shader* found = nullptr;
    if ((flags & kShaderBuildDependenciesGiven) != 0)
    {
        // The list may hold the shader under its current name while the request uses an old one,
        // so either name counts as a match. The table is searched once, before the loop.
        const char* renamed = LookupRenamedShaderName(name);
        for (const PPtr<Shader>& reference : dependencies)
        {
            Shader* shader = ResolveShaderReference(reference.GetInstanceID());
            // References that no longer resolve to a shader are passed over, so one missing
            // dependency does not stop the search.
            if (shader == nullptr)
                continue;
            const char* shaderName = shader->GetName();
            if (std::strcmp(shaderName, name) == 0 || (renamed != nullptr && std::strcmp(shaderName, renamed) == 0))
            {
                found = shader;
                break;
            }
        }
    }
    else if (ScriptMapper* mapper = GetScriptMapperPtr())
        found = mapper->FindShader(name);
    if (found == nullptr)
        return nullptr;
    // Callers such as the use-pass code go on to read the shader's implementation, so parsing has
    // to come before the return.
    found->EnsureParsed();
    if ((flags & kShaderBuildDependenciesGiven) == 0)
    {
        // Each shader is listed once however many use-passes or fallbacks name it; the comparison
        // is by instance ID. A list supplied by the caller is never changed here.
        bool listed = false;
        for (const PPtr<Shader>& reference : dependencies)
            listed = listed || reference.GetInstanceID() == found->GetInstanceID();
        if (!listed)
            dependencies.push_back(PPtr<Shader>(found));
    }
    return found;
}
