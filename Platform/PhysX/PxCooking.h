#pragma once
// The kit's cooking: triangle and convex meshes made from vertex and index arrays, either as kit objects at
// once or as bytes that the physics object reads back later (PxPhysics::createTriangleMesh and
// createConvexMesh). Cooked bytes are this layer's own format; the reader checks every count and index before
// it builds anything.

#include "PhysX/PxPhysics.h"
#include "PhysX/PxStreams.h"

namespace physx
{
struct PxBoundedData
{
    const void* data = nullptr;
    PxU32 stride = 0;
    PxU32 count = 0;
};

struct PxMeshFlag
{
    enum Enum
    {
        eFLIPNORMALS = 2,
        e16_BIT_INDICES = 4
    };
};
typedef PxFlags<PxMeshFlag::Enum, PxU16> PxMeshFlags;

struct PxTriangleMeshDesc
{
    PxBoundedData points;
    PxBoundedData triangles;
    PxMeshFlags flags;
    bool isValid() const;
};

struct PxConvexFlag
{
    enum Enum
    {
        eCOMPUTE_CONVEX = 2
    };
};
typedef PxFlags<PxConvexFlag::Enum, PxU16> PxConvexFlags;

struct PxConvexMeshDesc
{
    PxBoundedData points;
    PxConvexFlags flags;
    PxU16 vertexLimit = 255;
    PxU16 quantizedCount = 255;
};

struct PxConvexMeshCookingResult
{
    enum Enum
    {
        eSUCCESS = 0,
        eZERO_AREA_TEST_FAILED = 1,
        ePOLYGONS_LIMIT_REACHED = 2,
        eFAILURE = 3
    };
};

struct PxMeshCookingHint
{
    enum Enum
    {
        eSIM_PERFORMANCE = 0,
        eCOOKING_PERFORMANCE = 1
    };
};

struct PxMeshPreprocessingFlag
{
    enum Enum
    {
        eWELD_VERTICES = 1,
        eDISABLE_CLEAN_MESH = 2,
        eDISABLE_ACTIVE_EDGES_PRECOMPUTE = 4,
        eFORCE_32BIT_INDICES = 8
    };
};
typedef PxFlags<PxMeshPreprocessingFlag::Enum, PxU32> PxMeshPreprocessingFlags;

// The values the engine sets travel unchanged; the others keep the kit's defaults and change nothing here.
struct PxCookingParams
{
    explicit PxCookingParams(const PxTolerancesScale& scale) : scale(scale) {}
    // Which platform's layout cooked bytes take; this layer writes one layout for every selector.
    PxU32 targetPlatform = 1;
    PxReal areaTestEpsilon = 0.06f * 0.06f;
    PxReal planeTolerance = 0.0007f;
    PxU32 convexMeshCookingType = 1;
    bool suppressTriangleMeshRemapTable = false;
    bool buildTriangleAdjacencies = false;
    bool buildGPUData = false;
    PxTolerancesScale scale;
    PxMeshPreprocessingFlags meshPreprocessParams;
    PxMeshCookingHint::Enum meshCookingHint = PxMeshCookingHint::eSIM_PERFORMANCE;
    PxReal meshWeldTolerance = 0.0f;
    PxU32 meshSizePerformanceTradeOff = 0;
    PxU32 gaussMapLimit = 32;
};

// Where created meshes are registered with the physics object.
class PxPhysicsInsertionCallback
{
public:
    virtual PxBase* buildObjectFromData(PxConcreteType::Enum type, void* data) = 0;

protected:
    virtual ~PxPhysicsInsertionCallback() {}
};

class PxCooking
{
public:
    virtual void release() = 0;
    virtual void setParams(const PxCookingParams& params) = 0;
    virtual const PxCookingParams& getParams() const = 0;
    virtual bool cookTriangleMesh(const PxTriangleMeshDesc& desc, PxOutputStream& stream) const = 0;
    virtual PxTriangleMesh* createTriangleMesh(const PxTriangleMeshDesc& desc,
                                               PxPhysicsInsertionCallback& insertion) const = 0;
    virtual bool cookConvexMesh(const PxConvexMeshDesc& desc, PxOutputStream& stream,
                                PxConvexMeshCookingResult::Enum* result = nullptr) const = 0;
    virtual PxConvexMesh* createConvexMesh(const PxConvexMeshDesc& desc, PxPhysicsInsertionCallback& insertion,
                                           PxConvexMeshCookingResult::Enum* result = nullptr) const = 0;

protected:
    virtual ~PxCooking() {}
};

PxCooking* PxCreateCooking(PxU32 version, PxFoundation& foundation, const PxCookingParams& params);

} // namespace physx
