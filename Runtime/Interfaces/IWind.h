#pragma once
// The wind service: the summed force and direction of the scene's wind zones at a box, and the zone list for
// consumers that weigh each zone themselves. The slot (GetIWind) is null while no wind module runs; callers
// then take zero force and zero direction.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

struct AABB;
class GameObject;
class IWindZone;

// One zone's link in the service's circular list; the list's root is a link without a zone, and an empty
// list is a root pointing at itself both ways.
struct WindZoneListNode
{
    WindZoneListNode* prev = nullptr;
    WindZoneListNode* next = nullptr;
    IWindZone* zone = nullptr;

    bool IsInList() const { return prev != nullptr; }
};

class IWindZone
{
public:
    IWindZone() = default;
    IWindZone(const IWindZone&) = delete;
    IWindZone& operator=(const IWindZone&) = delete;

    virtual bool IsActive() const = 0;
    virtual uint32_t GetLayerMask() const = 0;
    virtual Matrix4x4f GetLocalToWorldMatrix() const = 0;
    virtual void SetMode(int mode) = 0;
    virtual void SetRadius(float radius) = 0;
    virtual void SetWindMain(float value) = 0;
    virtual void SetWindTurbulence(float value) = 0;
    virtual void SetWindPulseMagnitude(float value) = 0;
    virtual void SetWindPulseFrequency(float value) = 0;
    virtual int GetMode() const = 0;
    virtual float GetRadius() const = 0;
    virtual float GetWindMain() const = 0;
    virtual float GetWindTurbulence() const = 0;
    virtual float GetWindPulseMagnitude() const = 0;
    virtual float GetWindPulseFrequency() const = 0;

protected:
    ~IWindZone() = default;
};

class IWind
{
public:
    IWind() = default;
    IWind(const IWind&) = delete;
    IWind& operator=(const IWind&) = delete;
    virtual ~IWind() = default;

    // Sum over the listed zones of (direction × main × pulse, pulse × turbulence).
    virtual Vector4f ComputeWindForce(const AABB& box) = 0;
    // Sum of direction × main over the listed zones of that mode (0 directional, else spherical).
    virtual Vector3f ComputeWindVector(const AABB& box, int mode) = 0;
    // Walk from the root's next link until back at the root.
    virtual const WindZoneListNode& GetActiveWindZones() const = 0;
    virtual IWindZone* GetWindZone(const GameObject& gameObject) = 0;
};
