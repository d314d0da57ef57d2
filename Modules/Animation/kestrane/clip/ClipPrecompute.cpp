/*
 * Samples a clip to fill in the derived fields of its constant. PrecomputeClipStartStop stores the
 * values at both ends and must run before PrecomputeClipAverageSpeed, which reads m_StartX when
 * orientation is baked or kept. The second function steps through the clip and averages the
 * movement between neighbouring samples. Both go through ClipSampler, which holds the cache and
 * output buffer for one series of samples.
 */
#include "Modules/Animation/kestrane/clip/ClipPrecompute.h"

#include "Modules/Animation/kestrane/clip/ClipRootMotion.h"
#include "Modules/Animation/kestrane/human/HumanPoseOps.h"
#include "Modules/Animation/kestrane/memory/HeapAllocator.h"

#include <cmath>

namespace kestrane
{
namespace
{
// The clip's cache and one buffer, released on leaving.
class ClipSampler
{
public:
    explicit ClipSampler(const Clip& clip)
        : m_Clip(clip), m_Allocator(kMemTempAlloc), m_Cache(CreateClipCache(clip, m_Allocator)),
          m_Buffer(CreateClipOutputBuffer(clip, m_Allocator))
    {
    }
    ~ClipSampler()
    {
        DestroyClipOutputBuffer(m_Buffer, m_Allocator);
        DestroyClipCache(m_Cache, m_Allocator);
    }
    // A copy would release the same cache and buffer a second time.
    ClipSampler(const ClipSampler&) = delete;
    ClipSampler& operator=(const ClipSampler&) = delete;

    // The returned pointer is the sampler's own buffer, so the next call overwrites what it points
    // to.
    const float* Sample(float time)
    {
        EvaluateClip(m_Clip, *m_Cache, time, *m_Buffer);
        return m_Buffer->values;
    }

private:
    const Clip& m_Clip;
    // Members are initialised in the order they are declared, so the allocator has to stay above
    // the cache and buffer created from it.
    memory::HeapAllocator m_Allocator;
    ClipCache* m_Cache;
    ClipOutputBuffer* m_Buffer;
};

// Motion curves are returned as they are, without the offset. Root curves keep their position, but
// their rotation is reduced to the heading and turned by the offset. With baked orientation the
// heading is that of m_StartX throughout, so no turning is measured.
xform MotionX(const ClipMuscleConstant& c, const float* values, const float4& offset)
{
    if (HasMotionCurves(c))
        return GetMotionXFromValues(c, values, kMotionCurveIndex);
    xform x = GetMotionXFromValues(c, values, kRootCurveIndex);
    const float4 basis = c.m_LoopBlendOrientation ? c.m_StartX.q : x.q;
    math::Store(math::QuatNormalize(math::QuatMul(math::Load(offset), math::Load(HeadingRotation(basis)))), x.q);
    return x;
}
} // namespace

void PrecomputeClipStartStop(ClipMuscleConstant& c, bool human)
{
    const Clip* clip = c.m_Clip.Get();
    if (clip == nullptr)
        return;
    const uint32_t curveCount = ClipCurveCount(*clip);
    // Two samplers, because the start and stop values are needed side by side and one sampler
    // holds a single set.
    ClipSampler atStart(*clip), atStop(*clip);
    const float* a = atStart.Sample(c.m_StartTime);
    const float* b = atStop.Sample(c.m_StopTime);

    ValueDelta* deltas = c.m_ValueArrayDelta.Get();
    // Stops at the shorter of the delta array and the clip's curves.
    for (uint32_t i = 0; deltas != nullptr && i < c.m_ValueArrayDeltaCount && i < curveCount; ++i)
    {
        deltas[i].m_Start = a[i];
        deltas[i].m_Stop = b[i];
    }
    c.m_StartX = GetMotionXFromValues(c, a, kRootCurveIndex);
    c.m_StopX = GetMotionXFromValues(c, b, kRootCurveIndex);
    if (!human)
        return;
    HumanPose startPose, stopPose;
    // HumanPoseFromValues fills only part of a pose, so the rest needs defined values before the
    // subtraction.
    HumanPoseInit(startPose);
    HumanPoseInit(stopPose);
    HumanPoseFromValues(c, a, startPose);
    HumanPoseFromValues(c, b, stopPose);
    HumanPoseSub(c.m_DeltaPose, startPose, stopPose);
    // Kept relative to the root, as the goal curves give them; users multiply by m_StartX to place
    // the feet.
    c.m_LeftFootStartX = startPose.m_GoalArray[kLeftFootGoal].m_X;
    c.m_RightFootStartX = startPose.m_GoalArray[kRightFootGoal].m_X;
}

void PrecomputeClipAverageSpeed(ClipMuscleConstant& c, int32_t intervalCount)
{
    // Cleared first, so that the early return below leaves zeros and not older results.
    c.m_AverageSpeed = float3(0.0f, 0.0f, 0.0f, 0.0f);
    c.m_AverageAngularSpeed = 0.0f;
    const Clip* clip = c.m_Clip.Get();
    const float step = intervalCount > 0 ? (c.m_StopTime - c.m_StartTime) / float(intervalCount) : 0.0f;
    // A clip of no length (or no intervals) has no speed to average; zeros rather than 0 / 0.
    if (clip == nullptr || intervalCount <= 0 || step == 0.0f)
        return;

    float4 offset = VerticalRotation(c.m_OrientationOffsetY);
    if (c.m_KeepOriginalOrientation)
        offset = math::scalar::QuatMul(offset, math::scalar::QuatConj(c.m_StartX.q));

    ClipSampler sampler(*clip);
    float time = c.m_StartTime;
    xform previous = MotionX(c, sampler.Sample(time), offset);
    __m128 speedSum = _mm_setzero_ps();
    float angularSum = 0.0f;
    for (int32_t k = 1; k <= intervalCount; ++k)
    {
        time += step;
        // One sampler is enough here: MotionX returns a copy, so the buffer may be reused for the
        // next step.
        const xform current = MotionX(c, sampler.Sample(time), offset);
        xform d;
        // The step is expressed in the previous transform's frame, so walking along a curve still
        // counts as forward motion.
        math::XformInvMul(previous, current, d);
        if (c.m_Mirror)
        {
            d.t.x = -d.t.x;
            d.q.y = -d.q.y;
            d.q.z = -d.q.z;
        }
        speedSum = _mm_add_ps(speedSum, _mm_div_ps(math::Load(d.t), _mm_set1_ps(step)));
        // A half turn has w near 0, so w is held away from it before the division. A quarter turn
        // has y and w both 0.7071, which gives 2 * atan(1) = 1.571 radians, or 3.142 per second
        // over a step of 0.5 s.
        const float w = std::fabs(d.q.w) < 1e-6f ? 1e-6f : d.q.w;
        angularSum += 2.0f * std::atan(d.q.y / w) / step;
        previous = current;
    }
    c.m_AverageAngularSpeed = angularSum / float(intervalCount);
    math::Store(_mm_div_ps(speedSum, _mm_set1_ps(float(intervalCount))), c.m_AverageSpeed);
    c.m_AverageSpeed.w = 0.0f;
    // Baked axes do not move the character, so they carry no average speed.
    if (c.m_LoopBlendPositionXZ)
        c.m_AverageSpeed.x = c.m_AverageSpeed.z = 0.0f;
    if (c.m_LoopBlendPositionY)
        c.m_AverageSpeed.y = 0.0f;
}
} // namespace kestrane
