/*
 * Works out the wind one zone gives to a box, either along its transform's forward axis or outward
 * from its position. Both queries take the zone's position, reject boxes out of a spherical zone's
 * reach by SphericalFalloff, and get a unit vector from Direction; ComputeWindForce then applies
 * the pulse and falloff, while ComputeWindDirection reports the unscaled main strength. The zone
 * also owns the list node through which the manager links it, and takes itself out on destruction.
 */
#include "Modules/Wind/WindZone.h"

#include "Modules/Wind/WindManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>

ZORVA_IMPLEMENT_OBJECT(WindZone, 182, kTypeNoFlags)

namespace
{
constexpr int kDirectional = 0;
constexpr float kPi = 3.1415927f;

Transform* TransformOf(const GameObject* gameObject)
{
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}
} // namespace

template <class TransferFunction> void WindZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_WindMain, "m_WindMain");
    transfer.Transfer(m_WindTurbulence, "m_WindTurbulence");
    transfer.Transfer(m_WindPulseMagnitude, "m_WindPulseMagnitude");
    transfer.Transfer(m_WindPulseFrequency, "m_WindPulseFrequency");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(WindZone)

WindZone::WindZone(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    m_Node.zone = this;
    Reset();
}

WindZone::~WindZone()
{
    // The node lies inside the zone, so a zone still linked here would leave its neighbours
    // pointing into freed memory.
    RemoveFromManager();
}

void WindZone::Reset()
{
    m_Mode = kDirectional;
    m_Radius = 20.0f;
    m_WindMain = 1.0f;
    m_WindTurbulence = 1.0f;
    m_WindPulseMagnitude = 0.5f;
    m_WindPulseFrequency = 0.01f;
}

bool WindZone::IsActive() const
{
    return GetGameObjectPtr() != nullptr && GetGameObjectPtr()->IsActive();
}

uint32_t WindZone::GetLayerMask() const
{
    // The mask keeps the shift within 32 bits: layer 5 gives 32. Without a game object the zone
    // counts as layer 0.
    return GetGameObjectPtr() != nullptr ? 1u << (GetGameObjectPtr()->GetLayer() & 31u) : 1u;
}

Matrix4x4f WindZone::GetLocalToWorldMatrix() const
{
    if (Transform* transform = TransformOf(GetGameObjectPtr()))
        return transform->GetLocalToWorldMatrix();
    Matrix4x4f identity;
    identity.SetIdentity();
    return identity;
}

void WindZone::AddToManager()
{
    if (WindManager* manager = GetWindManagerPtr())
        manager->AddZone(*this);
}

void WindZone::RemoveFromManager()
{
    if (WindManager* manager = GetWindManagerPtr())
        manager->RemoveZone(*this);
}

float WindZone::SphericalFalloff(const AABB& box, const Vector3f& position) const
{
    // Goes negative beyond the radius and can be infinite or not a number when the radius is 0, so
    // callers must test for greater than 0 before using it.
    return 1.0f - SqrDistancePointAABB(position, box) / (m_Radius * m_Radius);
}

bool WindZone::Direction(const AABB& box, const Vector3f& position, Vector3f& direction) const
{
    Vector3f d;
    if (m_Mode != kDirectional)
    {
        const Vector3f& c = box.m_Center;
        const float height = (c.y + box.m_Extent.y) - (c.y - box.m_Extent.y);
        // Aims a quarter of the box's height above its centre: centre y 0 and extent 2 give height
        // 4 and a target at y = 1.
        d = Vector3f(c.x, c.y + height * 0.25f, c.z) - position;
    }
    else if (Transform* transform = TransformOf(GetGameObjectPtr()))
        d = transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
    else
        d = Vector3f(0.0f, 0.0f, 1.0f);
    // A sample point on the zone's position or a degenerate axis has no direction: no wind rather than NaN.
    const float length = Magnitude(d);
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    direction = d / length;
    return true;
}

Vector4f WindZone::ComputeWindForce(const AABB& box, float time) const
{
    const Vector3f& c = box.m_Center;
    // Position shifts the phase by 0.1 per unit of x and z, so the pulse travels across the scene
    // instead of beating everywhere at once.
    const float phase = c.z * 0.1f + (c.x * 0.1f + time * kPi * m_WindPulseFrequency);
    float pulse =
        m_WindPulseMagnitude * ((std::cos(phase) + std::cos(0.375f * phase) + std::cos(0.05f * phase)) * 0.333f) +
        1.0f;
    Transform* transform = TransformOf(GetGameObjectPtr());
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    if (m_Mode != kDirectional)
    {
        const float falloff = SphericalFalloff(box, position);
        if (!(falloff > 0.0f))
            return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        pulse *= falloff;
    }
    Vector3f d;
    if (!Direction(box, position, d))
        return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    // For a spherical zone the pulse already holds the falloff, so the turbulence in w fades with
    // distance too.
    const Vector3f force = d * m_WindMain * pulse;
    return Vector4f(force.x, force.y, force.z, pulse * m_WindTurbulence);
}

bool WindZone::ComputeWindDirection(const AABB& box, Vector3f& direction, float& strength) const
{
    Transform* transform = TransformOf(GetGameObjectPtr());
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    if (m_Mode != kDirectional && !(SphericalFalloff(box, position) > 0.0f))
        return false;
    if (!Direction(box, position, direction))
        return false;
    // Set only on success; on a false return both outputs keep what the caller passed in.
    strength = m_WindMain;
    return true;
}
