#pragma once
// The process-wide reflection-probe manager: the enabled probes, the realtime renders through a hidden camera
// ("Reflection Probes Camera") from an immediate list of complete renders and a shared first-in-first-out
// queue of time-sliced steps (one step a frame), pooled render-target pairs by key, and the probe tables that
// camera culling reads under the manager's mutex, with the default reflection for where no probe applies.
// Main thread, except the table readers.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <deque>
#include <mutex>

class Camera;
class ReflectionProbe;
class RenderTexture;

struct ReflectionProbeTargetSet
{
    Hash128 key;
    bool free = false;
    // A is rendered into; B is the convolution's scratch.
    RenderTexture* a = nullptr;
    RenderTexture* b = nullptr;
    // The engine's shutdown destroys every object before this manager goes: by ID, a texture already gone
    // is not destroyed again.
    InstanceID aID = kInstanceIDNone;
    InstanceID bID = kInstanceIDNone;
    bool ownsTextures = true;
};

enum ReflectionProbeStepKind : int32_t
{
    kProbeStepRenderFaces = 0,
    kProbeStepConvolveFirstMip = 1,
    kProbeStepConvolveRestAndPublish = 2,
    kProbeStepComplete = 3,
};

struct ReflectionProbeRenderStep
{
    ReflectionProbe* probe;
    // Bit i = face i; 63 all six.
    uint32_t faceMask;
    int32_t kind;
};

// What rendering needs of one cube probe, copied into the culling results.
struct ReflectionProbeData
{
    TextureID texture = 0;
    float hdrDecode[4] = {1, 1, 0, 0};
    Vector3f boxOffset = Vector3f(0, 0, 0);
    float blendDistance = 0;
    Matrix4x4f localToWorld = Matrix4x4f::identity;
    int32_t importance = 0;
    InstanceID textureInstance = kInstanceIDNone;
    bool boxProjection = false;
    bool isAnchor = false;
    InstanceID probeID = kInstanceIDNone;
    uint64_t sceneCullingMask = ~0ull;
    uint32_t cullingMask = ~0u;
};

// The default reflection: an infinite box at the origin with the default texture.
struct DefaultReflectionData
{
    AABB box;
    ReflectionProbeData data;
};

class ReflectionProbes
{
public:
    static constexpr int32_t kMinResolution = 16;
    static constexpr int32_t kMaxResolution = 2048;
    static constexpr uint32_t kAllFaces = 63;

    ReflectionProbes();
    ~ReflectionProbes();
    ReflectionProbes(const ReflectionProbes&) = delete;
    ReflectionProbes& operator=(const ReflectionProbes&) = delete;

    void Add(ReflectionProbe& probe);
    // Drops the probe's queued steps, gives its target set back and destroys its own texture.
    void Remove(ReflectionProbe& probe);
    bool IsRegistered(const ReflectionProbe& probe) const;
    size_t GetProbeCount() const { return m_Probes.size(); }

    // Requests a realtime render and returns the request id (the frame count); a render under way keeps its
    // id unless forced.
    int32_t RenderProbe(ReflectionProbe& probe, int32_t timeSlicing, InstanceID targetTexture, bool force);
    void ScheduleStep(ReflectionProbe& probe, uint32_t faceMask, int32_t kind);
    void SetDefaultReflection(InstanceID texture, float intensity);
    InstanceID GetDefaultReflectionTexture() const { return m_DefaultTexture; }
    float GetDefaultReflectionIntensity() const { return m_DefaultIntensity; }

    // Once a frame: every-frame probes, the tables, then the queues. True when the last step of a time-sliced
    // render ran in this call.
    bool Update();

    // The hidden capture camera, made on first use.
    Camera* GetCamera();

    // The tables, read under the mutex.
    std::mutex& GetMutex() const { return m_TableMutex; }
    const dynamic_array<AABB>& GetProbeBoxes() const { return m_ProbeBoxes; }
    const dynamic_array<ReflectionProbeData>& GetProbeData() const { return m_ProbeData; }
    const DefaultReflectionData* GetDefaultReflectionData() const { return m_DefaultData; }
    void RebuildTables();

    const dynamic_array<ReflectionProbeRenderStep>& GetImmediateSteps() const { return m_Immediate; }
    const std::deque<ReflectionProbeRenderStep>& GetQueuedSteps() const { return m_Queue; }
    const dynamic_array<ReflectionProbeTargetSet*>& GetTargetSets() const { return m_TargetSets; }
    // Deletes every free target set with its textures (when it owns them).
    void DeleteFreeTargetSets();
    // The free target sets and the capture camera go; both are made again on the next render.
    void ReleaseCaptureResources();
    // A render texture for the probe at its face size (the request target's, else its resolution), clamped to
    // 16..2048 with a warning.
    RenderTexture* CreateProbeTexture(ReflectionProbe& probe, bool hdr, const char* suffix);

private:
    void ExecuteStep(const ReflectionProbeRenderStep& step);
    ReflectionProbeTargetSet* AcquireTargetSet(ReflectionProbe& probe);
    void ReleaseTargetSet(ReflectionProbe& probe);
    void RenderFaces(ReflectionProbe& probe, RenderTexture& target, uint32_t faceMask);
    void RenderCard(ReflectionProbe& probe, RenderTexture& target);
    void Convolve(ReflectionProbe& probe, bool firstMipOnly);
    void Publish(ReflectionProbe& probe);
    void BlackOutProbeTextures();
    bool EffectiveHDR(const ReflectionProbe& probe) const;
    ReflectionProbeData MakeProbeData(const ReflectionProbe& probe) const;

    InstanceID m_DefaultTexture = kInstanceIDNone;
    float m_DefaultIntensity = 1.0f;
    InstanceID m_Camera = kInstanceIDNone;
    dynamic_array<ReflectionProbe*> m_Probes;
    int32_t m_RealtimeProbesEnabled = -1;
    bool m_SchedulingAllowed = true;
    dynamic_array<ReflectionProbeTargetSet*> m_TargetSets;
    dynamic_array<ReflectionProbeRenderStep> m_Immediate;
    std::deque<ReflectionProbeRenderStep> m_Queue;
    dynamic_array<AABB> m_ProbeBoxes;
    dynamic_array<ReflectionProbeData> m_ProbeData;
    DefaultReflectionData m_DefaultData[2];
    mutable std::mutex m_TableMutex;
};

// Null before the render settings' start-up made the manager and after shutdown.
ReflectionProbes* GetReflectionProbesPtr();
ReflectionProbes& GetReflectionProbes();
void CreateReflectionProbes();
void DestroyReflectionProbes();
