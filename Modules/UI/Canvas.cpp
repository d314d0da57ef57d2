/*
 * Keeps a tree of canvases laid out, batched and drawn. Canvases link to their nearest usable
 * ancestor through m_ParentCanvas; roots and canvases that override sorting are listed by the
 * manager, the others in their parent's m_NestedCanvases. UpdateBatches drives a refresh: layout,
 * transform changes, collection of renderers into an instruction list, then jobs that turn the
 * list into batches, which RenderOverlay later draws. Flags in m_RenderData say which of these
 * steps must run again. The jobs hold pointers into the instruction list, so WaitForBatchJobs has
 * to come before that list or the batch data is changed.
 */
#include "Modules/UI/Canvas.h"

#include <algorithm>
#include <cmath>

#include "Modules/UI/CanvasBatchRenderer.h"
#include "Modules/UI/CanvasBatching.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

namespace UI
{
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(Canvas, 223, kTypeNoFlags, &Canvas::InitializeClass, nullptr, &Canvas::CleanupClass)

namespace
{
// Handles are shared by the whole class; -1 means not registered, which is why code that uses them
// for polling or bit tests checks for a negative value first.
TransformChangeSystemHandle gTransformGlobalTRSChangeSystem = -1;
TransformChangeSystemHandle gSiblingHierarchyChangeSystem = -1;
TransformHierarchyChangeSystemHandle gParentHierarchyChangeSystem = -1;

ProfilerMarker gRenderOverlaysMarker(0, "Canvas.RenderOverlays", 8);
ProfilerMarker gBuildBatchMarker(0, "Canvas.BuildBatch", 8);

// Null for a component without a game object, so callers test the result before touching the
// transform.
Transform* TransformOf(const Component& component)
{
    return component.GetGameObjectPtr() != nullptr ? component.GetGameObjectPtr()->GetTransformPtr() : nullptr;
}

// Turns an entry of a change list back into the canvas on that transform's game object. Null when
// the slot has no transform or the object carries no canvas, which happens for entries that
// callers then pass over.
Canvas* CanvasOf(const TransformAccess& access)
{
    Transform* t = access.hierarchy->mainThreadOnlyTransformPointers[access.index];
    if (t == nullptr || t->GetGameObjectPtr() == nullptr)
        return nullptr;
    return t->GetGameObjectPtr()->QueryComponent<Canvas>();
}

// The dispatch calls this with transforms whose ancestors changed. It goes through the object's
// components one by one and lets each canvas search for its parent again, since m_ParentCanvas is
// a cached link that does not follow the transforms by itself.
void OnParentHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* t = accesses[i].hierarchy->mainThreadOnlyTransformPointers[accesses[i].index];
        GameObject* go = t != nullptr ? t->GetGameObjectPtr() : nullptr;
        if (go == nullptr)
            continue;
        for (int c = 0; c < go->GetComponentCount(); ++c)
            if (Canvas* canvas = dynamic_cast<Canvas*>(&go->GetComponentAtIndex(c)))
                canvas->UpdateParentCanvas();
    }
}

// One draw with a non-zero clip property is enough, because the keyword is set on the material for
// the whole batch. The draws of a batch are a contiguous run: with firstDraw 4 and drawCount 3 the
// sheets of draws 4, 5 and 6 are looked at. Draws without a sheet, or whose sheet lacks the
// property, do not count.
bool ClipKeywordWanted(const CanvasBatchData& data, const CanvasBatch& batch)
{
    const int32_t useClip = GetCanvasShaderProperties().useClipRect;
    for (int32_t d = 0; d < batch.drawCount; ++d)
    {
        const CanvasDraw& draw = data.draws[size_t(batch.firstDraw + d)];
        if (draw.sheet == nullptr)
            continue;
        const int32_t index = draw.sheet->FindPropertyIndex(useClip, kShaderPropFloat);
        if (index >= 0 && draw.sheet->GetFloat(index) != 0.0f)
            return true;
    }
    return false;
}
} // namespace

template <class TransferFunction> void Canvas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_Camera, "m_Camera");
    transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
    transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
    transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
    transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
    transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
    transfer.Transfer(m_SortingBucketNormalizedSize, "m_SortingBucketNormalizedSize");
    // Data of version 2 or older gets the fixed value 25 and the field is not looked for in it;
    // newer data and writing go through the normal transfer. The constructor's 0 is therefore not
    // what old data ends up with.
    if (transfer.IsReading() && transfer.IsVersionAtMost(2))
        m_AdditionalShaderChannelsFlag = 25;
    else
        transfer.Transfer(m_AdditionalShaderChannelsFlag, "m_AdditionalShaderChannelsFlag");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", TransferMetaFlags(0x800001));
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", TransferMetaFlags(1));
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay", TransferMetaFlags(1));
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Canvas)

void Canvas::InitializeClass()
{
    // Links the message sent by BroadcastHierarchyChanged to the handler that repeats the parent
    // search.
    RegisterMessageCallback<&Canvas::OnCanvasHierarchyChanged>(kCanvasHierarchyChanged);
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
    {
        using K = TransformChangeDispatch;
        // The two transform systems are polled with GetChangedTransforms during UpdateBatches,
        // while the parent-hierarchy system below pushes its changes through a callback.
        gTransformGlobalTRSChangeSystem = dispatch->RegisterSystem(
            "gTransformGlobalTRSChangeSystem", K::KindBit(K::kTranslation) | K::KindBit(K::kRotation) | K::KindBit(K::kScale));
        gSiblingHierarchyChangeSystem =
            dispatch->RegisterSystem("gSiblingHierarchyChangeSystem", K::KindBit(K::kSiblingOrder));
    }
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
        gParentHierarchyChangeSystem =
            dispatch->RegisterSystem("gParentHierarchyChangeSystem",
                                     TransformHierarchyChangeDispatch::kInterestedInParentHierarchy,
                                     &OnParentHierarchyChanged);
    InitializeCanvasManager();
}

// Undoes InitializeClass in reverse: the manager goes first, then the change systems. The handles
// return to -1 so that later checks see them as unregistered.
void Canvas::CleanupClass()
{
    CleanupCanvasManager();
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
        dispatch->UnregisterSystem(gParentHierarchyChangeSystem);
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
    {
        dispatch->UnregisterSystem(gTransformGlobalTRSChangeSystem);
        dispatch->UnregisterSystem(gSiblingHierarchyChangeSystem);
    }
    gParentHierarchyChangeSystem = -1;
    gTransformGlobalTRSChangeSystem = -1;
    gSiblingHierarchyChangeSystem = -1;
}

// The remembered "previous" values start equal to the fields they shadow, so a new canvas does not
// look changed. The bounds start dirty, which makes the first GetCanvasBounds compute them.
Canvas::Canvas(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_RenderMode(kRenderModeWorldSpace), m_ParentCanvas(nullptr), m_PlaceholderOrder(0),
      m_ScaleFactor(1), m_ReferencePixelsPerUnit(100), m_PixelPerfect(false), m_OverridePixelPerfect(false),
      m_ReceivesEvents(true), m_PlaneDistance(100), m_SortingLayerID(0), m_SortingOrder(0), m_TargetDisplay(0),
      m_OverrideSorting(false), m_Bounds(CanvasBounds::Empty()), m_BoundsDirty(true),
      m_SortingBucketNormalizedSize(0), m_BeingDeactivated(false), m_AdditionalShaderChannelsFlag(0),
      m_PreviousPlaneDistance(100), m_PreviousPixelPerfect(false), m_PreviousOverrideSorting(false),
      m_PreviousBucketSize(0), m_SortingLayerValue(0)
{
}

Canvas::~Canvas() = default;

// Follows the cached parent links, not the transforms, and does not stop at canvases that override
// sorting. The scale factor, render mode and bucket size are read from the canvas found here.
Canvas& Canvas::GetRootCanvas()
{
    Canvas* c = this;
    while (c->m_ParentCanvas != nullptr)
        c = c->m_ParentCanvas;
    return *c;
}

Camera* Canvas::GetCamera() const
{
    return m_Camera;
}

// A nested canvas reports the mode of its root, whatever its own field holds. Camera mode without
// a camera counts as overlay, so code that must tell the two apart, such as the layout, reads
// m_RenderMode as well.
int32_t Canvas::GetRenderMode()
{
    Canvas& root = GetRootCanvas();
    if (root.m_RenderMode == kRenderModeScreenSpaceCamera && root.GetCamera() == nullptr)
        return kRenderModeScreenSpaceOverlay;
    return root.m_RenderMode;
}

// The nearest canvas, starting with this one, that overrides sorting, or else the root. With root
// R, an overriding child A and its child B, B sorts by A's layer and order, not by R's.
Canvas& Canvas::GetSortingRoot()
{
    for (Canvas* c = this; c != nullptr; c = c->m_ParentCanvas)
        if (c->m_OverrideSorting || c->m_ParentCanvas == nullptr)
            return *c;
    return *this;
}

// The same upward walk as GetSortingRoot but with its own override flag, so a canvas can inherit
// pixel snapping while sorting for itself, or the reverse.
bool Canvas::GetPixelPerfect()
{
    for (Canvas* c = this; c != nullptr; c = c->m_ParentCanvas)
        if (c->m_OverridePixelPerfect || c->m_ParentCanvas == nullptr)
            return c->m_PixelPerfect;
    return m_PixelPerfect;
}

void Canvas::BroadcastHierarchyChanged()
{
    if (Transform* t = TransformOf(*this))
        SendMessageToHierarchy(*t, kCanvasHierarchyChanged);
}

// The matrix leads to the root's space even for a nested canvas, so a whole tree shares one space
// and can be drawn with the root's transform. It has to be refreshed when the root moves or the
// canvas gets another root.
void Canvas::ResetListMatrix()
{
    if (Transform* t = TransformOf(GetRootCanvas()))
        m_RenderData.worldToRoot = t->GetWorldToLocalMatrix();
    else
        m_RenderData.worldToRoot.SetIdentity();
}

// The bounds of a canvas enclose those of its nested canvases, so a change here makes the cached
// bounds of the ancestors stale too.
void Canvas::MarkBoundsDirtyUpward()
{
    for (Canvas* c = this; c != nullptr; c = c->m_ParentCanvas)
        c->m_BoundsDirty = true;
}

// Interest is stored per transform in its hierarchy. AddToManager turns it on and
// RemoveFromManager off; without it the transform's moves, reorderings and reparentings would not
// be reported for this canvas.
void Canvas::RegisterTransformInterest(bool on)
{
    Transform* t = TransformOf(*this);
    if (t == nullptr)
        return;
    TransformAccess access = t->GetTransformAccess();
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
    {
        dispatch->SetSystemInterested(*access.hierarchy, access.index, gTransformGlobalTRSChangeSystem, on);
        dispatch->SetSystemInterested(*access.hierarchy, access.index, gSiblingHierarchyChangeSystem, on);
    }
    if (gParentHierarchyChangeSystem >= 0)
        TransformHierarchyChangeDispatch::SetSystemInterested(*access.hierarchy, access.index,
                                                              gParentHierarchyChangeSystem, on);
}

void Canvas::AddToManager()
{
    RegisterTransformInterest(true);
    if (CanvasManager* manager = GetCanvasManager())
        manager->AddCanvas(*this);
    // Cleared before the broadcast, because UpdateParentCanvas passes over canvases with this flag
    // and those below could not attach to this one.
    m_BeingDeactivated = false;
    BroadcastHierarchyChanged();
    UpdateCanvasRectTransform(*this, true);
    ResetListMatrix();
    m_RenderData.flags |= CanvasRenderData::kRebuildBatches | CanvasRenderData::kCollectAgain;
    // The parent's instruction list has no placeholder for this canvas yet, so it has to collect
    // again.
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->m_RenderData.flags |= CanvasRenderData::kRebuildBatches | CanvasRenderData::kCollectAgain;
}

void Canvas::RemoveFromManager()
{
    CanvasManager* manager = GetCanvasManager();
    // The same condition that decided where the canvas was listed: roots and overriding canvases
    // with the manager, others in their parent's list. It must be tested while m_ParentCanvas
    // still holds the old link.
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
    {
        if (manager != nullptr)
            manager->RemoveCanvas(*this);
    }
    else
        m_ParentCanvas->RemoveNestedCanvas(*this);
    // The jobs read the instruction list that is destroyed below, so they have to finish first.
    WaitForBatchJobs();
    BroadcastHierarchyChanged();
    m_ParentCanvas = nullptr;
    m_RenderData.Destroy();
    ReleaseBatches();
    RegisterTransformInterest(false);
}

void Canvas::Deactivate(int operation)
{
    // Set before the broadcast so that canvases below look past this one. With R above A above B,
    // deactivating A makes B's search skip A and land on R. The flag stays set until AddToManager
    // clears it, so a disabled canvas on an active object is still skipped afterwards.
    m_BeingDeactivated = true;
    BroadcastHierarchyChanged();
    Super::Deactivate(operation);
}

// A canvas that is not added only notes that its list is stale. It does not search for a parent,
// since that would enter it in a list before AddToManager has run.
void Canvas::OnCanvasHierarchyChanged()
{
    m_RenderData.flags |= CanvasRenderData::kCollectAgain;
    if (IsAddedToManager())
    {
        UpdateParentCanvas();
        ResetListMatrix();
        m_RenderData.flags |= CanvasRenderData::kRebuildBatches | CanvasRenderData::kCollectAgain;
    }
}

void Canvas::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_RenderData.flags |= CanvasRenderData::kRebuildBatches | CanvasRenderData::kCollectAgain;
    if ((mode & (1 | 4)) != 0 && IsAddedToManager())
    {
        UpdateCanvasRectTransform(*this, true);
        if (Transform* t = TransformOf(*this))
            SendMessageToHierarchy(*t, kRectTransformDimensionsChange);
    }
    if ((mode & (1 | 4 | 8)) != 0)
        RecomputeSortingLayerValue();
    // The remembered values follow the fields only when bit 1 or 2 is set; after a load with other
    // bits they still hold what was there before.
    if ((mode & (1 | 2)) != 0)
    {
        m_PreviousPlaneDistance = m_PlaneDistance;
        m_PreviousPixelPerfect = m_PixelPerfect;
        m_PreviousOverrideSorting = m_OverrideSorting;
        m_PreviousBucketSize = m_SortingBucketNormalizedSize;
    }
}

void Canvas::CheckConsistency()
{
    Super::CheckConsistency();
    // The layout divides by the scale factor, so zero and negative stored values are lifted to a
    // small positive one.
    m_ScaleFactor = std::max(m_ScaleFactor, 0.001f);
    // Stored values outside their range would reach the jobs as bucket sizes.
    if (!(m_SortingBucketNormalizedSize >= 0.0f))
        m_SortingBucketNormalizedSize = 0.0f;
    // The negated test above also catches NaN, which fails every comparison. The value ends up in
    // 0 to 1: -2 and NaN become 0, and 1.7 becomes 1. Zero is kept as stored and read as 0.1 where
    // the bucket size is used.
    m_SortingBucketNormalizedSize = std::min(m_SortingBucketNormalizedSize, 1.0f);
    // An infinite or NaN distance would spread into the canvas position and the frustum size, so
    // it falls back to the constructor's default.
    if (!std::isfinite(m_PlaneDistance))
        m_PlaneDistance = 100.0f;
    m_RenderData.flags |= CanvasRenderData::kRebuildBatches | CanvasRenderData::kCollectAgain;
}

// Jobs are finished before their input and output are released, and the manager drops the canvas
// before its data goes.
void Canvas::PrepareDestroy()
{
    WaitForBatchJobs();
    if (CanvasManager* manager = GetCanvasManager())
        manager->ForgetCanvas(*this);
    m_RenderData.Clear();
    m_BatchData.Release();
    ReleaseBatchRenderers();
    Super::PrepareDestroy();
}

void Canvas::ReleaseBatches()
{
    WaitForBatchJobs();
    m_BatchData.Release();
    // With the batch data gone, the flags make the next UpdateBatches collect and schedule again;
    // otherwise the canvas would stay empty until something else changed.
    m_RenderData.flags |= CanvasRenderData::kRebuildBatches | CanvasRenderData::kCollectAgain;
}

// A child is listed at most once; a second entry would update it twice and throw off the pairing
// of list entries with placeholders when drawing. The caller sets the child's m_ParentCanvas. The
// position in the list does not matter yet, as CollectRenderInstructions sorts it.
void Canvas::AddNestedCanvas(Canvas& child)
{
    if (std::find(m_NestedCanvases.begin(), m_NestedCanvases.end(), &child) != m_NestedCanvases.end())
        return;
    m_NestedCanvases.push_back(&child);
    m_RenderData.flags |= CanvasRenderData::kCollectAgain;
}

void Canvas::RemoveNestedCanvas(Canvas& child)
{
    auto it = std::find(m_NestedCanvases.begin(), m_NestedCanvases.end(), &child);
    if (it != m_NestedCanvases.end())
        m_NestedCanvases.erase(it);
    // The instruction list may still hold the child's placeholder, so it must be collected again.
    m_RenderData.flags |= CanvasRenderData::kCollectAgain;
    if (CanvasManager* manager = GetCanvasManager())
        manager->ForgetCanvas(child);
}

// Searches upward from the parent transform, so a canvas cannot find itself, then moves the canvas
// between the lists if the result differs. The lists are chosen by m_ParentCanvas and
// m_OverrideSorting together, so the canvas leaves by the old link and joins by the new one.
void Canvas::UpdateParentCanvas()
{
    Canvas* found = nullptr;
    Transform* self = TransformOf(*this);
    Transform* from = self != nullptr ? self->GetParent() : nullptr;
    while (from != nullptr)
    {
        Canvas* candidate = FindCanvasInParents(from);
        if (candidate == nullptr)
            break;
        GameObject* go = candidate->GetGameObjectPtr();
        // A candidate must be on an active object or already added, and not on its way out. A
        // rejected one does not end the search, which goes on from the transform above it.
        if (((go != nullptr && go->IsActive()) || candidate->IsAddedToManager()) && !candidate->m_BeingDeactivated)
        {
            found = candidate;
            break;
        }
        Transform* ct = TransformOf(*candidate);
        from = ct != nullptr ? ct->GetParent() : nullptr;
    }
    // An unchanged parent leaves lists and flags alone, which keeps repeated broadcasts cheap.
    if (found == m_ParentCanvas)
        return;
    // Both chains are marked: the old ancestors, which can be reached only while the old link is
    // in place, and the new ones.
    MarkBoundsDirtyUpward();
    if (found != nullptr)
        found->MarkBoundsDirtyUpward();
    CanvasManager* manager = GetCanvasManager();
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
    {
        if (manager != nullptr)
            manager->RemoveCanvas(*this);
    }
    else
        m_ParentCanvas->RemoveNestedCanvas(*this);
    // The link changes between leaving and joining. Changed earlier, the canvas would be removed
    // from the wrong list.
    m_ParentCanvas = found;
    if (found == nullptr || m_OverrideSorting)
    {
        if (manager != nullptr)
            manager->AddCanvas(*this);
    }
    else
        found->AddNestedCanvas(*this);
}

void Canvas::OnOverrideSortingChanged()
{
    m_PreviousOverrideSorting = m_OverrideSorting;
    CanvasManager* manager = GetCanvasManager();
    // A root is listed by the manager whether or not it overrides sorting, so only a canvas with a
    // parent changes lists.
    if (m_ParentCanvas != nullptr)
    {
        if (m_OverrideSorting)
        {
            // RemoveNestedCanvas also tells the manager to forget the canvas, so AddCanvas has to
            // come after it.
            m_ParentCanvas->RemoveNestedCanvas(*this);
            if (manager != nullptr)
                manager->AddCanvas(*this);
        }
        else
        {
            m_ParentCanvas->AddNestedCanvas(*this);
            if (manager != nullptr)
                manager->RemoveCanvas(*this);
        }
    }
    BroadcastHierarchyChanged();
    ResetListMatrix();
    m_RenderData.flags |= CanvasRenderData::kRebuildBatches | CanvasRenderData::kCollectAgain;
}

// Does nothing on a root, whose value is not even stored, as there is no sorting to override.
void Canvas::SetOverrideSorting(bool value)
{
    if (m_ParentCanvas == nullptr || value == m_OverrideSorting)
        return;
    m_OverrideSorting = value;
    OnOverrideSortingChanged();
}

// Changes the root whichever canvas of the tree it is called on. The root is laid out again
// because screen modes drive its rectangle, and the manager sorts again because the order depends
// on the mode.
void Canvas::SetRenderMode(int32_t mode)
{
    Canvas& root = GetRootCanvas();
    if (root.m_RenderMode == mode)
        return;
    root.m_RenderMode = mode;
    UpdateCanvasRectTransform(root, true);
    if (CanvasManager* manager = GetCanvasManager())
        manager->SortCanvases();
}

void Canvas::SetCamera(Camera* camera)
{
    // Whether a root has a camera decides if camera mode is reported as overlay, so the manager
    // has to sort again.
    m_Camera = camera;
    if (CanvasManager* manager = GetCanvasManager())
        manager->SortCanvases();
}

void Canvas::SetScaleFactor(float factor)
{
    Canvas& root = GetRootCanvas();
    // NaN is dropped here because std::max would return it unchanged when it is the first
    // argument. Other values are raised to at least 0.0001, which keeps the divisions in the
    // layout finite; 0 becomes 0.0001.
    if (std::isnan(factor))
        return;
    factor = std::max(factor, 0.0001f);
    if (factor == root.m_ScaleFactor)
        return;
    root.m_ScaleFactor = factor;
    UpdateCanvasRectTransform(root, true);
    if (Transform* t = TransformOf(root))
        SendMessageToHierarchy(*t, kRectTransformDimensionsChange);
}

void Canvas::SetReferencePixelsPerUnit(float value)
{
    Canvas& root = GetRootCanvas();
    value = std::max(value, 0.0001f);
    if (value == root.m_ReferencePixelsPerUnit)
        return;
    root.m_ReferencePixelsPerUnit = value;
    // Tells the objects below to lay out again, as the value does not change the canvas rectangle
    // itself.
    if (Transform* t = TransformOf(root))
        SendMessageToHierarchy(*t, kRectTransformDimensionsChange);
}

void Canvas::SetPixelPerfect(bool pixelPerfect)
{
    if (pixelPerfect == m_PixelPerfect)
        return;
    m_PixelPerfect = pixelPerfect;
    m_PreviousPixelPerfect = pixelPerfect;
    if (Transform* t = TransformOf(*this))
        SendMessageToHierarchy(*t, kRectTransformDimensionsChange);
}

void Canvas::SetPlaneDistance(float distance)
{
    if (distance == m_PlaneDistance)
        return;
    m_PlaneDistance = distance;
    m_PreviousPlaneDistance = distance;
    // Only a root is placed by its distance, so a nested canvas just stores the value.
    if (IsRootCanvas())
    {
        if (CanvasManager* manager = GetCanvasManager())
            manager->SortCanvases();
        m_RenderData.flags |= CanvasRenderData::kRebuildBatches | CanvasRenderData::kCollectAgain;
    }
}

void Canvas::SetSortingOrder(int32_t order)
{
    // A nested canvas without override sorts by its sorting root, so its own order would have no
    // effect and the call is ignored.
    if (!(m_ParentCanvas == nullptr || m_OverrideSorting))
        return;
    // The order is kept in 16 bits: values from -32768 to 32767 are stored unchanged, while 40000
    // turns into -25536.
    m_SortingOrder = int16_t(order);
    if (GetRenderMode() == kRenderModeScreenSpaceOverlay)
        if (CanvasManager* manager = GetCanvasManager())
            manager->SortCanvases();
}

void Canvas::SetSortingLayerID(int32_t id)
{
    if (GetRenderMode() == kRenderModeScreenSpaceOverlay || (m_ParentCanvas != nullptr && !m_OverrideSorting))
        return;
    // An id the tag manager does not know, or a missing tag manager, falls back to layer 0. The
    // comparison comes after that, so setting one unknown id after another changes nothing.
    TagManager* tags = GetTagManagerPtr();
    if (tags == nullptr || !tags->IsSortingLayerUniqueIDValid(uint32_t(id)))
        id = 0;
    if (id == m_SortingLayerID)
        return;
    m_SortingLayerID = id;
    RecomputeSortingLayerValue();
}

// Caches the position of the layer among the sorting layers. Canvases compare this value and not
// the id, which carries no order.
void Canvas::RecomputeSortingLayerValue()
{
    TagManager* tags = GetTagManagerPtr();
    m_SortingLayerValue = tags != nullptr ? int16_t(tags->GetSortingLayerValueFromUniqueID(uint32_t(m_SortingLayerID))) : 0;
}

void Canvas::SetAdditionalShaderChannels(int32_t flags)
{
    if (flags == m_AdditionalShaderChannelsFlag)
        return;
    // The flags go to the batch jobs and set the vertex stride for drawing, so the vertices must
    // be rebuilt to match.
    m_AdditionalShaderChannelsFlag = flags;
    m_RenderData.flags |= CanvasRenderData::kRebuildBatches | CanvasRenderData::kCollectAgain;
}

int32_t Canvas::GetRenderOrder()
{
    CanvasManager* manager = GetCanvasManager();
    return manager != nullptr ? int32_t(manager->GetCanvasIndex(*this)) : 0;
}

// Orders by sorting layer outside overlay mode, then by sorting order, then by where the canvas
// was met in the hierarchy. Nested canvases without override share a sorting root, so for them the
// last step decides. A placeholder of -1 means not met and goes last: 2, -1, 0 sort as 0, 2, -1.
// Two canvases with -1 compare equal and keep their order in the stable sort.
bool Canvas::NestedCanvasLess(Canvas* a, Canvas* b)
{
    if (a->GetRenderMode() != kRenderModeScreenSpaceOverlay)
    {
        const int16_t la = a->GetSortingRoot().m_SortingLayerValue;
        const int16_t lb = b->GetSortingRoot().m_SortingLayerValue;
        if (la != lb)
            return la < lb;
    }
    const int16_t oa = a->GetSortingRoot().m_SortingOrder;
    const int16_t ob = b->GetSortingRoot().m_SortingOrder;
    if (oa != ob)
        return oa < ob;
    if (a->m_PlaceholderOrder == -1.0f)
        return false;
    return a->m_PlaceholderOrder < b->m_PlaceholderOrder || b->m_PlaceholderOrder == -1.0f;
}

void Canvas::CollectRenderInstructions()
{
    if ((m_RenderData.flags & CanvasRenderData::kCollectAgain) == 0)
        return;
    // Earlier jobs still read the list that is cleared next.
    WaitForBatchJobs();
    m_RenderData.Clear();
    // Marks the nested canvases as not yet met, so that CollectRenderers adds just one placeholder
    // for each.
    for (Canvas* nested : m_NestedCanvases)
        nested->m_PlaceholderOrder = -1.0f;
    int32_t counter = 0;
    if (Transform* t = TransformOf(*this))
        CollectRenderers(*t, counter);
    // Drawing takes the next nested canvas from this list at each placeholder, so the list must be
    // in the same order as the placeholders.
    std::stable_sort(m_NestedCanvases.begin(), m_NestedCanvases.end(), &Canvas::NestedCanvasLess);
    int32_t depth = 0;
    // Depths are numbered anew from the sorting root, because one renderer more or less here
    // shifts the depths of what follows in other canvases.
    GetSortingRoot().AssignAbsoluteDepths(depth);
    // A new list always needs new batches; the rebuild flag is picked up later in the same
    // UpdateBatches call.
    m_RenderData.flags = uint16_t((m_RenderData.flags & ~CanvasRenderData::kCollectAgain) | CanvasRenderData::kRebuildBatches);
}

// Walks the hierarchy depth first, parent before children, which gives the back-to-front order of
// the list. Objects without an active renderer add nothing, but their children are still visited.
// The counter numbers the placeholders, not the renderers.
void Canvas::CollectRenderers(Transform& transform, int32_t& counter)
{
    GameObject* go = transform.GetGameObjectPtr();
    CanvasRenderer* renderer = go != nullptr ? go->QueryComponent<CanvasRenderer>() : nullptr;
    const bool active = renderer != nullptr && go->IsActive();
    bool owned = false;
    if (active)
    {
        Canvas* owner = FindCanvasInParents(&transform);
        if (owner == this)
        {
            owned = true;
            renderer->AttachToCanvas(this, false);
        }
        else if (owner != nullptr)
        {
            // The owner may lie several canvases down. The climb ends at the canvas directly below
            // this one, which stands for its whole subtree in this list.
            Canvas* child = owner;
            while (child->m_ParentCanvas != nullptr && child->m_ParentCanvas != this)
                child = child->m_ParentCanvas;
            // Only the first active renderer met below a nested canvas adds the placeholder. A
            // nested canvas with no active renderer gets none and keeps -1.
            if (child->m_PlaceholderOrder == -1.0f)
            {
                m_RenderData.instructions.push_back(RenderInstruction());
                RenderInstruction& ri = m_RenderData.instructions.back();
                ri.index = int32_t(m_RenderData.instructions.size()) - 1;
                ri.nestedCanvas = true;
                Transform* ct = TransformOf(*child);
                Matrix4x4f childToWorld;
                childToWorld.SetIdentity();
                if (ct != nullptr)
                    childToWorld = ct->GetLocalToWorldMatrix();
                // Takes the child's rectangle from its local space to the root's, the space in
                // which the list's rectangles are compared.
                MultiplyAffineMatrices(child->m_RenderData.worldToRoot, childToWorld, ri.matrix);
                Rectf rect(0, 0, 0, 0);
                if (ct != nullptr && ct->Is<RectTransform>())
                    rect = static_cast<RectTransform*>(ct)->GetRect();
                // A rectangle may have a negative width or height, so the ends are put in order: x
                // 10 with width -4 gives 6 to 10.
                ri.localBounds = CanvasBounds{Vector3f(std::min(rect.x, rect.x + rect.width), std::min(rect.y, rect.y + rect.height), 0),
                                              Vector3f(std::max(rect.x, rect.x + rect.width), std::max(rect.y, rect.y + rect.height), 0)};
                CanvasBounds b = CanvasBounds::Empty();
                // The two low bits of c choose the corner: 0 is min x and min y, 1 max x, 2 max y,
                // 3 both. All four are transformed because under a rotation any of them can be the
                // outermost.
                for (int c = 0; c < 4; ++c)
                {
                    const Vector3f corner((c & 1) ? ri.localBounds.max.x : ri.localBounds.min.x,
                                          (c & 2) ? ri.localBounds.max.y : ri.localBounds.min.y, 0);
                    const Vector3f p = ri.matrix.MultiplyPoint3(corner);
                    b.Encapsulate(CanvasBounds{p, p});
                }
                // The maxima are negated so that one four-way "less than" of one rectangle's rectA
                // against another's rectB tests for overlap. A box from (1, 2) to (10, 5) gives 1,
                // 2, -10, -5 and 10, 5, -1, -2.
                const float a[4] = {b.min.x, b.min.y, -b.max.x, -b.max.y};
                const float bb[4] = {b.max.x, b.max.y, -b.min.x, -b.min.y};
                std::memcpy(ri.rectA, a, 16);
                std::memcpy(ri.rectB, bb, 16);
                child->m_PlaceholderOrder = float(counter);
                counter += 1;
            }
            // The walk stops at a renderer that belongs to a nested canvas; that canvas collects
            // its own subtree in its own list.
            return;
        }
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            CollectRenderers(*child, counter);
    // A renderer with a pop instruction is attached a second time after its children, so the pop
    // closes around them: P with children A and B gives P, A, B, pop of P.
    if (owned && renderer->GetHasPopInstruction() && go->IsActive())
        renderer->AttachToCanvas(this, true);
}

// The counter is passed by reference through the nested canvases, so depths keep rising without
// repeats across the tree under one sorting root. Slots without a handle take no depth.
void Canvas::AssignAbsoluteDepths(int32_t& counter)
{
    size_t nextNested = 0;
    const size_t count = m_RenderData.handles.size();
    for (size_t j = 0; j < count; ++j)
    {
        RenderInstructionHandle* handle = m_RenderData.handles[j];
        if (handle == nullptr)
            continue;
        while (handle->instructionIndex > int32_t(j) && nextNested < m_NestedCanvases.size())
        {
            m_NestedCanvases[nextNested++]->AssignAbsoluteDepths(counter);
            ++j;
        }
        handle->absoluteDepth = counter++;
    }
    // Nested canvases not reached in the loop, such as those without a placeholder, are numbered
    // after the rest.
    while (nextNested < m_NestedCanvases.size())
        m_NestedCanvases[nextNested++]->AssignAbsoluteDepths(counter);
}

void Canvas::RefreshMovedCanvases()
{
    Transform* t = TransformOf(*this);
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (t == nullptr || dispatch == nullptr || gTransformGlobalTRSChangeSystem < 0)
        return;
    TransformAccess access = t->GetTransformAccessNoFence();
    // The bit number is the system handle, so handle 5 tests the value 32. The 64-bit one is
    // needed for handles of 32 and up. If this canvas has not moved, the list is not fetched at
    // all.
    if ((access.hierarchy->systemChanged[access.index] & (uint64_t(1) << gTransformGlobalTRSChangeSystem)) == 0)
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    dispatch->GetChangedTransforms(gTransformGlobalTRSChangeSystem, changed);
    // The list covers the transforms of the whole change system, not just this canvas, so each
    // canvas in it is refreshed here.
    for (const TransformAccess& a : changed)
        if (Canvas* canvas = CanvasOf(a))
        {
            canvas->ResetListMatrix();
            canvas->m_RenderData.flags |= CanvasRenderData::kRebuildBatches | CanvasRenderData::kCollectAgain;
        }
}

// Multiplies down from the root: the parent canvas's result is the starting value and the parent's
// transform the limit of the search, so groups above the parent are not counted twice. The root
// starts from 1.
float Canvas::GetGroupAlpha()
{
    Transform* t = TransformOf(*this);
    if (m_ParentCanvas == nullptr)
        return GetCanvasGroupAlpha(t, nullptr, 1.0f);
    return GetCanvasGroupAlpha(t, TransformOf(*m_ParentCanvas), m_ParentCanvas->GetGroupAlpha());
}

// The larger side of the rectangle times the root's normalized bucket size, where 0 stands for
// 0.1: 1920 by 1080 gives 192. A canvas without a RectTransform uses 120.
int32_t Canvas::GetBucketCellSize()
{
    Transform* t = TransformOf(*this);
    if (t == nullptr || !t->Is<RectTransform>())
        return 120;
    const Rectf rect = static_cast<RectTransform*>(t)->GetRect();
    float bucket = GetRootCanvas().m_SortingBucketNormalizedSize;
    if (bucket == 0.0f)
        bucket = 0.1f;
    const float size = std::fabs(std::max(rect.width, rect.height)) * bucket;
    // 2147483520 is the largest float below 2^31, so the conversion to int cannot overflow. The
    // lower limit of 1 keeps an empty rectangle from giving a cell size of 0.
    const float limited = std::min(size, 2147483520.0f);
    return std::max(int32_t(limited), 1);
}

void Canvas::UpdateBatches(Canvas& canvas, bool updateRectTransform)
{
    ProfilerMarkerScope scope(gBuildBatchMarker);
    CanvasBatchData& batchData = canvas.m_BatchData;
    // The previous batch jobs must be done before their data is scheduled again.
    if (!batchData.batchFence.IsEmpty())
        CompleteFence(batchData.batchFence);
    batchData.batchFence.Clear();
    // Comes before the transform changes are read, so that moves made by the layout are seen in
    // this update and not in the next.
    if (updateRectTransform)
        UpdateCanvasRectTransform(canvas, true);
    canvas.RefreshMovedCanvases();
    const float alpha = canvas.GetGroupAlpha();
    CanvasRenderer::ProcessTransformChanges();
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get(); dispatch != nullptr && gSiblingHierarchyChangeSystem >= 0)
    {
        dynamic_array<TransformAccess> changed(kMemTempAlloc);
        dispatch->GetChangedTransforms(gSiblingHierarchyChangeSystem, changed);
        // A nested canvas that changed its place among its siblings alters the order of its
        // parent's list, not of its own, so the parent is marked.
        for (const TransformAccess& a : changed)
            if (Canvas* c = CanvasOf(a); c != nullptr && c->m_ParentCanvas != nullptr)
                c->m_ParentCanvas->m_RenderData.flags |= CanvasRenderData::kCollectAgain;
    }
    // Runs after the steps that can set the collect flag. Renderers are synced afterwards because
    // the instructions they write to may only now exist.
    canvas.CollectRenderInstructions();
    if (CanvasManager* manager = GetCanvasManager())
        manager->SyncDirtyRenderers(canvas);
    CanvasRenderData& list = canvas.m_RenderData;
    if (list.flags & CanvasRenderData::kRebuildBatches)
    {
        CanvasJobSettings settings;
        settings.notWorldSpace = canvas.GetRenderMode() != kRenderModeWorldSpace;
        const float bucket = canvas.GetRootCanvas().m_SortingBucketNormalizedSize;
        settings.bucketNormalizedSize = bucket == 0.0f ? 0.1f : bucket;
        settings.rectBucketSize = canvas.GetBucketCellSize();
        settings.shaderChannels = canvas.m_AdditionalShaderChannelsFlag;
        // An alpha of 0 schedules no instructions, so nothing is drawn, while the collected list
        // stays for when the canvas becomes visible again. The jobs keep the pointer to the list,
        // which must not change until the fence is complete.
        ScheduleBatchJobs(batchData, alpha > 0.0f ? int32_t(list.instructions.size()) : 0, list.instructions.data(),
                          list.totalVertices, list.totalIndices, settings);
        list.flags &= uint16_t(~CanvasRenderData::kRebuildBatches);
        // The jobs produce new bounds, so the cached ones here and in the ancestors are out of
        // date.
        canvas.MarkBoundsDirtyUpward();
    }
    // Nested canvases pass false because UpdateCanvasRectTransform has already gone through them.
    for (Canvas* nested : canvas.m_NestedCanvases)
        UpdateBatches(*nested, false);
}

// Only a root with a RectTransform in a screen mode is sized here; for a nested or world-space
// canvas the call just goes on to the canvases below it.
void Canvas::UpdateCanvasRectTransform(Canvas& canvas, bool place)
{
    Transform* t = TransformOf(canvas);
    if (canvas.m_ParentCanvas == nullptr && t != nullptr && t->Is<RectTransform>() &&
        (canvas.m_RenderMode == kRenderModeScreenSpaceOverlay || canvas.m_RenderMode == kRenderModeScreenSpaceCamera))
    {
        RectTransform& rect = *static_cast<RectTransform*>(t);
        const bool overlay = canvas.m_RenderMode == kRenderModeScreenSpaceOverlay;
        if (overlay)
        {
            const Vector3f world = rect.GetPosition();
            // An overlay canvas lies in the plane z = 0, so a drifted one is brought back, through
            // the parent's space, since a local position is set.
            if (std::fabs(world.z) > 0.0001f && rect.GetParent() != nullptr)
                rect.SetLocalPosition(rect.GetParent()->InverseTransformPoint(Vector3f(world.x, world.y, 0)));
        }
        // With both anchors at one point the size delta is the full size and does not depend on
        // the parent's rectangle.
        rect.SetAnchorMin(Vector2f(0, 0));
        rect.SetAnchorMax(Vector2f(0, 0));
        rect.SetPivot(Vector2f(0.5f, 0.5f));
        Vector2f size;
        float s;
        Camera* camera = canvas.GetCamera();
        // GetRenderMode, not the field, so that camera mode without a camera takes its size from
        // the display.
        if (canvas.GetRenderMode() != kRenderModeScreenSpaceOverlay && camera != nullptr)
        {
            const Rectf viewport = camera->GetScreenViewportRect();
            s = 1.0f;
            size = Vector2f(viewport.width, viewport.height);
            // A viewport height of 0 or NaN cannot be divided by; the scale then stays 1 and the
            // viewport size is used as it is.
            if (!(viewport.height == 0.0f || std::isnan(viewport.height)))
            {
                const Vector2f frustum = camera->GetFrustumSizeAtDistance(canvas.m_PlaneDistance);
                // World units per pixel at the plane distance. A 1920 by 1080 viewport whose
                // frustum there is 192 by 108 gives 0.1 and a size of 1920 by 1080. With a scale
                // factor of 2 the scale becomes 0.2 and the size delta 960 by 540, and 960 times
                // 0.2 again fills the width of 192.
                s = frustum.y / viewport.height;
                size = s != 0.0f ? Vector2f(frustum.x / s, frustum.y / s) : Vector2f(0, 0);
            }
            s *= canvas.m_ScaleFactor;
        }
        else
        {
            int32_t width = 0;
            int32_t height = 0;
            GetDisplaySize(canvas.m_TargetDisplay, width, height);
            size = Vector2f(float(width), float(height));
            s = canvas.m_ScaleFactor;
        }
        const Vector2f sizeDelta(size.x / canvas.m_ScaleFactor, size.y / canvas.m_ScaleFactor);
        rect.SetSizeDelta(sizeDelta);
        if (overlay)
        {
            const Vector3f centre(size.x * 0.5f, size.y * 0.5f, 0);
            Vector3f local = centre;
            if (rect.GetParent() != nullptr)
                local = rect.GetParent()->InverseTransformPoint(centre);
            const Vector2f anchored = rect.GetAnchoredPosition();
            const float dx = anchored.x - local.x;
            const float dy = anchored.y - local.y;
            // Squared distance: a difference of up to 0.0001 is left alone, so an unmoved canvas
            // does not have its anchored position written again.
            if (dx * dx + dy * dy > 1e-8f)
                rect.SetAnchoredPosition(Vector2f(local.x, local.y));
            rect.SetPosition(centre);
            rect.SetRotation(Quaternionf::identity());
            if (rect.GetParent() == nullptr)
                rect.SetLocalScale(Vector3f(s, s, s));
            else
            {
                const Vector3f parentScale = rect.GetParent()->GetLossyScale();
                // Cancels the parent's scale so that the world scale is s: under a parent scaled
                // by 2, s = 1 gives a local scale of 0.5.
                rect.SetLocalScale(Vector3f(s / parentScale.x, s / parentScale.y, s / parentScale.z));
            }
        }
        else
        {
            const Vector3f current = rect.GetLocalScale();
            // Written only on a difference, so that a steady canvas is not reported as changed in
            // each update.
            if (current.x != s || current.y != s || current.z != s)
                rect.SetLocalScale(Vector3f(s, s, s));
            // A camera canvas whose camera is gone is sized as an overlay but keeps its place.
            if (place && canvas.GetRenderMode() == kRenderModeScreenSpaceCamera)
                canvas.PlaceInFrontOfCamera();
        }
        rect.UpdateRectTransform(true);
    }
    for (Canvas* nested : canvas.m_NestedCanvases)
        UpdateCanvasRectTransform(*nested, true);
}

void Canvas::PlaceInFrontOfCamera()
{
    if (m_ParentCanvas != nullptr || m_RenderMode != kRenderModeScreenSpaceCamera)
        return;
    Camera* camera = GetCamera();
    Transform* t = TransformOf(*this);
    Transform* ct = camera != nullptr ? TransformOf(*camera) : nullptr;
    if (t == nullptr || ct == nullptr)
        return;
    // A camera below this canvas would move along with it, and the target would run away on each
    // placement, so such a canvas is left where it is.
    for (Transform* p = ct; p != nullptr; p = p->GetParent())
        if (p == t)
            return;
    Vector3f direction(0, 0, 1);
    // The lens shift slants the direction while z stays 1, so the canvas keeps its distance along
    // the camera's forward axis: a shift of (0.1, 0) at distance 100 gives an offset of (10, 0,
    // 100).
    if (camera->GetProjectionMatrixMode() == 2)
        direction = Vector3f(camera->GetLensShift().x, camera->GetLensShift().y, 1);
    const Quaternionf rotation = ct->GetRotation();
    const Vector3f target = ct->GetPosition() + RotateVectorByQuat(rotation, direction * m_PlaneDistance);
    const Vector3f current = t->GetPosition();
    bool changed = false;
    const Vector3f d = target - current;
    // Squared distance: moves of up to 0.00001 are ignored, which keeps rounding noise from
    // marking the transform as changed each time.
    if (d.x * d.x + d.y * d.y + d.z * d.z > 1e-10f)
    {
        t->SetPosition(target);
        changed = true;
    }
    const Quaternionf own = t->GetRotation();
    if (own.x != rotation.x || own.y != rotation.y || own.z != rotation.z || own.w != rotation.w)
    {
        t->SetRotation(rotation);
        changed = true;
    }
    if (changed && t->Is<RectTransform>())
        static_cast<RectTransform*>(t)->UpdateRectTransform(true);
}

// Maps display pixels to clip space after the root's transform. For a 1920 by 1080 display the
// point (960, 540) lands in the middle. Depths from -1000 to 1000 are kept. The root is used for
// nested canvases too, since their vertices are in its space.
Matrix4x4f Canvas::GetOverlayMatrix()
{
    int32_t width = 0;
    int32_t height = 0;
    GetDisplaySize(GetRootCanvas().m_TargetDisplay, width, height);
    Matrix4x4f ortho;
    ortho.SetOrtho(0, float(width), 0, float(height), -1000, 1000);
    Transform* t = TransformOf(GetRootCanvas());
    if (t != nullptr)
        MultiplyMatrices4x4InPlace(ortho, t->GetLocalToWorldMatrix());
    return ortho;
}

void Canvas::SetupOverlayMatrices()
{
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f identity;
    identity.SetIdentity();
    // The root's transform is already part of the projection, so view and world stay identity;
    // setting it there as well would apply it twice.
    device.SetProjectionMatrix(GetOverlayMatrix());
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
}

// The root's matrix for any canvas of the tree, matching the root space set by ResetListMatrix;
// identity when the root has no transform.
Matrix4x4f Canvas::GetWorldMatrix()
{
    Transform* t = TransformOf(GetRootCanvas());
    if (t == nullptr)
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        return identity;
    }
    return t->GetLocalToWorldMatrix();
}

// To be called before the instruction list or batch data is changed or drawn. The fence is cleared
// once complete, so a second call has no batch job to wait for.
void Canvas::WaitForBatchJobs()
{
    if (!m_BatchData.batchFence.IsEmpty())
        CompleteFence(m_BatchData.batchFence);
    m_BatchData.batchFence.Clear();
    m_BatchData.CompleteGeometryJob();
}

// Computed on demand and cached until MarkBoundsDirtyUpward. Only the batch fence is awaited, as
// the bounds come from those jobs. The nested canvases add theirs recursively, which also
// completes their pending batch jobs.
const CanvasBounds& Canvas::GetCanvasBounds()
{
    if (m_BoundsDirty)
    {
        if (!m_BatchData.batchFence.IsEmpty())
            CompleteFence(m_BatchData.batchFence);
        m_BatchData.batchFence.Clear();
        m_Bounds = m_BatchData.bounds;
        for (Canvas* nested : m_NestedCanvases)
            m_Bounds.Encapsulate(nested->GetCanvasBounds());
        m_BoundsDirty = false;
    }
    return m_Bounds;
}

bool Canvas::BatchUsesClipRect(const CanvasBatch& batch) const
{
    return ClipKeywordWanted(m_BatchData, batch);
}

void Canvas::RenderOverlay()
{
    ProfilerMarkerScope scope(gRenderOverlaysMarker);
    // Scenes carry no culling masks of their own yet: every canvas shows in the highest-bit view.
    WaitForBatchJobs();
    size_t nested = 0;
    // A canvas with nothing of its own to draw, for instance at alpha 0, has no batches to mark
    // where the nested canvases go, so they are drawn in list order.
    if (m_BatchData.batches.empty())
    {
        for (Canvas* child : m_NestedCanvases)
            child->RenderOverlay();
        return;
    }
    for (const CanvasBatch& batch : m_BatchData.batches)
    {
        // A placeholder hands over to the next nested canvas, keeping the hierarchy's order:
        // batches A, placeholder, B, placeholder draw A, the first nested canvas, B, then the
        // second. This relies on the sort in CollectRenderInstructions.
        if (batch.nestedCanvas)
        {
            if (nested < m_NestedCanvases.size())
                m_NestedCanvases[nested++]->RenderOverlay();
            continue;
        }
        if (m_BatchData.buffers != nullptr)
            DrawBatchOverlay(batch);
    }
}

void Canvas::DrawBatchOverlay(const CanvasBatch& batch)
{
    // The batch holds an instance id, not a pointer, so a material destroyed since the batch was
    // built comes back as null and the batch is skipped.
    Material* material = PPtr<Material>::FromInstanceID(batch.material);
    if (material == nullptr)
        return;
    // The clip keyword is set according to this batch and applies for the scope of this method, so
    // batches sharing the material can differ in it.
    ClipKeywordScope keyword(*material, BatchUsesClipRect(batch));
    GfxDevice& device = GetGfxDevice();
    Shader* shader = material->GetShader();
    const int32_t subShader = shader->GetActiveSubShaderIndex();
    VertexChannelsInfo channels;
    BuildCanvasVertexChannels(m_BatchData.channelMask, channels);
    VertexDeclaration* declaration = device.GetVertexDeclaration(channels, 3);
    GfxBuffer* vertexBuffer = m_BatchData.buffers->vertexBuffer;
    // The stride has to match the channels the vertices were built with, which is why a change of
    // the flags forces a rebuild.
    const uint32_t stride = GetCanvasVertexStride(m_AdditionalShaderChannelsFlag);
    for (int32_t pass = 0; pass < material->GetPassCount(); ++pass)
    {
        SetupOverlayMatrices();
        // A pass that cannot be set is skipped and the remaining ones are still tried.
        if (material->SetPass(pass, GetGlobalPassContext(), subShader) < 0)
            continue;
        // The draws of a batch share material and buffers and differ in index range and property
        // sheet, so each is issued by itself; empty ranges are left out.
        for (int32_t d = 0; d < batch.drawCount; ++d)
        {
            const CanvasDraw& draw = m_BatchData.draws[size_t(batch.firstDraw + d)];
            if (draw.range.indexCount == 0)
                continue;
            if (draw.sheet != nullptr)
                device.SetShaderPropertiesShared(draw.sheet);
            device.DrawBuffersFromIndexBuffer(m_BatchData.buffers->indexBuffer, &vertexBuffer, &stride, 1, &draw.range,
                                              1, declaration);
        }
    }
}
} // namespace UI
