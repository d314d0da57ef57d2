/*
 * Turns refresh requests for registered probes into render steps, and runs them from Update. A
 * request becomes either one complete step, run in the next pass over the immediate list, or
 * several queued steps, of which each Update runs one. A step draws into a pooled pair of textures
 * lent to the probe, filters the mips there, and finally copies the result to the probe's own or
 * requested texture and returns the pair. The box and data tables that culling reads are rebuilt
 * under a mutex whenever probes, textures or the default reflection change. Steps cannot schedule
 * further steps while they run.
 */
#include "Runtime/Camera/ReflectionProbes.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CubemapRendering.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbeAnchorManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ScriptableRuntimeReflectionSystem.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IEnlighten.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CityHash.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
namespace reflection_probes
{
ProfilerMarker s_UpdateMarker(kProfilerCategoryRender, "ReflectionProbes.Update");

constexpr uint32_t kProbeHideFlags = 61;
constexpr int32_t kCameraKindReflection = 16;

// Null before CreateReflectionProbes and after DestroyReflectionProbes. GetReflectionProbes
// dereferences it unchecked, so code that may run outside that span has to use
// GetReflectionProbesPtr and test the result.
ReflectionProbes* s_Manager = nullptr;
// Probe renders under way; shadows and culling may ask.
int32_t s_ProbeRendersInProgress = 0;

// A scene change is the moment the pool is trimmed. Sets still lent to a probe in mid-capture are
// not free and survive it.
void OnActiveSceneChanged(ZorvaScene*, ZorvaScene*)
{
    if (s_Manager != nullptr)
        s_Manager->DeleteFreeTargetSets();
}

// Serves as request ID and as last-rendered stamp, so requests made in the same frame share one
// ID.
int32_t FrameCount()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

Vector3f PositionOf(const ReflectionProbe& probe)
{
    GameObject* go = probe.GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->GetTransformPtr() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

// The decode values of a texture (none: of no texture) for an intensity given in gamma space.
void DecodeValues(const Texture* texture, float intensity, float out[4])
{
    // Gamma correction needs all three: a texture, colour space 1 for the project, and colour
    // space 1 for the stored texels. Without a texture it is off and usage mode 0 is used.
    const bool linear = GetActiveColorSpace() == 1;
    const bool gammaCorrect = texture != nullptr && linear && texture->GetStoredColorSpace() == 1;
    GetTextureDecodeValuesWithIntensity(texture != nullptr ? texture->GetUsageMode() : 0, gammaCorrect, 1, intensity,
                                        out);
}

// The background quantised to 8 bits a channel and made opaque.
ColorRGBAf OpaqueBackground(const ColorRGBAf& color)
{
    // Clamping comes first, so a background brighter than 1 is captured as 1. For example 0.5
    // becomes 127.5, rounds to 128 and comes back as about 0.502.
    auto quantise = [](float value)
    { return float(int32_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f))) / 255.0f; };
    return ColorRGBAf(quantise(color.r), quantise(color.g), quantise(color.b), 1.0f);
}

// Swaps the current quality level's shadow distance for the probe's while it renders.
struct ProbeRenderScope
{
    // The scope has to outlive the render call it is meant for: both the raised counter and the
    // changed shadow distance last only until the destructor.
    explicit ProbeRenderScope(float shadowDistance)
    {
        ++s_ProbeRendersInProgress;
        if (QualitySettings* quality = GetQualitySettingsPtr())
        {
            saved = quality->GetCurrent().shadowDistance;
            quality->GetCurrent().shadowDistance = shadowDistance;
        }
    }
    ~ProbeRenderScope()
    {
        // The -1 default means nothing was saved, as when there were no quality settings at
        // construction; nothing is written back then.
        if (QualitySettings* quality = GetQualitySettingsPtr())
            if (saved >= 0.0f)
                quality->GetCurrent().shadowDistance = saved;
        --s_ProbeRendersInProgress;
    }
    float saved = -1.0f;
};
} // namespace reflection_probes
} // namespace

ReflectionProbes* GetReflectionProbesPtr()
{
    return reflection_probes::s_Manager;
}

ReflectionProbes& GetReflectionProbes()
{
    return *reflection_probes::s_Manager;
}

void CreateReflectionProbes()
{
    // A second call does nothing, which keeps the scene callback from being registered twice.
    if (reflection_probes::s_Manager != nullptr)
        return;
    reflection_probes::s_Manager = ZORVA_NEW(ReflectionProbes, kMemRenderer)();
    GetModuleCallbackRecord().activeSceneChanged.Register(&reflection_probes::OnActiveSceneChanged);
    ScriptableRuntimeReflectionSystem::RegisterCallbacks();
}

void DestroyReflectionProbes()
{
    if (reflection_probes::s_Manager == nullptr)
        return;
    // Callbacks are removed before the manager is deleted, because s_Manager still points at it
    // while its destructor runs.
    GetModuleCallbackRecord().activeSceneChanged.Unregister(&reflection_probes::OnActiveSceneChanged);
    ScriptableRuntimeReflectionSystem::UnregisterCallbacks();
    ZORVA_DELETE(reflection_probes::s_Manager, kMemRenderer);
    reflection_probes::s_Manager = nullptr;
    ReleaseCubemapMaterials();
}

bool IsRenderingReflectionProbe()
{
    return reflection_probes::s_ProbeRendersInProgress > 0;
}

ReflectionProbes::ReflectionProbes()
    : m_Probes(kMemDynamicArray), m_TargetSets(kMemRenderer), m_Immediate(kMemRenderer), m_ProbeBoxes(kMemRenderer),
      m_ProbeData(kMemRenderer)
{
    // With no probes registered yet, this fills the default reflection's slots, so that readers
    // find valid entries from the start.
    RebuildTables();
}

ReflectionProbes::~ReflectionProbes()
{
    // The probes' pointers are cleared because the sets they refer to are deleted below. Marking
    // every set free is what makes DeleteFreeTargetSets take them all.
    for (ReflectionProbe* probe : m_Probes)
        probe->GetRuntime().targetSet = nullptr;
    for (ReflectionProbeTargetSet* set : m_TargetSets)
        set->free = true;
    ReleaseCaptureResources();
}

void ReflectionProbes::ReleaseCaptureResources()
{
    // Called on a live manager, this drops only what is not in use: lent sets stay, and GetCamera
    // builds a new camera at the next capture because the stored ID is reset.
    DeleteFreeTargetSets();
    if (Camera* camera = object_cast<Camera>(Object::IDToPointer(m_Camera)))
        if (GameObject* go = camera->GetGameObjectPtr())
            DestroyObjectHighLevel(go);
    m_Camera = kInstanceIDNone;
}

// The probe does not enter the tables here. It gets its slot at the next RebuildTables, at the
// latest in the next Update.
void ReflectionProbes::Add(ReflectionProbe& probe)
{
    if (IsRegistered(probe))
        return;
    m_Probes.push_back(&probe);
    SendReflectionProbeEvent(probe, 0);
}

bool ReflectionProbes::IsRegistered(const ReflectionProbe& probe) const
{
    // Compares addresses only and reads nothing from the probe. Update depends on this when it
    // asks about a step whose probe may have been removed by an earlier step.
    return std::find(m_Probes.begin(), m_Probes.end(), &probe) != m_Probes.end();
}

// The event goes out while the probe is still listed. The last probe then takes the vacated place,
// so other probes can change slot: removing A from A, B, C leaves C, B, and C moves from 2 to 0.
// The rebuild at the end renumbers them.
void ReflectionProbes::Remove(ReflectionProbe& probe)
{
    probe.GetRuntime().managerSlot = -1;
    if (IsRegistered(probe))
        SendReflectionProbeEvent(probe, 1);
    auto found = std::find(m_Probes.begin(), m_Probes.end(), &probe);
    if (found != m_Probes.end())
    {
        *found = m_Probes.back();
        m_Probes.pop_back();
    }
    // Steps hold plain pointers to their probe, so both lists must be cleared of it before the
    // probe can go away.
    auto ofProbe = [&probe](const ReflectionProbeRenderStep& step) { return step.probe == &probe; };
    m_Immediate.erase(std::remove_if(m_Immediate.begin(), m_Immediate.end(), ofProbe), m_Immediate.end());
    m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(), ofProbe), m_Queue.end());
    probe.GetRuntime().scheduled = false;
    ReleaseTargetSet(probe);
    probe.DestroyOwnTexture();
    // Comes last so that the tables stop naming the texture destroyed just above.
    RebuildTables();
}

// Returns the ID of the request now in force. An unregistered probe, or one still scheduled when
// force is false, gets its earlier ID back and nothing is changed.
int32_t ReflectionProbes::RenderProbe(ReflectionProbe& probe, int32_t timeSlicing, InstanceID targetTexture, bool force)
{
    ReflectionProbe::RuntimeState& state = probe.GetRuntime();
    if (!IsRegistered(probe))
    {
        WarningStringObject("Attempting to update a disabled Reflection Probe. Action will be ignored.",
                            probe.GetInstanceID());
        return state.requestID;
    }
    if (state.scheduled && !force)
        return state.requestID;
    state.scheduled = false;
    // The old set must go before the target changes: AcquireTargetSet hands back a held set
    // without comparing its key, and the key depends on the target's width.
    ReleaseTargetSet(probe);
    state.targetTexture = targetTexture;
    state.dirty = true;
    state.requestID = reflection_probes::FrameCount();
    // The cost in Update calls depends on the mode. No slicing is one step done in one go,
    // individual faces make 6 + 1 + 1 = 8 queue entries, and the default makes 3.
    switch (timeSlicing)
    {
    case ReflectionProbe::kNoTimeSlicing:
        ScheduleStep(probe, kAllFaces, kProbeStepComplete);
        break;
    case ReflectionProbe::kIndividualFaces:
        for (uint32_t face = 0; face < 6; ++face)
            ScheduleStep(probe, 1u << face, kProbeStepRenderFaces);
        ScheduleStep(probe, kAllFaces, kProbeStepConvolveFirstMip);
        ScheduleStep(probe, kAllFaces, kProbeStepConvolveRestAndPublish);
        // When scheduling is barred, ScheduleStep has dropped the steps. Marking the probe
        // scheduled anyway would make every later unforced request return early, with no step left
        // to clear the flag.
        state.scheduled = m_SchedulingAllowed;
        break;
    default:
        ScheduleStep(probe, kAllFaces, kProbeStepRenderFaces);
        ScheduleStep(probe, kAllFaces, kProbeStepConvolveFirstMip);
        ScheduleStep(probe, kAllFaces, kProbeStepConvolveRestAndPublish);
        state.scheduled = m_SchedulingAllowed;
        break;
    }
    return state.requestID;
}

void ReflectionProbes::ScheduleStep(ReflectionProbe& probe, uint32_t faceMask, int32_t kind)
{
    if (!IsRegistered(probe))
        return;
    // True while Update is running steps, so a refresh requested from inside a probe's own
    // rendering ends here with a warning.
    if (!m_SchedulingAllowed)
    {
        WarningStringObject(Format("Reflection Probe '%s' cannot schedule a refresh at this point. Recursive "
                                   "rendering has been detected.",
                                   probe.GetName())
                                .c_str(),
                            probe.GetInstanceID());
        return;
    }
    const ReflectionProbeRenderStep step{&probe, faceMask, kind};
    if (kind == kProbeStepComplete)
    {
        // A complete step redoes the whole probe and reads the target texture from the probe's
        // state when it runs, so one entry per probe serves repeated forced requests, with the
        // latest target.
        const bool queued = std::any_of(m_Immediate.begin(), m_Immediate.end(),
                                        [&probe](const ReflectionProbeRenderStep& s)
                                        { return s.probe == &probe && s.kind == kProbeStepComplete; });
        if (!queued)
            m_Immediate.push_back(step);
        probe.GetRuntime().scheduled = true;
        return;
    }
    // Queued kinds do not set the scheduled flag here; RenderProbe does so once it has added the
    // whole sequence.
    m_Queue.push_back(step);
}

void ReflectionProbes::SetDefaultReflection(InstanceID texture, float intensity)
{
    m_DefaultTexture = texture;
    m_DefaultIntensity = intensity;
    // Rebuilt before the event, so listeners that look at the tables already find the new texture.
    RebuildTables();
    SendDefaultReflectionEvent(texture);
}

// Returns true only when the queued step run by this call was the publishing one. Probes finished
// from the immediate list do not count.
bool ReflectionProbes::Update()
{
    ProfilerMarkerScope scope(reflection_probes::s_UpdateMarker);
    // The requests are unforced, so a time-sliced probe completes its current cycle before a new
    // one starts.
    for (size_t i = 0; i < m_Probes.size(); ++i)
    {
        ReflectionProbe& probe = *m_Probes[i];
        if (probe.GetMode() == ReflectionProbe::kModeRealtime &&
            probe.GetRefreshMode() == ReflectionProbe::kRefreshEveryFrame)
            RenderProbe(probe, probe.GetTimeSlicingMode(), kInstanceIDNone, false);
    }
    // Runs even when real-time probes are switched off, since it also picks up moved transforms,
    // edited settings and newly added probes.
    RebuildTables();

    const QualitySettings* quality = GetQualitySettingsPtr();
    m_RealtimeProbesEnabled = quality != nullptr && quality->GetCurrent().realtimeReflectionProbes ? 1 : 0;
    // Steps already scheduled stay in their lists until the setting is turned on. The scheduled
    // flag keeps further unforced requests from piling up meanwhile.
    if (m_RealtimeProbesEnabled == 0)
        return false;
    // Must be set back to true before returning, or no probe could be scheduled again; an early
    // return added below has to restore it.
    m_SchedulingAllowed = false;
    // Steps may remove probes (and so steps) while they run: work on copies. A probe rendered once on awake
    // stays listed until real-time GI has lit the scene it captures.
    IEnlighten* enlighten = GetIEnlighten();
    const bool giConverging = enlighten != nullptr && !enlighten->AreSystemsUpToDate();
    dynamic_array<ReflectionProbeRenderStep> immediate(kMemTempAlloc);
    // The swap leaves the member list empty, so the steps put back below are exactly those waiting
    // for the next call.
    immediate.swap(m_Immediate);
    for (const ReflectionProbeRenderStep& step : immediate)
    {
        // Remove clears only the member lists, so a probe removed by an earlier step is still in
        // this local copy and has to be skipped here.
        if (!IsRegistered(*step.probe))
            continue;
        if (giConverging && step.probe->GetRefreshMode() == ReflectionProbe::kRefreshOnAwake)
        {
            m_Immediate.push_back(step);
            continue;
        }
        ExecuteStep(step);
        if (HasGfxDevice())
            GetGfxDevice().FlushCommands();
    }
    bool finished = false;
    // The limit of one step is shared by all probes: two probes sliced by faces need 16 calls
    // between them.
    if (!m_Queue.empty())
    {
        // Copied and popped before it runs, because the step may lead to Remove, which erases
        // entries from this queue.
        const ReflectionProbeRenderStep step = m_Queue.front();
        m_Queue.pop_front();
        ExecuteStep(step);
        finished = step.kind == kProbeStepConvolveRestAndPublish;
    }
    m_SchedulingAllowed = true;
    return finished;
}

void ReflectionProbes::ExecuteStep(const ReflectionProbeRenderStep& step)
{
    ReflectionProbe& probe = *step.probe;
    const RenderSettings* settings = GetRenderSettingsPtr();
    const int32_t bounces = settings != nullptr ? std::max(1, settings->GetReflectionBounces()) : 1;
    switch (step.kind)
    {
    case kProbeStepRenderFaces:
    {
        // With a single bounce, a capture must not contain other probes' reflections, so their
        // table entries are made black while the faces are drawn. With more bounces they are left
        // alone, and each pass picks up what the previous one published.
        if (bounces == 1)
            BlackOutProbeTextures();
        ReflectionProbeTargetSet* set = AcquireTargetSet(probe);
        if (set != nullptr && set->a != nullptr)
        {
            if (probe.GetProbeType() == ReflectionProbe::kTypeCube)
                RenderFaces(probe, *set->a, step.faceMask);
            else
                RenderCard(probe, *set->a);
        }
        // Undoes the blackout, so its condition has to match the one above.
        if (bounces == 1)
            RebuildTables();
        break;
    }
    case kProbeStepConvolveFirstMip:
        Convolve(probe, true);
        break;
    case kProbeStepConvolveRestAndPublish:
        Convolve(probe, false);
        Publish(probe);
        break;
    case kProbeStepComplete:
        // Each bounce has to publish before the next starts, since the next render sees the result
        // through the tables. Publishing also returns the target set, which the following bounce
        // acquires anew.
        for (int32_t bounce = 0; bounce < bounces; ++bounce)
        {
            ExecuteStep({&probe, kAllFaces, kProbeStepRenderFaces});
            Convolve(probe, true);
            Convolve(probe, false);
            Publish(probe);
        }
        break;
    default:
        break;
    }
}

bool ReflectionProbes::EffectiveHDR(const ReflectionProbe& probe) const
{
    return probe.GetHDR() && IsFloatFormat(GetGraphicsCaps().GetDefaultFormat(kDefaultFormatHDR));
}

ReflectionProbeTargetSet* ReflectionProbes::AcquireTargetSet(ReflectionProbe& probe)
{
    ReflectionProbe::RuntimeState& state = probe.GetRuntime();
    // A probe keeps its set from the first face until Publish, so faces drawn in different Update
    // calls collect in the same texture.
    if (state.targetSet != nullptr)
        return state.targetSet;
    const Texture* target = object_cast<Texture>(Object::IDToPointer(state.targetTexture));
    const bool hdr = EffectiveHDR(probe);
    const int32_t colorSpace = GetActiveColorSpace();
    // The device key is 0 on every device here.
    uint8_t keyBytes[8 + 4 + 4 + 1 + 4 + 1] = {};
    const uint64_t deviceKey = 0;
    const int32_t type = probe.GetProbeType();
    const int32_t size = target != nullptr ? target->GetDataWidth() : probe.GetResolution();
    const uint8_t linearLDR = colorSpace == 1 && !hdr ? 1 : 0;
    // The fields are packed without gaps at offsets 0, 8, 12, 16, 17 and 21, filling all 22 bytes,
    // so equal settings hash equally. A new field needs a larger array as well as its own offset.
    std::memcpy(keyBytes, &deviceKey, 8);
    std::memcpy(keyBytes + 8, &type, 4);
    std::memcpy(keyBytes + 12, &size, 4);
    keyBytes[16] = hdr ? 1 : 0;
    std::memcpy(keyBytes + 17, &colorSpace, 4);
    keyBytes[21] = linearLDR;
    Hash128 key;
    // The second hash is seeded with the first, and the two 64-bit halves make up the 128-bit key.
    const uint64_t low = CityHash64(keyBytes, sizeof(keyBytes));
    const uint64_t high = CityHash64WithSeed(keyBytes, sizeof(keyBytes), low);
    std::memcpy(key.bytes, &low, 8);
    std::memcpy(key.bytes + 8, &high, 8);

    // Only free sets are considered, so two probes in mid-capture never draw into the same
    // textures even when their keys match.
    for (ReflectionProbeTargetSet* set : m_TargetSets)
        if (set->free && set->key == key)
        {
            set->free = false;
            state.targetSet = set;
            return set;
        }
    ReflectionProbeTargetSet* set = ZORVA_NEW(ReflectionProbeTargetSet, kMemRenderer)();
    set->key = key;
    // The first texture receives the render and is what gets published; the second is only handed
    // to the convolution as its other texture.
    set->a = CreateProbeTexture(probe, hdr, "");
    set->b = CreateProbeTexture(probe, hdr, " scratch");
    set->aID = set->a != nullptr ? set->a->GetInstanceID() : kInstanceIDNone;
    set->bID = set->b != nullptr ? set->b->GetInstanceID() : kInstanceIDNone;
    m_TargetSets.push_back(set);
    state.targetSet = set;
    return set;
}

// Only marks the set as free. Its textures stay allocated for the next probe with the same key
// until DeleteFreeTargetSets runs.
void ReflectionProbes::ReleaseTargetSet(ReflectionProbe& probe)
{
    if (probe.GetRuntime().targetSet != nullptr)
        probe.GetRuntime().targetSet->free = true;
    probe.GetRuntime().targetSet = nullptr;
}

void ReflectionProbes::DeleteFreeTargetSets()
{
    // Compacts in place. The write position never passes the read position, so no unread entry is
    // overwritten: free, used, free, used ends with kept at 2.
    size_t kept = 0;
    for (ReflectionProbeTargetSet* set : m_TargetSets)
    {
        if (!set->free)
        {
            m_TargetSets[kept++] = set;
            continue;
        }
        if (set->ownsTextures)
        {
            // Looked up by ID and not through the stored pointers, so a texture that no longer
            // exists is passed over.
            for (InstanceID id : {set->aID, set->bID})
                if (Object* texture = id != kInstanceIDNone ? Object::IDToPointer(id) : nullptr)
                    DestroyObjectHighLevel(texture);
        }
        ZORVA_DELETE(set, kMemRenderer);
    }
    m_TargetSets.resize_uninitialized(kept);
}

RenderTexture* ReflectionProbes::CreateProbeTexture(ReflectionProbe& probe, bool hdr, const char* suffix)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const Texture* target = object_cast<Texture>(Object::IDToPointer(probe.GetRuntime().targetTexture));
    int32_t size = target != nullptr ? target->GetDataWidth() : probe.GetResolution();
    const char* name = probe.GetName();
    if (size < kMinResolution)
    {
        WarningStringObject(Format("The minimum cubemap resolution is %d. The reflection probe '%s' will use this "
                                   "resolution instead when baking the cubemap.",
                                   kMinResolution, name)
                                .c_str(),
                            probe.GetInstanceID());
        size = kMinResolution;
    }
    else if (size > kMaxResolution)
    {
        WarningStringObject(Format("The maximum cubemap resolution is %d. The reflection probe '%s' will use this "
                                   "resolution instead when baking the cubemap.",
                                   kMaxResolution, name)
                                .c_str(),
                            probe.GetInstanceID());
        size = kMaxResolution;
    }
    const uint32_t format = caps.GetDefaultFormat(hdr ? kDefaultFormatHDR : kDefaultFormatLDR);
    const bool cube = probe.GetProbeType() == ReflectionProbe::kTypeCube;
    // A target with a single level has no use for filtered mips, so the capture goes without them
    // too, and Convolve then leaves it as rendered.
    const bool targetAllowsMips = target == nullptr || target->CountMipmaps() > 1;
    const bool mips = cube && targetAllowsMips;

    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    texture->SetHideFlags(reflection_probes::kProbeHideFlags);
    texture->SetName(Format("%s%s", name, suffix).c_str());
    RenderTextureDesc desc;
    desc.width = desc.height = size;
    desc.colorFormat = format;
    desc.depthFormat = kDepthFormatNone;
    desc.dimension = cube ? kTexDimCube : kTexDim2D;
    desc.flags = mips ? kRenderTextureMipMap : 0u;
    texture->SetRenderTextureDesc(desc);
    texture->GetSettings().m_FilterMode = mips ? kTexFilterTrilinear : kTexFilterBilinear;
    texture->GetSettings().m_Aniso = 0;
    texture->Create();
    return texture;
}

Camera* ReflectionProbes::GetCamera()
{
    // Held by ID, so a camera destroyed elsewhere is simply created again.
    if (Camera* camera = object_cast<Camera>(Object::IDToPointer(m_Camera)))
        return camera;
    GameObject& go = CreateGameObjectWithHideFlags("Reflection Probes Camera", true, reflection_probes::kProbeHideFlags,
                                                   "Camera", nullptr);
    Camera* camera = go.QueryComponent<Camera>();
    if (camera == nullptr)
        return nullptr;
    // Disabled because it should draw only when RenderFaces or RenderCard calls it.
    camera->SetEnabled(false);
    camera->SetCameraType(reflection_probes::kCameraKindReflection);
    m_Camera = camera->GetInstanceID();
    return camera;
}

void ReflectionProbes::RenderFaces(ReflectionProbe& probe, RenderTexture& target, uint32_t faceMask)
{
    Camera* camera = GetCamera();
    if (camera == nullptr)
        return;
    // Discarding is limited to full captures. With a partial mask the target already holds faces
    // from earlier steps, which must be kept.
    if ((faceMask & kAllFaces) == kAllFaces)
        target.DiscardContents(true, true);
    Transform& transform = *camera->GetGameObjectPtr()->GetTransformPtr();
    // Identity rotation keeps the cube's faces aligned to the world axes, however the probe object
    // is turned.
    transform.SetPositionAndRotation(reflection_probes::PositionOf(probe), Quaternionf(0, 0, 0, 1));
    // RenderCard uses the same camera with an orthographic view and its own aspect, so both are
    // set again for each cube capture.
    camera->SetOrthographic(false);
    camera->SetOcclusionCulling(probe.GetUseOcclusionCulling());
    camera->SetHDR(IsFloatFormat(target.GetCreationColorFormat()));
    reflection_probes::ProbeRenderScope scope(probe.GetShadowDistance());
    camera->SetNear(probe.GetNearClip());
    camera->SetFar(probe.GetFarClip());
    camera->SetClearFlags(probe.GetClearFlags());
    camera->SetCullingMask(probe.GetCullingMask());
    camera->SetAspect(1.0f);
    camera->SetBackgroundColor(reflection_probes::OpaqueBackground(probe.GetBackgroundColor()));
    camera->RenderToCubemap(&target, faceMask, 1, Camera::kEyeMono);
}

void ReflectionProbes::RenderCard(ReflectionProbe& probe, RenderTexture& target)
{
    Camera* camera = GetCamera();
    GameObject* probeObject = probe.GetGameObjectPtr();
    if (camera == nullptr || probeObject == nullptr)
        return;
    Transform& probeTransform = *probeObject->GetTransformPtr();
    const Quaternionf rotation = probeTransform.GetRotation();
    const Vector3f forward = RotateVectorByQuat(rotation, Vector3f(0, 0, 1));
    const Vector3f up = RotateVectorByQuat(rotation, Vector3f(0, 1, 0));
    const Vector3f scale = probeTransform.GetLossyScale();
    Transform& transform = *camera->GetGameObjectPtr()->GetTransformPtr();
    Quaternionf look;
    if (!LookRotationToQuaternion(-forward, -up, look))
        look = Quaternionf(0, 0, 0, 1);
    // Placed one near-clip distance out along forward and looking back, so the near plane falls on
    // the probe itself. With the probe at the origin, forward +z and a near clip of 0.3, the
    // camera sits at z = 0.3 and its near plane at z = 0.
    transform.SetPositionAndRotation(probeTransform.GetPosition() + forward * probe.GetNearClip(), look);
    camera->SetOrthographic(true);
    // The lower bound also keeps the division below from hitting zero. A scale of 4 by 2 gives
    // size 2 and aspect 2.
    const float size = std::max(scale.y, 0.01f);
    camera->SetOrthographicSize(size);
    camera->SetAspect(std::max(scale.x, 0.01f) / size);
    camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    camera->SetNear(probe.GetNearClip());
    camera->SetFar(probe.GetFarClip());
    camera->SetClearFlags(probe.GetClearFlags());
    camera->SetBackgroundColor(reflection_probes::OpaqueBackground(probe.GetBackgroundColor()));
    camera->SetCullingMask(probe.GetCullingMask());
    camera->SetOcclusionCulling(probe.GetUseOcclusionCulling());
    camera->SetHDR(IsFloatFormat(target.GetCreationColorFormat()));
    reflection_probes::ProbeRenderScope scope(probe.GetShadowDistance());
    RenderTexture* previous = camera->GetTargetTexture();
    camera->SetTargetTexture(&target);
    camera->StandaloneRenderDefault(Camera::kRenderFlagSetRenderTarget, nullptr, nullptr);
    // The camera outlives this call, and the pooled target may be deleted before its next use, so
    // it must not stay attached.
    camera->SetTargetTexture(previous);
}

void ReflectionProbes::Convolve(ReflectionProbe& probe, bool firstMipOnly)
{
    ReflectionProbeTargetSet* set = probe.GetRuntime().targetSet;
    // Cards and textures without mips are left unfiltered; Publish still copies them.
    if (set == nullptr || set->a == nullptr || set->b == nullptr || !set->a->GetMipMap() ||
        probe.GetProbeType() != ReflectionProbe::kTypeCube)
        return;
    // The first call handles level 1 and the second levels 2 to mips - 1, so a chain of 8 levels
    // is split into 1 and 2 to 7. With two levels nothing remains for the second call.
    const int32_t mips = set->a->CountMipmaps();
    if (firstMipOnly)
        CubemapConvolve(set->a, set->b, 0, kAllFaces, 1, 1, false);
    else if (mips > 2)
        CubemapConvolve(set->a, set->b, 0, kAllFaces, 2, mips - 1, false);
}

void ReflectionProbes::Publish(ReflectionProbe& probe)
{
    ReflectionProbe::RuntimeState& state = probe.GetRuntime();
    ReflectionProbeTargetSet* set = state.targetSet;
    if (set == nullptr || set->a == nullptr)
        return;
    // Only a render texture can be the destination. For any other target, or none, the probe's own
    // texture is used, created at the first publish and kept for later ones.
    RenderTexture* destination = object_cast<RenderTexture>(Object::IDToPointer(state.targetTexture));
    if (destination != nullptr)
        probe.DestroyOwnTexture();
    else
    {
        if (state.ownTexture == nullptr)
        {
            state.ownTexture = CreateProbeTexture(probe, EffectiveHDR(probe), "");
        }
        destination = state.ownTexture;
    }
    // Both sources are the same texture, so the blend amounts to a copy into the destination.
    if (probe.GetProbeType() == ReflectionProbe::kTypeCube)
        CubemapBlend(set->a, set->a, destination, 1.0f);
    else if (Material* copy = ImageFilters::GetBlitMaterial(ImageFilters::kBlitMaterialCopy))
    {
        if (HasGfxDevice())
            CopyTextureToFace(*copy, *set->a, destination, -1);
        RenderTexture::SetActive(nullptr);
    }
    destination->IncrementUpdateCount();
    state.ownTextureValid = true;
    state.scheduled = false;
    state.lastRenderedFrame = reflection_probes::FrameCount();
    state.dirty = false;
    // Must follow the copy, because once free the set can be lent to another probe, which draws
    // over it.
    ReleaseTargetSet(probe);
    RebuildTables();
}

// Entries keep their box, importance and mask, so the probes are still culled and chosen as
// before, only with a black cube. The default reflection is not touched.
void ReflectionProbes::BlackOutProbeTextures()
{
    std::lock_guard<std::mutex> lock(m_TableMutex);
    size_t slot = 0;
    for (ReflectionProbe* probe : m_Probes)
    {
        // The slot counter advances for cube probes only, in the order RebuildTables used. With
        // cube A, card B and cube C, the entries are A at 0 and C at 1. Probes added since the
        // last rebuild lie past the end and are skipped.
        if (probe->GetProbeType() != ReflectionProbe::kTypeCube || slot >= m_ProbeData.size())
            continue;
        ReflectionProbeData& data = m_ProbeData[slot++];
        data.texture = GetBlackCubeTextureID();
        data.textureInstance = kInstanceIDNone;
        reflection_probes::DecodeValues(nullptr, probe->GetIntensityMultiplier(), data.hdrDecode);
    }
}

ReflectionProbeData ReflectionProbes::MakeProbeData(const ReflectionProbe& probe) const
{
    ReflectionProbeData data;
    const Texture* texture = probe.GetTexture();
    // A probe with nothing to show gets the black cube; textureInstance stays kInstanceIDNone,
    // which tells this case from a real texture.
    data.texture = texture != nullptr ? texture->GetTextureID() : GetBlackCubeTextureID();
    reflection_probes::DecodeValues(texture, probe.GetIntensityMultiplier(), data.hdrDecode);
    data.boxOffset = probe.GetBoxOffset();
    data.blendDistance = probe.GetBlendDistance();
    GameObject* go = probe.GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->GetTransformPtr() : nullptr;
    data.localToWorld = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
    data.importance = probe.GetImportance();
    data.textureInstance = texture != nullptr ? texture->GetInstanceID() : kInstanceIDNone;
    data.boxProjection = probe.GetBoxProjection();
    data.isAnchor = transform != nullptr && GetReflectionProbeAnchorManager().IsAnchor(*transform);
    data.probeID = probe.GetInstanceID();
    data.cullingMask = probe.GetCullingMask();
    return data;
}

// Takes the table mutex itself, and std::mutex is not recursive, so it must not be called with
// that lock held. Boxes and data are filled in step and share one index.
void ReflectionProbes::RebuildTables()
{
    std::lock_guard<std::mutex> lock(m_TableMutex);
    m_ProbeBoxes.clear();
    m_ProbeData.clear();
    m_ProbeBoxes.reserve(m_Probes.size());
    m_ProbeData.reserve(m_Probes.size());
    const float infinity = std::numeric_limits<float>::infinity();
    const Texture* defaultTexture = object_cast<Texture>(Object::IDToPointer(m_DefaultTexture));
    for (DefaultReflectionData& slot : m_DefaultData)
    {
        // Infinite extents make the default reflection cover every position.
        slot.box = AABB(Vector3f(0, 0, 0), Vector3f(infinity, infinity, infinity));
        slot.data = ReflectionProbeData();
        slot.data.texture = defaultTexture != nullptr ? defaultTexture->GetTextureID() : GetBlackCubeTextureID();
        slot.data.textureInstance = defaultTexture != nullptr ? defaultTexture->GetInstanceID() : kInstanceIDNone;
        reflection_probes::DecodeValues(defaultTexture, m_DefaultIntensity, slot.data.hdrDecode);
    }
    for (ReflectionProbe* probe : m_Probes)
    {
        // Cards get no entry in the tables, and -1 records that.
        if (probe->GetProbeType() != ReflectionProbe::kTypeCube)
        {
            probe->GetRuntime().managerSlot = -1;
            continue;
        }
        // Read before the push below, so it is the index this probe's entry is about to take.
        probe->GetRuntime().managerSlot = int32_t(m_ProbeData.size());
        Vector3f centre, extents;
        probe->GetWorldBox(centre, extents);
        m_ProbeBoxes.push_back(AABB(centre, extents));
        m_ProbeData.push_back(MakeProbeData(*probe));
    }
}
