/*
 * Lets a script callback do the culling for a renderer group that the engine owns. The constructor
 * stores the callback and creates the native group, and Dispose destroys it. For culling,
 * InvokeOnPerformCulling wraps the engine's arrays as native arrays without copying them, calls
 * the callback, and writes the returned job handle back into the engine's record. This depends on
 * script and engine structures having the same memory layout, which the assertions at the top
 * check at compile time.
 */
#include "ScriptAPI/Core/BatchRendererGroup.h"

#include "Runtime/Camera/BatchRendererGroup.h"
#include "Runtime/Export/Camera/BatchRendererGroupBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

#include <cstddef>

// The engine hands its own records by reference: the script views must keep their layouts.
static_assert(sizeof(Zorva::Jobs::JobHandle) == sizeof(JobFence));
// The leading :: selects the engine's own type, since the script view has the same name inside its
// namespace.
static_assert(sizeof(ZorvaEngine::Rendering::BatchVisibility) == sizeof(::BatchVisibility));
static_assert(sizeof(ZorvaEngine::Rendering::BatchRendererCullingOutput) == sizeof(BatchCullingRecord));
// Equal sizes alone would not reveal fields that moved within the record, so the position of a
// late field is compared too. Its two names differ, but both sides must mean the same slot.
static_assert(offsetof(ZorvaEngine::Rendering::BatchRendererCullingOutput, visibleIndicesCount) ==
              offsetof(BatchCullingRecord, instanceCount));
static_assert(sizeof(ZorvaEngine::Rendering::LODParameters) == sizeof(::LODParameters));
static_assert(offsetof(ZorvaEngine::Rendering::LODParameters, m_CameraPixelHeight) ==
              offsetof(::LODParameters, cameraPixelHeight));

namespace ZorvaEngine
{
namespace Rendering
{
namespace
{
Tarvik::InternalCall<BatchRendererGroup_Create_Function>
    s_CreateGroup("ZorvaEngine.Rendering.BatchRendererGroup::Create(ZorvaEngine.Rendering.BatchRendererGroup)");
Tarvik::InternalCall<BatchRendererGroup_Destroy_Function>
    s_DestroyGroup("ZorvaEngine.Rendering.BatchRendererGroup::Destroy(System.IntPtr)");

// The view points at the caller's memory and is labelled with no valid allocator, because the
// memory belongs to the engine. What a callback writes through it therefore lands directly in the
// engine's arrays, and the view must not be used once those arrays are gone.
template <class T> Zorva::Collections::NativeArray<T> ViewOf(T* data, int32_t length)
{
    Zorva::Collections::NativeArray<T> view;
    view.m_Buffer = data;
    view.m_Length = length;
    view.m_AllocatorLabel = int32_t(Zorva::Collections::Allocator::Invalid);
    return view;
}
} // namespace

// The callback is stored in the initialiser list, before the engine gets to know the object, so a
// group the engine holds already has its callback field set.
BatchRendererGroup::BatchRendererGroup(OnPerformCulling* cullingCallback) : m_PerformCulling(cullingCallback)
{
    m_GroupHandle = s_CreateGroup(ToScriptingObject(this));
}

void BatchRendererGroup::Dispose()
{
    s_DestroyGroup(m_GroupHandle);
    // Clearing the handle after the native group is destroyed keeps the old address from being
    // passed on again.
    m_GroupHandle = nullptr;
}

void BatchRendererGroup::InvokeOnPerformCulling(BatchRendererGroup* group, BatchRendererCullingOutput& context,
                                                LODParameters& lodParameters)
{
    // The context is a fresh local for each call. The LOD parameters are copied into it, so
    // changing them in the callback does not reach the engine, unlike writes through the arrays.
    BatchCullingContext culling;
    culling.cullingPlanes = ViewOf(context.cullingPlanes, context.cullingPlanesCount);
    culling.batchVisibility = ViewOf(context.batchVisibility, context.batchVisibilityCount);
    culling.visibleIndices = ViewOf(context.visibleIndices, context.visibleIndicesCount);
    culling.lodParameters = lodParameters;
    // Jobs the callback scheduled start now, whether or not it returned.
    struct ScheduleOnExit
    {
        // A destructor does this because it also runs while an exception unwinds the stack. The
        // guard has to be declared before the null test and the callback, or an exception from
        // either would bypass it.
        ~ScheduleOnExit() { Zorva::Jobs::JobHandle::ScheduleBatchedJobs(); }
    } schedule;
    // A missing group and a missing callback both end in the same null-reference error, raised
    // before the record's fence is touched.
    if (group == nullptr || group->m_PerformCulling == nullptr)
        Tarvik::detail::ThrowNullReference();
    // The record is passed by reference, so this assignment hands the engine the job handle the
    // callback returned. If the callback throws, the fence keeps the value it came with. On a
    // normal return the fence is stored first and the guard starts the batched jobs afterwards.
    context.cullingJobsFence = group->m_PerformCulling->Invoke(group, culling);
}
} // namespace Rendering
} // namespace ZorvaEngine

// These three element types are the ones the culling context wraps: planes, batch visibilities and
// visible indices. A new array field with another element type needs a registration of its own.
ZORVA_REGISTER_NATIVE_ARRAY(ZorvaEngine::Plane, "ZorvaEngine.Plane", tarvikNativeArrayOfPlane);
ZORVA_REGISTER_NATIVE_ARRAY(ZorvaEngine::Rendering::BatchVisibility, "ZorvaEngine.Rendering.BatchVisibility",
                            tarvikNativeArrayOfBatchVisibility);
ZORVA_REGISTER_NATIVE_ARRAY(int32_t, "System.Int32", tarvikNativeArrayOfInt32);

TARVIK_REGISTER(ZorvaEngine::Rendering::BatchVisibility, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Rendering",
                "BatchVisibility")
{
    using ZorvaEngine::Rendering::BatchVisibility;
    r.Field("offset", &BatchVisibility::offset);
    r.Field("instancesCount", &BatchVisibility::instancesCount);
    r.Field("visibleCount", &BatchVisibility::visibleCount);
}

TARVIK_REGISTER(ZorvaEngine::Rendering::BatchRendererCullingOutput, ZorvaEngine::kCoreModuleImage,
                "ZorvaEngine.Rendering", "BatchRendererCullingOutput")
{
    using ZorvaEngine::Rendering::BatchRendererCullingOutput;
    // The fields are listed as the record lays them out: the fence, three array pointers, then the
    // three matching counts. InvokeOnPerformCulling pairs each pointer with its count, so one must
    // not change without the other.
    r.Field("cullingJobsFence", &BatchRendererCullingOutput::cullingJobsFence);
    r.Field("cullingPlanes", &BatchRendererCullingOutput::cullingPlanes);
    r.Field("batchVisibility", &BatchRendererCullingOutput::batchVisibility);
    r.Field("visibleIndices", &BatchRendererCullingOutput::visibleIndices);
    r.Field("cullingPlanesCount", &BatchRendererCullingOutput::cullingPlanesCount);
    r.Field("batchVisibilityCount", &BatchRendererCullingOutput::batchVisibilityCount);
    r.Field("visibleIndicesCount", &BatchRendererCullingOutput::visibleIndicesCount);
}

TARVIK_REGISTER(ZorvaEngine::Rendering::BatchCullingContext, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Rendering",
                "BatchCullingContext")
{
    using ZorvaEngine::Rendering::BatchCullingContext;
    r.Field("cullingPlanes", &BatchCullingContext::cullingPlanes);
    r.Field("batchVisibility", &BatchCullingContext::batchVisibility);
    r.Field("visibleIndices", &BatchCullingContext::visibleIndices);
    r.Field("lodParameters", &BatchCullingContext::lodParameters);
}

TARVIK_REGISTER(ZorvaEngine::Rendering::BatchRendererGroup, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Rendering",
                "BatchRendererGroup")
{
    using ZorvaEngine::Rendering::BatchRendererGroup;
    // Declaring the interface lets scripts release the group with a C# using statement, which ends
    // in Dispose.
    r.Implements<Tarvik::IDisposable>();
    r.Field("m_GroupHandle", &BatchRendererGroup::m_GroupHandle).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_PerformCulling", &BatchRendererGroup::m_PerformCulling).Flags(Tarvik::FieldAttributes::Private);
    r.Method("Dispose", &BatchRendererGroup::Dispose);
    r.Method("InvokeOnPerformCulling", &BatchRendererGroup::InvokeOnPerformCulling);
}

// The delegate is registered as nested in the group, matching its place in the C++ class, so it is
// found through the outer type.
TARVIK_REGISTER_NESTED(ZorvaEngine::Rendering::BatchRendererGroup::OnPerformCulling,
                       ZorvaEngine::Rendering::BatchRendererGroup, ZorvaEngine::kCoreModuleImage, "OnPerformCulling")
{
    // Invoke is defined in the delegate's base, so its address is taken there.
    r.Method("Invoke", &ZorvaEngine::Rendering::BatchRendererGroup::OnPerformCullingBase::Invoke);
}
