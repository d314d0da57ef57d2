#pragma once
// The kit's batched scene queries: raycasts queued against one scene and answered together by execute into
// result and hit buffers that the caller owns and reuses. A pre-filter shader of the caller's sees the
// query's and each candidate shape's query filter data and alone decides which shapes count (no word test).

#include "PhysX/PxPhysics.h"

namespace physx
{
struct PxBatchQueryStatus
{
    enum Enum
    {
        ePENDING = 0,
        eSUCCESS = 1,
        eOVERFLOW = 2
    };
};

struct PxRaycastQueryResult
{
    PxRaycastHit block;
    PxRaycastHit* touches = nullptr;
    PxU32 nbTouches = 0;
    void* userData = nullptr;
    PxU8 queryStatus = PxBatchQueryStatus::ePENDING;
    bool hasBlock = false;
};

typedef PxQueryHitType::Enum (*PxBatchQueryPreFilterShader)(PxFilterData queryFilterData,
                                                            PxFilterData objectFilterData, const void* constantBlock,
                                                            PxU32 constantBlockSize, PxHitFlags& hitFlags);
typedef PxQueryHitType::Enum (*PxBatchQueryPostFilterShader)(PxFilterData queryFilterData,
                                                             PxFilterData objectFilterData,
                                                             const void* constantBlock, PxU32 constantBlockSize,
                                                             const PxQueryHit& hit);

struct PxBatchQueryMemory
{
    PxBatchQueryMemory(PxU32 raycastResults, PxU32 sweepResults, PxU32 overlapResults)
        : raycastResultBufferSize(raycastResults), sweepResultBufferSize(sweepResults),
          overlapResultBufferSize(overlapResults)
    {
    }
    PxRaycastQueryResult* userRaycastResultBuffer = nullptr;
    PxRaycastHit* userRaycastTouchBuffer = nullptr;
    PxU32 raycastTouchBufferSize = 0;
    PxU32 raycastResultBufferSize;
    PxU32 sweepResultBufferSize;
    PxU32 overlapResultBufferSize;
};

class PxBatchQueryDesc
{
public:
    PxBatchQueryDesc(PxU32 maxRaycasts, PxU32 maxSweeps, PxU32 maxOverlaps)
        : queryMemory(maxRaycasts, maxSweeps, maxOverlaps)
    {
    }
    // Sweeps and overlaps are not batched by this layer.
    bool isValid() const
    {
        return queryMemory.sweepResultBufferSize == 0 && queryMemory.overlapResultBufferSize == 0 &&
               (queryMemory.raycastResultBufferSize == 0 || queryMemory.userRaycastResultBuffer != nullptr);
    }

    void* filterShaderData = nullptr;
    PxU32 filterShaderDataSize = 0;
    PxBatchQueryPreFilterShader preFilterShader = nullptr;
    PxBatchQueryPostFilterShader postFilterShader = nullptr;
    PxBatchQueryMemory queryMemory;
};

class PxBatchQuery
{
public:
    virtual ~PxBatchQuery() {}
    // Answers every queued query, in the order queued, then empties the queue.
    virtual void execute() = 0;
    virtual PxBatchQueryPreFilterShader getPreFilterShader() const = 0;
    virtual PxBatchQueryPostFilterShader getPostFilterShader() const = 0;
    virtual const void* getFilterShaderData() const = 0;
    virtual PxU32 getFilterShaderDataSize() const = 0;
    virtual void setUserMemory(const PxBatchQueryMemory& memory) = 0;
    virtual const PxBatchQueryMemory& getUserMemory() = 0;
    virtual void release() = 0;
    // Queues a ray; a ray beyond the result buffer is dropped with an error. maxTouchHits 0 asks for the
    // nearest blocking hit only.
    virtual void raycast(const PxVec3& origin, const PxVec3& unitDir, PxReal distance, PxU16 maxTouchHits,
                         PxHitFlags hitFlags, const PxQueryFilterData& filterData, void* userData = nullptr) = 0;
};

// A batch over the scene; null (and an error) for a description that is not valid.
PxBatchQuery* PxCreateBatchQuery(PxScene& scene, const PxBatchQueryDesc& desc);

} // namespace physx
