#pragma once
// ZorvaEngine.UI.PhysicsRaycaster and ZorvaEngine.UI.Physics2DRaycaster: raycasters on a camera that hit the
// colliders of the 3D and the 2D physics world under the pointer, through the physics queries of the query
// cache. Without a physics module the queries are null and nothing is hit. With a positive intersection limit
// the hit buffer is kept and reused; it is made anew only when the limit changes.

#include "packages/ui/EventSystem/BaseRaycaster.h"

#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Physics/RaycastHit.h"
#include "ScriptAPI/Physics2D/RaycastHit2D.h"

#include "Tarvik/Array.h"

#include <cstdint>

namespace ZorvaEngine::UI
{
class PhysicsRaycaster : public BaseRaycaster
{
    TARVIK_CLASS(PhysicsRaycaster, BaseRaycaster)

public:
    static constexpr int32_t kNoEventMaskSet = -1;

    PhysicsRaycaster() = default;

    // This object's camera, else the main camera.
    Camera* get_eventCamera() override;
    // The event camera's depth, or 0xFFFFFF without one.
    virtual int32_t get_depth();
    int32_t get_finalEventMask();
    int32_t get_eventMask() { return m_EventMask; }
    void set_eventMask(int32_t value) { m_EventMask = value; }
    int32_t get_maxRayIntersections() { return m_MaxRayIntersections; }
    void set_maxRayIntersections(int32_t value) { m_MaxRayIntersections = value; }

    void Raycast(PointerEventData* eventData, Tarvik::List<RaycastResult>* resultAppendList) override;

    // The event camera's ray through the pointer and how far it reaches; false when the pointer is on another
    // display or outside the camera's pixel rectangle, or there is no camera.
    bool ComputeRayAndDistance(PointerEventData* eventData, Ray& ray, float& distanceToClipPlane);

    Camera* m_EventCamera = nullptr;
    int32_t m_EventMask = kNoEventMaskSet;
    int32_t m_MaxRayIntersections = 0;
    int32_t m_LastMaxRayIntersections = 0;
    Tarvik::Array<RaycastHit>* m_Hits = nullptr;
};

class Physics2DRaycaster : public PhysicsRaycaster
{
    TARVIK_CLASS(Physics2DRaycaster, PhysicsRaycaster)

public:
    Physics2DRaycaster() = default;

    void Raycast(PointerEventData* eventData, Tarvik::List<RaycastResult>* resultAppendList) override;

    Tarvik::Array<RaycastHit2D>* m_Hits2D = nullptr;
};
} // namespace ZorvaEngine::UI
