#include "packages/ui/Core/RectMask2D.h"

#include "packages/ui/Core/MaskableGraphic.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UI/RectTransformUtility.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine::UI
{
Rect CanvasRectClipper::GetCanvasRect(RectTransform* t, Canvas* c)
{
    if (!ZorvaEngine::Object::op_Implicit(c))
        return Rect::get_zero();
    t->GetWorldCorners(m_WorldCorners);
    Transform* canvasTransform = c->get_transform();
    for (int32_t i = 0; i < 4; ++i)
        (*m_CanvasCorners)[i] = canvasTransform->InverseTransformPoint((*m_WorldCorners)[i]);
    const Vector3 a = (*m_CanvasCorners)[0], b = (*m_CanvasCorners)[2];
    return Rect(a.x, a.y, b.x - a.x, b.y - a.y);
}

RectMask2D::RectMask2D()
{
    EnsureState();
}

void RectMask2D::EnsureState()
{
    if (m_RectClipper != nullptr)
        return;
    m_RectClipper = Tarvik::New<CanvasRectClipper>();
    m_MaskableTargets = Tarvik::New<IndexedSet<MaskableGraphic*>>();
    m_ClipTargets = Tarvik::New<IndexedSet<IClippable*>>();
    m_EnclosingMasks = Tarvik::New<Tarvik::List<RectMask2D*>>();
    m_Corners = Tarvik::Array<Vector3>::New(4);
}

Canvas* RectMask2D::get_Canvas()
{
    if (!ZorvaEngine::Object::op_Implicit(m_Canvas))
    {
        Tarvik::Array<Component*>* canvases = GetComponentsInParent(Tarvik::TypeOf<Canvas>(), false);
        m_Canvas = canvases->Length() > 0 ? Tarvik::As<Canvas>((*canvases)[canvases->Length() - 1]) : nullptr;
    }
    return m_Canvas;
}

Rect RectMask2D::get_canvasRect()
{
    EnsureState();
    return m_RectClipper->GetCanvasRect(get_rectTransform(), get_Canvas());
}

RectTransform* RectMask2D::get_rectTransform()
{
    if (m_RectTransform == nullptr)
        m_RectTransform = GetComponent<RectTransform>();
    return m_RectTransform;
}

// The root canvas's own rectangle: a mask whose rectangle lies off it is culled. (Its own rectangle would
// always overlap the clip rectangle it is part of, and a mask that left the screen would never be culled.)
Rect RectMask2D::get_rootCanvasRect()
{
    Canvas* canvas = get_Canvas();
    RectTransform* rect = get_rectTransform();
    Transform* root = nullptr;
    if (ZorvaEngine::Object::op_Implicit(canvas))
    {
        root = canvas->get_rootCanvas()->get_transform();
        if (auto* rootRect = Tarvik::As<RectTransform>(root))
            rect = rootRect;
    }
    rect->GetWorldCorners(m_Corners);
    if (root != nullptr)
        for (int32_t i = 0; i < 4; ++i)
            (*m_Corners)[i] = root->InverseTransformPoint((*m_Corners)[i]);
    const Vector3 a = (*m_Corners)[0], b = (*m_Corners)[2];
    return Rect(a.x, a.y, b.x - a.x, b.y - a.y);
}

void RectMask2D::OnEnable()
{
    UIBehaviour::OnEnable();
    EnsureState();
    m_ClippersDirty = true;
    ClipperRegistry::Register(this);
    MaskSearch::Notify2DMaskStateChanged(this);
}

void RectMask2D::OnDisable()
{
    UIBehaviour::OnDisable();
    EnsureState();
    m_ClipTargets->Clear();
    m_MaskableTargets->Clear();
    m_EnclosingMasks->Clear();
    ClipperRegistry::Unregister(this);
    MaskSearch::Notify2DMaskStateChanged(this);
}

void RectMask2D::OnTransformParentChanged()
{
    UIBehaviour::OnTransformParentChanged();
    m_ClippersDirty = true;
}

void RectMask2D::OnCanvasHierarchyChanged()
{
    m_Canvas = nullptr;
    UIBehaviour::OnCanvasHierarchyChanged();
    m_ClippersDirty = true;
}

bool RectMask2D::IsRaycastLocationValid(Vector2 sp, Camera* eventCamera)
{
    if (!get_isActiveAndEnabled())
        return true;
    return RectTransformUtility::ContainsScreenPoint(get_rectTransform(), sp, eventCamera);
}

void RectMask2D::AddClippable(IClippable* clippable)
{
    if (clippable == nullptr)
        return;
    EnsureState();
    m_ClippersDirty = true;
    if (auto* maskable = Tarvik::As<MaskableGraphic>(Tarvik::AsObject(clippable)))
        m_MaskableTargets->AddUnique(maskable);
    else
        m_ClipTargets->AddUnique(clippable);
    m_ForceClip = true;
}

void RectMask2D::RemoveClippable(IClippable* clippable)
{
    if (clippable == nullptr)
        return;
    EnsureState();
    m_ClippersDirty = true;
    clippable->SetClipRect(Rect(), false);
    if (auto* maskable = Tarvik::As<MaskableGraphic>(Tarvik::AsObject(clippable)))
        m_MaskableTargets->Remove(maskable);
    else
        m_ClipTargets->Remove(clippable);
    m_ForceClip = true;
}

void RectMask2D::PerformClipping()
{
    if (!ZorvaEngine::Object::op_Implicit(get_Canvas()))
        return;
    EnsureState();
    if (m_ClippersDirty)
    {
        MaskSearch::GetRectMasksForClip(this, m_EnclosingMasks);
        m_ClippersDirty = false;
    }
    bool validRect = true;
    Rect clipRect = Clipping::FindCullAndClipWorldRect(m_EnclosingMasks, validRect);
    const RenderMode renderMode = get_Canvas()->get_rootCanvas()->get_renderMode();
    const bool maskIsCulled =
        (renderMode == RenderMode::ScreenSpaceCamera || renderMode == RenderMode::ScreenSpaceOverlay) &&
        !clipRect.Overlaps(get_rootCanvasRect(), true);
    if (maskIsCulled)
    {
        clipRect = Rect::get_zero();
        validRect = false;
    }
    const bool rectChanged = clipRect.get_x() != m_LastClipRect.get_x() || clipRect.get_y() != m_LastClipRect.get_y() ||
                             clipRect.get_width() != m_LastClipRect.get_width() ||
                             clipRect.get_height() != m_LastClipRect.get_height();
    if (rectChanged || m_ForceClip)
    {
        for (int32_t i = 0; i < m_ClipTargets->get_Count(); ++i)
            m_ClipTargets->get_Item(i)->SetClipRect(clipRect, validRect);
        for (int32_t i = 0; i < m_MaskableTargets->get_Count(); ++i)
        {
            MaskableGraphic* target = m_MaskableTargets->get_Item(i);
            target->SetClipRect(clipRect, validRect);
            if (rectChanged || target->get_canvasRenderer()->get_hasMoved())
                target->Cull(clipRect, validRect);
        }
    }
    else
    {
        for (int32_t i = 0; i < m_MaskableTargets->get_Count(); ++i)
        {
            MaskableGraphic* target = m_MaskableTargets->get_Item(i);
            if (target->get_canvasRenderer()->get_hasMoved())
                target->Cull(clipRect, validRect);
        }
    }
    m_LastClipRect = clipRect;
    m_ForceClip = false;
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER(ZorvaEngine::UI::IClippable, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "IClippable")
{
    using ZorvaEngine::UI::IClippable;
    r.Method("get_gameObject", &IClippable::get_gameObject);
    r.Method("RecalculateClipping", &IClippable::RecalculateClipping);
    r.Method("SetClipRect", &IClippable::SetClipRect);
}

TARVIK_REGISTER(ZorvaEngine::UI::CanvasRectClipper, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "CanvasRectClipper")
{
    using ZorvaEngine::UI::CanvasRectClipper;
    r.Constructor<>();
    r.Field("m_WorldCorners", &CanvasRectClipper::m_WorldCorners).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_CanvasCorners", &CanvasRectClipper::m_CanvasCorners).Flags(Tarvik::FieldAttributes::Private);
    r.Method("GetCanvasRect", &CanvasRectClipper::GetCanvasRect);
}

TARVIK_REGISTER(ZorvaEngine::UI::RectMask2D, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "RectMask2D")
{
    using ZorvaEngine::UI::RectMask2D;
    r.Constructor<>();
    r.Implements<ZorvaEngine::UI::IClipper>();
    r.Implements<ZorvaEngine::UI::ICanvasRaycastFilter>();
    r.Field("m_RectClipper", &RectMask2D::m_RectClipper).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_RectTransform", &RectMask2D::m_RectTransform).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_MaskableTargets", &RectMask2D::m_MaskableTargets).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_ClipTargets", &RectMask2D::m_ClipTargets).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_ClippersDirty", &RectMask2D::m_ClippersDirty).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_EnclosingMasks", &RectMask2D::m_EnclosingMasks).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_LastClipRect", &RectMask2D::m_LastClipRect).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_ForceClip", &RectMask2D::m_ForceClip).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_Canvas", &RectMask2D::m_Canvas).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_Corners", &RectMask2D::m_Corners).Flags(Tarvik::FieldAttributes::Private);
    r.Method("get_canvasRect", &RectMask2D::get_canvasRect);
    r.Method("get_rectTransform", &RectMask2D::get_rectTransform);
    r.Method("AddClippable", &RectMask2D::AddClippable);
    r.Method("RemoveClippable", &RectMask2D::RemoveClippable);
    r.Method("IsRaycastLocationValid", &RectMask2D::IsRaycastLocationValid);
    r.Method("PerformClipping", &RectMask2D::PerformClipping);
}
