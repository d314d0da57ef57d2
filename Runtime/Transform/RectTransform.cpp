/*
 * Derives the local x and y and the rectangle of a UI transform from its parent's rectangle and
 * its own layout values, then carries a changed rectangle down to the children. Positions written
 * from outside travel the other way and are folded into the anchored position. One change-dispatch
 * bit marks such writes, and the layout's own writes leave that bit out so that they are not
 * folded back. Folding has to come before a layout value changes or the parent is replaced,
 * because it measures against the layout in force. Until InitializeClass has registered the change
 * system, no fold happens.
 */
#include "Runtime/Transform/RectTransform.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

namespace UI
{
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(RectTransform, 224, kTypeNoFlags, &RectTransform::InitializeClass, nullptr,
                                      &RectTransform::CleanupClass)
}

MessageIdentifier kRectTransformDimensionsChange("OnRectTransformDimensionsChange", MessageIdentifier::kSendToScripts);
MessageIdentifier kRectTransformRemoved("OnRectTransformRemoved", MessageIdentifier::kSendToScripts);

namespace UI
{
namespace
{
TransformChangeSystemHandle s_ChangeSystem = -1;
TransformHierarchyChangeSystemHandle s_ParentHierarchySystem = -1;
// Every public operation counts itself in for its duration; only the outermost one folds.
int32_t s_UpdateDepth = 0;

// Counts by scope so that an early return also counts back down. A message handler that calls
// GetRect while a setter is still running reaches depth 2, and the fold in
// UpdateIfTransformChanged is skipped.
struct DepthScope
{
    DepthScope() { ++s_UpdateDepth; }
    ~DepthScope() { --s_UpdateDepth; }
};

const Vector2f kDefaultAnchor(0.5f, 0.5f);
const Vector2f kDefaultSizeDelta(100.0f, 100.0f);
const Vector2f kDefaultPivot(0.5f, 0.5f);

// Shifting by the unregistered handle -1 would be undefined, so that case yields an empty mask,
// which matches no pending bit and excludes nothing.
uint64_t ChangeBit()
{
    return s_ChangeSystem >= 0 ? uint64_t(1) << s_ChangeSystem : 0;
}

void QueueBlock(TransformHierarchy& h)
{
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        dispatch->QueueHierarchy(h);
}

// For floats of the same sign the bit patterns, read as integers, rise with the magnitude, so
// their difference counts the representable steps between them. 5.0f is 0x40A00000; ten steps up
// is 0x40A0000A and still equal, while an eleventh step is not.
bool AlmostEqual(float a, float b)
{
    uint32_t ia, ib;
    std::memcpy(&ia, &a, sizeof(ia));
    std::memcpy(&ib, &b, sizeof(ib));
    // With different signs the integer distance means nothing, so the values are compared
    // directly: +0 equals -0, and any other such pair differs.
    if ((ia ^ ib) & 0x80000000u)
        return a == b;
    return (ia > ib ? ia - ib : ib - ia) <= 10;
}

void SendRectMessage(Transform& t, const MessageIdentifier& message)
{
    if (GameObject* go = t.GetGameObjectPtr())
    {
        MessageData data;
        go->SendMessage(message, data);
    }
}

// Runs after a reparent and lays the moved rect transforms out against their new parent. Nothing
// is folded here, since OnBeforeTransformParentChanged has done that already; the depth scope also
// keeps handlers of the dimension message from folding halfway through the batch.
void OnParentHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    DepthScope depth;
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* t = accesses[i].hierarchy->mainThreadOnlyTransformPointers[accesses[i].index];
        if (t != nullptr && t->Is<RectTransform>())
            static_cast<RectTransform*>(t)->UpdateRectTransform(true);
    }
}

void UpdateRectTransformSystem()
{
    RectTransform::FoldAllPendingLocalPositionChanges();
}
} // namespace

bool RectTransform::ApproximatelyEqual(const Vector2f& a, const Vector2f& b)
{
    return AlmostEqual(a.x, b.x) && AlmostEqual(a.y, b.y);
}

int32_t RectTransform::GetChangeSystem()
{
    return s_ChangeSystem;
}

void RectTransform::InitializeClass()
{
    // Data stored under the older field name is read into the anchored position.
    RegisterAllowNameConversion(GetClassStringStatic(), "m_Position", "m_AnchoredPosition");
    // Only translation is registered, so rotating or scaling a transform itself leaves no edit to
    // fold.
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        s_ChangeSystem =
            dispatch->RegisterSystemForType("gRectTransformGlobalTChangeSystem", TypeOf<RectTransform>(),
                                            TransformChangeDispatch::KindBit(TransformChangeDispatch::kTranslation));
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
        s_ParentHierarchySystem = dispatch->RegisterSystemForType(
            "gRectTransformParentHierarchyChangeSystem", TypeOf<RectTransform>(),
            TransformHierarchyChangeDispatch::kInterestedInParentHierarchy, &OnParentHierarchyChanged);
    RegisterMessageCallback<&RectTransform::OnBeforeTransformParentChanged>(kBeforeTransformParentChanged);
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PostLateUpdate_UpdateRectTransform] = &UpdateRectTransformSystem;
}

// The player loop entry goes first, so the loop cannot call into a system that is being
// unregistered.
void RectTransform::CleanupClass()
{
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PostLateUpdate_UpdateRectTransform] = nullptr;
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
        dispatch->UnregisterSystem(s_ParentHierarchySystem);
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        dispatch->UnregisterSystem(s_ChangeSystem);
    // The unregister calls above are skipped when a dispatch no longer exists, so the handles are
    // reset here in either case and ChangeBit returns 0 from then on.
    s_ParentHierarchySystem = -1;
    s_ChangeSystem = -1;
}

// The rectangle starts at zero and dirty; the default 100 × 100 size shows up in it only after the
// first layout.
RectTransform::RectTransform(MemLabelId label, ObjectCreationMode mode)
    : Transform(label, mode), m_Rect(0, 0, 0, 0), m_AnchorMin(kDefaultAnchor), m_AnchorMax(kDefaultAnchor),
      m_AnchoredPosition(0, 0), m_SizeDelta(kDefaultSizeDelta), m_Pivot(kDefaultPivot), m_AnchoredPositionWins(0),
      m_RectDirty(1)
{
}

// The rectangle itself is not stored. It follows from the five values, so reading them only marks
// it dirty, and the next layout or GetRect works it out.
template <class TransferFunction> void RectTransform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin");
    transfer.Transfer(m_AnchorMax, "m_AnchorMax");
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition");
    transfer.Transfer(m_SizeDelta, "m_SizeDelta");
    transfer.Transfer(m_Pivot, "m_Pivot");
    if (transfer.IsReading())
        m_RectDirty = 1;
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(RectTransform)

void RectTransform::Reset()
{
    Super::Reset();
    m_AnchorMin = m_AnchorMax = kDefaultAnchor;
    m_Pivot = kDefaultPivot;
    m_SizeDelta = kDefaultSizeDelta;
    m_AnchoredPosition = Vector2f(0, 0);
    m_RectDirty = 1;
}

// When activating, local positions written earlier are folded first. During the layout the flag
// m_AnchoredPositionWins is up, so a fold reaching this transform from a message handler takes the
// stored anchored position over the local one.
void RectTransform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    DepthScope depth;
    if ((mode & kActivateAwakeFromLoad) != 0)
        UpdateIfTransformChanged(true);
    // Any of the bits 1, 4 and 8 in the mode suppresses the dimension messages: mode 2 gives 2 &
    // 13 = 0 and sends them, mode 5 gives 5 and stays quiet.
    const bool quiet = (mode & 13) != 0;
    m_AnchoredPositionWins = 1;
    UpdateRectTransform(!quiet);
    m_AnchoredPositionWins = 0;
    // This tests for equality where the fold above tests a bit: activation combined with a quiet
    // bit still folds but does not reapply the driven properties.
    if (mode == kActivateAwakeFromLoad || !quiet)
        SendReapplyDrivenProperties();
}

void RectTransform::Deactivate(int operation)
{
    Super::Deactivate(operation);
    if (operation == 1)
    {
        MessageData data;
        SendMessageToSelfAndChildren(kRectTransformRemoved, data);
    }
    SendReapplyDrivenProperties();
}

// Needs both a scripting manager and the resolved managed method; without either it returns
// silently, so native-only runs can load and deactivate rect transforms.
void RectTransform::SendReapplyDrivenProperties()
{
    if (GetScriptingManagerStub() == nullptr)
        return;
    ScriptingMethodPtr method = CoreScriptingClasses::Get().rectTransform_SendReapplyDrivenProperties;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddObject(GetOrCreateScriptingWrapper(this));
    invocation.Invoke();
}

// Layout -------------------------------------------------------------------------------------------------------

void RectTransform::EnsureBlock()
{
    if (!HasHierarchy())
        RebuildTransformHierarchy();
}

// A dirty parent is laid out first, and that asks for its own parent's rectangle in turn, so a
// chain of dirty ancestors resolves from the top down. The climb ends at the first ancestor that
// is not dirty or not a rect transform, and no messages are sent on the way.
Rectf RectTransform::GetParentRect()
{
    Transform* parent = GetParent();
    if (parent == nullptr || !parent->Is<RectTransform>())
        return Rectf(0, 0, 0, 0);
    RectTransform& rect = *static_cast<RectTransform*>(parent);
    if (rect.m_RectDirty)
        rect.UpdateRectAndPosition();
    return rect.m_Rect;
}

// The pivot picks a point between the two anchor points, and the anchored position is the offset
// from it. In a parent rectangle (0, 0, 200, 100) with anchors (0, 0) and (1, 1) and pivot 0.5,
// that point is (100, 50), so an anchored position of (10, -5) gives (110, 45).
Vector2f RectTransform::ComputeLocalPosition(const Rectf& p) const
{
    const Vector2f a0(p.x + p.width * m_AnchorMin.x, p.y + p.height * m_AnchorMin.y);
    const Vector2f a1(p.x + p.width * m_AnchorMax.x, p.y + p.height * m_AnchorMax.y);
    return Vector2f(a0.x + m_AnchoredPosition.x + (a1.x - a0.x) * m_Pivot.x,
                    a0.y + m_AnchoredPosition.y + (a1.y - a0.y) * m_Pivot.y);
}

// Returns whether the rectangle changed; a move alone returns false, because the rectangle is
// relative to the pivot and does not contain the anchored position. Under a 200 × 100 parent,
// stretched anchors and a size delta of (-20, -20) give 180 × 80 and, with pivot 0.5, the
// rectangle (-90, -40, 180, 80). Negative sizes are not clamped.
bool RectTransform::UpdateRectAndPosition()
{
    EnsureBlock();
    const Rectf p = GetParentRect();
    const Vector2f position = ComputeLocalPosition(p);
    const Vector3f local = GetLocalPosition();
    // The position is written only when x or y really differs, which spares other systems a change
    // report; z passes through untouched.
    if (local.x != position.x || local.y != position.y)
    {
        SetLocalPositionExcluding(Vector3f(position.x, position.y, local.z), ChangeBit());
        QueueBlock(*GetTransformAccess().hierarchy);
    }
    const float w = m_SizeDelta.x + p.width * (m_AnchorMax.x - m_AnchorMin.x);
    const float h = m_SizeDelta.y + p.height * (m_AnchorMax.y - m_AnchorMin.y);
    const Rectf rect(-w * m_Pivot.x, -h * m_Pivot.y, w, h);
    const bool changed = rect != m_Rect;
    if (changed)
        m_Rect = rect;
    m_RectDirty = 0;
    return changed;
}

// The descent stops at a child whose rectangle stayed the same. Such a child, for instance one
// with both anchors on one point, has still had its local position updated by then.
void RectTransform::UpdateRectTransform(bool sendMessages)
{
    if (!UpdateRectAndPosition())
        return;
    // Children by index: a message handler may not reparent them, but the list is read afresh each step.
    for (int i = 0; i < GetChildrenCount(); ++i)
        if (Transform* child = GetChild(i); child != nullptr && child->Is<RectTransform>())
            static_cast<RectTransform*>(child)->UpdateRectTransform(sendMessages);
    if (sendMessages)
        SendRectMessage(*this, kRectTransformDimensionsChange);
}

// The inverse of ComputeLocalPosition: it subtracts the pivot's point between the anchors from the
// local position, so (110, 45) against (100, 50) gives (10, -5). If m_AnchoredPositionWins is set,
// the local position is first overwritten from the stored layout, and the flag is used up.
void RectTransform::UpdateAnchoredPositionFromLocalPosition(bool sendMessages)
{
    EnsureBlock();
    const Rectf p = GetParentRect();
    Vector3f local = GetLocalPosition();
    if (m_AnchoredPositionWins)
    {
        const Vector2f position = ComputeLocalPosition(p);
        local = Vector3f(position.x, position.y, local.z);
        SetLocalPositionExcluding(local, ChangeBit());
        m_AnchoredPositionWins = 0;
    }
    const Vector2f a0(p.x + p.width * m_AnchorMin.x, p.y + p.height * m_AnchorMin.y);
    const Vector2f a1(p.x + p.width * m_AnchorMax.x, p.y + p.height * m_AnchorMax.y);
    const Vector2f anchored(local.x - (a0.x + (a1.x - a0.x) * m_Pivot.x), local.y - (a0.y + (a1.y - a0.y) * m_Pivot.y));
    // Going through the setter also brings a relayout and the tolerance check; the quiet path only
    // stores the value.
    if (sendMessages)
        SetAnchoredPosition(anchored);
    else
        m_AnchoredPosition = anchored;
}

// A translation marks the written transform and its descendants, so the climb follows marked
// parents up to the highest one. From there the whole subtree is folded, and ancestors settle
// before this transform is measured against them.
void RectTransform::UpdateIfTransformChanged(bool sendMessages)
{
    if (s_UpdateDepth > 1 || s_ChangeSystem < 0)
        return;
    EnsureBlock();
    const uint64_t bit = ChangeBit();
    Transform* top = this;
    while (top->GetParent() != nullptr)
    {
        const TransformAccess parent = top->GetParent()->GetTransformAccess();
        if ((parent.hierarchy->systemChanged[parent.index] & bit) == 0)
            break;
        top = top->GetParent();
    }
    const TransformAccess start = top->GetTransformAccess();
    TransformHierarchy& h = *start.hierarchy;
    int32_t index = static_cast<int32_t>(start.index);
    // deepChildCount includes the transform itself, so a leaf is visited exactly once.
    for (uint32_t n = h.deepChildCount[start.index]; n > 0; --n, index = h.nextIndices[index])
    {
        if ((h.systemChanged[index] & bit) == 0)
            continue;
        // The bit is cleared before the fold, so the same edit is not folded a second time by an
        // operation that the fold triggers.
        h.systemChanged[index] &= ~bit;
        Transform* t = h.mainThreadOnlyTransformPointers[index];
        if (t != nullptr && t->GetType() == TypeOf<RectTransform>())
            static_cast<RectTransform*>(t)->UpdateAnchoredPositionFromLocalPosition(sendMessages);
    }
    QueueBlock(*GetTransformAccess().hierarchy);
}

// Unlike UpdateIfTransformChanged this also runs inside another operation. The changed list is
// fetched once, and the depth scope stops the setter called for each entry from starting a fold of
// its own.
void RectTransform::FoldAllPendingLocalPositionChanges()
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (dispatch == nullptr || s_ChangeSystem < 0)
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    dispatch->GetChangedTransforms(s_ChangeSystem, changed);
    DepthScope depth;
    for (const TransformAccess& access : changed)
    {
        Transform* t = access.hierarchy->mainThreadOnlyTransformPointers[access.index];
        if (t == nullptr || !t->Is<RectTransform>())
            continue;
        static_cast<RectTransform*>(t)->UpdateAnchoredPositionFromLocalPosition(true);
        QueueBlock(*t->GetTransformAccess().hierarchy);
    }
}

// A pending local position is relative to the old parent. Folded after the move, it would be
// measured against the new parent's rectangle and give a different anchored position.
void RectTransform::OnBeforeTransformParentChanged()
{
    FoldAllPendingLocalPositionChanges();
}

// Public operations --------------------------------------------------------------------------------------------

Rectf RectTransform::GetRect()
{
    DepthScope depth;
    UpdateIfTransformChanged(true);
    if (m_RectDirty)
        UpdateRectAndPosition();
    return m_Rect;
}

// Folds before comparing, for two reasons: the fold may itself change the stored anchored
// position, and the layout below would overwrite a local position still pending. True means that
// the value was stored, even if the rectangle came out the same.
bool RectTransform::SetLayoutValue(Vector2f& stored, const Vector2f& value)
{
    DepthScope depth;
    UpdateIfTransformChanged(true);
    if (ApproximatelyEqual(stored, value))
        return false;
    stored = value;
    UpdateRectTransform(true);
    return true;
}

bool RectTransform::SetAnchorMin(const Vector2f& value)
{
    return SetLayoutValue(m_AnchorMin, value);
}

bool RectTransform::SetAnchorMax(const Vector2f& value)
{
    return SetLayoutValue(m_AnchorMax, value);
}

bool RectTransform::SetPivot(const Vector2f& value)
{
    return SetLayoutValue(m_Pivot, value);
}

bool RectTransform::SetSizeDelta(const Vector2f& value)
{
    return SetLayoutValue(m_SizeDelta, value);
}

bool RectTransform::SetAnchoredPosition(const Vector2f& value)
{
    return SetLayoutValue(m_AnchoredPosition, value);
}

Vector2f RectTransform::GetAnchoredPosition()
{
    DepthScope depth;
    UpdateIfTransformChanged(true);
    return m_AnchoredPosition;
}

void RectTransform::SetAnchoredPositionDirect(const Vector2f& value)
{
    m_AnchoredPosition = value;
    m_RectDirty = 1;
}

// Keep-world-pose moves ----------------------------------------------------------------------------------------

RectTransform::WorldRect RectTransform::CaptureWorldRect()
{
    // The outer scope makes the nested GetRect skip a second fold. The size is kept in local
    // units; only the position is in world space.
    DepthScope depth;
    UpdateIfTransformChanged(true);
    const Rectf rect = GetRect();
    return WorldRect{Vector2f(rect.width, rect.height), GetPosition()};
}

// Corrects the size first, then the position. A captured width of 180 under a 400-wide parent,
// with stretched anchors and a size delta of -20, finds 380, so the delta becomes -220 and the
// width 180 again.
void RectTransform::RestoreWorldRect(const WorldRect& captured)
{
    DepthScope depth;
    const Rectf p = GetParentRect();
    const Vector2f size(m_SizeDelta.x + p.width * (m_AnchorMax.x - m_AnchorMin.x),
                        m_SizeDelta.y + p.height * (m_AnchorMax.y - m_AnchorMin.y));
    m_SizeDelta = m_SizeDelta + (captured.size - size);
    // GetPosition below must see the new parent and size, so the layout has to run before the
    // remaining offset is measured.
    UpdateRectAndPosition();
    const Vector3f d = captured.worldPosition - GetPosition();
    Transform* parent = GetParent();
    const Matrix4x4f worldToLocal = parent != nullptr ? parent->GetWorldToLocalMatrix() : GetWorldToLocalMatrix();
    // The offset is a difference of two positions and is converted as a vector; its z part is
    // dropped, as the anchored position has only x and y.
    const Vector3f local = worldToLocal.MultiplyVector3(d);
    m_AnchoredPosition = m_AnchoredPosition + Vector2f(local.x, local.y);
    UpdateRectTransform(true);
}
} // namespace UI
