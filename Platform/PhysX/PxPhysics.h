#pragma once
// The kit's physics objects: materials, geometries, exclusive shapes with filter data, static and dynamic
// actors, scenes with their filter shader, simulation events and scene queries. Each kit object carries one
// user-data pointer. Objects are made by PxPhysics and freed by release.

#include "PhysX/PxFoundation.h"
#include "PhysX/PxTask.h"

namespace physx
{
class PxActor;
class PxInputData;
class PxPhysicsInsertionCallback;
class PxRigidActor;
class PxShape;
class PxScene;

// ---- flags

template <class Enum, class Storage> class PxFlags
{
public:
    PxFlags() = default;
    PxFlags(Enum e) : m_Bits(Storage(e)) {}
    explicit PxFlags(Storage bits, int) : m_Bits(bits) {}
    bool isSet(Enum e) const { return (m_Bits & Storage(e)) == Storage(e); }
    PxFlags operator|(PxFlags o) const { return PxFlags(Storage(m_Bits | o.m_Bits), 0); }
    PxFlags operator&(PxFlags o) const { return PxFlags(Storage(m_Bits & o.m_Bits), 0); }
    PxFlags& operator|=(PxFlags o)
    {
        m_Bits = Storage(m_Bits | o.m_Bits);
        return *this;
    }
    PxFlags& clear(Enum e)
    {
        m_Bits = Storage(m_Bits & ~Storage(e));
        return *this;
    }
    bool operator==(PxFlags o) const { return m_Bits == o.m_Bits; }
    Storage bits() const { return m_Bits; }

private:
    Storage m_Bits = 0;
};

struct PxShapeFlag
{
    enum Enum
    {
        eSIMULATION_SHAPE = 1,
        eSCENE_QUERY_SHAPE = 2,
        eTRIGGER_SHAPE = 4,
        eVISUALIZATION = 8
    };
};
typedef PxFlags<PxShapeFlag::Enum, PxU8> PxShapeFlags;

struct PxFilterFlag
{
    enum Enum
    {
        eDEFAULT = 0,
        eKILL = 1,
        eSUPPRESS = 2,
        eCALLBACK = 4,
        eNOTIFY = 12
    };
};
typedef PxFlags<PxFilterFlag::Enum, PxU16> PxFilterFlags;

struct PxPairFlag
{
    enum Enum
    {
        eSOLVE_CONTACT = 1,
        eMODIFY_CONTACTS = 2,
        eNOTIFY_TOUCH_FOUND = 4,
        eNOTIFY_TOUCH_PERSISTS = 8,
        eNOTIFY_TOUCH_LOST = 16,
        eNOTIFY_TOUCH_CCD = 32,
        eNOTIFY_CONTACT_POINTS = 512,
        eDETECT_DISCRETE_CONTACT = 1024,
        eDETECT_CCD_CONTACT = 2048,
        eCONTACT_DEFAULT = eSOLVE_CONTACT | eDETECT_DISCRETE_CONTACT,
        eTRIGGER_DEFAULT = eNOTIFY_TOUCH_FOUND | eNOTIFY_TOUCH_LOST | eDETECT_DISCRETE_CONTACT
    };
};
typedef PxFlags<PxPairFlag::Enum, PxU16> PxPairFlags;

// Filter attributes of a shape's actor as the filter shader sees them.
typedef PxU32 PxFilterObjectAttributes;
struct PxFilterObjectType
{
    enum Enum
    {
        eRIGID_STATIC = 0,
        eRIGID_DYNAMIC = 1
    };
};
struct PxFilterObjectFlag
{
    enum Enum
    {
        eKINEMATIC = 16,
        eTRIGGER = 32
    };
};
inline bool PxFilterObjectIsTrigger(PxFilterObjectAttributes a) { return (a & PxFilterObjectFlag::eTRIGGER) != 0; }
inline bool PxFilterObjectIsKinematic(PxFilterObjectAttributes a) { return (a & PxFilterObjectFlag::eKINEMATIC) != 0; }
inline PxFilterObjectType::Enum PxGetFilterObjectType(PxFilterObjectAttributes a)
{
    return PxFilterObjectType::Enum(a & 15);
}

struct PxFilterData
{
    PxU32 word0 = 0, word1 = 0, word2 = 0, word3 = 0;
    PxFilterData() = default;
    PxFilterData(PxU32 w0, PxU32 w1, PxU32 w2, PxU32 w3) : word0(w0), word1(w1), word2(w2), word3(w3) {}
    bool operator==(const PxFilterData& o) const
    {
        return word0 == o.word0 && word1 == o.word1 && word2 == o.word2 && word3 == o.word3;
    }
};

typedef PxFilterFlags (*PxSimulationFilterShader)(PxFilterObjectAttributes attributes0, PxFilterData filterData0,
                                                   PxFilterObjectAttributes attributes1, PxFilterData filterData1,
                                                   PxPairFlags& pairFlags, const void* constantBlock,
                                                   PxU32 constantBlockSize);

// The kit's own shader: every pair collides, triggers report found and lost.
PxFilterFlags PxDefaultSimulationFilterShader(PxFilterObjectAttributes attributes0, PxFilterData filterData0,
                                              PxFilterObjectAttributes attributes1, PxFilterData filterData1,
                                              PxPairFlags& pairFlags, const void* constantBlock,
                                              PxU32 constantBlockSize);

// ---- geometry

struct PxGeometryType
{
    enum Enum
    {
        eSPHERE,
        ePLANE,
        eCAPSULE,
        eBOX,
        eCONVEXMESH,
        eTRIANGLEMESH,
        eHEIGHTFIELD,
        eINVALID = -1
    };
};

class PxGeometry
{
public:
    PxGeometryType::Enum getType() const { return mType; }

protected:
    explicit PxGeometry(PxGeometryType::Enum type) : mType(type) {}
    PxGeometryType::Enum mType;
};

class PxBoxGeometry : public PxGeometry
{
public:
    PxBoxGeometry() : PxGeometry(PxGeometryType::eBOX) {}
    explicit PxBoxGeometry(const PxVec3& half) : PxGeometry(PxGeometryType::eBOX), halfExtents(half) {}
    PxBoxGeometry(PxReal hx, PxReal hy, PxReal hz) : PxGeometry(PxGeometryType::eBOX), halfExtents(hx, hy, hz) {}
    bool isValid() const;
    PxVec3 halfExtents;
};

class PxSphereGeometry : public PxGeometry
{
public:
    PxSphereGeometry() : PxGeometry(PxGeometryType::eSPHERE) {}
    explicit PxSphereGeometry(PxReal r) : PxGeometry(PxGeometryType::eSPHERE), radius(r) {}
    bool isValid() const;
    PxReal radius = 0;
};

// Along the local x axis.
class PxCapsuleGeometry : public PxGeometry
{
public:
    PxCapsuleGeometry() : PxGeometry(PxGeometryType::eCAPSULE) {}
    PxCapsuleGeometry(PxReal r, PxReal halfH) : PxGeometry(PxGeometryType::eCAPSULE), radius(r), halfHeight(halfH) {}
    bool isValid() const;
    PxReal radius = 0;
    PxReal halfHeight = 0;
};

// ---- meshes: cooked once, shared by every shape that uses them; released by their owner and freed once the
// last shape is gone.

struct PxConcreteType
{
    enum Enum
    {
        eUNDEFINED,
        eTRIANGLE_MESH,
        eCONVEX_MESH,
        eHEIGHTFIELD
    };
};

class PxBase
{
public:
    virtual void release() = 0;
    virtual PxConcreteType::Enum getConcreteType() const = 0;

protected:
    virtual ~PxBase() {}
};

struct PxHeightFieldFormat
{
    enum Enum
    {
        // A signed 16-bit height and two material bytes per sample; the first byte's top bit turns the cell's
        // triangles about its other diagonal.
        eS16_TM = 1
    };
};

struct PxHeightFieldSample
{
    PxI16 height;
    PxU8 materialIndex0;
    PxU8 materialIndex1;
};

struct PxStridedData
{
    const void* data = nullptr;
    PxU32 stride = 0;
};

// Rows run along x and columns along z; sample (row, column) is at row * columns + column.
class PxHeightFieldDesc
{
public:
    PxU32 nbRows = 0;
    PxU32 nbColumns = 0;
    PxHeightFieldFormat::Enum format = PxHeightFieldFormat::eS16_TM;
    PxStridedData samples;
    PxReal convexEdgeThreshold = 0;
    // How far below the surface (a negative value) the field is solid: a shape wholly under the surface but
    // above that depth still touches it. Zero or more: only the surface.
    PxReal thickness = -1;
    PxU32 flags = 0;
    bool isValid() const;
};

class PxHeightField : public PxBase
{
public:
    virtual PxU32 getNbRows() const = 0;
    virtual PxU32 getNbColumns() const = 0;
    // The stored height of a sample, unscaled.
    virtual PxI16 getSampleHeight(PxU32 row, PxU32 column) const = 0;
    // Whether the cell from (row, column) to (row + 1, column + 1) is split along that diagonal, else along
    // the other one.
    virtual bool isCellSplitAlongMainDiagonal(PxU32 row, PxU32 column) const = 0;
    virtual PxI16 getMinHeight() const = 0;
    virtual PxI16 getMaxHeight() const = 0;
    virtual PxReal getThickness() const = 0;
};

// A height field placed with its first sample at the shape's origin: x = row x rowScale, y = height x
// heightScale, z = column x columnScale.
class PxHeightFieldGeometry : public PxGeometry
{
public:
    PxHeightFieldGeometry() : PxGeometry(PxGeometryType::eHEIGHTFIELD) {}
    PxHeightFieldGeometry(PxHeightField* field, PxU32 flags, PxReal heightScale_, PxReal rowScale_, PxReal columnScale_)
        : PxGeometry(PxGeometryType::eHEIGHTFIELD), heightField(field), heightScale(heightScale_),
          rowScale(rowScale_), columnScale(columnScale_), heightFieldFlags(flags)
    {
    }
    bool isValid() const;
    PxHeightField* heightField = nullptr;
    PxReal heightScale = 1;
    PxReal rowScale = 1;
    PxReal columnScale = 1;
    PxU32 heightFieldFlags = 0;
};

class PxTriangleMesh : public PxBase
{
public:
    virtual PxU32 getNbVertices() const = 0;
    virtual const PxVec3* getVertices() const = 0;
    virtual PxU32 getNbTriangles() const = 0;
    // Three 32-bit vertex indices a triangle, in the kit's face order.
    virtual const PxU32* getTriangles() const = 0;
    // For each kit face, the index of its triangle in the description it was cooked from.
    virtual const PxU32* getTrianglesRemap() const = 0;
};

class PxConvexMesh : public PxBase
{
public:
    virtual PxU32 getNbVertices() const = 0;
    virtual const PxVec3* getVertices() const = 0;
    virtual PxU32 getNbPolygons() const = 0;
};

// A mesh's scale along the axes of the scale rotation (identity here).
struct PxMeshScale
{
    PxMeshScale() = default;
    explicit PxMeshScale(const PxVec3& s) : scale(s) {}
    PxMeshScale(const PxVec3& s, const PxQuat& r) : scale(s), rotation(r) {}
    PxVec3 scale = PxVec3(1, 1, 1);
    PxQuat rotation;
};

class PxTriangleMeshGeometry : public PxGeometry
{
public:
    PxTriangleMeshGeometry() : PxGeometry(PxGeometryType::eTRIANGLEMESH) {}
    PxTriangleMeshGeometry(PxTriangleMesh* mesh, const PxMeshScale& s = PxMeshScale())
        : PxGeometry(PxGeometryType::eTRIANGLEMESH), scale(s), triangleMesh(mesh)
    {
    }
    bool isValid() const;
    PxMeshScale scale;
    PxTriangleMesh* triangleMesh = nullptr;
};

class PxConvexMeshGeometry : public PxGeometry
{
public:
    PxConvexMeshGeometry() : PxGeometry(PxGeometryType::eCONVEXMESH) {}
    PxConvexMeshGeometry(PxConvexMesh* mesh, const PxMeshScale& s = PxMeshScale())
        : PxGeometry(PxGeometryType::eCONVEXMESH), scale(s), convexMesh(mesh)
    {
    }
    bool isValid() const;
    PxMeshScale scale;
    PxConvexMesh* convexMesh = nullptr;
};

// One geometry of any of the shape kinds, as a shape hands it out.
class PxGeometryHolder
{
public:
    PxGeometryHolder() = default;
    explicit PxGeometryHolder(const PxGeometry& geometry) { storeAny(geometry); }
    PxGeometryType::Enum getType() const { return mType; }
    const PxGeometry& any() const;
    PxBoxGeometry& box() { return mBox; }
    PxSphereGeometry& sphere() { return mSphere; }
    PxCapsuleGeometry& capsule() { return mCapsule; }
    PxHeightFieldGeometry& heightField() { return mHeightField; }
    PxTriangleMeshGeometry& triangleMesh() { return mTriangleMesh; }
    PxConvexMeshGeometry& convexMesh() { return mConvexMesh; }
    void storeAny(const PxGeometry& geometry);

private:
    PxGeometryType::Enum mType = PxGeometryType::eINVALID;
    PxBoxGeometry mBox;
    PxSphereGeometry mSphere;
    PxCapsuleGeometry mCapsule;
    PxHeightFieldGeometry mHeightField;
    PxTriangleMeshGeometry mTriangleMesh;
    PxConvexMeshGeometry mConvexMesh;
};

// The kit's materials: friction and restitution with the modes that combine two materials at a contact.
struct PxCombineMode
{
    enum Enum
    {
        eAVERAGE = 0,
        eMIN = 1,
        eMULTIPLY = 2,
        eMAX = 3
    };
};

class PxMaterial
{
public:
    virtual ~PxMaterial() {}
    virtual void release() = 0;
    virtual void setStaticFriction(PxReal value) = 0;
    virtual PxReal getStaticFriction() const = 0;
    virtual void setDynamicFriction(PxReal value) = 0;
    virtual PxReal getDynamicFriction() const = 0;
    virtual void setRestitution(PxReal value) = 0;
    virtual PxReal getRestitution() const = 0;
    virtual void setFrictionCombineMode(PxCombineMode::Enum mode) = 0;
    virtual PxCombineMode::Enum getFrictionCombineMode() const = 0;
    virtual void setRestitutionCombineMode(PxCombineMode::Enum mode) = 0;
    virtual PxCombineMode::Enum getRestitutionCombineMode() const = 0;
    void* userData = nullptr;
};

// ---- shapes and actors

class PxShape
{
public:
    virtual ~PxShape() {}
    virtual PxGeometryType::Enum getGeometryType() const = 0;
    // Replaces the geometry in place (same kind or not); false when the geometry is not valid.
    virtual bool setGeometry(const PxGeometry& geometry) = 0;
    virtual bool getBoxGeometry(PxBoxGeometry& geometry) const = 0;
    virtual bool getSphereGeometry(PxSphereGeometry& geometry) const = 0;
    virtual bool getCapsuleGeometry(PxCapsuleGeometry& geometry) const = 0;
    virtual bool getHeightFieldGeometry(PxHeightFieldGeometry& geometry) const = 0;
    virtual bool getTriangleMeshGeometry(PxTriangleMeshGeometry& geometry) const = 0;
    virtual bool getConvexMeshGeometry(PxConvexMeshGeometry& geometry) const = 0;
    virtual PxGeometryHolder getGeometry() const = 0;
    virtual void setLocalPose(const PxTransform& pose) = 0;
    virtual PxTransform getLocalPose() const = 0;
    virtual void setSimulationFilterData(const PxFilterData& data) = 0;
    virtual PxFilterData getSimulationFilterData() const = 0;
    virtual void setQueryFilterData(const PxFilterData& data) = 0;
    virtual PxFilterData getQueryFilterData() const = 0;
    virtual void setFlags(PxShapeFlags flags) = 0;
    virtual void setFlag(PxShapeFlag::Enum flag, bool value) = 0;
    virtual PxShapeFlags getFlags() const = 0;
    virtual void setContactOffset(PxReal offset) = 0;
    virtual PxReal getContactOffset() const = 0;
    virtual void setRestOffset(PxReal offset) = 0;
    virtual PxReal getRestOffset() const = 0;
    virtual void setMaterials(PxMaterial* const* materials, PxU16 count) = 0;
    virtual PxU16 getMaterials(PxMaterial** buffer, PxU32 size) const = 0;
    virtual PxRigidActor* getActor() const = 0;
    void* userData = nullptr;
};

struct PxActorType
{
    enum Enum
    {
        eRIGID_STATIC,
        eRIGID_DYNAMIC,
        eCLOTH
    };
};

struct PxActorTypeFlag
{
    enum Enum
    {
        eRIGID_STATIC = 1,
        eRIGID_DYNAMIC = 2,
        eCLOTH = 4
    };
};
typedef PxFlags<PxActorTypeFlag::Enum, PxU16> PxActorTypeFlags;

class PxActor
{
public:
    virtual ~PxActor() {}
    virtual PxActorType::Enum getType() const = 0;
    // Removes the actor from its scene and frees it with its exclusive shapes.
    virtual void release() = 0;
    virtual PxScene* getScene() const = 0;
    void* userData = nullptr;
};

class PxRigidActor : public PxActor
{
public:
    virtual PxTransform getGlobalPose() const = 0;
    virtual void setGlobalPose(const PxTransform& pose, bool autowake = true) = 0;
    // An exclusive shape with its flags; null when the geometry is not valid.
    virtual PxShape* createShape(const PxGeometry& geometry, const PxMaterial& material,
                                 PxShapeFlags flags = PxShapeFlags(PxShapeFlag::eSIMULATION_SHAPE) |
                                                      PxShapeFlag::eSCENE_QUERY_SHAPE | PxShapeFlag::eVISUALIZATION) = 0;
    // A detached shape of this actor goes back on it.
    virtual void attachShape(PxShape& shape) = 0;
    // The shape stays alive, off every actor, until attached again or released with releaseShape.
    virtual void detachShape(PxShape& shape, bool wakeOnLostTouch = true) = 0;
    virtual PxU32 getNbShapes() const = 0;
    virtual PxU32 getShapes(PxShape** buffer, PxU32 size, PxU32 start = 0) const = 0;
};

class PxRigidStatic : public PxRigidActor
{
};

struct PxRigidBodyFlag
{
    enum Enum
    {
        eKINEMATIC = 1,
        eENABLE_CCD = 4,
        eENABLE_SPECULATIVE_CCD = 32
    };
};
typedef PxFlags<PxRigidBodyFlag::Enum, PxU8> PxRigidBodyFlags;

struct PxActorFlag
{
    enum Enum
    {
        eDISABLE_GRAVITY = 2
    };
};

struct PxForceMode
{
    enum Enum
    {
        eFORCE = 0,
        eIMPULSE = 1,
        eVELOCITY_CHANGE = 2,
        eACCELERATION = 3
    };
};

class PxRigidDynamic : public PxRigidActor
{
public:
    virtual void setLinearVelocity(const PxVec3& velocity, bool autowake = true) = 0;
    virtual PxVec3 getLinearVelocity() const = 0;
    virtual void setAngularVelocity(const PxVec3& velocity, bool autowake = true) = 0;
    virtual PxVec3 getAngularVelocity() const = 0;
    virtual void setMass(PxReal mass) = 0;
    virtual PxReal getMass() const = 0;
    virtual void setMassSpaceInertiaTensor(const PxVec3& inertia) = 0;
    virtual PxVec3 getMassSpaceInertiaTensor() const = 0;
    virtual void setLinearDamping(PxReal damping) = 0;
    virtual void setAngularDamping(PxReal damping) = 0;
    virtual void setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value) = 0;
    virtual PxRigidBodyFlags getRigidBodyFlags() const = 0;
    // Where a kinematic body is moved to over the next step; false when it has no target.
    virtual void setKinematicTarget(const PxTransform& target) = 0;
    virtual bool getKinematicTarget(PxTransform& target) const = 0;
    // The centre of mass and the principal axes, in the actor's frame.
    virtual void setCMassLocalPose(const PxTransform& pose) = 0;
    virtual PxTransform getCMassLocalPose() const = 0;
    virtual void setActorFlag(PxActorFlag::Enum flag, bool value) = 0;
    virtual bool getActorFlag(PxActorFlag::Enum flag) const = 0;
    // Forces and accelerations act over the next step; impulses and velocity changes at once.
    virtual void addForce(const PxVec3& force, PxForceMode::Enum mode = PxForceMode::eFORCE, bool autowake = true) = 0;
    virtual void addTorque(const PxVec3& torque, PxForceMode::Enum mode = PxForceMode::eFORCE,
                           bool autowake = true) = 0;
    // Kinetic energy per unit mass below which the body may fall asleep.
    virtual void setSleepThreshold(PxReal threshold) = 0;
    virtual PxReal getSleepThreshold() const = 0;
    virtual void setMaxAngularVelocity(PxReal speed) = 0;
    virtual PxReal getMaxAngularVelocity() const = 0;
    virtual void setMaxDepenetrationVelocity(PxReal speed) = 0;
    virtual PxReal getMaxDepenetrationVelocity() const = 0;
    virtual void setSolverIterationCounts(PxU32 positionIterations, PxU32 velocityIterations = 1) = 0;
    virtual void getSolverIterationCounts(PxU32& positionIterations, PxU32& velocityIterations) const = 0;
    virtual void wakeUp() = 0;
    virtual void putToSleep() = 0;
    virtual bool isSleeping() const = 0;
};

// ---- simulation events

struct PxContactPairPoint
{
    PxVec3 position;
    PxReal separation = 0;
    // From the second shape towards the first.
    PxVec3 normal;
    PxU32 internalFaceIndex0 = 0;
    PxU32 internalFaceIndex1 = 0;
    PxVec3 impulse;
};

struct PxContactPairFlag
{
    enum Enum
    {
        eREMOVED_SHAPE_0 = 1,
        eREMOVED_SHAPE_1 = 2,
        // The points carry the impulses the solver applied.
        eINTERNAL_HAS_IMPULSES = 16
    };
};
typedef PxFlags<PxContactPairFlag::Enum, PxU16> PxContactPairFlags;

struct PxContactPair
{
    PxShape* shapes[2] = {nullptr, nullptr};
    const PxContactPairPoint* points = nullptr;
    PxU32 contactCount = 0;
    PxContactPairFlags flags;
    // Which of touch found, persists or lost this report is.
    PxPairFlags events;
    PxU32 extractContacts(PxContactPairPoint* buffer, PxU32 size) const;
};

struct PxContactPairHeaderFlag
{
    enum Enum
    {
        eREMOVED_ACTOR_0 = 1,
        eREMOVED_ACTOR_1 = 2
    };
};
typedef PxFlags<PxContactPairHeaderFlag::Enum, PxU16> PxContactPairHeaderFlags;

struct PxContactPairHeader
{
    // A removed actor's pointer may be named, never followed.
    PxRigidActor* actors[2] = {nullptr, nullptr};
    PxContactPairHeaderFlags flags;
};

struct PxTriggerPairFlag
{
    enum Enum
    {
        eREMOVED_SHAPE_TRIGGER = 1,
        eREMOVED_SHAPE_OTHER = 2
    };
};
typedef PxFlags<PxTriggerPairFlag::Enum, PxU8> PxTriggerPairFlags;

struct PxTriggerPair
{
    PxShape* triggerShape = nullptr;
    PxRigidActor* triggerActor = nullptr;
    PxShape* otherShape = nullptr;
    PxRigidActor* otherActor = nullptr;
    // eNOTIFY_TOUCH_FOUND or eNOTIFY_TOUCH_LOST.
    PxPairFlag::Enum status = PxPairFlag::eNOTIFY_TOUCH_FOUND;
    PxTriggerPairFlags flags;
};

class PxConstraint;
// The kit's joints (PhysX/PxJoint.h): a break report names the joint, whose user data names the engine's.
class PxJoint;

struct PxConstraintInfo
{
    PxConstraint* constraint = nullptr;
    // The joint that owns the constraint.
    void* externalReference = nullptr;
    PxU32 type = 0;
};

class PxSimulationEventCallback
{
public:
    virtual ~PxSimulationEventCallback() {}
    virtual void onConstraintBreak(PxConstraintInfo* constraints, PxU32 count) = 0;
    virtual void onWake(PxActor** actors, PxU32 count) = 0;
    virtual void onSleep(PxActor** actors, PxU32 count) = 0;
    virtual void onContact(const PxContactPairHeader& header, const PxContactPair* pairs, PxU32 count) = 0;
    virtual void onTrigger(PxTriggerPair* pairs, PxU32 count) = 0;
    virtual void onAdvance(const PxRigidActor* const* bodies, const PxTransform* poses, PxU32 count) = 0;
};

// ---- scene queries

struct PxHitFlag
{
    enum Enum
    {
        ePOSITION = 1,
        eNORMAL = 2,
        eDISTANCE = 4,
        // The barycentric coordinates of triangle hits.
        eUV = 8,
        eMESH_ANY = 16,
        eMESH_BOTH_SIDES = 128,
        // A sweep that starts in the geometry reports how deep (a negative distance) and which way out.
        eMTD = 512,
        eDEFAULT = ePOSITION | eNORMAL | eDISTANCE
    };
};
typedef PxFlags<PxHitFlag::Enum, PxU16> PxHitFlags;

struct PxQueryHit
{
    PxRigidActor* actor = nullptr;
    PxShape* shape = nullptr;
    PxU32 faceIndex = 0xFFFFFFFFu;
};

struct PxLocationHit : PxQueryHit
{
    PxHitFlags flags;
    PxVec3 position;
    PxVec3 normal;
    PxReal distance = 0;
};

struct PxRaycastHit : PxLocationHit
{
    // Barycentric coordinates within a hit triangle; 0 for primitives.
    PxReal u = 0;
    PxReal v = 0;
};

struct PxOverlapHit : PxQueryHit
{
};

struct PxSweepHit : PxLocationHit
{
};

struct PxQueryHitType
{
    enum Enum
    {
        eNONE = 0,
        eTOUCH = 1,
        eBLOCK = 2
    };
};

struct PxQueryFlag
{
    enum Enum
    {
        eSTATIC = 1,
        eDYNAMIC = 2,
        ePREFILTER = 4,
        ePOSTFILTER = 8,
        eANY_HIT = 16,
        eNO_BLOCK = 32
    };
};
typedef PxFlags<PxQueryFlag::Enum, PxU16> PxQueryFlags;

struct PxQueryFilterData
{
    PxQueryFilterData() = default;
    PxQueryFilterData(const PxFilterData& d, PxQueryFlags f) : data(d), flags(f) {}
    // A shape passes when all four words are zero or any word shares a bit with the shape's query data.
    PxFilterData data;
    PxQueryFlags flags = PxQueryFlags(PxQueryFlag::eSTATIC) | PxQueryFlag::eDYNAMIC;
};

class PxQueryFilterCallback
{
public:
    virtual ~PxQueryFilterCallback() {}
    virtual PxQueryHitType::Enum preFilter(const PxFilterData& filterData, const PxShape* shape,
                                           const PxRigidActor* actor, PxHitFlags& queryFlags) = 0;
    virtual PxQueryHitType::Enum postFilter(const PxFilterData& filterData, const PxQueryHit& hit) = 0;
};

// The nearest blocking hit and the touching hits nearer than it; touches beyond the buffer go to
// processTouches in full buffers.
template <class HitType> struct PxHitCallback
{
    PxHitCallback(HitType* touchBuffer, PxU32 touchCount) : touches(touchBuffer), maxNbTouches(touchCount) {}
    virtual ~PxHitCallback() {}
    // Answers whether the query goes on delivering touches.
    virtual bool processTouches(const HitType* buffer, PxU32 count)
    {
        (void)buffer;
        (void)count;
        return false;
    }
    bool hasAnyHits() const { return hasBlock || nbTouches > 0; }

    HitType block;
    bool hasBlock = false;
    HitType* touches;
    PxU32 maxNbTouches;
    PxU32 nbTouches = 0;
};

template <class HitType, PxU32 N = 0> struct PxHitBuffer : PxHitCallback<HitType>
{
    PxHitBuffer(HitType* touchBuffer = nullptr, PxU32 touchCount = 0) : PxHitCallback<HitType>(touchBuffer, touchCount)
    {
    }
};

typedef PxHitCallback<PxRaycastHit> PxRaycastCallback;
typedef PxHitCallback<PxSweepHit> PxSweepCallback;
typedef PxHitCallback<PxOverlapHit> PxOverlapCallback;
typedef PxHitBuffer<PxRaycastHit> PxRaycastBuffer;
typedef PxHitBuffer<PxSweepHit> PxSweepBuffer;

// A buffer with room for N touching overlaps of its own.
template <PxU32 N> struct PxOverlapBufferN : PxHitBuffer<PxOverlapHit>
{
    PxOverlapBufferN() : PxHitBuffer<PxOverlapHit>(storage, N) {}
    PxOverlapHit storage[N];
};

// ---- scene

struct PxSceneFlag
{
    enum Enum
    {
        eENABLE_ADAPTIVE_FORCE = 1,
        eENABLE_CCD = 2,
        eENABLE_PCM = 4,
        eENABLE_ENHANCED_DETERMINISM = 8,
        eENABLE_KINEMATIC_STATIC_PAIRS = 32,
        eENABLE_KINEMATIC_PAIRS = 64
    };
};
typedef PxFlags<PxSceneFlag::Enum, PxU32> PxSceneFlags;

struct PxFrictionType
{
    enum Enum
    {
        ePATCH,
        eONE_DIRECTIONAL,
        eTWO_DIRECTIONAL
    };
};

struct PxBroadPhaseRegion
{
    PxBounds3 bounds;
    void* userData = nullptr;
};

// Bullet's dynamic tree serves both kinds; the multi-box kind keeps its regions as handles.
struct PxBroadPhaseType
{
    enum Enum
    {
        eSAP,
        eMBP
    };
};

// Mass properties from the shapes, and forces away from the centre of mass.
struct PxRigidBodyExt
{
    // Mass spread over the solid shapes by their volumes; the centre is computed unless one is given.
    // False when no shape has a volume.
    static bool setMassAndUpdateInertia(PxRigidDynamic& body, PxReal mass, const PxVec3* massLocalPose = nullptr,
                                        bool includeNonSimShapes = false);
    static void addForceAtPos(PxRigidDynamic& body, const PxVec3& force, const PxVec3& pos,
                              PxForceMode::Enum mode = PxForceMode::eFORCE, bool wakeup = true);
    static void addLocalForceAtLocalPos(PxRigidDynamic& body, const PxVec3& force, const PxVec3& pos,
                                        PxForceMode::Enum mode = PxForceMode::eFORCE, bool wakeup = true);
};

struct PxBroadPhaseExt
{
    // Splits the bounds into nbSubdiv x nbSubdiv regions across the two axes other than upAxis; answers the
    // count written (nbSubdiv squared), 0 for no subdivisions or an up axis outside 0 to 2.
    static PxU32 createRegionsFromWorldBounds(PxBounds3* regions, const PxBounds3& globalBounds, PxU32 nbSubdiv,
                                              PxU32 upAxis = 1);
};

struct PxSimulationStatistics
{
    PxU32 nbActiveConstraints = 0;
    PxU32 nbActiveDynamicBodies = 0;
    PxU32 nbActiveKinematicBodies = 0;
    PxU32 nbStaticBodies = 0;
    // Kinematic bodies included.
    PxU32 nbDynamicBodies = 0;
};

// What a scene sends a visual debugger; this build has none to send to, so only the flags are kept.
struct PxPvdSceneFlag
{
    enum Enum
    {
        eTRANSMIT_CONTACTS = 1,
        eTRANSMIT_SCENEQUERIES = 2,
        eTRANSMIT_CONSTRAINTS = 4
    };
};
typedef PxFlags<PxPvdSceneFlag::Enum, PxU8> PxPvdSceneFlags;

class PxPvdSceneClient
{
public:
    virtual ~PxPvdSceneClient() {}
    virtual void setScenePvdFlag(PxPvdSceneFlag::Enum flag, bool value) = 0;
    virtual PxPvdSceneFlags getScenePvdFlags() const = 0;
};

class PxSceneDesc
{
public:
    explicit PxSceneDesc(const PxTolerancesScale& scale) : bounceThresholdVelocity(0.2f * scale.speed) {}
    bool isValid() const { return filterShader != nullptr && bounceThresholdVelocity > 0; }

    PxVec3 gravity;
    PxSimulationEventCallback* simulationEventCallback = nullptr;
    PxSimulationFilterShader filterShader = nullptr;
    const void* filterShaderData = nullptr;
    PxU32 filterShaderDataSize = 0;
    PxCpuDispatcher* cpuDispatcher = nullptr;
    PxSceneFlags flags;
    PxFrictionType::Enum frictionType = PxFrictionType::ePATCH;
    PxBroadPhaseType::Enum broadPhaseType = PxBroadPhaseType::eSAP;
    // Relative normal speeds below it do not bounce.
    PxReal bounceThresholdVelocity;
    // Iterations of the sequential-impulse solver while the scene has no dynamic body; with bodies Bullet's one
    // count for the world is the largest of their position counts.
    PxU32 solverIterationCount = 10;
    void* userData = nullptr;
};

class PxScene
{
public:
    virtual ~PxScene() {}
    virtual void release() = 0;
    virtual void addActor(PxActor& actor) = 0;
    virtual void removeActor(PxActor& actor, bool wakeOnLostTouch = true) = 0;
    virtual PxU32 getNbActors(PxActorTypeFlags types) const = 0;
    // Dynamic actors first, then static ones, each in the order they were added.
    virtual PxU32 getActors(PxActorTypeFlags types, PxActor** buffer, PxU32 size, PxU32 start = 0) const = 0;
    virtual void setSimulationEventCallback(PxSimulationEventCallback* callback) = 0;
    virtual PxSimulationEventCallback* getSimulationEventCallback() const = 0;
    virtual void setGravity(const PxVec3& gravity) = 0;
    virtual PxVec3 getGravity() const = 0;
    virtual void setBounceThresholdVelocity(PxReal velocity) = 0;
    virtual PxReal getBounceThresholdVelocity() const = 0;
    virtual void setFrictionType(PxFrictionType::Enum type) = 0;
    virtual PxFrictionType::Enum getFrictionType() const = 0;
    virtual void setSolverIterationCount(PxU32 count) = 0;
    virtual PxSceneFlags getFlags() const = 0;
    // Regions are kept as handles; the dynamic-tree broad phase needs none.
    virtual PxU32 addBroadPhaseRegion(const PxBroadPhaseRegion& region, bool populateRegion = false) = 0;
    virtual PxU32 getNbBroadPhaseRegions() const = 0;
    virtual PxBroadPhaseType::Enum getBroadPhaseType() const = 0;
    virtual void getSimulationStatistics(PxSimulationStatistics& stats) const = 0;
    virtual PxPvdSceneClient* getScenePvdClient() = 0;
    virtual PxTaskManager* getTaskManager() const = 0;

    // Starts a step of elapsedTime seconds as a kit task; the completion task is released when it is done.
    virtual bool simulate(PxReal elapsedTime, PxBaseTask* completionTask = nullptr, void* scratchMemBlock = nullptr,
                          PxU32 scratchMemBlockSize = 0, bool controlSimulation = true) = 0;
    virtual bool checkResults(bool block = false) = 0;
    // Ends the step and delivers its events on the calling thread.
    virtual bool fetchResults(bool block = false, PxU32* errorState = nullptr) = 0;

    // Queries may run on any thread, never while the scene steps.
    virtual bool raycast(const PxVec3& origin, const PxVec3& unitDir, PxReal distance, PxRaycastCallback& hitCall,
                         PxHitFlags hitFlags = PxHitFlags(PxHitFlag::eDEFAULT),
                         const PxQueryFilterData& filterData = PxQueryFilterData(),
                         PxQueryFilterCallback* filterCall = nullptr) const = 0;
    virtual bool sweep(const PxGeometry& geometry, const PxTransform& pose, const PxVec3& unitDir, PxReal distance,
                       PxSweepCallback& hitCall, PxHitFlags hitFlags = PxHitFlags(PxHitFlag::eDEFAULT),
                       const PxQueryFilterData& filterData = PxQueryFilterData(),
                       PxQueryFilterCallback* filterCall = nullptr, const void* cache = nullptr,
                       PxReal inflation = 0) const = 0;
    // Every shape that the box, sphere or capsule at the pose overlaps or touches.
    virtual bool overlap(const PxGeometry& geometry, const PxTransform& pose, PxOverlapCallback& hitCall,
                         const PxQueryFilterData& filterData = PxQueryFilterData(),
                         PxQueryFilterCallback* filterCall = nullptr) const = 0;
    void* userData = nullptr;
};

// Questions about one geometry at one pose, without a scene.
struct PxGeometryQuery
{
    // At most one hit (maxHits 0 gives none). A ray that starts inside the geometry or on its surface hits at
    // distance 0, at its origin, with the normal against the ray.
    static PxU32 raycast(const PxVec3& origin, const PxVec3& unitDir, const PxGeometry& geometry,
                         const PxTransform& pose, PxReal maxDist, PxHitFlags hitFlags, PxU32 maxHits,
                         PxRaycastHit* rayHits);
    // A box, sphere or capsule (geom0) moved from pose0 along the direction over the distance against the
    // other geometry; true with the first hit. One that starts in the other geometry hits at distance 0 with
    // the normal against the direction, or with eMTD at minus its depth with the normal out of the geometry.
    static bool sweep(const PxVec3& unitDir, PxReal maxDist, const PxGeometry& geom0, const PxTransform& pose0,
                      const PxGeometry& geom1, const PxTransform& pose1, PxSweepHit& sweepHit,
                      PxHitFlags hitFlags = PxHitFlags(PxHitFlag::eDEFAULT), PxReal inflation = 0.0f);
    // The axis-aligned box of the geometry at the pose, grown about its centre by the inflation factor.
    static PxBounds3 getWorldBounds(const PxGeometry& geometry, const PxTransform& pose, PxReal inflation = 1.01f);
};

class PxPhysics
{
public:
    virtual ~PxPhysics() {}
    virtual void release() = 0;
    virtual PxFoundation& getFoundation() = 0;
    virtual const PxTolerancesScale& getTolerancesScale() const = 0;
    virtual PxScene* createScene(const PxSceneDesc& desc) = 0;
    virtual PxRigidStatic* createRigidStatic(const PxTransform& pose) = 0;
    virtual PxRigidDynamic* createRigidDynamic(const PxTransform& pose) = 0;
    virtual PxMaterial* createMaterial(PxReal staticFriction, PxReal dynamicFriction, PxReal restitution) = 0;
    // Copies the samples; null when the description is not valid.
    virtual PxHeightField* createHeightField(const PxHeightFieldDesc& desc) = 0;
    virtual PxU32 getNbMaterials() const = 0;
    // In creation order.
    virtual PxU32 getMaterials(PxMaterial** buffer, PxU32 size, PxU32 start = 0) const = 0;
    // Which height-field collision the scenes use; set by the two register functions below.
    virtual bool usesUnifiedHeightFields() const = 0;
    virtual void setUnifiedHeightFields(bool unified) = 0;
    // Meshes from cooked bytes; null for bytes this layer did not write or that do not hold together.
    virtual PxTriangleMesh* createTriangleMesh(PxInputData& stream) = 0;
    virtual PxConvexMesh* createConvexMesh(PxInputData& stream) = 0;
    virtual PxU32 getNbTriangleMeshes() const = 0;
    virtual PxU32 getNbConvexMeshes() const = 0;
    // What cooking hands the meshes it creates to.
    virtual PxPhysicsInsertionCallback& getPhysicsInsertionCallback() = 0;
};

inline void PxRegisterHeightFields(PxPhysics& physics) { physics.setUnifiedHeightFields(false); }
inline void PxRegisterUnifiedHeightFields(PxPhysics& physics) { physics.setUnifiedHeightFields(true); }

PxPhysics* PxCreatePhysics(PxU32 version, PxFoundation& foundation, const PxTolerancesScale& scale);

} // namespace physx
