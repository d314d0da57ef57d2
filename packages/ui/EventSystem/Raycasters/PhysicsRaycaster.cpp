/*
 * Turns a pointer event into hits on 3D or 2D colliders. Both Raycast methods follow one path:
 * ComputeRayAndDistance checks the display and the camera's rectangle and builds the ray,
 * QueryHits runs the cached physics query, and each hit is appended to the caller's list through
 * Hit. The 3D path sorts by distance first; the 2D path keeps the query's order and adds the
 * renderer's sorting values. The hit arrays stay in the raycaster between calls, so entries past
 * the returned count may be stale and must not be read.
 */
#include "packages/ui/EventSystem/Raycasters/PhysicsRaycaster.h"

#include "packages/ui/EventSystem/EventData.h"
#include "packages/ui/EventSystem/Raycasters/PhysicsQueryCache.h"

#include "ScriptAPI/Core/ComponentAttributes.h"
#include "ScriptAPI/Core/Display.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Physics/Collider.h"

#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZorvaEngine::UI
{
namespace
{
// Appended by value; the index is the list's length before the append.
RaycastResult Hit(GameObject* go, BaseRaycaster* module, float distance, Vector3 worldPosition, Vector3 worldNormal,
                  Vector2 screenPosition, int32_t count)
{
    // Fields not assigned below, such as depth and the sorting values, stay zero. The 2D raycaster
    // overwrites the sorting pair afterwards when the hit object has a renderer.
    RaycastResult result{};
    result.m_GameObject = go;
    result.module = module;
    result.distance = distance;
    result.worldPosition = worldPosition;
    result.worldNormal = worldNormal;
    result.screenPosition = screenPosition;
    result.index = static_cast<float>(count);
    return result;
}

GameObject* GameObjectOf(Component* collider)
{
    // A hit without a usable collider still gets a result, with a null object that get_isValid
    // rejects.
    return ZorvaEngine::Object::op_Implicit(collider) ? collider->get_gameObject() : nullptr;
}

// The buffer of the configured size, made anew only when the size changed.
template <class T> Tarvik::Array<T>* SizedBuffer(Tarvik::Array<T>* buffer, int32_t size, int32_t& lastSize)
{
    // lastSize refers to the caller's field, so the change is remembered: raising the limit from 8
    // to 16 makes one new array, and later casts with 16 reuse it.
    if (buffer == nullptr || size != lastSize)
    {
        lastSize = size;
        return Tarvik::Array<T>::New(size);
    }
    return buffer;
}
// The hits of the ray: all of them (a new array) without a limit, else at most the limit into the kept buffer.
// False when the query needed is not available.
template <class T, class AllQuery, class BufferQuery>
bool QueryHits(AllQuery* all, BufferQuery* buffered, Ray ray, float distance, int32_t mask, int32_t limit,
               int32_t& lastSize, Tarvik::Array<T>*& hits, int32_t& count)
{
    // The two modes need different queries, so one can work while the other is unavailable.
    if (limit == 0)
    {
        if (all == nullptr)
            return false;
        hits = all->Invoke(ray, distance, mask);
        count = hits != nullptr ? hits->Length() : 0;
    }
    else
    {
        if (buffered == nullptr)
            return false;
        hits = SizedBuffer(hits, limit, lastSize);
        // The raw answer is trimmed below to the array's length: with a buffer of 4, an answer of
        // 7 counts as 4 and one of -1 as 0, so the callers' loops stay inside the array.
        count = buffered->Invoke(ray, hits, distance, mask);
    }
    // A query may answer more than it wrote.
    count = std::clamp(count, 0, hits != nullptr ? hits->Length() : 0);
    return true;
}
} // namespace

Camera* PhysicsRaycaster::get_eventCamera()
{
    if (!ZorvaEngine::Object::op_Implicit(m_EventCamera))
        m_EventCamera = GetComponent<Camera>();
    // The main camera is only returned, not stored in m_EventCamera, so a camera added to this
    // object later is still picked up. There may be no main camera either, which is why the
    // callers test for null.
    return ZorvaEngine::Object::op_Implicit(m_EventCamera) ? m_EventCamera : Camera::get_main();
}

int32_t PhysicsRaycaster::get_depth()
{
    Camera* camera = get_eventCamera();
    // The cast drops the fraction, so camera depths 1.2 and 1.9 both give 1.
    return camera != nullptr ? static_cast<int32_t>(camera->get_depth()) : 0xFFFFFF;
}

int32_t PhysicsRaycaster::get_finalEventMask()
{
    Camera* camera = get_eventCamera();
    // A layer must be both drawn by the camera and chosen in the event mask: a culling mask of 7
    // and an event mask of 12 leave 4.
    return camera != nullptr ? camera->get_cullingMask() & m_EventMask : kNoEventMaskSet;
}

bool PhysicsRaycaster::ComputeRayAndDistance(PointerEventData* eventData, Ray& ray, float& distanceToClipPlane)
{
    Camera* camera = get_eventCamera();
    if (camera == nullptr)
        return false;
    Vector3 eventPosition = Display::RelativeMouseAt(Vector3(eventData->position.x, eventData->position.y, 0));
    if (eventPosition != Vector3::get_zero())
    {
        // The platform reports displays: the pointer must be on the camera's.
        if (static_cast<int32_t>(eventPosition.z) != camera->get_targetDisplay())
            return false;
    }
    else
        eventPosition = Vector3(eventData->position.x, eventData->position.y, 0);
    // Tested in pixels after the display is resolved, so a camera that covers only part of the
    // screen answers only for pointers inside that part.
    if (!camera->get_pixelRect().Contains(eventPosition))
        return false;
    ray = camera->ScreenPointToRay(eventPosition);
    const float projectionDirection = ray.get_direction().z;
    // Length of the ray between the clip planes: near 1, far 101 and a direction z of -0.8 give
    // |100 / -0.8| = 125. A z of about 0 gives infinity instead of a division by zero.
    distanceToClipPlane =
        Mathf::Approximately(0.0f, projectionDirection)
            ? std::numeric_limits<float>::infinity()
            : std::fabs((camera->get_farClipPlane() - camera->get_nearClipPlane()) / projectionDirection);
    return true;
}

void PhysicsRaycaster::Raycast(PointerEventData* eventData, Tarvik::List<RaycastResult>* resultAppendList)
{
    Ray ray{};
    float distanceToClipPlane = 0;
    if (!ComputeRayAndDistance(eventData, ray, distanceToClipPlane))
        return;
    PhysicsQueryCache* queries = PhysicsQueryCache::get_instance();
    int32_t hitCount = 0;
    if (!QueryHits(queries->raycast3DAll, queries->getRaycastNonAlloc, ray, distanceToClipPlane, get_finalEventMask(),
                   m_MaxRayIntersections, m_LastMaxRayIntersections, m_Hits, hitCount))
        return;
    // Nearest first, sorted in place. The range ends at hitCount because later slots of a kept
    // buffer may hold hits of an earlier cast, which would otherwise be mixed in. Being stable,
    // the sort leaves hits of equal distance in the order the query gave them.
    if (hitCount > 1)
        std::stable_sort(m_Hits->Items(), m_Hits->Items() + hitCount,
                         [](const RaycastHit& a, const RaycastHit& b) { return a.m_Distance < b.m_Distance; });
    for (int32_t b = 0; b < hitCount; ++b)
    {
        const RaycastHit& hit = (*m_Hits)[b];
        resultAppendList->Add(Hit(GameObjectOf(hit.get_collider()), this, hit.m_Distance, hit.m_Point, hit.m_Normal,
                                  eventData->position, resultAppendList->Count()));
    }
}

void Physics2DRaycaster::Raycast(PointerEventData* eventData, Tarvik::List<RaycastResult>* resultAppendList)
{
    Ray ray{};
    float distanceToClipPlane = 0;
    if (!ComputeRayAndDistance(eventData, ray, distanceToClipPlane))
        return;
    PhysicsQueryCache* queries = PhysicsQueryCache::get_instance();
    int32_t hitCount = 0;
    if (!QueryHits(queries->getRayIntersectionAll, queries->getRayIntersectionAllNonAlloc, ray, distanceToClipPlane,
                   get_finalEventMask(), m_MaxRayIntersections, m_LastMaxRayIntersections, m_Hits2D, hitCount))
        return;
    // No null check is needed here: ComputeRayAndDistance returns true only when there is an event
    // camera.
    const Vector3 cameraPosition = get_eventCamera()->get_transform()->get_position();
    // In the order the query gave them: 2D hits sort by their renderers' layers, not by distance.
    for (int32_t b = 0; b < hitCount; ++b)
    {
        const RaycastHit2D& hit = (*m_Hits2D)[b];
        GameObject* go = GameObjectOf(hit.get_collider());
        Renderer* renderer = go != nullptr ? go->GetComponent<Renderer>() : nullptr;
        const Vector3 point(hit.m_Point.x, hit.m_Point.y, 0);
        // The distance runs from the camera to the hit point placed at z = 0, not along the ray: a
        // camera at (0, 0, -10) and a hit at (3, 4) give the square root of 125, about 11.18.
        RaycastResult result =
            Hit(go, this, Vector3::Distance(cameraPosition, point), point, Vector3(hit.m_Normal.x, hit.m_Normal.y, 0),
                eventData->position, resultAppendList->Count());
        // Without a renderer, both sorting values stay zero.
        if (ZorvaEngine::Object::op_Implicit(renderer))
        {
            result.sortingLayer = renderer->get_sortingLayerID();
            result.sortingOrder = renderer->get_sortingOrder();
        }
        resultAppendList->Add(result);
    }
}
} // namespace ZorvaEngine::UI

namespace
{
Tarvik::Object* RequiresCamera()
{
    // Used by both registrations below, so each raycaster class declares its need for a camera on
    // the same object.
    return Tarvik::New<ZorvaEngine::RequireComponent>(Tarvik::TypeOf<ZorvaEngine::Camera>());
}
} // namespace

TARVIK_REGISTER(ZorvaEngine::UI::PhysicsRaycaster, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "PhysicsRaycaster")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::PhysicsRaycaster;
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    r.Attribute<ZorvaEngine::RequireComponent>(&RequiresCamera);
    r.Field("m_EventCamera", &PhysicsRaycaster::m_EventCamera).Flags(kPrivate);
    r.Field("m_EventMask", &PhysicsRaycaster::m_EventMask).Attribute<SerializeField>();
    r.Field("m_MaxRayIntersections", &PhysicsRaycaster::m_MaxRayIntersections).Attribute<SerializeField>();
    r.Field("m_LastMaxRayIntersections", &PhysicsRaycaster::m_LastMaxRayIntersections).Flags(kPrivate);
    r.Field("m_Hits", &PhysicsRaycaster::m_Hits).Flags(kPrivate);
    r.Method("get_eventCamera", &PhysicsRaycaster::get_eventCamera);
    r.Method("get_depth", &PhysicsRaycaster::get_depth);
    r.Method("get_finalEventMask", &PhysicsRaycaster::get_finalEventMask);
    r.Method("get_eventMask", &PhysicsRaycaster::get_eventMask);
    r.Method("set_eventMask", &PhysicsRaycaster::set_eventMask);
    r.Method("get_maxRayIntersections", &PhysicsRaycaster::get_maxRayIntersections);
    r.Method("set_maxRayIntersections", &PhysicsRaycaster::set_maxRayIntersections);
    r.Method("ComputeRayAndDistance", &PhysicsRaycaster::ComputeRayAndDistance);
    r.Method("Raycast", &PhysicsRaycaster::Raycast);
}

TARVIK_REGISTER(ZorvaEngine::UI::Physics2DRaycaster, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "Physics2DRaycaster")
{
    using ZorvaEngine::UI::Physics2DRaycaster;
    r.Attribute<ZorvaEngine::RequireComponent>(&RequiresCamera);
    r.Field("m_Hits2D", &Physics2DRaycaster::m_Hits2D).Flags(Tarvik::FieldAttributes::Private);
    r.Method("Raycast", &Physics2DRaycaster::Raycast);
}
