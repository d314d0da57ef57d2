#pragma once
// The kit's objects over Bullet: private to the kit's own files (they see Bullet's include folder).

#include "PhysX/PxCooking.h"
#include "PhysX/PxPhysics.h"

#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <mutex>
#include <new>
#include <utility>

namespace physx
{
namespace kit
{
PxAllocatorCallback& Allocator();
void ReportError(PxErrorCode::Enum code, const char* file, int line, const char* message);
// Held by whichever world steps.
std::mutex& StepMutex();

// The simulate / check / fetch handshake of a kit scene: one step in flight at a time, done once its task is
// released by the dispatcher.
struct StepState
{
    PxReal length = 0;
    bool stepping = false;
    std::atomic<bool> done{false};

    // False, with the error reported, while a step is unfetched or when the length is not a positive number.
    bool Begin(PxReal elapsedTime);
    void MarkDone() { done.store(true, std::memory_order_release); }
    bool Check(bool block) const;
    // True once the step is finished and taken: the caller then hands out its results.
    bool Fetch(bool block, PxU32* errorState);
};

template <class T, class... Args> T* New(Args&&... args)
{
    void* memory = Allocator().allocate(sizeof(T), "kit", __FILE__, __LINE__);
    return memory ? new (memory) T(std::forward<Args>(args)...) : nullptr;
}

template <class T> void Delete(T* object)
{
    if (!object)
        return;
    object->~T();
    Allocator().deallocate(object);
}

inline btVector3 ToBt(const PxVec3& v) { return btVector3(v.x, v.y, v.z); }
inline PxVec3 FromBt(const btVector3& v) { return PxVec3(v.x(), v.y(), v.z()); }
inline btTransform ToBt(const PxTransform& t) { return btTransform(btQuaternion(t.q.x, t.q.y, t.q.z, t.q.w), ToBt(t.p)); }
inline PxTransform FromBt(const btTransform& t)
{
    const btQuaternion q = t.getRotation();
    return PxTransform(FromBt(t.getOrigin()), PxQuat(q.x(), q.y(), q.z(), q.w()));
}

class Scene;
class ActorCore;

// The shared part of a cooked mesh: released by its owner, freed once no shape holds it either.
template <class Base> class SharedMesh : public Base
{
public:
    void release() override
    {
        if (m_Released)
            return;
        m_Released = true;
        Drop();
    }
    void Acquire() { ++m_References; }
    void Drop()
    {
        if (--m_References > 0)
            return;
        // Single inheritance: the object starts at this address.
        this->~SharedMesh();
        Allocator().deallocate(this);
    }

protected:
    virtual ~SharedMesh() {}

private:
    int m_References = 1;
    bool m_Released = false;
};

// Vertices, triangles and the remap to the described triangles, under Bullet's triangle array and the
// bounding-volume tree Bullet builds over it.
class TriangleMesh final : public SharedMesh<PxTriangleMesh>
{
public:
    TriangleMesh(btAlignedObjectArray<PxVec3>& vertices, btAlignedObjectArray<PxU32>& indices,
                 btAlignedObjectArray<PxU32>& remap);
    ~TriangleMesh() override;
    PxConcreteType::Enum getConcreteType() const override { return PxConcreteType::eTRIANGLE_MESH; }
    PxU32 getNbVertices() const override { return PxU32(m_Vertices.size()); }
    const PxVec3* getVertices() const override { return &m_Vertices[0]; }
    PxU32 getNbTriangles() const override { return PxU32(m_Indices.size() / 3); }
    const PxU32* getTriangles() const override { return &m_Indices[0]; }
    const PxU32* getTrianglesRemap() const override { return &m_Remap[0]; }
    btBvhTriangleMeshShape& Bvh() { return *m_Bvh; }

private:
    btAlignedObjectArray<PxVec3> m_Vertices;
    btAlignedObjectArray<PxU32> m_Indices;
    btAlignedObjectArray<PxU32> m_Remap;
    btTriangleIndexVertexArray* m_Array = nullptr;
    btBvhTriangleMeshShape* m_Bvh = nullptr;
};

// The hull's vertices, its polygon count and volume.
class ConvexMesh final : public SharedMesh<PxConvexMesh>
{
public:
    ConvexMesh(btAlignedObjectArray<PxVec3>& vertices, PxU32 polygons, PxReal volume);
    ~ConvexMesh() override;
    PxConcreteType::Enum getConcreteType() const override { return PxConcreteType::eCONVEX_MESH; }
    PxU32 getNbVertices() const override { return PxU32(m_Vertices.size()); }
    const PxVec3* getVertices() const override { return &m_Vertices[0]; }
    PxU32 getNbPolygons() const override { return m_Polygons; }
    PxReal Volume() const { return m_Volume; }

private:
    btAlignedObjectArray<PxVec3> m_Vertices;
    PxU32 m_Polygons;
    PxReal m_Volume;
};

// How many meshes are alive, for the physics object's counts.
extern std::atomic<int> g_TriangleMeshes;
extern std::atomic<int> g_ConvexMeshes;

// Meshes from this layer's cooked bytes; null for anything else.
PxTriangleMesh* ReadTriangleMesh(PxInputData& stream);
PxConvexMesh* ReadConvexMesh(PxInputData& stream);
PxPhysicsInsertionCallback& InsertionCallback();

class Material final : public PxMaterial
{
public:
    Material(PxReal staticFriction, PxReal dynamicFriction, PxReal restitution)
        : m_StaticFriction(staticFriction), m_DynamicFriction(dynamicFriction), m_Restitution(restitution)
    {
    }
    void release() override;
    void setStaticFriction(PxReal value) override { m_StaticFriction = value; }
    PxReal getStaticFriction() const override { return m_StaticFriction; }
    void setDynamicFriction(PxReal value) override { m_DynamicFriction = value; }
    PxReal getDynamicFriction() const override { return m_DynamicFriction; }
    void setRestitution(PxReal value) override { m_Restitution = value; }
    PxReal getRestitution() const override { return m_Restitution; }
    void setFrictionCombineMode(PxCombineMode::Enum mode) override { m_FrictionMode = mode; }
    PxCombineMode::Enum getFrictionCombineMode() const override { return m_FrictionMode; }
    void setRestitutionCombineMode(PxCombineMode::Enum mode) override { m_RestitutionMode = mode; }
    PxCombineMode::Enum getRestitutionCombineMode() const override { return m_RestitutionMode; }

private:
    PxReal m_StaticFriction, m_DynamicFriction, m_Restitution;
    PxCombineMode::Enum m_FrictionMode = PxCombineMode::eAVERAGE;
    PxCombineMode::Enum m_RestitutionMode = PxCombineMode::eAVERAGE;
};

// A cooked height field: the samples as given, and the heights alone in the order Bullet reads them without a
// copy (x fastest). Shapes hold a reference, so a field released while shapes use it lives until they go.
class HeightField final : public PxHeightField
{
public:
    explicit HeightField(const PxHeightFieldDesc& desc);
    void release() override { Unreference(); }
    PxConcreteType::Enum getConcreteType() const override { return PxConcreteType::eHEIGHTFIELD; }
    PxU32 getNbRows() const override { return m_Rows; }
    PxU32 getNbColumns() const override { return m_Columns; }
    PxI16 getSampleHeight(PxU32 row, PxU32 column) const override;
    bool isCellSplitAlongMainDiagonal(PxU32 row, PxU32 column) const override;
    PxI16 getMinHeight() const override { return m_MinHeight; }
    PxI16 getMaxHeight() const override { return m_MaxHeight; }
    PxReal getThickness() const override { return m_Thickness; }

    void Reference() { ++m_References; }
    void Unreference();
    const short* Heights() const { return &m_Heights[0]; }
    // Bullet splits every cell the same way: along the main diagonal when the first sample asks for it.
    bool MainDiagonals() const { return m_MainDiagonals; }

private:
    PxU32 m_Rows = 0, m_Columns = 0;
    btAlignedObjectArray<PxHeightFieldSample> m_Samples;
    btAlignedObjectArray<short> m_Heights;
    PxI16 m_MinHeight = 0, m_MaxHeight = 0;
    PxReal m_Thickness = -1;
    bool m_MainDiagonals = false;
    int m_References = 1;
};

// Bullet's height field shape for a geometry, and where its centre lies from the first sample: Bullet centres
// the field on its bounds. Null when the geometry is not valid.
btCollisionShape* MakeHeightFieldShape(const PxHeightFieldGeometry& geometry, btTransform& centre);
// Bullet's shape for a kit geometry, newly made: the frame of its own origin from the geometry's (a height
// field's centre; identity otherwise) and the size a kit shape keeps of it. Null for a geometry that is not
// valid.
btCollisionShape* NewBulletShape(const PxGeometry& geometry, btTransform& offset, PxVec3& size);
// The surface's height at (x, z) in the field's own frame (first sample at the origin), on the triangle of the
// cell that holds the point; false off the field.
bool HeightFieldSurface(const PxHeightFieldGeometry& geometry, PxReal x, PxReal z, PxReal& height);
// A convex shape whose centre lies under a height field's surface, and whose top lies above the field's solid
// depth (its thickness under the surface), is in the field and is pushed up out of it: the point on the surface
// above the shape's centre, the field's up axis as the normal and the (negative) distance that the shape's
// lowest point lies under that point. False for anything else, or when the Bullet shape is no field.
bool UnderHeightFieldSurface(const btCollisionShape& field, const btTransform& fieldPose, const btConvexShape& convex,
                             const btTransform& convexPose, btVector3& surfacePoint, btVector3& normal,
                             btScalar& distance);

// An exclusive shape: its Bullet shape is a child of its actor's compound, or the shape of a collision object
// of its own while it is a trigger (Bullet's no-response flag is a whole object's).
class Shape final : public PxShape
{
public:
    Shape(ActorCore& actor, PxU32 serial);
    ~Shape() override;

    PxGeometryType::Enum getGeometryType() const override { return m_Type; }
    bool setGeometry(const PxGeometry& geometry) override;
    bool getBoxGeometry(PxBoxGeometry& geometry) const override;
    bool getSphereGeometry(PxSphereGeometry& geometry) const override;
    bool getCapsuleGeometry(PxCapsuleGeometry& geometry) const override;
    bool getHeightFieldGeometry(PxHeightFieldGeometry& geometry) const override;
    bool getTriangleMeshGeometry(PxTriangleMeshGeometry& geometry) const override;
    bool getConvexMeshGeometry(PxConvexMeshGeometry& geometry) const override;
    PxGeometryHolder getGeometry() const override;
    void setLocalPose(const PxTransform& pose) override;
    PxTransform getLocalPose() const override { return m_LocalPose; }
    void setSimulationFilterData(const PxFilterData& data) override { m_SimulationFilter = data; }
    PxFilterData getSimulationFilterData() const override { return m_SimulationFilter; }
    void setQueryFilterData(const PxFilterData& data) override { m_QueryFilter = data; }
    PxFilterData getQueryFilterData() const override { return m_QueryFilter; }
    void setFlags(PxShapeFlags flags) override;
    void setFlag(PxShapeFlag::Enum flag, bool value) override;
    PxShapeFlags getFlags() const override { return m_Flags; }
    void setContactOffset(PxReal offset) override { m_ContactOffset = offset; }
    PxReal getContactOffset() const override { return m_ContactOffset; }
    void setRestOffset(PxReal offset) override { m_RestOffset = offset; }
    PxReal getRestOffset() const override { return m_RestOffset; }
    void setMaterials(PxMaterial* const* materials, PxU16 count) override;
    PxU16 getMaterials(PxMaterial** buffer, PxU32 size) const override;
    PxRigidActor* getActor() const override;

    bool MakeGeometry(const PxGeometry& geometry);
    bool IsTrigger() const { return m_Flags.isSet(PxShapeFlag::eTRIGGER_SHAPE); }
    bool Simulates() const { return m_Flags.isSet(PxShapeFlag::eSIMULATION_SHAPE) || IsTrigger(); }
    bool Queried() const { return m_Flags.isSet(PxShapeFlag::eSCENE_QUERY_SHAPE); }
    ActorCore& Actor() const { return m_Actor; }
    // The actor object, whether or not the shape is attached.
    PxRigidActor& Owner() const { return m_Owner; }
    PxU32 Serial() const { return m_Serial; }
    btCollisionShape* Bullet() const { return m_Bullet; }
    // From the local pose to the Bullet shape's own origin (a height field's centre; identity otherwise).
    const btTransform& GeometryOffset() const { return m_GeometryOffset; }
    btCollisionObject* TriggerObject() const { return m_TriggerObject; }
    const Material* KitMaterial() const { return m_Material; }
    // The triangle mesh of a triangle-mesh shape, else null; the scale of a mesh shape.
    TriangleMesh* KitTriangleMesh() const { return m_TriangleMesh; }
    const PxVec3& MeshScale() const { return m_Size; }
    void SetTriggerObject(btCollisionObject* object) { m_TriggerObject = object; }
    // The actor's scene and kind (static or dynamic, kinematic) as the filter pass of every pair reads them: a
    // copy beside the shape's filter data, so that the pass reads no actor. The actor sets it whenever its scene
    // or kind changes.
    void SetActorState(Scene* scene, PxFilterObjectAttributes kind)
    {
        m_Scene = scene;
        m_ActorKind = PxU8(kind);
    }
    Scene* PairScene() const { return m_Scene; }
    PxFilterObjectAttributes FilterAttributes() const
    {
        return m_ActorKind | (IsTrigger() ? PxFilterObjectAttributes(PxFilterObjectFlag::eTRIGGER) : 0);
    }
    // Asks for the lines of what the filter pass reads, ahead of reading it.
    void FetchFilterInputs() const
    {
        __builtin_prefetch(&attached);
        __builtin_prefetch(&m_SimulationFilter.word3);
    }

    bool attached = true;

private:
    // What the filter pass reads of every pair at every step comes first, together.
    ActorCore& m_Actor;
    Scene* m_Scene = nullptr;
    PxU32 m_Serial;
    PxShapeFlags m_Flags;
    PxU8 m_ActorKind = PxFilterObjectType::eRIGID_STATIC;
    PxFilterData m_SimulationFilter;
    PxRigidActor& m_Owner;
    btCollisionShape* m_Bullet = nullptr;
    btCollisionObject* m_TriggerObject = nullptr;
    PxGeometryType::Enum m_Type = PxGeometryType::eINVALID;
    PxVec3 m_Size; // half extents; (radius, half height, 0); (radius, 0, 0); a mesh's scale
    PxHeightFieldGeometry m_HeightField; // its field referenced while the shape is a height field
    btTransform m_GeometryOffset = btTransform::getIdentity();
    TriangleMesh* m_TriangleMesh = nullptr;
    ConvexMesh* m_ConvexMesh = nullptr;
    PxTransform m_LocalPose;
    PxFilterData m_QueryFilter;
    PxReal m_ContactOffset = 0.02f;
    PxReal m_RestOffset = 0;
    Material* m_Material = nullptr;
};

// What static and dynamic actors share: one Bullet body over a compound of the solid shapes. A dynamic
// actor's Bullet body sits at its centre of mass with its axes along the principal axes (Bullet integrates
// about the body's origin with a diagonal tensor), so the compound's children are placed by the inverse of the
// mass frame and the actor's pose is the body's pose times that inverse.
class ActorCore
{
public:
    ActorCore(PxRigidActor& owner, const PxTransform& pose, bool dynamic);
    ~ActorCore();

    PxRigidActor& owner;
    Scene* scene = nullptr;
    // Read with the scene by the filter pass of every pair: beside it, ahead of the compound.
    bool dynamic;
    bool kinematic = false;
    btCompoundShape compound;
    btRigidBody* body = nullptr;
    btAlignedObjectArray<Shape*> shapes; // every exclusive shape, attached or not, in creation order
    bool ccd = false;
    bool speculativeCcd = false;
    bool hasTarget = false;
    // Set while the actor has trigger objects in its scene's world: only those follow the body after a step.
    bool triggerObjects = false;
    PxTransform target;
    PxReal mass = 1.0f;
    PxVec3 inertia = PxVec3(1, 1, 1);
    PxTransform massPose;
    bool gravity = true;
    PxReal sleepThreshold = 0.005f;
    PxReal maxAngularVelocity = 100.0f;
    PxReal maxDepenetrationVelocity = 1e32f;
    PxU32 positionIterations = 4, velocityIterations = 1;

    PxShape* CreateShape(const PxGeometry& geometry, const PxMaterial& material, PxShapeFlags flags);
    // The scene and kind the filter pass reads in each shape; called after either changes.
    void ShareState();
    btTransform MassFrame() const { return dynamic ? ToBt(massPose) : btTransform::getIdentity(); }
    btTransform ActorTransform() const { return body->getWorldTransform() * MassFrame().inverse(); }
    // Moves the mass frame under a resting actor pose; the centre's velocity follows the body's spin.
    void SetMassFrame(const PxTransform& pose);
    // Rebuilds the compound from the attached solid shapes, taking the body out of its world meanwhile so
    // that no collision algorithm keeps a child that is gone.
    void RebuildCompound();
    // The body collides through its one solid convex shape itself when the compound holds only that shape at
    // the body's own frame: Bullet then pairs it with its shape's own algorithms instead of through the
    // compound's child trees. Otherwise the body collides through the compound.
    void SelectCollisionShape();
    void UpdateMassProps();
    // Continuous detection is Bullet's swept-sphere motion clamping, sized from the compound, where the scene
    // allows it.
    void UpdateCcd();
    void SyncTriggers();
    void SetPose(const PxTransform& pose);
    void AddToWorld();
    void RemoveFromWorld();
    void ReleaseShape(Shape* shape);
};

template <class Base> class RigidActor : public Base
{
public:
    RigidActor(const PxTransform& pose, bool dynamic) : core(*this, pose, dynamic) {}
    void release() override;
    PxScene* getScene() const override;
    PxTransform getGlobalPose() const override { return FromBt(core.ActorTransform()); }
    void setGlobalPose(const PxTransform& pose, bool autowake) override
    {
        core.SetPose(pose);
        if (autowake && core.dynamic)
            core.body->activate(true);
    }
    PxShape* createShape(const PxGeometry& geometry, const PxMaterial& material, PxShapeFlags flags) override
    {
        return core.CreateShape(geometry, material, flags);
    }
    void attachShape(PxShape& shape) override;
    void detachShape(PxShape& shape, bool wakeOnLostTouch) override;
    PxU32 getNbShapes() const override;
    PxU32 getShapes(PxShape** buffer, PxU32 size, PxU32 start) const override;

    ActorCore core;
};

class RigidStatic final : public RigidActor<PxRigidStatic>
{
public:
    explicit RigidStatic(const PxTransform& pose) : RigidActor(pose, false) {}
    PxActorType::Enum getType() const override { return PxActorType::eRIGID_STATIC; }
};

class RigidDynamic final : public RigidActor<PxRigidDynamic>
{
public:
    explicit RigidDynamic(const PxTransform& pose) : RigidActor(pose, true) {}
    PxActorType::Enum getType() const override { return PxActorType::eRIGID_DYNAMIC; }
    void setLinearVelocity(const PxVec3& velocity, bool autowake) override;
    PxVec3 getLinearVelocity() const override { return FromBt(core.body->getLinearVelocity()); }
    void setAngularVelocity(const PxVec3& velocity, bool autowake) override;
    PxVec3 getAngularVelocity() const override { return FromBt(core.body->getAngularVelocity()); }
    void setMass(PxReal mass) override;
    PxReal getMass() const override { return core.mass; }
    void setMassSpaceInertiaTensor(const PxVec3& inertia) override;
    PxVec3 getMassSpaceInertiaTensor() const override { return core.inertia; }
    void setLinearDamping(PxReal damping) override;
    void setAngularDamping(PxReal damping) override;
    void setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value) override;
    PxRigidBodyFlags getRigidBodyFlags() const override;
    void setKinematicTarget(const PxTransform& target) override;
    bool getKinematicTarget(PxTransform& target) const override;
    void setCMassLocalPose(const PxTransform& pose) override;
    PxTransform getCMassLocalPose() const override { return core.massPose; }
    void setActorFlag(PxActorFlag::Enum flag, bool value) override;
    bool getActorFlag(PxActorFlag::Enum flag) const override;
    void addForce(const PxVec3& force, PxForceMode::Enum mode, bool autowake) override;
    void addTorque(const PxVec3& torque, PxForceMode::Enum mode, bool autowake) override;
    void setSleepThreshold(PxReal threshold) override;
    PxReal getSleepThreshold() const override { return core.sleepThreshold; }
    void setMaxAngularVelocity(PxReal speed) override { core.maxAngularVelocity = speed; }
    PxReal getMaxAngularVelocity() const override { return core.maxAngularVelocity; }
    void setMaxDepenetrationVelocity(PxReal speed) override { core.maxDepenetrationVelocity = speed; }
    PxReal getMaxDepenetrationVelocity() const override { return core.maxDepenetrationVelocity; }
    void setSolverIterationCounts(PxU32 positionIterations, PxU32 velocityIterations) override;
    void getSolverIterationCounts(PxU32& positionIterations, PxU32& velocityIterations) const override;
    void wakeUp() override { core.body->activate(true); }
    void putToSleep() override;
    bool isSleeping() const override { return !core.body->isActive(); }
};

inline ActorCore& CoreOfRigid(PxRigidActor& actor)
{
    if (actor.getType() == PxActorType::eRIGID_DYNAMIC)
        return static_cast<RigidDynamic&>(actor).core;
    return static_cast<RigidStatic&>(actor).core;
}

inline ActorCore* CoreOf(const btCollisionObject* object)
{
    return static_cast<ActorCore*>(object->getUserPointer());
}

inline Shape* ShapeOf(const btCollisionShape* shape)
{
    return static_cast<Shape*>(shape->getUserPointer());
}

} // namespace kit
} // namespace physx
