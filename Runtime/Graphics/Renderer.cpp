/*
 * Keeps a renderer's settings, materials and sorting in step with its node in the renderer scene.
 * Changes of enabled state and loaded data end in UpdateSceneRegistration, which adds or removes
 * the node. Adding also registers the renderer with the update manager, the per-object count, the
 * probe anchor manager and texture streaming, and removal undoes the same set. For drawing, the
 * renderer's state is flattened into render nodes. The identity transform, the counts and the
 * hierarchy system handle are shared by the whole class and dropped in CleanupClass.
 */
#include "Runtime/Graphics/Renderer.h"

#include "Runtime/2D/Sorting/SortingGroup.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/LightProbeProxyVolume.h"
#include "Runtime/Camera/ReflectionProbeAnchorManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/RendererAnimationBindings.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Interfaces/IEnlighten.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SerializeConversions.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/LogAssert.h"

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(Renderer, 25, kTypeIsAbstract, &Renderer::InitializeClass,
                                      &Renderer::PostInitializeClass, &Renderer::CleanupClass)

MessageIdentifier kBecameVisible("OnBecameVisible", MessageIdentifier::kSendToScripts);
MessageIdentifier kBecameInvisible("OnBecameInvisible", MessageIdentifier::kSendToScripts);

namespace
{
// Flag bits the Renderer sets and clears over the BaseRenderer construction defaults: motion vectors,
// reflection probes and light probes each in mode 1.
constexpr uint32_t kRendererSetBits = (1u << 10) | (1u << 13) | (1u << 15);
constexpr uint32_t kRendererClearBits = (1u << 11) | (1u << 14) | (1u << 16) | (1u << 17);
constexpr uint16_t kHideFlagsIdentityTransform = 125;
// Slots whose sheet references live on the stack while a node is filled.
constexpr int32_t kStackSheetSlots = 249;

Transform* s_IdentityTransform = nullptr;
// Kept beside the pointer so that CleanupClass can look the object up by ID and get null if it is
// already gone, instead of touching a stale pointer.
InstanceID s_IdentityGameObject = kInstanceIDNone;
TransformHierarchyChangeSystemHandle s_ParentHierarchySystem = -1;
typedef core::hash_map<InstanceID, int32_t> RendererCountMap;
// Number of renderers in the scene for each game object ID. Several renderers can sit on one
// object, and interest in its transform has to last until the last of them leaves.
RendererCountMap* s_RendererCounts = nullptr;

RendererCountMap& RendererCounts()
{
    if (s_RendererCounts == nullptr)
        s_RendererCounts = ZORVA_NEW(RendererCountMap, kMemRenderer)();
    return *s_RendererCounts;
}

void SetParentHierarchyInterest(Transform* transform, bool on)
{
    // The handle is negative when InitializeClass found no dispatcher, and again after
    // CleanupClass; there is then no system to switch on or off.
    if (transform == nullptr || s_ParentHierarchySystem < 0)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    if (access.hierarchy != nullptr)
        TransformHierarchyChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, s_ParentHierarchySystem,
                                                              on);
}

// The renderers of a moved transform's game object are assigned to sorting groups anew. Without the
// sorting-group module nothing assigns them again, so they stay outside any group.
void OnParentHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* transform = accesses[i].hierarchy->mainThreadOnlyTransformPointers[accesses[i].index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
            continue;
        // Goes through all components, not just the first renderer, because interest is switched
        // on once for the whole object and one change has to reach each renderer on it.
        for (int c = 0; c < gameObject->GetComponentCount(); ++c)
        {
            Component& component = gameObject->GetComponentAtIndex(c);
            if (component.Is<Renderer>())
            {
                Renderer& renderer = static_cast<Renderer&>(component);
                for (int32_t entry = 0; entry < renderer.GetSortingEntryCount(); ++entry)
                    renderer.SetSortingGroupID(BaseRenderer::kNoSortingGroup, entry);
            }
        }
    }
}

// Keeps the low `bits` bits of a stored flag byte.
uint32_t StoredBits(uint8_t value, int bits)
{
    // With 2 bits a stored 5 (binary 101) becomes 1, so an out-of-range byte cannot spill into
    // neighbouring fields once it is shifted into the flag word.
    return uint32_t(value) & ((1u << bits) - 1u);
}
} // namespace

Renderer::Renderer(uint32_t type, MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), BaseRenderer(type), m_Materials(label), m_PerMaterialProperties(label)
{
    // Both masks are needed. Setting bit 10 alone would keep whatever BaseRenderer left in bit 11,
    // and the two-bit mode could come out as 3 instead of 1.
    m_RendererData.flags = (m_RendererData.flags | kRendererSetBits) & ~kRendererClearBits;
}

Renderer::~Renderer()
{
    // The base version is named on purpose: the one in this class would also request a realtime
    // albedo update for an object that is going away.
    BaseRenderer::SetCustomProperties(nullptr);
    // Each non-null entry holds one reference, taken in SetCustomPropertiesPerMaterial.
    for (ShaderPropertySheet* sheet : m_PerMaterialProperties)
        if (sheet != nullptr)
            sheet->Release();
    m_PerMaterialProperties.clear();
}

// ---- Class set-up

namespace
{
// Material slots stored under a more general reference type are read as references all the same.
bool ConvertMaterialReference(void* data, SafeBinaryRead& transfer)
{
    // Only the ID is carried over. Nothing here checks that it names a Material, and the
    // conversion reports success whatever was stored.
    InstanceID instanceID = kInstanceIDNone;
    transfer.TransferPPtr(instanceID);
    static_cast<PPtr<Material>*>(data)->SetInstanceID(instanceID);
    return true;
}
} // namespace

void Renderer::InitializeClass()
{
    RegisterMessageCallback<&Renderer::OnLayersChanged>(kLayersChanged);
    for (const char* stored :
         {"PPtr<Object>", "PPtr<EditorExtension>", "PPtr<NamedObject>", "PPtr<ProceduralMaterial>"})
        RegisterConversion(stored, "PPtr<Material>", &ConvertMaterialReference);
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
        s_ParentHierarchySystem = dispatch->RegisterSystem(
            "Renderer::kSystemParentHierarchy", TransformHierarchyChangeDispatch::kInterestedInParentHierarchy,
            &OnParentHierarchyChanged);
    RegisterRendererAnimationBindings();
}

void Renderer::PostInitializeClass()
{
    // A repeated call keeps the existing object, so pointers already handed out by
    // GetIdentityTransform stay valid.
    if (s_IdentityTransform != nullptr)
        return;
    GameObject& gameObject = CreateGameObjectWithHideFlags(
        "InternalIdentityTransform", true, kHideFlagsIdentityTransform, "Transform", static_cast<const char*>(nullptr));
    s_IdentityTransform = gameObject.GetTransformPtr();
    s_IdentityGameObject = gameObject.GetInstanceID();
    // Kept through scene unloads: renderers hold it by pointer for the life of the class.
    gameObject.SetTemporaryFlag(true);
    s_IdentityTransform->SetTemporaryFlag(true);
}

void Renderer::CleanupClass()
{
    // Cleared before the object is destroyed, so that GetRenderingTransform falls back to the
    // renderer's own transform from here on.
    s_IdentityTransform = nullptr;
    // Destroyed here unless the object registry went first.
    if (Object* identity = Object::IDToPointer(s_IdentityGameObject))
        DestroyObjectHighLevel(identity);
    s_IdentityGameObject = kInstanceIDNone;
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
        if (s_ParentHierarchySystem >= 0)
            dispatch->UnregisterSystem(s_ParentHierarchySystem);
    s_ParentHierarchySystem = -1;
    // Removing a renderer and asking for a count both test for null, so they still work after
    // this; the count is then 0.
    if (s_RendererCounts != nullptr)
        ZORVA_DELETE(s_RendererCounts, kMemRenderer);
    s_RendererCounts = nullptr;
    CleanupRendererAnimationBindings();
}

Transform* Renderer::GetIdentityTransform()
{
    return s_IdentityTransform;
}

int32_t Renderer::GetSceneRendererCount(InstanceID gameObject)
{
    if (s_RendererCounts == nullptr)
        return 0;
    auto found = s_RendererCounts->find(gameObject);
    return found != s_RendererCounts->end() ? found->second : 0;
}

int32_t Renderer::GetParentHierarchySystem()
{
    return s_ParentHierarchySystem;
}

// ---- Serialization

template <class TransferFunction> void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The modes are packed in one flag word but stored as a byte each. The bytes are filled from
    // the flags in both directions, so on a read a byte that the transfer leaves alone keeps its
    // present value.
    uint32_t& flags = m_RendererData.flags;
    transfer.TransferWithTypeString(m_Enabled, "m_Enabled", "bool", MetaHideInEditor);
    uint8_t castShadows = uint8_t((flags & kRendererShadowCastingMask) >> kRendererShadowCastingShift);
    uint8_t receiveShadows = (flags & kRendererReceiveShadows) != 0 ? 1 : 0;
    uint8_t dynamicOccludee = (flags & kRendererDynamicOccludee) != 0 ? 1 : 0;
    uint8_t motionVectors = uint8_t(GetMotionVectorGenerationMode());
    uint8_t lightProbeUsage = uint8_t(GetLightProbeUsage());
    uint8_t reflectionProbeUsage = uint8_t(GetReflectionProbeUsage());
    transfer.Transfer(castShadows, "m_CastShadows");
    transfer.Transfer(receiveShadows, "m_ReceiveShadows", MetaBooleanByte);
    transfer.Transfer(dynamicOccludee, "m_DynamicOccludee", MetaBooleanByte);
    transfer.Transfer(motionVectors, "m_MotionVectors");
    transfer.Transfer(lightProbeUsage, "m_LightProbeUsage");
    transfer.Transfer(reflectionProbeUsage, "m_ReflectionProbeUsage");
    transfer.Align();
    // Only a read writes the flag word back. The mask clears just the six fields transferred
    // above, so other flags, such as the visible state, survive a load into a live renderer.
    if (transfer.IsReading())
    {
        flags &= ~(kRendererShadowCastingMask | kRendererReceiveShadows | kRendererDynamicOccludee |
                   kRendererMotionVectorMask | kRendererLightProbeUsageMask | kRendererReflectionProbeUsageMask);
        flags |= StoredBits(castShadows, 2) << kRendererShadowCastingShift;
        // This literal shift has to match kRendererReceiveShadows, and 18 on the next line
        // kRendererDynamicOccludee, because the masks are what the values are read from above.
        // Otherwise a setting would not survive a save and load.
        flags |= StoredBits(receiveShadows, 1) << 8;
        flags |= StoredBits(dynamicOccludee, 1) << 18;
        flags |= StoredBits(motionVectors, 2) << kRendererMotionVectorShift;
        flags |= StoredBits(lightProbeUsage, 3) << kRendererLightProbeUsageShift;
        flags |= StoredBits(reflectionProbeUsage, 2) << kRendererReflectionProbeUsageShift;
    }
    transfer.Transfer(m_RendererData.renderingLayerMask, "m_RenderingLayerMask");
    transfer.Transfer(m_RendererData.rendererPriority, "m_RendererPriority");
    transfer.Transfer(m_RendererData.lightmapIndex, "m_LightmapIndex", MetaReferenceMember | MetaHideInEditor);
    transfer.Transfer(m_RendererData.dynamicLightmapIndex, "m_LightmapIndexDynamic",
                      MetaReferenceMember | MetaHideInEditor);
    transfer.Transfer(m_RendererData.lightmapST, "m_LightmapTilingOffset", MetaReferenceMember | MetaHideInEditor);
    transfer.Transfer(m_RendererData.dynamicLightmapST, "m_LightmapTilingOffsetDynamic",
                      MetaReferenceMember | MetaHideInEditor);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Align();
    transfer.Transfer(m_RendererData.staticBatchInfo, "m_StaticBatchInfo", MetaHideInEditor);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", MetaHideInEditor);
    // Has to stay ahead of the transfer of m_ProbeAnchor, which overwrites the ID under which
    // AwakeFromLoad must release the old reference.
    if (transfer.IsReading())
        m_PreviousProbeAnchor = m_ProbeAnchor;
    transfer.Transfer(m_ProbeAnchor, "m_ProbeAnchor");
    transfer.Transfer(m_LightProbeVolumeOverride, "m_LightProbeVolumeOverride");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", MetaReferenceMember | MetaHideInEditor);
    transfer.Transfer(m_SortingLayer, "m_SortingLayer", MetaHideInEditor);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", MetaHideInEditor);
    transfer.Align();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Renderer)

// ---- Object operations

void Renderer::MainThreadCleanup()
{
    // AddRenderer gave the group a pointer to this renderer, so the group has to drop it before
    // the renderer goes.
    if (m_LODGroup != nullptr)
        m_LODGroup->RemoveRenderer(this);
    SetLODGroup(nullptr, 0);
}

void Renderer::PrepareDestroy()
{
    Super::PrepareDestroy();
    MainThreadCleanup();
    RemoveFromScene();
}

void Renderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The reference was taken under the anchor the renderer had before the load. It moves before the scene
    // state is applied, so that a load that also takes the renderer out of the scene drops the reference it
    // really holds.
    if (IsInScene() && m_PreviousProbeAnchor != m_ProbeAnchor)
    {
        // With anchor A before the load and B after it, A is put back just long enough to be
        // released, then B is restored and referenced. The swap is needed because both helpers act
        // on m_ProbeAnchor. A renderer outside the scene holds no reference and takes its first
        // one in AddToScene.
        const InstanceID loaded = m_ProbeAnchor.GetInstanceID();
        m_ProbeAnchor = m_PreviousProbeAnchor;
        RemoveProbeAnchorReference();
        m_ProbeAnchor.SetInstanceID(loaded);
        AddProbeAnchorReference();
    }
    m_PreviousProbeAnchor = m_ProbeAnchor;
    ApplySceneState();
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    StaticBatchInfo& batch = m_RendererData.staticBatchInfo;
    // A loaded batch of 5 submeshes with only 3 material slots is cut to 3. The minimum is taken
    // in size_t, before narrowing, so a long material list cannot wrap to a small number.
    batch.subMeshCount = uint16_t(std::min<size_t>(batch.subMeshCount, m_Materials.size()));
}

void Renderer::Reset()
{
    Super::Reset();
    // Goes through SetMaterialCount so that the per-material sheets and the static batch count
    // shrink together with the list.
    SetMaterialCount(1);
    m_SortingLayerID = 0;
    m_SortingOrder = 0;
    m_SortingLayer = 0;
}

void Renderer::Deactivate(int operation)
{
    (void)operation;
    RemoveFromScene();
}

void Renderer::SupportedMessagesDidChange(uint32_t mask)
{
    (void)mask;
    // Without a node there is nothing to update; AddToScene evaluates the same condition when it
    // makes one.
    if (!IsInScene())
        return;
    RendererScene& scene = GetRendererScene();
    SceneNode& node = scene.GetNode(m_SceneHandle);
    const bool wants = WantsWillRenderObject();
    node.flags = wants ? node.flags | kSceneNodeHasWillRenderObject : node.flags & ~kSceneNodeHasWillRenderObject;
    if (wants)
        scene.NoteWillRenderObjectMark();
}

void Renderer::SetEnabled(bool enabled)
{
    // An unchanged value skips the registration work. This flag and m_SystemEnabled must both be
    // set for the renderer to be in the scene, so switching one on can still leave it out.
    if (uint8_t(enabled) == m_Enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    UpdateSceneRegistration();
}

void Renderer::SetSystemEnabled(bool enabled)
{
    if (uint8_t(enabled) == m_SystemEnabled)
        return;
    m_SystemEnabled = enabled ? 1 : 0;
    UpdateSceneRegistration();
}

int32_t Renderer::GetLayer() const
{
    return m_GameObject != nullptr ? int32_t(m_GameObject->GetLayer()) : 0;
}

// ---- Scene registration

bool Renderer::WantsWillRenderObject() const
{
    if (m_GameObject == nullptr || (kOnWillRenderObject.options & MessageIdentifier::kUseNotificationMask) == 0)
        return false;
    // The message ID is used as a bit position in a 32-bit mask. The range is tested first because
    // shifting by a negative amount, or by 32 or more, is undefined.
    const int32_t id = kOnWillRenderObject.messageID;
    return id >= 0 && id < 32 && (m_GameObject->GetSupportedMessages() & (1u << id)) != 0;
}

void Renderer::UpdateSceneRegistration()
{
    // Compares the wanted state with the present one and acts only on a difference, so it can be
    // called after any change. The renderer belongs in the scene when both enable flags are set
    // and its game object exists and is active.
    if (m_Enabled != 0 && m_SystemEnabled != 0 && m_GameObject != nullptr)
    {
        const bool active = m_GameObject->IsActive();
        if (active && !IsInScene())
            AddToScene();
        else if (!active && IsInScene())
            RemoveFromRendererScene();
    }
    else if (IsInScene())
        RemoveFromRendererScene();
}

// Expects a game object, which UpdateSceneRegistration has checked. If the scene gives no handle,
// none of the other registrations is made, so there is nothing to undo.
void Renderer::AddToScene()
{
    RendererScene& scene = GetRendererScene();
    m_SceneHandle = scene.AddRenderer(*this);
    if (m_SceneHandle == kInvalidSceneHandle)
        return;
    SceneNode& node = scene.GetNode(m_SceneHandle);
    // These fields are combined with OR below, so bits already in the node would mix with the new
    // values. The node's other flags are kept.
    node.flags &= ~(kSceneNodeHasWillRenderObject | kSceneNodeShadowCastingMask | kSceneNodeLODGroupMask);
    if (WantsWillRenderObject())
    {
        node.flags |= kSceneNodeHasWillRenderObject;
        scene.NoteWillRenderObjectMark();
    }
    node.flags |= GetShadowCastingMode() << kSceneNodeShadowCastingShift;
    node.dynamicOccludee = GetDynamicOccludee() ? 1 : 0;
    int32_t lodIndex;
    uint8_t lodMask;
    GetLODInfo(lodIndex, lodMask);
    // GetLODInfo gives -1 without a group. Cast to unsigned and masked, that would set all LOD
    // group bits, so it is stored as 0.
    node.flags |= uint32_t(lodIndex < 0 ? 0 : lodIndex) & kSceneNodeLODGroupMask;
    node.lodMask = lodMask;
    node.lodDataIndex = 0;
    m_LastUpdateFrame = -1;
    Transform* transform = m_GameObject->GetTransformPtr();
    if (RendererUpdateManager* manager = GetRendererUpdateManagerPtr(); manager != nullptr && transform != nullptr)
        manager->AddRenderer(*this, transform->GetTransformAccess());
    int32_t& count = RendererCounts()[m_GameObject->GetInstanceID()];
    // Only the first renderer on the object switches interest on. With two renderers the count
    // runs 1, 2 while adding and 1, 0 while removing, and the dispatch is touched only at the
    // first 1 and at the 0.
    if (++count == 1)
        SetParentHierarchyInterest(transform, true);
    AddProbeAnchorReference();
    if (TextureStreamingManager* streaming = GetTextureStreamingManagerPtr())
        streaming->AddRenderer(*this);
}

void Renderer::RemoveFromRendererScene()
{
    Transform* transform = m_GameObject != nullptr ? m_GameObject->GetTransformPtr() : nullptr;
    if (RendererUpdateManager* manager = GetRendererUpdateManagerPtr(); manager != nullptr && transform != nullptr)
        manager->RemoveRenderer(*this, transform->GetTransformAccess());
    // Read while the node still exists. The notice itself waits until the handle is invalid, so
    // that handlers find the renderer already out of the scene.
    const bool wasVisible = IsVisible();
    GetRendererScene().RemoveRenderer(m_SceneHandle);
    m_SceneHandle = kInvalidSceneHandle;
    if (TextureStreamingManager* streaming = GetTextureStreamingManagerPtr())
        streaming->RemoveRenderer(*this);
    if (wasVisible)
        BecameInvisible();
    if (m_GameObject != nullptr && s_RendererCounts != nullptr)
    {
        auto found = s_RendererCounts->find(m_GameObject->GetInstanceID());
        // Dropping the entry at zero keeps the map free of objects with no renderer in the scene,
        // and the next addition counts from 1 and switches interest on again.
        if (found != s_RendererCounts->end() && --found->second <= 0)
        {
            SetParentHierarchyInterest(transform, false);
            s_RendererCounts->erase(found);
        }
    }
    RemoveProbeAnchorReference();
}

void Renderer::RemoveFromScene()
{
    // A renderer without a node may still be waiting to be added. That request has to be withdrawn
    // too, or the scene could later take in a renderer that is being deactivated or destroyed.
    if (IsInScene())
        RemoveFromRendererScene();
    else
        GetRendererScene().RemovePendingAddition(*this);
}

void Renderer::ApplySceneState()
{
    // Registration comes first because it decides whether there is a node to write to. The shadow
    // and occludee values are then copied again, since a renderer that was already in the scene
    // does not pass through AddToScene, yet a load may have changed its flags.
    UpdateSceneRegistration();
    UpdateSortingOrderAndGroup();
    if (!IsInScene())
        return;
    SceneNode& node = GetRendererScene().GetNode(m_SceneHandle);
    node.flags = (node.flags & ~kSceneNodeShadowCastingMask) | (GetShadowCastingMode() << kSceneNodeShadowCastingShift);
    node.dynamicOccludee = GetDynamicOccludee() ? 1 : 0;
}

void Renderer::OnLayersChanged()
{
    // The node holds its own copy of the layer, so a change on the game object has to be pushed to
    // it.
    if (IsInScene())
        GetRendererScene().GetNode(m_SceneHandle).layer = uint32_t(GetLayer());
}

void Renderer::BecameVisible()
{
    // The flag changes before any callback runs, so handlers that read it see the new state. The
    // event goes out ahead of the message here; BecameInvisible mirrors this, with the message
    // first and the event last.
    m_RendererData.flags |= kRendererVisible;
    Object::InvokeEvent(this, 0);
    if (m_GameObject != nullptr)
    {
        MessageData data;
        m_GameObject->SendMessage(kBecameVisible, data);
    }
}

void Renderer::BecameInvisible()
{
    m_RendererData.flags &= ~kRendererVisible;
    if (m_GameObject != nullptr)
    {
        MessageData data;
        m_GameObject->SendMessage(kBecameInvisible, data);
    }
    Object::InvokeEvent(this, 1);
}

void Renderer::AddProbeAnchorReference()
{
    // References are taken and given back by ID, so m_ProbeAnchor must not change between an add
    // and its remove. Code that changes the anchor while in the scene has to remove, assign and
    // add, in that order.
    GetReflectionProbeAnchorManager().AddReference(m_ProbeAnchor.GetInstanceID());
}

void Renderer::RemoveProbeAnchorReference()
{
    GetReflectionProbeAnchorManager().RemoveReference(m_ProbeAnchor.GetInstanceID());
}

// ---- Render nodes

void Renderer::SetLODGroup(LODGroup* group)
{
    // The group a renderer names keeps it in its registered list: the group clears the name when it goes.
    if (m_LODGroup != group)
    {
        if (m_LODGroup != nullptr)
            m_LODGroup->RemoveRenderer(this);
        if (group != nullptr)
            group->AddRenderer(this);
    }
    // The mask is looked up on each call, even when the group is the same, so calling again with
    // the current group picks up a mask that has changed.
    SetLODGroup(group, group != nullptr ? group->GetRendererLODMask(GetInstanceID()) : 0);
}

void Renderer::GetLODInfo(int32_t& index, uint8_t& mask) const
{
    if (m_LODGroup == nullptr)
    {
        index = -1;
        mask = 0;
        return;
    }
    index = int32_t(m_LODGroup->GetLODGroupIndex());
    mask = GetLODMask();
}

// Fills one queue node step by step: basic data, property sheets, probes, then materials. The
// result is the node's index, or kRenderNodeNone if the sheets or the materials could not be
// flattened.
uint32_t Renderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    RenderNode& node = queue.GetNode(info.nodeIndex);
    const uint8_t lodMask = GetLODMask();
    FlattenBasicData(*this, node, info.lodFade);
    bool flattened;
    // A non-empty per-material list takes precedence. Otherwise the shared sheet, which may be
    // null, is passed as a list of one.
    if (!m_PerMaterialProperties.empty())
        flattened = FlattenCustomPropertiesPerMaterial(*info.allocator, node);
    else
    {
        ShaderPropertySheet* sheet = m_CustomProperties;
        flattened = FlattenCustomProperties(&sheet, 1, *info.allocator, node);
    }
    if (!flattened)
        return kRenderNodeNone;
    node.lodMask = lodMask;
    node.instanceID = GetInstanceID();
    const int32_t proxyVolume = GetLightProbeProxyVolumeManager().GetRendererVolumeIndex(*this);
    FlattenProbeData(m_ProbeAnchor.GetInstanceID(), m_LightProbeHint, proxyVolume, info.lighting, node);
    // By now the node can hold references from the steps above, so a failure has to release them
    // before the node is given up.
    if (!FlattenSharedMaterialData(*this, *info.allocator, node))
    {
        ReleaseRenderNodeReferences(node);
        return kRenderNodeNone;
    }
    // A derived class that builds on this method has to set its data and draw functions after the
    // call, because they are nulled here.
    node.perTypeData = nullptr;
    node.draw = nullptr;
    node.secondDraw = nullptr;
    node.batchDraw = nullptr;
    node.cleanup = nullptr;
    return info.nodeIndex;
}

// Does the same flattening for a node supplied by the caller. Probe data is cleared instead of
// looked up, inJob selects the material routine meant for jobs, and the per-type data and draw
// functions are left for the caller.
bool Renderer::FlattenCommonNodeData(RenderNode& node, PageAllocatorBlock& allocator, float lodFade, bool inJob)
{
    FlattenBasicData(*this, node, lodFade);
    ShaderPropertySheet* sheet = GetCustomProperties();
    const bool properties = GetPerMaterialPropertyCount() != 0 ? FlattenCustomPropertiesPerMaterial(allocator, node)
                                                               : FlattenCustomProperties(&sheet, 1, allocator, node);
    if (!properties)
        return false;
    node.lodMask = GetLODMask();
    node.instanceID = GetInstanceID();
    ClearRenderNodeProbeData(node);
    const bool materials = inJob ? FlattenSharedMaterialDataInJob(*this, allocator, node)
                                 : FlattenSharedMaterialData(*this, allocator, node);
    if (!materials)
    {
        ReleaseRenderNodeReferences(node);
        return false;
    }
    return true;
}

bool Renderer::FlattenCustomPropertiesPerMaterial(PageAllocatorBlock& allocator, RenderNode& node) const
{
    const int32_t count = GetMaterialCount();
    ShaderPropertySheet* stackEntries[kStackSheetSlots];
    ShaderPropertySheet** entries = nullptr;
    // With no slots the array stays null, up to 249 slots use the stack, and from 250 on a
    // temporary heap block is allocated. Only that block is freed at the end.
    if (count > kStackSheetSlots)
        // (undesirable) more slots than the stack holds.
        entries = static_cast<ShaderPropertySheet**>(
            ZORVA_MALLOC(kMemTempAlloc, sizeof(ShaderPropertySheet*) * size_t(count)));
    else if (count > 0)
        entries = stackEntries;
    for (int32_t i = 0; i < count; ++i)
    {
        // The fallback works slot by slot: with own sheets A and null and a shared sheet S, the
        // node gets A and S.
        ShaderPropertySheet* own = GetCustomPropertiesOfMaterial(i);
        entries[i] = own != nullptr ? own : m_CustomProperties;
    }
    const bool result = FlattenCustomProperties(entries, count, allocator, node);
    if (entries != nullptr && entries != stackEntries)
        ZORVA_FREE(kMemTempAlloc, entries);
    return result;
}

// ---- Materials

void Renderer::SetMaterialCount(int32_t count)
{
    // A negative count is treated as 0.
    count = std::max(count, 0);
    if (m_Materials.size() == size_t(count))
        return;
    m_Materials.resize_initialized(size_t(count));
    // The per-material list is either empty or as long as the material list. Shrinking from 3 to 1
    // releases sheets 1 and 2 first, because the entries are plain pointers that give nothing back
    // when the list is cut. Growing adds null slots, which use the shared sheet.
    if (!m_PerMaterialProperties.empty() && m_PerMaterialProperties.size() != size_t(count))
    {
        for (size_t i = size_t(count); i < m_PerMaterialProperties.size(); ++i)
        {
            if (m_PerMaterialProperties[i] != nullptr)
                m_PerMaterialProperties[i]->Release();
            m_PerMaterialProperties[i] = nullptr;
        }
        m_PerMaterialProperties.resize_initialized(size_t(count), nullptr);
    }
    StaticBatchInfo& batch = m_RendererData.staticBatchInfo;
    // The batch must not span more submeshes than there are slots. Growing the list again does not
    // bring back a count that was cut here.
    batch.subMeshCount = uint16_t(std::min<int32_t>(batch.subMeshCount, count));
    if (IsInScene())
        SetTransformDirty();
}

void Renderer::SetMaterial(InstanceID material, int32_t index)
{
    // The index must already lie inside the list; GetMaterialInstance grows the list before it
    // calls this.
    PPtr<Material>& slot = m_Materials[size_t(index)];
    if (slot.GetInstanceID() == material)
        return;
    slot.SetInstanceID(material);
    RequestRealtimeGIAlbedoUpdate();
}

void Renderer::RequestRealtimeGIAlbedoUpdate()
{
    // The albedo only matters to realtime lighting when the renderer has a dynamic lightmap.
    if (m_RendererData.dynamicLightmapIndex == kNoLightmap)
        return;
    if (IEnlighten* enlighten = GetIEnlighten())
        enlighten->RequestAlbedoUpdate(GetInstanceID());
}

Material* Renderer::GetMaterialInstance(int32_t index, bool quiet)
{
    if (index < 0)
        return nullptr;
    // An index past the end starts from the default material. With 1 slot and index 3, a new
    // instance of the default grows the list to 4 and goes into slot 3. A negative index gives
    // null and changes nothing.
    Material* source =
        size_t(index) < m_Materials.size() ? m_Materials[size_t(index)].Dereference() : Material::GetDefaultMaterial();
    Material* instance = Material::GetInstantiatedMaterial(source, *this, quiet);
    // Null or the source itself means no new instance was made, so the slot list is left as it is.
    if (instance == nullptr || instance == source)
        return instance;
    if (size_t(index) >= m_Materials.size())
        SetMaterialCount(index + 1);
    SetMaterial(instance->GetInstanceID(), index);
    return instance;
}

void Renderer::SetCustomPropertiesPerMaterial(ShaderPropertySheet* const* sheets, int32_t count)
{
    // New references are taken before the old ones are released. A sheet found in both lists and
    // held only here would otherwise reach zero and be gone before it is stored again.
    for (int32_t i = 0; i < count; ++i)
        if (sheets[i] != nullptr)
            sheets[i]->AddRef();
    for (ShaderPropertySheet* sheet : m_PerMaterialProperties)
        if (sheet != nullptr)
            sheet->Release();
    m_PerMaterialProperties.clear();
    if (count <= 0)
        return;
    // Held at the length of the material list once not empty.
    m_PerMaterialProperties.resize_initialized(std::max<size_t>(size_t(count), m_Materials.size()), nullptr);
    for (int32_t i = 0; i < count; ++i)
        m_PerMaterialProperties[size_t(i)] = sheets[i];
    // Sheets beyond the last material give back the reference just taken. With 2 materials and 3
    // sheets, the list is first 3 long, entry 2 is released and the resize cuts it to 2. With 1
    // sheet it is 2 long from the start and entry 1 stays null.
    for (size_t i = m_Materials.size(); i < m_PerMaterialProperties.size(); ++i)
        if (m_PerMaterialProperties[i] != nullptr)
        {
            m_PerMaterialProperties[i]->Release();
            m_PerMaterialProperties[i] = nullptr;
        }
    m_PerMaterialProperties.resize_initialized(m_Materials.size(), nullptr);
}

ShaderPropertySheet* Renderer::GetCustomPropertiesOfMaterial(int32_t index) const
{
    // Null stands for an empty list, an empty slot and an index out of range alike; flattening
    // then uses the shared sheet.
    return index >= 0 && size_t(index) < m_PerMaterialProperties.size() ? m_PerMaterialProperties[size_t(index)]
                                                                        : nullptr;
}

// ---- Custom properties

ShaderPropertySheet* Renderer::GetWritableCustomProperties()
{
    return GetWritablePropertySheet(m_CustomProperties, kMemShader);
}

void Renderer::SetCustomProperties(ShaderPropertySheet* sheet)
{
    if (sheet == nullptr)
    {
        ClearCustomProperties();
        return;
    }
    // Equality is judged by hash, and a match leaves both the sheet and the realtime lighting
    // alone. Otherwise the contents are copied into the renderer's own sheet, so the caller's
    // sheet is not shared.
    const uint32_t hash = sheet->ComputeHash();
    if (m_CustomProperties != nullptr && m_CustomProperties->GetHash() == hash)
        return;
    *GetWritableCustomProperties() = *sheet;
    RequestRealtimeGIAlbedoUpdate();
}

void Renderer::ClearCustomProperties()
{
    if (m_CustomProperties == nullptr)
        return;
    // Has to name the base version: SetCustomProperties of this class sends null straight back
    // here, and with the sheet still set the two would call each other without end.
    BaseRenderer::SetCustomProperties(nullptr);
    RequestRealtimeGIAlbedoUpdate();
}

// ---- Sorting

uint32_t Renderer::PackSortingKey(int16_t layer, int16_t order)
{
    // Makes signed values compare correctly as one unsigned number, with the layer in the high
    // half and the order in the low half. Flipping the top bit and adding 0x8000 move negatives
    // below zero: layer 0, order 0 gives 0x80008000, order -1 gives 0x80007FFF, and layer -1,
    // order 0 gives 0x7FFF8000.
    return ((uint32_t(uint16_t(layer)) << 16) ^ 0x80000000u) | uint32_t(uint16_t(uint16_t(order) + 0x8000u));
}

void Renderer::UpdateSortingOrderAndGroup()
{
    // The key is derived from layer and order, so a change to either has to end here or the
    // renderer would go on sorting by the old key.
    m_RendererData.sortingKey = PackSortingKey(m_SortingLayer, m_SortingOrder);
    SortingGroup::UpdateRendererSortingGroup(*this);
}

bool Renderer::SortingLayerValueFromID(int32_t id, InstanceID context, int16_t& value)
{
    TagManager* tags = GetTagManagerPtr();
    // ID 0 is accepted even without a tag manager and then gives value 0. Any other ID needs a
    // manager that knows it; if not, an error is logged and the output value is left untouched.
    const bool known = id == 0 || (tags != nullptr && tags->IsSortingLayerUniqueIDValid(uint32_t(id)));
    if (!known)
    {
        ErrorStringObject("Invalid layer id. Please use the unique id of the layer (which is not the same as its index "
                          "in the list).",
                          context);
        return false;
    }
    value = int16_t(tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(uint32_t(id)) : 0);
    return true;
}

void Renderer::SetSortingLayerID(int32_t id)
{
    // m_SortingLayer is passed as the output, so an invalid ID keeps the current layer and skips
    // the update.
    if (SortingLayerValueFromID(id, GetInstanceID(), m_SortingLayer))
        UpdateSortingOrderAndGroup();
}

int32_t Renderer::GetSortingLayerID() const
{
    // The ID is looked up from the current layer value; without a tag manager it is 0.
    const TagManager* tags = GetTagManagerPtr();
    return tags != nullptr ? int32_t(tags->GetSortingLayerUniqueIDFromValue(m_SortingLayer)) : 0;
}

core::string Renderer::GetSortingLayerName() const
{
    const TagManager* tags = GetTagManagerPtr();
    return tags != nullptr ? tags->GetSortingLayerName(m_SortingLayer) : core::string("<unknown layer>");
}

void Renderer::SetSortingLayerName(const core::string& name)
{
    const TagManager* tags = GetTagManagerPtr();
    // Goes by way of the ID, so a name passes the same validity check. Without a tag manager this
    // selects ID 0.
    SetSortingLayerID(tags != nullptr ? int32_t(tags->GetSortingLayerIDFromName(name)) : 0);
}

void Renderer::SetSortingOrder(int16_t order)
{
    if (order == m_SortingOrder)
        return;
    m_SortingOrder = order;
    UpdateSortingOrderAndGroup();
}

// ---- Other settings

void Renderer::SetShadowCastingMode(uint32_t mode)
{
    // The mode is held twice, in the renderer's flags and in the scene node, and both copies have
    // to change together. Only the low two bits are kept, so 5 is stored as 1.
    m_RendererData.flags =
        (m_RendererData.flags & ~kRendererShadowCastingMask) | ((mode & 3u) << kRendererShadowCastingShift);
    if (IsInScene())
    {
        SceneNode& node = GetRendererScene().GetNode(m_SceneHandle);
        node.flags = (node.flags & ~kSceneNodeShadowCastingMask) | ((mode & 3u) << kSceneNodeShadowCastingShift);
    }
}

void Renderer::SetReceiveShadows(bool receive)
{
    m_RendererData.flags =
        receive ? m_RendererData.flags | kRendererReceiveShadows : m_RendererData.flags & ~kRendererReceiveShadows;
}

void Renderer::SetMotionVectorGenerationMode(uint32_t mode)
{
    m_RendererData.flags =
        (m_RendererData.flags & ~kRendererMotionVectorMask) | ((mode & 3u) << kRendererMotionVectorShift);
}

void Renderer::SetLightProbeUsage(uint32_t usage)
{
    // Light probe usage takes three bits, so 9 is kept as 1; the motion vector and reflection
    // probe modes take two.
    m_RendererData.flags =
        (m_RendererData.flags & ~kRendererLightProbeUsageMask) | ((usage & 7u) << kRendererLightProbeUsageShift);
}

void Renderer::SetReflectionProbeUsage(uint32_t usage)
{
    m_RendererData.flags = (m_RendererData.flags & ~kRendererReflectionProbeUsageMask) |
                           ((usage & 3u) << kRendererReflectionProbeUsageShift);
}

void Renderer::SetProbeAnchor(InstanceID anchor)
{
    // In the scene, the reference to the old anchor is given back before the ID is replaced.
    // Outside it no reference is held, so only the ID changes.
    if (IsInScene())
    {
        RemoveProbeAnchorReference();
        m_ProbeAnchor.SetInstanceID(anchor);
        AddProbeAnchorReference();
        return;
    }
    m_ProbeAnchor.SetInstanceID(anchor);
}

void Renderer::SetStaticBatchInfo(uint16_t first, uint16_t count)
{
    m_RendererData.staticBatchInfo.firstSubMesh = first;
    m_RendererData.staticBatchInfo.subMeshCount = count;
}

void Renderer::ClearStaticBatchInfo()
{
    SetStaticBatchInfo(0, 0);
    // With no batched submeshes, GetRenderingTransform switches from the batch root to the
    // renderer's own transform, so the cached transform data has to be computed again.
    SetTransformDirty();
}

// ---- Transform and bounds

void Renderer::SetTransformDirty()
{
    // Only a renderer in the scene is registered with the update manager, so there is nothing to
    // mark otherwise.
    if (!IsInScene() || m_GameObject == nullptr)
        return;
    RendererUpdateManager* manager = GetRendererUpdateManagerPtr();
    Transform* transform = m_GameObject->GetTransformPtr();
    if (manager != nullptr && transform != nullptr)
        manager->MarkRendererDirty(transform->GetTransformAccess());
}

void Renderer::UpdateTransformInfo()
{
    RendererUpdateManager* manager = GetRendererUpdateManagerPtr();
    Transform* transform = m_GameObject != nullptr ? m_GameObject->GetTransformPtr() : nullptr;
    // Updates this one renderer at once instead of waiting for the manager's own pass. Without a
    // manager or a transform, m_TransformInfo keeps its last contents, and the bounds getters
    // return those.
    if (manager != nullptr && transform != nullptr)
        manager->UpdateOne(*this, transform->GetTransformAccess(), GetRendererScene());
}

const TransformInfo& Renderer::GetUpdatedTransformInfo()
{
    UpdateTransformInfo();
    return m_TransformInfo;
}

void Renderer::GetWorldAABB(AABB& out)
{
    out = GetUpdatedTransformInfo().worldAABB;
}

void Renderer::GetLocalAABB(AABB& out)
{
    out = GetUpdatedTransformInfo().localAABB;
}

Transform& Renderer::GetRenderingTransform() const
{
    // A statically batched renderer draws relative to the batch root. If the root is unset, gone
    // or not a Transform, the shared identity transform takes its place.
    if (m_RendererData.staticBatchInfo.subMeshCount != 0)
    {
        Object* root = Object::IDToPointer(m_StaticBatchRoot.GetInstanceID());
        if (root != nullptr && root->Is<Transform>())
            return *static_cast<Transform*>(root);
        if (s_IdentityTransform != nullptr)
            return *s_IdentityTransform;
    }
    // Reached by unbatched renderers, or when no identity transform exists; the game object must
    // be present here.
    return *m_GameObject->GetTransformPtr();
}

Matrix4x4f Renderer::GetRenderingMatrix() const
{
    return GetRenderingTransform().GetLocalToWorldMatrix();
}
