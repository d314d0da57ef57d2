#pragma once
// The command buffers a camera or a light runs at named points of its rendering (events), each with a
// mask: at an event the renderer passes a mask and the buffers sharing a bit with it run in order, inside
// a GPU profiling scope named after the event. Cameras have 25 events and pass mask -1; lights have 6 and
// pass the shadow-map pass mask (bits 0-5 the faces of a point light, 6-9 the cascades of a directional
// light, 10 a spot light's map). Every entry holds one reference on its buffer. Main thread only.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct ProfilerMarker;
class RenderingCommandBuffer;
class RenderNodeQueue;
class ShaderPassContext;

enum CameraEvent : int32_t
{
    kCameraEventBeforeDepthTexture = 0,
    kCameraEventAfterDepthTexture = 1,
    kCameraEventBeforeDepthNormalsTexture = 2,
    kCameraEventAfterDepthNormalsTexture = 3,
    kCameraEventBeforeGBuffer = 4,
    kCameraEventAfterGBuffer = 5,
    kCameraEventBeforeLighting = 6,
    kCameraEventAfterLighting = 7,
    kCameraEventBeforeFinalPass = 8,
    kCameraEventAfterFinalPass = 9,
    kCameraEventBeforeForwardOpaque = 10,
    kCameraEventAfterForwardOpaque = 11,
    kCameraEventBeforeImageEffectsOpaque = 12,
    kCameraEventAfterImageEffectsOpaque = 13,
    kCameraEventBeforeSkybox = 14,
    kCameraEventAfterSkybox = 15,
    kCameraEventBeforeForwardAlpha = 16,
    kCameraEventAfterForwardAlpha = 17,
    kCameraEventBeforeImageEffects = 18,
    kCameraEventAfterImageEffects = 19,
    kCameraEventAfterEverything = 20,
    kCameraEventBeforeReflections = 21,
    kCameraEventAfterReflections = 22,
    kCameraEventBeforeHaloAndLensFlares = 23,
    kCameraEventAfterHaloAndLensFlares = 24,
    kCameraEventCount = 25,
};

enum LightEvent : int32_t
{
    kLightEventBeforeShadowMap = 0,
    kLightEventAfterShadowMap = 1,
    kLightEventBeforeScreenspaceMask = 2,
    kLightEventAfterScreenspaceMask = 3,
    kLightEventBeforeShadowMapPass = 4,
    kLightEventAfterShadowMapPass = 5,
    kLightEventCount = 6,
};

// Shadow-map pass masks of the light events.
enum ShadowMapPassMask : uint32_t
{
    kShadowMapPassPointFaces = 0x3Fu,
    kShadowMapPassDirectionalCascade0 = 0x40u,
    kShadowMapPassDirectionalCascades = 0x3C0u,
    kShadowMapPassSpot = 0x400u,
    kShadowMapPassAll = 0x7FFu,
};

// The markers, made at start-up: "CommandBuffer." and the event's name. Indexed by event number.
const ProfilerMarker* const* GetCameraEventMarkers();
const ProfilerMarker* const* GetLightEventMarkers();
// The event's name without the "CommandBuffer." prefix; "" outside the range.
const char* GetCameraEventName(int32_t event);
const char* GetLightEventName(int32_t event);

class RenderingEvents
{
public:
    explicit RenderingEvents(int32_t eventCount);
    // Deep copies of every buffer (one reference each, the source's memory labels) and the masks.
    RenderingEvents(const RenderingEvents& other);
    RenderingEvents& operator=(const RenderingEvents&) = delete;
    ~RenderingEvents();

    int32_t GetEventCount() const { return m_EventCount; }
    // Takes one reference; an event outside the range is ignored.
    void AddCommandBuffer(int32_t event, RenderingCommandBuffer* buffer, uint32_t mask);
    // Drops the first entry of that buffer at that event; false when it is not attached there.
    bool RemoveCommandBuffer(int32_t event, RenderingCommandBuffer* buffer);
    void RemoveCommandBuffers(int32_t event);
    void RemoveAllCommandBuffers();
    size_t GetCommandBufferCount() const;
    bool HasCommandBuffers(int32_t event) const
    {
        return event >= 0 && event < m_EventCount && !m_Buffers[size_t(event)].empty();
    }
    const dynamic_array<RenderingCommandBuffer*>& GetCommandBuffers(int32_t event) const { return m_Buffers[event]; }
    const dynamic_array<uint32_t>& GetMasks(int32_t event) const { return m_Masks[event]; }

    // Runs the event's buffers whose mask shares a bit with `mask`; nothing (no profiling scope) without
    // buffers.
    void ExecuteCommandBuffers(int32_t event, uint32_t mask, ShaderPassContext& passContext, RenderNodeQueue& queue,
                               const ProfilerMarker* const* markers) const;

private:
    int32_t m_EventCount;
    dynamic_array<dynamic_array<RenderingCommandBuffer*>> m_Buffers;
    dynamic_array<dynamic_array<uint32_t>> m_Masks;
};

// The camera and render-loop call of an event: mask -1 runs every buffer. A null events pointer does nothing.
void ExecuteCameraEventCommandBuffers(const RenderingEvents* events, int32_t event, ShaderPassContext& passContext,
                                      RenderNodeQueue& queue);
// The shadow code's call of a light event with the pass's mask (ShadowMapPassMask).
void ExecuteLightEventCommandBuffers(const RenderingEvents* events, int32_t event, uint32_t mask,
                                     ShaderPassContext& passContext, RenderNodeQueue& queue);
