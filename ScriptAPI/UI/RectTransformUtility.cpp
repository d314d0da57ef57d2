/*
 * Converts between screen points and UI rectangles, and mirrors or transposes rectangle layouts.
 * Point conversion runs in stages: ScreenRay makes a ray, ScreenPointToPlanePoint meets it with
 * the rectangle's plane, and ScreenPointToRectLocal moves the hit into local space. The layout
 * methods edit pivots, anchors, positions and sizes through the RectTransform accessors, handling
 * children before their parent when recursive. Pixel adjustment, the rectangle hit test and the
 * profiler hooks are passed on to engine calls.
 */
#include "ScriptAPI/UI/RectTransformUtility.h"

#include "Runtime/Export/UI/UIBindings.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Quaternion.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

#include <utility>

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;

// The point calls below reinterpret Vector2 addresses as Vector2f, so a size difference must fail
// the build.
static_assert(sizeof(Vector2) == sizeof(Vector2f), "script and engine points share their layout");

// The first Vector2& is the input point and the last one receives the result. The forwarder must
// pass its arguments in this order.
InternalCall<RectTransformUtility_PixelAdjustPoint_Injected_Function> s_PixelAdjustPoint(
    "ZorvaEngine.RectTransformUtility::PixelAdjustPoint_Injected(ZorvaEngine.Vector2&,ZorvaEngine.Transform,"
    "ZorvaEngine.Canvas,ZorvaEngine.Vector2&)");
InternalCall<RectTransformUtility_PixelAdjustRect_Injected_Function> s_PixelAdjustRect(
    "ZorvaEngine.RectTransformUtility::PixelAdjustRect_Injected(ZorvaEngine.RectTransform,ZorvaEngine.Canvas,"
    "ZorvaEngine.Rect&)");
InternalCall<RectTransformUtility_PointInRectangle_Injected_Function> s_PointInRectangle(
    "ZorvaEngine.RectTransformUtility::PointInRectangle_Injected(ZorvaEngine.Vector2&,ZorvaEngine.RectTransform,"
    "ZorvaEngine.Camera)");
InternalCall<UISystemProfilerApi_BeginSample_Function>
    s_BeginSample("ZorvaEngine.UISystemProfilerApi::BeginSample(ZorvaEngine.UISystemProfilerApi/SampleType)");
InternalCall<UISystemProfilerApi_EndSample_Function>
    s_EndSample("ZorvaEngine.UISystemProfilerApi::EndSample(ZorvaEngine.UISystemProfilerApi/SampleType)");
InternalCall<UISystemProfilerApi_AddMarker_Function>
    s_AddMarker("ZorvaEngine.UISystemProfilerApi::AddMarker(System.String,ZorvaEngine.Object)");

// Engine-object test: a destroyed camera counts as none.
bool Exists(Object* object)
{
    // Uses the engine's own conversion to bool, because a destroyed object can still have a
    // non-null script pointer that a plain nullptr test would accept.
    return Object::op_Implicit(object);
}

// Visits direct children only; deeper levels are reached when the change itself recurses. Children
// whose transform is not a RectTransform are skipped, along with whatever lies below them.
template <class Change> void ForEachChildRect(RectTransform* rect, Change&& change)
{
    // The count is read again each turn: a change may add or remove children.
    for (int32_t i = 0; i < rect->get_childCount(); ++i)
        if (auto* child = Tarvik::As<RectTransform>(rect->GetChild(i)))
            change(child);
}

void SwapVector(Vector2& value)
{
    std::swap(value.x, value.y);
}
} // namespace

// With no camera, the ray starts at z = -100 above the pixel and runs along +z. Screen point (200,
// 150) gives origin (200, 150, -100) and direction (0, 0, 1), which meets a rectangle at z = 0
// after 100 units.
Ray RectTransformUtility::ScreenRay(Camera* camera, Vector2 screenPoint)
{
    if (Exists(camera))
        return camera->ScreenPointToRay(Vector2(screenPoint.x, screenPoint.y), Camera::MonoOrStereoscopicEye::Mono);
    return Ray(Vector3(screenPoint.x, screenPoint.y, -100.0f), Vector3(0, 0, 1));
}

// Hits the infinite plane of the rectangle, not its bounds, so a point outside the edges still
// succeeds. Use PointInRectangle to test containment.
bool RectTransformUtility::ScreenPointToPlanePoint(RectTransform* rect, Vector2 screenPoint, Camera* camera,
                                                   Vector3& worldPoint)
{
    // Cleared up front so that a miss leaves (0, 0, 0) in the output and not a stale value.
    worldPoint = Vector3(0, 0, 0);
    const Ray ray = ScreenRay(camera, screenPoint);
    // A null rectangle raises an exception instead of returning false, and does so after the
    // output was cleared and the ray built.
    if (rect == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    // The normal is the rectangle's own backward axis. Unrotated, it is (0, 0, -1), facing the
    // origin of the camera-less ray.
    const Plane plane(rect->get_rotation() * Vector3(0, 0, -1), rect->get_position());
    float enter = 0.0f;
    if (!plane.Raycast(ray, enter))
        return false;
    worldPoint = ray.GetPoint(enter);
    return true;
}

// Adds one step to ScreenPointToPlanePoint: the world hit is taken into the rectangle's space. The
// output stays (0, 0) on a miss.
bool RectTransformUtility::ScreenPointToRectLocal(RectTransform* rect, Vector2 screenPoint, Camera* camera,
                                                  Vector2& localPoint)
{
    localPoint = Vector2(0, 0);
    Vector3 worldPoint;
    if (!ScreenPointToPlanePoint(rect, screenPoint, camera, worldPoint))
        return false;
    // The hit lies on the rectangle's plane, so local z is zero apart from rounding and can be
    // dropped.
    const Vector3 local = rect->InverseTransformPoint(worldPoint);
    localPoint = Vector2(local.x, local.y);
    return true;
}

// Without a live camera, world x and y already are the screen position, and z is discarded.
Vector2 RectTransformUtility::WorldPointToScreen(Camera* camera, Vector3 worldPoint)
{
    if (!Exists(camera))
        return Vector2(worldPoint.x, worldPoint.y);
    const Vector3 screen = camera->WorldToScreenPoint(worldPoint, Camera::MonoOrStereoscopicEye::Mono);
    return Vector2(screen.x, screen.y);
}

// Flips the layout along one axis, 0 for x or 1 for y. The pivot is flipped in both modes;
// position and anchors are flipped only when keepPositioning is false. A null or destroyed
// rectangle is ignored without an exception.
void RectTransformUtility::MirrorLayoutOnAxis(RectTransform* rect, int32_t axis, bool keepPositioning, bool recursive)
{
    if (!Exists(rect))
        return;
    // The axis is checked before any child changes, so a bad axis leaves the whole hierarchy as it was.
    Vector2().get_Item(axis);
    // Children get keepPositioning = false whatever the caller chose, since they must move to
    // mirrored places inside their parent. The caller's choice applies to the top rectangle alone.
    if (recursive)
        ForEachChildRect(rect, [&](RectTransform* child) { MirrorLayoutOnAxis(child, axis, false, true); });
    Vector2 pivot = rect->get_pivot();
    // The pivot is a fraction of the size, so it mirrors around 0.5: 0.25 becomes 0.75.
    pivot.set_Item(axis, 1.0f - pivot.get_Item(axis));
    rect->set_pivot(pivot);
    if (keepPositioning)
        return;
    Vector2 position = rect->get_anchoredPosition();
    position.set_Item(axis, -position.get_Item(axis));
    rect->set_anchoredPosition(position);
    Vector2 anchorMin = rect->get_anchorMin();
    Vector2 anchorMax = rect->get_anchorMax();
    // Saved because the next line overwrites it. Anchors 0.1 and 0.4 become 0.6 and 0.9: the two
    // trade roles so that min stays below max. Without the saved value, max would be computed from
    // the new min and come out as 0.4.
    const float oldMin = anchorMin.get_Item(axis);
    anchorMin.set_Item(axis, 1.0f - anchorMax.get_Item(axis));
    anchorMax.set_Item(axis, 1.0f - oldMin);
    rect->set_anchorMin(anchorMin);
    rect->set_anchorMax(anchorMax);
}

// Exchanges x and y throughout the layout. Pivot and size are swapped in both modes, position and
// anchors only when keepPositioning is false. Applying it twice with the same arguments restores
// the swapped values.
void RectTransformUtility::SwapLayoutAxes(RectTransform* rect, bool keepPositioning, bool recursive)
{
    if (!Exists(rect))
        return;
    // As in mirroring, children are swapped with positioning included, even if the top rectangle
    // keeps its own.
    if (recursive)
        ForEachChildRect(rect, [&](RectTransform* child) { SwapLayoutAxes(child, false, true); });
    Vector2 pivot = rect->get_pivot();
    SwapVector(pivot);
    rect->set_pivot(pivot);
    // A sizeDelta of (100, 30) becomes (30, 100).
    Vector2 size = rect->get_sizeDelta();
    SwapVector(size);
    rect->set_sizeDelta(size);
    if (keepPositioning)
        return;
    Vector2 position = rect->get_anchoredPosition();
    SwapVector(position);
    rect->set_anchoredPosition(position);
    // Both anchors swap their own components, so a min no larger than max on both axes stays that
    // way: (0, 0.2)-(0.5, 1) becomes (0.2, 0)-(1, 0.5).
    Vector2 anchorMin = rect->get_anchorMin();
    SwapVector(anchorMin);
    rect->set_anchorMin(anchorMin);
    Vector2 anchorMax = rect->get_anchorMax();
    SwapVector(anchorMax);
    rect->set_anchorMax(anchorMax);
}

// Input and output are separate locals, so the engine writes its answer without touching the point
// it reads.
Vector2 RectTransformUtility::PixelAdjustPoint(Vector2 point, Transform* elementTransform, Canvas* canvas)
{
    Vector2 result(0, 0);
    s_PixelAdjustPoint(reinterpret_cast<const Vector2f*>(&point), ToScriptingObject(elementTransform),
                       ToScriptingObject(canvas), reinterpret_cast<Vector2f*>(&result));
    return result;
}

Rect RectTransformUtility::PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas)
{
    Rect result{};
    s_PixelAdjustRect(ToScriptingObject(rectTransform), ToScriptingObject(canvas),
                      reinterpret_cast<RectT<float>*>(&result));
    return result;
}

// Takes the point first, whereas ContainsScreenPoint takes the rectangle first and reorders its
// arguments to call this.
bool RectTransformUtility::PointInRectangle(Vector2 screenPoint, RectTransform* rect, Camera* camera)
{
    return s_PointInRectangle(reinterpret_cast<const Vector2f*>(&screenPoint), ToScriptingObject(rect),
                              ToScriptingObject(camera)) != 0;
}

void UISystemProfilerApi::BeginSample(SampleType type)
{
    s_BeginSample(int32_t(type));
}

void UISystemProfilerApi::EndSample(SampleType type)
{
    s_EndSample(int32_t(type));
}

// The string is passed on as the same pointer under the engine's type; no copy is made here.
void UISystemProfilerApi::AddMarker(Tarvik::String* name, Object* obj)
{
    s_AddMarker(reinterpret_cast<ScriptingStringPtr>(name), ToScriptingObject(obj));
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::RectTransformUtility, ZorvaEngine::kUIModuleImage, "ZorvaEngine", "RectTransformUtility")
{
    using ZorvaEngine::RectTransformUtility;
    r.Method("ContainsScreenPoint", &RectTransformUtility::ContainsScreenPoint);
    // Out(3) marks the fourth parameter, counted from zero, as the output: rect 0, screenPoint 1,
    // camera 2, worldPoint 3. Inserting a parameter before it means changing this number.
    r.Method("ScreenPointToPlanePoint", &RectTransformUtility::ScreenPointToPlanePoint).Out(3);
    r.Method("ScreenPointToRectLocal", &RectTransformUtility::ScreenPointToRectLocal).Out(3);
    r.Method("ScreenRay", &RectTransformUtility::ScreenRay);
    r.Method("WorldPointToScreen", &RectTransformUtility::WorldPointToScreen);
    r.Method("MirrorLayoutOnAxis", &RectTransformUtility::MirrorLayoutOnAxis);
    r.Method("SwapLayoutAxes", &RectTransformUtility::SwapLayoutAxes);
    r.Method("SwapComponents", &RectTransformUtility::SwapComponents);
    r.Method("PixelAdjustPoint", &RectTransformUtility::PixelAdjustPoint);
    r.Method("PixelAdjustRect", &RectTransformUtility::PixelAdjustRect);
    r.Method("PointInRectangle", &RectTransformUtility::PointInRectangle);
}

TARVIK_REGISTER(ZorvaEngine::UISystemProfilerApi, ZorvaEngine::kUIModuleImage, "ZorvaEngine", "UISystemProfilerApi")
{
    using ZorvaEngine::UISystemProfilerApi;
    r.Method("BeginSample", &UISystemProfilerApi::BeginSample);
    r.Method("EndSample", &UISystemProfilerApi::EndSample);
    r.Method("AddMarker", &UISystemProfilerApi::AddMarker);
}

// The enum is nested, so it is registered against its enclosing class and stays outside the method
// block above.
TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::UISystemProfilerApi::SampleType, ZorvaEngine::UISystemProfilerApi,
                            ZorvaEngine::kUIModuleImage, "SampleType");
