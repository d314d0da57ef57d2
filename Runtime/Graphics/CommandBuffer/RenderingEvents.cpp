/*
 * Keeps, per event number, a list of command buffers with a parallel list of masks, and replays
 * the matching ones when the renderer reaches that event. Add and remove calls change both lists
 * at the same position and keep one buffer reference per entry. The camera and light entry points
 * pass their own marker table to ExecuteCommandBuffers, which opens a profiling scope, filters by
 * mask and hands each chosen buffer to ExecuteCommandBuffer. A buffer meant for another queue
 * first gets a fence between the graphics work and itself.
 */
#include "Runtime/Graphics/CommandBuffer/RenderingEvents.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBufferExecution.h"
#include "Runtime/Graphics/GPUFenceList.h"
#include "Runtime/Profiler/ProfilerMarker.h"

#include <cstring>

namespace
{
// sizeof counts the terminating zero, so 15 - 1 gives the 14 characters to skip.
constexpr size_t kMarkerPrefixLength = sizeof("CommandBuffer.") - 1;

// Indexed by event number, so the order must follow CameraEvent: entry 11 is AfterForwardOpaque. A
// missing entry would leave a null name at the end, which GetCameraEventName would then offset.
ProfilerMarker s_CameraMarkers[kCameraEventCount] = {
    {0, "CommandBuffer.BeforeDepthTexture"},
    {0, "CommandBuffer.AfterDepthTexture"},
    {0, "CommandBuffer.BeforeDepthNormalsTexture"},
    {0, "CommandBuffer.AfterDepthNormalsTexture"},
    {0, "CommandBuffer.BeforeGBuffer"},
    {0, "CommandBuffer.AfterGBuffer"},
    {0, "CommandBuffer.BeforeLighting"},
    {0, "CommandBuffer.AfterLighting"},
    {0, "CommandBuffer.BeforeFinalPass"},
    {0, "CommandBuffer.AfterFinalPass"},
    {0, "CommandBuffer.BeforeForwardOpaque"},
    {0, "CommandBuffer.AfterForwardOpaque"},
    {0, "CommandBuffer.BeforeImageEffectsOpaque"},
    {0, "CommandBuffer.AfterImageEffectsOpaque"},
    {0, "CommandBuffer.BeforeSkybox"},
    {0, "CommandBuffer.AfterSkybox"},
    {0, "CommandBuffer.BeforeForwardAlpha"},
    {0, "CommandBuffer.AfterForwardAlpha"},
    {0, "CommandBuffer.BeforeImageEffects"},
    {0, "CommandBuffer.AfterImageEffects"},
    {0, "CommandBuffer.AfterEverything"},
    {0, "CommandBuffer.BeforeReflections"},
    {0, "CommandBuffer.AfterReflections"},
    {0, "CommandBuffer.BeforeHaloAndLensFlares"},
    {0, "CommandBuffer.AfterHaloAndLensFlares"},
};
// The order must follow LightEvent in the same way.
ProfilerMarker s_LightMarkers[kLightEventCount] = {
    {0, "CommandBuffer.BeforeShadowMap"},       {0, "CommandBuffer.AfterShadowMap"},
    {0, "CommandBuffer.BeforeScreenspaceMask"}, {0, "CommandBuffer.AfterScreenspaceMask"},
    {0, "CommandBuffer.BeforeShadowMapPass"},   {0, "CommandBuffer.AfterShadowMapPass"},
};

// The static array exists once per N. The camera table has 25 entries and the light table 6, so
// they get separate arrays; two tables of equal size would share one, and the later call would
// overwrite the earlier.
template <size_t N> const ProfilerMarker* const* MarkerPointers(ProfilerMarker (&markers)[N])
{
    static const ProfilerMarker* pointers[N];
    for (size_t i = 0; i < N; ++i)
        pointers[i] = &markers[i];
    return pointers;
}

// Closes the scope whichever way the call leaves.
class ProfileEventScope
{
public:
    // A null device turns both ends of the scope into no-ops. Copying is deleted because a copy
    // would end the same event twice.
    ProfileEventScope(GfxDevice* device, const ProfilerMarker* marker) : m_Device(device), m_Marker(marker)
    {
        if (m_Device != nullptr)
            m_Device->BeginProfileEvent(m_Marker);
    }
    ~ProfileEventScope()
    {
        if (m_Device != nullptr)
            m_Device->EndProfileEvent(m_Marker);
    }
    ProfileEventScope(const ProfileEventScope&) = delete;
    ProfileEventScope& operator=(const ProfileEventScope&) = delete;

private:
    GfxDevice* m_Device;
    const ProfilerMarker* m_Marker;
};
} // namespace

const ProfilerMarker* const* GetCameraEventMarkers()
{
    // The local static fills the pointer array on the first call; later calls reuse it.
    static const ProfilerMarker* const* s_Pointers = MarkerPointers(s_CameraMarkers);
    return s_Pointers;
}

const ProfilerMarker* const* GetLightEventMarkers()
{
    static const ProfilerMarker* const* s_Pointers = MarkerPointers(s_LightMarkers);
    return s_Pointers;
}

// Returns a pointer into the marker's own string, so nothing is allocated and the result needs no
// freeing.
const char* GetCameraEventName(int32_t event)
{
    return event >= 0 && event < kCameraEventCount ? s_CameraMarkers[event].name + kMarkerPrefixLength : "";
}

const char* GetLightEventName(int32_t event)
{
    return event >= 0 && event < kLightEventCount ? s_LightMarkers[event].name + kMarkerPrefixLength : "";
}

// m_EventCount is declared before the arrays and so is initialised first; their sizes depend on
// that. A negative count becomes 0, which puts any event number out of range.
RenderingEvents::RenderingEvents(int32_t eventCount)
    : m_EventCount(eventCount > 0 ? eventCount : 0), m_Buffers(size_t(m_EventCount), kMemRenderer),
      m_Masks(size_t(m_EventCount), kMemRenderer)
{
}

RenderingEvents::RenderingEvents(const RenderingEvents& other) : RenderingEvents(other.m_EventCount)
{
    for (int32_t event = 0; event < m_EventCount; ++event)
    {
        // CreateCopy's reference becomes the entry's own, hence no AddRef here, unlike in
        // AddCommandBuffer.
        for (RenderingCommandBuffer* buffer : other.m_Buffers[event])
            m_Buffers[event].push_back(RenderingCommandBuffer::CreateCopy(*buffer));
        m_Masks[event] = other.m_Masks[event];
    }
}

RenderingEvents::~RenderingEvents()
{
    RemoveAllCommandBuffers();
}

// The same buffer may be added more than once, also at one event. Each entry has its own mask and
// reference and is run separately.
void RenderingEvents::AddCommandBuffer(int32_t event, RenderingCommandBuffer* buffer, uint32_t mask)
{
    if (event < 0 || event >= m_EventCount || buffer == nullptr)
        return;
    buffer->AddRef();
    m_Buffers[event].push_back(buffer);
    m_Masks[event].push_back(mask);
}

bool RenderingEvents::RemoveCommandBuffer(int32_t event, RenderingCommandBuffer* buffer)
{
    if (event < 0 || event >= m_EventCount)
        return false;
    dynamic_array<RenderingCommandBuffer*>& buffers = m_Buffers[event];
    for (size_t i = 0; i < buffers.size(); ++i)
    {
        if (buffers[i] != buffer)
            continue;
        // Both lists lose the same position, or later buffers would run with a neighbour's mask.
        // The release comes last because it may destroy the buffer.
        buffers.erase(buffers.begin() + i);
        m_Masks[event].erase(m_Masks[event].begin() + i);
        buffer->Release();
        return true;
    }
    return false;
}

void RenderingEvents::RemoveCommandBuffers(int32_t event)
{
    if (event < 0 || event >= m_EventCount)
        return;
    for (RenderingCommandBuffer* buffer : m_Buffers[event])
        buffer->Release();
    m_Buffers[event].clear();
    m_Masks[event].clear();
}

void RenderingEvents::RemoveAllCommandBuffers()
{
    for (int32_t event = 0; event < m_EventCount; ++event)
        RemoveCommandBuffers(event);
}

size_t RenderingEvents::GetCommandBufferCount() const
{
    size_t count = 0;
    for (int32_t event = 0; event < m_EventCount; ++event)
        count += m_Buffers[event].size();
    return count;
}

void RenderingEvents::ExecuteCommandBuffers(int32_t event, uint32_t mask, ShaderPassContext& passContext,
                                            RenderNodeQueue& queue, const ProfilerMarker* const* markers) const
{
    // Checked before the scope opens. Once an event has buffers the scope appears even if the mask
    // rejects them all.
    if (event < 0 || event >= m_EventCount || m_Buffers[event].empty())
        return;
    GfxDevice* device = HasGfxDevice() ? &GetGfxDevice() : nullptr;
    ProfileEventScope scope(device, markers != nullptr ? markers[event] : nullptr);
    const dynamic_array<RenderingCommandBuffer*>& buffers = m_Buffers[event];
    for (size_t i = 0; i < buffers.size(); ++i)
    {
        // A buffer attached with 0x40 runs for pass 0x40 but not for 0x80, where the AND gives 0.
        if ((m_Masks[event][i] & mask) == 0)
            continue;
        RenderingCommandBuffer& buffer = *buffers[i];
        GPUFenceList* fences = GetGPUFenceList();
        if (buffer.GetComputeQueueType() != kComputeQueueGraphics && fences != nullptr && device != nullptr)
        {
            // The async queue starts only after the graphics work submitted so far.
            GPUFence* fence = fences->AcquireFence(kGPUFenceTypeAsyncQueue);
            // The order matters: the fence goes in while the previous queue is still active, then
            // the queue is switched, and the wait is issued on the new one. Switching first would
            // put both ends on the same queue.
            device->InsertGPUFence(fence, 0);
            device->SetActiveQueueType(buffer.GetComputeQueueType());
            device->WaitOnGPUFence(fence, 1);
            fences->ReleaseFence(fence);
        }
        ExecuteCommandBuffer(buffer, passContext, queue, false, nullptr, buffer.GetComputeQueueType(), nullptr);
    }
}

// Even ~0u shares no bit with a buffer attached with mask 0, so such a buffer does not run.
void ExecuteCameraEventCommandBuffers(const RenderingEvents* events, int32_t event, ShaderPassContext& passContext,
                                      RenderNodeQueue& queue)
{
    if (events != nullptr)
        events->ExecuteCommandBuffers(event, ~0u, passContext, queue, GetCameraEventMarkers());
}

void ExecuteLightEventCommandBuffers(const RenderingEvents* events, int32_t event, uint32_t mask,
                                     ShaderPassContext& passContext, RenderNodeQueue& queue)
{
    if (events != nullptr)
        events->ExecuteCommandBuffers(event, mask, passContext, queue, GetLightEventMarkers());
}
