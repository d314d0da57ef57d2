/*
 * Builds, rescales and tears down the physics shape of a mesh. Create is the central path: it
 * drops the old shape, has GetCookedMesh choose between the mesh's shared cooked data and a
 * private copy, and passes the result to CreateWithMesh, which attaches a shape or queues a
 * refusal. The setters, AwakeFromLoad and ApplyPose lead back to Create, while ApplyScale swaps
 * the geometry of a living shape. m_BuiltMesh and m_NeedsRebuild let SetMesh skip needless work,
 * and m_PrivateMesh is the one cooked mesh the collider must release itself.
 */
#include "Modules/Physics/MeshCollider.h"

#include "Modules/Physics/MeshCooking.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Rigidbody.h"
#include "PhysX/PxPhysics.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <string>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(MeshCollider, 64, kTypeNoFlags, &MeshCollider::InitializeClass, nullptr, nullptr)

namespace
{
constexpr const char* kConcaveTrigger = "Triggers on concave MeshColliders are not supported";
constexpr const char* kConcaveTriggerSetup =
    "Non-convex MeshCollider cannot be used as a trigger since Zorva 5.\nIf you want to use this mesh as a trigger "
    "you have to make the MeshCollider convex.";
constexpr const char* kConcaveOnBody =
    "Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported since Zorva 5.\nIf you want to use "
    "a non-convex mesh either make the Rigidbody kinematic or remove the Rigidbody component.";
// The collider's record in the manager's pending messages.
constexpr int32_t kUnsupportedSetupSlot = 1;

// The world scale in the transform's own frame: the world rotation taken off the rotation-and-scale matrix.
Matrix4x4f ScaleInLocalFrame(Transform& transform)
{
    // With world = R * S, multiplying by the transpose of R leaves S. A turned object scaled by
    // (2, 3, 1) gives the diagonal 2, 3, 1, and shear from rotated, unevenly scaled parents shows
    // up off the diagonal.
    Matrix4x4f world = transform.GetLocalToWorldMatrix();
    Matrix4x4f rotation = transform.GetLocalToWorldMatrixNoScale();
    Matrix4x4f out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            // rotation is orthonormal: its inverse is its transpose.
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += rotation.Get(k, r) * world.Get(k, c);
            out.Get(r, c) = sum;
        }
    // Translation is cleared because only the scale is wanted; the shape's pose carries the
    // position.
    for (int i = 0; i < 3; ++i)
    {
        out.Get(3, i) = 0.0f;
        out.Get(i, 3) = 0.0f;
    }
    out.Get(3, 3) = 1.0f;
    return out;
}

// Tells whether the scale is more than three factors on a shape can express. A kit convex geometry
// takes positive factors only, so a mirrored hull must be baked, while a triangle mesh accepts
// negative ones.
bool NeedsScaleBaking(bool convex, const Matrix4x4f& scale, uint8_t transformType)
{
    if (convex && (scale.Get(0, 0) < 0.0f || scale.Get(1, 1) < 0.0f || scale.Get(2, 2) < 0.0f))
        return true;
    if ((transformType & kNonUniformScaleTransform) == 0)
        return false;
    // Off-diagonal terms are shear, which the three factors cannot hold. A term of 0.02 forces
    // baking; one of 0.005 is tolerated and dropped, since GetCookedMesh then passes on just the
    // diagonal.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (r != c && std::fabs(scale.Get(r, c)) > 0.01f)
                return true;
    return false;
}

void ReleaseKitMesh(physx::PxBase* mesh)
{
    if (mesh == nullptr)
        return;
    // The release goes through the physics interface while there is one, and straight to the kit
    // object otherwise.
    if (IPhysics* physics = GetIPhysics())
        physics->ReleaseKitObject(mesh);
    else
        mesh->release();
}
} // namespace

MeshCollider::MeshCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode), m_MeshNode(this), m_BodyNode(this)
{
}

void MeshCollider::InitializeClass()
{
    // A modified mesh only sets m_NeedsRebuild, so the shape keeps its old surface until a later
    // SetMesh or Create; a deleted mesh takes the shape down at once.
    RegisterMessageCallback<&MeshCollider::OnDidModifyMesh>(kDidModifyMesh);
    RegisterMessageCallback<&MeshCollider::OnDidDeleteMesh>(kDidDeleteMesh);
}

template <class TransferFunction> void MeshCollider::Transfer(TransferFunction& transfer)
{
    // Just the settings are transferred. The built mesh, the rebuild flag and the private copy
    // describe the current shape, and AwakeFromLoad brings that shape in line with loaded values.
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Convex, "m_Convex");
    transfer.Align();
    transfer.Transfer(m_CookingOptions, "m_CookingOptions");
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(MeshCollider)

Mesh* MeshCollider::GetMesh() const
{
    return m_Mesh;
}

void MeshCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (GetShape() != nullptr)
    {
        // Loading writes the fields directly, past the setters, so the shape's own geometry type
        // is what reveals a changed m_Convex. SetConvex then rebuilds, and SetMesh below finds
        // nothing left to do unless the mesh differs or is marked as modified.
        const bool shapeIsConvex = GetShape()->getGeometryType() == physx::PxGeometryType::eCONVEXMESH;
        if (shapeIsConvex != m_Convex)
            SetConvex(m_Convex);
        if (GetShape() != nullptr)
            SetMesh(m_Mesh);
    }
    Super::AwakeFromLoad(mode);
}

void MeshCollider::Reset()
{
    CompletePendingJobs();
    Super::Reset();
    if (m_Mesh.GetInstanceID() == 0 && m_GameObject != nullptr)
        if (MeshFilter* filter = m_GameObject->QueryComponent<MeshFilter>())
            if (Mesh* mesh = filter->GetSharedMesh(); mesh != nullptr && mesh != GetMesh())
            {
                m_Mesh = PPtr<Mesh>(mesh);
                if (m_GameObject->IsActive())
                    Create(nullptr);
            }
    m_Convex = false;
    m_CookingOptions = kDefaultCookingOptions;
    m_BuiltCookingOptions = kDefaultCookingOptions;
    // Makes the next SetMesh build even when it is given the mesh that is already in use.
    m_NeedsRebuild = true;
}

void MeshCollider::PrepareDestroy()
{
    // The nodes are members of this object, so they must leave the lists of the mesh and the body
    // before it goes away.
    m_MeshNode.RemoveFromList();
    m_BodyNode.RemoveFromList();
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->UnqueuePhysicsMessage(GetInstanceID(), kUnsupportedSetupSlot);
    Super::PrepareDestroy();
}

// A refusal leaves the flag as it was. Switching a concave collider to a trigger therefore takes
// SetConvex(true) first, and switching back takes SetIsTrigger(false) before SetConvex(false).
void MeshCollider::SetIsTrigger(bool trigger)
{
    CompletePendingJobs();
    if (trigger && !m_Convex)
    {
        ErrorStringObject(kConcaveTrigger, GetInstanceID());
        return;
    }
    Super::SetIsTrigger(trigger);
}

void MeshCollider::SetConvex(bool convex)
{
    CompletePendingJobs();
    if (GetIsTrigger() && !convex)
    {
        ErrorStringObject(kConcaveTrigger, GetInstanceID());
        return;
    }
    m_Convex = convex;
    // On an inactive object only the setting is stored; a later Create picks it up.
    if (m_GameObject != nullptr && m_GameObject->IsActive())
        Create(nullptr);
}

void MeshCollider::SetMesh(Mesh* mesh)
{
    CompletePendingJobs();
    const int32_t id = mesh != nullptr ? int32_t(mesh->GetInstanceID()) : 0;
    // Compares with the mesh last built from, not with m_Mesh, which loading may already have
    // replaced. Assigning the same mesh after changing its vertices still rebuilds, because the
    // modification message set m_NeedsRebuild.
    if (id == m_BuiltMesh && !m_NeedsRebuild)
        return;
    m_Mesh = PPtr<Mesh>(mesh);
    if (m_GameObject != nullptr && m_GameObject->IsActive() && GetEnabled())
        Create(nullptr);
}

void MeshCollider::Create(PhysicsBody* ignoredBody)
{
    CompletePendingJobs();
    // Goes first because it also takes both nodes out of their lists and releases the private
    // copy, which the steps below set up again.
    if (GetShape() != nullptr)
        DestroyShape();
    Mesh* mesh = GetMesh();
    m_BuiltMesh = mesh != nullptr ? int32_t(mesh->GetInstanceID()) : 0;
    m_BuiltCookingOptions = m_CookingOptions;
    // Joins the mesh's users before cooking, so the link exists even if no shape results.
    if (mesh != nullptr && !m_MeshNode.IsInList())
        mesh->AddObjectUser(m_MeshNode);
    CookedMesh cooked;
    if (!GetCookedMesh(cooked))
        return;
    // Only a private copy is stored for release; a shared mesh belongs to the mesh asset's physics
    // data.
    m_SharedMeshUsed = cooked.shared;
    if (!cooked.shared)
        m_PrivateMesh = cooked.mesh;
    CreateWithMesh(cooked, ignoredBody);
    // A refused setup leaves no shape. The next Create calls DestroyShape only when there is one,
    // so a copy kept here would be overwritten and its reference lost.
    if (GetShape() == nullptr)
        ReleasePrivateMesh();
    m_NeedsRebuild = false;
}

// Fills out with a cooked mesh and the scale its shape must carry, and returns false if there is
// nothing to cook or cooking fails. For a private result the caller takes over the reference.
bool MeshCollider::GetCookedMesh(CookedMesh& out)
{
    Mesh* mesh = GetMesh();
    Transform* transform = GetTransformPtr();
    if (mesh == nullptr || transform == nullptr || mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0)
        return false;
    const uint8_t transformType = transform->GetTransformType();
    const Matrix4x4f scale = ScaleInLocalFrame(*transform);
    // The shared meshes fit the default options only: with options 6, which lack the welding bit,
    // even an unscaled collider gets a private copy.
    if (m_CookingOptions != kDefaultCookingOptions || NeedsScaleBaking(m_Convex, scale, transformType))
    {
        // Private cooking needs the mesh's vertex data, so an unreadable mesh fails here with an
        // error.
        if (!mesh->IsReadable())
        {
            const std::string message = std::string("This MeshCollider (GameObject: '") + m_GameObject->GetName() +
                                        "' Mesh: '" + mesh->GetName() +
                                        "') requires the mesh to be marked as readable in order to be usable with "
                                        "the given transform.";
            ErrorStringObject(message.c_str(), GetInstanceID());
            return false;
        }
        IPhysics* physics = GetIPhysics();
        out.mesh = physics != nullptr ? physics->CookMesh(*mesh, m_Convex, m_CookingOptions, scale, transformType)
                                      : nullptr;
        // The scale is already in the vertices; passing it on to the shape would apply it twice.
        out.scale = Vector3f(1.0f, 1.0f, 1.0f);
        out.shared = false;
    }
    else
    {
        MeshPhysicsData& data = mesh->GetPhysicsData();
        out.mesh = m_Convex ? static_cast<physx::PxBase*>(data.GetConvexMesh(*mesh))
                            : static_cast<physx::PxBase*>(data.GetTriangleMesh(*mesh));
        out.scale = Vector3f(scale.Get(0, 0), scale.Get(1, 1), scale.Get(2, 2));
        out.shared = true;
    }
    return out.mesh != nullptr;
}

void MeshCollider::CreateWithMesh(const CookedMesh& cooked, PhysicsBody* ignoredBody)
{
    CompletePendingJobs();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // Withdraws the refusal of an earlier attempt, so a setup that has become valid does not
    // report it.
    if (manager != nullptr)
        manager->UnqueuePhysicsMessage(GetInstanceID(), kUnsupportedSetupSlot);
    const physx::PxMeshScale meshScale(physx::PxVec3(cooked.scale.x, cooked.scale.y, cooked.scale.z));
    if (m_Convex)
    {
        // Hulls work as triggers and on moving bodies alike, so this path needs neither the
        // kinematic test nor the body's list.
        CreateShapeAndAttach(physx::PxConvexMeshGeometry(static_cast<physx::PxConvexMesh*>(cooked.mesh), meshScale),
                             ignoredBody);
        return;
    }
    PhysicsBody* body = FindAttachedRigidbody(ignoredBody);
    Rigidbody* rigidbody = body != nullptr ? object_cast<Rigidbody>(body->GetBodyComponent()) : nullptr;
    // Done before the test below, so a refused collider is linked too and can be built once the
    // body turns kinematic.
    if (rigidbody != nullptr)
        rigidbody->AddKinematicDependent(m_BodyNode);
    // No body counts as kinematic, since the collider is then static. A body whose component is
    // not a Rigidbody counts as non-kinematic and is refused.
    const bool kinematic = body == nullptr || (rigidbody != nullptr && rigidbody->GetIsKinematic());
    const char* refusal = nullptr;
    if (kinematic)
    {
        if (!GetIsTrigger())
        {
            CreateShapeAndAttach(
                physx::PxTriangleMeshGeometry(static_cast<physx::PxTriangleMesh*>(cooked.mesh), meshScale),
                ignoredBody);
            return;
        }
        refusal = kConcaveTriggerSetup;
    }
    else
        refusal = kConcaveOnBody;
    if (manager != nullptr)
        manager->QueuePhysicsMessage(refusal, GetInstanceID(), false, kUnsupportedSetupSlot);
}

void MeshCollider::ReleasePrivateMesh()
{
    physx::PxBase* mesh = m_PrivateMesh;
    m_PrivateMesh = nullptr;
    ReleaseKitMesh(mesh);
}

void MeshCollider::DestroyShape()
{
    CompletePendingJobs();
    m_MeshNode.RemoveFromList();
    m_BodyNode.RemoveFromList();
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->UnqueuePhysicsMessage(GetInstanceID(), kUnsupportedSetupSlot);
    // The shape holds its own reference to the private copy, so the copy may go before or after it.
    Super::DestroyShape();
    ReleasePrivateMesh();
    m_NeedsRebuild = false;
}

// Replaces the geometry in place, so the shape object survives. If no mesh can be had for the new
// scale, the shape keeps its old geometry.
void MeshCollider::ApplyScale()
{
    if (GetShape() == nullptr)
        return;
    CompletePendingJobs();
    CookedMesh cooked;
    if (!GetCookedMesh(cooked))
    {
        WarningStringObject("Setting scale failed, ignoring request. Please check all scaling axes are non-zero.",
                            GetInstanceID());
        return;
    }
    m_SharedMeshUsed = cooked.shared;
    // Kept aside because the collider may go from private to shared, or from one private copy to
    // another, and the old copy must outlive the swap.
    physx::PxBase* previous = m_PrivateMesh;
    m_PrivateMesh = cooked.shared ? nullptr : cooked.mesh;
    const physx::PxMeshScale meshScale(physx::PxVec3(cooked.scale.x, cooked.scale.y, cooked.scale.z));
    if (m_Convex)
        GetShape()->setGeometry(
            physx::PxConvexMeshGeometry(static_cast<physx::PxConvexMesh*>(cooked.mesh), meshScale));
    else
        GetShape()->setGeometry(
            physx::PxTriangleMeshGeometry(static_cast<physx::PxTriangleMesh*>(cooked.mesh), meshScale));
    // The copy this one replaces goes once the shape holds the new one.
    if (previous != nullptr && previous != m_PrivateMesh)
        ReleaseKitMesh(previous);
    RefreshBodyMass();
}

// Without a shape, a pose change is a chance to try again, as a setup that failed before may now
// succeed.
void MeshCollider::ApplyPose(bool refreshMass)
{
    if (GetShape() != nullptr)
    {
        ApplyPoseToShape(refreshMass);
        return;
    }
    if (m_GameObject != nullptr && m_GameObject->IsActive() && GetEnabled())
        Create(nullptr);
}

void MeshCollider::OnDidDeleteMesh(Mesh*)
{
    // Also takes m_MeshNode out of the dying mesh's list.
    DestroyShape();
}
