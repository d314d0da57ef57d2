#include "Modules/Physics2D/Public/Collider2D.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

ZORVA_IMPLEMENT_OBJECT(Collider2D, 53, kTypeIsAbstract)
ZORVA_IMPLEMENT_OBJECT(BoxCollider2D, 61, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT(CircleCollider2D, 58, kTypeNoFlags)

ZORVA_DECLARE_CLASS_REGISTRATION(PhysicsMaterial2D)
ZORVA_DECLARE_CLASS_REGISTRATION(Rigidbody2D)
ZORVA_DECLARE_CLASS_REGISTRATION(Physics2DSettings)

void RegisterPhysics2DClasses()
{
    RegisterClass_Rigidbody2D("Physics2D");
    RegisterClass_Collider2D("Physics2D");
    RegisterClass_CircleCollider2D("Physics2D");
    RegisterClass_BoxCollider2D("Physics2D");
    RegisterClass_PhysicsMaterial2D("Physics2D");
    RegisterClass_Physics2DSettings("Physics2D");
}

namespace
{
constexpr float kMaxDensity = 1000000.0f;
constexpr float kMinExtent = 0.0001f;
constexpr float kMaxExtent = 1000000.0f;

// The list is emptied with its storage once the last collider leaves, so nothing of it outlives the
// memory manager.
dynamic_array<Collider2D*>& ActiveColliders()
{
    static dynamic_array<Collider2D*> s_Colliders(kMemPhysics2D);
    return s_Colliders;
}

bool IsFinite(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

Transform* TransformOf(const Component& component)
{
    GameObject* go = component.GetGameObjectPtr();
    return go != nullptr ? go->QueryComponent<Transform>() : nullptr;
}

// The point of the world plane in the collider's local x and y: the transform's plane axes are the first two
// columns of its matrix as the plane sees them. False when they span no area (a scale of 0, or a turn that
// stands the collider edge-on), which leaves nothing to hit.
bool PlaneLocalPoint(Transform& transform, const Vector2f& worldPoint, Vector2f& local)
{
    const Matrix4x4f m = transform.GetLocalToWorldMatrix();
    const float ux = m.Get(0, 0), uy = m.Get(1, 0);
    const float vx = m.Get(0, 1), vy = m.Get(1, 1);
    const float det = ux * vy - vx * uy;
    if (!(std::fabs(det) > 1e-6f))
        return false;
    const float dx = worldPoint.x - m.Get(0, 3);
    const float dy = worldPoint.y - m.Get(1, 3);
    local = Vector2f((dx * vy - vx * dy) / det, (ux * dy - dx * uy) / det);
    return true;
}
} // namespace

Collider2D::Collider2D(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

template <class TransferFunction> void Collider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Transfer(m_UsedByEffector, "m_UsedByEffector");
    transfer.Transfer(m_UsedByComposite, "m_UsedByComposite", 0x800000);
    transfer.Align();
    transfer.Transfer(m_Offset, "m_Offset");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Collider2D)

void Collider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Density = std::isnan(m_Density) ? 1.0f : std::clamp(m_Density, 0.0f, kMaxDensity);
    // No class here can be merged by a composite yet.
    m_UsedByComposite = false;
    if (!IsFinite(m_Offset))
        m_Offset = Vector2f(0, 0);
}

void Collider2D::Reset()
{
    Super::Reset();
    m_Density = 1.0f;
    m_IsTrigger = false;
    m_UsedByEffector = false;
    m_UsedByComposite = false;
    m_Offset = Vector2f(0, 0);
}

void Collider2D::SetOffset(const Vector2f& offset)
{
    const Vector2f change = offset - m_Offset;
    if (change.x * change.x + change.y * change.y > 0.00001f * 0.00001f)
        m_Offset = offset;
}

float Collider2D::GetDepth()
{
    Transform* transform = TransformOf(*this);
    return transform != nullptr ? transform->GetPosition().z : 0.0f;
}

const dynamic_array<Collider2D*>& Collider2D::GetActiveColliders()
{
    return ActiveColliders();
}

void Collider2D::AddToManager()
{
    dynamic_array<Collider2D*>& colliders = ActiveColliders();
    if (std::find(colliders.begin(), colliders.end(), this) == colliders.end())
        colliders.push_back(this);
}

void Collider2D::RemoveFromManager()
{
    dynamic_array<Collider2D*>& colliders = ActiveColliders();
    Collider2D** at = std::find(colliders.begin(), colliders.end(), this);
    if (at != colliders.end())
        colliders.erase(at);
    if (colliders.empty())
        colliders.clear_dealloc();
}

// ---- Box ----

BoxCollider2D::BoxCollider2D(MemLabelId label, ObjectCreationMode mode) : Collider2D(label, mode) {}

template <class TransferFunction> void BoxCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Size, "m_Size", 0x200000);
    transfer.Transfer(m_EdgeRadius, "m_EdgeRadius");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(BoxCollider2D)

void BoxCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    if (!IsFinite(m_Size))
        m_Size = Vector2f(1, 1);
    m_Size.x = std::max(m_Size.x, kMinExtent);
    m_Size.y = std::max(m_Size.y, kMinExtent);
    m_EdgeRadius = std::isfinite(m_EdgeRadius) ? std::clamp(m_EdgeRadius, 0.0f, kMaxExtent) : 0.0f;
}

void BoxCollider2D::Reset()
{
    Super::Reset();
    m_Size = Vector2f(1, 1);
    m_EdgeRadius = 0;
}

void BoxCollider2D::SetSize(const Vector2f& size)
{
    m_Size = size;
    CheckConsistency();
}

bool BoxCollider2D::OverlapPoint(const Vector2f& worldPoint)
{
    Transform* transform = TransformOf(*this);
    Vector2f local;
    if (transform == nullptr || !PlaneLocalPoint(*transform, worldPoint, local))
        return false;
    const float dx = std::max(std::fabs(local.x - m_Offset.x) - m_Size.x * 0.5f, 0.0f);
    const float dy = std::max(std::fabs(local.y - m_Offset.y) - m_Size.y * 0.5f, 0.0f);
    return dx * dx + dy * dy <= m_EdgeRadius * m_EdgeRadius;
}

// ---- Circle ----

CircleCollider2D::CircleCollider2D(MemLabelId label, ObjectCreationMode mode) : Collider2D(label, mode) {}

template <class TransferFunction> void CircleCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(CircleCollider2D)

void CircleCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Radius = std::isnan(m_Radius) ? 0.5f : std::clamp(m_Radius, kMinExtent, kMaxExtent);
}

void CircleCollider2D::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
}

void CircleCollider2D::SetRadius(float radius)
{
    if (std::fabs(radius - m_Radius) <= 0.000001f)
        return;
    m_Radius = std::isnan(radius) ? m_Radius : std::clamp(radius, kMinExtent, kMaxExtent);
}

bool CircleCollider2D::OverlapPoint(const Vector2f& worldPoint)
{
    Transform* transform = TransformOf(*this);
    if (transform == nullptr)
        return false;
    const Vector3f centre = transform->GetLocalToWorldMatrix().MultiplyPoint3(Vector3f(m_Offset.x, m_Offset.y, 0));
    const Vector3f scale = transform->GetLossyScale();
    const float radius = m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
    const float dx = worldPoint.x - centre.x;
    const float dy = worldPoint.y - centre.y;
    return dx * dx + dy * dy <= radius * radius;
}
