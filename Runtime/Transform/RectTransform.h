#pragma once
// The transform of UI elements: besides its local position, rotation and scale it holds a rectangle laid
// out inside its parent's rectangle by two anchors, a pivot, a size delta and an anchored position. The
// five layout values are the truth and the rectangle and the local x and y follow from them; the one
// exception is a local position written through the plain Transform interface, which is folded back into
// the anchored position by the next rect-transform operation (or a reparent, or the player loop).

#include <cstdint>

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Transform/Transform.h"

class MessageIdentifier;
// Sent to a rect transform's game object when its rectangle changed, after its rect-transform children.
extern MessageIdentifier kRectTransformDimensionsChange;
// Sent to a rect transform removed from an active game object, and to its descendants.
extern MessageIdentifier kRectTransformRemoved;

namespace UI
{
class RectTransform : public Transform
{
    ZORVA_DECLARE_OBJECT(RectTransform, Transform)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    // What a keep-world-pose reparent or a world-space clone carries across.
    struct WorldRect
    {
        Vector2f size;
        Vector3f worldPosition;
    };

    RectTransform(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();
    // The change-system bit of pending local-position edits (-1 before class initialisation).
    static int32_t GetChangeSystem();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Operation 1 (removed from an active game object) tells it and its descendants.
    void Deactivate(int operation) override;

    Rectf GetRect();
    // Each answers false, doing nothing, for a value within 10 units in the last place of the stored one.
    bool SetAnchorMin(const Vector2f& value);
    bool SetAnchorMax(const Vector2f& value);
    bool SetPivot(const Vector2f& value);
    bool SetSizeDelta(const Vector2f& value);
    bool SetAnchoredPosition(const Vector2f& value);
    // Folds pending local-position edits first.
    Vector2f GetAnchoredPosition();
    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    // Stores without layout (a transform merged into this one, or replaced by it, hands over its x and y).
    void SetAnchoredPositionDirect(const Vector2f& value);

    // Recomputes the local position and rectangle; when the rectangle changed, the rect-transform children
    // follow and "OnRectTransformDimensionsChange" goes to this game object after theirs.
    void UpdateRectTransform(bool sendMessages);
    // Folds the pending local-position edits of this transform's topmost pending ancestor's subtree; only
    // the outermost rect-transform operation folds.
    void UpdateIfTransformChanged(bool sendMessages = true);
    void SendReapplyDrivenProperties();

    WorldRect CaptureWorldRect();
    void RestoreWorldRect(const WorldRect& captured);

    // Every rect transform with a pending local-position edit folds it.
    static void FoldAllPendingLocalPositionChanges();
    // 10 units in the last place, +0 equal to -0.
    static bool ApproximatelyEqual(const Vector2f& a, const Vector2f& b);

private:
    void EnsureBlock();
    // The parent's rectangle when the parent lays out; (0, 0, 0, 0) otherwise.
    Rectf GetParentRect();
    Vector2f ComputeLocalPosition(const Rectf& parent) const;
    bool UpdateRectAndPosition();
    void UpdateAnchoredPositionFromLocalPosition(bool sendMessages);
    bool SetLayoutValue(Vector2f& stored, const Vector2f& value);
    void OnBeforeTransformParentChanged();

    Rectf m_Rect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
    uint8_t m_AnchoredPositionWins;
    uint8_t m_RectDirty;
};
} // namespace UI
