/*
 * Turns render state descriptions into cached objects that already hold GL enums, and sends GL
 * just the differences between the object being applied and the one applied before. The create
 * methods look a description up by its bytes and build the object on a miss, so equal descriptions
 * give the same pointer and the apply methods can compare pointers first. Texture units, the
 * stencil reference and clip distances are shadowed in the same way. These records are trusted
 * instead of asking GL, so a change made behind them has to be reported through ForgetTexture or
 * Reset, or a needed call is skipped.
 */
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"

#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
// Indexed by the factor number of a blend description: 5 gives GL_SRC_ALPHA and 10 gives
// GL_ONE_MINUS_SRC_ALPHA. The order is that of the descriptions, not of GL, so entries must not be
// moved.
const uint16_t kBlendFactors[11] = {GL_ZERO,
                                    GL_ONE,
                                    GL_DST_COLOR,
                                    GL_SRC_COLOR,
                                    GL_ONE_MINUS_DST_COLOR,
                                    GL_SRC_ALPHA,
                                    GL_ONE_MINUS_SRC_COLOR,
                                    GL_DST_ALPHA,
                                    GL_ONE_MINUS_DST_ALPHA,
                                    GL_SRC_ALPHA_SATURATE,
                                    GL_ONE_MINUS_SRC_ALPHA};
// The positions are tied to the ranges in EquationClass: 0 to 2 ordinary, 3 and 4 min/max, 5 to 20
// logic operations, 21 to 35 advanced. Moving or inserting an entry means changing both.
const uint16_t kBlendOps[36] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX,
                                // Logic operations: OpenGL ES has no blend equation for them.
                                0x1500, 0x150F, 0x1503, 0x150C, 0x1505, 0x150A, 0x1501, 0x150E, 0x1507, 0x1508, 0x1506,
                                0x1509, 0x1502, 0x1504, 0x150B, 0x150D, GL_MULTIPLY_KHR, GL_SCREEN_KHR, GL_OVERLAY_KHR,
                                GL_DARKEN_KHR, GL_LIGHTEN_KHR, GL_COLORDODGE_KHR, GL_COLORBURN_KHR, GL_HARDLIGHT_KHR,
                                GL_SOFTLIGHT_KHR, GL_DIFFERENCE_KHR, GL_EXCLUSION_KHR, GL_HSL_HUE_KHR,
                                GL_HSL_SATURATION_KHR, GL_HSL_COLOR_KHR, GL_HSL_LUMINOSITY_KHR};
// Used for depth and stencil alike. Both 0 and 8 mean GL_ALWAYS.
const uint16_t kStateCompareFunctions[9] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                            GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// Entries 3 and 4 stop at the ends of the stencil range, while 6 and 7 wrap around.
const uint16_t kStateStencilOps[8] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                      GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};

// The classes are bits, because a target ORs the class of its colour operation with that of its
// alpha operation; one target can carry several.
constexpr uint16_t kClassMinMax = 1;
constexpr uint16_t kClassAdvanced = 2;
// An equation the driver can never take (logic operations): never set.
constexpr uint16_t kClassUnsupported = 4;

// A value beyond the table yields the fallback instead of reading past its end: blend factor 11 as
// a source becomes GL_ONE, since the table ends at 10.
uint16_t Lookup(const uint16_t* table, int count, uint8_t value, uint16_t fallback)
{
    return value < count ? table[value] : fallback;
}

// Ordinary add and subtract operations give 0, as does a number above 35, for which Lookup falls
// back to GL_FUNC_ADD.
uint16_t EquationClass(uint8_t op)
{
    if (op == 3 || op == 4)
        return kClassMinMax;
    if (op >= 5 && op <= 20)
        return kClassUnsupported;
    if (op >= 21 && op <= 35)
        return kClassAdvanced;
    return 0;
}

// Source times one plus destination times zero is the source itself, so such a target needs no
// blending. The write mask is left out on purpose: it applies with blending off too.
bool IsIdentity(const GfxBlendTargetState& t)
{
    return t.srcBlend == 1 && t.dstBlend == 0 && t.srcBlendAlpha == 1 && t.dstBlendAlpha == 0 && t.blendOp == 0 &&
           t.blendOpAlpha == 0;
}

// Padding bytes take no part in the cache key.
GfxRasterState NormalizedRaster(const GfxRasterState& desc)
{
    GfxRasterState r;
    // Clearing comes before the copy, and the fields are copied singly, because assigning the
    // whole struct could carry the caller's padding into the key.
    std::memset(&r, 0, sizeof(r));
    r.cullMode = desc.cullMode;
    r.depthBias = desc.depthBias;
    r.slopeScaledDepthBias = desc.slopeScaledDepthBias;
    r.depthClip = desc.depthClip;
    return r;
}

// ApplyBlendState reads red from bit 3, green from 2, blue from 1 and alpha from 0, so mask 0xE
// writes colour and leaves alpha alone.
GLboolean Bit(uint8_t mask, int bit)
{
    return (mask >> bit) & 1 ? GL_TRUE : GL_FALSE;
}
} // namespace

template <class T> bool DeviceStateGLES::BytesLess<T>::operator()(const T& a, const T& b) const
{
    return std::memcmp(&a, &b, sizeof(T)) < 0;
}

DeviceStateGLES::DeviceStateGLES(ApiGLES& api) : m_Api(api)
{
    // The name 0xFFFFFFFF stands for an unknown binding. Zero would not do, as it is a real GL
    // binding, and a first request to bind texture 0 would be skipped.
    for (Unit& u : m_Units)
        u = Unit{0xFFFFFFFFu, -1, 0};
}

DeviceStateGLES::~DeviceStateGLES()
{
    for (uint32_t& sampler : m_Samplers)
        if (sampler != 0)
            m_Api.DeleteSampler(sampler);
}

void DeviceStateGLES::ReleaseSamplers()
{
    for (uint32_t& sampler : m_Samplers)
        m_Api.DeleteSampler(sampler);
}

// Returns a pointer owned by the cache, which never erases entries, so it stays valid as long as
// this object lives. The lookup inserts an empty slot on a miss, and the rest of the method fills
// it. No GL call is made.
const DeviceBlendStateGLES* DeviceStateGLES::CreateBlendState(const GfxBlendState& desc)
{
    auto& slot = m_BlendCache[desc];
    if (slot)
        return slot.get();
    slot.reset(new DeviceBlendStateGLES());
    DeviceBlendStateGLES& s = *slot;
    s.sourceState = desc;
    s.blendingEnabled = 0;
    for (int i = 0; i < 8; ++i)
    {
        const GfxBlendTargetState& t = desc.targets[i];
        DeviceBlendStateGLES::Target& g = s.targets[i];
        g.src = Lookup(kBlendFactors, 11, t.srcBlend, GL_ONE);
        g.dst = Lookup(kBlendFactors, 11, t.dstBlend, GL_ZERO);
        g.srcAlpha = Lookup(kBlendFactors, 11, t.srcBlendAlpha, GL_ONE);
        g.dstAlpha = Lookup(kBlendFactors, 11, t.dstBlendAlpha, GL_ZERO);
        g.colorOp = Lookup(kBlendOps, 36, t.blendOp, GL_FUNC_ADD);
        g.alphaOp = Lookup(kBlendOps, 36, t.blendOpAlpha, GL_FUNC_ADD);
        g.equationClass = EquationClass(t.blendOp) | EquationClass(t.blendOpAlpha);
        // One target that blends switches blending on for the state. All eight count, even if
        // separateMRTBlend is 0, so a description has to fill its spare targets with the identity
        // values to keep blending off.
        if (!IsIdentity(t))
            s.blendingEnabled = 1;
    }
    return slot.get();
}

const DeviceDepthStateGLES* DeviceStateGLES::CreateDepthState(const GfxDepthState& desc)
{
    auto& slot = m_DepthCache[desc];
    if (!slot)
    {
        slot.reset(new DeviceDepthStateGLES());
        slot->sourceState = desc;
        slot->glFunc = Lookup(kStateCompareFunctions, 9, desc.depthFunc, GL_ALWAYS);
    }
    return slot.get();
}

const DeviceStencilStateGLES* DeviceStateGLES::CreateStencilState(const GfxStencilState& desc)
{
    auto& slot = m_StencilCache[desc];
    if (!slot)
    {
        slot.reset(new DeviceStencilStateGLES());
        DeviceStencilStateGLES& s = *slot;
        s.sourceState = desc;
        s.frontFunc = Lookup(kStateCompareFunctions, 9, desc.frontFunction, GL_ALWAYS);
        s.frontPass = Lookup(kStateStencilOps, 8, desc.frontPassOp, GL_KEEP);
        s.frontFail = Lookup(kStateStencilOps, 8, desc.frontFailOp, GL_KEEP);
        s.frontDepthFail = Lookup(kStateStencilOps, 8, desc.frontDepthFailOp, GL_KEEP);
        s.backFunc = Lookup(kStateCompareFunctions, 9, desc.backFunction, GL_ALWAYS);
        s.backPass = Lookup(kStateStencilOps, 8, desc.backPassOp, GL_KEEP);
        s.backFail = Lookup(kStateStencilOps, 8, desc.backFailOp, GL_KEEP);
        s.backDepthFail = Lookup(kStateStencilOps, 8, desc.backDepthFailOp, GL_KEEP);
    }
    return slot.get();
}

// Looks up and stores the normalized copy, so that descriptions differing just in padding share
// one object.
const DeviceRasterStateGLES* DeviceStateGLES::CreateRasterState(const GfxRasterState& desc)
{
    const GfxRasterState key = NormalizedRaster(desc);
    auto& slot = m_RasterCache[key];
    if (!slot)
    {
        slot.reset(new DeviceRasterStateGLES());
        slot->sourceState = key;
    }
    return slot.get();
}

// A null state or the current one is ignored. Otherwise the new state is compared with the
// previous one, value by value. Per-target calls need both separateMRTBlend and the indexed entry
// points; without them target 0 speaks for all draw buffers.
void DeviceStateGLES::ApplyBlendState(const DeviceBlendStateGLES* n, int activeTargets)
{
    const DeviceBlendStateGLES* p = m_Blend;
    if (n == nullptr || n == p)
        return;
    m_Blend = n;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GLESEntryPoints& gl = m_Api.gl;
    const bool wasEnabled = p != nullptr && p->blendingEnabled;
    const bool indexed = gl.glBlendFuncSeparatei != nullptr;
    const bool perTarget = n->sourceState.separateMRTBlend != 0 && indexed;
    const bool wasPerTarget = p != nullptr && p->sourceState.separateMRTBlend != 0 && indexed;
    // After a switch between per-target and common calls, the previous values no longer tell what
    // each draw buffer holds, so everything is sent again.
    const bool modeChanged = p == nullptr || wasPerTarget != perTarget;
    // The count is kept within 1 to 8: 0 active targets still set target 0, and 12 are cut to the
    // 8 that a state describes.
    const int targets = perTarget ? std::max(1, std::min(activeTargets, 8)) : 1;

    // Colour masks, with or without blending. A state for all targets sets every draw buffer at once: after
    // a per-target state its targets 1 to 7 may hold masks of their own, which a clear would otherwise keep.
    for (int i = 0; i < targets; ++i)
    {
        const uint8_t mask = n->sourceState.targets[i].writeMask;
        if (!modeChanged && p->sourceState.targets[i].writeMask == mask)
            continue;
        if (perTarget)
            gl.glColorMaski(i, Bit(mask, 3), Bit(mask, 2), Bit(mask, 1), Bit(mask, 0));
        else
            gl.glColorMask(Bit(mask, 3), Bit(mask, 2), Bit(mask, 1), Bit(mask, 0));
    }

    if (n->blendingEnabled)
    {
        if (!wasEnabled)
            m_Api.Enable(kCapBlend);
        for (int i = 0; i < targets; ++i)
        {
            const DeviceBlendStateGLES::Target& g = n->targets[i];
            const DeviceBlendStateGLES::Target* pg = p != nullptr ? &p->targets[i] : nullptr;
            // Factors and equations are not sent while blending is off, so those of a previous
            // state without blending never reached GL and cannot be compared against. It also
            // guards pg, which is null when there is no previous state.
            const bool refresh = !wasEnabled || modeChanged;
            if (refresh || pg->src != g.src || pg->dst != g.dst || pg->srcAlpha != g.srcAlpha ||
                pg->dstAlpha != g.dstAlpha)
            {
                if (perTarget)
                    gl.glBlendFuncSeparatei(i, g.src, g.dst, g.srcAlpha, g.dstAlpha);
                else
                    gl.glBlendFuncSeparate(g.src, g.dst, g.srcAlpha, g.dstAlpha);
            }
            if (!(refresh || pg->colorOp != g.colorOp || pg->alphaOp != g.alphaOp))
                continue;
            // Skipping leaves the equation that GL already had; the factors above have been set
            // all the same.
            if (g.equationClass & kClassUnsupported)
                continue;
            if ((g.equationClass & kClassMinMax) && !caps.hasBlendMinMax)
                continue;
            // GL takes advanced equations just through the calls with a single mode, not the
            // separate ones, so the colour operation serves for alpha too and alphaOp is not used.
            if (g.equationClass & kClassAdvanced)
            {
                if (!caps.hasAdvancedBlend)
                    continue;
                if (perTarget)
                    gl.glBlendEquationi(i, g.colorOp);
                else
                    gl.glBlendEquation(g.colorOp);
            }
            else if (perTarget)
                gl.glBlendEquationSeparatei(i, g.colorOp, g.alphaOp);
            else
                gl.glBlendEquationSeparate(g.colorOp, g.alphaOp);
        }
    }
    else if (wasEnabled || p == nullptr)
        m_Api.Disable(kCapBlend);
    if (n->sourceState.alphaToMask)
        m_Api.Enable(kCapSampleAlphaToCoverage);
    else
        m_Api.Disable(kCapSampleAlphaToCoverage);
}

// Two state objects may differ in one field, so the function and the write flag are compared
// separately; with no previous state both are sent.
void DeviceStateGLES::ApplyDepthState(const DeviceDepthStateGLES* state)
{
    if (state == nullptr || state == m_Depth)
        return;
    const DeviceDepthStateGLES* p = m_Depth;
    m_Depth = state;
    if (p == nullptr || p->glFunc != state->glFunc)
        m_Api.gl.glDepthFunc(state->glFunc);
    if (p == nullptr || p->sourceState.depthWrite != state->sourceState.depthWrite)
        m_Api.gl.glDepthMask(state->sourceState.depthWrite ? GL_TRUE : GL_FALSE);
}

// The reference is not part of the cached object, so the same state with another reference still
// has to be sent.
void DeviceStateGLES::ApplyStencilState(const DeviceStencilStateGLES* state, int reference)
{
    if (state == nullptr || (state == m_Stencil && reference == m_StencilReference))
        return;
    m_Stencil = state;
    m_StencilReference = reference;
    // The object begins with the description bytes that the call layer reads.
    m_Api.SetStencilState(reinterpret_cast<const StencilStateGLES*>(&state->sourceState), uint32_t(reference));
}

// A null state stands for the one applied last; before there is one, the call does nothing. Both
// adjustments go through CreateRasterState, so the result is again a cached object and the pointer
// comparison below still works. Each distinct adjusted description stays in the cache.
void DeviceStateGLES::ApplyRasterState(const DeviceRasterStateGLES* state, float globalBias, float globalSlope,
                                       int forcedCullMode)
{
    if (state == nullptr)
        state = m_Raster;
    if (state == nullptr)
        return;
    if (globalBias != 0.0f || globalSlope != 0.0f)
    {
        GfxRasterState desc = state->sourceState;
        // The sum is cut towards zero: a depth bias of 2 with a global bias of 1.5 gives 3.
        desc.depthBias = int32_t(float(desc.depthBias) + globalBias);
        desc.slopeScaledDepthBias += globalSlope;
        state = CreateRasterState(desc);
    }
    if (forcedCullMode != -1)
    {
        GfxRasterState desc = state->sourceState;
        desc.cullMode = uint32_t(forcedCullMode);
        state = CreateRasterState(desc);
    }
    if (state == m_Raster)
        return;
    const DeviceRasterStateGLES* p = m_Raster;
    m_Raster = state;
    const GfxRasterState& n = state->sourceState;
    if (p == nullptr || p->sourceState.cullMode != n.cullMode)
        m_Api.SetCullMode(n.cullMode);
    // Clamping is the opposite of clipping, so depthClip on means the capability is off. Without
    // the capability the flag has no effect.
    if (GetGraphicsCaps().gles.hasDepthClamp && (p == nullptr || p->sourceState.depthClip != n.depthClip))
    {
        if (n.depthClip)
            m_Api.Disable(kCapDepthClamp);
        else
            m_Api.Enable(kCapDepthClamp);
    }
    // The bias is compared as the float that GL receives: 16777216 and 16777217 become the same
    // float, so going from one to the other needs no call.
    if (p == nullptr || p->sourceState.slopeScaledDepthBias != n.slopeScaledDepthBias ||
        float(p->sourceState.depthBias) != float(n.depthBias))
    {
        m_Api.gl.glPolygonOffset(n.slopeScaledDepthBias, float(n.depthBias));
        if (n.slopeScaledDepthBias != 0.0f || n.depthBias != 0)
            m_Api.Enable(kCapPolygonOffsetFill);
        else
            m_Api.Disable(kCapPolygonOffsetFill);
    }
}

// Makes the unit active, then updates its sampler and its texture, each if it changed. The unit
// stays active even when the texture was already bound. An invalid unit logs an error and changes
// nothing.
void DeviceStateGLES::SetTexture(int unit, uint32_t name, uint32_t target, int samplerKey)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (unit < 0 || unit >= caps.maxTexUnits || unit >= kMaxUnits)
    {
        ErrorString("OpenGL Error: Invalid texture unit!");
        return;
    }
    if (unit != m_ActiveUnit)
    {
        m_Api.SetActiveTextureUnit(unit);
        m_ActiveUnit = unit;
    }
    Unit& u = m_Units[unit];
    if (samplerKey != u.samplerKey && caps.gles.hasSamplerObjects)
    {
        uint32_t sampler = 0;
        if (samplerKey >= 0 && samplerKey < kSamplerKeyCount)
        {
            uint32_t& cached = m_Samplers[samplerKey];
            // Samplers are made on first use and then shared by all units. Key 86 splits into
            // filter 2 and wrap 1 for U, V and W.
            if (cached == 0)
                cached = m_Api.CreateSampler(GL_TEXTURE_2D, samplerKey & 3, (samplerKey >> 2) & 3,
                                             (samplerKey >> 4) & 3, (samplerKey >> 6) & 3, 0, true);
            sampler = cached;
        }
        m_Api.BindSampler(unit, sampler);
        u.samplerKey = samplerKey;
    }
    // A unit at or above the mark is being used for the first time since the last reset, so it is
    // bound without comparing names. Using unit 3 first raises the mark to 4; unit 1 then still
    // binds, because its recorded name is the unknown one.
    if (uint32_t(unit) >= m_UnitsInUse)
        m_UnitsInUse = uint32_t(unit) + 1;
    else if (u.name == name)
        return;
    m_Api.BindTextureToActiveUnit(name, target);
    u.name = name;
    u.target = target;
}

// To be called when a texture goes away: GL may hand out its name again, and SetTexture would then
// take the new texture for the one already bound and skip the bind.
void DeviceStateGLES::ForgetTexture(uint32_t name)
{
    const int units = std::min(GetGraphicsCaps().maxTexUnits, kMaxUnits);
    for (int i = 0; i < units; ++i)
        if (m_Units[i].name == name)
            m_Units[i] = Unit{0xFFFFFFFFu, -1, 0};
}

void DeviceStateGLES::SetProgram(uint32_t program, bool hasTessellation, int patchVertices, uint32_t clipDistanceMask)
{
    m_Api.UseProgram(program, hasTessellation);
    if (hasTessellation && m_Api.gl.glPatchParameteri != nullptr)
        m_Api.SetPatchVertices(patchVertices);
    if (GetGraphicsCaps().gles.hasClipDistance && clipDistanceMask != m_ClipDistances)
    {
        m_Api.SetClipDistances(clipDistanceMask);
        m_ClipDistances = clipDistanceMask;
    }
    // Set on each call, even for the same program, since attribute locations belong to the program
    // and the vertex setup has to be matched to it again.
    m_VertexInputDirty = true;
}

// Forgets the texture bindings, has the call layer reset the context, then records a set of states
// as current without applying them. Later apply calls compare against these records, so they must
// agree with what ResetState leaves in the context.
void DeviceStateGLES::Reset(const ContextRecordGLES& context)
{
    for (Unit& u : m_Units)
        u = Unit{0xFFFFFFFFu, -1, 0};
    m_UnitsInUse = 0;
    m_ActiveUnit = -1;
    // With the reference at -1, the first ApplyStencilState with a reference of 0 or more goes
    // through even if its state is the one recorded below.
    m_StencilReference = -1;
    m_Api.ResetState(context);

    m_Depth = m_DefaultDepth;
    GfxBlendState blend;
    // The whole struct is cleared first because the cache compares all its bytes, padding
    // included.
    std::memset(&blend, 0, sizeof(blend));
    for (GfxBlendTargetState& t : blend.targets)
        t = GfxBlendTargetState{0xF, 1, 0, 1, 0, 0, 0};
    m_Blend = CreateBlendState(blend);
    const GfxStencilState stencil = {0, 0xFF, 0xFF, 0, 8, 0, 0, 0, 8, 0, 0, 0};
    m_Stencil = CreateStencilState(stencil);
    GfxRasterState raster;
    std::memset(&raster, 0, sizeof(raster));
    raster.cullMode = 2;
    raster.depthClip = 1;
    m_Raster = CreateRasterState(raster);
}
