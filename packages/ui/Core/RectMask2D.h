#pragma once
// ZorvaEngine.UI.RectMask2D: clips everything below it to its rectangle without the stencil. Once per canvas
// update, between the layout and the graphic rebuilds, it sends its clip rectangle (the intersection with
// the rect masks above) to the clippables that registered with it, and culls the maskable graphics that lie
// outside it. ZorvaEngine.UI.CanvasRectClipper expresses a rect transform in a canvas's space.

#include "packages/ui/Core/ClipperRegistry.h"
#include "packages/ui/Core/ICanvasRaycastFilter.h"
#include "packages/ui/Core/IndexedSet.h"
#include "packages/ui/Core/UIBehaviour.h"

#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/Canvas.h"

#include "Tarvik/List.h"

namespace ZorvaEngine::UI
{
class MaskableGraphic;

class IClippable
{
    TARVIK_INTERFACE(IClippable)

public:
    virtual GameObject* get_gameObject() = 0;
    virtual void RecalculateClipping() = 0;
    virtual void SetClipRect(Rect value, bool validRect) = 0;

protected:
    ~IClippable() = default;
};

class CanvasRectClipper final : public Tarvik::Object
{
    TARVIK_CLASS(CanvasRectClipper, Tarvik::Object)

public:
    CanvasRectClipper()
        : m_WorldCorners(Tarvik::Array<Vector3>::New(4)), m_CanvasCorners(Tarvik::Array<Vector3>::New(4))
    {
    }

    // The zero rectangle for a missing canvas; else from the first to the third corner in the canvas's space.
    Rect GetCanvasRect(RectTransform* t, Canvas* c);

    Tarvik::Array<Vector3>* m_WorldCorners;
    Tarvik::Array<Vector3>* m_CanvasCorners;
};

class RectMask2D : public UIBehaviour, public IClipper, public ICanvasRaycastFilter
{
    TARVIK_CLASS(RectMask2D, UIBehaviour)

public:
    RectMask2D();

    // The mask's rectangle in the space of the outermost canvas above.
    Rect get_canvasRect();
    RectTransform* get_rectTransform();

    void AddClippable(IClippable* clippable);
    void RemoveClippable(IClippable* clippable);
    bool IsRaycastLocationValid(Vector2 sp, Camera* eventCamera) override;
    void PerformClipping() override;

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;

    CanvasRectClipper* m_RectClipper = nullptr;
    RectTransform* m_RectTransform = nullptr;
    IndexedSet<MaskableGraphic*>* m_MaskableTargets = nullptr;
    IndexedSet<IClippable*>* m_ClipTargets = nullptr;
    bool m_ClippersDirty = false;
    Tarvik::List<RectMask2D*>* m_EnclosingMasks = nullptr;
    Rect m_LastClipRect = Rect(0, 0, 0, 0);
    bool m_ForceClip = false;
    Canvas* m_Canvas = nullptr;
    Tarvik::Array<Vector3>* m_Corners = nullptr;

private:
    // Made on first use: an object built without its constructor has none.
    void EnsureState();
    Canvas* get_Canvas();
    Rect get_rootCanvasRect();
};
} // namespace ZorvaEngine::UI
