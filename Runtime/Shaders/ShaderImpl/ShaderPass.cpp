/*
 * Applies shader passes to the graphics device and checks whether they can run on it. ApplyPass
 * chooses a program variant per slot from the context's keywords, sends the programs with values
 * from the material and global sheets, then sets blend, depth, raster and stencil state. Textures
 * whose multisampling does not fit their sampler are replaced on the way, in temporary copies of
 * the sheets. The hash functions reduce a pass's inputs to one number for comparison, and
 * SetShaderTimeParameters fills the device's built-in time vectors.
 */
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/GrabPasses.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"

#include <xxhash.h>

#include <cctype>
#include <cmath>
#include <cstring>

namespace
{
namespace passapply
{
// Shared by both hash functions below; changing it changes their results, so hashes from before
// and after cannot be compared.
constexpr uint32_t kHashSeed = 0x8F37154Bu;

// The tag text is converted to upper case and word is not, so word has to be given in upper case.
// The match is a plain substring search, which lets one tag value hold several options.
bool TagTextContains(const ShaderTagMap& tags, ShaderTagID name, const char* word)
{
    const ShaderTagMap::const_iterator found = tags.find(name);
    if (found == tags.end())
        return false;
    core::string text = GetShaderTagName(found->second);
    for (size_t i = 0; i < text.size(); ++i)
        text.data_mutable()[i] = (char)std::toupper((unsigned char)text[i]);
    return std::strstr(text.c_str(), word) != nullptr;
}

// The default texture environment of a dimension.
TextureID DefaultTextureForDimension(int32_t dimension)
{
    return GetDefaultTexEnv(dimension).textureID;
}

// A private copy of a sheet, made on first need, in which textures are replaced.
struct SheetSubstitute
{
    // Not owned, and may be null; Replace reads it, so it may be called only after a lookup in
    // Get() has succeeded.
    const ShaderPropertySheet* original;
    ShaderPropertySheet* copy = nullptr;

    explicit SheetSubstitute(const ShaderPropertySheet* sheet) : original(sheet) {}
    ~SheetSubstitute()
    {
        if (copy != nullptr)
            copy->Release();
    }
    const ShaderPropertySheet* Get() const { return copy != nullptr ? copy : original; }
    void Replace(int32_t name, const ShaderTextureProperty& record)
    {
        if (copy == nullptr)
            copy = ShaderPropertySheet::Create(kMemTempAlloc, *original);
        copy->SetTextureRecord(name, record);
    }
};

// Textures whose multisampling the sampler does not expect are swapped for the default texture.
void ValidateTextures(const GpuProgramParameters& parameters, SheetSubstitute& material, SheetSubstitute& global)
{
    for (const TextureParameter& p : parameters.GetTextures())
    {
        if (((uint32_t)p.name & FastPropertyName::kTagMask) != 0)
            continue;
        // The material sheet is searched first and the search ends at the first sheet that has the
        // texture, so a global texture hidden by a material one is neither checked nor replaced.
        for (SheetSubstitute* sheet : {&material, &global})
        {
            const ShaderPropertySheet* current = sheet->Get();
            const int32_t offset = current != nullptr ? current->FindPropertyOffset(p.name, kShaderPropTexture) : -1;
            if (offset < 0)
                continue;
            // Taken by value, so that the edits below reach only the temporary copy and not the
            // sheet that other draws share.
            ShaderTextureProperty record = *current->ValueAt<ShaderTextureProperty>((uint32_t)offset);
            // The flags carry the dimension in the low byte and the multisampled state in bit
            // 0x100; a multisampled texture of dimension 2 gives 0x102.
            GfxTextureBinding binding = {p.index, p.samplerIndex,
                                         (record.dimension & 0xFF) | (record.multisampled != 0 ? 0x100 : 0),
                                         record.textureID};
            if (record.textureID != 0 && ValidateTextureMultisampling(binding, p.multiSampled != 0))
            {
                record.textureID = binding.texture;
                record.multisampled = 0;
                sheet->Replace(p.name, record);
            }
            break;
        }
    }
}

void SetPrograms(GfxDevice& device, SubProgram* const programs[kShaderProgramSlots],
                 const ShaderPropertySheet* material, const ShaderPropertySheet* global)
{
    // These copies last until this function returns, and both device paths below must read through
    // Get() to see replaced textures.
    SheetSubstitute materialSheet(material), globalSheet(global);
    for (int32_t slot = 0; slot < kShaderProgramSlots; ++slot)
        if (programs[slot] != nullptr && programs[slot]->GetParameters() != nullptr &&
            !programs[slot]->GetParameters()->GetTextures().empty())
            ValidateTextures(*programs[slot]->GetParameters(), materialSheet, globalSheet);
    if (device.IsThreadable())
    {
        // The real device takes prepared value streams, one per stage.
        GpuProgram* gpuPrograms[kGfxShaderStageCount];
        const GpuProgramParameters* parameters[kGfxShaderStageCount];
        const uint8_t* data[kGfxShaderStageCount];
        dynamic_array<uint8_t> values(kMemTempAlloc);
        GraphicsHelper::CollectStageParameters(values, gpuPrograms, parameters, data, programs, materialSheet.Get(),
                                               globalSheet.Get());
        static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(gpuPrograms, parameters, data);
        return;
    }
    // A recording device gathers the values itself, from the sheets as they are now.
    GfxShaderStageBinding stages[kGfxShaderStageCount] = {};
    // Stages without a program keep the null pointers from the initializer.
    for (int32_t slot = 0; slot < kShaderProgramSlots; ++slot)
        if (programs[slot] != nullptr)
        {
            stages[slot].program = programs[slot]->GetGpuProgram();
            stages[slot].parameters = programs[slot]->GetParameters();
        }
    device.SetShadersMainThread(stages, materialSheet.Get(), globalSheet.Get());
}
} // namespace passapply
} // namespace

ShaderPass::ShaderPass(int32_t kind) : m_Kind(kind), m_Name(kMemString) {}

// Deletes the pass when the last reference goes, so a caller must not touch it after releasing its
// own reference.
void ShaderPass::Release()
{
    if (--m_RefCount > 0)
        return;
    ShaderPass* self = this;
    ZORVA_DELETE(self, kMemShader);
}

ShaderTagID ShaderPass::GetTag(ShaderTagID name) const
{
    const ShaderTagMap::const_iterator found = m_Tags.find(name);
    return found != m_Tags.end() ? found->second : ShaderTagID();
}

// Rebuilds the flags from zero out of the tags, so it has to be called again whenever m_Tags
// changes.
void ShaderPass::ComputePassFlags()
{
    m_PassFlags = 0;
    if (passapply::TagTextContains(m_Tags, shadertag::kRequireOptions, "SOFTVEGETATION"))
        m_PassFlags |= kPassFlagSoftVegetation;
    if (passapply::TagTextContains(m_Tags, shadertag::kPassFlags, "ONLYDIRECTIONAL"))
        m_PassFlags |= kPassFlagOnlyDirectional;
}

// Grab passes need no programs and pass at once; kinds other than grab and normal are refused. A
// normal pass needs programs in slots 1 and 2 and blend operations the device offers. The blend
// state has to be evaluated beforehand, since the built values are what is tested.
bool ShaderPass::IsSupported(const char* shaderName) const
{
    if (m_Kind == kShaderPassGrab)
        return true;
    if (m_Kind != kShaderPassNormal)
        return false;
    const char* shader = shaderName != nullptr ? shaderName : "";
    if (m_State.GetProgram(1) == nullptr)
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Pass '%s' has no vertex shader\n", shader, m_Name.c_str());
        return false;
    }
    if (m_State.GetProgram(2) == nullptr)
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Pass '%s' has no fragment shader\n", shader, m_Name.c_str());
        return false;
    }
    if (m_State.IsBroken())
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (m_State.HasSeparateBlend() && !caps.hasIndependentBlend)
        return false;
    const GfxBlendState& blend = m_State.GetBuiltBlendState();
    // Without separate blending only the first target's operations are examined.
    const int targets = m_State.HasSeparateBlend() ? 8 : 1;
    for (int t = 0; t < targets; ++t)
    {
        const int32_t c = blend.targets[t].blendOp;
        const int32_t a = blend.targets[t].blendOpAlpha;
        // Operations 3 and 4 need min/max support, for colour or alpha alike.
        if ((c == 3 || c == 4 || a == 3 || a == 4) && !caps.hasBlendMinMax)
            return false;
        if (c >= 5 && c <= 20 && !caps.hasBlendLogicOps)
            return false;
        // Operations 21 to 35 must be the same for colour and alpha. Colour 21 with alpha 21
        // passes if advanced blending is available; colour 0 with alpha 21 gets past this test and
        // is refused by the next one.
        if (c >= 21 && c <= 35 && (!caps.hasAdvancedBlend || a != c))
            return false;
        if (a >= 21 && a <= 35 && a != c)
            return false;
    }
    return true;
}

// Returns the device channels of the program in slot 1, or -1 when there is none or the pass is
// not a normal one. If chosen is given, it receives the programs really set, including those of
// the error shader.
int32_t ShaderPass::ApplyPass(ShaderPass& pass, uint32_t stateKey, const ShaderPropertySheet* material,
                              ShaderPassContext& context, const ShaderDeviceStates* stateOverride,
                              SubProgram* chosen[kShaderProgramSlots], GrabPassStorage* grabs)
{
    GfxDevice& device = GetGfxDevice();
    device.RecordSetPass();
    SubProgram* programs[kShaderProgramSlots] = {};
    if (pass.m_Kind != kShaderPassNormal)
    {
        if (pass.m_Kind == kShaderPassGrab)
            GrabPasses::Grab(pass, context, grabs);
        // Cleared so that the caller does not go on using programs from a previous pass.
        if (chosen != nullptr)
            for (int32_t slot = 0; slot < kShaderProgramSlots; ++slot)
                chosen[slot] = nullptr;
        return -1;
    }
    const ShaderState* state = &pass.m_State;
    if (pass.m_State.ChooseSubPrograms(context.m_Keywords, programs) != 0)
    {
        // The error shader's first pass stands in, each program with its first variant.
        ShaderImpl* error = Shader::GetErrorShaderImpl();
        // Without a usable error pass, the state and whatever programs were chosen stay in use.
        if (error != nullptr && error->GetSubShaderCount() > 0 && error->GetActiveSubShader().GetPassCount() > 0)
        {
            const ShaderPass& errorPass = *error->GetActiveSubShader().GetPass(0);
            state = &errorPass.m_State;
            for (int32_t slot = 0; slot < kShaderProgramSlots; ++slot)
            {
                Program* program = state->GetProgram(slot);
                programs[slot] =
                    program != nullptr && program->GetSubProgramCount() > 0 ? program->GetSubProgram(0) : nullptr;
                // These variants are picked by index and not by ChooseSubPrograms, so their GPU
                // programs are ensured here before SetPrograms uses them.
                if (programs[slot] != nullptr)
                    programs[slot]->EnsureGpuProgram();
            }
        }
    }
    const ShaderPropertySheet* global = &context.m_Properties;
    passapply::SetPrograms(device, programs, material, global);

    ShaderDeviceStates states;
    if (stateOverride != nullptr)
        states = *stateOverride;
    else
    {
        // A state that reads properties depends on the sheets passed in, so it is created anew
        // each time. Other states are created only when nothing is cached under stateKey.
        if (state->ReadsProperties() || !state->GetCachedStates(stateKey, states))
            state->CreateDeviceStates(material, global, states);
        // Resolved from the sheets on both paths, because a cached state may be reused with a
        // material that has another reference value. An override brings its own reference instead.
        states.stencilRef = state->ResolveStencilRef(material, global);
    }
    device.SetBlendState(states.blend);
    device.SetDepthState(states.depth);
    device.SetRasterState(states.raster);
    // Without leave to set stencil state the current one stays.
    if (context.m_AllowStencilState)
        device.SetStencilState(states.stencil, states.stencilRef);
    if (chosen != nullptr)
        for (int32_t slot = 0; slot < kShaderProgramSlots; ++slot)
            chosen[slot] = programs[slot];
    return programs[1] != nullptr ? programs[1]->GetDeviceChannels() : -1;
}

// The material's state hash serves as the key for cached states, and no override is given.
int32_t ShaderPass::ApplyWithMaterialData(const SharedMaterialData& data, ShaderPassContext& context, ShaderPass& pass,
                                          SubProgram* chosen[kShaderProgramSlots], GrabPassStorage* grabs)
{
    return ApplyPass(pass, data.GetStateHash(), &data.GetProperties(), context, nullptr, chosen, grabs);
}

// Returns true only when a mismatch was replaced. When both sides agree it returns false, though
// an empty binding still receives the default texture. Flags 0x102 with an ordinary sampler end as
// 0x002 and the default texture of dimension 2.
bool ValidateTextureMultisampling(GfxTextureBinding& binding, bool samplerMultisampled)
{
    const bool textureMultisampled = (binding.flags & 0x100) != 0;
    if (textureMultisampled == samplerMultisampled)
    {
        if (binding.texture == 0)
            binding.texture = passapply::DefaultTextureForDimension(binding.flags & 0xFF);
        return false;
    }
    if (textureMultisampled)
        ErrorString("A multisampled texture being bound to a non-multisampled sampler. Disabling in order to avoid "
                    "undefined behavior. Please use Texture2DMS in the shader.");
    else
        ErrorString("A non-multisampled texture being bound to a multisampled sampler. Disabling in order to avoid "
                    "undefined behavior. Please enable the bindMS flag on the texture.");
    binding.texture = passapply::DefaultTextureForDimension(binding.flags & 0xFF);
    // The default texture counts as not multisampled, so the bit must go along with the old
    // texture.
    binding.flags &= ~0x100;
    return true;
}

// Hashes the pass's address, the keywords and the parameter values of the chosen programs. Because
// of the address, a result means something only within one run and while the pass exists.
uint32_t ComputePassStateHash(const ShaderPass& pass, const ShaderKeywordSet& keywords,
                              SubProgram* const chosen[kShaderProgramSlots], const ShaderPropertySheet* material,
                              const ShaderPropertySheet* global)
{
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    const ShaderPass* identity = &pass;
    // The two copies below fill this space completely, so no uninitialized byte enters the hash.
    // The keyword set is hashed as raw bytes and must therefore hold its contents directly.
    buffer.resize_uninitialized(sizeof(identity) + sizeof(keywords));
    std::memcpy(buffer.data(), &identity, sizeof(identity));
    std::memcpy(buffer.data() + sizeof(identity), &keywords, sizeof(keywords));
    for (int32_t slot = 1; slot < kShaderProgramSlots; ++slot)
        if (chosen != nullptr && chosen[slot] != nullptr && chosen[slot]->GetParameters() != nullptr)
            chosen[slot]->GetParameters()->PrepareValues(material, global, buffer, 0, nullptr, nullptr);
    return XXH32(buffer.data(), buffer.size(), passapply::kHashSeed);
}

uint32_t ComputePropertyValuesHash(const dynamic_array<int32_t>& properties, const ShaderPropertySheet* material,
                                   const ShaderPropertySheet* global)
{
    dynamic_array<float> values(kMemTempAlloc);
    values.reserve(properties.size());
    for (int32_t name : properties)
    {
        ShaderStateValue value;
        value.name = name;
        values.push_back(value.Resolve(material, global));
    }
    return XXH32(values.data(), values.size() * sizeof(float), passapply::kHashSeed);
}

// A negative time asks for the time manager's current time, or 0 when there is no manager.
void SetShaderTimeParameters(float time)
{
    if (!HasGfxDevice())
        return;
    float dt = 0.0f, smoothDt = 0.0f;
    if (TimeManager* manager = GetTimeManagerPtr())
    {
        if (time < 0.0f)
            time = (float)manager->GetCurTime();
        dt = manager->GetDeltaTime();
        smoothDt = manager->GetSmoothDeltaTime();
    }
    else if (time < 0.0f)
        time = 0.0f;
    // Keeps the reciprocals below finite and between 5 and 200. A delta of 0, as when no manager
    // exists, becomes 0.005 and gives 200.
    auto clampDelta = [](float value) { return value < 0.005f ? 0.005f : (value > 0.2f ? 0.2f : value); };
    const float clampedDt = clampDelta(dt), clampedSmooth = clampDelta(smoothDt);
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    auto set = [&values](const char* name, float x, float y, float z, float w)
    {
        // A name that is unknown or has an index outside the table is skipped without a message.
        int32_t index = -1;
        if (FindBuiltinVectorParam(name, index) && index >= 0 && index < kBuiltinVectorParamCount)
            values.SetVector(index, x, y, z, w);
    };
    // Uses the unclamped delta: time 10 with a delta of 0.5 gives a last time of 9.5, while
    // zorva_DeltaTime reports 0.2.
    const float last = time - dt;
    set("_Time", time / 20.0f, time, time * 2.0f, time * 3.0f);
    set("_LastTime", last / 20.0f, last, last * 2.0f, last * 3.0f);
    set("_SinTime", std::sin(time / 8.0f), std::sin(time / 4.0f), std::sin(time / 2.0f), std::sin(time));
    set("_CosTime", std::cos(time / 8.0f), std::cos(time / 4.0f), std::cos(time / 2.0f), std::cos(time));
    // The remainders stay below pi in size however long the program runs; time 4 gives about 0.858
    // in the first component.
    const float pi = 3.1415927f;
    set("_PiTime", std::fmod(time, pi), std::fmod(time * 2.0f, pi), std::fmod(time * 3.0f, pi),
        std::fmod(time * 4.0f, pi));
    set("zorva_DeltaTime", clampedDt, 1.0f / clampedDt, clampedSmooth, 1.0f / clampedSmooth);
    // Set after the vectors are written, to mark the values as changed.
    values.dirty = 1;
}
