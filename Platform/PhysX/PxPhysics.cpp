// The physics object, materials, exclusive shapes and rigid actors over Bullet bodies and compounds.

#include "PhysX/PxJointCore.h"
#include "PhysX/PxScene.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <thread>

namespace physx
{
namespace kit
{
namespace
{
// Puts the physics object, materials, shapes and rigid actors over Bullet. Factory calls go
// through the single Physics object; an actor then holds an ActorCore, which owns one Bullet body,
// a compound and its shapes. Shape setters that alter geometry, pose or flags end in
// ActorCore::RebuildCompound, which takes the body out of its world, refills the compound and puts
// the body back, while mass and mass-frame changes go through UpdateMassProps and SetMassFrame.
// Two frames run through the code: the actor's pose as callers see it, and the Bullet body's pose
// at the centre of mass, joined by MassFrame. Shapes hold counted references to their meshes and
// height fields.
class Physics;
Physics* g_Physics = nullptr;

class Physics final : public PxPhysics
{
public:
    Physics(PxFoundation& foundation, const PxTolerancesScale& scale) : m_Foundation(foundation), m_Scale(scale) {}
    ~Physics() override
    {
        // Materials still alive go down with the physics object. They are destroyed directly
        // rather than through Material::release, which would call Forget and change this array
        // during the walk.
        for (int i = m_Materials.size() - 1; i >= 0; --i)
            Delete(m_Materials[i]);
    }
    void release() override
    {
        // Cleared before the object is destroyed, so that nothing reaches a dying object through
        // the global and PxCreatePhysics can make a new one afterwards.
        g_Physics = nullptr;
        Delete(this);
    }
    PxFoundation& getFoundation() override { return m_Foundation; }
    const PxTolerancesScale& getTolerancesScale() const override { return m_Scale; }
    PxScene* createScene(const PxSceneDesc& desc) override
    {
        if (!desc.isValid())
        {
            ReportError(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                        "PxPhysics::createScene: desc.isValid() is false!");
            return nullptr;
        }
        return New<Scene>(desc);
    }
    PxRigidStatic* createRigidStatic(const PxTransform& pose) override { return New<RigidStatic>(pose); }
    PxRigidDynamic* createRigidDynamic(const PxTransform& pose) override { return New<RigidDynamic>(pose); }
    PxTriangleMesh* createTriangleMesh(PxInputData& stream) override { return ReadTriangleMesh(stream); }
    PxConvexMesh* createConvexMesh(PxInputData& stream) override { return ReadConvexMesh(stream); }
    PxU32 getNbTriangleMeshes() const override { return PxU32(g_TriangleMeshes.load()); }
    PxU32 getNbConvexMeshes() const override { return PxU32(g_ConvexMeshes.load()); }
    PxPhysicsInsertionCallback& getPhysicsInsertionCallback() override { return InsertionCallback(); }
    PxMaterial* createMaterial(PxReal staticFriction, PxReal dynamicFriction, PxReal restitution) override
    {
        // Material indices are 16-bit.
        if (m_Materials.size() >= 0xFFFF)
        {
            ReportError(PxErrorCode::eOUT_OF_MEMORY, __FILE__, __LINE__,
                        "PxPhysics::createMaterial: the limit of 65535 materials is reached.");
            return nullptr;
        }
        // Allocation can fail: New then gives null, the list stays as it was and the caller gets
        // null. The limit test above lets the 65535th material in, when the list holds 65534, and
        // refuses the next one.
        Material* material = New<Material>(staticFriction, dynamicFriction, restitution);
        if (material)
            m_Materials.push_back(material);
        return material;
    }
    PxU32 getNbMaterials() const override { return PxU32(m_Materials.size()); }
    PxU32 getMaterials(PxMaterial** buffer, PxU32 size, PxU32 start) const override
    {
        PxU32 written = 0;
        // An index in this list is not a lasting handle for a material, since Forget can move
        // entries. A start at or past the end writes nothing and returns 0.
        for (PxU32 i = start; i < PxU32(m_Materials.size()) && written < size; ++i)
            buffer[written++] = m_Materials[int(i)];
        return written;
    }
    PxHeightField* createHeightField(const PxHeightFieldDesc& desc) override
    {
        if (!desc.isValid())
        {
            ReportError(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                        "PxPhysics::createHeightField: desc.isValid() is false!");
            return nullptr;
        }
        return New<HeightField>(desc);
    }
    bool usesUnifiedHeightFields() const override { return m_UnifiedHeightFields; }
    void setUnifiedHeightFields(bool unified) override { m_UnifiedHeightFields = unified; }
    // Bullet's array removes by swapping the last element into the gap, so the order is not kept:
    // taking A out of A, B, C leaves C, B.
    void Forget(Material* material) { m_Materials.remove(material); }

private:
    bool m_UnifiedHeightFields = true;
    PxFoundation& m_Foundation;
    PxTolerancesScale m_Scale;
    btAlignedObjectArray<Material*> m_Materials;
};
} // namespace

PxAllocatorCallback& Allocator()
{
    // Needs a living foundation, unlike ReportError, which drops its message when there is none.
    // New and Delete both come through here, so kit objects must be gone before the foundation is.
    return PxGetFoundation()->getAllocatorCallback();
}

void ReportError(PxErrorCode::Enum code, const char* file, int line, const char* message)
{
    // The message is passed as an argument to "%s" and not as the format itself, so a percent sign
    // in it is printed as it stands.
    if (PxFoundation* foundation = PxGetFoundation())
        foundation->error(code, file, line, "%s", message);
}

bool StepState::Begin(PxReal elapsedTime)
{
    // One step may be in flight: stepping stays set from here until Fetch takes the result, even
    // when the work itself finished long before.
    if (stepping)
    {
        ReportError(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__,
                    "PxScene::simulate: the last step has not been fetched.");
        return false;
    }
    // Written as a negated comparison so that a NaN is refused too: NaN > 0 is false. Infinity
    // passes that test and is caught by isfinite. A refused length leaves the state untouched.
    if (!(elapsedTime > 0) || !std::isfinite(elapsedTime))
    {
        ReportError(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                    "PxScene::simulate: the elapsed time must be positive.");
        return false;
    }
    stepping = true;
    length = elapsedTime;
    // The flag still holds true from the step before; without this reset, Check would report the
    // new step finished before it ran.
    done.store(false, std::memory_order_relaxed);
    return true;
}

bool StepState::Check(bool block) const
{
    // With no step in flight there is nothing to wait for, so the answer is true. Fetch tests
    // stepping itself, because for it the same state means that there is nothing to hand out.
    if (!stepping)
        return true;
    // Blocking is a yielding spin that ends only when MarkDone runs, so some thread must be free
    // to carry out the step. The acquire load pairs with the release store in MarkDone: what the
    // step wrote before it is visible to the caller after it.
    while (block && !done.load(std::memory_order_acquire))
        std::this_thread::yield();
    return done.load(std::memory_order_acquire);
}

bool StepState::Fetch(bool block, PxU32* errorState)
{
    // Zeroed ahead of the tests, so the caller's value is defined even when the result is false.
    if (errorState)
        *errorState = 0;
    if (!stepping || !Check(block))
        return false;
    // Taking the result opens the way for the next Begin, and makes a second Fetch of the same
    // step return false.
    stepping = false;
    return true;
}

void Material::release()
{
    if (g_Physics)
        g_Physics->Forget(this);
    Delete(this);
}

// ---- shapes

Shape::Shape(ActorCore& actor, PxU32 serial) : m_Actor(actor), m_Serial(serial), m_Owner(actor.owner) {}

Shape::~Shape()
{
    // The Bullet shape goes before the references below are given back, because it may point into
    // the height field's samples or the triangle mesh's tree, and either may be freed by the last
    // reference.
    if (m_Bullet)
        Delete(m_Bullet);
    if (m_HeightField.heightField)
        static_cast<HeightField*>(m_HeightField.heightField)->Unreference();
    if (m_TriangleMesh)
        m_TriangleMesh->Drop();
    if (m_ConvexMesh)
        m_ConvexMesh->Drop();
}

namespace
{
// Negative factors pass, so a mesh may be mirrored; ShapeVolume takes the absolute value of their
// product for that reason. A zero factor would flatten the mesh and is refused.
bool FiniteNonZero(const PxVec3& scale)
{
    return std::isfinite(scale.x) && std::isfinite(scale.y) && std::isfinite(scale.z) && scale.x != 0.0f &&
           scale.y != 0.0f && scale.z != 0.0f;
}
} // namespace

// Takes no reference on a mesh or height field. The result may point into one, so the caller must
// keep it alive as long as the shape, as MakeGeometry does. On null, the output values are not to
// be used.
btCollisionShape* NewBulletShape(const PxGeometry& geometry, btTransform& offset, PxVec3& size)
{
    btCollisionShape* made = nullptr;
    // The height field case is the one that can change the offset afterwards; the other shapes
    // have their origin where the geometry has it.
    offset.setIdentity();
    switch (geometry.getType())
    {
    case PxGeometryType::eHEIGHTFIELD: {
        made = MakeHeightFieldShape(static_cast<const PxHeightFieldGeometry&>(geometry), offset);
        break;
    }
    case PxGeometryType::eBOX: {
        const PxBoxGeometry& box = static_cast<const PxBoxGeometry&>(geometry);
        if (!box.isValid())
            return nullptr;
        size = box.halfExtents;
        made = New<btBoxShape>(ToBt(size));
        break;
    }
    case PxGeometryType::eSPHERE: {
        const PxSphereGeometry& sphere = static_cast<const PxSphereGeometry&>(geometry);
        if (!sphere.isValid())
            return nullptr;
        size = PxVec3(sphere.radius, 0, 0);
        made = New<btSphereShape>(sphere.radius);
        break;
    }
    case PxGeometryType::eCAPSULE: {
        const PxCapsuleGeometry& capsule = static_cast<const PxCapsuleGeometry&>(geometry);
        if (!capsule.isValid())
            return nullptr;
        size = PxVec3(capsule.radius, capsule.halfHeight, 0);
        // Bullet's height runs between the centres of the two caps, along x here. Radius 0.5 and
        // half height 1 give a height of 2, and a capsule 3 long from end to end.
        made = New<btCapsuleShapeX>(capsule.radius, 2.0f * capsule.halfHeight);
        break;
    }
    case PxGeometryType::eTRIANGLEMESH: {
        const PxTriangleMeshGeometry& mesh = static_cast<const PxTriangleMeshGeometry&>(geometry);
        if (!mesh.isValid())
            return nullptr;
        TriangleMesh* triangleMesh = static_cast<TriangleMesh*>(mesh.triangleMesh);
        size = mesh.scale.scale;
        // The scaled shape is a thin wrapper over the mesh's own tree, so many shapes with
        // different scales share one tree. This is why the mesh has to outlive the wrapper.
        made = New<btScaledBvhTriangleMeshShape>(&triangleMesh->Bvh(), ToBt(size));
        break;
    }
    case PxGeometryType::eCONVEXMESH: {
        const PxConvexMeshGeometry& mesh = static_cast<const PxConvexMeshGeometry&>(geometry);
        if (!mesh.isValid())
            return nullptr;
        ConvexMesh* convexMesh = static_cast<ConvexMesh*>(mesh.convexMesh);
        size = mesh.scale.scale;
        // Bullet copies the points into the hull, stepping by the size of a PxVec3 from the first
        // x. The scale is then set on this hull alone and the shared mesh keeps its unscaled
        // vertices.
        btConvexHullShape* hull = New<btConvexHullShape>(&convexMesh->getVertices()->x,
                                                         int(convexMesh->getNbVertices()), int(sizeof(PxVec3)));
        if (hull)
        {
            hull->setLocalScaling(ToBt(size));
            // The hull is the surface itself, as the kit's convex meshes are: no margin around it.
            hull->setMargin(0.0f);
        }
        made = hull;
        break;
    }
    default:
        return nullptr;
    }
    return made;
}

// Swaps the shape over to new geometry, for both creation and setGeometry. The new Bullet shape is
// made first and members change only after that has worked, so a refused geometry leaves the shape
// with what it had.
bool Shape::MakeGeometry(const PxGeometry& geometry)
{
    PxVec3 size;
    btTransform offset;
    btCollisionShape* made = NewBulletShape(geometry, offset, size);
    PxHeightFieldGeometry field;
    TriangleMesh* triangleMesh = nullptr;
    ConvexMesh* convexMesh = nullptr;
    // A failed build is steered to the default case, so no reference is taken for a geometry that
    // will not be kept.
    switch (made != nullptr ? geometry.getType() : PxGeometryType::eINVALID)
    {
    case PxGeometryType::eHEIGHTFIELD:
        field = static_cast<const PxHeightFieldGeometry&>(geometry);
        // Taken before the old field is let go at the end: setting a new geometry over the same
        // field must not drop its count to zero in between.
        static_cast<HeightField*>(field.heightField)->Reference();
        break;
    case PxGeometryType::eTRIANGLEMESH:
        triangleMesh = static_cast<TriangleMesh*>(static_cast<const PxTriangleMeshGeometry&>(geometry).triangleMesh);
        break;
    case PxGeometryType::eCONVEXMESH:
        convexMesh = static_cast<ConvexMesh*>(static_cast<const PxConvexMeshGeometry&>(geometry).convexMesh);
        break;
    default:
        break;
    }
    if (!made)
        return false;
    // ShapeOf reads this pointer to get from a Bullet shape back to the kit shape. It works
    // whether the body collides through the compound's child or through the shape directly.
    made->setUserPointer(this);
    btCollisionShape* old = m_Bullet;
    PxHeightField* oldField = m_HeightField.heightField;
    m_Bullet = made;
    m_Type = geometry.getType();
    m_Size = size;
    m_HeightField = field;
    m_GeometryOffset = offset;
    // The shape holds its meshes until its geometry changes or it goes.
    if (triangleMesh)
        triangleMesh->Acquire();
    if (convexMesh)
        convexMesh->Acquire();
    // The new references are taken above before the old ones are dropped here. If the shape holds
    // the last reference to a mesh and is given the same mesh with another scale, the count goes
    // 1, 2, 1; the other order would free the mesh while it is needed.
    if (m_TriangleMesh)
        m_TriangleMesh->Drop();
    if (m_ConvexMesh)
        m_ConvexMesh->Drop();
    m_TriangleMesh = triangleMesh;
    m_ConvexMesh = convexMesh;
    // Null on the first call, made from CreateShape before the shape is in the actor's list. There
    // is nothing to replace then, and the setFlags call in CreateShape does the first rebuild.
    if (old)
    {
        if (m_TriggerObject)
            m_TriggerObject->setCollisionShape(made);
        m_Actor.RebuildCompound();
        // Only after the rebuild, since until then the compound, or the body itself, still points
        // at the old shape.
        Delete(old);
    }
    // After the compound lets go of the old shape, which reads the old field's heights.
    if (oldField)
        static_cast<HeightField*>(oldField)->Unreference();
    return true;
}

bool Shape::setGeometry(const PxGeometry& geometry)
{
    if (!MakeGeometry(geometry))
    {
        ReportError(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxShape::setGeometry: invalid geometry.");
        return false;
    }
    return true;
}

bool Shape::getBoxGeometry(PxBoxGeometry& geometry) const
{
    if (m_Type != PxGeometryType::eBOX)
        return false;
    geometry = PxBoxGeometry(m_Size);
    return true;
}

bool Shape::getSphereGeometry(PxSphereGeometry& geometry) const
{
    if (m_Type != PxGeometryType::eSPHERE)
        return false;
    geometry = PxSphereGeometry(m_Size.x);
    return true;
}

bool Shape::getCapsuleGeometry(PxCapsuleGeometry& geometry) const
{
    if (m_Type != PxGeometryType::eCAPSULE)
        return false;
    geometry = PxCapsuleGeometry(m_Size.x, m_Size.y);
    return true;
}

bool Shape::getHeightFieldGeometry(PxHeightFieldGeometry& geometry) const
{
    if (m_Type != PxGeometryType::eHEIGHTFIELD)
        return false;
    geometry = m_HeightField;
    return true;
}

bool Shape::getTriangleMeshGeometry(PxTriangleMeshGeometry& geometry) const
{
    if (m_Type != PxGeometryType::eTRIANGLEMESH)
        return false;
    geometry = PxTriangleMeshGeometry(m_TriangleMesh, PxMeshScale(m_Size));
    return true;
}

bool Shape::getConvexMeshGeometry(PxConvexMeshGeometry& geometry) const
{
    if (m_Type != PxGeometryType::eCONVEXMESH)
        return false;
    geometry = PxConvexMeshGeometry(m_ConvexMesh, PxMeshScale(m_Size));
    return true;
}

PxGeometryHolder Shape::getGeometry() const
{
    PxGeometryHolder holder;
    switch (m_Type)
    {
    case PxGeometryType::eTRIANGLEMESH:
        holder.storeAny(PxTriangleMeshGeometry(m_TriangleMesh, PxMeshScale(m_Size)));
        break;
    case PxGeometryType::eCONVEXMESH:
        holder.storeAny(PxConvexMeshGeometry(m_ConvexMesh, PxMeshScale(m_Size)));
        break;
    case PxGeometryType::eBOX:
        holder.storeAny(PxBoxGeometry(m_Size));
        break;
    case PxGeometryType::eSPHERE:
        holder.storeAny(PxSphereGeometry(m_Size.x));
        break;
    case PxGeometryType::eCAPSULE:
        holder.storeAny(PxCapsuleGeometry(m_Size.x, m_Size.y));
        break;
    case PxGeometryType::eHEIGHTFIELD:
        holder.storeAny(m_HeightField);
        break;
    default:
        break;
    }
    return holder;
}

void Shape::setLocalPose(const PxTransform& pose)
{
    m_LocalPose = pose;
    // The pose is baked into the compound's child transform, or into the trigger object's world
    // transform, so storing it is not enough.
    m_Actor.RebuildCompound();
}

void Shape::setFlags(PxShapeFlags flags)
{
    // Refused as a whole, with the earlier flags kept. The two roles exclude each other because a
    // trigger lives on a collision object of its own and is left out of the compound.
    if (flags.isSet(PxShapeFlag::eTRIGGER_SHAPE) && flags.isSet(PxShapeFlag::eSIMULATION_SHAPE))
    {
        ReportError(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                    "PxShape::setFlags: a trigger shape cannot also be a simulation shape.");
        return;
    }
    m_Flags = flags;
    m_Actor.RebuildCompound();
}

void Shape::setFlag(PxShapeFlag::Enum flag, bool value)
{
    PxShapeFlags flags = m_Flags;
    if (value)
        flags |= flag;
    else
        flags.clear(flag);
    // Goes through setFlags for its check and rebuild. To turn a simulation shape into a trigger
    // one flag at a time, clear the simulation flag first; setting the trigger flag first is
    // refused.
    setFlags(flags);
}

void Shape::setMaterials(PxMaterial* const* materials, PxU16 count)
{
    // One material per shape: entries after the first are ignored, and an empty list or a null
    // first entry keeps the material already set. No reference is counted.
    if (count > 0 && materials[0])
        m_Material = static_cast<Material*>(materials[0]);
}

PxU16 Shape::getMaterials(PxMaterial** buffer, PxU32 size) const
{
    if (size == 0 || !m_Material)
        return 0;
    buffer[0] = m_Material;
    return 1;
}

PxRigidActor* Shape::getActor() const
{
    // Null while detached, although the shape still belongs to its actor and can be attached there
    // again. Owner gives the actor in both states.
    return attached ? &m_Actor.owner : nullptr;
}

// ---- actors

namespace
{
PxU32 g_ShapeSerial = 0;
}

ActorCore::ActorCore(PxRigidActor& actor, const PxTransform& pose, bool isDynamic)
    : owner(actor), dynamic(isDynamic), compound(true, 0)
{
    // The body starts on the empty compound, and shapes arrive later through RebuildCompound.
    // There is no motion state: poses are read from and written to the body's world transform. A
    // static actor gets zero mass and inertia, which Bullet takes as immovable.
    btRigidBody::btRigidBodyConstructionInfo info(dynamic ? mass : 0.0f, nullptr, &compound,
                                                  dynamic ? ToBt(inertia) : btVector3(0, 0, 0));
    info.m_startWorldTransform = ToBt(pose);
    body = New<btRigidBody>(info);
    body->setUserPointer(this);
    // Bullet calls its contact-added callback just for objects that carry the custom material
    // flag, so triggers get it as well in AddToWorld.
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK |
                            (dynamic ? 0 : btCollisionObject::CF_STATIC_OBJECT));
}

ActorCore::~ActorCore()
{
    // Joints go first, because their Bullet constraints are bound to this body. The actor must
    // have left its scene by now, which RigidActor::release sees to; the body is deleted after the
    // shapes, and the compound, being a member, goes last.
    ForgetJointsOf(&owner);
    for (int i = 0; i < shapes.size(); ++i)
        Delete(shapes[i]);
    Delete(body);
}

PxShape* ActorCore::CreateShape(const PxGeometry& geometry, const PxMaterial& material, PxShapeFlags flags)
{
    // Serials start at 1 and rise across actors. A shape whose geometry is refused below has used
    // up its number, so gaps occur.
    Shape* shape = New<Shape>(*this, ++g_ShapeSerial);
    if (!shape)
        return nullptr;
    if (!shape->MakeGeometry(geometry))
    {
        ReportError(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                    "PxRigidActor::createShape: invalid geometry.");
        Delete(shape);
        return nullptr;
    }
    PxMaterial* materials[1] = {const_cast<PxMaterial*>(&material)};
    shape->setMaterials(materials, 1);
    // The shape has to be in the list before the next two calls: ShareState walks the list to hand
    // it the scene and kind, and setFlags rebuilds the compound from the list.
    shapes.push_back(shape);
    ShareState();
    shape->setFlags(flags);
    return shape;
}

// Copies the scene and kind into the shapes so that the filter pass need not touch the actor. The
// copies go stale unless this runs after each change of scene, kinematic state or the shape list.
void ActorCore::ShareState()
{
    PxFilterObjectAttributes kind = dynamic ? PxFilterObjectType::eRIGID_DYNAMIC : PxFilterObjectType::eRIGID_STATIC;
    if (kinematic)
        kind |= PxFilterObjectFlag::eKINEMATIC;
    for (int i = 0; i < shapes.size(); ++i)
        shapes[i]->SetActorState(scene, kind);
}

void ActorCore::RemoveFromWorld()
{
    // The scene pointer must still be set when an actor leaves: whoever clears it does so after
    // this call. For an actor in no scene this does nothing.
    if (!scene)
        return;
    btDiscreteDynamicsWorld& world = scene->World();
    for (int i = 0; i < shapes.size(); ++i)
        if (btCollisionObject* trigger = shapes[i]->TriggerObject())
        {
            // Out of the world first and deleted after, or the world would keep a dangling
            // pointer. The shape's pointer is cleared too, so that MakeGeometry and SyncTriggers
            // see that the trigger object is gone.
            world.removeCollisionObject(trigger);
            shapes[i]->SetTriggerObject(nullptr);
            Delete(trigger);
        }
    triggerObjects = false;
    world.removeRigidBody(body);
}

void ActorCore::AddToWorld()
{
    if (!scene)
        return;
    btDiscreteDynamicsWorld& world = scene->World();
    world.addRigidBody(body);
    // A kinematic body must never fall asleep by itself: its velocity is not what the solver gives
    // it, so Bullet's idle test would say nothing useful.
    if (kinematic)
        body->setActivationState(DISABLE_DEACTIVATION);
    for (int i = 0; i < shapes.size(); ++i)
    {
        Shape* shape = shapes[i];
        if (!shape->attached || !shape->IsTrigger())
            continue;
        // Trigger objects live for one stay in the world: they are made here and destroyed by
        // RemoveFromWorld, so a rebuild replaces them. Detached shapes get none.
        btCollisionObject* trigger = New<btCollisionObject>();
        trigger->setCollisionShape(shape->Bullet());
        // The trigger carries the actor's core just as the body does, so CoreOf works on either.
        trigger->setUserPointer(this);
        trigger->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                   btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK |
                                   (dynamic && !kinematic ? 0 : btCollisionObject::CF_STATIC_OBJECT));
        trigger->setActivationState(DISABLE_DEACTIVATION);
        // Placed from the actor's pose and not the body's, because a trigger is no child of the
        // compound and the mass frame plays no part in its local pose.
        trigger->setWorldTransform(ActorTransform() * ToBt(shape->getLocalPose()));
        shape->SetTriggerObject(trigger);
        world.addCollisionObject(trigger);
        triggerObjects = true;
    }
}

void ActorCore::RebuildCompound()
{
    const bool inWorld = scene != nullptr;
    if (inWorld)
        RemoveFromWorld();
    // Emptied from the back, so that each removal takes the last child and no other child changes
    // its index.
    while (compound.getNumChildShapes() > 0)
        compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    // Children are stored relative to the body, which sits at the centre of mass. With the mass
    // frame at x = 1 and a shape at local x = 3, the child goes to x = 2; the body at actor x + 1
    // then puts it back at actor x + 3.
    const btTransform toMass = MassFrame().inverse();
    for (int i = 0; i < shapes.size(); ++i)
        if (shapes[i]->attached && !shapes[i]->IsTrigger())
            compound.addChildShape(toMass * ToBt(shapes[i]->getLocalPose()) * shapes[i]->GeometryOffset(),
                                   shapes[i]->Bullet());
    compound.recalculateLocalAabb();
    SelectCollisionShape();
    if (inWorld)
        AddToWorld();
    UpdateCcd();
}

void ActorCore::SelectCollisionShape()
{
    btCollisionShape* chosen = &compound;
    if (compound.getNumChildShapes() == 1)
    {
        const btTransform& child = compound.getChildTransform(0);
        const btMatrix3x3& basis = child.getBasis();
        // Compared exactly, without a tolerance: a child off by the smallest amount stays in the
        // compound, since choosing it directly would drop its offset.
        const bool identity = child.getOrigin() == btVector3(0, 0, 0) && basis.getRow(0) == btVector3(1, 0, 0) &&
                              basis.getRow(1) == btVector3(0, 1, 0) && basis.getRow(2) == btVector3(0, 0, 1);
        if (identity && compound.getChildShape(0)->isConvex())
            chosen = compound.getChildShape(0);
    }
    // Nothing to do when the choice stands, which also spares the body's cached pairs from being
    // cleaned for no reason.
    if (body->getCollisionShape() == chosen)
        return;
    body->setCollisionShape(chosen);
    // The pairs of a body in its world keep algorithms made for the last shape.
    if (scene != nullptr && body->getBroadphaseHandle() != nullptr)
        scene->World().getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(body->getBroadphaseHandle(),
                                                                                      scene->World().getDispatcher());
}

void ActorCore::UpdateCcd()
{
    if (!dynamic)
        return;
    // Sweeps need the scene's continuous flag; speculative contacts do not.
    const bool sweeps = ccd && scene != nullptr && scene->getFlags().isSet(PxSceneFlag::eENABLE_CCD);
    // An empty compound has no size to sweep, so detection stays off until it has a child.
    // RebuildCompound and SetMassFrame call this again because the bounds follow the children and
    // their placing.
    const bool on = (sweeps || speculativeCcd) && compound.getNumChildShapes() > 0;
    btScalar radius = 0;
    if (on)
    {
        btVector3 center;
        compound.getBoundingSphere(center, radius);
    }
    // Zero turns the feature off in Bullet. Otherwise the body is swept in a step that moves it
    // more than half its bounding radius, with a sphere of that same half radius: a bounding
    // radius of 2 gives 1 for both.
    body->setCcdMotionThreshold(on ? radius * 0.5f : 0.0f);
    body->setCcdSweptSphereRadius(on ? radius * 0.5f : 0.0f);
}

void ActorCore::UpdateMassProps()
{
    if (!dynamic)
        return;
    const bool inWorld = scene != nullptr;
    // A mass change leaves a sleeping body asleep.
    const int state = body->getActivationState();
    // The body is taken out and added again because Bullet chooses its collision group, and
    // whether to give it gravity, as it is added, from the static and kinematic flags changed
    // below. Trigger objects stay in the world meanwhile.
    if (inWorld)
        scene->World().removeRigidBody(body);
    // Read before setMassProps, which marks a body of zero mass as static. Writing these flags
    // back afterwards removes that mark, so a kinematic body ends up kinematic and not static.
    int flags = body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT);
    if (kinematic)
    {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body->setMassProps(0, btVector3(0, 0, 0));
    }
    else
    {
        body->setMassProps(mass, ToBt(inertia));
    }
    body->setCollisionFlags(flags);
    body->updateInertiaTensor();
    if (inWorld)
    {
        scene->World().addRigidBody(body);
        // Forced, because the plain setter does not replace DISABLE_DEACTIVATION, and a body that
        // stops being kinematic would then never sleep again. A body that slept or was about to
        // keeps that state, and others become active.
        body->forceActivationState(kinematic ? DISABLE_DEACTIVATION
                                             : (state == ISLAND_SLEEPING || state == WANTS_DEACTIVATION ? state
                                                                                                          : ACTIVE_TAG));
    }
}

void ActorCore::SyncTriggers()
{
    // The flag lets an actor without triggers leave at once, which matters when this is called for
    // many bodies after a step.
    if (!triggerObjects)
        return;
    for (int i = 0; i < shapes.size(); ++i)
        if (btCollisionObject* trigger = shapes[i]->TriggerObject())
        {
            trigger->setWorldTransform(ActorTransform() * ToBt(shapes[i]->getLocalPose()));
            if (scene)
                scene->World().updateSingleAabb(trigger);
        }
}

void ActorCore::SetPose(const PxTransform& pose)
{
    const PxQuat& q = pose.q;
    // The quaternion has to have a finite, nonzero length but need not be a unit one: Bullet
    // divides by the squared length when it builds the rotation matrix. A length of zero would
    // give no rotation at all.
    const PxReal length = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!std::isfinite(pose.p.x) || !std::isfinite(pose.p.y) || !std::isfinite(pose.p.z) || !std::isfinite(length) ||
        !(length > 0))
    {
        ReportError(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                    "PxRigidActor::setGlobalPose: the pose is not valid.");
        return;
    }
    // The reverse of ActorTransform. With the mass frame at x = 1, an actor set to x = 10 has its
    // body at x = 11, and reading the pose back gives 10.
    const btTransform t = ToBt(pose) * MassFrame();
    body->setWorldTransform(t);
    // Both transforms move together so that this is a jump and not a motion: Bullet works out a
    // kinematic body's velocity from the difference between them.
    body->setInterpolationWorldTransform(t);
    if (scene)
        scene->World().updateSingleAabb(body);
    SyncTriggers();
}

void ActorCore::SetMassFrame(const PxTransform& pose)
{
    // Both values are read before massPose changes. ActorTransform uses massPose, so reading it
    // afterwards would give a pose that the actor never had.
    const btTransform actorPose = ActorTransform();
    const btVector3 oldCentre = body->getWorldTransform().getOrigin();
    massPose = pose;
    // The children move in place: the body stays in its world with its contacts and its sleep.
    const btTransform toMass = MassFrame().inverse();
    // Counts solid shapes in the order and with the test that RebuildCompound uses, so that each
    // child meets its own shape. If one of the two loops changes, the other must follow. The false
    // argument puts off the bounds, which are recalculated once after the loop.
    int child = 0;
    for (int i = 0; i < shapes.size() && child < compound.getNumChildShapes(); ++i)
        if (shapes[i]->attached && !shapes[i]->IsTrigger())
            compound.updateChildTransform(child++, toMass * ToBt(shapes[i]->getLocalPose()), false);
    compound.recalculateLocalAabb();
    SelectCollisionShape();
    UpdateCcd();
    const btTransform t = actorPose * MassFrame();
    body->setWorldTransform(t);
    body->setInterpolationWorldTransform(t);
    // The linear velocity belongs to the centre, and another point of a spinning body moves
    // differently. Spinning at (0, 0, 2) with the centre moved by (1, 0, 0), the new centre's
    // velocity is larger by (0, 2, 0). The motion of the body as a whole stays the same.
    body->setLinearVelocity(body->getLinearVelocity() +
                            body->getAngularVelocity().cross(t.getOrigin() - oldCentre));
    // The world-space tensor depends on the body's axes, which may have turned with the new mass
    // frame.
    body->updateInertiaTensor();
    if (scene)
        scene->World().updateSingleAabb(body);
    SyncTriggers();
}

void ActorCore::ReleaseShape(Shape* shape)
{
    if (scene)
        scene->OnShapeGone(*shape, true);
    shapes.remove(shape);
    Delete(shape);
}

template <class Base> void RigidActor<Base>::release()
{
    // Leaving the scene takes the body and its triggers out of the Bullet world before the
    // destructor deletes them.
    if (core.scene)
        core.scene->removeActor(*this, true);
    Delete(this);
}

template <class Base> PxScene* RigidActor<Base>::getScene() const
{
    return core.scene;
}

template <class Base> void RigidActor<Base>::attachShape(PxShape& shape)
{
    Shape& own = static_cast<Shape&>(shape);
    // Shapes are exclusive: this takes back a shape that CreateShape made on this same actor and
    // detachShape let go. A second attach is an error, while a second detach is ignored in
    // silence.
    if (&own.Actor() != &core || own.attached)
    {
        ReportError(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__,
                    "PxRigidActor::attachShape: the shape is exclusive to another actor or attached already.");
        return;
    }
    own.attached = true;
    core.RebuildCompound();
}

template <class Base> void RigidActor<Base>::detachShape(PxShape& shape, bool wakeOnLostTouch)
{
    (void)wakeOnLostTouch;
    Shape& own = static_cast<Shape&>(shape);
    if (&own.Actor() != &core || !own.attached)
        return;
    // The scene is told while the shape still counts as attached and its Bullet shape is still in
    // place; the flag and the compound change after that.
    if (core.scene)
        core.scene->OnShapeGone(own, false);
    // The shape stays in the actor's list, so the actor still owns and deletes it; the rebuild
    // skips it by this flag.
    own.attached = false;
    core.RebuildCompound();
}

template <class Base> PxU32 RigidActor<Base>::getNbShapes() const
{
    PxU32 count = 0;
    for (int i = 0; i < core.shapes.size(); ++i)
        count += core.shapes[i]->attached ? 1 : 0;
    return count;
}

template <class Base> PxU32 RigidActor<Base>::getShapes(PxShape** buffer, PxU32 size, PxU32 start) const
{
    // The start counts attached shapes, not list positions, in line with getNbShapes. With A,
    // detached B and C in the list, a start of 1 gives C.
    PxU32 index = 0, written = 0;
    for (int i = 0; i < core.shapes.size() && written < size; ++i)
    {
        if (!core.shapes[i]->attached)
            continue;
        if (index++ >= start)
            buffer[written++] = core.shapes[i];
    }
    return written;
}

// The template's larger methods are defined in this source file, so both kinds have to be
// instantiated here for code elsewhere to link against them.
template class RigidActor<PxRigidStatic>;
template class RigidActor<PxRigidDynamic>;

namespace
{
bool Finite(const PxVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Bullet takes any number and spreads a NaN through the world: the layer refuses what the kit would refuse.
bool Refuse(bool bad, const char* what)
{
    if (bad)
        ReportError(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, what);
    return bad;
}
} // namespace

void RigidDynamic::setLinearVelocity(const PxVec3& velocity, bool autowake)
{
    if (Refuse(!Finite(velocity), "PxRigidDynamic::setLinearVelocity: the velocity is not finite."))
        return;
    core.body->setLinearVelocity(ToBt(velocity));
    if (autowake)
        core.body->activate(true);
}

void RigidDynamic::setAngularVelocity(const PxVec3& velocity, bool autowake)
{
    if (Refuse(!Finite(velocity), "PxRigidDynamic::setAngularVelocity: the velocity is not finite."))
        return;
    core.body->setAngularVelocity(ToBt(velocity));
    if (autowake)
        core.body->activate(true);
}

void RigidDynamic::setMass(PxReal mass)
{
    if (Refuse(!std::isfinite(mass) || mass < 0, "PxRigidDynamic::setMass: the mass must be finite and not negative."))
        return;
    // Kept in the core and not just in the body: a kinematic body has mass 0 in Bullet, and the
    // value stored here is put back when the kinematic flag is cleared. The inertia is kept in the
    // same way.
    core.mass = mass;
    core.UpdateMassProps();
}

void RigidDynamic::setMassSpaceInertiaTensor(const PxVec3& inertia)
{
    if (Refuse(!Finite(inertia) || inertia.x < 0 || inertia.y < 0 || inertia.z < 0,
               "PxRigidDynamic::setMassSpaceInertiaTensor: the tensor must be finite and not negative."))
        return;
    core.inertia = inertia;
    core.UpdateMassProps();
}

void RigidDynamic::setLinearDamping(PxReal damping)
{
    if (Refuse(!std::isfinite(damping) || damping < 0, "PxRigidDynamic::setLinearDamping: the damping is not valid."))
        return;
    // Bullet sets both dampings in one call, so the other is read back and passed along unchanged.
    core.body->setDamping(damping, core.body->getAngularDamping());
}

void RigidDynamic::setAngularDamping(PxReal damping)
{
    if (Refuse(!std::isfinite(damping) || damping < 0, "PxRigidDynamic::setAngularDamping: the damping is not valid."))
        return;
    core.body->setDamping(core.body->getLinearDamping(), damping);
}

void RigidDynamic::setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value)
{
    if (flag == PxRigidBodyFlag::eKINEMATIC)
    {
        // The state is set first, since both ShareState and UpdateMassProps read it. A target set
        // earlier is dropped in either direction, so an old one cannot pull the body when it is
        // made kinematic again.
        core.kinematic = value;
        core.ShareState();
        core.hasTarget = false;
        core.UpdateMassProps();
    }
    else if (flag == PxRigidBodyFlag::eENABLE_CCD)
    {
        core.ccd = value;
        core.UpdateCcd();
    }
    else if (flag == PxRigidBodyFlag::eENABLE_SPECULATIVE_CCD)
    {
        core.speculativeCcd = value;
        core.UpdateCcd();
    }
}

PxRigidBodyFlags RigidDynamic::getRigidBodyFlags() const
{
    PxRigidBodyFlags flags;
    if (core.kinematic)
        flags |= PxRigidBodyFlag::eKINEMATIC;
    if (core.ccd)
        flags |= PxRigidBodyFlag::eENABLE_CCD;
    if (core.speculativeCcd)
        flags |= PxRigidBodyFlag::eENABLE_SPECULATIVE_CCD;
    return flags;
}

void RigidDynamic::setKinematicTarget(const PxTransform& target)
{
    if (!core.kinematic)
    {
        ReportError(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__,
                    "PxRigidDynamic::setKinematicTarget: the body must be kinematic.");
        return;
    }
    if (Refuse(!Finite(target.p) || !std::isfinite(target.q.x) || !std::isfinite(target.q.y) ||
                   !std::isfinite(target.q.z) || !std::isfinite(target.q.w),
               "PxRigidDynamic::setKinematicTarget: the target is not finite."))
        return;
    // Only recorded: the body does not move in this call. A later target replaces an earlier one.
    core.target = target;
    core.hasTarget = true;
}

bool RigidDynamic::getKinematicTarget(PxTransform& target) const
{
    if (!core.kinematic || !core.hasTarget)
        return false;
    target = core.target;
    return true;
}

void RigidDynamic::setCMassLocalPose(const PxTransform& pose)
{
    const PxReal length = pose.q.x * pose.q.x + pose.q.y * pose.q.y + pose.q.z * pose.q.z + pose.q.w * pose.q.w;
    if (Refuse(!Finite(pose.p) || !std::isfinite(length) || !(length > 0),
               "PxRigidDynamic::setCMassLocalPose: the pose is not valid."))
        return;
    core.SetMassFrame(pose);
}

void RigidDynamic::setActorFlag(PxActorFlag::Enum flag, bool value)
{
    if (flag != PxActorFlag::eDISABLE_GRAVITY)
        return;
    core.gravity = !value;
    int flags = core.body->getFlags();
    if (value)
    {
        // The flag keeps the world from giving the body its gravity again when it is added, as
        // UpdateMassProps does; zeroing the value takes away the gravity it already has.
        core.body->setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
        core.body->setGravity(btVector3(0, 0, 0));
    }
    else
    {
        core.body->setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
        // Outside a scene nothing is set, because Bullet gives a body the world's gravity when it
        // is added, now that the flag is clear.
        if (core.scene)
            core.body->setGravity(core.scene->World().getGravity());
    }
}

bool RigidDynamic::getActorFlag(PxActorFlag::Enum flag) const
{
    return flag == PxActorFlag::eDISABLE_GRAVITY && !core.gravity;
}

void RigidDynamic::addForce(const PxVec3& force, PxForceMode::Enum mode, bool autowake)
{
    // A kinematic body ignores forces in silence: the kinematic test comes first, so not even a
    // non-finite force is reported for it.
    if (core.kinematic || Refuse(!Finite(force), "PxRigidDynamic::addForce: the force is not finite."))
        return;
    const btVector3 f = ToBt(force);
    switch (mode)
    {
    case PxForceMode::eIMPULSE:
        core.body->applyCentralImpulse(f);
        break;
    case PxForceMode::eVELOCITY_CHANGE:
        // Changes the velocity at once and without regard to mass. The linear factor is applied by
        // hand because this path skips the impulse call, which would apply it to locked axes.
        core.body->setLinearVelocity(core.body->getLinearVelocity() + f * core.body->getLinearFactor());
        break;
    case PxForceMode::eACCELERATION:
        // Bullet divides the force by the mass in the step, so the mass is multiplied in first: an
        // acceleration of 3 on a mass of 2 becomes a force of 6 and comes out as 3.
        core.body->applyCentralForce(f * core.mass);
        break;
    default:
        core.body->applyCentralForce(f);
        break;
    }
    if (autowake)
        core.body->activate(true);
}

void RigidDynamic::addTorque(const PxVec3& torque, PxForceMode::Enum mode, bool autowake)
{
    if (core.kinematic || Refuse(!Finite(torque), "PxRigidDynamic::addTorque: the torque is not finite."))
        return;
    const btVector3 t = ToBt(torque);
    switch (mode)
    {
    case PxForceMode::eIMPULSE:
        core.body->applyTorqueImpulse(t);
        break;
    case PxForceMode::eVELOCITY_CHANGE:
        core.body->setAngularVelocity(core.body->getAngularVelocity() + t * core.body->getAngularFactor());
        break;
    case PxForceMode::eACCELERATION:
    {
        // Inertia scaled in the principal frame, which is the Bullet body's own frame.
        const btMatrix3x3& basis = core.body->getWorldTransform().getBasis();
        // The transpose of a rotation is its inverse, so this brings the torque into body axes,
        // where the tensor is diagonal and a product by component is enough. With inertia (1, 2,
        // 4) and no rotation, (0, 0, 3) becomes a torque of (0, 0, 12), and dividing by 4 gives 3
        // again.
        const btVector3 local = basis.transpose() * t;
        const btVector3 inertia = ToBt(core.inertia);
        core.body->applyTorque(basis * (local * inertia));
        break;
    }
    default:
        core.body->applyTorque(t);
        break;
    }
    if (autowake)
        core.body->activate(true);
}

void RigidDynamic::setSleepThreshold(PxReal threshold)
{
    // The threshold is kinetic energy per unit mass; Bullet wants speeds.
    core.sleepThreshold = threshold;
    // From energy per mass e = v * v / 2: a threshold of 0.005 gives a speed of 0.1. Negative
    // values count as zero here to keep the root real, while the getter returns the value as
    // given. The same number serves as metres and as radians per second.
    const btScalar speed = std::sqrt(2.0f * std::max(threshold, 0.0f));
    core.body->setSleepingThresholds(speed, speed);
}

void RigidDynamic::setSolverIterationCounts(PxU32 positionIterations, PxU32 velocityIterations)
{
    // Held to 1 to 255, so 0 reads back as 1 and 300 as 255.
    core.positionIterations = std::clamp<PxU32>(positionIterations, 1, 255);
    core.velocityIterations = std::clamp<PxU32>(velocityIterations, 1, 255);
}

void RigidDynamic::getSolverIterationCounts(PxU32& positionIterations, PxU32& velocityIterations) const
{
    positionIterations = core.positionIterations;
    velocityIterations = core.velocityIterations;
}

void RigidDynamic::putToSleep()
{
    // Velocities are cleared first; otherwise the body would go on with its old motion when
    // something wakes it.
    core.body->setLinearVelocity(btVector3(0, 0, 0));
    core.body->setAngularVelocity(btVector3(0, 0, 0));
    core.body->setActivationState(ISLAND_SLEEPING);
}

} // namespace kit

namespace
{
// Bullet has no volumes: the mass is shared out by these.
PxReal ShapeVolume(const kit::Shape& shape)
{
    PxGeometryHolder holder = shape.getGeometry();
    constexpr PxReal kPi = 3.14159265358979f;
    // Triangle meshes and height fields fall to the default and count as zero, which leaves them
    // out of the mass calculation. A box with half extents (1, 2, 3) gives 48; a capsule is a
    // cylinder of length 2h plus one whole sphere.
    switch (holder.getType())
    {
    case PxGeometryType::eBOX:
    {
        const PxVec3 h = holder.box().halfExtents;
        return 8.0f * h.x * h.y * h.z;
    }
    case PxGeometryType::eSPHERE:
    {
        const PxReal r = holder.sphere().radius;
        return 4.0f / 3.0f * kPi * r * r * r;
    }
    case PxGeometryType::eCAPSULE:
    {
        const PxReal r = holder.capsule().radius, h = holder.capsule().halfHeight;
        return kPi * r * r * 2.0f * h + 4.0f / 3.0f * kPi * r * r * r;
    }
    case PxGeometryType::eCONVEXMESH:
    {
        const PxVec3 s = holder.convexMesh().scale.scale;
        return static_cast<const kit::ConvexMesh*>(holder.convexMesh().convexMesh)->Volume() *
               std::fabs(s.x * s.y * s.z);
    }
    default:
        return 0.0f;
    }
}
} // namespace

// Spreads the mass over the solid shapes at one density and sets mass, mass frame and inertia from
// the result. It returns false and leaves the body as it was when no shape with a usable volume
// remains.
bool PxRigidBodyExt::setMassAndUpdateInertia(PxRigidDynamic& body, PxReal mass, const PxVec3* massLocalPose,
                                             bool includeNonSimShapes)
{
    kit::ActorCore& core = static_cast<kit::RigidDynamic&>(body).core;
    // A temporary compound in the actor's frame, unlike the actor's own, whose children are
    // relative to the mass frame. It borrows the Bullet shapes and does not own them.
    btCompoundShape solids(false, core.shapes.size());
    btAlignedObjectArray<btScalar> masses;
    PxReal total = 0.0f;
    for (int i = 0; i < core.shapes.size(); ++i)
    {
        const kit::Shape& shape = *core.shapes[i];
        if (!shape.attached || shape.IsTrigger() ||
            (!includeNonSimShapes && !shape.getFlags().isSet(PxShapeFlag::eSIMULATION_SHAPE)))
            continue;
        const PxReal volume = ShapeVolume(shape);
        // A skipped shape must enter neither the compound nor the list: Bullet matches child i
        // with masses[i]. Volumes of zero, NaN and infinity are stopped here.
        if (!(volume > 0.0f) || !std::isfinite(volume))
            continue;
        // The geometry offset can be left out, since it differs from identity only for height
        // fields and those have no volume here.
        solids.addChildShape(kit::ToBt(shape.getLocalPose()), shape.Bullet());
        masses.push_back(volume);
        total += volume;
    }
    if (masses.size() == 0 || !(total > 0.0f) || !std::isfinite(total))
        return false;
    // Volumes become masses in place: volumes of 1 and 3 with a mass of 8 give 2 and 6.
    for (int i = 0; i < masses.size(); ++i)
        masses[i] = mass * (masses[i] / total);
    btTransform principal;
    btVector3 inertia;
    solids.calculatePrincipalAxisTransform(&masses[0], principal, inertia);
    PxTransform massPose = kit::FromBt(principal);
    // Replaces the position alone; the principal axes and the tensor stay as computed from the
    // shapes.
    if (massLocalPose != nullptr)
        massPose.p = *massLocalPose;
    body.setMass(mass);
    body.setCMassLocalPose(massPose);
    body.setMassSpaceInertiaTensor(kit::FromBt(inertia));
    return true;
}

void PxRigidBodyExt::addForceAtPos(PxRigidDynamic& body, const PxVec3& force, const PxVec3& pos,
                                   PxForceMode::Enum mode, bool wakeup)
{
    // The mass frame's position is in the actor's frame, so the actor's pose takes it to world
    // space, where force and pos are given.
    const PxVec3 centre = body.getGlobalPose().transform(body.getCMassLocalPose().p);
    body.addForce(force, mode, wakeup);
    // The lever arm crossed with the force: 1 along x from the centre and a force of 10 along y
    // give a torque of 10 about z. A force through the centre gives none.
    body.addTorque((pos - centre).cross(force), mode, wakeup);
}

void PxRigidBodyExt::addLocalForceAtLocalPos(PxRigidDynamic& body, const PxVec3& force, const PxVec3& pos,
                                             PxForceMode::Enum mode, bool wakeup)
{
    const PxTransform pose = body.getGlobalPose();
    // A force is a direction and is only rotated; the position is rotated and moved as well.
    addForceAtPos(body, pose.q.rotate(force), pose.transform(pos), mode, wakeup);
}

bool PxBoxGeometry::isValid() const
{
    return std::isfinite(halfExtents.x) && std::isfinite(halfExtents.y) && std::isfinite(halfExtents.z) &&
           halfExtents.x > 0 && halfExtents.y > 0 && halfExtents.z > 0;
}

bool PxSphereGeometry::isValid() const
{
    return std::isfinite(radius) && radius > 0;
}

bool PxCapsuleGeometry::isValid() const
{
    // A half height of zero is allowed and leaves a sphere, whereas the radius must be above zero.
    return std::isfinite(radius) && std::isfinite(halfHeight) && radius > 0 && halfHeight >= 0;
}

bool PxTriangleMeshGeometry::isValid() const
{
    // Looks at the pointer and the scale, not into the mesh. NewBulletShape relies on this before
    // it casts and dereferences the pointer.
    return triangleMesh != nullptr && kit::FiniteNonZero(scale.scale);
}

bool PxConvexMeshGeometry::isValid() const
{
    return convexMesh != nullptr && kit::FiniteNonZero(scale.scale);
}

PxU32 PxContactPair::extractContacts(PxContactPairPoint* buffer, PxU32 size) const
{
    // Writes no more than the buffer holds, so a return equal to size may mean that further
    // contacts were left out.
    const PxU32 count = std::min(size, contactCount);
    for (PxU32 i = 0; i < count; ++i)
        buffer[i] = points[i];
    return count;
}

PxFilterFlags PxDefaultSimulationFilterShader(PxFilterObjectAttributes attributes0, PxFilterData,
                                              PxFilterObjectAttributes attributes1, PxFilterData,
                                              PxPairFlags& pairFlags, const void*, PxU32)
{
    // One trigger is enough to make the pair a trigger pair. The filter data and constant block
    // are ignored, and no filter flag is returned.
    if (PxFilterObjectIsTrigger(attributes0) || PxFilterObjectIsTrigger(attributes1))
        pairFlags = PxPairFlags(PxPairFlag::eTRIGGER_DEFAULT);
    else
        pairFlags = PxPairFlags(PxPairFlag::eCONTACT_DEFAULT);
    return PxFilterFlags();
}

PxU32 PxBroadPhaseExt::createRegionsFromWorldBounds(PxBounds3* regions, const PxBounds3& globalBounds,
                                                    PxU32 nbSubdiv, PxU32 upAxis)
{
    // The caller's array must hold nbSubdiv * nbSubdiv regions, which this function cannot check.
    // Bad input writes nothing and returns 0.
    if (nbSubdiv == 0 || upAxis > 2)
        return 0;
    // Picks the two axes across the up axis: y and z for 0, x and z for 1, x and y for 2.
    const PxU32 axis0 = upAxis == 0 ? 1 : 0;
    const PxU32 axis1 = upAxis == 2 ? 1 : 2;
    auto component = [](PxVec3& v, PxU32 axis) -> PxReal& { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
    PxVec3 low = globalBounds.minimum, high = globalBounds.maximum;
    const PxReal step0 = (component(high, axis0) - component(low, axis0)) / PxReal(nbSubdiv);
    const PxReal step1 = (component(high, axis1) - component(low, axis1)) / PxReal(nbSubdiv);
    PxU32 written = 0;
    for (PxU32 j = 0; j < nbSubdiv; ++j)
        for (PxU32 i = 0; i < nbSubdiv; ++i)
        {
            PxBounds3& region = regions[written++];
            // Starts as the whole bounds so that the up axis keeps its full extent; the other two
            // are then narrowed to the cell. From 0 to 100 in 4 parts the step is 25, and i = 1
            // covers 25 to 50. Both edges use the same formula, so neighbours share an exact
            // border.
            region = globalBounds;
            component(region.minimum, axis0) = component(low, axis0) + step0 * PxReal(i);
            component(region.maximum, axis0) = component(low, axis0) + step0 * PxReal(i + 1);
            component(region.minimum, axis1) = component(low, axis1) + step1 * PxReal(j);
            component(region.maximum, axis1) = component(low, axis1) + step1 * PxReal(j + 1);
        }
    return written;
}

PxPhysics* PxCreatePhysics(PxU32 version, PxFoundation& foundation, const PxTolerancesScale& scale)
{
    // One physics object at a time: a second call fails until the first has been released. The
    // error goes to the foundation passed in.
    if (version != PX_PHYSICS_VERSION || kit::g_Physics)
    {
        foundation.error(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__,
                         "PxCreatePhysics: wrong version or a physics object exists already.");
        return nullptr;
    }
    // If the allocation fails, the global stays null and a later call can try again.
    kit::g_Physics = kit::New<kit::Physics>(foundation, scale);
    return kit::g_Physics;
}

} // namespace physx
