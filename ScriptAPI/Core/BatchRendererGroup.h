#pragma once
// ZorvaEngine.Rendering.BatchRendererGroup: batches of mesh instances that the engine culls with the camera
// and whose owner picks the visible instances in a callback. Each culling pass the engine hands the group's
// output record to "InvokeOnPerformCulling", which shows the callback the engine's buffers in place (native
// arrays of allocator kind Invalid) and stores the job handle it returns as the pass's fence.

#include "ScriptAPI/Core/NativeArray.h"
#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Core/RenderPipeline.h"
#include "ScriptAPI/Core/UnsafeUtility.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Enumerator.h"

#include <cstdint>

namespace ZorvaEngine
{
namespace Rendering
{
// One batch's part of the visible indices: from offset on, visibleCount of its instancesCount instances.
struct BatchVisibility
{
    TARVIK_STRUCT(BatchVisibility)

    int32_t offset = 0;
    int32_t instancesCount = 0;
    int32_t visibleCount = 0;
};

// The engine's record of one culling pass, in its order.
struct BatchRendererCullingOutput
{
    TARVIK_STRUCT(BatchRendererCullingOutput)

    Zorva::Jobs::JobHandle cullingJobsFence;
    Plane* cullingPlanes = nullptr;
    BatchVisibility* batchVisibility = nullptr;
    int32_t* visibleIndices = nullptr;
    int32_t cullingPlanesCount = 0;
    int32_t batchVisibilityCount = 0;
    int32_t visibleIndicesCount = 0;
};

struct BatchCullingContext
{
    TARVIK_STRUCT(BatchCullingContext)

    Zorva::Collections::NativeArray<Plane> cullingPlanes;
    Zorva::Collections::NativeArray<BatchVisibility> batchVisibility;
    Zorva::Collections::NativeArray<int32_t> visibleIndices;
    LODParameters lodParameters;
};

class BatchRendererGroup final : public Tarvik::Object, public Tarvik::IDisposable
{
    TARVIK_CLASS(BatchRendererGroup, Tarvik::Object)

public:
    using OnPerformCullingBase = Tarvik::Func<Zorva::Jobs::JobHandle, BatchRendererGroup*, BatchCullingContext>;
    class OnPerformCulling final : public OnPerformCullingBase
    {
        TARVIK_CLASS(OnPerformCulling, OnPerformCullingBase)
    };

    // A native group culled with every camera from now on.
    explicit BatchRendererGroup(OnPerformCulling* cullingCallback);

    // Destroys the native group; a second call finds the zero pointer and does nothing.
    void Dispose() override;

    // The engine's entry, once per culling pass of the group.
    static void InvokeOnPerformCulling(BatchRendererGroup* group, BatchRendererCullingOutput& context,
                                       LODParameters& lodParameters);

    void* m_GroupHandle = nullptr;
    OnPerformCulling* m_PerformCulling = nullptr;
};
} // namespace Rendering
} // namespace ZorvaEngine
