/*
 * Draws a sprite's shape into the stencil buffer as a pair of render nodes: a back node that
 * raises the stencil and a front node that lowers it again, with sorting keys that bound the range
 * between them. ResolveSprite keeps the link to the sprite and the bounds current, and has to run
 * before FillNode, which reads the linked sprite. The preparation job only hands masks on to the
 * main thread, where both nodes are filled; the queue then calls DrawSpriteMaskNode and
 * ReleaseSpriteMaskNodeData through the node. The stencil states and the mask material are shared
 * by all masks and are created when the graphics device is initialized.
 */
#include "Modules/SpriteMask/Private/SpriteMask.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Common/SpriteDataAccess.h"
#include "Runtime/2D/Common/SpriteMaskInteraction.h"
#include "Runtime/2D/Common/SpriteRenderData.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/RendererTransformUpdate.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <new>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(SpriteMask, 331, kTypeNoFlags, &SpriteMask::InitializeClass, nullptr,
                                      &SpriteMask::CleanupClass)

void RegisterSpriteMaskClasses()
{
    RegisterClass_SpriteMask("SpriteMask");
}

namespace
{
const DeviceStencilState* s_IncrementState = nullptr;
const DeviceStencilState* s_DecrementState = nullptr;
// Kept as an instance ID rather than a pointer; kInstanceIDNone means that no material has been
// made yet.
InstanceID s_MaskMaterial = kInstanceIDNone;
// The hide flags of the shared mask material: not saved, not shown, not unloaded.
constexpr uint32_t kMaskMaterialHideFlags = 61;

constexpr uint32_t kNoGroupWord = 0xFFFFFu << 12;
// The smallest and largest values of a 32-bit key. A mask without a custom range takes them for
// its back and front, so every other key lies between the two.
constexpr uint32_t kUnboundedBackKey = 0;
constexpr uint32_t kUnboundedFrontKey = 0xFFFFFFFFu;

// Index into m_SortingWords: 1 for the front node, 0 for any other value, which makes the back the
// default.
int32_t EntryOf(int32_t entry)
{
    return entry == SpriteMask::kFrontNode ? 1 : 0;
}

// Falls back to the error shader when the mask shader is not found. If there is no shader at all
// the ID stays kInstanceIDNone, and the next device initialization tries again.
void CreateMaskMaterial()
{
    Shader* shader = nullptr;
    if (ScriptMapper* mapper = GetScriptMapperPtr())
        shader = mapper->FindShader("Sprites/Mask");
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    Material* material = shader != nullptr ? Material::CreateMaterial(shader, kMaskMaterialHideFlags) : nullptr;
    s_MaskMaterial = material != nullptr ? material->GetInstanceID() : kInstanceIDNone;
}
} // namespace

SpriteMask::SpriteMask(MemLabelId label, ObjectCreationMode mode) : Renderer(kRendererSpriteMask, label, mode)
{
    // An empty box until ResolveSprite takes the bounds from a sprite.
    m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

SpriteMask::~SpriteMask() = default;

void SpriteMask::InitializeClass()
{
    ComponentRendererUpdate<SpriteMask>::Register(kRendererSpriteMask, 0);
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.initializedEngineGraphics.Register(&SpriteMask::OnGfxDeviceInitialized);
    callbacks.cleanupEngineGraphics.Register(&SpriteMask::OnGfxDeviceCleanup);
    RegisterRenderNodePrepareCallbacks(kRendererSpriteMask, &PrepareSpriteMaskNodesMainThread,
                                       &PrepareSpriteMaskNodesJob, nullptr, nullptr, nullptr);
}

// Undoes the registrations of InitializeClass; passing null callbacks clears the node preparation
// entry for this renderer type.
void SpriteMask::CleanupClass()
{
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.initializedEngineGraphics.Unregister(&SpriteMask::OnGfxDeviceInitialized);
    callbacks.cleanupEngineGraphics.Unregister(&SpriteMask::OnGfxDeviceCleanup);
    RegisterRenderNodePrepareCallbacks(kRendererSpriteMask, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The material itself stays with the objects it belongs to.
    s_MaskMaterial = kInstanceIDNone;
}

// The names and their order make up the stored layout. The alignment after the bool makes the
// field that follows start on an aligned position.
template <class TransferFunction> void SpriteMask::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    transfer.Transfer(m_MaskAlphaCutoff, "m_MaskAlphaCutoff");
    transfer.Transfer(m_FrontSortingLayer, "m_FrontSortingLayer", MetaHideInEditor);
    transfer.Transfer(m_BackSortingLayer, "m_BackSortingLayer", MetaHideInEditor);
    transfer.Transfer(m_FrontSortingOrder, "m_FrontSortingOrder", MetaHideInEditor);
    transfer.Transfer(m_BackSortingOrder, "m_BackSortingOrder", MetaHideInEditor);
    transfer.Transfer(m_IsCustomRangeActive, "m_IsCustomRangeActive", MetaReferenceMember);
    transfer.Align();
    transfer.Transfer(m_SpriteSortPoint, "m_SpriteSortPoint", MetaReferenceMember);
    transfer.Align();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(SpriteMask)

// ---- Lifecycle

void SpriteMask::MainThreadCleanup()
{
    // The link to the sprite goes first, while the mask is still whole, so that the sprite is not
    // left linked to a mask that is being torn down.
    UnlinkFromSprite();
    Renderer::MainThreadCleanup();
}

void SpriteMask::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Renderer::AwakeFromLoad(mode);
    // With this bit set only the base class's work is done here. The sprite link is caught up
    // later, since both ways of making render nodes call ResolveSprite.
    if ((mode & 0x20) != 0)
        return;
    ApplyMaskProperties();
    ResolveSprite(true);
}

// Brings loaded values into the ranges that the setters keep: the cutoff within 0 to 1 and the
// back of the range not above its front.
void SpriteMask::CheckConsistency()
{
    Renderer::CheckConsistency();
    m_MaskAlphaCutoff = std::clamp(m_MaskAlphaCutoff, 0.0f, 1.0f);
    // NaN read from a file would pass the clamp.
    if (!(m_MaskAlphaCutoff >= 0.0f))
        m_MaskAlphaCutoff = 0.0f;
    RestoreRangeInvariant();
}

// Returns the mask to its defaults: the shared material in its single slot, no custom range, and
// both ends on the default layer with order 0.
void SpriteMask::Reset()
{
    Renderer::Reset();
    SetMaterialCount(1);
    SetMaterial(s_MaskMaterial, 0);
    if (m_IsCustomRangeActive)
    {
        m_IsCustomRangeActive = false;
        UpdateSortingOrderAndGroup();
    }
    const TagManager* tags = GetTagManagerPtr();
    const int32_t defaultLayer = tags != nullptr ? int32_t(tags->GetSortingLayerIDFromName("Default")) : 0;
    // The front has to be set before the back, because the back is clamped to the front. With both
    // on layer value -2 and a default of 0, setting the back first would clamp it to -2 again, and
    // it would stay there once the front moved to 0. The same holds for the two orders below.
    SetSortingLayerByID(kFrontNode, defaultLayer);
    SetSortingLayerByID(kBackNode, defaultLayer);
    SetSortingOrder(kFrontNode, 0);
    SetSortingOrder(kBackNode, 0);
    m_SpriteSortPoint = 0;
}

// ---- The sprite

Sprite* SpriteMask::GetSprite() const
{
    return m_Sprite.Dereference();
}

// Brings the link in line with m_Sprite and returns the sprite, or null. It is cheap when nothing
// changed: the same sprite still linked, or no sprite before and now. A sprite that is the same
// but no longer linked counts as a change and is linked again.
Sprite* SpriteMask::ResolveSprite(bool updateBounds)
{
    Sprite* sprite = m_Sprite.Dereference();
    if (sprite == GetUserSprite() && (sprite == nullptr || IsLinked()))
        return sprite;
    UnlinkFromSprite();
    SetUserSprite(sprite);
    if (updateBounds)
    {
        AABB bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        // Without a sprite the bounds collapse to an empty box at the origin.
        if (sprite != nullptr)
            sprite->CalculateBounds(false, false, false, bounds.m_Center, bounds.m_Extent);
        m_TransformInfo.localAABB = bounds;
        // The world box is derived from the local one in UpdateTransformData, so a new local box
        // needs a transform update.
        SetTransformDirty();
    }
    if (sprite != nullptr)
        LinkToSprite();
    return sprite;
}

void SpriteMask::NotifySpriteChanged()
{
    ApplyMaskProperties();
    ResolveSprite(true);
}

void SpriteMask::SetSprite(InstanceID id)
{
    if (id == m_Sprite.GetInstanceID())
        return;
    // The reference is changed first because both calls below look the sprite up through it.
    m_Sprite.SetInstanceID(id);
    ResolveSprite(true);
    ApplyMaskProperties();
}

void SpriteMask::SetAlphaCutoff(float cutoff)
{
    // The comparison is false for NaN, which therefore becomes 0: 1.7 gives 1, -0.2 gives 0, NaN
    // gives 0.
    m_MaskAlphaCutoff = cutoff >= 0.0f ? std::min(cutoff, 1.0f) : 0.0f;
    ApplyMaskProperties();
}

// Writes the sprite's texture and the cutoff into this renderer's own property sheet, which lets
// masks share one material.
void SpriteMask::ApplyMaskProperties()
{
    static const int32_t kMainTex = GetPropertyID("_MainTex");
    static const int32_t kCutoff = GetPropertyID("_Cutoff");
    static const int32_t kAlphaTex [[maybe_unused]] = GetPropertyID("_AlphaTex");
    static const int32_t kEnableExternalAlpha [[maybe_unused]] = GetPropertyID("_EnableExternalAlpha");
    Sprite* sprite = m_Sprite.Dereference();
    // Without a sprite the sheet is left as it was. A cutoff set meanwhile stays in
    // m_MaskAlphaCutoff and reaches the sheet when SetSprite calls this again.
    if (sprite == nullptr)
        return;
    ShaderPropertySheet* sheet = GetWritableCustomProperties();
    sheet->ReserveProperties(2);
    const Texture2D* texture = sprite->GetRenderData().texture.Dereference();
    sheet->SetTextureWithID(kMainTex, texture != nullptr ? texture->GetTextureID() : TextureID(), kTexDim2D, 0);
    sheet->SetFloat(kCutoff, m_MaskAlphaCutoff);
    // The hash is computed last so that it covers the values just set.
    sheet->ComputeHash();
}

// ---- The sorting range

void SpriteMask::RestoreRangeInvariant()
{
    // Keeps the pair (layer, order) of the back at or below that of the front; only the back gives
    // way. Back (2, 5) with front (1, 3) becomes (1, 3). Back (0, 9) with front (1, 3) stays,
    // since on a lower layer its order does not matter.
    const bool backBelow = m_BackSortingLayer < m_FrontSortingLayer;
    m_BackSortingLayer = std::min(m_BackSortingLayer, m_FrontSortingLayer);
    if (!backBelow)
        m_BackSortingOrder = std::min(m_BackSortingOrder, m_FrontSortingOrder);
}

void SpriteMask::SetCustomRangeActive(bool active)
{
    m_IsCustomRangeActive = active;
    UpdateSortingOrderAndGroup();
}

void SpriteMask::SetSortingLayerByID(int32_t node, int32_t uniqueID)
{
    const TagManager* tags = GetTagManagerPtr();
    // ID 0 is accepted without a lookup, so the default layer can be set even when there is no tag
    // manager. An unknown ID is logged and leaves the range as it was.
    const bool known = uniqueID == 0 || (tags != nullptr && tags->IsSortingLayerUniqueIDValid(uint32_t(uniqueID)));
    if (!known)
    {
        char message[256];
        std::snprintf(message, sizeof(message),
                      "Invalid layer id. Please use the unique id of the layer (which is not the same as its index in "
                      "the list). UniqueID : %d Node : %d",
                      uniqueID, node);
        DebugStringToFile(message, "Modules/SpriteMask/Private/SpriteMask", 0, kLogModeError, GetInstanceID());
        return;
    }
    // The fields hold the layer's sorting value, not its unique ID, because the sorting keys are
    // packed from them and the range is compared by them.
    const int16_t value = int16_t(tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(uint32_t(uniqueID)) : 0);
    (node == kFrontNode ? m_FrontSortingLayer : m_BackSortingLayer) = value;
    RestoreRangeInvariant();
    UpdateSortingOrderAndGroup();
}

void SpriteMask::SetSortingOrder(int32_t node, int16_t order)
{
    int16_t& field = node == kFrontNode ? m_FrontSortingOrder : m_BackSortingOrder;
    if (field == order)
        return;
    field = order;
    // The stored order may differ from the one passed in: on a shared layer with front order 3, a
    // back order of 7 ends up as 3.
    RestoreRangeInvariant();
    UpdateSortingOrderAndGroup();
}

// Rebuilds the low half of both sorting words from the range. It has to run after any change to
// the layers, the orders or the custom range flag, since FillNode reads just the words.
void SpriteMask::UpdateSortingOrderAndGroup()
{
    // The renderer's own key and group membership (which goes through the indexed entries).
    Renderer::UpdateSortingOrderAndGroup();
    RestoreRangeInvariant();
    const uint32_t back =
        m_IsCustomRangeActive ? PackSortingKey(m_BackSortingLayer, m_BackSortingOrder) : kUnboundedBackKey;
    const uint32_t front =
        m_IsCustomRangeActive ? PackSortingKey(m_FrontSortingLayer, m_FrontSortingOrder) : kUnboundedFrontKey;
    // Only the low 32 bits, the sorting key, are replaced. The high half holds the sorting group
    // and must survive.
    m_SortingWords[0] = (m_SortingWords[0] & 0xFFFFFFFF00000000ull) | back;
    m_SortingWords[1] = (m_SortingWords[1] & 0xFFFFFFFF00000000ull) | front;
}

// A sorting word holds the key in bits 0 to 31, the group order in bits 32 to 43 and the group ID
// in bits 44 to 63. Group ID 5 with order 3 gives a high half of 0x5003.
uint32_t SpriteMask::GetSortingGroupID(int32_t entry) const
{
    return uint32_t(m_SortingWords[EntryOf(entry)] >> 44);
}

void SpriteMask::SetSortingGroupID(uint32_t id, int32_t entry)
{
    uint64_t& word = m_SortingWords[EntryOf(entry)];
    // The mask keeps the low 44 bits, that is the key and the group order. An ID wider than 20
    // bits loses its upper bits.
    word = (word & 0x00000FFFFFFFFFFFull) | (uint64_t(id & 0xFFFFFu) << 44);
}

uint32_t SpriteMask::GetSortingGroupOrder(int32_t entry) const
{
    return uint32_t(m_SortingWords[EntryOf(entry)] >> 32) & 0xFFFu;
}

void SpriteMask::SetSortingGroupOrder(uint32_t order, int32_t entry)
{
    uint64_t& word = m_SortingWords[EntryOf(entry)];
    // Just 12 bits are stored, so orders run from 0 to 4095 and 4096 would become 0.
    word = (word & ~(uint64_t(0xFFFu) << 32)) | (uint64_t(order & 0xFFFu) << 32);
}

uint64_t SpriteMask::GetSortingData(int32_t entry) const
{
    return m_SortingWords[EntryOf(entry)];
}

// Replaces the whole word, the sorting key included; the key is rebuilt from the range at the next
// UpdateSortingOrderAndGroup.
void SpriteMask::SetSortingData(uint64_t data, int32_t entry)
{
    m_SortingWords[EntryOf(entry)] = data;
}

// ---- Render nodes

bool SpriteMask::FillNode(RenderNode& node, PageAllocatorBlock& allocator, float lodFade, int32_t entry)
{
    Sprite* sprite = GetUserSprite();
    if (sprite == nullptr)
        return false;
    SpriteRenderData& data = sprite->GetRenderData();
    // This takes a reference. Each failure below gives it back, and on success it belongs to the
    // node until ReleaseSpriteMaskNodeData.
    SharedMeshData* geometry = data.AcquireSharedData();
    if (geometry == nullptr)
        return false;
    if (!FlattenCommonNodeData(node, allocator, lodFade, false))
    {
        geometry->Release();
        return false;
    }
    void* memory = allocator.Allocate(sizeof(SpriteMaskNodeData));
    if (memory == nullptr)
    {
        geometry->Release();
        // The common data has been filled in by now, so the references it took must be released
        // along with the geometry.
        ReleaseRenderNodeReferences(node);
        return false;
    }
    MeshBuffers* buffers = data.GetGPUBuffers();
    // The node holds its own reference, which keeps the buffers alive until it is drawn. Missing
    // buffers do not fail the fill; DrawSpriteMaskNode skips such a node.
    if (buffers != nullptr)
        buffers->AddRef();
    node.perTypeData = new (memory) SpriteMaskNodeData{buffers, geometry, entry == kBackNode};
    // Only the node's copy of the bounds is replaced; the renderer keeps the box that
    // ResolveSprite gave it.
    if (m_SpriteSortPoint == 1)
    {
        AABB box;
        sprite->CalculateBounds(false, false, true, box.m_Center, box.m_Extent);
        node.transformInfo.localAABB = box;
        node.transformInfo.worldAABB = TransformAABB(box, node.transformInfo.worldMatrix);
    }
    const uint64_t word = m_SortingWords[EntryOf(entry)];
    // The word is split in two: the low half is the sorting key, the high half the group ID and
    // order.
    node.rendererData.sortingKey = uint32_t(word);
    node.rendererData.sortingGroupWord = uint32_t(word >> 32);
    node.draw = &DrawSpriteMaskNode;
    node.cleanup = &ReleaseSpriteMaskNodeData;
    node.secondDraw = nullptr;
    node.batchDraw = nullptr;
    node.batchFlags = 0;
    node.batchParameter = 0;
    return true;
}

uint32_t SpriteMask::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    // FillNode takes the linked sprite and its render data as they are, so both are brought up to
    // date first.
    Sprite* sprite = ResolveSprite(true);
    if (sprite == nullptr || !sprite->PrepareRenderData(true))
        return kRenderNodeNone;
    return FillNode(queue.GetNode(info.nodeIndex), *info.allocator, info.lodFade, kFrontNode) ? info.nodeIndex
                                                                                               : kRenderNodeNone;
}

// Walks the run of consecutive masks and leaves context.position at the first node of another type
// or at the end. Masks whose sprite ID is unset are dropped here; the check needs just the ID, not
// the sprite object.
void PrepareSpriteMaskNodesJob(RenderNodeQueuePrepareContext& context)
{
    // Making a sprite's data current may upload buffers: every mask goes to the main thread.
    for (; context.position < context.end && context.GetRendererType(context.position) == kRendererSpriteMask;
         ++context.position)
    {
        const SceneNode& sceneNode = context.GetSceneNode(context.position);
        if (sceneNode.renderer == nullptr || sceneNode.IsPendingRemoval())
            continue;
        const SpriteMask& mask = *static_cast<SpriteMask*>(static_cast<Renderer*>(sceneNode.renderer));
        if (mask.GetSpriteID() != kInstanceIDNone)
            context.AppendPendingRenderer();
    }
}

// Fills two neighbouring nodes for each mask, the back at nodeIndex and the front right after it.
// A mask yields both nodes or none.
void PrepareSpriteMaskNodesMainThread(RenderNodeQueuePrepareContext& context)
{
    RenderNodeQueue& queue = *context.batch->queue;
    for (; context.position < context.end && context.GetRendererType(context.position) == kRendererSpriteMask;
         ++context.position)
    {
        const SceneNode& sceneNode = context.GetSceneNode(context.position);
        if (sceneNode.renderer == nullptr || sceneNode.IsPendingRemoval())
            continue;
        SpriteMask& mask = *static_cast<SpriteMask*>(static_cast<Renderer*>(sceneNode.renderer));
        Sprite* sprite = mask.ResolveSprite(true);
        if (sprite == nullptr || !sprite->PrepareRenderData(true))
            continue;
        const float lodFade = context.GetLODFade(sceneNode);
        if (!mask.FillNode(context.nodes[context.nodeIndex], context.allocator, lodFade, SpriteMask::kBackNode))
            continue;
        // The visible list counted the mask once: its second node needs one more slot.
        queue.GrowForMainThreadFill(context);
        if (!mask.FillNode(context.nodes[context.nodeIndex + 1], context.allocator, lodFade, SpriteMask::kFrontNode))
        {
            // A back node without its front would leave the stencil raised for the rest of the frame.
            ReleaseSpriteMaskNodeData(queue, uint32_t(context.nodeIndex));
            ReleaseRenderNodeReferences(context.nodes[context.nodeIndex]);
            continue;
        }
        // The index moves only once both nodes are complete, so a mask that failed leaves its
        // slots to the next one.
        context.nodeIndex += 2;
    }
}

// Draws the sprite's geometry with the stencil state of the node's side: the back node increments,
// the front node decrements. Nothing is drawn when the node has no data or buffers, or when no
// draw buffers can be had for the requested channels.
void DrawSpriteMaskNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, uint32_t subMeshIndex)
{
    const RenderNode& node = queue.GetNode(nodeIndex);
    const SpriteMaskNodeData* data = static_cast<const SpriteMaskNodeData*>(node.perTypeData);
    if (data == nullptr || data->geometry == nullptr || data->buffers == nullptr)
        return;
    MeshDrawBuffers draw;
    MeshDrawRange range;
    if (!GetSpriteMeshDrawBuffers(*data->geometry, *data->buffers, channels, draw, range, false))
        return;
    GfxDevice& device = GetGfxDevice();
    DrawUtil::ApplyRenderNodeCustomProperties(device, node, subMeshIndex);
    device.SetStencilState(SpriteMask::GetStencilState(data->increment), 0);
    const DrawRange drawRange = {uint32_t(range.topology), range.firstByte,   range.indexCount, range.baseVertex,
                                 range.firstVertex,        range.vertexCount, 0};
    device.DrawBuffers(draw.indexBuffer, data->geometry->GetIndexSize(), draw.streams, draw.strides,
                       int32_t(draw.streamCount), &drawRange, 1, draw.declaration);
}

// Gives back the references that FillNode stored in the node. The block itself came from the page
// allocator and is not freed here. Clearing perTypeData makes a second call do nothing, so the
// references cannot be released twice.
void ReleaseSpriteMaskNodeData(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    SpriteMaskNodeData* data = static_cast<SpriteMaskNodeData*>(node.perTypeData);
    if (data == nullptr)
        return;
    if (data->geometry != nullptr)
        data->geometry->Release();
    if (data->buffers != nullptr)
        data->buffers->Release();
    node.perTypeData = nullptr;
}

// ---- Transform and class state

void SpriteMask::UpdateTransformData(const Matrix4x4f& world, uint8_t transformType, int32_t frame, uint64_t,
                                     uint64_t)
{
    // Stores the matrices and moves the local box into world space; the local box must therefore
    // be set before the transform update that uses it.
    StoreRendererMatrices(m_TransformInfo, m_LastUpdateFrame, world, transformType, frame);
    m_TransformInfo.worldAABB = TransformAABB(m_TransformInfo.localAABB, world);
}

// Null before CreateStencilStates has run and again after the device has been cleaned up.
const DeviceStencilState* SpriteMask::GetStencilState(bool increment)
{
    return increment ? s_IncrementState : s_DecrementState;
}

InstanceID SpriteMask::GetSharedMaterialID()
{
    return s_MaskMaterial;
}

// Creates only what is missing, so it can be called repeatedly without replacing states that are
// in use.
void SpriteMask::CreateStencilStates()
{
    if (s_IncrementState == nullptr)
        s_IncrementState = CreateSpriteMaskStencilState(true);
    if (s_DecrementState == nullptr)
        s_DecrementState = CreateSpriteMaskStencilState(false);
}

void SpriteMask::OnGfxDeviceInitialized()
{
    // A player without graphics (batch mode) initialises its graphics with no device.
    if (GetUncheckedGfxDevice() == nullptr)
        return;
    CreateStencilStates();
    // The material outlives a device cleanup, which clears just the stencil states, so a later
    // initialization keeps the existing one.
    if (s_MaskMaterial == kInstanceIDNone)
        CreateMaskMaterial();
}

// Forgets the states of the device that is going away. If the pointers stayed set,
// CreateStencilStates would take them for valid and the next device would be given the old states.
void SpriteMask::OnGfxDeviceCleanup()
{
    s_IncrementState = nullptr;
    s_DecrementState = nullptr;
}
