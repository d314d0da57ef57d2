/*
 * Clears render targets, draws a textured quad, gathers shader stage parameters and activates
 * render targets on a GfxDevice. A clear takes one of three routes: a plain device clear, a
 * scissored one, or a quad drawn with the clear shader. The textured quad takes two calls in
 * order: one writes four vertices into the dynamic buffer, the other draws that chunk. Activation
 * moves each surface's pending actions into a setup record, relaxes what a memoryless surface
 * cannot honour, and then calls the device.
 */
#include "Runtime/Graphics/GraphicsHelper.h"

#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogStringOnce.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace
{
namespace graphics_helper
{
StaticMeshVertexFormat s_QuadFormat(GraphicsHelper::kQuadChannelMask);
// The quads' draw records by declaration and channels. The recording client passes a record's address and the
// render thread reads it later, so a record is never written again once made.
std::mutex s_QuadDrawParamsMutex;
std::map<std::pair<VertexDeclaration*, uint32_t>, DynamicVBOChunkDrawParams> s_QuadDrawParams;

const DynamicVBOChunkDrawParams& QuadDrawParams(VertexDeclaration* declaration, uint32_t channelMask)
{
    // The reference returned below is used after this lock is gone. That works because a std::map
    // does not move its nodes on insert; a vector here would leave earlier references dangling
    // when it grows.
    std::lock_guard<std::mutex> lock(s_QuadDrawParamsMutex);
    return s_QuadDrawParams
        .try_emplace({declaration, channelMask},
                     DynamicVBOChunkDrawParams{declaration, channelMask, GraphicsHelper::kQuadChannelMask})
        .first->second;
}

constexpr int32_t kClearShaderPassCount = 8;
constexpr uint32_t kMemorylessSurface = kSurfaceCreateStoreNotNeeded;

bool IsMemoryless(const RenderSurfaceBase* surface)
{
    return surface != nullptr && (surface->flags & kMemorylessSurface) != 0;
}

void IgnoreMemorylessActions(const RenderSurfaceBase* surface, uint8_t& load, uint8_t& store, const char* loadWarning,
                             const char* storeWarning)
{
    if (!IsMemoryless(surface))
        return;
    if (load == kLoadActionLoad)
    {
        LogStringOnce(loadWarning, kLogModeScriptingWarning);
        load = kLoadActionDontCare;
    }
    if (store == kStoreActionStore)
    {
        LogStringOnce(storeWarning, kLogModeScriptingWarning);
        store = kStoreActionDontCare;
    }
}

// Draws pass (flags & 7) of the clear shader over the viewport: colour, depth and stencil as the pass writes
// them.
void ClearWithShader(GfxDevice& device, uint32_t clearFlags, const ColorRGBAf& color, uint32_t stencil,
                     ShaderPassContext& context)
{
    Shader* shader = Shader::GetClearShader();
    ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    // The pass index below is a three-bit value from 0 to 7, so eight passes are needed for each
    // index to exist; flags of 13, for example, select pass 5. Leaving here has nothing to
    // restore, as no device state has changed yet.
    if (impl == nullptr || impl->GetActiveSubShader().GetPassCount() != kClearShaderPassCount)
        return;
    ShaderPass& pass = *impl->GetActiveSubShader().GetPass(int32_t(clearFlags & 7));

    DeviceMatrixScope matrices(device);
    LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
    device.SetWorldMatrix(Matrix4x4f::identity);
    const int32_t stereoMode = device.GetSinglePassStereo();
    if (stereoMode != 0)
    {
        // The quad covers the 0..1 square once, so single-pass stereo is off while it is drawn.
        // Both eyes get the same projection and an identity view, so the per-eye matrices place
        // the quad alike for either eye.
        device.SetSinglePassStereo(0);
        Matrix4x4f projection;
        projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        for (int32_t eye = kStereoscopicEyeLeft; eye <= kStereoscopicEyeRight; ++eye)
        {
            device.SetStereoMatrix(eye, kStereoMatrixProjection, projection);
            device.SetStereoMatrix(eye, kStereoMatrixView, Matrix4x4f::identity);
            device.SetStereoMatrix(eye, kStereoMatrix4, Matrix4x4f::identity);
        }
    }

    // The clear shader reads its colour and stencil value from these properties.
    ShaderPropertySheet values(kMemTempAlloc);
    values.SetVector(GetPropertyID("_Color"), color.GetPtr());
    values.SetFloat(GetPropertyID("_Stencil"), float(stencil));
    // Stencil state is allowed just while the pass is applied, since a clear pass may need to
    // write stencil. The context belongs to the caller, so its old value returns right after
    // ApplyPass.
    const bool allowedStencil = context.m_AllowStencilState;
    context.m_AllowStencilState = true;
    const int32_t channels = ShaderPass::ApplyPass(pass, 0, &values, context, nullptr, nullptr);
    context.m_AllowStencilState = allowedStencil;

    // A wireframe draw would touch just the quad's edges and leave the inside uncleared.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    device.ImmediateBegin(kDynamicVBOQuads, channels > 0 ? uint32_t(channels) : 1u);
    device.ImmediateColor(color.r, color.g, color.b, color.a);
    // The corners span the same 0..1 square as the projection. Z of -100 lies at the limit of 100
    // given to that projection, so a larger distance would be clipped.
    device.ImmediateVertex(0.0f, 0.0f, -100.0f);
    device.ImmediateVertex(0.0f, 1.0f, -100.0f);
    device.ImmediateVertex(1.0f, 1.0f, -100.0f);
    device.ImmediateVertex(1.0f, 0.0f, -100.0f);
    device.ImmediateEnd();
    device.SetWireframe(wireframe);
    if (stereoMode != 0)
        device.SetSinglePassStereo(stereoMode);
}
} // namespace graphics_helper
} // namespace

namespace GraphicsHelper
{
bool IsFullTargetClear(GfxDevice& device)
{
    // While an eye renders, the device knows whether its viewport covers the whole eye target.
    if (IVRDevice* vr = GetIVRDevice(); vr != nullptr && vr->IsRenderingEye())
        return vr->IsEyeViewportFull();
    const RectInt viewport = device.GetViewport();
    if (viewport.x != 0 || viewport.y != 0)
        return false;
    // The viewport is measured against the mip being rendered, not the full surface. A 1024 wide
    // surface at mip 3 is 1024 >> 3 = 128 wide; a 4 wide one would shift to 0, so it is held at 1.
    // A negative mip word counts as mip 0.
    const int32_t mip = std::max(0, device.GetBuiltinParamValues().renderTargetWords[0]);
    const int32_t width = std::max(1, device.GetActiveRenderSurfaceWidth() >> mip);
    const int32_t height = std::max(1, device.GetActiveRenderSurfaceHeight() >> mip);
    return viewport.width == width && viewport.height == height;
}

void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil, ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool whole = IsFullTargetClear(device);
    // Drawing is chosen for a partial clear on a device without scissored clears, for single-pass
    // stereo with an active eye other than 3, or when the caps force it. It is tested before the
    // whole-target route, so a forced shader clear applies to full targets too.
    const bool drawn = (!whole && !caps.hasScissoredClear) ||
                       (device.GetSinglePassStereo() != 0 && device.GetStereoActiveEye() != 3) || caps.forceShaderClear;
    if (drawn)
    {
        graphics_helper::ClearWithShader(device, clearFlags, color, stencil, context);
        return;
    }
    if (whole)
    {
        device.Clear(clearFlags, color, depth, stencil);
        return;
    }
    // Both the rectangle and the on/off state are read before the change, since both are needed
    // afterwards: the rectangle goes back if scissoring was on, and otherwise scissoring is
    // switched off so later draws are not cut to this viewport.
    const bool scissored = device.IsScissorEnabled();
    const RectInt previous = device.GetScissorRect();
    device.SetScissorRect(device.GetViewport());
    device.Clear(clearFlags, color, depth, stencil);
    if (scissored)
        device.SetScissorRect(previous);
    else
        device.DisableScissor();
}

bool DrawQuadIntoDynamicBuffer(GfxDevice& device, bool flipVertically, float x, float y, float width, float height)
{
    DynamicVBO* vbo = device.GetDynamicVBO();
    void* memory = nullptr;
    void* indices = nullptr;
    // Asks for four vertices of 20 bytes and no indices. Each failure leaves before anything is
    // written, so after false there is no new chunk for DrawQuadChunk to draw.
    if (vbo == nullptr ||
        !vbo->GetChunkWith16BitIndices(sizeof(GraphicsHelperQuadVertex), 4, 0, kDynamicVBOQuads, &memory, &indices) ||
        memory == nullptr)
        return false;
    // Flipping swaps the two v values and leaves the positions alone. With y = 0.25 and height =
    // 0.5, bottom is 0.25 and top 0.75; flipped, bottom is 0.75 and top 0.25.
    const float bottom = flipVertically ? y + height : y, top = flipVertically ? y : y + height;
    const GraphicsHelperQuadVertex quad[4] = {
        {0.0f, 0.0f, 0.1f, x, bottom},
        {0.0f, 1.0f, 0.1f, x, top},
        {1.0f, 1.0f, 0.1f, x + width, top},
        {1.0f, 0.0f, 0.1f, x + width, bottom},
    };
    std::memcpy(memory, quad, sizeof(quad));
    vbo->ReleaseChunk(4, 0);
    return true;
}

void DrawQuadChunk(GfxDevice& device, uint32_t channelMask)
{
    using graphics_helper::s_QuadFormat;
    MeshVertexFormat* format = s_QuadFormat.GetVertexFormat();
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (format == nullptr || vbo == nullptr)
        return;
    vbo->DrawChunk(graphics_helper::QuadDrawParams(format->GetVertexDeclaration(device, channelMask), channelMask));
}

void CollectStageParameters(dynamic_array<uint8_t>& buffer, GpuProgram* outPrograms[kGfxShaderStageCount],
                            const GpuProgramParameters* outParameters[kGfxShaderStageCount],
                            const uint8_t* outValues[kGfxShaderStageCount],
                            SubProgram* const programs[kGfxShaderStageCount], const ShaderPropertySheet* material,
                            const ShaderPropertySheet* global)
{
    // Offsets are kept instead of pointers while values are appended. If the buffer enters with 16
    // bytes and the first program adds 32, the stages start at 16 and 48; the earlier contents
    // stay in front.
    size_t offsets[kGfxShaderStageCount] = {};
    for (int32_t stage = 0; stage < kGfxShaderStageCount; ++stage)
    {
        SubProgram* program = programs[stage];
        outPrograms[stage] = nullptr;
        outParameters[stage] = nullptr;
        outValues[stage] = nullptr;
        if (program == nullptr || program->GetGpuProgram() == nullptr || program->GetParameters() == nullptr)
            continue;
        outPrograms[stage] = program->GetGpuProgram();
        outParameters[stage] = program->GetParameters();
        offsets[stage] = buffer.size();
        program->GetParameters()->PrepareValues(material, global, buffer, 0, nullptr, nullptr);
    }
    // The buffer may have moved while it grew: pointers only now.
    for (int32_t stage = 0; stage < kGfxShaderStageCount; ++stage)
        if (outPrograms[stage] != nullptr)
            outValues[stage] = buffer.data() + offsets[stage];
}

void TakePendingActions(RenderSurfaceBase& surface, uint8_t& loadAction, uint8_t& storeAction)
{
    loadAction = surface.loadAction;
    storeAction = surface.storeAction;
    // The copies above come first, since this reset to 0 wipes the request.
    if (!graphics_helper::IsMemoryless(&surface))
        surface.loadAction = surface.storeAction = 0;
}

void ValidateMemorylessActions(RenderTargetSetup& setup)
{
    for (int32_t i = 0; i < setup.colorCount && i < int32_t(kMaxColorRenderTargets); ++i)
        graphics_helper::IgnoreMemorylessActions(setup.color[i], setup.colorLoadAction[i], setup.colorStoreAction[i],
                                                 "Ignoring color surface load action as it is memoryless",
                                                 "Ignoring color surface store action as it is memoryless");
    graphics_helper::IgnoreMemorylessActions(setup.depth, setup.depthLoadAction, setup.depthStoreAction,
                                             "Ignoring depth surface load action as it is memoryless",
                                             "Ignoring depth surface store action as it is memoryless");
}

void SetRenderTargets(GfxDevice& device, int32_t colorCount, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                      int32_t mipLevel, int32_t face, int32_t slice, uint32_t flags)
{
    RenderTargetSetup setup;
    // Null colour slots and a missing depth surface are not filled below, so they keep the zero
    // actions from this memset.
    std::memset(&setup, 0, sizeof(setup));
    setup.colorCount = std::clamp(colorCount, 0, int32_t(kMaxColorRenderTargets));
    for (int32_t i = 0; i < setup.colorCount; ++i)
    {
        setup.color[i] = colors[i];
        if (colors[i] != nullptr)
            TakePendingActions(*colors[i], setup.colorLoadAction[i], setup.colorStoreAction[i]);
    }
    setup.depth = depth;
    if (depth != nullptr)
        TakePendingActions(*depth, setup.depthLoadAction, setup.depthStoreAction);
    setup.mipLevel = mipLevel;
    setup.cubemapFace = face;
    setup.depthSlice = slice;
    setup.flags = flags;
    // Runs on the finished record, before the device sees it. Memoryless surfaces keep their own
    // actions, so the same replacement is needed on each activation.
    ValidateMemorylessActions(setup);
    device.SetRenderTargetsValidated(setup);
}

int32_t GetSinglePassStereoModeForStereoPath(int32_t path)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (path == 2)
        return caps.hasInstancedSinglePassStereo ? 2 : 0;
    // The capability value is passed through as it stands, not turned into a fixed number as for
    // path 2.
    if (path == 1)
        return caps.singlePassStereoSupport;
    return 0;
}
} // namespace GraphicsHelper
