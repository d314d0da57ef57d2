/*
 * Turns the instance-ID lists of a recorded buffer into live pointers for one replay and resolves
 * the render-target references of its commands to textures. PrepareForExecution fills a state and
 * sets setUp last; FindTempRTPair and GetAndCheckRT refuse a state before that. Positions in the
 * state's arrays match positions in the buffer's lists, so a failed lookup stays as a null or
 * kRenderNodeNone entry instead of being dropped. DestroyState drops the material data references
 * and the state's own temporaries, but leaves a caller's list alone.
 */
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBufferState.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogStringOnce.h"
#include "Runtime/Utilities/Word.h"

// tempList points into this same object until PrepareForExecution swaps in a caller's list, so a
// state copied by value would still use the temporaries of its source.
RenderingCommandBufferState::RenderingCommandBufferState(const RenderingCommandBuffer& source)
    : buffer(&source), tempList(&ownTemps)
{
}

namespace
{
// The index is written last: when an allocation fails it keeps the caller's kRenderNodeNone and
// the node has no draw or cleanup callback. Both allocations come before the material reference is
// taken, so the early return has nothing to release.
void AddMeshNode(RenderNode& node, Mesh& mesh, SharedMaterialData* material, PageAllocatorBlock& block, uint32_t& index,
                 uint32_t nodeIndex)
{
    // A mesh node in the shape the mesh renderers make, without renderer data.
    node = RenderNode{};
    node.transformInfo.worldMatrix.SetIdentity();
    node.transformInfo.prevWorldMatrix.SetIdentity();
    node.rendererData.lightmapIndex = node.rendererData.dynamicLightmapIndex = BaseRenderer::kNoLightmap;
    node.rendererData.sortingGroupWord = BaseRenderer::kNoSortingGroup << 12;
    node.lightProbeProxyVolumeIndex = node.reflectionProbeIndex = -1;
    void* refs = block.Allocate(sizeof(MeshDataRefs));
    void* slot = block.Allocate(sizeof(RenderNodeMaterial));
    if (refs == nullptr || slot == nullptr)
        return;
    // Pending data goes up first, so the mesh ID and the MeshDataRefs below describe the mesh as
    // it stands after the upload.
    UploadPending(mesh);
    node.geometryID = mesh.GetMeshID();
    node.perTypeData = new (refs) MeshDataRefs(mesh);
    node.draw = &DrawUtil::DrawMeshNodeCallback;
    node.cleanup = &DrawUtil::ReleaseMeshNodeCallback;
    // The node's own reference, apart from the one in materialData that DestroyState releases.
    material->AddRef();
    node.materials = static_cast<RenderNodeMaterial*>(slot);
    node.materials[0] = RenderNodeMaterial{material, -1};
    node.materialCount = 1;
    index = nodeIndex;
}
} // namespace

RenderingCommandBufferState* PrepareForExecution(const RenderingCommandBuffer& buffer, RenderNodeQueue& queue,
                                                 TempRTList* temporaries, RenderTexture* cameraTarget)
{
    RenderingCommandBufferState* state = ZORVA_NEW(RenderingCommandBufferState, kMemTempAlloc)(buffer);
    if (temporaries != nullptr)
        state->tempList = temporaries;

    for (InstanceID id : buffer.GetRenderTextures())
        state->renderTextures.push_back(PPtr<RenderTexture>::FromInstanceID(id).Dereference());
    for (InstanceID id : buffer.GetTextures())
        state->textures.push_back(PPtr<Texture>::FromInstanceID(id).Dereference());
    // Materials, shaders and materialData grow together, so one recorded material index fits all
    // three. A material that no longer exists puts null in each. The acquired data is a reference
    // that DestroyState must release.
    for (InstanceID id : buffer.GetMaterials())
    {
        Material* material = PPtr<Material>::FromInstanceID(id).Dereference();
        state->materials.push_back(material);
        state->shaders.push_back(material != nullptr ? material->GetShader() : nullptr);
        state->materialData.push_back(material != nullptr ? material->AcquireSharedMaterialData() : nullptr);
    }

    RenderManager* manager = GetRenderManagerPtr();
    // Without a current camera the table stays null, and GetAndCheckRT then reports its entries as
    // missing, except the camera target.
    if (Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr)
        for (int32_t type = 0; type < RenderingCommandBufferState::kBuiltinCount; ++type)
            state->builtins[type] = camera->GetBuiltinRenderTarget(type);
    // Comes after the loop, so the caller's target wins over the camera's own.
    if (cameraTarget != nullptr)
        state->builtins[kBuiltinRTCameraTarget] = cameraTarget;

    const dynamic_array<CommandBufferDrawSource>& sources = buffer.GetDrawSources();
    if (!sources.empty())
    {
        PageAllocatorBlock block(queue.GetPageAllocator());
        // One node per source is appended up front. If the first index is 10 and there are three
        // sources, they own nodes 10, 11 and 12, whether or not they end up drawable.
        const uint32_t first = queue.AppendNodes(uint32_t(sources.size()));
        for (size_t i = 0; i < sources.size(); ++i)
        {
            const CommandBufferDrawSource& source = sources[i];
            const uint32_t nodeIndex = first + uint32_t(i);
            RenderNode& node = queue.GetNode(nodeIndex);
            uint32_t index = kRenderNodeNone;
            SharedMaterialData* data = source.material >= 0 && size_t(source.material) < state->materialData.size()
                                           ? state->materialData[size_t(source.material)]
                                           : nullptr;
            Material* material = data != nullptr ? state->materials[size_t(source.material)] : nullptr;
            Renderer* renderer = source.renderer != kInstanceIDNone
                                     ? PPtr<Renderer>::FromInstanceID(source.renderer).Dereference()
                                     : nullptr;
            Mesh* mesh = PPtr<Mesh>::FromInstanceID(source.mesh).Dereference();
            // A renderer is preferred to a mesh. Its transform is updated before the node is made
            // from it. Without material data neither branch runs and the index stays
            // kRenderNodeNone.
            if (renderer != nullptr && data != nullptr)
            {
                renderer->UpdateTransformInfo();
                RenderNodePrepareInfo info{0.0f, nodeIndex, &block, nullptr};
                index = renderer->AddAsRenderNode(queue, info);
            }
            else if (data != nullptr && mesh != nullptr)
            {
                if ((source.flags & kDrawSourceInstanced) != 0 && !material->GetEnableInstancing())
                    LogStringOnce(Format("CommandBuffer: material '%s' cannot be used with DrawMeshInstanced "
                                         "because it doesn't enable instancing.",
                                         material->GetName())
                                      .c_str(),
                                  kLogModeError, material->GetInstanceID());
                else
                    AddMeshNode(node, *mesh, data, block, index, nodeIndex);
            }
            // Pushed for failed sources too, so that source i is found at nodeIndices[i].
            state->nodeIndices.push_back(index);
        }
    }
    state->setUp = true;
    return state;
}

void DestroyState(RenderingCommandBufferState* state)
{
    if (state == nullptr)
        return;
    // Names ownTemps and not tempList: temporaries put in a caller's list must outlive the state.
    ReleaseTemporaryRTs(state->ownTemps);
    for (SharedMaterialData* data : state->materialData)
        if (data != nullptr)
            data->Release();
    ZORVA_DELETE(state, kMemTempAlloc);
}

void ReleaseTemporaryRTs(TempRTList& temporaries)
{
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        for (const TempRTPair& pair : temporaries)
            if (pair.texture != nullptr)
                pool->ReleaseTempBuffer(pair.texture);
    temporaries.clear();
}

// A linear search that gives the first entry of that name, or null. The result points into the
// list itself, so it must not be kept across changes to the list.
TempRTPair* FindTempRTPair(RenderingCommandBufferState& state, int32_t nameID)
{
    if (!state.setUp)
    {
        FastPropertyName name;
        name.index = nameID;
        ErrorString(Format("CommandBufferState %s FindTempRTPair %s called while command buffer is not setup for "
                           "execution",
                           state.buffer->GetName().c_str(), name.GetName())
                        .c_str());
        return nullptr;
    }
    for (TempRTPair& pair : *state.tempList)
        if (pair.nameID == nameID)
            return &pair;
    return nullptr;
}

// Resolves in this order: the current active target, then a list entry or temporary for types
// outside the built-in range, then the built-in table. An unready state is an error on each call,
// while unresolved names and types are logged once per text.
bool GetAndCheckRT(RenderingCommandBufferState& state, int32_t builtinType, int32_t nameID, const char* context,
                   RenderTexture*& texture)
{
    if (!state.setUp)
    {
        ErrorString(Format("CommandBufferState %s GetAndCheckRT called while command buffer is not setup for execution",
                           state.buffer->GetName().c_str())
                        .c_str());
        return false;
    }
    if (builtinType == kBuiltinRTCurrentActive)
    {
        texture = RenderTexture::GetActive(0);
        return true;
    }
    if (builtinType < kBuiltinRTCurrentActive || builtinType > kBuiltinRTLast)
    {
        // Name -1 marks a reference that the caller already resolved through a list index, so the
        // incoming texture stands, even when it is null.
        if (nameID == -1)
            return true;
        if (TempRTPair* pair = FindTempRTPair(state, nameID); pair != nullptr && pair->texture != nullptr)
        {
            texture = pair->texture;
            return true;
        }
        // Clears the incoming value, so a caller that ignores the false result does not use a
        // stale texture.
        texture = nullptr;
        FastPropertyName name;
        name.index = nameID;
        LogStringOnce(Format("CommandBuffer: temporary render texture %s not found while executing %s (%s)",
                             name.GetName(), state.buffer->GetName().c_str(), context)
                          .c_str(),
                      kLogModeScriptingWarning);
        return false;
    }
    texture = state.builtins[builtinType];
    // A null camera target is valid and stands for the back buffer. Any other null entry, such as
    // type 3 without a camera, warns and fails.
    if (builtinType == kBuiltinRTCameraTarget || texture != nullptr)
        return true;
    LogStringOnce(Format("CommandBuffer: built-in render texture type %i not found while executing %s (%s)",
                         builtinType, state.buffer->GetName().c_str(), context)
                      .c_str(),
                  kLogModeScriptingWarning);
    return false;
}
