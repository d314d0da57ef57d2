#pragma once
// The 2D colliders: a box or a circle standing in the plane of its transform, offset in its local space. For
// now they take part in hit tests only: the enabled colliders of active objects are kept in one list that
// the ray-intersection query walks. Bodies, fixtures and the simulation come with the 2D physics world and
// replace this list in place.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Collider2D : public Behaviour
{
    ZORVA_DECLARE_OBJECT(Collider2D, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    Collider2D(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;

    const Vector2f& GetOffset() const { return m_Offset; }
    void SetOffset(const Vector2f& offset);
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger) { m_IsTrigger = trigger; }
    float GetDensity() const { return m_Density; }

    // Whether the point of the world lies on the collider's shape, in the plane of its transform.
    virtual bool OverlapPoint(const Vector2f& worldPoint) = 0;
    // The world z of the collider's transform: the depth a 3D ray meets it at.
    float GetDepth();

    // The enabled colliders of active game objects, in the order they were enabled.
    static const dynamic_array<Collider2D*>& GetActiveColliders();

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

    float m_Density = 1.0f;
    bool m_IsTrigger = false;
    bool m_UsedByEffector = false;
    bool m_UsedByComposite = false;
    Vector2f m_Offset{0.0f, 0.0f};
};

class BoxCollider2D final : public Collider2D
{
    ZORVA_DECLARE_OBJECT(BoxCollider2D, Collider2D)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    BoxCollider2D(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;

    const Vector2f& GetSize() const { return m_Size; }
    void SetSize(const Vector2f& size);
    float GetEdgeRadius() const { return m_EdgeRadius; }

    // The box (and its rounded edge) in the collider's local space, through the transform's whole matrix:
    // rotated and scaled boxes answer as drawn.
    bool OverlapPoint(const Vector2f& worldPoint) override;

private:
    Vector2f m_Size{1.0f, 1.0f};
    float m_EdgeRadius = 0.0f;
};

class CircleCollider2D final : public Collider2D
{
    ZORVA_DECLARE_OBJECT(CircleCollider2D, Collider2D)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    CircleCollider2D(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);

    // A circle stays a circle: its centre is the transformed offset and its radius grows with the larger of
    // the transform's two plane scales.
    bool OverlapPoint(const Vector2f& worldPoint) override;

private:
    float m_Radius = 0.5f;
};
