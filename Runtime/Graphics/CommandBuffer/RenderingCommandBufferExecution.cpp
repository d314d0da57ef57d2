/*
 * Replays a recorded rendering command buffer on the graphics device. ExecuteCommandBuffer
 * prepares the lookup state, hands it to Execute and destroys it afterwards. Execute saves the
 * device state, walks the byte stream record by record, passes each record's kind and argument
 * bytes to Replay::Run, then puts the device state back unless told to keep it. Recorded list
 * indices lead to textures, materials and render nodes through RenderingCommandBufferState, while
 * draws go through ForEachPass, which applies each shader pass before calling the draw. Commands
 * that change targets, scissor or shadow sampling note it in the shared SavedDeviceState, and
 * Restore acts on those notes.
 */
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBufferExecution.h"

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDrawBatch.h"
#include "Runtime/GfxDevice/GfxPluginEvents.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/InstancingBatcher.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/AsyncGPUReadbackManaged.h"
#include "Runtime/Graphics/CopyTexture.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogStringOnce.h"
#include "Runtime/Utilities/Word.h"

#include <cmath>
#include <cstring>

namespace
{
// Copies the arguments out of the stream instead of casting the pointer, because a byte stream
// promises no alignment for T. T has to be trivially copyable, and the block must hold at least
// sizeof(T) bytes; neither is checked here.
template <class T> T Read(const uint8_t* block)
{
    T value;
    std::memcpy(&value, block, sizeof(T));
    return value;
}

// What a replay changed and must put back.
struct SavedDeviceState
{
    // Depth bias and the three matrices carry no changed flag, so Restore writes them back whether
    // or not a command touched them.
    float depthBias = 0.0f, slopeBias = 0.0f;
    bool scissorEnabled = false;
    RectInt scissor{0, 0, 0, 0};
    Matrix4x4f world, view, projection;
    // Number of colour targets active at the start. At 0, Restore leaves the targets as the replay
    // left them.
    int32_t colorCount = 0;
    RenderSurfaceBase* colors[kMaxColorRenderTargets] = {};
    RenderSurfaceBase* depth = nullptr;
    RenderTexture* textures[kMaxColorRenderTargets] = {};
    // Raised by the commands that may switch targets, so that a buffer which just draws or sets
    // values costs no target switch in Restore.
    bool targetsChanged = false;
    bool scissorChanged = false;
    // The depth texture whose sampling mode a command changed, with the filter mode it had before
    // that command. Null means there is nothing to put back. The pointer is not owned.
    RenderTexture* shadowSampled = nullptr;
    int32_t shadowSampledFilter = 0;
};

// Has to run before the first command and before the queue type changes, since it reads the live
// device. The changed flags and the shadow fields are not filled here; the commands set them
// during the replay.
void Save(GfxDevice& device, SavedDeviceState& saved)
{
    device.GetGlobalDepthBias(saved.depthBias, saved.slopeBias);
    saved.scissorEnabled = device.IsScissorEnabled();
    saved.scissor = device.GetScissorRect();
    saved.world = device.GetWorldMatrix();
    saved.view = device.GetViewMatrix();
    saved.projection = device.GetProjectionMatrix();
    saved.colorCount = device.GetActiveRenderTargets(saved.colors, &saved.depth);
    // Bounded by the array size as well as by the count, because textures has room for
    // kMaxColorRenderTargets entries whatever count the device reports.
    for (int32_t i = 0; i < saved.colorCount && i < kMaxColorRenderTargets; ++i)
        saved.textures[i] = RenderTexture::GetActive(i);
}

// Undoes what Save captured. Values the commands wrote into the pass context, such as global
// properties and keywords, are not part of this and outlast the replay.
void Restore(GfxDevice& device, const SavedDeviceState& saved)
{
    // The texture returns to sampling mode 0, not to a saved mode; its filter mode is the one read
    // before the command changed it.
    if (saved.shadowSampled != nullptr)
    {
        saved.shadowSampled->SetShadowSamplingMode(0);
        saved.shadowSampled->SetFilterMode(saved.shadowSampledFilter);
    }
    if (saved.targetsChanged && saved.colorCount > 0)
        RenderTexture::SetActive(saved.colorCount, saved.colors, saved.depth, saved.textures[0], 0, -1, 0,
                                 kSetActiveKeepViewport);
    device.SetGlobalDepthBias(saved.depthBias, saved.slopeBias);
    // The rectangle is meaningful just while the scissor is on, so a scissor that was off at the
    // start is switched off again rather than set to the saved rectangle.
    if (saved.scissorChanged)
    {
        if (saved.scissorEnabled)
            device.SetScissorRect(saved.scissor);
        else
            device.DisableScissor();
    }
    // Projection goes in before view, the same order the SetViewProjectionMatrices command uses.
    // That command asks for a combined-matrix update itself when no view call follows the
    // projection, so keep the view call after the projection here too.
    device.SetProjectionMatrix(saved.projection);
    device.SetViewMatrix(saved.view);
    device.SetWorldMatrix(saved.world);
}

// Runs the commands of one buffer. It holds references to objects owned by the callers, so it must
// not outlive the Execute call that builds it. One instance serves the whole stream and shares the
// saved state with Restore.
class Replay
{
public:
    Replay(const RenderingCommandBuffer& buffer, ShaderPassContext& passContext, RenderNodeQueue& queue,
           RenderingCommandBufferState& state, GfxDevice& device, SavedDeviceState& saved)
        : m_Buffer(buffer), m_Context(passContext), m_Queue(queue), m_State(state), m_Device(device), m_Saved(saved)
    {
    }
    void Run(int32_t kind, const uint8_t* block);

private:
    // The selected passes of the material: all for -1, else the one in range; logs the kind's error once.
    bool PassRange(int32_t kind, int32_t material, int32_t pass, Shader*& shader, int32_t& first, int32_t& end);
    // Applies each selected pass and draws; instancing mode 1 or 2 sets the instancing keywords for the command
    // (SetInstancingKeywords), -1 leaves them. The variants chosen for the applied pass are in m_Chosen.
    template <class Draw>
    void ForEachPass(int32_t kind, int32_t material, int32_t pass, Draw draw, int32_t instancingMode = -1);
    // Draws through the batcher, which calls DrawInstancedMeshBatch with an instance count for
    // each batch. It reads the layouts from m_Chosen, so it depends on ForEachPass having just
    // applied the pass.
    void DrawMeshInstanced(const rcb::DrawMeshInstancedArgs& args);
    void DrawMeshInstancedIndirect(const rcb::DrawMeshInstancedIndirectArgs& args);
    // The cast is unchecked: the node must be one whose per-type data is a MeshDataRefs. A source
    // without a node gives null, and the instanced draws then do nothing.
    const MeshDataRefs* MeshOf(uint32_t node) const
    {
        return node != kRenderNodeNone ? static_cast<const MeshDataRefs*>(m_Queue.GetNode(node).perTypeData)
                                       : nullptr;
    }
    // Procedural draws: per applied pass the record's matrix (unscaled), its property sheet, then the draw.
    template <class Draw>
    void DrawProceduralPasses(int32_t kind, int32_t material, int32_t pass, const Matrix4x4f& matrix, int32_t sheet,
                              Draw draw)
    {
        // Looked up once, ahead of the passes, as the sheet is the same for them all. Null means
        // the command has no sheet.
        const ShaderPropertySheet* properties = Sheet(sheet);
        ForEachPass(kind, material, pass,
                    [&](uint32_t)
                    {
                        // Runs after ApplyPass has succeeded, so the matrix and the sheet are set
                        // again for each pass and the sheet goes to the device after the pass's
                        // own values.
                        m_Device.SetWorldMatrixAndType(matrix, 1);
                        if (properties != nullptr)
                            m_Device.SetShaderPropertiesCopied(properties);
                        draw();
                    });
    }
    // The device buffer of a compute buffer's handle; null for a buffer that no longer lives.
    static GfxBuffer* ArgumentBuffer(uint32_t handle)
    {
        // Handle 0 stands for no buffer and is not looked up. Going through the handle means a
        // compute buffer destroyed after recording is found missing here instead of being used
        // through a stale pointer.
        ComputeBuffer* buffer = handle != 0 ? ComputeBuffer::FindByID(handle) : nullptr;
        return buffer != nullptr ? buffer->GetBuffer() : nullptr;
    }
    // Like the other list lookups, it accepts any index: a negative one or one past the end gives
    // null. The sign test comes first because a negative index cast to size_t would turn into a
    // huge number.
    RenderTexture* ListRenderTexture(int32_t index) const
    {
        return index >= 0 && size_t(index) < m_State.renderTextures.size() ? m_State.renderTextures[size_t(index)]
                                                                           : nullptr;
    }
    Texture* ListTexture(int32_t index) const
    {
        return index >= 0 && size_t(index) < m_State.textures.size() ? m_State.textures[size_t(index)] : nullptr;
    }
    // Sheets belong to the buffer itself, unlike the textures and materials, which come from the
    // prepared state.
    const ShaderPropertySheet* Sheet(int32_t index) const
    {
        const auto& sheets = m_Buffer.GetPropertySheets();
        return index >= 0 && size_t(index) < sheets.size() ? sheets[size_t(index)] : nullptr;
    }
    // Translates a command's source number into a node index of the queue. With three entries in
    // nodeIndices, sources 0 to 2 map to nodes, while -1 and 3 give kRenderNodeNone.
    uint32_t NodeOf(int32_t source) const
    {
        return source >= 0 && size_t(source) < m_State.nodeIndices.size() ? m_State.nodeIndices[size_t(source)]
                                                                          : kRenderNodeNone;
    }
    // The reference resolved (pre-set to the list entry of its index).
    bool Resolve(const rcb::RTRef& ref, const char* context, RenderTexture*& texture)
    {
        // GetAndCheckRT takes the texture by reference, so it starts from the list entry. Callers
        // need both results: false means give up, while true with a null texture is still a valid
        // answer, used by SetRTBuffers for the back buffer.
        texture = ListRenderTexture(ref.index);
        return GetAndCheckRT(m_State, ref.builtinType, ref.nameID, context, texture);
    }
    void Blit(const rcb::BlitArgs& args);
    void SetRenderTarget(const rcb::SetRenderTargetArgs& args);
    void SetRTBuffers(const rcb::SetRTBuffersArgs& args);
    void CopyTexture(const rcb::CopyTextureArgs& args);
    void PluginCustomBlit(const rcb::PluginCustomBlitArgs& args);
    Object* PluginBlitEnd(int32_t builtinType, int32_t nameID, int32_t instanceID, const char* context);
    // A copy end: the texture-list entry, else the reference resolved (and created when asked).
    Texture* CopyEnd(const rcb::RTRef& ref, const char* context, bool create);

    const RenderingCommandBuffer& m_Buffer;
    ShaderPassContext& m_Context;
    RenderNodeQueue& m_Queue;
    RenderingCommandBufferState& m_State;
    GfxDevice& m_Device;
    SavedDeviceState& m_Saved;
    // The program variants ApplyPass chose, one per slot, null where the slot has none. Each
    // applied pass writes here, so the contents are to be read from inside the draw callback of
    // that pass.
    SubProgram* m_Chosen[kShaderProgramSlots] = {};
};

bool Replay::PassRange(int32_t kind, int32_t material, int32_t pass, Shader*& shader, int32_t& first, int32_t& end)
{
    // A material index doubles as an index into the shader list, so shaders and materialData have
    // to stay parallel.
    shader = material >= 0 && size_t(material) < m_State.shaders.size() ? m_State.shaders[size_t(material)] : nullptr;
    ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    const int32_t count =
        impl != nullptr && impl->GetSubShaderCount() > 0 ? impl->GetActiveSubShader().GetPassCount() : 0;
    // With -1 the range covers the active subshader from pass 0 up to its pass count; for 3 passes
    // that is first 0 and end 3.
    if (pass == -1)
    {
        first = 0;
        end = count;
        return true;
    }
    // The end is exclusive: with 3 passes, index 2 gives the range 2 to 3, and index 3 is refused.
    // Without a shader the count is 0, so any explicit index is refused.
    if (pass < 0 || pass >= count)
    {
        LogStringOnce(
            Format("RenderingCommandBuffer: invalid pass index %i in %s", pass, GetRenderingCommandName(kind)).c_str(),
            kLogModeError);
        return false;
    }
    first = pass;
    end = pass + 1;
    return true;
}

template <class Draw>
void Replay::ForEachPass(int32_t kind, int32_t material, int32_t pass, Draw draw, int32_t instancingMode)
{
    SharedMaterialData* data = material >= 0 && size_t(material) < m_State.materialData.size()
                                   ? m_State.materialData[size_t(material)]
                                   : nullptr;
    // A material index without data drops the draw silently, whereas a bad pass index is logged by
    // PassRange. Both exits come before the keywords are touched, so neither needs to undo
    // anything.
    if (data == nullptr)
        return;
    Shader* shader = nullptr;
    int32_t first = 0, end = 0;
    if (!PassRange(kind, material, pass, shader, first, end))
        return;
    // The material's keywords join the global ones for this command only.
    const ShaderKeywordSet keywords = m_Context.m_Keywords;
    // Keywords have to be complete before the first ApplyPass, because the pass picks its variants
    // from m_Context.
    m_Context.m_Keywords |= data->m_Keywords;
    if (instancingMode >= 0)
        SetInstancingKeywords(m_Context.m_Keywords, instancingMode);
    SubShader& subShader = shader->GetShaderImpl()->GetActiveSubShader();
    // A result of -1 means the pass could not be applied, so its draw is skipped and the loop goes
    // on with the next pass. Other results are the vertex channels the draw has to supply.
    for (int32_t p = first; p < end; ++p)
    {
        const int32_t channels = ShaderPass::ApplyPass(*subShader.GetPass(p), data->GetStateHash(),
                                                       &data->GetProperties(), m_Context, nullptr, m_Chosen);
        if (channels != -1)
            draw(uint32_t(channels));
    }
    // Puts back the copy taken before the merge. Without it, one material's keywords would leak
    // into the variants chosen for later draws.
    m_Context.m_Keywords = keywords;
}

namespace
{
// Carries what the batch callback needs through its untyped user pointer. It holds plain pointers
// to locals of the draw lambda and is valid just while that lambda runs.
struct InstancedMeshDraw
{
    GfxDevice* device;
    const MeshDrawBuffers* buffers;
    const MeshDrawRange* range;
};

// Called by the batcher for each batch. The mesh range is the same each time and just the instance
// count differs; the unnamed second argument is not needed for the draw.
void DrawInstancedMeshBatch(void* userData, uint32_t, uint32_t instanceCount)
{
    const InstancedMeshDraw& draw = *static_cast<const InstancedMeshDraw*>(userData);
    const MeshDrawRange& range = *draw.range;
    const DrawRange batch = {uint32_t(range.topology), range.firstByte,       range.indexCount, range.baseVertex,
                             range.firstVertex,        range.vertexCount,     instanceCount};
    draw.device->DrawBuffersFromIndexBuffer(draw.buffers->indexBuffer, draw.buffers->streams, draw.buffers->strides,
                                            int32_t(draw.buffers->streamCount), &batch, 1,
                                            draw.buffers->declaration);
}
} // namespace

void Replay::DrawMeshInstanced(const rcb::DrawMeshInstancedArgs& args)
{
    // The mesh was queued as a render node when the state was prepared, so the source number leads
    // to it through NodeOf and MeshOf.
    const MeshDataRefs* refs = MeshOf(NodeOf(args.source));
    if (refs == nullptr)
        return;
    const auto& sheets = m_Buffer.GetPropertySheets();
    ShaderPropertySheet* perInstance =
        args.sheet >= 0 && size_t(args.sheet) < sheets.size() ? sheets[size_t(args.sheet)] : nullptr;
    ForEachPass(
        kRCDrawMeshInstanced, args.material, args.pass,
        [&](uint32_t channels)
        {
            // The layout of the variants this pass chose; a pass without instanced values draws nothing.
            const GpuProgramParameters* layouts[kShaderProgramSlots];
            // Collected anew for each pass, since another pass may have chosen other variants with
            // a different instance layout. Slots without a variant pass null.
            for (int32_t slot = 0; slot < kShaderProgramSlots; ++slot)
                layouts[slot] = m_Chosen[slot] != nullptr ? m_Chosen[slot]->GetParameters() : nullptr;
            InstancingBatcher batcher;
            batcher.Init(layouts, kShaderProgramSlots);
            const uint32_t most = batcher.GetMaxInstances();
            // A limit of 0, or none at all, means the variants give no batch size to split the
            // instances by, so this pass is left out.
            if (most == 0 || most == InstancingBatcher::kNoInstanceLimit)
                return;
            MeshDrawBuffers buffers;
            MeshDrawRange range;
            // The submesh is clamped from below, so a recorded -1 draws submesh 0. The channels
            // come from the applied pass, which is why the buffers are prepared here and not once
            // for the command.
            if (!Mesh::PrepareSubMeshDraw(buffers, range, m_Device, *refs, channels, std::max<int16_t>(args.subMesh, 0),
                                          false))
                return;
            // Values missing from the command's sheet come from the material.
            const ShaderPropertySheet& material = m_State.materialData[size_t(args.material)]->GetProperties();
            // The source wraps the command's own sheet, which may be null. Init and Release are
            // paired around the draw, so an exit added between them must release it too.
            ExplicitInstanceSource source;
            source.Init(perInstance, nullptr, nullptr, nullptr, 0, -1, nullptr);
            // The callback receives the address of this local, so the buffers and range must stay
            // in scope until DrawMeshInstanced has returned.
            InstancedMeshDraw draw = {&m_Device, &buffers, &range};
            batcher.DrawMeshInstanced(m_Device, source, &material, -1, &DrawInstancedMeshBatch, &draw);
            source.Release();
        },
        1);
}

// Takes the same route to the mesh as DrawMeshInstanced, but the instance count comes from the GPU
// argument buffer. No batcher is needed, and instancing mode 2 is used in place of 1.
void Replay::DrawMeshInstancedIndirect(const rcb::DrawMeshInstancedIndirectArgs& args)
{
    const MeshDataRefs* refs = MeshOf(NodeOf(args.source));
    if (refs == nullptr)
        return;
    const ShaderPropertySheet* sheet = Sheet(args.sheet);
    GfxBuffer* arguments = ArgumentBuffer(args.argumentBuffer);
    ForEachPass(
        kRCDrawMeshInstancedIndirect, args.material, args.pass,
        [&](uint32_t channels)
        {
            MeshDrawBuffers buffers;
            MeshDrawRange range;
            if (!Mesh::PrepareSubMeshDraw(buffers, range, m_Device, *refs, channels, std::max<int16_t>(args.subMesh, 0),
                                          false))
                return;
            if (sheet != nullptr)
                m_Device.SetShaderPropertiesCopied(sheet);
            // A buffer that no longer lives draws nothing (the device refuses a null argument buffer).
            m_Device.DrawBuffersIndirect(buffers.indexBuffer, buffers.streams, buffers.strides,
                                         int32_t(buffers.streamCount),
                                         GfxIndirectDrawArgs{range.topology, arguments, args.argumentOffset},
                                         buffers.declaration);
        },
        2);
}

void Replay::SetRenderTarget(const rcb::SetRenderTargetArgs& args)
{
    RenderTexture* texture = nullptr;
    if (!Resolve(args.target, "SetRenderTarget", texture))
        return;
    int32_t mip = args.mip;
    // Clamps to the levels the texture has: with 5 levels, a request for 7 becomes 4 and -1
    // becomes 0. For a null texture the recorded mip is passed on as it is.
    if (texture != nullptr)
        mip = std::max(0, std::min(mip, texture->CountMipmaps() - 1));
    // Either field being 3, load or store, is enough to raise the flag. Colour and depth are
    // judged separately, so one can keep its contents while the other does not.
    uint32_t flags = 0;
    if (args.colorLoad == 3 || args.colorStore == 3)
        flags |= kSetActiveDontLoadColor;
    if (args.depthLoad == 3 || args.depthStore == 3)
        flags |= kSetActiveDontLoadDepth;
    RenderTexture::SetActive(texture, mip, args.face, args.slice, flags);
    // Set after the switch, so a reference that fails to resolve leaves the flag as it was.
    m_Saved.targetsChanged = true;
}

// Gathers all surfaces first and activates them in one call. If any reference fails to resolve, it
// returns before SetActive and the current targets stay bound, although textures handled before
// the failure may already have been created.
void Replay::SetRTBuffers(const rcb::SetRTBuffersArgs& args)
{
    // Keeps the loop inside the fixed-size array: a negative count becomes 0 and one above the
    // maximum is cut to it.
    const int32_t count = std::max(0, std::min(args.colorCount, int32_t(kMaxColorRenderTargets)));
    RenderSurfaceBase* colors[kMaxColorRenderTargets] = {};
    RenderTexture* first = nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        RenderTexture* texture = nullptr;
        if (!Resolve(rcb::RTRef{args.colorIndices[i], args.colorTypes[i], args.colorNames[i]},
                     "SetRenderTarget color buffer", texture))
            return;
        // Creation comes before the surface is asked for, because a render texture can exist as an
        // object without its GPU surfaces.
        if (texture != nullptr && !texture->IsCreated())
            texture->Create();
        // A null texture after a successful resolve stands for the back buffer, so its colour
        // surface is used instead.
        colors[i] = texture != nullptr ? texture->GetColorSurface() : m_Device.GetBackBufferColorSurface();
        // SetActive also takes the texture behind colour target 0; null is passed on when that
        // target is the back buffer.
        if (i == 0)
            first = texture;
    }
    RenderTexture* depthTexture = nullptr;
    if (!Resolve(args.depth, "SetRenderTarget depth buffer", depthTexture))
        return;
    if (depthTexture != nullptr && !depthTexture->IsCreated())
        depthTexture->Create();
    RenderSurfaceBase* depth =
        depthTexture != nullptr ? depthTexture->GetDepthSurface() : m_Device.GetBackBufferDepthSurface();
    RenderTexture::SetActive(count, colors, depth, first, args.mip, args.face, args.slice, 0);
    m_Saved.targetsChanged = true;
}

Texture* Replay::CopyEnd(const rcb::RTRef& ref, const char* context, bool create)
{
    // A texture from the list wins over the reference and is returned as it stands, without a
    // creation step. The list can hold any kind of texture, while a resolved reference is a render
    // texture.
    if (Texture* listed = ListTexture(ref.index))
        return listed;
    RenderTexture* texture = nullptr;
    if (!GetAndCheckRT(m_State, ref.builtinType, ref.nameID, context, texture) || texture == nullptr)
        return nullptr;
    // CopyTexture asks for this on the destination and not on the source, so a source is used in
    // whatever state it is in.
    if (create && !texture->IsCreated())
        texture->Create();
    return texture;
}

void Replay::CopyTexture(const rcb::CopyTextureArgs& args)
{
    // Both ends are looked up before either is tested, so a resolved destination may be created
    // even when the missing source then cancels the copy.
    Texture* source = CopyEnd(args.source, "Copy source", false);
    Texture* destination = CopyEnd(args.destination, "Copy destination", true);
    if (source == nullptr || destination == nullptr)
        return;
    const TextureID from = source->GetTextureID(), to = destination->GetTextureID();
    switch (args.mode)
    {
    case 1:
        m_Device.CopyTexture(from, to);
        break;
    case 2:
        // Copies the levels both textures have: a source with 8 and a destination with 5 gives
        // mips 0 to 4. Each level goes to the same level of the destination element.
        for (int32_t mip = 0; mip < std::min(source->CountMipmaps(), destination->CountMipmaps()); ++mip)
            m_Device.CopyTextureElement(from, args.sourceElement, mip, to, args.destinationElement, mip);
        break;
    case 3:
        m_Device.CopyTextureElement(from, args.sourceElement, args.sourceMip, to, args.destinationElement,
                                    args.destinationMip);
        break;
    case 4:
        m_Device.CopyTextureRegion(from, args.sourceElement, args.sourceMip,
                                   RectInt(args.sourceX, args.sourceY, args.sourceWidth, args.sourceHeight), to,
                                   args.destinationElement, args.destinationMip, args.destinationX, args.destinationY);
        break;
    // An unknown mode copies nothing and logs nothing.
    default:
        break;
    }
}

void Replay::Blit(const rcb::BlitArgs& args)
{
    Texture* source = ListTexture(args.source.index);
    // The active target is handled further down. A source that fails to resolve here stays null
    // and the blit still goes ahead without it.
    if (source == nullptr && args.source.builtinType != kBuiltinRTCurrentActive)
    {
        RenderTexture* resolved = nullptr;
        if (Resolve(args.source, "Blit source", resolved))
            source = resolved;
    }
    Material* material = args.material >= 0 && size_t(args.material) < m_State.materials.size()
                             ? m_State.materials[size_t(args.material)]
                             : nullptr;
    uint32_t flags = 0;
    // When the destination is the current target there is nothing to switch to, so the flag stays
    // off and the blit draws into what is bound.
    if (args.destination.builtinType != kBuiltinRTCurrentActive)
        flags |= ImageFilters::kBlitSetRenderTarget;
    // Raised just for a material that has the property, so other materials are not handed a
    // texture they do not declare.
    if (source != nullptr && material != nullptr && material->HasProperty(GetPropertyID("_MainTex")))
        flags |= ImageFilters::kBlitSetMainTexture;
    // The active target becomes the source after the flags are settled, so the main texture flag
    // is not raised on its account. Moving this block above the flags would change that.
    if (args.source.builtinType == kBuiltinRTCurrentActive)
    {
        RenderTexture* active = nullptr;
        if (!GetAndCheckRT(m_State, args.source.builtinType, args.source.nameID, "Blit source", active))
            return;
        source = active;
    }
    RenderTexture* destination = nullptr;
    if (!Resolve(args.destination, "Blit destination", destination))
        return;
    const Vector2f scale(args.scale[0], args.scale[1]);
    const Vector2f offset(args.offset[0], args.offset[1]);
    // A material draws with its own pass and a neutral scale of 1 and offset of 0. The recorded
    // scale, offset and source slice apply to the built-in material.
    if (material != nullptr)
        ImageFilters::Blit(m_Context, source, destination, args.destinationSlice, material, args.pass, flags, -1,
                           Vector2f(1, 1), Vector2f(0, 0));
    else
        ImageFilters::BlitWithBuiltinMaterial(m_Context, source, destination, args.sourceSlice, args.destinationSlice,
                                              scale, offset, flags);
    // Set for any blit that was carried out, including one into the current target, because the
    // helper may have switched targets on its way.
    m_Saved.targetsChanged = true;
}

// Each case copies its argument struct from the block and acts on it. The kind decides how the
// bytes are read, so a case must use the struct the recorder wrote for that kind. Commands whose
// objects have gone return quietly, and the caller moves on to the next record.
void Replay::Run(int32_t kind, const uint8_t* block)
{
    switch (kind)
    {
    case kRCDrawRenderer:
    {
        const auto args = Read<rcb::DrawRendererArgs>(block);
        const uint32_t node = NodeOf(args.source);
        if (node == kRenderNodeNone)
            return;
        const RenderNode& record = m_Queue.GetNode(node);
        const int32_t count = record.rendererData.staticBatchInfo.subMeshCount;
        // For a statically batched renderer the index is limited to the batch's submeshes. With
        // firstSubMesh 10 and subMeshCount 3, submesh 1 gives 11 and submesh 5 is cut to 2, giving
        // 12. A count of 0 means no limit applies.
        const int32_t offset = count == 0 || count > args.subMesh ? args.subMesh : count - 1;
        const uint32_t subMesh = uint32_t(record.rendererData.staticBatchInfo.firstSubMesh + offset);
        ForEachPass(kind, args.material, args.pass,
                    [&](uint32_t channels)
                    {
                        // Uses the matrix of the queued node, whereas DrawMesh takes the one
                        // recorded with the command.
                        m_Device.SetWorldMatrixAndType(record.transformInfo.worldMatrix,
                                                       record.transformInfo.transformType);
                        if (record.draw != nullptr)
                            record.draw(m_Queue, node, channels, subMesh);
                    });
        return;
    }
    case kRCDrawMesh:
    {
        const auto args = Read<rcb::DrawMeshArgs>(block);
        const uint32_t node = NodeOf(args.source);
        if (node == kRenderNodeNone)
            return;
        const RenderNode& record = m_Queue.GetNode(node);
        const ShaderPropertySheet* sheet = Sheet(args.sheet);
        ForEachPass(kind, args.material, args.pass,
                    [&](uint32_t channels)
                    {
                        // The transform type is worked out from the recorded matrix and cut to its
                        // two lowest bits before it goes to the device.
                        m_Device.SetWorldMatrixAndType(args.matrix, ComputeTransformType(args.matrix) & 3u);
                        if (sheet != nullptr)
                            m_Device.SetShaderPropertiesCopied(sheet);
                        record.draw(m_Queue, node, channels, uint32_t(std::max<int16_t>(args.subMesh, 0)));
                    });
        return;
    }
    case kRCDrawProcedural:
    {
        const auto args = Read<rcb::DrawProceduralArgs>(block);
        DrawProceduralPasses(kind, args.material, args.pass, args.matrix, args.sheet,
                             [&] { DrawUtil::DrawProcedural(args.topology, args.vertexCount, args.instanceCount); });
        return;
    }
    case kRCDrawProceduralIndexed:
    {
        const auto args = Read<rcb::DrawProceduralIndexedArgs>(block);
        DrawProceduralPasses(kind, args.material, args.pass, args.matrix, args.sheet,
                             [&]
                             {
                                 // Without an index buffer the index count serves as the vertex
                                 // count: 36 recorded indices become a plain draw of 36 vertices.
                                 if (args.indexBuffer != nullptr)
                                     DrawUtil::DrawProceduralIndexed(args.topology, args.indexBuffer, args.indexCount,
                                                                     args.instanceCount);
                                 else
                                     DrawUtil::DrawProcedural(args.topology, args.indexCount, args.instanceCount);
                             });
        return;
    }
    case kRCDrawProceduralIndirect:
    {
        const auto args = Read<rcb::DrawProceduralIndirectArgs>(block);
        // Resolved once before the passes, so they all read the same argument buffer.
        GfxBuffer* arguments = ArgumentBuffer(args.argumentBuffer);
        DrawProceduralPasses(kind, args.material, args.pass, args.matrix, args.sheet,
                             [&] { DrawUtil::DrawProceduralIndirect(args.topology, arguments, args.argumentOffset); });
        return;
    }
    case kRCDrawProceduralIndexedIndirect:
    {
        const auto args = Read<rcb::DrawProceduralIndexedIndirectArgs>(block);
        GfxBuffer* arguments = ArgumentBuffer(args.argumentBuffer);
        DrawProceduralPasses(kind, args.material, args.pass, args.matrix, args.sheet,
                             [&] {
                                 DrawUtil::DrawProceduralIndexedIndirect(args.topology, args.indexBuffer, arguments,
                                                                         args.argumentOffset);
                             });
        return;
    }
    case kRCDrawMeshInstanced:
        DrawMeshInstanced(Read<rcb::DrawMeshInstancedArgs>(block));
        return;
    case kRCDrawMeshInstancedIndirect:
        DrawMeshInstancedIndirect(Read<rcb::DrawMeshInstancedIndirectArgs>(block));
        return;
    case kRCCopyCounterValue:
    {
        const auto args = Read<rcb::CopyCounterValueArgs>(block);
        ComputeBuffer::CopyCount(args.source, args.destination, args.destinationOffset);
        return;
    }
    case kRCDrawOcclusionMesh:
        // Only a VR device draws an occlusion mesh; none exists on this platform.
        return;
    case kRCSetRenderTarget:
        SetRenderTarget(Read<rcb::SetRenderTargetArgs>(block));
        return;
    case kRCSetRTBuffers:
        SetRTBuffers(Read<rcb::SetRTBuffersArgs>(block));
        return;
    case kRCCopyTexture:
        CopyTexture(Read<rcb::CopyTextureArgs>(block));
        return;
    case kRCConvertTexture:
    {
        // The conversion draws into a temporary target of its own; the replay's targets are put back after.
        const auto args = Read<rcb::ConvertTextureArgs>(block);
        ::ConvertTexture(ListTexture(args.source), args.sourceElement, ListTexture(args.destination),
                         args.destinationElement);
        m_Saved.targetsChanged = true;
        return;
    }
    case kRCSetComputeParam:
    {
        const auto args = Read<rcb::SetComputeParamArgs>(block);
        // The value bytes follow the argument struct directly in the stream, which is why they are
        // addressed from the block and not from the local copy. A negative byte count is treated
        // as 0.
        if (ComputeShader* shader = PPtr<ComputeShader>::FromInstanceID(args.computeShader).Dereference())
            shader->SetValue(args.nameID, uint32_t(std::max(args.byteCount, 0)), block + sizeof(args));
        return;
    }
    case kRCSetComputeTextureParam:
    {
        const auto args = Read<rcb::SetComputeTextureParamArgs>(block);
        ComputeShader* shader = PPtr<ComputeShader>::FromInstanceID(args.computeShader).Dereference();
        if (shader == nullptr)
            return;
        Texture* texture = PPtr<Texture>::FromInstanceID(args.texture).Dereference();
        bool randomWrite = false;
        // Three sources are tried in order: the object with the recorded ID, then the render
        // target reference, then the black texture. This keeps the kernel's slot bound to
        // something when the first two fail.
        if (texture == nullptr)
        {
            RenderTexture* target = nullptr;
            if (GetAndCheckRT(m_State, args.rtBuiltinType, args.rtNameID, "SetComputeTextureParam", target) &&
                target != nullptr)
            {
                if (!target->IsCreated())
                    target->Create();
                texture = target;
            }
        }
        // Asked of the final texture, so it covers render textures found by ID as well as resolved
        // ones. Other textures, the black one included, keep false.
        if (RenderTexture* target = object_cast<RenderTexture>(texture))
            randomWrite = target->GetRandomWrite();
        if (texture == nullptr)
            texture = GetBlackTexture();
        if (texture == nullptr)
            return;
        int32_t mip = args.mip;
        // With 4 levels, mips 0 to 3 pass; -1 or 4 is reported and level 0 is bound instead, so
        // the command still takes effect.
        if (mip < 0 || mip >= texture->CountMipmaps())
        {
            ErrorString(Format("Attempting to bind MIP %d of Texture ID %d as an UAV, but the texture only has %d MIP "
                               "levels",
                               mip, int32_t(texture->GetTextureID()), texture->CountMipmaps())
                            .c_str());
            mip = 0;
        }
        shader->SetTexture(args.kernel, args.nameID, texture->GetTextureID(), texture->GetDimension(), mip, false,
                           !randomWrite);
        return;
    }
    case kRCSetComputeBufferParam:
    {
        const auto args = Read<rcb::SetComputeBufferParamArgs>(block);
        if (ComputeShader* shader = PPtr<ComputeShader>::FromInstanceID(args.computeShader).Dereference())
            shader->SetBuffer(args.kernel, args.nameID, args.buffer);
        return;
    }
    case kRCDispatchCompute:
    {
        const auto args = Read<rcb::DispatchComputeArgs>(block);
        ComputeShader* shader = PPtr<ComputeShader>::FromInstanceID(args.computeShader).Dereference();
        if (shader == nullptr)
            return;
        // Handle 0 selects the recorded group counts. For any other handle the counts come from
        // that buffer, and if it has been destroyed nothing is dispatched.
        if (args.indirectBuffer == 0)
            shader->Dispatch(args.kernel, args.groupsX, args.groupsY, args.groupsZ, &m_Context);
        else if (ComputeBuffer* arguments = ComputeBuffer::FindByID(args.indirectBuffer))
            shader->DispatchIndirect(args.kernel, arguments->GetBuffer(), args.indirectOffset, &m_Context);
        return;
    }
    case kRCSetRandomWriteTargetTexture:
    {
        const auto args = Read<rcb::SetRandomWriteTextureArgs>(block);
        RenderTexture* texture = nullptr;
        if (!Resolve(args.target, "SetRWTexture target", texture))
            return;
        // Checked before creation, so a rejected texture is not created for nothing. Clearing the
        // pointer makes the slot receive an empty texture ID instead of keeping its earlier
        // binding.
        if (texture != nullptr && !texture->GetRandomWrite())
        {
            LogStringOnce(Format("CommandBuffer: RenderTexture '%s' cannot be used with SetRandomWriteTarget because "
                                 "it does not have random write enabled",
                                 texture->GetName())
                              .c_str(),
                          kLogModeError);
            texture = nullptr;
        }
        if (texture != nullptr && !texture->IsCreated())
            texture->Create();
        m_Device.SetRandomWriteTargetTexture(args.slot, texture != nullptr ? texture->GetTextureID() : TextureID());
        return;
    }
    case kRCSetRandomWriteTargetBuffer:
    {
        const auto args = Read<rcb::SetRandomWriteBufferArgs>(block);
        // The record holds the compute buffer's pointer, not a handle, so the buffer has to be
        // alive when the command is replayed.
        GfxBuffer* buffer = args.buffer != nullptr ? args.buffer->GetBuffer() : nullptr;
        // The counter restarts at 0 before the buffer is bound, unless the command asks to keep
        // it. Buffers without a counter are left alone.
        if (args.preserveCounter == 0 && args.buffer != nullptr && args.buffer->HasCounter() && buffer != nullptr)
            args.buffer->SetCounterValue(0);
        m_Device.SetRandomWriteTargetBuffer(args.slot, buffer);
        return;
    }
    case kRCClearRandomWriteTargets:
        m_Device.ClearRandomWriteTargets();
        return;
    case kRCSetViewport:
    {
        const auto args = Read<rcb::RectArgs>(block);
        m_Device.SetViewport(RectInt(args.x, args.y, args.width, args.height));
        return;
    }
    case kRCEnableScissor:
    {
        const auto args = Read<rcb::RectArgs>(block);
        m_Device.SetScissorRect(RectInt(args.x, args.y, args.width, args.height));
        // Without this note Restore would leave the command's rectangle in force after the replay.
        m_Saved.scissorChanged = true;
        return;
    }
    case kRCDisableScissor:
        m_Device.DisableScissor();
        m_Saved.scissorChanged = true;
        return;
    case kRCBlit:
        Blit(Read<rcb::BlitArgs>(block));
        return;
    case kRCClearRenderTarget:
    {
        const auto args = Read<rcb::ClearRenderTargetArgs>(block);
        GraphicsHelper::Clear(uint32_t(args.flags),
                              ColorRGBAf(args.color[0], args.color[1], args.color[2], args.color[3]), args.depth,
                              args.stencil, m_Context);
        return;
    }
    case kRCGetTemporaryRT:
    {
        const auto args = Read<rcb::GetTemporaryRTArgs>(block);
        RenderTextureDesc desc;
        uint8_t* bytes = reinterpret_cast<uint8_t*>(&desc);
        // The descriptor is rebuilt from three pieces: the head bytes, the stereo usage and the
        // tail bytes, which start at byte 36. This depends on the layout of RenderTextureDesc, so
        // a change to that struct must be matched here and in the recorded arguments.
        std::memcpy(bytes, args.descHead, sizeof(args.descHead));
        desc.vrUsage = args.stereoUsage;
        std::memcpy(bytes + 36, args.descTail, sizeof(args.descTail));
        // Overrides the recorded usage with the device's state at replay time. A recorded 1
        // becomes 2 while single-pass stereo is on and 0 while it is off.
        if (args.followStereo != 0)
            desc.vrUsage = m_Device.GetSinglePassStereo() != 0 ? 2 : 0;
        RenderBufferManager* pool = GetRenderBufferManagerPtr();
        RenderTexture* texture = pool != nullptr ? pool->GetTempBuffer(desc) : nullptr;
        if (texture == nullptr)
            return;
        if (!texture->IsCreated())
            texture->Create();
        texture->SetFilterMode(args.filterMode);
        // The pair lets ReleaseTemporaryRT find the texture by name later and hand it back to the
        // pool it came from. Setting the property under the same name lets the following draws
        // sample it.
        m_State.tempList->push_back(TempRTPair{args.nameID, texture});
        TexturePropertyKey key(args.nameID);
        m_Context.m_Properties.SetTexture(key, texture);
        return;
    }
    case kRCReleaseTemporaryRT:
    {
        const auto args = Read<rcb::NameArgs>(block);
        TempRTPair* pair = FindTempRTPair(m_State, args.nameID);
        if (pair == nullptr)
            return;
        // The texture goes back to the pool before its list entry is overwritten, as the pair is
        // the place it is read from.
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->ReleaseTempBuffer(pair->texture);
        *pair = m_State.tempList->back();
        // The last pair has been copied over the released one, so nothing is shifted and list
        // order is not kept. Releasing A from A, B, C leaves C, B. The pair pointer must not be
        // used after this.
        m_State.tempList->pop_back();
        return;
    }
    case kRCSetSinglePassStereo:
        m_Device.SetSinglePassStereo(Read<rcb::IntArgs>(block).value);
        return;
    case kRCSetGlobalFloat:
    {
        const auto args = Read<rcb::SetGlobalFloatArgs>(block);
        m_Context.m_Properties.SetFloat(args.nameID, args.value);
        return;
    }
    case kRCSetGlobalVector:
    {
        const auto args = Read<rcb::SetGlobalVectorArgs>(block);
        // Built-in vectors live on the device, not in the property sheet, and a tag in the name ID
        // tells them apart. The -1 test comes first because -1 has all bits set and its tag bits
        // say nothing about a real name.
        if (args.nameID != -1 &&
            (uint32_t(args.nameID) & FastPropertyName::kTagMask) == FastPropertyName::kBuiltinVectorTag)
        {
            BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
            values.SetVector(int32_t(uint32_t(args.nameID) & ~FastPropertyName::kTagMask), args.value[0], args.value[1],
                             args.value[2], args.value[3]);
            // The value was written straight into the device's table, so the flag has to be raised
            // for the change to be noticed.
            values.stateDirty = true;
        }
        else
            m_Context.m_Properties.SetVector(args.nameID, args.value);
        return;
    }
    case kRCSetGlobalMatrix:
    {
        const auto args = Read<rcb::SetGlobalMatrixArgs>(block);
        if (args.nameID != -1 &&
            (uint32_t(args.nameID) & FastPropertyName::kTagMask) == FastPropertyName::kBuiltinMatrixTag)
        {
            BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
            // With the tag bits removed, the rest of the name ID is the index into the matrix
            // table.
            values.matrices[uint32_t(args.nameID) & ~FastPropertyName::kTagMask] = args.value;
            values.stateDirty = true;
        }
        else
            m_Context.m_Properties.SetMatrix(args.nameID, args.value);
        return;
    }
    case kRCSetGlobalTexture:
    {
        const auto args = Read<rcb::SetGlobalTextureArgs>(block);
        Texture* texture = ListTexture(args.texture.index);
        if (args.texture.builtinType != -1)
        {
            RenderTexture* resolved = nullptr;
            if (!GetAndCheckRT(m_State, args.texture.builtinType, args.texture.nameID, "SetGlobalTexture", resolved))
                return;
            // A resolved texture replaces the list entry, even by null, except when the type is
            // kBuiltinRTNone and nothing was resolved; then the list entry stands.
            if (resolved != nullptr || args.texture.builtinType != kBuiltinRTNone)
                texture = resolved;
        }
        TexturePropertyKey key(args.nameID);
        m_Context.m_Properties.SetTexture(key, texture);
        return;
    }
    case kRCSetGlobalBuffer:
    {
        const auto args = Read<rcb::SetGlobalBufferArgs>(block);
        m_Context.m_Properties.SetBuffer(args.nameID, args.buffer);
        return;
    }
    case kRCSetGlobalFloatArray:
    case kRCSetGlobalVectorArray:
    case kRCSetGlobalMatrixArray:
    {
        const auto args = Read<rcb::SetGlobalArrayArgs>(block);
        // The element type is the distance from the float array kind: 0 for floats, 1 for vectors,
        // 2 for matrices. The three kinds must therefore stay consecutive and in this order. The
        // elements follow the argument struct in the stream.
        m_Context.m_Properties.SetArrayProperty(args.nameID, kind - kRCSetGlobalFloatArray,
                                                block + sizeof(rcb::SetGlobalArrayArgs), args.count);
        return;
    }
    case kRCSetShaderKeyword:
    {
        const auto args = Read<rcb::SetShaderKeywordArgs>(block);
        // Changes the context itself, so it holds for later draws and beyond the end of the
        // buffer. ForEachPass copies the keywords after this and puts back that copy, so the two
        // do not disturb each other.
        if (args.enable != 0)
            m_Context.m_Keywords.Enable(args.keyword);
        else
            m_Context.m_Keywords.Disable(args.keyword);
        return;
    }
    case kRCSetViewProjectionMatrices:
    {
        const auto args = Read<rcb::SetViewProjectionArgs>(block);
        // Either matrix may be absent. The explicit update is for the case of a projection with no
        // view after it; when both are given, the view call comes last.
        if (args.hasProjection != 0)
            m_Device.SetProjectionMatrix(args.projection);
        if (args.hasView != 0)
            m_Device.SetViewMatrix(args.view);
        else if (args.hasProjection != 0)
            m_Device.UpdateViewProjectionMatrix();
        return;
    }
    case kRCSetGlobalDepthBias:
    {
        const auto args = Read<rcb::DepthBiasArgs>(block);
        m_Device.SetGlobalDepthBias(args.bias, args.slopeBias);
        return;
    }
    case kRCSetShadowSamplingMode:
    {
        const auto args = Read<rcb::ShadowSamplingArgs>(block);
        RenderTexture* texture = nullptr;
        if (!Resolve(args.target, "Shadowmap", texture) || texture == nullptr || !texture->IsDepthTexture())
            return;
        // Noted before the texture is changed, since the filter mode has to be read while it is
        // still the old one. Restore uses both values.
        m_Saved.shadowSampled = texture;
        m_Saved.shadowSampledFilter = texture->GetSettings().m_FilterMode;
        texture->SetShadowSamplingMode(args.mode);
        // Mode 1 also forces filter mode 0; other modes leave the filter as it is.
        if (args.mode == 1)
            texture->SetFilterMode(0);
        return;
    }
    case kRCIssuePluginEvent:
    {
        const auto args = Read<rcb::PluginEventArgs>(block);
        m_Device.InsertPluginEvent(reinterpret_cast<GfxPluginEventCallback>(args.callback), args.eventID);
        return;
    }
    // Sample markers have no effect on the device in this replay.
    case kRCBeginSample:
    case kRCEndSample:
        return;
    case kRCCreateGPUFence:
    {
        const auto args = Read<rcb::FenceArgs>(block);
        m_Device.InsertGPUFence(args.fence, args.second);
        return;
    }
    case kRCWaitOnGPUFence:
    {
        const auto args = Read<rcb::FenceArgs>(block);
        m_Device.WaitOnGPUFence(args.fence, args.second);
        return;
    }
    case kRCGenerateMips:
        // The texture is found by instance ID, so one destroyed since recording is skipped.
        if (RenderTexture* texture = PPtr<RenderTexture>::FromInstanceID(Read<rcb::IntArgs>(block).value).Dereference())
            texture->GenerateMips();
        return;
    case kRCResolveAntiAliasedSurface:
    {
        const auto args = Read<rcb::ResolveArgs>(block);
        RenderTexture* source = PPtr<RenderTexture>::FromInstanceID(args.source).Dereference();
        RenderTexture* target = PPtr<RenderTexture>::FromInstanceID(args.target).Dereference();
        // With both textures present the source resolves into the target. If the target is not
        // found, the source resolves without one; if the source is missing, nothing happens.
        if (source != nullptr && target != nullptr)
            source->ResolveAntiAliasedSurface(*target);
        else if (source != nullptr)
            source->ResolveAntiAliasedSurface();
        return;
    }
    case kRCSetInvertCulling:
        m_Device.SetUserBackfaceMode(Read<rcb::InvertCullingArgs>(block).invert != 0);
        return;
    case kRCRequestBufferAsyncReadback:
    {
        const auto args = Read<rcb::BufferReadbackArgs>(block);
        AsyncGPUReadbackManager* manager = GetAsyncGPUReadbackManagerPtr();
        if (manager == nullptr || args.buffer == nullptr)
            return;
        const AsyncGPUReadbackHandle request = manager->RequestBufferReadback(*args.buffer, args.size, args.offset);
        // The request is issued first because the recorded callback is attached to the handle it
        // returns.
        manager->DeliverRecordedCallback(request, static_cast<const ScriptingGCHandle*>(args.callback));
        return;
    }
    case kRCRequestTextureAsyncReadback:
    {
        const auto args = Read<rcb::TextureReadbackArgs>(block);
        AsyncGPUReadbackManager* manager = GetAsyncGPUReadbackManagerPtr();
        if (manager == nullptr || args.texture == nullptr)
            return;
        const AsyncGPUReadbackHandle request =
            manager->RequestTextureReadback(*args.texture, args.mip, args.x, args.width, args.y, args.height, args.z,
                                            args.depth, uint32_t(args.format));
        manager->DeliverRecordedCallback(request, static_cast<const ScriptingGCHandle*>(args.callback));
        return;
    }
    case kRCSetGlobalConstantBuffer:
    {
        const auto args = Read<rcb::ConstantBufferArgs>(block);
        m_Context.m_Properties.SetConstantBuffer(args.nameID, args.buffer, uint32_t(args.offset), uint32_t(args.size));
        return;
    }
    case kRCIssuePluginEventAndData:
    {
        const auto args = Read<rcb::PluginEventAndDataArgs>(block);
        InsertPluginDataEvent(m_Device, reinterpret_cast<GfxPluginEventAndDataCallback>(args.callback), args.eventID,
                              args.data, 0);
        return;
    }
    case kRCIssuePluginCustomBlit:
        PluginCustomBlit(Read<rcb::PluginCustomBlitArgs>(block));
        return;
    case kRCIssuePluginTextureUpdate:
    {
        const auto args = Read<rcb::PluginTextureUpdateArgs>(block);
        // Version 1 holds the user data, then the 32-bit texture ID; version 2 the 64-bit ID, then the user data.
        alignas(8) uint8_t request[48] = {};
        // The first byte carries the flag that tells the two layouts apart, so it has to agree
        // with the branch taken below.
        request[0] = args.wideTextureID;
        if (args.wideTextureID != 0)
        {
            const uint64_t texture = args.textureID;
            std::memcpy(request + 16, &texture, sizeof(texture));
            std::memcpy(request + 24, &args.userData, sizeof(args.userData));
        }
        else
        {
            std::memcpy(request + 16, &args.userData, sizeof(args.userData));
            std::memcpy(request + 20, &args.textureID, sizeof(args.textureID));
        }
        m_Device.IssuePluginCustomTextureUpdate(reinterpret_cast<GfxPluginTextureUpdateCallback>(args.callback),
                                                request);
        return;
    }
    default:
        // Records without a replay on this device layer stay in the stream and are skipped.
        return;
    }
}

// An end by instance ID is that object; one by type and name is resolved as the other commands' targets are.
Object* Replay::PluginBlitEnd(int32_t builtinType, int32_t nameID, int32_t instanceID, const char* context)
{
    // The ID may belong to any kind of object, or to none that still lives, so the result is a
    // plain Object and the caller checks its type.
    if (instanceID != kInstanceIDNone)
        return Object::IDToPointer(instanceID);
    RenderTexture* texture = nullptr;
    return GetAndCheckRT(m_State, builtinType, nameID, context, texture) ? texture : nullptr;
}

void Replay::PluginCustomBlit(const rcb::PluginCustomBlitArgs& args)
{
    Object* source =
        PluginBlitEnd(args.sourceType, args.sourceName, args.sourceID, "Plugin Custom Blit Source");
    Object* destination = PluginBlitEnd(args.destinationType, args.destinationName, args.destinationID,
                                        "Plugin Custom Blit Destination");
    // Starts zeroed. An end that is missing or of the wrong type leaves its field at zero, and the
    // plugin is still called.
    GfxPluginBlitRecord record = {};
    if (source != nullptr && source->Is<Texture>())
        record.sourceTexture = static_cast<Texture*>(source)->GetTextureID();
    // The destination must be a render texture, while any texture will do as the source. A depth
    // texture hands over its depth surface, others their colour surface.
    if (destination != nullptr && destination->Is<RenderTexture>())
    {
        RenderTexture* target = static_cast<RenderTexture*>(destination);
        record.destination = target->IsDepthTexture() ? target->GetDepthSurface() : target->GetColorSurface();
    }
    record.command = uint32_t(args.command);
    record.commandParam = args.commandParam;
    record.commandFlags = args.commandFlags;
    InsertPluginCustomBlit(m_Device, reinterpret_cast<GfxPluginEventAndDataCallback>(args.callback), record);
}
} // namespace

// For callers without prepared state. An empty buffer returns before any state is built. Otherwise
// the state belongs to this function and has to live until Execute has returned.
void ExecuteCommandBuffer(const RenderingCommandBuffer& buffer, ShaderPassContext& passContext, RenderNodeQueue& queue,
                          bool keepDeviceState, TempRTList* temporaries, int32_t queueType, RenderTexture* cameraTarget)
{
    if (buffer.GetStream().empty())
        return;
    RenderingCommandBufferState* state = PrepareForExecution(buffer, queue, temporaries, cameraTarget);
    Execute(buffer, passContext, queue, *state, keepDeviceState, queueType);
    DestroyState(state);
}

// For callers that hold a prepared state, which is used here but not destroyed. Does nothing for
// an empty stream or without a graphics device.
void Execute(const RenderingCommandBuffer& buffer, ShaderPassContext& passContext, RenderNodeQueue& queue,
             RenderingCommandBufferState& state, bool keepDeviceState, int32_t queueType)
{
    const dynamic_array<uint8_t>& stream = buffer.GetStream();
    if (stream.empty() || !HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    SavedDeviceState saved;
    // Taken before the queue type is switched and before the first command runs, so it describes
    // the device as the caller left it.
    Save(device, saved);

    const bool async = queueType != kComputeQueueGraphics;
    device.SetActiveQueueType(queueType);
    // A missing flag is reported but does not stop the replay; the commands still run on the
    // requested queue.
    if (async && (buffer.GetExecutionFlags() & kCommandBufferExecutionAsyncCompute) == 0)
        LogStringOnce(Format("CommandBuffer '%s' is being executed on an async compute queue but does not have the "
                             "CommandBufferExecutionFlag AsyncCompute. Use CommandBuffer.SetExecutionFlags() to fix "
                             "this.",
                             buffer.GetName().c_str())
                          .c_str(),
                      kLogModeError);

    Replay replay(buffer, passContext, queue, state, device, saved);
    // Kept for the error messages. It stays -1 until the first command has run.
    int32_t previous = -1;
    // There is no step in the loop header: records vary in length, so the offset moves to the next
    // position that ReadRenderingCommand reports.
    for (size_t offset = 0; offset < stream.size();)
    {
        RenderingCommandRecord record;
        if (!ReadRenderingCommand(stream, offset, record))
            break;
        // An unknown kind ends the replay, and the remaining commands are not run. The break
        // leaves just the loop, so the queue type and the device state are still put back below.
        if (record.kind < 0 || record.kind >= kRCKindCount)
        {
            LogStringOnce(Format("Unknown RenderingCommandBuffer command: %d (previous command: %s) in %s", record.kind,
                                 GetRenderingCommandName(previous), buffer.GetName().c_str())
                              .c_str(),
                          kLogModeError);
            break;
        }
        replay.Run(record.kind, record.arguments);
        // Logged after the command has run, so an unsuitable command is reported but not held
        // back.
        if (async && !IsRenderingCommandAsyncCapable(record.kind))
            LogStringOnce(Format("Command buffer %s contains at least one command (command type: %s) that is not "
                                 "suitable to be executed in async compute: (previous command: %s)",
                                 buffer.GetName().c_str(), GetRenderingCommandName(record.kind),
                                 GetRenderingCommandName(previous))
                              .c_str(),
                          kLogModeError);
        previous = record.kind;
        offset = record.next;
    }
    // The graphics queue is made active again before Restore, so the saved targets and matrices
    // are set on that queue and not on the async one.
    if (async)
        device.SetActiveQueueType(kComputeQueueGraphics);
    // With keepDeviceState the targets, scissor, matrices, depth bias and shadow sampling stay as
    // the commands left them, for a caller that builds on them.
    if (!keepDeviceState)
        Restore(device, saved);
}
