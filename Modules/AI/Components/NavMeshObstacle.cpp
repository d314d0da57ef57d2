/*
 * Turns an obstacle's transform changes into a moving or stationary state and a carve version.
 * Change flags gather between updates. UpdateState then compares the pose with the last snapshot,
 * and TakeSnapshot stores the new pose and clears the flags. The full-update flag, raised on
 * construction, loading, adding and refitting, counts as movement whatever the distance. World
 * extents, axes and bounds are worked out from the transform on request. The class shares one
 * transform interest, which must be registered before an obstacle is added for that obstacle's
 * transform to be marked.
 */
#include "Modules/AI/Components/NavMeshObstacle.h"

#include "Modules/AI/Components/NavMeshAgent.h"

#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(NavMeshObstacle, 208, kTypeNoFlags, &NavMeshObstacle::InitializeClass, nullptr,
                                      &NavMeshObstacle::CleanupClass)

namespace
{
// Negative means not registered; adding and removing obstacles then skip the transform interest.
TransformChangeSystemHandle s_TRSInterest = -1;
// Serves both as the smallest half extent and as the floor for the movement thresholds in
// UpdateState.
constexpr float kMinExtent = 1e-5f;

float AtLeastMinExtent(float v)
{
    // The comparison is false for NaN, so NaN becomes the minimum as well.
    return v > kMinExtent ? v : kMinExtent;
}

float Snap(float v)
{
    // Rounds to the nearest thousandth: 0.1234 gives floor(123.9) = 123, so 0.123.
    return std::floor(v / 0.001f + 0.5f) * 0.001f;
}

Vector3f Snap(const Vector3f& v)
{
    return Vector3f(Snap(v.x), Snap(v.y), Snap(v.z));
}

Vector3f Abs(const Vector3f& v)
{
    return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}

void OnVelocityMessage(Object* receiver, int, MessageData& data)
{
    // The message carries a pointer to the vector; a null one leaves the last velocity in place.
    if (const Vector3f* velocity = data.GetData<const Vector3f*>())
        static_cast<NavMeshObstacle*>(receiver)->OnDidVelocityChange(*velocity);
}
} // namespace

// The initial full-update flag makes the first UpdateState replace these placeholder snapshot
// values with the real pose. The settings missing from the initializer list are filled by Reset.
NavMeshObstacle::NavMeshObstacle(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_RegistryIndex(-1), m_Velocity(0, 0, 0), m_SnapshotPosition(0, 0, 0),
      m_SnapshotRotation(Quaternionf::identity()), m_SnapshotScale(1, 1, 1), m_SnapshotSize(0.0f),
      m_ChangeFlags(kFullUpdate), m_Moving(0), m_StationaryTime(0.0f), m_CarveVersion(0)
{
    m_Enabled = 1;
    Reset();
}

NavMeshObstacle::~NavMeshObstacle() = default;

// Restores the settings only; the registry index, snapshot and moving state stay as they are.
// Extents are half sizes, so the default box measures 1 by 2 by 1.
void NavMeshObstacle::Reset()
{
    m_Shape = kBox;
    m_Center = Vector3f(0, 0, 0);
    m_Extents = Vector3f(0.5f, 1.0f, 0.5f);
    m_Carve = false;
    m_CarveOnlyStationary = true;
    m_MoveThreshold = 0.1f;
    m_TimeToStationary = 0.5f;
}

template <class TransferFunction> void NavMeshObstacle::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    Super::Transfer(transfer);
    int32_t shape = m_Shape;
    transfer.Transfer(shape, "m_Shape");
    m_Shape = shape;
    transfer.Transfer(m_Extents, "m_Extents", MetaHideInEditor);
    transfer.Transfer(m_MoveThreshold, "m_MoveThreshold");
    transfer.Transfer(m_Carve, "m_Carve");
    transfer.Transfer(m_CarveOnlyStationary, "m_CarveOnlyStationary");
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center", MetaHideInEditor);
    transfer.Transfer(m_TimeToStationary, "m_TimeToStationary");
    // Only this reader converts older data, so the branch is compiled out of the other transfer
    // functions.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        if (transfer.IsVersion(1))
        {
            // Version 1 described a capsule by radius and full height. Radius 0.5 and height 2
            // become extents (0.5, 1, 0.5) with the center at y = 1, which puts the capsule's
            // bottom at the local origin.
            float radius = 0.5f, height = 2.0f;
            transfer.Transfer(radius, "m_Radius");
            transfer.Transfer(height, "m_Height");
            m_Extents = Vector3f(radius, height * 0.5f, radius);
            m_Center.y = height * 0.5f;
            m_Shape = kCapsule;
            m_CarveOnlyStationary = false;
        }
        else if (transfer.IsVersion(2))
        {
            // Version 2 stored a size. A box halves all of it, so (1, 2, 1) becomes (0.5, 1, 0.5).
            Vector3f size(1, 2, 1);
            transfer.Transfer(size, "m_Size");
            if (m_Shape == kBox)
                m_Extents = size * 0.5f;
            else if (m_Shape == kCapsule)
            {
                // For a capsule x and z are taken over unhalved as the radius, and only the height
                // is halved: (0.5, 2, 0.5) becomes (0.5, 1, 0.5).
                m_Extents = Vector3f(size.x, size.y * 0.5f, size.z);
                m_Center.y = size.y * 0.5f;
            }
            // Set here because Reset's default is true, which would otherwise change how older
            // obstacles carve.
            m_CarveOnlyStationary = false;
        }
    }
}

ZORVA_IMPLEMENT_TRANSFER_ENTRIES(NavMeshObstacle)

void NavMeshObstacle::InitializeClass()
{
    // The test for a negative handle keeps a repeated call from registering a second system.
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get(); dispatch != nullptr && s_TRSInterest < 0)
    {
        using Kinds = TransformChangeDispatch;
        s_TRSInterest = dispatch->RegisterSystem("s_NavMeshObstacleTRSInterest",
                                                 Kinds::KindBit(Kinds::kTranslation) | Kinds::KindBit(Kinds::kRotation) |
                                                     Kinds::KindBit(Kinds::kScale));
    }
    MessageHandler::Get().SetClassMessageCallback(TypeOf<NavMeshObstacle>(), kDidVelocityChange, &OnVelocityMessage,
                                                  &NonObjectTypes::Vector3f);
}

void NavMeshObstacle::CleanupClass()
{
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get(); dispatch != nullptr && s_TRSInterest >= 0)
        dispatch->UnregisterSystem(s_TRSInterest);
    // Cleared even when the dispatch is already gone, so that a later InitializeClass can register
    // again.
    s_TRSInterest = -1;
}

TransformChangeSystemHandle NavMeshObstacle::GetTRSInterest()
{
    return s_TRSInterest;
}

uint32_t NavMeshObstacle::GetSupportedMessages()
{
    // One bit per message ID modulo 32, so IDs that are 32 apart share a bit.
    return 1u << (uint32_t(kDidVelocityChange.messageID) % 32);
}

void NavMeshObstacle::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading can change shape or carving settings without moving the transform, which a
    // comparison of poses would miss.
    m_ChangeFlags |= kFullUpdate;
}

void NavMeshObstacle::CheckConsistency()
{
    // Any unknown shape value becomes a capsule, so later code can treat the shape as one of two.
    // Negative or NaN thresholds and times become zero.
    Super::CheckConsistency();
    if (m_Shape != kBox)
        m_Shape = kCapsule;
    m_Extents = Vector3f(AtLeastMinExtent(m_Extents.x), AtLeastMinExtent(m_Extents.y), AtLeastMinExtent(m_Extents.z));
    m_MoveThreshold = m_MoveThreshold > 0.0f ? m_MoveThreshold : 0.0f;
    m_TimeToStationary = m_TimeToStationary > 0.0f ? m_TimeToStationary : 0.0f;
}

void NavMeshObstacle::AddToManager()
{
    if (Transform* transform = navagenttransform::TransformOf(*this);
        transform != nullptr && transform->HasHierarchy() && s_TRSInterest >= 0 && TransformChangeDispatch::Get())
    {
        const TransformAccess a = transform->GetTransformAccess();
        TransformChangeDispatch::Get()->SetSystemInterested(*a.hierarchy, a.index, s_TRSInterest, true);
    }
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->RegisterObstacle(*this, m_RegistryIndex);
    // The transform may have moved while the interest was off, so the old snapshot cannot be
    // relied on.
    m_ChangeFlags |= kFullUpdate;
}

// Mirrors AddToManager: the interest bit is withdrawn from the transform, then the registry entry
// is given up if there is one.
void NavMeshObstacle::RemoveFromManager()
{
    if (Transform* transform = navagenttransform::TransformOf(*this);
        transform != nullptr && transform->HasHierarchy() && s_TRSInterest >= 0 && TransformChangeDispatch::Get())
    {
        const TransformAccess a = transform->GetTransformAccess();
        TransformChangeDispatch::Get()->SetSystemInterested(*a.hierarchy, a.index, s_TRSInterest, false);
    }
    if (NavMeshManager* manager = GetNavMeshManager(); manager != nullptr && m_RegistryIndex >= 0)
        manager->UnregisterObstacle(m_RegistryIndex);
}

Vector3f NavMeshObstacle::GetScaledExtents() const
{
    Transform* transform = navagenttransform::TransformOf(*this);
    // Absolute values keep the extents positive under mirrored scales.
    const Vector3f s = transform != nullptr ? Abs(transform->GetLossyScale()) : Vector3f(1, 1, 1);
    const Vector3f& e = m_Extents;
    if (m_Shape != kCapsule)
        return Vector3f(s.x * e.x, s.y * e.y, s.z * e.z);
    // A capsule must stay round, so the larger horizontal scale applies to both directions. Scale
    // (2, 1, -3) turns extents (0.5, 1, 0.5) into (1.5, 1, 1.5), where a box would get (1, 1,
    // 1.5).
    const float r = std::max(s.x, s.z) * e.x;
    return Vector3f(r, s.y * e.y, r);
}

void NavMeshObstacle::GetWorldCenterAndAxes(Vector3f& center, Vector3f& xAxis, Vector3f& yAxis, Vector3f& zAxis) const
{
    Transform* transform = navagenttransform::TransformOf(*this);
    if (transform == nullptr)
    {
        center = m_Center;
        xAxis = Vector3f(1, 0, 0);
        yAxis = Vector3f(0, 1, 0);
        zAxis = Vector3f(0, 0, 1);
        return;
    }
    // The center goes through the full transform, scale included, while the axes come from the
    // rotation alone. Scale reaches the shape's size through GetScaledExtents, so scaled axes
    // would count it twice.
    center = transform->TransformPoint(m_Center);
    Matrix3x3f rotation;
    QuaternionToMatrix3x3(transform->GetRotation(), rotation);
    // The columns of the rotation matrix are the local axes in world space.
    xAxis = Vector3f(rotation.Get(0, 0), rotation.Get(1, 0), rotation.Get(2, 0));
    yAxis = Vector3f(rotation.Get(0, 1), rotation.Get(1, 1), rotation.Get(2, 1));
    zAxis = Vector3f(rotation.Get(0, 2), rotation.Get(1, 2), rotation.Get(2, 2));
}

void NavMeshObstacle::GetCarveShape(ObstacleCarveShape& shape) const
{
    shape.shape = m_Shape;
    GetWorldCenterAndAxes(shape.center, shape.xAxis, shape.yAxis, shape.zAxis);
    const Vector3f e = GetScaledExtents();
    shape.extents = e;
    Vector3f h;
    // Half size of the axis-aligned box around the rotated one: each axis adds its absolute
    // components times its extent. A cube of half size 1 turned 45 degrees about y reaches about
    // 1.41 along x and z.
    if (m_Shape != kCapsule)
        h = Abs(shape.xAxis) * e.x + Abs(shape.yAxis) * e.y + Abs(shape.zAxis) * e.z;
    else
    {
        const float r = std::max(e.x, e.z);
        // Half length of the segment between the cap centers, zero when the capsule is no taller
        // than a sphere. With radius 0.5 and half height 1 it is 0.5, so an upright capsule gets
        // half bounds (0.5, 1, 0.5).
        const float d = std::max(e.y - r, 0.0f);
        h = Vector3f(r, r, r) + Abs(shape.yAxis) * d;
    }
    shape.boundsMin = shape.center - h;
    shape.boundsMax = shape.center + h;
}

// Position, rotation and scale are each tested alone against the threshold, not added up. The
// flags are left standing, so small steps keep building up against the same snapshot until one
// test passes.
bool NavMeshObstacle::HasMovedBeyond(float threshold) const
{
    if (m_ChangeFlags == 0)
        return false;
    if ((m_ChangeFlags & kFullUpdate) != 0)
        return true;
    Transform* transform = navagenttransform::TransformOf(*this);
    if (transform == nullptr)
        return false;
    const float t2 = threshold * threshold;
    if ((m_ChangeFlags & kPositionChanged) != 0 && SqrMagnitude(m_SnapshotPosition - transform->GetPosition()) > t2)
        return true;
    if ((m_ChangeFlags & kRotationChanged) != 0)
    {
        // A quaternion and its negative are the same rotation, hence the absolute value. The cap
        // at 1 keeps rounding from giving acos an argument outside its range, which would yield
        // NaN.
        const float a = 2.0f * std::acos(std::min(std::fabs(Dot(m_SnapshotRotation, transform->GetRotation())), 1.0f));
        // Weighs the angle by size, all in squares to match the threshold. For extents (0.5, 1,
        // 0.5) at unit scale the factor is 1.5 * 3 = 4.5, so a threshold of 0.1 is passed at about
        // 0.047 radians, or 2.7 degrees.
        if (a * a * m_SnapshotSize * SqrMagnitude(m_SnapshotScale) > t2)
            return true;
    }
    if ((m_ChangeFlags & kScaleChanged) != 0 &&
        m_SnapshotSize * SqrMagnitude(m_SnapshotScale - transform->GetLossyScale()) > t2)
        return true;
    return false;
}

void NavMeshObstacle::TakeSnapshot()
{
    if (Transform* transform = navagenttransform::TransformOf(*this))
    {
        m_SnapshotPosition = transform->GetPosition();
        m_SnapshotRotation = transform->GetRotation();
        m_SnapshotScale = transform->GetLossyScale();
    }
    // Kept as a squared length, so HasMovedBeyond can compare it with the squared threshold
    // without a root.
    m_SnapshotSize = SqrMagnitude(GetScaledExtents());
    // Clears the full-update bit too, so any test for movement must come before the snapshot.
    m_ChangeFlags = 0;
}

void NavMeshObstacle::UpdateState(float deltaTime)
{
    // Handled first: the snapshot clears the flags, so the movement tests below find nothing and
    // the version rises once, not twice. The moving state is kept.
    if ((m_ChangeFlags & kFullUpdate) != 0)
    {
        ++m_CarveVersion;
        TakeSnapshot();
    }
    const float threshold = std::max(m_MoveThreshold, kMinExtent);
    if (!m_CarveOnlyStationary)
    {
        if (HasMovedBeyond(threshold))
        {
            ++m_CarveVersion;
            TakeSnapshot();
        }
        // Without the stationary rule there is no moving phase; clearing it keeps a stale one from
        // surviving a change of that setting.
        m_Moving = 0;
        m_StationaryTime = 0.0f;
        return;
    }
    if (m_Moving != 0)
    {
        // A tenth of the threshold while moving, so that slow drifts still count as movement.
        if (HasMovedBeyond(std::max(0.1f * m_MoveThreshold, kMinExtent)))
        {
            m_StationaryTime = 0.0f;
            TakeSnapshot();
        }
        else
        {
            // Time counts only from the last detected movement. With 0.5 seconds to wait and
            // frames of 0.2, the sum reaches 0.6 in the third quiet frame and the obstacle
            // settles.
            m_StationaryTime += deltaTime;
            if (m_StationaryTime > m_TimeToStationary)
            {
                m_Moving = 0;
                // Settling changes the version although the pose has hardly changed, because the
                // state itself has. No snapshot is taken, so later movement is measured from the
                // last one.
                ++m_CarveVersion;
            }
        }
    }
    else if (HasMovedBeyond(threshold))
    {
        // The full threshold starts the moving phase. The version rises here and again on
        // settling, but not for movement in between unless a full update comes.
        m_Moving = 1;
        m_StationaryTime = 0.0f;
        ++m_CarveVersion;
        TakeSnapshot();
    }
}

void NavMeshObstacle::FitToRendererBounds()
{
    if (m_Shape != kBox && m_Shape != kCapsule)
    {
        ErrorStringObject("Unknown NavMeshObstacle shape", GetInstanceID());
        return;
    }
    GameObject* go = GetGameObjectPtr();
    Renderer* renderer = go != nullptr ? go->QueryComponent<Renderer>() : nullptr;
    Transform* transform = navagenttransform::TransformOf(*this);
    bool fitted = false;
    if (renderer != nullptr && transform != nullptr)
    {
        AABB world;
        renderer->GetWorldAABB(world);
        // Empty bounds say nothing about size and are treated like a missing renderer.
        if (!(world.m_Extent.x == 0.0f && world.m_Extent.y == 0.0f && world.m_Extent.z == 0.0f))
        {
            // The world box is axis-aligned, so for a rotated object the fitted local box can be
            // larger than the mesh.
            const MinMaxAABB local = TransformAABBSlow(MinMaxAABB(world), transform->GetWorldToLocalMatrix());
            m_Center = Snap(local.GetCenter());
            const Vector3f e = Snap(local.GetExtent());
            if (m_Shape == kBox)
                m_Extents = e;
            else
            {
                // The larger horizontal half size becomes the radius: (0.4, 0.9, 0.6) is stored as
                // (0.6, 0.9, 0.6).
                const float r = std::max(e.x, e.z);
                m_Extents = Vector3f(r, e.y, r);
            }
            fitted = true;
        }
    }
    if (!fitted)
    {
        m_Center = Vector3f(0, 0, 0);
        // The box fallback is a unit cube, unlike the taller box that Reset sets.
        m_Extents = m_Shape == kBox ? Vector3f(0.5f, 0.5f, 0.5f) : Vector3f(0.5f, 1.0f, 0.5f);
    }
    m_ChangeFlags |= kFullUpdate;
}
