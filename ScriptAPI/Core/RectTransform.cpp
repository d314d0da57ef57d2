/*
 * Wraps the engine's rectangle transform for scripts: internal calls read and write the anchors,
 * anchored position, size delta and pivot, and the layout helpers are built on those properties.
 * The helpers keep no layout state of their own; they read the current values, compute, and write
 * back through the setters. The one shared item is a static delegate that is told when driven
 * properties must be applied again. GetWorldCorners builds on GetLocalCorners, and
 * SetSizeWithCurrentAnchors on GetParentSize.
 */
#include "ScriptAPI/Core/RectTransform.h"

#include "Runtime/Export/Transform/TransformBindings.h"
#include "ScriptAPI/Core/DebugLogHandler.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
// Null as long as no handler is subscribed, which SendReapplyDrivenProperties has to test for.
RectTransform::ReapplyDrivenProperties* RectTransform::reapplyDrivenProperties = nullptr;

namespace
{
// Only reinterprets the address and converts nothing, so Vector2 and Vector2f must keep the same
// layout.
Vector2f* Engine(Vector2* value)
{
    return reinterpret_cast<Vector2f*>(value);
}

// Pastes _Function onto the type and joins the class prefix to the name as adjacent string
// literals. The first use thus declares s_GetRect with type RectTransform_GetRect_Function and the
// text "ZorvaEngine.RectTransform::get_rect_Injected(ZorvaEngine.Rect&)".
#define ZORVA_RECT_CALL(Type, slot, name) Tarvik::InternalCall<Type##_Function> slot("ZorvaEngine.RectTransform::" name)
ZORVA_RECT_CALL(RectTransform_GetRect, s_GetRect, "get_rect_Injected(ZorvaEngine.Rect&)");
// The five vector properties share one getter type and one setter type, so only the string tells
// the compiler-compatible handles apart.
ZORVA_RECT_CALL(RectTransform_GetVector2, s_GetAnchorMin, "get_anchorMin_Injected(ZorvaEngine.Vector2&)");
ZORVA_RECT_CALL(RectTransform_SetVector2, s_SetAnchorMin, "set_anchorMin_Injected(ZorvaEngine.Vector2&)");
ZORVA_RECT_CALL(RectTransform_GetVector2, s_GetAnchorMax, "get_anchorMax_Injected(ZorvaEngine.Vector2&)");
ZORVA_RECT_CALL(RectTransform_SetVector2, s_SetAnchorMax, "set_anchorMax_Injected(ZorvaEngine.Vector2&)");
ZORVA_RECT_CALL(RectTransform_GetVector2, s_GetAnchoredPosition, "get_anchoredPosition_Injected(ZorvaEngine.Vector2&)");
ZORVA_RECT_CALL(RectTransform_SetVector2, s_SetAnchoredPosition, "set_anchoredPosition_Injected(ZorvaEngine.Vector2&)");
ZORVA_RECT_CALL(RectTransform_GetVector2, s_GetSizeDelta, "get_sizeDelta_Injected(ZorvaEngine.Vector2&)");
ZORVA_RECT_CALL(RectTransform_SetVector2, s_SetSizeDelta, "set_sizeDelta_Injected(ZorvaEngine.Vector2&)");
ZORVA_RECT_CALL(RectTransform_GetVector2, s_GetPivot, "get_pivot_Injected(ZorvaEngine.Vector2&)");
ZORVA_RECT_CALL(RectTransform_SetVector2, s_SetPivot, "set_pivot_Injected(ZorvaEngine.Vector2&)");
#undef ZORVA_RECT_CALL

// Reports an error without throwing; the corner methods then return with the caller's array
// untouched. The transform goes along as the log's context.
void LogCornerError(const char* text, RectTransform* context)
{
    DebugLogHandler::Internal_Log(LogType::Error, LogOption::None, Tarvik::String::New(text), context);
}
} // namespace

// The delegate is static, so one subscription covers all RectTransforms; the handler receives the
// affected one as its argument.
void RectTransform::add_reapplyDrivenProperties(ReapplyDrivenProperties* value)
{
    Tarvik::AddHandler(reapplyDrivenProperties, value);
}

void RectTransform::remove_reapplyDrivenProperties(ReapplyDrivenProperties* value)
{
    Tarvik::RemoveHandler(reapplyDrivenProperties, value);
}

Rect RectTransform::get_rect()
{
    // Left unset here, because the engine call fills it before it is returned.
    Rect value;
    s_GetRect(ToScriptingObject(this), reinterpret_cast<Rectf*>(&value));
    return value;
}

// Generates a getter and a setter for one property. The setter passes the address of its own
// by-value parameter, so the engine sees a copy that lives only during the call.
#define ZORVA_RECT_VECTOR2_PROPERTY(name, getter, setter)                                                              \
    Vector2 RectTransform::get_##name()                                                                                \
    {                                                                                                                  \
        Vector2 value;                                                                                                 \
        getter(ToScriptingObject(this), Engine(&value));                                                               \
        return value;                                                                                                  \
    }                                                                                                                  \
    void RectTransform::set_##name(Vector2 value)                                                                      \
    {                                                                                                                  \
        setter(ToScriptingObject(this), Engine(&value));                                                               \
    }
ZORVA_RECT_VECTOR2_PROPERTY(anchorMin, s_GetAnchorMin, s_SetAnchorMin)
ZORVA_RECT_VECTOR2_PROPERTY(anchorMax, s_GetAnchorMax, s_SetAnchorMax)
ZORVA_RECT_VECTOR2_PROPERTY(anchoredPosition, s_GetAnchoredPosition, s_SetAnchoredPosition)
ZORVA_RECT_VECTOR2_PROPERTY(sizeDelta, s_GetSizeDelta, s_SetSizeDelta)
ZORVA_RECT_VECTOR2_PROPERTY(pivot, s_GetPivot, s_SetPivot)
#undef ZORVA_RECT_VECTOR2_PROPERTY

Vector3 RectTransform::get_anchoredPosition3D()
{
    // x and y come from the anchored position but z from the local position, since the anchored
    // position has only two components.
    const Vector2 anchored = get_anchoredPosition();
    return Vector3{anchored.x, anchored.y, get_localPosition().z};
}

void RectTransform::set_anchoredPosition3D(Vector3 value)
{
    // The anchored position is set before the local position is read. Reading it earlier would
    // write the old x and y back and undo the move; this way only z differs in the second write.
    set_anchoredPosition(Vector2{value.x, value.y});
    Vector3 local = get_localPosition();
    local.z = value.z;
    set_localPosition(local);
}

// Moves the minimum corner and leaves the maximum one in place. On one axis with anchored position
// 10, size delta 100 and pivot 0.5, the minimum offset is -40. Setting -20 gives offset 20, size
// delta 80 and anchored position 20: the minimum is now 20 - 40 = -20, and the maximum is still
// 60.
void RectTransform::set_offsetMin(Vector2 value)
{
    const Vector2 offset = value - (get_anchoredPosition() - Vector2::Scale(get_sizeDelta(), get_pivot()));
    set_sizeDelta(get_sizeDelta() - offset);
    set_anchoredPosition(get_anchoredPosition() + Vector2::Scale(offset, Vector2::get_one() - get_pivot()));
}

void RectTransform::set_offsetMax(Vector2 value)
{
    // The mirror case: the size grows by the offset and the position shifts by the pivot's share
    // of it. Anchored position 10, size delta 100 and pivot 0.5 put the maximum at 60; setting 80
    // gives size delta 120 and position 20, so the minimum stays at -40.
    const Vector2 offset =
        value - (get_anchoredPosition() + Vector2::Scale(get_sizeDelta(), Vector2::get_one() - get_pivot()));
    set_sizeDelta(get_sizeDelta() + offset);
    set_anchoredPosition(get_anchoredPosition() + Vector2::Scale(offset, get_pivot()));
}

void RectTransform::GetLocalCorners(Tarvik::Array<Vector3>* fourCornersArray)
{
    // A longer array is accepted, and the elements after the fourth are left alone.
    if (fourCornersArray == nullptr || fourCornersArray->Length() < 4)
    {
        LogCornerError("Calling GetLocalCorners with an array that is null or has less than 4 elements.", this);
        return;
    }
    const Rect r = get_rect();
    const float x = r.m_XMin;
    const float y = r.m_YMin;
    const float xMax = r.m_XMin + r.m_Width;
    const float yMax = r.m_YMin + r.m_Height;
    Tarvik::Array<Vector3>& corners = *fourCornersArray;
    // The order is minimum corner, then maximum y, then both maxima, then maximum x. A rectangle
    // at (-50, -25) of size 100 by 50 gives (-50,-25), (-50,25), (50,25), (50,-25), with z 0 in
    // local space.
    corners[0] = Vector3{x, y, 0.0f};
    corners[1] = Vector3{x, yMax, 0.0f};
    corners[2] = Vector3{xMax, yMax, 0.0f};
    corners[3] = Vector3{xMax, y, 0.0f};
}

void RectTransform::GetWorldCorners(Tarvik::Array<Vector3>* fourCornersArray)
{
    // Tested here as well as in GetLocalCorners, so that the message names this method and the
    // loop below is not reached with an unusable array.
    if (fourCornersArray == nullptr || fourCornersArray->Length() < 4)
    {
        LogCornerError("Calling GetWorldCorners with an array that is null or has less than 4 elements.", this);
        return;
    }
    // The caller's array doubles as working space: it first holds the local corners, which the
    // loop then replaces one by one with their world positions.
    GetLocalCorners(fourCornersArray);
    const Matrix4x4 localToWorld = get_localToWorldMatrix();
    for (int32_t i = 0; i < 4; ++i)
        (*fourCornersArray)[i] = localToWorld.MultiplyPoint((*fourCornersArray)[i]);
}

// Pins both anchors of one axis to the chosen parent edge, then sets size and position along that
// axis. Each vector is read, changed in one component and written back, so the other axis keeps
// its values.
void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size)
{
    const int32_t axis = edge == Edge::Top || edge == Edge::Bottom ? 1 : 0;
    const bool end = edge == Edge::Top || edge == Edge::Right;
    const float anchor = end ? 1.0f : 0.0f;

    Vector2 anchorMin = get_anchorMin();
    anchorMin.set_Item(axis, anchor);
    set_anchorMin(anchorMin);
    Vector2 anchorMax = get_anchorMax();
    anchorMax.set_Item(axis, anchor);
    set_anchorMax(anchorMax);

    Vector2 sizeDelta = get_sizeDelta();
    sizeDelta.set_Item(axis, size);
    // With both anchors at the same point the parent's size adds nothing, so the size delta is the
    // size itself.
    set_sizeDelta(sizeDelta);

    Vector2 anchored = get_anchoredPosition();
    const float pivot = get_pivot().get_Item(axis);
    // Measures from the edge to the pivot. With inset 10, size 100 and pivot 0.5, the left edge
    // gives 10 + 50 = 60 and the right edge -10 - 50 = -60, negative because the rectangle lies
    // inward from the maximum edge.
    anchored.set_Item(axis, end ? -inset - (1.0f - pivot) * size : inset + pivot * size);
    set_anchoredPosition(anchored);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
{
    // The enum value is used directly as the component index, so it must remain a valid Vector2
    // index.
    const int32_t index = static_cast<int32_t>(axis);
    Vector2 sizeDelta = get_sizeDelta();
    const float parentSize = GetParentSize().get_Item(index);
    // Subtracts the part of the size that the anchors already take from the parent. With a parent
    // size of 200 and a wanted size of 150, anchors 0 and 1 give -50, anchors 0.25 and 0.75 give
    // 50, and equal anchors give 150.
    sizeDelta.set_Item(index, size - parentSize * (get_anchorMax().get_Item(index) - get_anchorMin().get_Item(index)));
    set_sizeDelta(sizeDelta);
}

void RectTransform::SendReapplyDrivenProperties(RectTransform* driven)
{
    // Without subscribers the call does nothing.
    if (ReapplyDrivenProperties* handlers = reapplyDrivenProperties)
        handlers->Invoke(driven);
}

Vector2 RectTransform::GetParentSize()
{
    RectTransform* parent = Tarvik::As<RectTransform>(GetParent());
    // Covers a transform without a parent, a parent of another type, and a parent whose native
    // object is gone. The zero size makes SetSizeWithCurrentAnchors store the wanted size
    // unchanged, whatever the anchors are.
    if (parent == nullptr || !parent->IsNativeObjectAlive())
        return Vector2{0.0f, 0.0f};
    const Rect r = parent->get_rect();
    return Vector2{r.m_Width, r.m_Height};
}
} // namespace ZorvaEngine

using ZorvaEngine::RectTransform;

TARVIK_REGISTER(RectTransform, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "RectTransform")
{
    // Registered as private, so scripts subscribe through the add and remove methods.
    r.StaticField("reapplyDrivenProperties", &RectTransform::reapplyDrivenProperties)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.Method("add_reapplyDrivenProperties", &RectTransform::add_reapplyDrivenProperties);
    r.Method("remove_reapplyDrivenProperties", &RectTransform::remove_reapplyDrivenProperties);
    r.Method("get_rect", &RectTransform::get_rect);
    r.Method("get_anchorMin", &RectTransform::get_anchorMin);
    r.Method("set_anchorMin", &RectTransform::set_anchorMin);
    r.Method("get_anchorMax", &RectTransform::get_anchorMax);
    r.Method("set_anchorMax", &RectTransform::set_anchorMax);
    r.Method("get_anchoredPosition", &RectTransform::get_anchoredPosition);
    r.Method("set_anchoredPosition", &RectTransform::set_anchoredPosition);
    r.Method("get_sizeDelta", &RectTransform::get_sizeDelta);
    r.Method("set_sizeDelta", &RectTransform::set_sizeDelta);
    r.Method("get_pivot", &RectTransform::get_pivot);
    r.Method("set_pivot", &RectTransform::set_pivot);
    r.Method("get_anchoredPosition3D", &RectTransform::get_anchoredPosition3D);
    r.Method("set_anchoredPosition3D", &RectTransform::set_anchoredPosition3D);
    r.Method("set_offsetMin", &RectTransform::set_offsetMin);
    r.Method("set_offsetMax", &RectTransform::set_offsetMax);
    r.Method("GetLocalCorners", &RectTransform::GetLocalCorners);
    r.Method("GetWorldCorners", &RectTransform::GetWorldCorners);
    r.Method("SetInsetAndSizeFromParentEdge", &RectTransform::SetInsetAndSizeFromParentEdge);
    r.Method("SetSizeWithCurrentAnchors", &RectTransform::SetSizeWithCurrentAnchors);
    r.Method("SendReapplyDrivenProperties", &RectTransform::SendReapplyDrivenProperties);
}
TARVIK_REGISTER_NESTED_ENUM(RectTransform::Edge, RectTransform, ZorvaEngine::kCoreModuleImage, "Edge");
TARVIK_REGISTER_NESTED_ENUM(RectTransform::Axis, RectTransform, ZorvaEngine::kCoreModuleImage, "Axis");
// The body is empty because the nested delegate type has no fields or methods to list here.
TARVIK_REGISTER_NESTED(RectTransform::ReapplyDrivenProperties, RectTransform, ZorvaEngine::kCoreModuleImage,
                       "ReapplyDrivenProperties")
{
}
