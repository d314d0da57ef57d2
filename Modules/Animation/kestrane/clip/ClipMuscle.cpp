/*
 * Creates a clip constant, computes clip time, and reads transforms and human poses out of a
 * constant. A lookup takes two steps: m_IndexArray turns a fixed muscle slot into a curve index,
 * then a small source object turns that index into a float, from a plain array or from one side of
 * the start and stop pairs. TransformFrom and PoseFrom are templates over those sources, so the
 * public readers differ mainly in the source they pass. ComputeClipTime stands apart and works on
 * plain numbers.
 */
#include "Modules/Animation/kestrane/clip/ClipMuscle.h"

#include "Modules/Animation/kestrane/DataBlock.h"

#include <cmath>

namespace kestrane
{
namespace
{
// The values of one source by curve index; an index at or past count (no valid block has one) reads 0.
struct FloatSource
{
    const float* values;
    uint32_t count;
    // The cast turns a negative index into a huge one, so a single comparison rejects both ends.
    float operator()(int32_t k) const { return uint32_t(k) < count ? values[k] : 0.0f; }
};

// Reads one side of the start and stop pairs; a null array reads 0 whatever the count says.
struct DeltaSource
{
    const ValueDelta* deltas;
    uint32_t count;
    bool stop;
    float operator()(int32_t k) const
    {
        if (deltas == nullptr || uint32_t(k) >= count)
            return 0.0f;
        return stop ? deltas[k].m_Stop : deltas[k].m_Start;
    }
};

// The missing value stands in just for a slot that holds -1. A mapped slot whose index is out of
// range gets the source's 0 instead, even for a rotation's w.
template <class Source>
float ValueAt(const ClipMuscleConstant& constant, const Source& source, int32_t index, float missing = 0.0f)
{
    const int32_t k = constant.m_IndexArray[index];
    return k == -1 ? missing : source(k);
}

// Takes seven consecutive slots from b: position at b to b + 2, rotation at b + 3 to b + 6. With
// no rotation slot mapped, w defaults to 1 and the result is the identity.
template <class Source> xform TransformFrom(const ClipMuscleConstant& constant, const Source& source, int32_t b)
{
    xform x;
    x.t =
        float3(ValueAt(constant, source, b), ValueAt(constant, source, b + 1), ValueAt(constant, source, b + 2), 0.0f);
    const float4 q(ValueAt(constant, source, b + 3), ValueAt(constant, source, b + 4), ValueAt(constant, source, b + 5),
                   ValueAt(constant, source, b + 6, 1.0f));
    // All-zero rotation values have no direction; they read as the identity.
    math::Store(math::QuatNormalizeSafe(math::Load(q)), x.q);
    return x;
}

template <class Source> void PoseFrom(const ClipMuscleConstant& constant, const Source& source, HumanPose& pose)
{
    pose.m_RootX = TransformFrom(constant, source, kRootCurveIndex);
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
    {
        const xform x = TransformFrom(constant, source, kGoalCurveIndex + kCurvesPerTransform * int32_t(g));
        pose.m_GoalArray[g].m_X.t = x.t;
        pose.m_GoalArray[g].m_X.q = x.q;
    }
    for (uint32_t j = 0; j < kHumanDoFCount; ++j)
        pose.m_DoFArray[j] = ValueAt(constant, source, 42 + int32_t(j));
    for (uint32_t i = 0; i < kHandDoFCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = ValueAt(constant, source, 97 + int32_t(i));
        pose.m_RightHandPose.m_DoFArray[i] = ValueAt(constant, source, 117 + int32_t(i));
    }
    for (uint32_t k = 0; k < kHumanTDoFCount; ++k)
    {
        // Translations start at slot 137 with three slots each, so k = 2 reads slots 143, 144 and
        // 145.
        const int32_t b = 137 + 3 * int32_t(k);
        pose.m_TDoFArray[k] = float3(ValueAt(constant, source, b), ValueAt(constant, source, b + 1),
                                     ValueAt(constant, source, b + 2), 0.0f);
    }
}

// Both ends are inclusive.
bool AnyIndex(const ClipMuscleConstant& constant, int32_t first, int32_t last)
{
    for (int32_t i = first; i <= last; ++i)
        if (constant.m_IndexArray[i] != -1)
            return true;
    return false;
}

// Null values give a count of 0, so mapped slots read 0 and transforms come out at the origin with
// no rotation.
FloatSource Sampled(const ClipMuscleConstant& constant, const float* values)
{
    return {values, values != nullptr ? GetClipCurveCount(constant) : 0u};
}
} // namespace

ClipMuscleConstant* CreateClipMuscleConstant(Clip* clip, RuntimeBaseAllocator& allocator)
{
    ClipMuscleConstant* constant = CreateRecord<ClipMuscleConstant>(allocator, 16);
    if (constant == nullptr)
        return nullptr;
    constant->m_Clip = clip;
    constant->m_Mirror = false;
    constant->m_StartTime = 0.0f;
    constant->m_StopTime = 1.0f;
    constant->m_Level = 0.0f;
    constant->m_CycleOffset = 0.0f;
    constant->m_LoopTime = constant->m_LoopBlend = constant->m_LoopBlendOrientation = false;
    constant->m_LoopBlendPositionY = constant->m_LoopBlendPositionXZ = false;
    constant->m_KeepOriginalOrientation = false;
    constant->m_KeepOriginalPositionY = true;
    constant->m_KeepOriginalPositionXZ = false;
    constant->m_HeightFromFeet = false;

    // The count is read through m_Clip, so the clip must be set first. If the deltas cannot be
    // allocated, the constant is still returned, with a delta count of 0.
    const uint32_t count = GetClipCurveCount(*constant);
    ValueDelta* deltas = AllocateArray<ValueDelta>(allocator, count, 4);
    constant->m_ValueArrayDeltaCount = deltas != nullptr ? count : 0;
    constant->m_ValueArrayDelta = deltas;
    constant->m_ValueArrayReferencePoseCount = 0;
    return constant;
}

// For a looping clip from 1 s to 3 s, time 1.25 gives cycles 1, a fraction of 0.25 and clip time
// 1.5. Time -0.25 with negativeTime set gives the fraction -0.25, lifted to 0.75, and clip time
// 2.5. Without looping, time is clamped to 0 to 1, the cycle offset is ignored and cycles is 0.
float ComputeClipTime(bool loop, float& normalizedTime, float& cycles, bool negativeTime, float time, float startTime,
                      float stopTime, float cycleOffset, float speed, float sampleRate)
{
    const float duration = stopTime - startTime;
    const bool snap = sampleRate > 0.0f && duration > 0.0f;
    float whole = 0.0f;
    const float fraction = std::modf(time + cycleOffset, &whole);
    cycles = loop ? whole : 0.0f;
    float u = loop ? fraction : std::fmin(std::fmax(time, 0.0f), 1.0f);
    if (loop && negativeTime)
        u += 1.0f;
    // The flip comes after wrapping, so cycles still counts the time passed in, not the direction
    // of play. A speed of -0 also counts as reverse.
    if (std::signbit(speed))
        u = 1.0f - u;
    float clipTime = startTime + duration * u;
    if (snap)
    {
        // Rounds to the nearest sample: at rate 30, 1.51 s is 45.3 samples, which becomes 45 and
        // 1.5 s. The normalised time is then derived again so that both describe the same instant,
        // and clamped because rounding can step past an end.
        clipTime = std::round(clipTime * sampleRate) / sampleRate;
        u = std::fmin(std::fmax((clipTime - startTime) / duration, 0.0f), 1.0f);
    }
    normalizedTime = u;
    return clipTime;
}

xform GetMotionXFromValues(const ClipMuscleConstant& constant, const float* values, int32_t firstIndex)
{
    return TransformFrom(constant, Sampled(constant, values), firstIndex);
}

// Uses the recorded pairs rather than sampling, so it reflects whatever was last stored in
// m_ValueArrayDelta.
xform GetStartX(const ClipMuscleConstant& constant, int32_t firstIndex)
{
    return TransformFrom(
        constant, DeltaSource{constant.m_ValueArrayDelta.Get(), constant.m_ValueArrayDeltaCount, false}, firstIndex);
}

xform GetStopX(const ClipMuscleConstant& constant, int32_t firstIndex)
{
    return TransformFrom(constant, DeltaSource{constant.m_ValueArrayDelta.Get(), constant.m_ValueArrayDeltaCount, true},
                         firstIndex);
}

void HumanPoseFromValues(const ClipMuscleConstant& constant, const float* values, HumanPose& pose)
{
    PoseFrom(constant, Sampled(constant, values), pose);
}

// The pairs come from the caller but their count from the constant, so the array must hold at
// least m_ValueArrayDeltaCount entries.
void HumanPoseFromStartValues(const ClipMuscleConstant& constant, const ValueDelta* deltas, HumanPose& pose)
{
    PoseFrom(constant, DeltaSource{deltas, deltas != nullptr ? constant.m_ValueArrayDeltaCount : 0u, false}, pose);
}

void HumanPoseFromReferencePose(const ClipMuscleConstant& constant, const float* referencePose, HumanPose& pose)
{
    PoseFrom(constant,
             FloatSource{referencePose, referencePose != nullptr ? constant.m_ValueArrayReferencePoseCount : 0u}, pose);
}

bool HasMotionCurves(const ClipMuscleConstant& constant)
{
    return AnyIndex(constant, 0, 6);
}

bool HasRootCurves(const ClipMuscleConstant& constant)
{
    return AnyIndex(constant, 7, 13);
}

bool HasHumanCurves(const ClipMuscleConstant& constant)
{
    // Slots 14 to 199: goals, muscles, fingers and translations, without motion or root.
    return AnyIndex(constant, 14, int32_t(kClipIndexArrayCount) - 1);
}

uint32_t GetClipCurveCount(const ClipMuscleConstant& constant)
{
    const Clip* clip = constant.m_Clip.Get();
    return clip != nullptr ? ClipCurveCount(*clip) : 0u;
}
} // namespace kestrane
