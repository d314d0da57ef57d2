#pragma once
// A component that puts wind into the scene: directional (along its forward axis, everywhere) or spherical
// (outward from its position, fading to nothing at its radius), with a pulse that swells and ebbs over time.
// While enabled in an active game object it sits at the end of the wind manager's list.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Interfaces/IWind.h"

struct AABB;

class WindZone : public Behaviour, public IWindZone
{
    ZORVA_DECLARE_OBJECT(WindZone, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    WindZone(MemLabelId label, ObjectCreationMode mode);
    ~WindZone() override;

    void Reset() override;

    bool IsActive() const override;
    uint32_t GetLayerMask() const override;
    Matrix4x4f GetLocalToWorldMatrix() const override;
    void SetMode(int mode) override { m_Mode = mode; }
    void SetRadius(float radius) override { m_Radius = radius; }
    void SetWindMain(float value) override { m_WindMain = value; }
    void SetWindTurbulence(float value) override { m_WindTurbulence = value; }
    void SetWindPulseMagnitude(float value) override { m_WindPulseMagnitude = value; }
    void SetWindPulseFrequency(float value) override { m_WindPulseFrequency = value; }
    int GetMode() const override { return m_Mode; }
    float GetRadius() const override { return m_Radius; }
    float GetWindMain() const override { return m_WindMain; }
    float GetWindTurbulence() const override { return m_WindTurbulence; }
    float GetWindPulseMagnitude() const override { return m_WindPulseMagnitude; }
    float GetWindPulseFrequency() const override { return m_WindPulseFrequency; }

    // (direction × main × pulse, pulse × turbulence) at the box and time; zero outside a spherical zone's reach.
    Vector4f ComputeWindForce(const AABB& box, float time) const;
    // The unit direction at the box and the main strength; false outside a spherical zone's reach.
    bool ComputeWindDirection(const AABB& box, Vector3f& direction, float& strength) const;

    WindZoneListNode& GetListNode() { return m_Node; }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // The falloff at the box (spherical zones); not above 0 or NaN when the box is out of reach.
    float SphericalFalloff(const AABB& box, const Vector3f& position) const;
    // The unit direction of the wind at the box; false when it has no length (it then contributes nothing).
    bool Direction(const AABB& box, const Vector3f& position, Vector3f& direction) const;

    int m_Mode;
    float m_Radius;
    float m_WindMain;
    float m_WindTurbulence;
    float m_WindPulseMagnitude;
    float m_WindPulseFrequency;
    WindZoneListNode m_Node;
};
