/*
 * Keeps a scene object's transform and its agent in the crowd simulation in step. Settings are
 * clamped, scaled by the transform and pushed to the crowd, while SyncTransformFromSimulation
 * writes the simulated position and heading back into the transform hierarchy. m_CrowdHandle links
 * the two sides and is zero while the agent has no crowd entry. Two transform change interests,
 * one for movement and one for scale, record outside edits so that they can be fed to the crowd.
 * InitializeClass has to run before an agent joins, because SetInterest ignores a handle that is
 * still -1.
 */
#include "Modules/AI/Components/NavMeshAgent.h"

#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Modules/AI/Public/NavMeshProjectSettings.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Mono/ExecutionOrderManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <limits>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(NavMeshAgent, 195, kTypeNoFlags, &NavMeshAgent::InitializeClass, nullptr,
                                      &NavMeshAgent::CleanupClass)

namespace
{
// Both stay -1 until InitializeClass registers them; a negative handle is treated as not
// registered.
TransformChangeSystemHandle s_MoveInterest = -1;
TransformChangeSystemHandle s_ScaleInterest = -1;

// Lower limit for radius and height, applied before and after scaling, so that a scale of zero
// still gives the crowd a positive size.
constexpr float kMinSize = 1e-5f;
constexpr float kMaxSpeed = 1e15f;
constexpr float kTwoPi = 6.2831853f;

CrowdManager* AgentCrowd()
{
    NavMeshManager* manager = GetNavMeshManager();
    return manager != nullptr ? manager->GetCrowd() : nullptr;
}

// Reads the sign bit, so there is no zero result: 0.0 gives 1 and -0.0 gives -1.
float Sign(float v)
{
    return std::signbit(v) ? -1.0f : 1.0f;
}

// Uses only the signs of the scale, so a direction keeps its length. Scale (-2, 1, 1) turns (3, 4,
// 0) into (-3, 4, 0).
Vector3f FlipByScaleSign(const Vector3f& d, const Vector3f& s)
{
    return Vector3f(std::signbit(s.x) ? -d.x : d.x, std::signbit(s.y) ? -d.y : d.y, std::signbit(s.z) ? -d.z : d.z);
}

// The comparison is false for NaN, so NaN becomes zero just as a negative value does.
float PositiveOrZero(float v)
{
    return v > 0.0f ? v : 0.0f;
}

float AtLeastMinSize(float v)
{
    return v > kMinSize ? v : kMinSize;
}

// The rotation taking a onto b along the shortest arc.
Quaternionf ShortestArc(const Vector3f& a, const Vector3f& b)
{
    const Vector3f c = Cross(a, b);
    // Cross product and dot plus |a||b| give the half-angle quaternion without trigonometry, and
    // the inputs need not have unit length. For (1, 0, 0) and (0, 1, 0) it is (0, 0, 1, 1), which
    // normalises to 90 degrees about z.
    const Quaternionf q(c.x, c.y, c.z, Dot(a, b) + std::sqrt(SqrMagnitude(a) * SqrMagnitude(b)));
    const float n = Dot(q, q);
    // Opposite vectors cancel to a zero quaternion because they define no single axis; they give
    // identity, as does an input without length.
    return n > 0.0f ? q * (1.0f / std::sqrt(n)) : Quaternionf::identity();
}

// A world rotation as the element's local one, normalised; identity when it has no length.
Quaternionf ToLocalRotation(const TransformHierarchy& h, uint32_t index, const Quaternionf& world)
{
    const int32_t parent = h.parentIndices[index];
    const Quaternionf local =
        parent < 0 ? world : transformhierarchy::InverseRotation(h, uint32_t(parent), world);
    const float n = Dot(local, local);
    return n > 1e-30f ? local * (1.0f / std::sqrt(n)) : Quaternionf::identity();
}

// Exact comparison, meant for detecting a write that changes nothing. q and -q count as different
// although they are the same rotation.
bool SameValue(const Quaternionf& a, const Quaternionf& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

bool SameValue(const Vector3f& a, const Vector3f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// A rotation write marks the element for rotation and its subtree for translation and rotation, as the
// transform's own setters do; the manager queues the block once the jobs are done.
bool WriteLocalRotation(TransformHierarchy& h, uint32_t index, const Quaternionf& q)
{
    TransformTRS& trs = h.localTRS[index];
    // Returning before the marking keeps an agent that stands still from raising change bits.
    if (SameValue(trs.q, q))
        return false;
    trs.q = q;
    // Children swing around the element when it turns, so their world positions change too, while
    // its own position does not.
    MarkSelfAndDescendants(h, index, h.systemOwnChangeMask | h.systemRotationMask,
                           h.systemTranslationMask | h.systemRotationMask);
    return true;
}

bool WriteLocalPosition(TransformHierarchy& h, uint32_t index, const Vector3f& t)
{
    TransformTRS& trs = h.localTRS[index];
    if (SameValue(trs.t, t))
        return false;
    trs.t = t;
    // Children move along but keep their orientation, so they are marked for translation alone.
    MarkSelfAndDescendants(h, index, h.systemOwnChangeMask | h.systemTranslationMask, h.systemTranslationMask);
    return true;
}

// Switches one change system on or off for a transform. With markChanged the change bit is also
// set at once and the hierarchy queued, so the next sync handles the transform although nothing
// has moved it yet.
void SetInterest(Transform& transform, TransformChangeSystemHandle system, bool on, bool markChanged)
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (dispatch == nullptr || system < 0 || !transform.HasHierarchy())
        return;
    const TransformAccess a = transform.GetTransformAccess();
    dispatch->SetSystemInterested(*a.hierarchy, a.index, system, on);
    if (on && markChanged)
    {
        // The handle is a bit position in the 64-bit change mask: handle 3 gives mask 8.
        MarkChanged(*a.hierarchy, a.index, 1ull << system);
        dispatch->QueueHierarchy(*a.hierarchy);
    }
}
} // namespace

namespace navagenttransform
{
Transform* TransformOf(const Component& component)
{
    GameObject* go = component.GetGameObjectPtr();
    return go != nullptr ? go->QueryComponent<Transform>() : nullptr;
}

// Multiplies rotation and scale from the element up to the root, then takes the world rotation out
// again; the diagonal is the scale along the element's own axes. Shear from rotated elements under
// uneven scale lies off the diagonal and is dropped. Without rotation, a parent scale of 2 and an
// own scale of (1, 3, 1) give (2, 6, 2).
Vector3f LossyScale(const TransformHierarchy& h, uint32_t index)
{
    Matrix3x3f product;
    product.SetIdentity();
    for (int32_t i = int32_t(index); i >= 0; i = h.parentIndices[i])
    {
        Matrix3x3f rs;
        QuaternionToMatrix3x3(h.localTRS[i].q, rs);
        rs.Scale(h.localTRS[i].s);
        // The walk goes upwards, so each parent multiplies from the left.
        product = rs * product;
    }
    Matrix3x3f inverseRotation;
    QuaternionToMatrix3x3(transformhierarchy::WorldRotation(h, index), inverseRotation);
    // For a pure rotation matrix the transpose is the inverse.
    inverseRotation.Transpose();
    const Matrix3x3f m = inverseRotation * product;
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

// Keeps the length of the direction, since ancestors contribute their rotation and only the signs
// of their scale. The element's own scale is not applied.
Vector3f WorldDirection(const TransformHierarchy& h, uint32_t index, const Vector3f& direction)
{
    Vector3f d = RotateVectorByQuat(h.localTRS[index].q, direction);
    for (int32_t i = h.parentIndices[index]; i >= 0; i = h.parentIndices[i])
        d = RotateVectorByQuat(h.localTRS[i].q, FlipByScaleSign(d, h.localTRS[i].s));
    return d;
}

Vector3f LocalDirection(const TransformHierarchy& h, uint32_t index, const Vector3f& direction)
{
    // Root down to the element: collect the chain first (agents sit a few levels deep).
    int32_t chain[64];
    int count = 0;
    for (int32_t i = h.parentIndices[index]; i >= 0 && count < 64; i = h.parentIndices[i])
        chain[count++] = i;
    Vector3f d = direction;
    // The chain was stored nearest parent first, so it is read backwards to start at the root.
    for (int k = count; k-- > 0;)
    {
        const TransformTRS& trs = h.localTRS[chain[k]];
        // WorldDirection flips and then rotates, so the inverse rotates back first. A sign flip is
        // its own inverse, which lets the same helper undo it.
        d = FlipByScaleSign(RotateVectorByQuat(Conjugate(trs.q), d), trs.s);
    }
    return RotateVectorByQuat(Conjugate(h.localTRS[index].q), d);
}
} // namespace navagenttransform

// Starts outside the crowd (handle 0) and outside the manager's registry (index -1).
NavMeshAgent::NavMeshAgent(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_CrowdHandle(0), m_RegistryIndex(-1)
{
    m_Enabled = 1;
    Reset();
}

NavMeshAgent::~NavMeshAgent() = default;

// Restores the default settings but pushes nothing: an agent already in the crowd keeps its old
// values there until UpdateActiveAgentParameters runs.
void NavMeshAgent::Reset()
{
    m_AgentTypeID = 0;
    m_Radius = 0.5f;
    m_Height = 2.0f;
    m_BaseOffset = 0.0f;
    m_Speed = 3.5f;
    m_AngularSpeed = 120.0f;
    m_Acceleration = 8.0f;
    m_StoppingDistance = 0.0f;
    m_ObstacleAvoidanceType = 4;
    m_WalkableMask = 0xFFFFFFFFu;
    m_AvoidancePriority = 50;
    m_AutoTraverseOffMeshLink = true;
    m_AutoBraking = true;
    m_AutoRepath = true;
    // Transfer does not store these flags, so a newly created agent begins with all three
    // write-backs on.
    m_WriteBackFlags = kWritePosition | kWriteRotation | kWriteUpAxis;
}

template <class TransferFunction> void NavMeshAgent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AgentTypeID, "m_AgentTypeID", MetaReferenceMember);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Acceleration, "m_Acceleration");
    // This key has no m_ prefix, unlike its neighbours. Data saved by name is matched against it,
    // so it must stay as it is.
    transfer.Transfer(m_AvoidancePriority, "avoidancePriority");
    transfer.Transfer(m_AngularSpeed, "m_AngularSpeed");
    transfer.Transfer(m_StoppingDistance, "m_StoppingDistance");
    transfer.Transfer(m_AutoTraverseOffMeshLink, "m_AutoTraverseOffMeshLink");
    transfer.Transfer(m_AutoBraking, "m_AutoBraking");
    transfer.Transfer(m_AutoRepath, "m_AutoRepath");
    // The flags above can leave the stream at an odd offset; this pads it before the next float. A
    // flag added to the group belongs before this call.
    transfer.Align();
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_BaseOffset, "m_BaseOffset");
    transfer.Transfer(m_WalkableMask, "m_WalkableMask");
    // Travels through a local int32_t and is copied back: a load takes over the new value, a save
    // stores the same one again.
    int32_t avoidance = m_ObstacleAvoidanceType;
    transfer.Transfer(avoidance, "m_ObstacleAvoidanceType");
    m_ObstacleAvoidanceType = avoidance;
}

ZORVA_IMPLEMENT_TRANSFER_ENTRIES(NavMeshAgent)

void NavMeshAgent::InitializeClass()
{
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
    {
        using Kinds = TransformChangeDispatch;
        // The tests for a negative handle let a repeated call keep the systems that are already
        // registered.
        if (s_MoveInterest < 0)
            s_MoveInterest = dispatch->RegisterSystem("NavMeshAgent::s_MoveInterest",
                                                      Kinds::KindBit(Kinds::kTranslation) |
                                                          Kinds::KindBit(Kinds::kRotation));
        if (s_ScaleInterest < 0)
            s_ScaleInterest = dispatch->RegisterSystem("NavMeshAgent::s_ScaleInterest", Kinds::KindBit(Kinds::kScale));
    }
    if (ExecutionOrderManager* order = ExecutionOrderManager::Get())
        order->SetTypeOrder(TypeOf<NavMeshAgent>(), 18, -100);
}

void NavMeshAgent::CleanupClass()
{
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
    {
        if (s_MoveInterest >= 0)
            dispatch->UnregisterSystem(s_MoveInterest);
        if (s_ScaleInterest >= 0)
            dispatch->UnregisterSystem(s_ScaleInterest);
    }
    // Reset even without a dispatcher, so that stale handles are not used and a later
    // InitializeClass registers again.
    s_MoveInterest = -1;
    s_ScaleInterest = -1;
}

// Negative while unregistered, so test it before using it as a bit position.
TransformChangeSystemHandle NavMeshAgent::GetMoveInterest()
{
    return s_MoveInterest;
}

TransformChangeSystemHandle NavMeshAgent::GetScaleInterest()
{
    return s_ScaleInterest;
}

// Loaded values are clamped and, for an agent already in the crowd, passed on at once.
void NavMeshAgent::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateActiveAgentParameters();
}

// Clamps the settings in place. Priority has to lie in 0 to 99 because FillAgentParams stores 99
// minus it in a byte. The base offset has no limit here and may be negative.
void NavMeshAgent::CheckConsistency()
{
    Super::CheckConsistency();
    m_AvoidancePriority = std::clamp(m_AvoidancePriority, 0, 99);
    m_Speed = m_Speed < 0.0f ? 0.0f : std::min(m_Speed, kMaxSpeed);
    m_StoppingDistance = PositiveOrZero(m_StoppingDistance);
    m_Acceleration = PositiveOrZero(m_Acceleration);
    m_AngularSpeed = PositiveOrZero(m_AngularSpeed);
    m_Height = AtLeastMinSize(m_Height);
    m_Radius = AtLeastMinSize(m_Radius);
}

// Registration does not depend on joining the crowd: an agent that finds no NavMesh stays
// registered, and OnNavMeshAdded can try again later.
void NavMeshAgent::AddToManager()
{
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->RegisterAgent(*this, m_RegistryIndex);
    AddToCrowdSystem();
}

// Undoes AddToManager in reverse order, leaving the crowd before the registry entry goes.
void NavMeshAgent::RemoveFromManager()
{
    RemoveFromCrowdSystem();
    if (NavMeshManager* manager = GetNavMeshManager(); manager != nullptr && m_RegistryIndex >= 0)
        manager->UnregisterAgent(m_RegistryIndex);
}

// The radius follows the larger horizontal scale so that the upright shape covers the wider side;
// absolute values keep mirrored objects positive. Radius 0.5 and height 2 under scale (2, 3, -4)
// become 2 and 6.
void NavMeshAgent::CalculateWorldRadiusAndHeight(const TransformHierarchy& h, uint32_t index, float& radius,
                                                 float& height) const
{
    const Vector3f s = navagenttransform::LossyScale(h, index);
    radius = std::max(m_Radius * std::max(std::fabs(s.x), std::fabs(s.z)), kMinSize);
    height = std::max(m_Height * std::fabs(s.y), kMinSize);
}

// Returns the unscaled settings when there is no transform hierarchy to take a scale from.
void NavMeshAgent::GetWorldRadiusAndHeight(float& radius, float& height)
{
    radius = m_Radius;
    height = m_Height;
    Transform* transform = navagenttransform::TransformOf(*this);
    if (transform == nullptr || !transform->HasHierarchy())
        return;
    const TransformAccess a = transform->GetTransformAccess();
    CalculateWorldRadiusAndHeight(*a.hierarchy, a.index, radius, height);
}

void NavMeshAgent::FillAgentParams(const TransformHierarchy& h, uint32_t index, AgentMotionParams& params) const
{
    CalculateWorldRadiusAndHeight(h, index, params.radius, params.height);
    params.maxAcceleration = m_Acceleration;
    params.maxSpeed = m_Speed;
    params.stoppingDistance = m_StoppingDistance;
    // Turns the range round for the crowd: 0 becomes 99, 50 becomes 49, 99 becomes 0. A setting of
    // 100 would wrap to 255.
    params.priority = uint8_t(99 - m_AvoidancePriority);
    // Avoidance type 0 leaves the avoid flag off; any other value sets it and is also passed on
    // below as the quality.
    params.updateFlags = uint8_t((m_ObstacleAvoidanceType != 0 ? kCrowdUpdateAvoid : 0) |
                                 (m_AutoTraverseOffMeshLink ? kCrowdUpdateTraverseLinks : 0) |
                                 (m_AutoBraking ? kCrowdUpdateAutoBrake : 0) | (m_AutoRepath ? kCrowdUpdateAutoRepath : 0));
    params.avoidanceQuality = uint8_t(m_ObstacleAvoidanceType & 0xFF);
}

// Radius and height are computed from the world scale, so the crowd keeps the old size after a
// scale change until this runs again.
void NavMeshAgent::ApplyParametersToCrowd(const TransformHierarchy& h, uint32_t index)
{
    CrowdManager* crowd = AgentCrowd();
    if (crowd == nullptr || !InCrowd())
        return;
    AgentMotionParams params;
    FillAgentParams(h, index, params);
    crowd->ApplyAgentParams(m_CrowdHandle, params);
    crowd->ChangeAgentMaskAndType(m_CrowdHandle, int32_t(m_WalkableMask), m_AgentTypeID);
}

// Clamps even when the agent is not in the crowd, so that a later AddToCrowdSystem reads valid
// settings.
void NavMeshAgent::UpdateActiveAgentParameters()
{
    CheckConsistency();
    if (!InCrowd())
        return;
    Transform* transform = navagenttransform::TransformOf(*this);
    if (transform == nullptr || !transform->HasHierarchy())
        return;
    const TransformAccess a = transform->GetTransformAccess();
    ApplyParametersToCrowd(*a.hierarchy, a.index);
}

void NavMeshAgent::OnNavMeshAdded()
{
    if (!InCrowd())
        AddToCrowdSystem();
}

// Places the agent in the crowd at its foot point. It returns silently if the world is not
// playing, the component is inactive or the agent has already joined, and warns if no NavMesh is
// loaded or none is close enough. A failed attempt leaves the handle at 0, so the call can be
// repeated.
void NavMeshAgent::AddToCrowdSystem()
{
    if (!IsWorldPlaying() || !IsActiveAndEnabled() || InCrowd())
        return;
    NavMeshManager* manager = GetNavMeshManager();
    CrowdManager* crowd = AgentCrowd();
    if (manager == nullptr || manager->GetNavMesh() == nullptr || manager->GetLoadedSurfaceCount() == 0 ||
        crowd == nullptr)
    {
        WarningString("Failed to create agent because there is no valid NavMesh");
        return;
    }
    Transform* transform = navagenttransform::TransformOf(*this);
    if (transform == nullptr || !transform->HasHierarchy())
        return;
    // The foot point lies base offset below the pivot. Subtracting in local space applies the
    // object's rotation and scale: offset 1 under a scale of 2 puts the point 2 units away.
    const Vector3f position = transform->TransformPoint(Vector3f(0.0f, -m_BaseOffset, 0.0f));
    const TransformAccess a = transform->GetTransformAccess();
    AgentMotionParams params;
    FillAgentParams(*a.hierarchy, a.index, params);
    m_CrowdHandle = crowd->SpawnAgent(position, int32_t(m_WalkableMask), m_AgentTypeID, params);
    if (m_CrowdHandle == 0)
    {
        WarningStringObject("Failed to create agent because it is not close enough to the NavMesh", GetInstanceID());
        return;
    }
    float costs[32];
    // A new agent starts with the project's area costs, or with 1 for each area when there are no
    // project settings.
    const NavMeshProjectSettings* project = GetNavMeshProjectSettings();
    for (unsigned area = 0; area < 32; ++area)
        costs[area] = project != nullptr ? project->GetAreaCost(area) : 1.0f;
    crowd->ApplyAgentAreaCosts(m_CrowdHandle, costs, 32);
    // The next sync moves and sizes the new crowd agent from the transform.
    if (GetUpdatePosition())
        SetInterest(*transform, s_MoveInterest, true, true);
    // Scale is watched even when position updates are off, because the crowd's radius and height
    // depend on it.
    SetInterest(*transform, s_ScaleInterest, true, true);
}

void NavMeshAgent::RemoveFromCrowdSystem()
{
    if (!InCrowd())
        return;
    if (Transform* transform = navagenttransform::TransformOf(*this))
    {
        SetInterest(*transform, s_MoveInterest, false, false);
        SetInterest(*transform, s_ScaleInterest, false, false);
    }
    if (CrowdManager* crowd = AgentCrowd())
        crowd->DespawnAgent(m_CrowdHandle);
    // Cleared even when the crowd itself is gone, so that the old handle is not used again and the
    // agent can rejoin.
    m_CrowdHandle = 0;
}

// Falls back to world up outside the crowd, so callers need no separate case.
Vector3f NavMeshAgent::GetSurfaceUpAxis() const
{
    const CrowdManager* crowd = AgentCrowd();
    return crowd != nullptr && InCrowd() ? crowd->GetAgentUpAxis(m_CrowdHandle) : Vector3f(0, 1, 0);
}

// Zero stands both for an agent outside the crowd and for one that is not crossing a link.
NavMeshPolyRef NavMeshAgent::GetCurrentOffMeshLinkRef() const
{
    const CrowdManager* crowd = AgentCrowd();
    if (crowd == nullptr || !InCrowd())
        return 0;
    const OffMeshTraversal* traversal = crowd->GetLinkTraversal(m_CrowdHandle);
    return traversal != nullptr ? traversal->linkPolygon : 0;
}

void NavMeshAgent::SetCurrentOffMeshLinkRef(NavMeshPolyRef ref)
{
    if (CrowdManager* crowd = AgentCrowd(); crowd != nullptr && InCrowd())
        crowd->SetLinkTraversalPolygon(m_CrowdHandle, ref);
}

// Brings a pending transform move into the crowd right away, for code that is about to read the
// crowd position. Outside the crowd it logs an error and does nothing.
void NavMeshAgent::SynchronizeSimulationIfMoved()
{
    if (!InCrowd())
    {
        ErrorString("\"SynchronizeSimulationIfMoved\" can only be called on an active agent that has been placed on a "
                    "NavMesh.");
        return;
    }
    Transform* transform = navagenttransform::TransformOf(*this);
    if (transform == nullptr || !transform->HasHierarchy() || s_MoveInterest < 0)
        return;
    const TransformAccess a = transform->GetTransformAccess();
    // Without a pending move bit the crowd is already up to date with the transform.
    if ((a.hierarchy->systemChanged[a.index] & (1ull << s_MoveInterest)) == 0)
        return;
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->SyncAgentToCrowd(*this);
}

// Does not look at the write-back flags, so the caller decides whether the position may be
// written.
void NavMeshAgent::UpdateTransformPosition()
{
    const CrowdManager* crowd = AgentCrowd();
    const CrowdAgentSlot* slot = crowd != nullptr && InCrowd() ? crowd->GetAgentSlot(m_CrowdHandle) : nullptr;
    Transform* transform = navagenttransform::TransformOf(*this);
    if (slot == nullptr || transform == nullptr)
        return;
    // The pivot stands base offset above the crowd position, along the transform's own up axis.
    const Vector3f offsetPoint = transform->TransformPoint(Vector3f(0.0f, -m_BaseOffset, 0.0f));
    // Moves the pivot by the gap between crowd position and foot point. With the foot at y = 1 and
    // the crowd at y = 3, the object rises by 2.
    transform->SetPosition(transform->GetPosition() + (slot->position - offsetPoint));
}

void NavMeshAgent::SetBaseOffset(float offset)
{
    m_BaseOffset = offset;
    if (!InCrowd() || !GetUpdatePosition())
        return;
    // A pending move has to reach the crowd first; otherwise the next call would put the object
    // back at the old crowd position and the move would be lost.
    SynchronizeSimulationIfMoved();
    UpdateTransformPosition();
}

// Writes up axis, position and rotation in that order, each step reading the hierarchy as the
// earlier ones left it. It only changes and marks local values; true means at least one was
// changed.
bool NavMeshAgent::SyncTransformFromSimulation(TransformHierarchy& h, uint32_t index, float deltaTime)
{
    const CrowdManager* crowd = AgentCrowd();
    const CrowdAgentSlot* slot = crowd != nullptr && InCrowd() ? crowd->GetAgentSlot(m_CrowdHandle) : nullptr;
    if (slot == nullptr)
        return false;
    bool changed = false;
    const Vector3f up = crowd->GetAgentUpAxis(m_CrowdHandle);
    if ((m_WriteBackFlags & kWriteUpAxis) != 0)
    {
        const Vector3f u = navagenttransform::WorldDirection(h, index, Vector3f(0, 1, 0));
        const Quaternionf r = transformhierarchy::WorldRotation(h, index);
        // The arc is a world-space rotation, so it multiplies from the left.
        Quaternionf rotation = ShortestArc(u, up) * r;
        const Vector3f f = navagenttransform::WorldDirection(h, index, Vector3f(0, 0, 1));
        // The part of the old forward axis that lies in the surface plane is the heading. Tilting
        // can swing the forward axis sideways, and the second arc turns it back onto this heading.
        const Vector3f flat = f - up * Dot(up, f);
        // Keep the heading unless the forward axis stands along the surface's up axis.
        if (Magnitude(flat) > 0.001f)
            rotation = ShortestArc(RotateVectorByQuat(rotation, Vector3f(0, 0, 1)), flat) * rotation;
        changed |= WriteLocalRotation(h, index, ToLocalRotation(h, index, rotation));
    }
    if ((m_WriteBackFlags & kWritePosition) != 0)
    {
        const Vector3f s = navagenttransform::LossyScale(h, index);
        // The offset is scaled by the world y scale and laid along the surface's up axis: offset
        // 0.5 at scale 2 raises the pivot by 1.
        const Vector3f world = slot->position + up * (m_BaseOffset * s.y);
        const int32_t parent = h.parentIndices[index];
        const Vector3f local = parent < 0 ? world : transformhierarchy::InversePoint(h, uint32_t(parent), world);
        changed |= WriteLocalPosition(h, index, local);
    }
    if ((m_WriteBackFlags & kWriteRotation) != 0)
    {
        // In the agent's own frame straight ahead is +z, so atan2(x, z) is the signed angle still
        // to turn: (1, 0, 1) means 45 degrees.
        const Vector3f v = navagenttransform::LocalDirection(h, index, slot->velocity);
        const float planar = v.x * v.x + v.z * v.z;
        // Compares a squared length, so below a planar speed of about 0.03 the heading is kept, as
        // so small a velocity gives no steady direction.
        if (planar > 0.001f)
        {
            const float yaw = std::atan2(v.x, v.z);
            const float maxRate = m_AngularSpeed / 360.0f * kTwoPi;
            const float turn = std::fabs(yaw);
            // The rate shrinks with the remaining angle, so the turn eases out, and the outer
            // minimum prevents overshoot. At 120 degrees per second (2.09 rad), planar speed 3 and
            // yaw 0.1, the rate is 0.1 * 4 = 0.4, so a step of 0.02 seconds turns 0.008 rad.
            const float step =
                std::min(std::min(maxRate, turn * (std::sqrt(planar) + 1.0f)) * deltaTime, turn) * Sign(yaw);
            // Multiplying on the right turns about the object's own y axis; a quaternion takes
            // half the angle.
            const Quaternionf world = transformhierarchy::WorldRotation(h, index) *
                                      Quaternionf(0.0f, std::sin(step * 0.5f), 0.0f, std::cos(step * 0.5f));
            changed |= WriteLocalRotation(h, index, ToLocalRotation(h, index, world));
        }
    }
    return changed;
}

// Sizes the agent from its renderer's bounds, then picks the agent type closest to that size.
// Without a renderer or transform, or with empty bounds, the initial values are used.
void NavMeshAgent::FitToRendererBounds()
{
    float radius = 0.5f, height = 2.0f, top = 0.0f;
    GameObject* go = GetGameObjectPtr();
    Renderer* renderer = go != nullptr ? go->QueryComponent<Renderer>() : nullptr;
    Transform* transform = navagenttransform::TransformOf(*this);
    if (renderer != nullptr && transform != nullptr)
    {
        AABB world;
        renderer->GetWorldAABB(world);
        if (!(world.m_Extent.x == 0.0f && world.m_Extent.y == 0.0f && world.m_Extent.z == 0.0f))
        {
            // The settings are unscaled, so the bounds go into local space; the world scale is
            // applied again when the size is passed on.
            const MinMaxAABB local = TransformAABBSlow(MinMaxAABB(world), transform->GetWorldToLocalMatrix());
            const Vector3f m = local.m_Max;
            // Treats the box as centred on the pivot: a maximum corner of (0.5, 1, 0.3) gives
            // radius 0.5, height 2 and base offset 1.
            radius = std::max(m.x, m.z);
            height = 2.0f * m.y;
            top = m.y;
        }
    }
    m_Radius = radius;
    UpdateActiveAgentParameters();
    m_Height = height;
    UpdateActiveAgentParameters();
    SetBaseOffset(top);

    float worldRadius = 0.0f, worldHeight = 0.0f;
    GetWorldRadiusAndHeight(worldRadius, worldHeight);
    const NavMeshProjectSettings* project = GetNavMeshProjectSettings();
    // Remains 0 when there are no project settings or they hold no types.
    int32_t chosen = 0;
    float best = std::numeric_limits<float>::infinity();
    for (int i = 0; project != nullptr && i < project->GetSettingsCount(); ++i)
    {
        const NavMeshBuildSettings* type = project->GetSettingsByIndex(i);
        const float dr = type->agentRadius - worldRadius;
        // Squared radius error plus plain height error, lower being better. A type of radius 0.5
        // and height 2 scores 0.04 + 0.5 = 0.54 against a size of 0.7 and 2.5.
        const float score = dr * dr + std::fabs(type->agentHeight - worldHeight);
        // The strict comparison keeps the earlier type on a tie.
        if (score < best)
        {
            best = score;
            chosen = type->agentTypeID;
        }
    }
    m_AgentTypeID = chosen;
}
