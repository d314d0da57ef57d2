/*
 * Turns a pointer event into hits on the graphics of one canvas. Raycast resolves the event camera
 * and display, rejects pointers outside the viewport and asks BlockingDistance how far the ray
 * runs before a collider stops it. RaycastCanvasGraphics then filters and sorts the candidates
 * into m_RaycastResults, and Raycast drops the reversed, behind-camera and blocked ones before
 * appending the rest to the caller's list. m_RaycastResults belongs to one raycaster, while
 * s_SortedGraphics is a scratch list shared by all of them, so it has to be empty between calls.
 */
#include "packages/ui/EventSystem/Raycasters/GraphicRaycaster.h"

#include "packages/ui/EventSystem/EventData.h"
#include "packages/ui/EventSystem/Raycasters/PhysicsQueryCache.h"

#include "ScriptAPI/Core/Display.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/CanvasRenderer.h"
#include "ScriptAPI/UI/RectTransformUtility.h"

#include "Tarvik/Registration.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZorvaEngine::UI
{
Tarvik::List<Graphic*>* GraphicRaycaster::s_SortedGraphics = nullptr;

namespace
{
// Largest finite float, so with no blocker an ordinary distance passes the final distance check in
// Raycast, as does the 0 used for overlay canvases.
constexpr float kNoBlockingHit = std::numeric_limits<float>::max();

bool IsOverlay(Canvas* canvas)
{
    return canvas->get_renderMode() == RenderMode::ScreenSpaceOverlay;
}

Tarvik::List<Graphic*>* SortedGraphics()
{
    if (GraphicRaycaster::s_SortedGraphics == nullptr)
        GraphicRaycaster::s_SortedGraphics = Tarvik::New<Tarvik::List<Graphic*>>();
    return GraphicRaycaster::s_SortedGraphics;
}
} // namespace

GraphicRaycaster::GraphicRaycaster() : m_RaycastResults(Tarvik::New<Tarvik::List<Graphic*>>()) {}

Canvas* GraphicRaycaster::get_canvas()
{
    // Looked up again whenever the cached canvas fails the object test. GetComponent may find
    // none, so callers must still check the result.
    if (!ZorvaEngine::Object::op_Implicit(m_Canvas))
        m_Canvas = GetComponent<Canvas>();
    return m_Canvas;
}

int32_t GraphicRaycaster::get_sortOrderPriority()
{
    Canvas* canvas = get_canvas();
    if (ZorvaEngine::Object::op_Implicit(canvas) && IsOverlay(canvas))
        return canvas->get_sortingOrder();
    return BaseRaycaster::get_sortOrderPriority();
}

int32_t GraphicRaycaster::get_renderOrderPriority()
{
    Canvas* canvas = get_canvas();
    // The render order is read from the root canvas, whereas the sort order above comes from the
    // canvas itself.
    if (ZorvaEngine::Object::op_Implicit(canvas) && IsOverlay(canvas))
        return canvas->get_rootCanvas()->get_renderOrder();
    return BaseRaycaster::get_renderOrderPriority();
}

Camera* GraphicRaycaster::get_eventCamera()
{
    Canvas* canvas = get_canvas();
    if (!ZorvaEngine::Object::op_Implicit(canvas) || IsOverlay(canvas))
        return nullptr;
    Camera* worldCamera = canvas->get_worldCamera();
    // Screen-space camera mode without a camera ends here with null, and Raycast then normalises
    // the pointer by screen size; a world canvas in the same state goes on to the main camera.
    if (canvas->get_renderMode() == RenderMode::ScreenSpaceCamera && !ZorvaEngine::Object::op_Implicit(worldCamera))
        return nullptr;
    return ZorvaEngine::Object::op_Implicit(worldCamera) ? worldCamera : Camera::get_main();
}

float GraphicRaycaster::BlockingDistance(Ray ray, Camera* currentEventCamera)
{
    float hitDistance = kNoBlockingHit;
    float distanceToClipPlane = 100.0f;
    if (currentEventCamera != nullptr)
    {
        const float projectionDirection = ray.get_direction().z;
        // Turns the clip range into a length along the ray, which grows as the ray leans away from
        // the z axis: near 0.3, far 1000 and a direction z of 0.5 give 999.7 / 0.5 = 1999.4. A z
        // of about 0 would divide by zero, so the reach becomes infinite; fabs covers rays that
        // point towards negative z.
        distanceToClipPlane =
            Mathf::Approximately(0.0f, projectionDirection)
                ? std::numeric_limits<float>::infinity()
                : std::fabs((currentEventCamera->get_farClipPlane() - currentEventCamera->get_nearClipPlane()) /
                            projectionDirection);
    }
    PhysicsQueryCache* queries = PhysicsQueryCache::get_instance();
    if (m_BlockingObjects == BlockingObjects::ThreeD || m_BlockingObjects == BlockingObjects::All)
    {
        // The callback is null when its query could not be bound; this kind of collider then
        // blocks nothing.
        if (queries->raycast3DAll != nullptr)
        {
            Tarvik::Array<RaycastHit>* hits = queries->raycast3DAll->Invoke(ray, distanceToClipPlane, m_BlockingMask);
            hitDistance = hits != nullptr && hits->Length() > 0 ? (*hits)[0].m_Distance : kNoBlockingHit;
        }
    }
    if (m_BlockingObjects == BlockingObjects::TwoD || m_BlockingObjects == BlockingObjects::All)
    {
        if (queries->getRayIntersectionAll != nullptr)
        {
            Tarvik::Array<RaycastHit2D>* hits =
                queries->getRayIntersectionAll->Invoke(ray, distanceToClipPlane, m_BlockingMask);
            if (hits != nullptr && hits->Length() > 0)
                hitDistance = (*hits)[0].m_Distance;
        }
    }
    return hitDistance;
}

void GraphicRaycaster::Raycast(PointerEventData* eventData, Tarvik::List<RaycastResult>* resultAppendList)
{
    Canvas* canvas = get_canvas();
    if (!ZorvaEngine::Object::op_Implicit(canvas))
        return;
    Tarvik::List<Graphic*>* canvasGraphics = GraphicRegistry::GetGraphicsForCanvas(canvas);
    if (canvasGraphics == nullptr || canvasGraphics->Count() == 0)
        return;

    Camera* currentEventCamera = get_eventCamera();
    const int32_t displayIndex = IsOverlay(canvas) || currentEventCamera == nullptr
                                     ? canvas->get_targetDisplay()
                                     : currentEventCamera->get_targetDisplay();

    // The z of the answer carries the display index. A zero vector means there is no display
    // information, and the raw event position is used instead.
    Vector3 eventPosition = Display::RelativeMouseAt(Vector3(eventData->position.x, eventData->position.y, 0));
    if (eventPosition != Vector3::get_zero())
    {
        // The platform reports displays: a pointer on another display misses this canvas.
        if (static_cast<int32_t>(eventPosition.z) != displayIndex)
            return;
    }
    else
        eventPosition = Vector3(eventData->position.x, eventData->position.y, 0);

    Vector2 pos;
    if (currentEventCamera == nullptr)
    {
        // Without a camera the position is normalised by hand. Display 0 uses the screen size, a
        // further listed display its system size: x = 960 on a display 1920 wide gives 0.5.
        float w = static_cast<float>(Screen::get_width());
        float h = static_cast<float>(Screen::get_height());
        Tarvik::Array<Display*>* displays = Display::get_displays();
        if (displayIndex > 0 && displays != nullptr && displayIndex < displays->Length())
        {
            w = static_cast<float>((*displays)[displayIndex]->get_systemWidth());
            h = static_cast<float>((*displays)[displayIndex]->get_systemHeight());
        }
        pos = Vector2(eventPosition.x / w, eventPosition.y / h);
    }
    else
    {
        const Vector3 viewport = currentEventCamera->ScreenToViewportPoint(eventPosition);
        pos = Vector2(viewport.x, viewport.y);
    }
    // Off the viewport (an edge itself is inside).
    if (pos.x < 0.0f || pos.x > 1.0f || pos.y < 0.0f || pos.y > 1.0f)
        return;

    Ray ray{};
    if (currentEventCamera != nullptr)
        ray = currentEventCamera->ScreenPointToRay(eventPosition);
    float hitDistance = kNoBlockingHit;
    // Colliders do not block an overlay canvas: its limit stays at the largest float and its
    // graphics have distance 0.
    if (!IsOverlay(canvas) && m_BlockingObjects != BlockingObjects::None)
        hitDistance = BlockingDistance(ray, currentEventCamera);

    // RaycastCanvasGraphics appends, so the hits of the previous event must go first.
    m_RaycastResults->Clear();
    RaycastCanvasGraphics(canvas, currentEventCamera, Vector2(eventPosition.x, eventPosition.y), canvasGraphics,
                          m_RaycastResults);

    for (int32_t index = 0; index < m_RaycastResults->Count(); ++index)
    {
        Graphic* graphic = (*m_RaycastResults)[index];
        GameObject* go = graphic->get_gameObject();
        Transform* transform = go->get_transform();
        if (m_IgnoreReversedGraphics)
        {
            const Vector3 forward(0, 0, 1);
            const Vector3 cameraForward =
                currentEventCamera != nullptr ? currentEventCamera->get_transform()->get_rotation() * forward : forward;
            const Vector3 dir = transform->get_rotation() * forward;
            // Compares where the graphic and the view face. A graphic turned 180 degrees about y
            // under an unrotated camera gives a dot product of -1 and is skipped; one seen exactly
            // edge-on gives 0 and is skipped too.
            if (Vector3::Dot(cameraForward, dir) <= 0)
                continue;
        }

        float distance = 0;
        if (currentEventCamera != nullptr && !IsOverlay(canvas))
        {
            const Vector3 graphicForward = transform->get_forward();
            // Intersects the ray with the graphic's plane: dot(n, p - o) / dot(n, d). With the
            // plane at z = 10, the origin at 0, n = (0, 0, 1) and a direction z of 0.8, that is 10
            // / 0.8 = 12.5. A negative value means the plane lies behind the ray's origin.
            distance = Vector3::Dot(graphicForward, transform->get_position() - ray.get_origin()) /
                       Vector3::Dot(graphicForward, ray.get_direction());
            if (distance < 0)
                continue;
        }
        // A graphic at the same distance as the collider counts as blocked: with a blocker at 10,
        // a graphic at 10 is dropped and one at 9.5 stays.
        if (distance >= hitDistance)
            continue;

        RaycastResult castResult{};
        castResult.m_GameObject = go;
        castResult.module = this;
        castResult.distance = distance;
        castResult.screenPosition = Vector2(eventPosition.x, eventPosition.y);
        // The list's length before the append, counting hits of other raycasters: if three are
        // already there, the first one added here gets index 3.
        castResult.index = static_cast<float>(resultAppendList->Count());
        castResult.depth = graphic->get_depth();
        castResult.sortingLayer = canvas->get_sortingLayerID();
        castResult.sortingOrder = canvas->get_sortingOrder();
        castResult.worldPosition = ray.get_origin() + ray.get_direction() * distance;
        castResult.worldNormal = transform->get_forward() * -1.0f;
        resultAppendList->Add(castResult);
    }
}

void GraphicRaycaster::RaycastCanvasGraphics(Canvas*, Camera* eventCamera, Vector2 pointerPosition,
                                             Tarvik::List<Graphic*>* foundGraphics, Tarvik::List<Graphic*>* results)
{
    Tarvik::List<Graphic*>* sorted = SortedGraphics();
    for (int32_t i = 0; i < foundGraphics->Count(); ++i)
    {
        Graphic* graphic = (*foundGraphics)[i];
        // Depth -1: the graphic's renderer has no render instruction, so nothing of it is on screen.
        if (graphic->get_depth() == -1 || !graphic->get_raycastTarget() || graphic->get_canvasRenderer()->get_cull())
            continue;
        if (!RectTransformUtility::ContainsScreenPoint(graphic->get_rectTransform(), pointerPosition, eventCamera))
            continue;
        // Checks the graphic's position against the far plane, not its corners, so a tilted
        // graphic is kept or dropped as a whole.
        if (eventCamera != nullptr && eventCamera->WorldToScreenPoint(graphic->get_rectTransform()->get_position()).z >
                                          eventCamera->get_farClipPlane())
            continue;
        if (graphic->Raycast(pointerPosition, eventCamera))
            sorted->Add(graphic);
    }
    // Each depth is read once; the graphic drawn last comes first.
    const int32_t count = sorted->Count();
    Graphic** items = sorted->Items()->Items();
    // Sorts the list's backing array in place. Only the first count slots hold graphics, so the
    // end must not be taken from the array's own length. The swapped operands make the order
    // descending: depths 2, 7, 5 become 7, 5, 2. Graphics of equal depth come out in no guaranteed
    // order.
    std::sort(items, items + count, [](Graphic* a, Graphic* b) { return b->get_depth() < a->get_depth(); });
    for (int32_t i = 0; i < count; ++i)
        results->Add(items[i]);
    // Leaves the shared list empty for the next call; a leftover would be reported as a hit of
    // another canvas.
    sorted->Clear();
}
} // namespace ZorvaEngine::UI

namespace
{
Tarvik::Object* FormerlyIgnoreReversedGraphics()
{
    return Tarvik::New<ZorvaEngine::Serialization::FormerlySerializedAsAttribute>(
        Tarvik::String::New("ignoreReversedGraphics"));
}
Tarvik::Object* FormerlyBlockingObjects()
{
    return Tarvik::New<ZorvaEngine::Serialization::FormerlySerializedAsAttribute>(
        Tarvik::String::New("blockingObjects"));
}
} // namespace

TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::UI::GraphicRaycaster::BlockingObjects, ZorvaEngine::UI::GraphicRaycaster,
                            ZorvaEngine::UI::kUIImage, "GraphicRaycaster/BlockingObjects");

TARVIK_REGISTER(ZorvaEngine::UI::GraphicRaycaster, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "GraphicRaycaster")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::GraphicRaycaster;
    using FormerName = ZorvaEngine::Serialization::FormerlySerializedAsAttribute;
    // The members are public in C++, where this block takes their addresses; the flag registers
    // them as private.
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    r.Field("m_IgnoreReversedGraphics", &GraphicRaycaster::m_IgnoreReversedGraphics)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlyIgnoreReversedGraphics);
    r.Field("m_BlockingObjects", &GraphicRaycaster::m_BlockingObjects)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlyBlockingObjects);
    r.Field("m_BlockingMask", &GraphicRaycaster::m_BlockingMask).Attribute<SerializeField>();
    r.Field("m_Canvas", &GraphicRaycaster::m_Canvas).Flags(kPrivate);
    r.Field("m_RaycastResults", &GraphicRaycaster::m_RaycastResults).Flags(kPrivate);
    r.StaticField("s_SortedGraphics", &GraphicRaycaster::s_SortedGraphics)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.Method("get_sortOrderPriority", &GraphicRaycaster::get_sortOrderPriority);
    r.Method("get_renderOrderPriority", &GraphicRaycaster::get_renderOrderPriority);
    r.Method("get_eventCamera", &GraphicRaycaster::get_eventCamera);
    r.Method("get_ignoreReversedGraphics", &GraphicRaycaster::get_ignoreReversedGraphics);
    r.Method("set_ignoreReversedGraphics", &GraphicRaycaster::set_ignoreReversedGraphics);
    r.Method("get_blockingObjects", &GraphicRaycaster::get_blockingObjects);
    r.Method("set_blockingObjects", &GraphicRaycaster::set_blockingObjects);
    r.Method("Raycast", &GraphicRaycaster::Raycast);
    r.Method("RaycastCanvasGraphics", &GraphicRaycaster::RaycastCanvasGraphics);
}
