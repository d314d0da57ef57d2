/*
 * Simulates a skinned mesh as cloth in PhysX and writes the result back into the renderer's vertex
 * buffers. SetupCloth turns the mesh into particles, a fabric and an actor. For a frame,
 * LateUpdate sets the acceleration and the blend weight, HandOverSkinnedData passes the skinned
 * vertices to PhysX as constraints and remembers the buffers, and WriteBackCloth overwrites those
 * buffers with simulated positions. m_VertexRemap joins the two index spaces on this path: entry i
 * is the particle that render vertex i follows. While no cloth exists m_KitCloth is null, and
 * settings are merely clamped and stored.
 */
#include "Modules/Cloth/Cloth.h"

#include "Modules/Cloth/ClothManager.h"
#include "Modules/Physics/CapsuleCollider.h"
#include "Modules/Physics/MeshCooking.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "Modules/Physics/SphereCollider.h"
#include "PhysX/PxCloth.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The class lives in a namespace of its own, which the registration entry names.
namespace Zorva
{
// Holds the unregistered value until RegisterClass_Cloth passes it to the type registry.
RuntimeType Cloth::s_RuntimeType = ZORVA_UNREGISTERED_RUNTIME_TYPE;
}

void RegisterClass_Cloth(const char* module)
{
    using Zorva::Cloth;
    RegisterObjectClass(Cloth::s_RuntimeType, TypeOf<Cloth::Super>(), objectdefines::FactoryFor<Cloth, kTypeNoFlags>(),
                        "Cloth", "Zorva", module, 183, static_cast<int32_t>(sizeof(Cloth)), kTypeNoFlags, nullptr,
                        nullptr, nullptr, nullptr, 0);
}

namespace
{
using namespace physx;

// The largest finite float, used as "no limit" for the distances in m_Coefficients. Code that
// scales a distance first tests for it, since multiplying it by more than 1 overflows to infinity.
constexpr float kUnbounded = 3.4028235e38f;
// Root scales whose vector is shorter than this count as zero in SetupCloth.
constexpr float kSmallestScale = 1.1920929e-7f;
constexpr int kLateUpdateOrder = -1;

float ClothClamp01(float v)
{
    // NaN goes to the lower bound, as std::max(0, NaN) gives.
    return std::min(1.0f, std::max(0.0f, v));
}

// The argument order matters: std::max returns its first argument when the comparison is false, so
// a NaN in v yields floor. With floor = 1, both 0.25 and NaN become 1.
float AtLeast(float floor, float v)
{
    return std::max(floor, v);
}

// xorshift128, one generator for every cloth, on the main thread.
struct ClothRandom
{
    // The four words must not all be zero, because the generator would then return zero for ever.
    uint32_t x = 1, y = 1812433254u, z = 1900727103u, w = 3690981084u;
    float Next()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        // Keeps the low 23 bits and divides by 2^23, so the result lies in [0, 1) and a float
        // holds it exactly. Low bits of 0x400000 give 0.5.
        return float(w & 0x7FFFFFu) * (1.0f / 8388608.0f);
    }
};
ClothRandom g_Random;

PxVec3 ToPx(const Vector3f& v)
{
    return PxVec3(v.x, v.y, v.z);
}

Vector3f ToVector(const PxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// The stride counts bytes, not vectors: with a stride of 24, vertex 2 starts at byte 48. This lets
// positions and normals be read from an interleaved buffer. There is no bounds check, so the
// caller must keep i below the vertex count of the buffer.
const Vector3f& VertexAt(const uint8_t* base, int32_t stride, size_t i)
{
    return *reinterpret_cast<const Vector3f*>(base + size_t(stride) * i);
}
} // namespace

namespace Zorva
{
// Labels the arrays for the allocator and ties the list node to this object. No PhysX object is
// made here; that waits for SetupCloth.
Cloth::Cloth(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Coefficients(kMemDynamicArray), m_CapsuleColliders(kMemDynamicArray),
      m_SphereColliders(kMemDynamicArray), m_SelfAndInterCollisionIndices(kMemDynamicArray),
      m_VirtualParticleWeights(kMemDynamicArray), m_VirtualParticleIndices(kMemDynamicArray),
      m_Particles(kMemVertexData), m_Triangles(kMemVertexData), m_VertexRemap(kMemVertexData),
      m_Normals(kMemVertexData), m_CollisionSphereColliders(kMemDynamicArray),
      m_LateUpdateNode(this)
{
}

// Goes through the locked release, which leaves the renderer and the game object alone.
// WillDestroyGameObject is the place where the renderer's pointer to this cloth is dropped.
Cloth::~Cloth()
{
    ReleaseClothLocked();
}

// The order of the calls is the stored layout. Align follows runs of bools and the arrays, so that
// the next value starts on a boundary; moving a bool without its Align would shift the fields
// behind it.
template <class TransferFunction> void Cloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_StretchingStiffness, "m_StretchingStiffness");
    transfer.Transfer(m_BendingStiffness, "m_BendingStiffness");
    transfer.Transfer(m_UseTethers, "m_UseTethers");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Align();
    transfer.Transfer(m_Damping, "m_Damping");
    transfer.Transfer(m_ExternalAcceleration, "m_ExternalAcceleration");
    transfer.Transfer(m_RandomAcceleration, "m_RandomAcceleration");
    transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale");
    transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale");
    transfer.Transfer(m_Friction, "m_Friction");
    transfer.Transfer(m_CollisionMassScale, "m_CollisionMassScale");
    transfer.Transfer(m_UseContinuousCollision, "m_UseContinuousCollision");
    transfer.Transfer(m_UseVirtualParticles, "m_UseVirtualParticles", TransferMetaFlags(0x800000));
    transfer.Align();
    transfer.Transfer(m_SolverFrequency, "m_SolverFrequency", TransferMetaFlags(0x800000));
    transfer.Transfer(m_SleepThreshold, "m_SleepThreshold");
    transfer.Transfer(m_Coefficients, "m_Coefficients");
    transfer.Align();
    transfer.Transfer(m_CapsuleColliders, "m_CapsuleColliders");
    transfer.Align();
    transfer.Transfer(m_SphereColliders, "m_SphereColliders");
    transfer.Align();
    transfer.Transfer(m_SelfCollisionDistance, "m_SelfCollisionDistance", TransferMetaFlags(0x800000));
    transfer.Transfer(m_SelfCollisionStiffness, "m_SelfCollisionStiffness", TransferMetaFlags(0x800000));
    transfer.Transfer(m_SelfAndInterCollisionIndices, "m_SelfAndInterCollisionIndices");
    transfer.Align();
    transfer.Transfer(m_VirtualParticleWeights, "m_VirtualParticleWeights");
    transfer.Align();
    transfer.Transfer(m_VirtualParticleIndices, "m_VirtualParticleIndices");
    transfer.Align();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Cloth)

void Cloth::Reset()
{
    Super::Reset();
    m_StretchingStiffness = 1.0f;
    m_BendingStiffness = 0.0f;
    m_UseTethers = true;
    m_UseGravity = true;
    m_Damping = 0.0f;
    m_ExternalAcceleration = Vector3f(0, 0, 0);
    m_RandomAcceleration = Vector3f(0, 0, 0);
    m_WorldVelocityScale = 0.5f;
    m_WorldAccelerationScale = 1.0f;
    m_Friction = 0.5f;
    m_CollisionMassScale = 0.0f;
    m_UseContinuousCollision = true;
    m_UseVirtualParticles = true;
    m_SolverFrequency = 120.0f;
    m_SleepThreshold = 0.1f;
    m_Coefficients.clear();
    m_CapsuleColliders.clear();
    m_SphereColliders.clear();
    m_SelfCollisionDistance = 0.0f;
    m_SelfCollisionStiffness = 1.0f;
    m_SelfAndInterCollisionIndices.clear();
    m_VirtualParticleWeights.clear();
    // Each entry is a set of barycentric weights that sums to 1: the centre of a triangle, a point
    // nearer its first corner (2/3 + 1/6 + 1/6), and the middle of its first edge.
    m_VirtualParticleWeights.push_back(Vector3f(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f));
    m_VirtualParticleWeights.push_back(Vector3f(2.0f / 3.0f, 1.0f / 6.0f, 1.0f / 6.0f));
    m_VirtualParticleWeights.push_back(Vector3f(0.5f, 0.5f, 0.0f));
    m_VirtualParticleIndices.clear();
}

// Makes a loaded external acceleration finite. Infinities are clamped to the float range and a NaN
// becomes the upper bound, so (NaN, -inf, 2) turns into (3.4e38, -3.4e38, 2). NaN needs its own
// test because std::clamp would return it unchanged.
void Cloth::CheckConsistency()
{
    Super::CheckConsistency();
    Vector3f& a = m_ExternalAcceleration;
    if (std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z))
        return;
    for (int i = 0; i < 3; ++i)
        a[i] = std::isnan(a[i]) ? kUnbounded : std::clamp(a[i], -kUnbounded, kUnbounded);
}

// ---- life cycle

SkinnedMeshRenderer* Cloth::GetRenderer() const
{
    return m_GameObject != nullptr ? m_GameObject->QueryComponent<SkinnedMeshRenderer>() : nullptr;
}

Transform* Cloth::GetRootTransform(SkinnedMeshRenderer& renderer) const
{
    return renderer.GetActualRootBone();
}

// Settings are clamped first, whether or not a cloth exists. Then an inactive or disabled object
// loses its cloth, an existing cloth is kept and linked to the renderer again, and otherwise a new
// one is built.
void Cloth::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ApplyClothSettings();
    if (m_GameObject == nullptr || !m_GameObject->IsActive() || !GetEnabled())
        ReleaseCloth();
    else if (m_KitCloth != nullptr)
    {
        // The wake is left to LateUpdate, which also checks that no sleep request is in force.
        m_WakeAtNextLateUpdate = true;
        if (SkinnedMeshRenderer* renderer = GetRenderer())
            renderer->SetCloth(this);
    }
    else
        SetupCloth();
    // The request count starts again from zero. A disabled component then files one request, which
    // the RequestSleep(false) in a later SetEnabled(true) takes back, bringing the count to zero
    // again.
    m_SleepRequests = 0;
    m_PutToSleep = false;
    if (!GetEnabled())
        RequestSleep(true);
}

void Cloth::WillDestroyGameObject()
{
    // The pointer is cleared only if it is this cloth, so a renderer that already serves another
    // one keeps it.
    if (SkinnedMeshRenderer* renderer = GetRenderer(); renderer != nullptr && renderer->GetCloth() == this)
        renderer->SetCloth(nullptr);
}

// Releases the cloth before the base class runs, while the renderer can still be reached through
// m_GameObject.
void Cloth::Deactivate(int operation)
{
    if (m_GameObject != nullptr)
        ReleaseCloth();
    Super::Deactivate(operation);
}

// Setting the current state again does nothing, which keeps the calls to RequestSleep paired: one
// up for disabling, one down for enabling.
void Cloth::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    Super::SetEnabled(enabled);
    RequestSleep(!enabled);
    if (enabled)
    {
        // Fades from the skinned pose (0) to the simulated one (1) over 0.1 of the time manager's
        // units. The teleport makes the next hand-over place the particles on the skinned mesh, so
        // the simulation does not start from an old shape.
        m_BlendWeight = 0.0f;
        m_TargetBlendWeight = 1.0f;
        m_BlendTime = 0.1f;
        m_TeleportAtNextFrame = true;
        SetupCloth();
    }
    else if (m_KitCloth != nullptr)
    {
        // The actor leaves its scene before it is released. getScene is null for a cloth that was
        // not added to one.
        if (PxScene* scene = m_KitCloth->getScene())
            scene->removeActor(*m_KitCloth);
        ReleaseCloth();
    }
}

// Being listed again may follow a pause in which the mesh moved, so the next hand-over snaps the
// particles to it rather than dragging them along.
void Cloth::AddToManager()
{
    GetLateBehaviourManager().LinkIntoOrderList(m_LateUpdateNode, kLateUpdateOrder);
    m_TeleportAtNextFrame = true;
}

void Cloth::RemoveFromManager()
{
    GetLateBehaviourManager().UnlinkFromList(m_LateUpdateNode);
}

// Counts requests up and down and remembers in m_PutToSleep that the sleep was asked for here, as
// opposed to PhysX putting a resting cloth to sleep by itself. Only a sleep marked that way is
// ended by the wake-up below.
void Cloth::RequestSleep(bool wanted)
{
    m_SleepRequests += wanted ? 1 : -1;
    if (m_KitCloth == nullptr)
    {
        // With no cloth to act on, just the wish is recorded: two requests and one withdrawal
        // leave the count at 1 and the flag true. LateUpdate reads the flag before it wakes a
        // cloth.
        m_PutToSleep = m_SleepRequests > 0;
        return;
    }
    if (m_SleepRequests != 0 && !m_KitCloth->isSleeping())
    {
        m_PutToSleep = true;
        m_KitCloth->putToSleep();
    }
    else if (m_PutToSleep)
    {
        m_PutToSleep = false;
        // PhysX allows wakeUp only on an actor that is in a scene.
        if (m_KitCloth->getScene() != nullptr)
            m_KitCloth->wakeUp();
    }
}

// ---- creation and release

void Cloth::RemoveDegenerateTriangles(dynamic_array<uint32_t>& indices)
{
    size_t i = 0;
    while (i + 3 <= indices.size())
    {
        const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a != b && b != c && a != c)
        {
            i += 3;
            continue;
        }
        // i stays where it is, because the triangle moved here has not been tested yet. If the bad
        // triangle is itself the last one, it is copied onto itself and then cut off.
        const size_t last = indices.size() - 3;
        indices[i] = indices[last];
        indices[i + 1] = indices[last + 1];
        indices[i + 2] = indices[last + 2];
        indices.resize_uninitialized(last);
    }
    // Cuts an incomplete triangle at the end; 8 indices become 6. An empty array stays empty.
    indices.resize_uninitialized(indices.size() - indices.size() % 3);
}

// Restarts the sequence shared by all cloths, so the random accelerations that follow repeat from
// the same seeds.
void Cloth::ResetRandomGenerator()
{
    g_Random = ClothRandom();
}

// Builds the PhysX cloth from the renderer's mesh, or revives the one that exists. It can return
// early at many points, so callers must not assume that m_KitCloth is set afterwards.
void Cloth::SetupCloth()
{
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (renderer == nullptr)
    {
        ErrorStringObject("Cannot initialize Cloth: Missing SkinnedMeshRenderer component", GetInstanceID());
        return;
    }
    Mesh* mesh = renderer->GetMesh();
    // Coefficients are stored per particle, so they mean nothing for a mesh with another vertex
    // count. In that case they are dropped and control goes on to the full rebuild, even if a
    // cloth exists.
    if (m_Mesh != 0 && m_VertexCount != 0 && mesh != nullptr && mesh->GetVertexCount() != m_VertexCount)
        m_Coefficients.clear();
    else if (m_KitCloth != nullptr)
    {
        // An existing cloth keeps its particles; it is only put back into the scene if it has left
        // it, and woken.
        m_KitScene = GetOrCreateClothScene();
        m_KitCloth->userData = this;
        if (m_KitCloth->getScene() == nullptr && m_KitScene != nullptr)
            m_KitScene->addActor(*m_KitCloth);
        if (m_KitCloth->isSleeping())
            m_KitCloth->wakeUp();
        return;
    }
    // The release comes first because it also clears the renderer's pointer to this cloth; in the
    // other order the link just made would be lost.
    ReleaseCloth();
    renderer->SetCloth(this);
    if (mesh == nullptr)
        return;
    Transform* root = GetRootTransform(*renderer);
    // Tests the length of the scale vector, so a single flat axis passes: (0, 1, 1) has length
    // 1.41.
    if (root == nullptr || Magnitude(root->GetLossyScale()) < kSmallestScale)
    {
        WarningStringObject("Cannot initialise Cloth: scale is zero!", GetInstanceID());
        return;
    }
    // Starting from the current position keeps the first LateUpdate from reading an old distance
    // as a burst of speed.
    m_PreviousPosition = root->GetPosition();
    Object* stored = Object::IDToPointer(m_Mesh);
    Mesh* storedMesh = stored != nullptr && stored->Is<Mesh>() ? static_cast<Mesh*>(stored) : nullptr;
    if (storedMesh != nullptr &&
        (storedMesh != mesh || (m_VertexCount != 0 && m_VertexCount != storedMesh->GetVertexCount())))
        m_Coefficients.clear();
    // Recorded after the comparison above, which needs the previous mesh. CheckMeshChanged
    // compares the renderer's mesh with this value.
    m_Mesh = mesh->GetInstanceID();

    if (!ExtractCollisionMeshData(*mesh, m_Particles, m_Triangles, false, &m_VertexRemap))
    {
        ErrorStringObject("Cannot initialize Cloth: Unable to extract collision mesh", GetInstanceID());
        return;
    }
    // Two different counts from here on: m_Particles has one entry per simulated point and
    // m_VertexRemap one per render vertex. Loops over vertices must go through the remap before
    // they index particle arrays.
    m_ParticleCount = uint32_t(m_Particles.size());
    m_VertexCount = uint32_t(m_VertexRemap.size());
    RemoveDegenerateTriangles(m_Triangles);
    ComputeParticleNormals();

    PxPhysics* physics = GetPhysicsKit();
    m_KitScene = GetOrCreateClothScene();
    if (physics == nullptr || m_KitScene == nullptr)
        return;
    const PxVec3 gravity = m_KitScene->getGravity();
    const Quaternionf rotation = root->GetRotation();

    // Stored coefficients are kept as far as they reach, surplus ones are cut, and new ones are
    // unlimited. With 10 stored and 12 particles, entries 10 and 11 become kUnbounded.
    const size_t kept = std::min(m_Coefficients.size(), size_t(m_ParticleCount));
    m_Coefficients.resize_initialized(m_ParticleCount);
    for (size_t i = kept; i < m_Coefficients.size(); ++i)
        m_Coefficients[i].maxDistance = m_Coefficients[i].collisionSphereDistance = kUnbounded;
    m_HasPinnedParticles = false;

    Matrix4x4f rotationScale = root->GetLocalToWorldMatrix();
    // Without the translation the particles are rotated and scaled but stay relative to the root's
    // position, the same origin that UpdateColliders subtracts.
    rotationScale.Get(0, 3) = rotationScale.Get(1, 3) = rotationScale.Get(2, 3) = 0.0f;
    dynamic_array<PxClothParticle> particles(m_ParticleCount, kMemTempAlloc);
    bool anyFree = false;
    for (uint32_t i = 0; i < m_ParticleCount; ++i)
    {
        m_Particles[i] = rotationScale.MultiplyVector3(m_Particles[i]);
        // A maximum distance of 0 pins the particle: its inverse weight of 0 stands for infinite
        // mass, so the solver cannot move it.
        const bool free = m_Coefficients[i].maxDistance > 0;
        particles[i] = PxClothParticle(ToPx(m_Particles[i]), free ? 1.0f : 0.0f);
        anyFree |= free;
        m_HasPinnedParticles |= !free;
    }
    // m_Mesh and m_VertexCount are already set at this point, so CheckMeshChanged sees no change
    // and does not repeat the setup for a cloth that is wholly pinned.
    if (!anyFree)
    {
        DebugStringToFile("All cloth particles are fixed so the Cloth component is not initialized", __FILE__,
                          __LINE__, kLogModeLog, GetInstanceID());
        return;
    }
    const Vector3f clothGravity = RotateVectorByQuat(Conjugate(rotation), ToVector(gravity));

    PxClothMeshDesc desc;
    // Points and inverse masses are read from the same array of PxClothParticle, hence the stride
    // of a whole particle for both.
    desc.points.data = &particles[0].pos;
    desc.points.stride = sizeof(PxClothParticle);
    desc.points.count = m_ParticleCount;
    desc.invMasses.data = &particles[0].invWeight;
    desc.invMasses.stride = sizeof(PxClothParticle);
    desc.invMasses.count = m_ParticleCount;
    desc.triangles.data = m_Triangles.data();
    desc.triangles.stride = 3 * sizeof(uint32_t);
    desc.triangles.count = uint32_t(m_Triangles.size() / 3);
    PxClothFabric* fabric = PxClothFabricCreate(*physics, desc, ToPx(clothGravity), true);
    if (fabric == nullptr)
    {
        ErrorStringObject("Cannot initialize Cloth: Could not create PhysX PxClothFabric", GetInstanceID());
        return;
    }
    m_KitCloth = PxCreateCloth(*physics, PxTransform(), *fabric, particles.data(), PxClothFlags());
    if (m_KitCloth == nullptr)
    {
        // No cloth took over the fabric, so the reference from its creation has to be given back
        // here. On success that reference is kept until the cloth is released.
        fabric->release();
        return;
    }
    SetupColliders();
    m_KitCloth->userData = this;
    m_KitScene->addActor(*m_KitCloth);
    // Null targets make WriteBackCloth return until HandOverSkinnedData has supplied buffers for
    // this cloth.
    m_PositionsTarget = m_NormalsTarget = nullptr;
    m_VertexStride = 0;
    // The factor 1.0 leaves the box at its true size. It is stored as centre and half size: -1 to
    // 3 on an axis gives centre 1 and extent 2.
    const PxBounds3 bounds = m_KitCloth->getWorldBounds(1.0f);
    m_LocalCenter = ToVector((bounds.minimum + bounds.maximum) * 0.5f);
    m_LocalExtent = ToVector((bounds.maximum - bounds.minimum) * 0.5f);
    // Run again now that the actor exists. It depends on m_HasPinnedParticles and m_Triangles,
    // both filled in above.
    ApplyClothSettings();
}

void Cloth::ReleaseCloth()
{
    if (m_KitCloth != nullptr)
    {
        // The fabric must be fetched while the cloth is still alive, and it is released after the
        // cloth that uses it.
        PxClothFabric* fabric = m_KitCloth->getFabric();
        m_KitCloth->release();
        fabric->release();
        m_KitCloth = nullptr;
    }
    if (SkinnedMeshRenderer* renderer = GetRenderer(); renderer != nullptr && renderer->GetCloth() == this)
        renderer->SetCloth(nullptr);
    // A vertex count of 0 makes HandOverSkinnedData and CheckMeshChanged treat any real mesh as
    // not matching. The targets belong to the renderer, so they are forgotten, not freed.
    m_VertexCount = m_ParticleCount = 0;
    m_PositionsTarget = m_NormalsTarget = nullptr;
}

// The same release under the cloth mutex, without any access to the renderer. The mutex is
// recursive, so a thread that already holds it can come through here.
void Cloth::ReleaseClothLocked()
{
    std::lock_guard<std::recursive_mutex> lock(GetClothMutex());
    if (m_KitCloth != nullptr)
    {
        PxClothFabric* fabric = m_KitCloth->getFabric();
        m_KitCloth->release();
        fabric->release();
        m_KitCloth = nullptr;
    }
    m_VertexCount = m_ParticleCount = 0;
}

// True means that SetupCloth was called, not that a cloth resulted from it. A renderer without a
// mesh also counts as changed.
bool Cloth::CheckMeshChanged(SkinnedMeshRenderer& renderer)
{
    Mesh* mesh = renderer.GetMesh();
    if (mesh != nullptr && mesh->GetInstanceID() == m_Mesh && mesh->GetVertexCount() == m_VertexCount)
        return false;
    SetupCloth();
    return true;
}

// ---- settings and colliders

void Cloth::ApplyClothSettings()
{
    // The clamped values are written back into the fields, with or without a cloth: a friction of
    // 1.7 is stored as 1 and a solver frequency of 0 as 1.
    m_BendingStiffness = ClothClamp01(m_BendingStiffness);
    m_StretchingStiffness = ClothClamp01(m_StretchingStiffness);
    m_Damping = ClothClamp01(m_Damping);
    m_Friction = ClothClamp01(m_Friction);
    m_CollisionMassScale = AtLeast(0.0f, m_CollisionMassScale);
    m_SolverFrequency = AtLeast(1.0f, m_SolverFrequency);
    m_StiffnessFrequency = AtLeast(1.0f, m_StiffnessFrequency);
    m_SleepThreshold = AtLeast(0.0f, m_SleepThreshold);
    m_SelfCollisionDistance = AtLeast(0.0f, m_SelfCollisionDistance);
    m_SelfCollisionStiffness = AtLeast(0.0f, m_SelfCollisionStiffness);
    PxCloth* cloth = m_KitCloth;
    if (cloth == nullptr)
        return;
    // Each configuration is read, given a new stiffness and set again, so its other members keep
    // the values PhysX holds.
    PxClothStretchConfig config = cloth->getStretchConfig(PxClothFabricPhaseType::eBENDING);
    config.stiffness = m_BendingStiffness;
    cloth->setStretchConfig(PxClothFabricPhaseType::eBENDING, config);
    for (PxClothFabricPhaseType::Enum phase : {PxClothFabricPhaseType::eVERTICAL, PxClothFabricPhaseType::eHORIZONTAL})
    {
        config = cloth->getStretchConfig(phase);
        config.stiffness = m_StretchingStiffness;
        cloth->setStretchConfig(phase, config);
    }
    PxClothTetherConfig tether;
    // Tethers tie free particles to pinned ones, so they are switched off when nothing is pinned.
    // A stretch limit of 1 allows no extra length.
    tether.stiffness = m_UseTethers && m_HasPinnedParticles ? 1.0f : 0.0f;
    tether.stretchLimit = 1.0f;
    cloth->setTetherConfig(tether);
    cloth->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, !m_UseGravity);
    cloth->setDampingCoefficient(PxVec3(m_Damping, m_Damping, m_Damping));
    const PxVec3 inertia(m_WorldAccelerationScale, m_WorldAccelerationScale, m_WorldAccelerationScale);
    cloth->setLinearInertiaScale(inertia);
    cloth->setAngularInertiaScale(inertia);
    cloth->setFrictionCoefficient(m_Friction);
    cloth->setCollisionMassScale(m_CollisionMassScale);
    cloth->setClothFlag(PxClothFlag::eSWEPT_CONTACT, m_UseContinuousCollision);
    cloth->setSelfCollisionIndices(m_SelfAndInterCollisionIndices.data(),
                                   uint32_t(m_SelfAndInterCollisionIndices.size()));
    const PxVec3 weight(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
    if (m_UseVirtualParticles)
    {
        dynamic_array<uint32_t> virtualParticles(kMemTempAlloc);
        // Adds one virtual particle per triangle as four numbers: three corners and an index into
        // the weight table. That table has the single entry passed below, so the index is 0 and
        // the point sits at the triangle's centre. Two triangles give 8 numbers and a count of 2.
        for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
        {
            virtualParticles.push_back(m_Triangles[t]);
            virtualParticles.push_back(m_Triangles[t + 1]);
            virtualParticles.push_back(m_Triangles[t + 2]);
            virtualParticles.push_back(0u);
        }
        cloth->setVirtualParticles(uint32_t(virtualParticles.size() / 4), virtualParticles.data(), 1, &weight);
    }
    else
        cloth->setVirtualParticles(0, nullptr, 1, &weight);
    cloth->setSolverFrequency(m_SolverFrequency);
    cloth->setStiffnessFrequency(m_StiffnessFrequency);
    cloth->setSleepLinearVelocity(m_SleepThreshold);
    cloth->setSelfCollisionDistance(m_SelfCollisionDistance);
    cloth->setSelfCollisionStiffness(m_SelfCollisionStiffness);
}

// Collects the distinct spheres, then describes capsules as pairs of sphere indices. The pairs (A,
// B) and (B, C) give the list A, B, C and the capsules {0, 1} and {1, 2}. These indices rely on
// UpdateColliders sending the spheres in the same order.
void Cloth::SetupColliders()
{
    m_CollisionSphereColliders.clear();
    dynamic_array<std::pair<uint32_t, uint32_t>> capsules(kMemTempAlloc);
    // Returns the index of a sphere in the list, adding it on first sight, or -1 for an empty
    // reference.
    auto listed = [this](SphereCollider* sphere) -> int {
        if (sphere == nullptr)
            return -1;
        const auto found = std::find(m_CollisionSphereColliders.begin(), m_CollisionSphereColliders.end(),
                                     sphere->GetInstanceID());
        if (found != m_CollisionSphereColliders.end())
            return int(found - m_CollisionSphereColliders.begin());
        m_CollisionSphereColliders.push_back(sphere->GetInstanceID());
        return int(m_CollisionSphereColliders.size() - 1);
    };
    for (const ClothSphereColliderPair& pair : m_SphereColliders)
    {
        const int first = listed(pair.first);
        const int second = listed(pair.second);
        // A pair with one empty side, or with the same sphere twice, contributes just a sphere and
        // no capsule.
        if (first >= 0 && second >= 0 && first != second)
            capsules.push_back({uint32_t(first), uint32_t(second)});
    }
    // Capsule colliders come after the listed spheres and take two each. With 3 spheres listed,
    // the first capsule is {3, 4} and the second {5, 6}.
    uint32_t n = uint32_t(m_CollisionSphereColliders.size());
    for (const PPtr<CapsuleCollider>& capsule : m_CapsuleColliders)
        if (static_cast<CapsuleCollider*>(capsule) != nullptr)
        {
            capsules.push_back({n, n + 1});
            n += 2;
        }
    // The spheres go to PhysX first, since addCollisionCapsule refers to them by index.
    UpdateColliders();
    if (m_KitCloth != nullptr)
        for (const auto& capsule : capsules)
            m_KitCloth->addCollisionCapsule(capsule.first, capsule.second);
}

// Sends the current sphere positions and radii, replacing the previous set. The listed spheres
// come first and then two per capsule collider, the order on which the indices in SetupColliders
// are based.
void Cloth::UpdateColliders()
{
    dynamic_array<PxClothCollisionSphere> spheres(kMemTempAlloc);
    SkinnedMeshRenderer* renderer = GetRenderer();
    Transform* root = renderer != nullptr ? GetRootTransform(*renderer) : nullptr;
    // The cloth's frame keeps the world's orientation about the root's position.
    const Vector3f origin = m_HasRootPose ? m_RootPosition : root != nullptr ? root->GetPosition() : Vector3f(0, 0, 0);
    for (int32_t id : m_CollisionSphereColliders)
    {
        Object* object = Object::IDToPointer(id);
        if (object == nullptr || !object->Is<SphereCollider>())
            continue;
        SphereCollider& sphere = *static_cast<SphereCollider*>(object);
        Transform* transform = sphere.GetGameObjectPtr() != nullptr ? sphere.GetGameObjectPtr()->GetTransformPtr() : nullptr;
        const Vector3f centre = transform != nullptr ? transform->TransformPoint(sphere.GetCenter()) : sphere.GetCenter();
        PxClothCollisionSphere s;
        s.pos = ToPx(centre - origin);
        s.radius = sphere.ComputeScaledRadius();
        spheres.push_back(s);
    }
    for (const PPtr<CapsuleCollider>& reference : m_CapsuleColliders)
    {
        CapsuleCollider* capsule = reference;
        Transform* transform = capsule != nullptr && capsule->GetGameObjectPtr() != nullptr
                                   ? capsule->GetGameObjectPtr()->GetTransformPtr()
                                   : nullptr;
        if (transform == nullptr)
            continue;
        float radius, length;
        capsule->GetScaledRadiusAndLength(Vector3f(1, 1, 1), radius, length);
        const Matrix4x4f m = capsule->GetShapeWorldMatrix(*transform);
        // A capsule is sent as its two end spheres, placed on the x axis of its shape matrix: a
        // length of 2 puts them at 1 and -1. The +x end comes first.
        for (float end : {0.5f * length, -0.5f * length})
        {
            PxClothCollisionSphere s;
            s.pos = ToPx(m.MultiplyPoint3(Vector3f(end, 0, 0)) - origin);
            s.radius = radius;
            spheres.push_back(s);
        }
    }
    if (m_KitCloth != nullptr)
        m_KitCloth->setCollisionSpheres(spheres.data(), uint32_t(spheres.size()));
}

// Adds up the face normals around each particle and normalises the sums. It reads m_Particles, so
// positions must be up to date before the call.
void Cloth::ComputeParticleNormals()
{
    m_Normals.resize_initialized(m_Particles.size());
    std::fill(m_Normals.begin(), m_Normals.end(), Vector3f(0, 0, 0));
    const size_t n = m_Particles.size();
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
    {
        const uint32_t a = m_Triangles[t], b = m_Triangles[t + 1], c = m_Triangles[t + 2];
        if (a >= n || b >= n || c >= n)
            continue;
        // The cross product is left unnormalised: its length is twice the triangle's area, so
        // larger faces weigh more in the sum.
        const Vector3f face = Cross(m_Particles[b] - m_Particles[a], m_Particles[c] - m_Particles[a]);
        m_Normals[a] += face;
        m_Normals[b] += face;
        m_Normals[c] += face;
    }
    // A particle without faces, or whose faces cancel out, keeps a zero normal instead of dividing
    // by zero.
    for (Vector3f& normal : m_Normals)
        if (SqrMagnitude(normal) > 0)
            normal = Normalize(normal);
}

// ---- the frame

void Cloth::LateUpdate()
{
    SkinnedMeshRenderer* renderer = GetRenderer();
    Transform* root = renderer != nullptr ? GetRootTransform(*renderer) : nullptr;
    TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (m_KitCloth != nullptr)
    {
        const float r[3] = {g_Random.Next(), g_Random.Next(), g_Random.Next()};
        Vector3f acceleration = m_ExternalAcceleration;
        // Maps a draw from [0, 1) to (-1, 1], so the random part can push either way: 0.25 gives
        // half the set value, 0.75 minus half.
        for (int i = 0; i < 3; ++i)
            acceleration[i] += m_RandomAcceleration[i] * (1.0f - 2.0f * r[i]);
        const Vector3f p = root != nullptr ? root->GetPosition() : m_PreviousPosition;
        if (m_HasPinnedParticles)
        {
            // The vector points against the root's motion, and multiplying by its own length makes
            // the pull grow with the square of the speed. Moving 0.1 at an inverse delta of 50
            // gives 5, and with a scale of 0.5 an acceleration of 12.5 backwards.
            const Vector3f v = (m_PreviousPosition - p) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
            acceleration += v * Magnitude(v) * m_WorldVelocityScale;
        }
        m_PreviousPosition = p;
        m_KitCloth->setExternalAcceleration(ToPx(acceleration));
    }
    if (m_BlendWeight != m_TargetBlendWeight)
    {
        // A blend time of zero jumps to the target, as the division below would fail. Otherwise a
        // delta of 0.02 against 0.1 moves the weight by 0.2, and min and max stop it from passing
        // the target.
        if (m_BlendTime == 0.0f)
            m_BlendWeight = m_TargetBlendWeight;
        else
        {
            const float step = dt / m_BlendTime;
            m_BlendWeight = m_BlendWeight < m_TargetBlendWeight ? std::min(m_TargetBlendWeight, m_BlendWeight + step)
                                                                : std::max(m_TargetBlendWeight, m_BlendWeight - step);
        }
    }
    if (m_KitCloth != nullptr && m_WakeAtNextLateUpdate && !m_PutToSleep && m_KitCloth->isSleeping())
        m_KitCloth->wakeUp();
    // The request is good for one update and is dropped even when the cloth was not woken.
    m_WakeAtNextLateUpdate = false;
}

// Captures the root's pose so that the later steps work from one fixed value. Once m_HasRootPose
// is set, UpdateColliders uses this position in place of the transform's current one. Without a
// root the old pose stays.
void Cloth::TakeRootPose(SkinnedMeshRenderer& renderer)
{
    Transform* root = GetRootTransform(renderer);
    if (root == nullptr)
        return;
    m_RootPosition = root->GetPosition();
    m_RootRotation = root->GetRotation();
    m_RootScale = root->GetLossyScale();
    m_HasRootPose = true;
}

// One factor for radii, which cannot follow a different scale on each axis: (1, 2, 3) gives 2.
float Cloth::MeanRootScale() const
{
    return (m_RootScale.x + m_RootScale.y + m_RootScale.z) / 3.0f;
}

// Takes the skinned vertices as the pose the cloth should follow. Motion constraints limit how far
// a particle may stray from its skinned position, and separation constraints keep it out of a
// sphere behind the surface. The call has no effect if the buffer does not match the mesh that
// SetupCloth used, as the remap would then point to wrong particles.
void Cloth::HandOverSkinnedData(const void* positionsData, const void* normalsData, int32_t stride,
                                int32_t vertexCount)
{
    PxCloth* cloth = m_KitCloth;
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (cloth == nullptr || positionsData == nullptr || stride < int32_t(sizeof(Vector3f)) || renderer == nullptr ||
        uint32_t(vertexCount) != m_VertexCount)
        return;
    // Outside the module's frame (the renderer's immediate skinning) the pose comes from the transforms.
    if (!m_HasRootPose)
        TakeRootPose(*renderer);
    const uint8_t* positions = static_cast<const uint8_t*>(positionsData);
    const uint8_t* normals = static_cast<const uint8_t*>(normalsData);
    const float s = MeanRootScale();
    const PxTransform pose(ToPx(m_RootPosition),
                           PxQuat(m_RootRotation.x, m_RootRotation.y, m_RootRotation.z, m_RootRotation.w));
    cloth->setTargetPose(pose);

    if (m_TeleportAtNextFrame || !IsWorldPlaying())
    {
        m_TeleportAtNextFrame = false;
        // Current and previous positions get the same value because PhysX derives a particle's
        // velocity from their difference; equal values leave it at rest. Vertices that share a
        // particle write to it in turn, and the last one stands.
        PxClothParticleData* data = cloth->lockParticleData(PxDataAccessFlag::eWRITABLE);
        for (uint32_t i = 0; i < m_VertexCount; ++i)
        {
            const Vector3f& v = VertexAt(positions, stride, i);
            data->particles[m_VertexRemap[i]].pos = ToPx(v);
            data->previousParticles[m_VertexRemap[i]].pos = ToPx(v);
        }
        data->unlock();
        // Sets the pose at once, unlike the target pose above, which the cloth moves towards with
        // inertia.
        cloth->setGlobalPose(pose);
        cloth->clearInterpolation();
    }

    dynamic_array<PxClothParticleMotionConstraint> motion(m_ParticleCount, kMemTempAlloc);
    bool finite = false;
    for (uint32_t i = 0; i < m_VertexCount; ++i)
    {
        const uint32_t p = m_VertexRemap[i];
        motion[p].pos = ToPx(VertexAt(positions, stride, i));
        float radius = m_Coefficients[p].maxDistance;
        // Limited distances follow the root's scale: 0.5 at a mean scale of 2 gives a radius of 1.
        // kUnbounded is passed on untouched, since scaling it could overflow.
        if (radius < kUnbounded)
        {
            radius *= s;
            finite = true;
        }
        motion[p].radius = radius;
    }
    // While the blend weight is not 1 the constraints are sent even if no radius is limited,
    // because WriteBackCloth reads the skinned positions back from them. Otherwise constraints
    // left from an earlier frame are cleared.
    if (finite || m_BlendWeight != 1.0f)
        cloth->setMotionConstraints(motion.data());
    else if (cloth->getNbMotionConstraints() != 0)
        cloth->setMotionConstraints(nullptr);

    // Without normals there is no direction in which to place the spheres, so the separation
    // constraints stay as they were.
    if (normals != nullptr)
    {
        Mesh* mesh = renderer->GetCachedMesh();
        const float e = mesh != nullptr ? Magnitude(mesh->GetLocalAABB().m_Extent) : 0.0f;
        dynamic_array<PxClothParticleSeparationConstraint> separation(m_ParticleCount, kMemTempAlloc);
        bool anyFinite = false;
        for (uint32_t i = 0; i < m_VertexCount; ++i)
        {
            const uint32_t p = m_VertexRemap[i];
            // Caps the sphere's radius at the size of the mesh; an unlimited maxDistance doubles
            // to infinity and so gives e.
            const float c = std::min(e, 2.0f * m_Coefficients[p].maxDistance);
            const float b = m_Coefficients[p].collisionSphereDistance + c;
            // Puts the sphere's centre behind the surface. With e = 1, maxDistance 0.2,
            // collisionSphereDistance 0.1 and a scale of 1, c is 0.4 and b is 0.5: the centre lies
            // 0.5 inside and the radius is 0.4, so the particle can sink in by 0.1.
            const Vector3f position = VertexAt(positions, stride, i) - VertexAt(normals, stride, i) * b;
            separation[p].pos = ToPx(position);
            // An unlimited collisionSphereDistance stays at kUnbounded when the small c is added,
            // so this test is false and the entry does not count as a limit.
            if (b < kUnbounded)
            {
                separation[p].radius = s * c;
                anyFinite = true;
            }
            else
                separation[p].radius = c;
        }
        if (anyFinite)
            cloth->setSeparationConstraints(separation.data());
        else if (cloth->getNbSeparationConstraints() != 0)
            cloth->setSeparationConstraints(nullptr);
    }
    // The const is removed because WriteBackCloth writes into these same buffers. They must stay
    // valid and writable until that has happened.
    m_PositionsTarget = const_cast<uint8_t*>(positions);
    m_NormalsTarget = const_cast<uint8_t*>(normals);
    m_VertexStride = stride;
}

// Reads the simulated particles and overwrites the skinned vertices remembered by
// HandOverSkinnedData, then refreshes the bounds. A disabled cloth leaves the skinned result in
// place.
void Cloth::WriteBackCloth()
{
    PxCloth* cloth = m_KitCloth;
    if (m_PositionsTarget == nullptr || cloth == nullptr || !GetEnabled())
        return;
    PxClothParticleData* data = cloth->lockParticleData(PxDataAccessFlag::eREADABLE);
    const float w = m_BlendWeight;
    dynamic_array<PxClothParticleMotionConstraint> motion(kMemTempAlloc);
    // Blending needs the skinned positions, which are held in the motion constraints. If none are
    // set, the simulated positions are used in full.
    const bool blend = w != 1.0f && cloth->getNbMotionConstraints() != 0;
    if (blend)
    {
        motion.resize_uninitialized(cloth->getNbMotionConstraints());
        cloth->getMotionConstraints(motion.data());
    }
    for (uint32_t i = 0; i < m_VertexCount; ++i)
    {
        const uint32_t p = m_VertexRemap[i];
        // A weight of 0.25 takes a quarter of the simulated position and three quarters of the
        // skinned one.
        const PxVec3 position = blend ? data->particles[p].pos * w + motion[p].pos * (1.0f - w) : data->particles[p].pos;
        m_Particles[p] = ToVector(position);
        // Copies just the vector, so other attributes within the same stride are left as they are.
        std::memcpy(m_PositionsTarget + size_t(m_VertexStride) * i, &m_Particles[p], sizeof(Vector3f));
    }
    if (m_NormalsTarget != nullptr)
    {
        // Runs after the loop above because it needs the blended positions in m_Particles.
        // Vertices that share a particle receive the same normal.
        ComputeParticleNormals();
        for (uint32_t i = 0; i < m_VertexCount; ++i)
            std::memcpy(m_NormalsTarget + size_t(m_VertexStride) * i, &m_Normals[m_VertexRemap[i]], sizeof(Vector3f));
    }
    data->unlock();
    const PxBounds3 bounds = cloth->getWorldBounds(1.0f);
    m_LocalCenter = ToVector((bounds.minimum + bounds.maximum) * 0.5f);
    m_LocalExtent = ToVector((bounds.maximum - bounds.minimum) * 0.5f);
}

// Returns the box stored by SetupCloth or by the latest WriteBackCloth and does not ask PhysX, so
// it stays the same between those calls.
AABB Cloth::GetWorldBounds() const
{
    return AABB(m_LocalCenter, m_LocalExtent);
}
} // namespace Zorva
