/*
 * Turns a pass's stored render state into device state objects and picks the program variants to
 * draw with. BuildFromSerialized fills the values, each a literal or a property id, and
 * ResolveDescriptions later reads them all through ShaderStateValue::Resolve, so the same state
 * can give different device objects per material. CreateDeviceStates passes those descriptions to
 * the device, and CacheStates keeps the result under the caller's key. Variant choice is a
 * separate path: ChooseSubPrograms repeats ChooseOnce, and after each failure the failed keyword
 * sets are merged and their variants removed before the next try. The two paths share no data
 * except the ShaderState that holds them.
 */
#include "Runtime/Shaders/ShaderImpl/ShaderState.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/SerializedShaderState.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstring>

namespace
{
namespace passstate
{
// Bounds the choose-and-remove loop in ChooseSubPrograms, which could otherwise go on for as long
// as variants keep failing.
constexpr int32_t kMaxChooseAttempts = 10;

// The bounds are tested as floats before the cast because converting a float outside the int range
// is undefined in C++. With bounds 0 and 10, 3.9 gives 3, 12 gives 10, and both -1 and NaN give 0.
int32_t ClampInt(float value, int32_t low, int32_t high)
{
    // Truncation first, as the stored floats are small integers; NaN and huge values clamp.
    if (!(value == value))
        return low;
    if (value <= (float)low)
        return low;
    if (value >= (float)high)
        return high;
    const int32_t truncated = (int32_t)value;
    return truncated < low ? low : (truncated > high ? high : truncated);
}

// Unlike ClampInt this has no caller-given range: NaN becomes 0 and large values saturate.
int32_t ToInt(float value)
{
    if (!(value == value))
        return 0;
    // 2147483520 is the largest float below 2^31, so anything above it would overflow the cast;
    // the limit itself saturates too.
    if (value >= 2147483520.0f)
        return INT32_MAX;
    if (value <= -2147483520.0f)
        return INT32_MIN;
    return (int32_t)value;
}

// Leaves value untouched and answers false when the sheet is null or has the name under neither
// type, so the caller can go on to the next sheet.
bool ReadSheetValue(const ShaderPropertySheet* sheet, int32_t name, float& value)
{
    if (sheet == nullptr)
        return false;
    // Float is looked up before vector, so a name present as both yields the float.
    for (int32_t type : {kShaderPropFloat, kShaderPropVector})
    {
        const int32_t offset = sheet->FindPropertyOffset(name, type);
        if (offset >= 0)
        {
            // Copies only the first four bytes, which for a vector is its first component. memcpy
            // avoids any alignment or aliasing assumption about the byte buffer.
            std::memcpy(&value, sheet->GetValueBytes() + offset, sizeof(float));
            return true;
        }
    }
    return false;
}

void Convert(ShaderStateValue& into, const SerializedShaderFloatValue& from)
{
    into.name = from.name.index;
    // A bound value drops its stored literal to 0. Code that looks at val must therefore check
    // name first, as the shadow-caster test and IsStencilSetDefault do.
    into.val = from.name.index == -1 ? from.val : 0.0f;
}
} // namespace passstate
} // namespace

float ShaderStateValue::Resolve(const ShaderPropertySheet* material, const ShaderPropertySheet* global) const
{
    if (name == -1)
        return val;
    // The tag bits of an id tell where the value lives: with no tag it is looked up in the sheets,
    // with the built-in vector tag it is read from the device, and with any other tag it resolves
    // to 0.
    const uint32_t tag = (uint32_t)name & FastPropertyName::kTagMask;
    if (tag != 0)
    {
        // Built-in vectors live in the device.
        if (tag == FastPropertyName::kBuiltinVectorTag && HasGfxDevice())
        {
            const uint32_t index = (uint32_t)name & ~FastPropertyName::kTagMask;
            // The index comes straight from the id, so it is checked against the array size; an
            // index outside it falls through to 0, as does a missing device.
            if (index < (uint32_t)kBuiltinVectorParamCount)
                return GetGfxDevice().GetBuiltinParamValues().vectors[index][0];
        }
        return 0.0f;
    }
    float value = 0.0f;
    // Short-circuit order gives the material precedence: the global sheet is read only when the
    // material sheet is null or lacks the property.
    if (passstate::ReadSheetValue(material, name, value) || passstate::ReadSheetValue(global, name, value))
        return value;
    return 0.0f;
}

// Sets the literals that hold until BuildFromSerialized replaces them. Values not listed here keep
// 0 from ShaderStateValue, and every name starts at -1, so a fresh state reads no properties.
ShaderState::ShaderState() : m_StateProperties(kMemShader), m_Cache(kMemShader), m_Failed(kMemShader)
{
    for (ShaderStateValue* target : m_Blend)
    {
        target[kSrcBlend].val = 1.0f;
        target[kDestBlend].val = 0.0f;
        target[kSrcBlendAlpha].val = 1.0f;
        target[kDestBlendAlpha].val = 0.0f;
        target[kColMask].val = 15.0f;
    }
    m_ZWrite.val = 1.0f;
    m_ZTest.val = 2.0f;
    m_Culling.val = 2.0f;
    m_ZClip.val = 1.0f;
    m_StencilReadMask.val = 255.0f;
    m_StencilWriteMask.val = 255.0f;
    // Comparison 8 with the three operations at 0 is exactly what IsStencilSetDefault accepts, so
    // a fresh state resolves with stencil disabled.
    for (ShaderStateValue* set : m_Stencil)
        set[kStencilComp].val = 8.0f;
    std::memset(&m_BuiltBlend, 0, sizeof(m_BuiltBlend));
}

ShaderState::~ShaderState()
{
    for (Program*& program : m_Programs)
    {
        if (program != nullptr)
            ZORVA_DELETE(program, kMemShader);
        program = nullptr;
    }
}

// Takes ownership of program and deletes the one it replaces; null just empties the slot. The slot
// indexes the array directly, so it must be 0 to 5.
void ShaderState::SetProgram(int32_t slot, Program* program)
{
    if (m_Programs[slot] != nullptr)
        ZORVA_DELETE(m_Programs[slot], kMemShader);
    m_Programs[slot] = program;
}

void ShaderState::BuildFromSerialized(const SerializedShaderState& state)
{
    m_SeparateBlend = state.rtSeparateBlend;
    // Without separate blending only target 0 is filled, and ResolveDescriptions reads target 0
    // for all eight outputs.
    const int targets = m_SeparateBlend ? 8 : 1;
    for (int t = 0; t < targets; ++t)
    {
        const SerializedShaderRTBlendState& blend = state.rtBlend[t];
        passstate::Convert(m_Blend[t][kSrcBlend], blend.srcBlend);
        passstate::Convert(m_Blend[t][kDestBlend], blend.destBlend);
        passstate::Convert(m_Blend[t][kSrcBlendAlpha], blend.srcBlendAlpha);
        passstate::Convert(m_Blend[t][kDestBlendAlpha], blend.destBlendAlpha);
        passstate::Convert(m_Blend[t][kBlendOp], blend.blendOp);
        passstate::Convert(m_Blend[t][kBlendOpAlpha], blend.blendOpAlpha);
        passstate::Convert(m_Blend[t][kColMask], blend.colMask);
    }
    passstate::Convert(m_Culling, state.culling);
    passstate::Convert(m_OffsetUnits, state.offsetUnits);
    passstate::Convert(m_OffsetFactor, state.offsetFactor);
    passstate::Convert(m_ZClip, state.zClip);
    passstate::Convert(m_ZTest, state.zTest);
    passstate::Convert(m_ZWrite, state.zWrite);
    passstate::Convert(m_AlphaToMask, state.alphaToMask);
    passstate::Convert(m_StencilRef, state.stencilRef);
    passstate::Convert(m_StencilReadMask, state.stencilReadMask);
    passstate::Convert(m_StencilWriteMask, state.stencilWriteMask);
    // The order must match the StencilSet enum, since the loop index selects both the source and
    // the destination set.
    const SerializedStencilOp* sets[kStencilSetCount] = {&state.stencilOp, &state.stencilOpFront,
                                                         &state.stencilOpBack};
    for (int s = 0; s < kStencilSetCount; ++s)
    {
        passstate::Convert(m_Stencil[s][kStencilComp], sets[s]->comp);
        passstate::Convert(m_Stencil[s][kStencilPass], sets[s]->pass);
        passstate::Convert(m_Stencil[s][kStencilFail], sets[s]->fail);
        passstate::Convert(m_Stencil[s][kStencilZFail], sets[s]->zFail);
    }
    m_GpuProgramID = state.gpuProgramID;
    // A shadow caster's literal offset (1, 1) is dropped.
    const ShaderTagMap::const_iterator lightMode = state.m_Tags.tags.find(shadertag::kLightMode);
    // Both names must be -1 so that only literal offsets are dropped; an offset driven by a
    // property is kept whatever it resolves to. A shadow caster with literal (1, 1) ends at (0,
    // 0), while (1, 2) stays as it is.
    if (m_OffsetFactor.name == -1 && m_OffsetUnits.name == -1 && m_OffsetFactor.val == 1.0f &&
        m_OffsetUnits.val == 1.0f && lightMode != state.m_Tags.tags.end() &&
        lightMode->second == shadertag::kShadowCaster)
    {
        m_OffsetFactor.val = 0.0f;
        m_OffsetUnits.val = 0.0f;
    }
}

bool ShaderState::IsStencilSetDefault(int32_t set) const
{
    const ShaderStateValue* values = m_Stencil[set];
    // A bound value makes the set non-default even if its property would resolve to the default,
    // because the answer must not depend on a material.
    for (int v = 0; v < kStencilValueCount; ++v)
        if (values[v].name != -1)
            return false;
    return values[kStencilComp].val == 8.0f && values[kStencilPass].val == 0.0f &&
           values[kStencilFail].val == 0.0f && values[kStencilZFail].val == 0.0f;
}

void ShaderState::ResolveDescriptions(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                                      GfxBlendState& blend, GfxDepthState& depth, GfxRasterState& raster,
                                      GfxStencilState& stencil) const
{
    using passstate::ClampInt;
    // Each description is zeroed first so that fields not assigned below have a defined value.
    std::memset(&blend, 0, sizeof(blend));
    for (int t = 0; t < 8; ++t)
    {
        const ShaderStateValue* values = m_Blend[m_SeparateBlend ? t : 0];
        GfxBlendTargetState& target = blend.targets[t];
        target.srcBlend = (uint8_t)ClampInt(values[kSrcBlend].Resolve(material, global), 0, 10);
        target.dstBlend = (uint8_t)ClampInt(values[kDestBlend].Resolve(material, global), 0, 10);
        target.srcBlendAlpha = (uint8_t)ClampInt(values[kSrcBlendAlpha].Resolve(material, global), 0, 10);
        target.dstBlendAlpha = (uint8_t)ClampInt(values[kDestBlendAlpha].Resolve(material, global), 0, 10);
        target.blendOp = (uint8_t)ClampInt(values[kBlendOp].Resolve(material, global), 0, 35);
        target.blendOpAlpha = (uint8_t)ClampInt(values[kBlendOpAlpha].Resolve(material, global), 0, 35);
        target.writeMask = (uint8_t)ClampInt(values[kColMask].Resolve(material, global), 0, 15);
    }
    blend.separateMRTBlend = m_SeparateBlend ? 1 : 0;
    blend.alphaToMask = m_AlphaToMask.Resolve(material, global) != 0.0f ? 1 : 0;

    std::memset(&depth, 0, sizeof(depth));
    // Any non-zero value turns depth writing on, so 0.5 enables it, whereas depthClip below
    // truncates first and 0.5 leaves it off.
    depth.depthWrite = m_ZWrite.Resolve(material, global) != 0.0f ? 1 : 0;
    depth.depthFunc = (uint8_t)ClampInt(m_ZTest.Resolve(material, global), 0, 8);

    std::memset(&raster, 0, sizeof(raster));
    const int32_t cull = ClampInt(m_Culling.Resolve(material, global), 0, 2);
    raster.cullMode = (uint32_t)cull;
    raster.depthBias = passstate::ToInt(m_OffsetUnits.Resolve(material, global));
    raster.slopeScaledDepthBias = m_OffsetFactor.Resolve(material, global);
    raster.depthClip = passstate::ToInt(m_ZClip.Resolve(material, global)) > 0 ? 1 : 0;

    std::memset(&stencil, 0, sizeof(stencil));
    // Masks keep their low eight bits instead of being clamped: 255 stays 255, 256 becomes 0 and
    // -1 becomes 255.
    stencil.readMask = (uint8_t)(passstate::ToInt(m_StencilReadMask.Resolve(material, global)) & 0xFF);
    stencil.writeMask = (uint8_t)(passstate::ToInt(m_StencilWriteMask.Resolve(material, global)) & 0xFF);
    // The separate front and back sets apply unless the combined set was changed. In that case the
    // combined set serves both faces, except that cull 1 leaves the front face its own set and
    // cull 2 leaves the back face its own; with cull 0 both faces use the combined set.
    int32_t frontSet = kStencilFront, backSet = kStencilBack;
    if (!IsStencilSetDefault(kStencilCombined))
    {
        frontSet = cull == 1 ? kStencilFront : kStencilCombined;
        backSet = cull == 2 ? kStencilBack : kStencilCombined;
    }
    const int32_t faces[2] = {frontSet, backSet};
    // Each row lists its outputs in StencilValue order: comparison, pass, fail, depth fail.
    uint8_t* out[2][4] = {
        {&stencil.frontFunction, &stencil.frontPassOp, &stencil.frontFailOp, &stencil.frontDepthFailOp},
        {&stencil.backFunction, &stencil.backPassOp, &stencil.backFailOp, &stencil.backDepthFailOp}};
    for (int face = 0; face < 2; ++face)
    {
        const ShaderStateValue* values = m_Stencil[faces[face]];
        *out[face][0] = (uint8_t)ClampInt(values[kStencilComp].Resolve(material, global), 0, 8);
        *out[face][1] = (uint8_t)ClampInt(values[kStencilPass].Resolve(material, global), 0, 7);
        *out[face][2] = (uint8_t)ClampInt(values[kStencilFail].Resolve(material, global), 0, 7);
        *out[face][3] = (uint8_t)ClampInt(values[kStencilZFail].Resolve(material, global), 0, 7);
    }
    // Judged on the sets picked above, so a non-default set that was passed over does not enable
    // stencil. The reference and masks have no influence either.
    stencil.enabled = IsStencilSetDefault(frontSet) && IsStencilSetDefault(backSet) ? 0 : 1;
}

int32_t ShaderState::ResolveStencilRef(const ShaderPropertySheet* material, const ShaderPropertySheet* global) const
{
    return passstate::ToInt(m_StencilRef.Resolve(material, global));
}

// Needs a live graphics device. The stencil reference is not part of the stencil description, so
// it is resolved separately and travels beside the four objects.
void ShaderState::CreateDeviceStates(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                                     ShaderDeviceStates& states) const
{
    GfxBlendState blend;
    GfxDepthState depth;
    GfxRasterState raster;
    GfxStencilState stencil;
    ResolveDescriptions(material, global, blend, depth, raster, stencil);
    GfxDevice& device = GetGfxDevice();
    states.blend = device.CreateBlendState(blend);
    states.depth = device.CreateDepthState(depth);
    states.raster = device.CreateRasterState(raster);
    states.stencil = device.CreateStencilState(stencil);
    states.stencilRef = ResolveStencilRef(material, global);
}

// A key already present returns before anything is resolved, so the caller must use a different
// key when property values the state reads have changed.
void ShaderState::CacheStates(uint32_t key, const ShaderPropertySheet* material, const ShaderPropertySheet* global)
{
    for (const CacheEntry& entry : m_Cache)
        if (entry.key == key)
            return;
    CacheEntry entry;
    entry.key = key;
    CreateDeviceStates(material, global, entry.states);
    m_Cache.push_back(entry);
}

bool ShaderState::GetCachedStates(uint32_t key, ShaderDeviceStates& states) const
{
    if (m_Cache.empty())
        return false;
    for (const CacheEntry& entry : m_Cache)
        if (entry.key == key)
        {
            states = entry.states;
            return true;
        }
    // An unknown key falls back to the first entry cached, so true means that states were
    // supplied, not that the key was found.
    states = m_Cache[0].states;
    return true;
}

// Only appends to the list and only ever sets m_ReadsProperties, so ids from an earlier call
// remain.
void ShaderState::CollectStateProperties(const ShaderPropertySheet& defaults)
{
    const ShaderStateValue* singles[] = {&m_AlphaToMask,  &m_ZWrite,          &m_ZTest,          &m_Culling,
                                         &m_OffsetUnits,  &m_OffsetFactor,    &m_ZClip,          &m_StencilRef,
                                         &m_StencilReadMask, &m_StencilWriteMask};
    auto collect = [this, &defaults](const ShaderStateValue& value)
    {
        // Literals have no id, and tagged ids are not looked up in the sheets, so neither belongs
        // in the list.
        if (value.name == -1 || ((uint32_t)value.name & FastPropertyName::kTagMask) != 0)
            return;
        // An id used by several values is recorded once; its check against defaults was made when
        // it was first added.
        for (int32_t id : m_StateProperties)
            if (id == value.name)
                return;
        m_StateProperties.push_back(value.name);
        if (!defaults.HasProperty(value.name))
            m_ReadsProperties = true;
    };
    for (const ShaderStateValue* value : singles)
        collect(*value);
    for (int t = 0; t < (m_SeparateBlend ? 8 : 1); ++t)
        for (int v = 0; v < kBlendValueCount; ++v)
            collect(m_Blend[t][v]);
    for (int s = 0; s < kStencilSetCount; ++s)
        for (int v = 0; v < kStencilValueCount; ++v)
            collect(m_Stencil[s][v]);
}

// Only the blend description is kept; the other three are resolved into locals and dropped.
// Without a global pass context, properties come from defaults alone.
void ShaderState::EvaluateBuiltState(const ShaderPropertySheet* defaults)
{
    GfxDepthState depth;
    GfxRasterState raster;
    GfxStencilState stencil;
    const ShaderPassContext* context = GetGlobalPassContextPtr();
    ResolveDescriptions(defaults, context != nullptr ? &context->m_Properties : nullptr, m_BuiltBlend, depth, raster,
                        stencil);
}

// One pass over the slots, all or nothing: a failed variant in any slot clears every output, so
// variants chosen before it are not used with a partial set. Empty slots are skipped and do not
// count as failures.
bool ShaderState::ChooseOnce(const ShaderKeywordSet& wanted, SubProgram* out[kShaderProgramSlots], bool& failed)
{
    failed = false;
    for (int32_t slot = 0; slot < kShaderProgramSlots; ++slot)
        out[slot] = nullptr;
    for (int32_t slot = 0; slot < kShaderProgramSlots; ++slot)
    {
        Program* program = m_Programs[slot];
        if (program == nullptr)
            continue;
        ShaderKeywordSet chosen;
        int32_t status = kSubProgramMatchNone;
        out[slot] = program->GetMatchingSubProgram(wanted, chosen, status);
        if (status == kSubProgramMatchFailedVariant)
        {
            // The failure is recorded in every program, not just the one that failed, so that the
            // stages drop the same keyword sets together. Both the wanted set and the set actually
            // chosen are recorded, as the match may differ from the request.
            for (Program* other : m_Programs)
                if (other != nullptr)
                {
                    other->AddFailed(wanted);
                    other->AddFailed(chosen);
                }
            for (int32_t s = 0; s < kShaderProgramSlots; ++s)
                out[s] = nullptr;
            failed = true;
            return false;
        }
    }
    return true;
}

// Gathers the failed sets of all programs into m_Failed, then has each program remove the variants
// for the whole list.
void ShaderState::MergeFailedAndRemoveVariants()
{
    {
        ReadWriteSpinLock::AutoWriteLock lock(m_FailedLock);
        dynamic_array<ShaderKeywordSet> collected(kMemTempAlloc);
        for (Program* program : m_Programs)
            if (program != nullptr)
                program->CopyFailed(collected);
        for (const ShaderKeywordSet& set : collected)
        {
            // The same set usually arrives from several programs, because ChooseOnce adds it to
            // each of them; only the first copy is kept.
            bool present = false;
            for (const ShaderKeywordSet& known : m_Failed)
                present = present || known == set;
            if (!present)
                m_Failed.push_back(set);
        }
    }
    for (Program* program : m_Programs)
    {
        if (program == nullptr)
            continue;
        program->RemoveVariants(m_Failed);
        // One program left without variants breaks the whole state, since the slots are only used
        // together. No ShaderState method clears m_Broken, so later choices fail at once.
        if (program->GetSubProgramCount() == 0)
        {
            program->SetBroken();
            m_Broken = true;
        }
    }
}

// Retrying helps because each failed attempt removes variants, which lets the next one match
// something else. It stops at the first success, when the state breaks, or after ten attempts.
int32_t ShaderState::ChooseSubPrograms(const ShaderKeywordSet& wanted, SubProgram* out[kShaderProgramSlots])
{
    bool hadFailures = false;
    bool done = false;
    for (int32_t attempt = 0; attempt < passstate::kMaxChooseAttempts && !m_Broken; ++attempt)
    {
        bool failed = false;
        if (ChooseOnce(wanted, out, failed))
        {
            done = true;
            break;
        }
        hadFailures = true;
        MergeFailedAndRemoveVariants();
    }
    if (!done || m_Broken)
    {
        for (int32_t slot = 0; slot < kShaderProgramSlots; ++slot)
            out[slot] = nullptr;
        // A state that was already broken on entry makes no attempt, so hadFailures stays false
        // and the error check is not queued again on each later call.
        if (hadFailures)
            Shader::QueueErrorCheck(m_OwnerShader);
        return 1;
    }
    return 0;
}
