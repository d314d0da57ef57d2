// Batched raycasts over the scene's own query: each queued ray is answered with a filter callback that hands
// the caller's pre-filter shader the ray's filter data, so the scene's word test is left out.

#include "PhysX/PxBatchQuery.h"

#include "PhysX/PxScene.h"

#include <cmath>

namespace physx
{
namespace kit
{
namespace
{
// One NaN or infinite component is enough to fail the whole vector.
bool Finite(const PxVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Holds its arguments by value, so nothing passed to raycast() has to live until execute(), except
// what `userData` points to.
struct QueuedRay
{
    PxVec3 origin, direction;
    PxReal distance = 0;
    PxU16 maxTouches = 0;
    PxHitFlags hitFlags;
    PxQueryFilterData filter;
    void* userData = nullptr;
};

class ShaderFilter final : public PxQueryFilterCallback
{
public:
    ShaderFilter(const PxBatchQueryDesc& desc, const PxFilterData& query) : m_Desc(desc), m_Query(query) {}
    PxQueryHitType::Enum preFilter(const PxFilterData&, const PxShape* shape, const PxRigidActor*,
                                   PxHitFlags& flags) override
    {
        // The pre-filter flag is set on each ray, so this is reached without a shader too;
        // blocking then makes the query behave as an unfiltered one.
        if (m_Desc.preFilterShader == nullptr)
            return PxQueryHitType::eBLOCK;
        return m_Desc.preFilterShader(m_Query, shape->getQueryFilterData(), m_Desc.filterShaderData,
                                      m_Desc.filterShaderDataSize, flags);
    }
    PxQueryHitType::Enum postFilter(const PxFilterData&, const PxQueryHit& hit) override
    {
        // Without a shape there is no filter data to hand the shader, so the hit stands as a
        // block.
        if (m_Desc.postFilterShader == nullptr || hit.shape == nullptr)
            return PxQueryHitType::eBLOCK;
        return m_Desc.postFilterShader(m_Query, hit.shape->getQueryFilterData(), m_Desc.filterShaderData,
                                       m_Desc.filterShaderDataSize, hit);
    }

private:
    // A reference is enough because the filter lives for one ray inside execute(), while the batch
    // query owns the description.
    const PxBatchQueryDesc& m_Desc;
    PxFilterData m_Query;
};

// Touches beyond the ray's share of the touch buffer are dropped.
struct TouchCollector final : PxRaycastCallback
{
    TouchCollector(PxRaycastHit* buffer, PxU32 count) : PxRaycastCallback(buffer, count) {}
};

// Queues rays in raycast() and answers them in execute(), into buffers the caller owns. A ray's
// position in the queue is its index in the result buffer, so both raycast() and setUserMemory()
// keep the queue no longer than that buffer.
class BatchQuery final : public PxBatchQuery
{
public:
    BatchQuery(PxScene& scene, const PxBatchQueryDesc& desc) : m_Scene(scene), m_Desc(desc) {}

    void execute() override
    {
        PxBatchQueryMemory& memory = m_Desc.queryMemory;
        PxU32 touchesUsed = 0;
        for (int i = 0; i < m_Rays.size(); ++i)
        {
            const QueuedRay& ray = m_Rays[i];
            PxRaycastQueryResult& result = memory.userRaycastResultBuffer[i];
            // Clears what an earlier batch left in a reused buffer; `userData` has to be set after
            // this.
            result = PxRaycastQueryResult();
            result.userData = ray.userData;
            PxRaycastHit* touches = nullptr;
            PxU32 room = 0;
            if (ray.maxTouches > 0 && memory.userRaycastTouchBuffer != nullptr &&
                touchesUsed < memory.raycastTouchBufferSize)
            {
                // Rays share one touch buffer, packed in queue order. With 10 places and two rays
                // asking for 8 each, a first ray that finds 3 leaves the second starting at place
                // 3 with room for min(8, 7) = 7.
                touches = memory.userRaycastTouchBuffer + touchesUsed;
                room = std::min<PxU32>(ray.maxTouches, memory.raycastTouchBufferSize - touchesUsed);
            }
            TouchCollector collector(touches, room);
            // Set before the check below, so a malformed ray reports success with no hits.
            // `!(distance >= 0)` turns away NaN as well as negative lengths, since a comparison
            // with NaN is false.
            result.queryStatus = PxBatchQueryStatus::eSUCCESS;
            // A ray that is no ray keeps its place in the results and meets nothing.
            if (!Finite(ray.origin) || !Finite(ray.direction) || !(ray.distance >= 0) || !std::isfinite(ray.distance))
                continue;
            // The ray's own words travel to the shader through this object, because the scene is
            // given empty ones.
            ShaderFilter filter(m_Desc, ray.filter.data);
            // Zero words pass the scene's word test: the shader decides.
            const PxQueryFilterData open(PxFilterData(), ray.filter.flags | PxQueryFlag::ePREFILTER |
                                                             (m_Desc.postFilterShader != nullptr
                                                                  ? PxQueryFlags(PxQueryFlag::ePOSTFILTER)
                                                                  : PxQueryFlags()));
            m_Scene.raycast(ray.origin, ray.direction, ray.distance, collector, ray.hitFlags, open, &filter);
            result.hasBlock = collector.hasBlock;
            if (collector.hasBlock)
                result.block = collector.block;
            result.touches = collector.nbTouches > 0 ? touches : nullptr;
            result.nbTouches = collector.nbTouches;
            // Advances by the touches found, not by the room offered, so unused places go to the
            // next ray.
            touchesUsed += collector.nbTouches;
            result.queryStatus = PxBatchQueryStatus::eSUCCESS;
        }
        // Empties the queue so that the next batch starts again at result 0.
        m_Rays.resize(0);
    }
    PxBatchQueryPreFilterShader getPreFilterShader() const override { return m_Desc.preFilterShader; }
    PxBatchQueryPostFilterShader getPostFilterShader() const override { return m_Desc.postFilterShader; }
    const void* getFilterShaderData() const override { return m_Desc.filterShaderData; }
    PxU32 getFilterShaderDataSize() const override { return m_Desc.filterShaderDataSize; }
    void setUserMemory(const PxBatchQueryMemory& memory) override
    {
        m_Desc.queryMemory = memory;
        // A smaller result buffer drops the rays queued last: with 5 queued and room for 3, rays 0
        // to 2 remain.
        if (PxU32(m_Rays.size()) > memory.raycastResultBufferSize)
            m_Rays.resize(int(memory.raycastResultBufferSize));
    }
    const PxBatchQueryMemory& getUserMemory() override { return m_Desc.queryMemory; }
    void release() override { Delete(this); }
    void raycast(const PxVec3& origin, const PxVec3& unitDir, PxReal distance, PxU16 maxTouchHits,
                 PxHitFlags hitFlags, const PxQueryFilterData& filterData, void* userData) override
    {
        // Refusing here is what keeps execute() inside the result buffer: with room for 4, a fifth
        // ray is reported and not queued.
        if (PxU32(m_Rays.size()) >= m_Desc.queryMemory.raycastResultBufferSize ||
            m_Desc.queryMemory.userRaycastResultBuffer == nullptr)
        {
            ReportError(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__,
                        "PxBatchQuery::raycast: the result buffer is full.");
            return;
        }
        QueuedRay ray;
        ray.origin = origin;
        ray.direction = unitDir;
        ray.distance = distance;
        ray.maxTouches = maxTouchHits;
        ray.hitFlags = hitFlags;
        ray.filter = filterData;
        ray.userData = userData;
        m_Rays.push_back(ray);
    }

private:
    // Held by reference, so the scene must outlive the batch query.
    PxScene& m_Scene;
    // The batch query's own copy, which setUserMemory() changes; the buffers and shader data it
    // points to stay the caller's and must last through execute().
    PxBatchQueryDesc m_Desc;
    btAlignedObjectArray<QueuedRay> m_Rays;
};
} // namespace
} // namespace kit

// Answers null, after reporting the error, for an invalid description. Otherwise the caller owns
// the object and ends it with release(), which pairs Delete with the New here.
PxBatchQuery* PxCreateBatchQuery(PxScene& scene, const PxBatchQueryDesc& desc)
{
    if (!desc.isValid())
    {
        kit::ReportError(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                         "PxScene::createBatchQuery: the description is not valid.");
        return nullptr;
    }
    return kit::New<kit::BatchQuery>(scene, desc);
}

} // namespace physx
