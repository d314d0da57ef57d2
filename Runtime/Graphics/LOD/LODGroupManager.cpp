/*
 * Chooses, for each camera, which levels of the registered groups are shown and how far a
 * transition has come. UpdateLODGroup turns a group's screen heights into distance-like thresholds
 * in m_Records; UpdateCameraLODs compares them with a scaled camera distance and writes a mask and
 * a fade per record; ComputeLODFade turns these into one renderer's fade. Each camera's masks and
 * fades run parallel to m_Records, so entries are added, removed and cleared in all of them
 * together. Record 0 is a placeholder, which lets index 0 mean no record. Moved groups count from
 * their new place once UpdateChangedTransforms has run.
 */
#include "Runtime/Graphics/LOD/LODGroupManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Input/TimeHelper.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
TransformChangeSystemHandle s_LODPositionRotationSystem = -1;
TransformChangeSystemHandle s_LODScaleSystem = -1;
LODGroupManager* s_MainLODGroupManager = nullptr;
// Manager indices in use, one bit each; the main manager takes the first.
uint64_t s_LODManagerIndices = 0;

uint32_t AllocateLODManagerIndex()
{
    for (uint32_t i = 0; i < 64; ++i)
        if ((s_LODManagerIndices & (uint64_t(1) << i)) == 0)
        {
            s_LODManagerIndices |= uint64_t(1) << i;
            return i;
        }
    ErrorString("Too many LOD group managers.");
    return 63;
}

uint32_t LODFadeBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float LODFadeFromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

bool IsAnimatedLODFade(float parameter)
{
    const uint32_t bits = LODFadeBits(parameter);
    return bits == kLODFadeAnimatedFirst || bits == kLODFadeAnimated;
}

Transform* LODTransformOf(LODGroup& group)
{
    GameObject* go = group.GetGameObjectPtr();
    return go != nullptr ? go->GetTransformPtr() : nullptr;
}

// False when step does not animate: the caller then shows the level at once.
bool AnimateLODCrossFade(float parameter, uint32_t bit, uint8_t& mask, float& fade, float step, int level)
{
    if (step <= 0.0f)
        return false;
    // The fade is the share of the finer level in a pair. Entering level 1 (bit 2) from level 0
    // sets mask 3 and fade 1; with a step of 0.25 the next four updates bring it to 0 and leave
    // mask 2. Going back to a finer level runs the fade up to 1 instead, and turning round halfway
    // continues from the value reached.
    if (LODFadeBits(parameter) == kLODFadeAnimated)
    {
        if (mask == (bit >> 1))
        {
            mask = uint8_t(bit | (bit >> 1));
            fade = 1.0f;
            return true;
        }
        if (mask == uint8_t(bit | (bit >> 1)))
        {
            fade -= step;
            if (fade <= 0.0f)
            {
                mask = uint8_t(bit);
                fade = 0.0f;
            }
            return true;
        }
    }
    // Level 7 has no next bit. Without this return, 128 | 256 would be cut to 128 below and the
    // settled mask taken for a running fade.
    if (level == 7)
        return false;
    if (mask == (bit << 1))
    {
        mask = uint8_t(bit | (bit << 1));
        fade = 0.0f;
        return true;
    }
    if (mask == uint8_t(bit | (bit << 1)))
    {
        fade += step;
        if (fade >= 1.0f)
        {
            mask = uint8_t(bit);
            fade = 0.0f;
        }
        return true;
    }
    // Reached when the level is already settled, or from a mask that is no neighbour's, such as 0
    // on a camera's first update.
    return false;
}
} // namespace

LODGroupManager::LODGroupManager()
    : m_ManagerIndex(AllocateLODManagerIndex()), m_Records(kMemRenderer), m_Cameras(kMemRenderer)
{
    m_Records.push_back(LODGroupRecord{});
}

LODGroupManager::~LODGroupManager()
{
    for (CameraLODData* data : m_Cameras)
        ZORVA_DELETE(data, kMemRenderer);
    m_Cameras.clear();
    s_LODManagerIndices &= ~(uint64_t(1) << m_ManagerIndex);
}

double LODGroupManager::Now() const
{
    return m_TimeSource != nullptr ? m_TimeSource() : GetElapsedRealtime();
}

uint32_t LODGroupManager::AddLODGroup(LODGroup& group, const Vector3f& worldPoint, bool registerInterest,
                                      float worldSize)
{
    if (m_Records.size() >= kMaxRecords)
    {
        WarningStringObject("Reaching maximum allowed number of LODGroups. Skipping.", group.GetInstanceID());
        return 0;
    }
    const uint32_t index = uint32_t(m_Records.size());
    m_Records.push_back(LODGroupRecord{});
    if (registerInterest)
        if (Transform* transform = LODTransformOf(group))
            if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
            {
                const TransformAccess access = transform->GetTransformAccess();
                if (s_LODPositionRotationSystem >= 0)
                    dispatch->SetSystemInterested(*access.hierarchy, access.index, s_LODPositionRotationSystem, true);
                if (s_LODScaleSystem >= 0)
                    dispatch->SetSystemInterested(*access.hierarchy, access.index, s_LODScaleSystem, true);
            }
    UpdateLODGroup(index, group, worldPoint, worldSize);
    // Each camera gets its entry at once, to stay as long as m_Records. Mask 0 means that nothing
    // has been shown yet, so an animated level appears without a fade the first time.
    for (CameraLODData* data : m_Cameras)
    {
        data->masks.push_back(0);
        data->fades.push_back(0.0f);
    }
    m_Records[index].forceMask = 0;
    return index;
}

void LODGroupManager::RemoveLODGroup(uint32_t index)
{
    if (index == 0 || index >= m_Records.size())
        return;
    LODGroupRecord& record = m_Records[index];
    if (record.group != nullptr && s_LODPositionRotationSystem >= 0)
        if (Transform* transform = LODTransformOf(*record.group))
            if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
            {
                const TransformAccess access = transform->GetTransformAccessNoFence();
                if (access.hierarchy != nullptr && TransformChangeDispatch::IsSystemInterested(
                                                       *access.hierarchy, access.index, s_LODPositionRotationSystem))
                {
                    dispatch->SetSystemInterested(*access.hierarchy, access.index, s_LODPositionRotationSystem, false);
                    if (s_LODScaleSystem >= 0)
                        dispatch->SetSystemInterested(*access.hierarchy, access.index, s_LODScaleSystem, false);
                }
            }
    // The last record fills the gap: with records 1 to 5, removing 2 moves 5 to 2 and its group is
    // told the new index. When the removed record is itself the last, no other group is affected.
    const uint32_t last = uint32_t(m_Records.size() - 1);
    if (index != last && m_Records[last].group != nullptr)
        m_Records[last].group->SetLODGroupIndex(index);
    m_Records[index] = m_Records[last];
    m_Records.pop_back();
    for (CameraLODData* data : m_Cameras)
    {
        data->masks[index] = data->masks[last];
        data->fades[index] = data->fades[last];
        data->masks.pop_back();
        data->fades.pop_back();
    }
}

void LODGroupManager::UpdateLODGroup(uint32_t index, LODGroup& group, const Vector3f& worldPoint, float worldSize)
{
    LODGroupRecord& record = m_Records[index];
    record.worldReferencePoint = worldPoint;
    record.worldSize = worldSize;
    record.group = &group;
    const int count = std::min(group.GetLODCount(), int(LODGroup::kMaxLevels));
    record.lodCount = uint32_t(count);
    record.cullDistance = 0.0f;

    bool treeBillboard = false;
    if (count > 0 && group.GetLOD(count - 1).renderers.size() == 1)
        if (Renderer* last = group.GetLOD(count - 1).renderers[0].renderer.Dereference())
            treeBillboard = last->GetRendererType() == kRendererBillboard ||
                            (last->GetRendererType() == kRendererMesh && group.GetLastLODIsBillboard());
    const int32_t fadeMode = group.GetFadeMode();
    // SpeedTree mode cross-fades only at the end: with four levels, from level 2 on when the last
    // is a billboard, and in level 3 alone otherwise.
    int firstFading = 0;
    if (fadeMode == kLODFadeSpeedTree)
        firstFading = treeBillboard ? (count < 3 ? 0 : count - 2) : count - 1;

    const bool sized = std::fabs(worldSize) > 0.000001f;
    bool stopped = false;
    for (int i = 0; i < count; ++i)
    {
        const LOD& lod = group.GetLOD(i);
        // Thresholds are in the unit of c in UpdateCameraLODs: size 2 at height 0.5 gives 4. With
        // a 90 degree field of view and a bias of 1, c is twice the distance, so that level ends 2
        // units from the camera.
        record.thresholds[i] = worldSize / lod.screenRelativeHeight;
        record.fadeParameters[i] = 0.0f;
        // Kept as the largest threshold, so that one comparison can cull the group whatever order
        // the heights have.
        record.cullDistance = std::max(record.cullDistance, record.thresholds[i]);
        if (!sized || stopped)
            continue;
        if (i >= firstFading && fadeMode != kLODFadeNone)
        {
            // The first fading level gets a mark of its own, because a finer level before it does
            // not fade and the switch into it is immediate. When level 0 fades, it is that first
            // level.
            if (group.GetAnimateCrossFading())
                record.fadeParameters[i] = LODFadeFromBits(i == firstFading ? kLODFadeAnimatedFirst : kLODFadeAnimated);
            if (i == 7)
            {
                // No bit is left for the culled state after the eighth level.
                if (!lod.renderers.empty())
                    WarningStringObject(Format("Cross-fading from LOD%d to Culled is disabled.", 7).c_str(),
                                        group.GetInstanceID());
                stopped = true;
                continue;
            }
            const float width = lod.fadeTransitionWidth;
            if (!group.GetAnimateCrossFading() && width > 0.00001f)
            {
                // The parameter is the length of the fade band in threshold units. For size 1,
                // previous height 0.6, height 0.3 and width 0.5 the threshold is 3.33, the band
                // starts at height 0.45, which is 2.22, and the parameter is 1.11.
                const float previous = i == 0 ? 1.0f : group.GetLOD(i - 1).screenRelativeHeight;
                const float height = lod.screenRelativeHeight;
                record.fadeParameters[i] =
                    std::max(0.0f, record.thresholds[i] - worldSize / (height + width * (previous - height)));
            }
        }
        else if (fadeMode == kLODFadeSpeedTree)
            record.fadeParameters[i] = -0.0f;
    }
}

void LODGroupManager::UpdateChangedTransforms()
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (dispatch == nullptr)
        return;
    // The group on a changed transform's game object, when it holds a record.
    const auto groupAt = [this](const TransformAccess& access) -> LODGroup*
    {
        Transform* transform = access.hierarchy->mainThreadOnlyTransformPointers[access.index];
        GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        LODGroup* group = go != nullptr ? go->QueryComponent<LODGroup>() : nullptr;
        const uint32_t index = group != nullptr ? group->GetLODGroupIndex() : 0;
        return index != 0 && index < m_Records.size() ? group : nullptr;
    };
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    if (s_LODPositionRotationSystem >= 0)
    {
        dispatch->GetChangedTransforms(s_LODPositionRotationSystem, changed);
        for (const TransformAccess& access : changed)
            if (LODGroup* group = groupAt(access))
                m_Records[group->GetLODGroupIndex()].worldReferencePoint = group->GetWorldReferencePoint();
    }
    if (s_LODScaleSystem >= 0)
    {
        changed.clear();
        dispatch->GetChangedTransforms(s_LODScaleSystem, changed);
        // The thresholds depend on the world size, so a scale change rebuilds the whole record,
        // while a move above replaces only the reference point.
        for (const TransformAccess& access : changed)
            if (LODGroup* group = groupAt(access))
                UpdateLODGroup(group->GetLODGroupIndex(), *group, group->GetWorldReferencePoint(),
                               group->GetWorldScaleFactor() * group->GetSize());
    }
}

namespace
{
// Inlined into the camera's pass over the records: a call per record with its mask and fade behind pointers
// cost about as much as the selection itself.
inline __attribute__((always_inline)) void SelectRecordLOD(const LODGroupRecord& record, int32_t maximumLevel,
                                                           uint32_t firstBit, uint8_t& mask, float& fade, float c,
                                                           float step)
{
    if (record.forceMask != 0)
    {
        mask = record.forceMask;
        fade = 0.0f;
        return;
    }
    const uint32_t count = record.lodCount;
    if (maximumLevel >= int32_t(count) || c >= record.cullDistance)
    {
        const bool animatedLast = count > 0 && count < 8 && IsAnimatedLODFade(record.fadeParameters[count - 1]);
        // A bit no renderer carries stands for "culled" while the last level fades out.
        const uint32_t culled = 1u << count;
        // With three levels culled is 8: mask 4 becomes 12 with fade 1, and the fade then falls by
        // step until it is used up.
        if (animatedLast && step > 0.0f)
        {
            if (mask == (culled >> 1))
            {
                mask = uint8_t(culled | (culled >> 1));
                fade = 1.0f;
                return;
            }
            if (mask == uint8_t(culled | (culled >> 1)))
            {
                fade -= step;
                if (fade > 0.0f)
                    return;
            }
        }
        // The culled bit stays set instead of 0, so that AnimateLODCrossFade recognises the state
        // and fades the last level in when the camera returns.
        mask = animatedLast ? uint8_t(culled) : 0;
        fade = 0.0f;
        return;
    }
    // firstBit has to be the bit of the clamped maximumLevel, as bit and i advance together; finer
    // levels are not looked at.
    uint32_t bit = firstBit;
    for (uint32_t i = uint32_t(std::max(maximumLevel, 0)); i < count; ++i, bit <<= 1)
    {
        const float threshold = record.thresholds[i];
        // Written this way round, a NaN on either side skips the level.
        if (!(c < threshold))
            continue;
        const float parameter = record.fadeParameters[i];
        if (parameter > 0.0f)
        {
            // In the band worked out in UpdateLODGroup, c = 3 leaves 0.33 of 1.11, so both levels
            // are shown with a fade of 0.3. For the last level the next bit belongs to no
            // renderer, and the level fades out to nothing.
            if (parameter > threshold - c)
            {
                mask = uint8_t(bit | (bit << 1));
                fade = (threshold - c) / parameter;
            }
            else
            {
                mask = uint8_t(bit);
                fade = 0.0f;
            }
        }
        else if (LODFadeBits(parameter) == 0x80000000u)
        {
            // Progress through the level itself, 0 at its near end and 1 at its far end: between
            // thresholds 2 and 5, c = 3 gives 0.33. Level 0 starts at worldSize, the threshold of
            // a screen height of 1.
            const float previous = i == 0 ? record.worldSize : record.thresholds[i - 1];
            mask = uint8_t(bit);
            fade = (c - previous) / (threshold - previous);
        }
        else if (IsAnimatedLODFade(parameter))
        {
            if (!AnimateLODCrossFade(parameter, bit, mask, fade, step, int(i)))
            {
                mask = uint8_t(bit);
                fade = 0.0f;
            }
        }
        else
        {
            mask = uint8_t(bit);
            fade = 0.0f;
        }
        return;
    }
    mask = 0;
    fade = 0.0f;
}
} // namespace

void SelectLOD(const LODGroupRecord& record, int32_t maximumLevel, uint32_t firstBit, uint8_t& mask, float& fade,
               float c, float step)
{
    SelectRecordLOD(record, maximumLevel, firstBit, mask, fade, c, step);
}

// The returned data belongs to the manager and lasts until the camera is purged or removed; adding
// or removing groups changes its arrays.
const CameraLODData& LODGroupManager::UpdateCameraLODs(int32_t cameraID, const CameraLODParameters& parameters,
                                                       float deltaTime)
{
    CameraLODData* data = nullptr;
    for (CameraLODData* candidate : m_Cameras)
        if (candidate->cameraID == cameraID)
            data = candidate;
    const double now = Now();
    if (data == nullptr)
    {
        data = ZORVA_NEW(CameraLODData, kMemRenderer)();
        data->cameraID = cameraID;
        data->masks = dynamic_array<uint8_t>(kMemRenderer);
        data->fades = dynamic_array<float>(kMemRenderer);
        data->masks.resize_initialized(m_Records.size(), 0);
        data->fades.resize_initialized(m_Records.size(), 0.0f);
        // Far enough back that the first ask computes.
        data->lastComputed = now - 1.0;
        m_Cameras.push_back(data);
    }
    const double age = now - data->lastComputed;
    // A repeated request within a millisecond gets the stored result, so animated fades do not
    // advance twice by deltaTime. A clock that went back gives a negative age and computes anew.
    if (age >= 0.0 && age <= 0.001)
        return *data;
    data->lastComputed = now;

    const float a =
        parameters.orthographic ? parameters.orthoSize : std::tan(parameters.fieldOfView * float(M_PI) / 360.0f);
    // A larger bias shrinks c, so levels hold farther out: a bias of 2 doubles the distance. An
    // orthographic view uses the factor alone, as size on screen does not depend on distance
    // there.
    const float factor = 2.0f * a / m_LODBias;
    const float step = deltaTime / m_CrossFadeDuration;
    const int32_t maximumLevel = m_MaximumLODLevel;
    const uint32_t firstBit = 1u << std::min(std::max(maximumLevel, 0), 7);
    const LODGroupRecord* records = m_Records.data();
    const size_t count = std::min(m_Records.size(), std::min(data->masks.size(), data->fades.size()));
    // Each record's mask and fade are kept in registers while it is selected: byte stores through the arrays
    // would make the compiler read everything else again.
    uint8_t* masks = data->masks.data();
    float* fades = data->fades.data();
    const Vector3f eye = parameters.cameraPosition;
    const bool orthographic = parameters.orthographic;
    for (size_t r = 1; r < count; ++r)
    {
        const LODGroupRecord& record = records[r];
        float c = factor;
        if (!orthographic)
        {
            const Vector3f d = eye - record.worldReferencePoint;
            c = factor * std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        }
        uint8_t mask = masks[r];
        float fade = fades[r];
        SelectRecordLOD(record, maximumLevel, firstBit, mask, fade, c, step);
        masks[r] = mask;
        fades[r] = fade;
    }
    return *data;
}

void LODGroupManager::PurgeUnusedCameraData()
{
    const double now = Now();
    for (size_t i = 0; i < m_Cameras.size();)
    {
        // A camera not updated for longer than a cross-fade takes has no fade worth resuming; if
        // it is asked for again it starts from mask 0. After a removal i is not advanced, because
        // the entry moved into its slot has yet to be tested.
        if (now - m_Cameras[i]->lastComputed > double(m_CrossFadeDuration))
        {
            ZORVA_DELETE(m_Cameras[i], kMemRenderer);
            m_Cameras[i] = m_Cameras.back();
            m_Cameras.pop_back();
        }
        else
            ++i;
    }
}

void LODGroupManager::RemoveCameraData(int32_t cameraID)
{
    for (size_t i = 0; i < m_Cameras.size(); ++i)
        if (m_Cameras[i]->cameraID == cameraID)
        {
            ZORVA_DELETE(m_Cameras[i], kMemRenderer);
            m_Cameras[i] = m_Cameras.back();
            m_Cameras.pop_back();
            return;
        }
}

void LODGroupManager::Clear()
{
    // Shrinks to the placeholder, which is in the array from construction on, so no uninitialized
    // entry appears.
    m_Records.resize_uninitialized(1);
    for (CameraLODData* data : m_Cameras)
    {
        data->masks.resize_uninitialized(1);
        data->fades.resize_uninitialized(1);
    }
}

TransformChangeSystemHandle LODGroupManager::GetPositionRotationSystem()
{
    return s_LODPositionRotationSystem;
}

TransformChangeSystemHandle LODGroupManager::GetScaleSystem()
{
    return s_LODScaleSystem;
}

void LODGroupManager::RegisterTransformSystems()
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (dispatch == nullptr)
        return;
    using Kinds = TransformChangeDispatch;
    // Rotation counts too, because a reference point away from the transform's origin swings with
    // it. A handle already held is kept, so calling twice registers once.
    if (s_LODPositionRotationSystem < 0)
        s_LODPositionRotationSystem = dispatch->RegisterSystem(
            "kSystemLODGroupPositionRotation", Kinds::KindBit(Kinds::kTranslation) | Kinds::KindBit(Kinds::kRotation));
    if (s_LODScaleSystem < 0)
        s_LODScaleSystem = dispatch->RegisterSystem("kSystemLODGroupScale", Kinds::KindBit(Kinds::kScale));
}

void LODGroupManager::UnregisterTransformSystems()
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (dispatch != nullptr && s_LODPositionRotationSystem >= 0)
        dispatch->UnregisterSystem(s_LODPositionRotationSystem);
    if (dispatch != nullptr && s_LODScaleSystem >= 0)
        dispatch->UnregisterSystem(s_LODScaleSystem);
    s_LODPositionRotationSystem = -1;
    s_LODScaleSystem = -1;
}

float ComputeLODFade(uint8_t rendererMask, uint8_t groupMask, float groupFade)
{
    // One level, or more than two, by clearing the lowest bits: without the processor's population count the
    // builtin is a library call for every renderer filled.
    const uint32_t mask = groupMask;
    const uint32_t lowestCleared = mask & (mask - 1);
    // A single level returns its progress negated, 0.25 as -0.25, which keeps it apart from the
    // positive values of a cross-fade.
    if (mask != 0 && lowestCleared == 0)
        return std::min(-groupFade, 0.0f);
    // Nothing fades for a renderer in both levels of the pair, for an empty mask, or for a mask of
    // three or more levels, such as a forced mask may hold.
    if ((groupMask & ~rendererMask) == 0 || (lowestCleared & (lowestCleared - 1)) != 0)
        return 0.0f;
    // The clamps keep the result off 0, which stands for no fade above, and off 0.5 and 1. With a
    // group fade of 0.3 a renderer in the finer level gets 0.3 and one in the coarser level 0.7.
    const float f = groupFade <= 0.5f ? std::clamp(groupFade, 0.001f, 0.499f) : std::clamp(groupFade, 0.501f, 0.999f);
    // In the coarser level of the pair the renderer fades out as the finer one fades in.
    return (groupMask & (rendererMask >> 1)) != 0 ? 1.0f - f : f;
}

LODGroupManager* GetLODGroupManagerPtr()
{
    return s_MainLODGroupManager;
}

LODGroupManager& GetLODGroupManager()
{
    // Requires that CreateLODGroupManager has run; a caller that may come earlier or after the
    // destruction has to test GetLODGroupManagerPtr instead.
    return *s_MainLODGroupManager;
}

void CreateLODGroupManager()
{
    if (s_MainLODGroupManager != nullptr)
        return;
    s_MainLODGroupManager = ZORVA_NEW(LODGroupManager, kMemRenderer)();
    LODGroupManager::RegisterTransformSystems();
}

void DestroyLODGroupManager()
{
    LODGroupManager::UnregisterTransformSystems();
    ZORVA_DELETE(s_MainLODGroupManager, kMemRenderer);
    s_MainLODGroupManager = nullptr;
}

uint32_t GetLODGroupManagerCount()
{
    return uint32_t(__builtin_popcountll(s_LODManagerIndices));
}
