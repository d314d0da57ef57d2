/*
 * Turns sampled clip values into the root motion of one evaluation, and into the human pose that
 * goes with it. EvaluateClipRootMotion picks a source for the motion transform, splits the sampled
 * root into that transform and a body transform relative to it, and derives the movement since the
 * previous time across any loops. It leaves its transforms in ClipMotionFrames.
 * EvaluateClipHumanPose takes bodyX from there, so it has to run afterwards, with the same input
 * and loop setting, for the pose and motion to agree.
 */
#include "Modules/Animation/kestrane/clip/ClipRootMotion.h"

#include "Modules/Animation/kestrane/human/HumanPoseOps.h"

#include <cmath>
#include <initializer_list>

namespace kestrane
{
namespace
{
constexpr float kDegreesToRadians = 0.017453292f;

xform Mul(const xform& a, const xform& b)
{
    xform r;
    math::XformMul(a, b, r);
    return r;
}

// b relative to a.
xform InvMul(const xform& a, const xform& b)
{
    xform r;
    math::XformInvMul(a, b, r);
    return r;
}

// The identity seen from x is the inverse of x.
xform Inverse(const xform& x)
{
    return InvMul(x, xform());
}

// A fraction u of a transform.
xform Fraction(const xform& x, float u)
{
    // At u = 0 this is the identity and at u = 1 the rotation and translation of x. In between,
    // scaling the vector part only approximates the angle: half of a 90 degree turn comes out as 2
    // * atan(0.5), about 53 degrees.
    xform r;
    math::Store(_mm_mul_ps(math::Load(x.t), _mm_set1_ps(u)), r.t);
    math::Store(math::QuatNormalize(math::QuatScaleVectorPart(math::Load(x.q), u)), r.q);
    r.s = float3(1.0f, 1.0f, 1.0f, 1.0f);
    return r;
}

// Reflects left and right across the plane x = 0; applying it twice restores the transform.
xform Mirror(const xform& x)
{
    xform r = x;
    r.t.x = -r.t.x;
    r.q.y = -r.q.y;
    r.q.z = -r.q.z;
    return r;
}

// Besides the reflection, the foot gets a half turn about its own y axis, multiplied on the right.
xform MirrorFoot(const xform& x)
{
    xform r = Mirror(x);
    r.q = math::scalar::QuatMul(r.q, float4(0.0f, 1.0f, 0.0f, 0.0f));
    return r;
}

float RootLength3(const float3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Takes the angle about each axis as 2 * atan(component / w) and returns the length of the three
// in radians. A 90 degree turn about y gives 1.571.
float AngularLength(const float4& q)
{
    const float x = 2.0f * std::atan(q.x / q.w), y = 2.0f * std::atan(q.y / q.w), z = 2.0f * std::atan(q.z / q.w);
    return std::sqrt(x * x + y * y + z * z);
}

void SetIdentity(ClipMotionFrames& frames)
{
    frames = ClipMotionFrames();
}

// Each y no higher than both feet at that instant.
void HeightFromFeet(const ClipMuscleConstant& constant, const xform goalPrev[2], const xform goalCur[2],
                    const xform& rootPrev, const xform& rootCur, xform& start, xform& stop, xform& prev, xform& cur)
{
    // The feet are stored relative to the root, so they are multiplied by the root transform
    // before their heights are compared.
    const auto lower = [](xform& x, const xform& left, const xform& right)
    { x.t.y = std::fmin(x.t.y, std::fmin(left.t.y, right.t.y)); };
    lower(start, Mul(constant.m_StartX, constant.m_LeftFootStartX), Mul(constant.m_StartX, constant.m_RightFootStartX));
    // No stop feet are stored. The delta pose leads from the stop goal to the start goal, so the
    // start foot times the inverse of the delta gives the stop foot.
    lower(stop, Mul(Mul(constant.m_StopX, constant.m_LeftFootStartX), Inverse(constant.m_DeltaPose.m_GoalArray[0].m_X)),
          Mul(Mul(constant.m_StopX, constant.m_RightFootStartX), Inverse(constant.m_DeltaPose.m_GoalArray[1].m_X)));
    lower(prev, Mul(rootPrev, goalPrev[0]), Mul(rootPrev, goalPrev[1]));
    lower(cur, Mul(rootCur, goalCur[0]), Mul(rootCur, goalCur[1]));
}
} // namespace

// Keeps the turn about y and drops the rest: (0.5, 0.5, 0.5, 0.5) becomes (0, 0.7071, 0, 0.7071),
// a 90 degree heading. When y and w are both close to 0 there is no heading to extract and the
// result is the identity; the negated test sends NaN there too.
float4 HeadingRotation(const float4& q)
{
    const float lengthSquared = q.y * q.y + q.w * q.w;
    if (!(lengthSquared > math::kQuaternionEpsilon))
        return float4(0.0f, 0.0f, 0.0f, 1.0f);
    float4 h;
    // _mm_set_ps takes the highest lane first, so this is x = 0, y, z = 0, w.
    math::Store(math::QuatNormalize(_mm_set_ps(q.w, 0.0f, q.y, 0.0f)), h);
    return h;
}

float4 VerticalRotation(float degrees)
{
    const float half = 0.5f * degrees * kDegreesToRadians;
    return float4(0.0f, std::sin(half), 0.0f, std::cos(half));
}

void ClipRootXformsInit(ClipRootXforms& xforms)
{
    xforms = ClipRootXforms();
}

// Multiplies n times, so the cost grows with n; 0 or a negative n gives the identity.
xform XformPower(const xform& x, int32_t n)
{
    xform r;
    for (int32_t i = 0; i < n; ++i)
        r = Mul(r, x);
    return r;
}

// Moves x by n whole passes of the clip. With start at x = 0, stop at x = 2, no rotation and 3
// cycles, 0.5 becomes 6.5 at positive speed and -5.5 at negative speed. When cycles and speed are
// both negative, the two reversals cancel and the passes go forward again.
xform AddLoopCycles(const xform& x, const xform& start, const xform& stop, int32_t n, float speed)
{
    if (n == 0)
        return x;
    const xform cycle = (n < 0) == (speed < 0.0f) ? Mul(stop, Inverse(start)) : Mul(start, Inverse(stop));
    return Mul(XformPower(cycle, n < 0 ? -n : n), x);
}

// The translation is added as it is, not turned by the rotation offset. Baking comes last, so a
// baked component equals the reference whatever the offsets were.
void ApplyMotionOffsetAndBake(xform& x, const float3& translationOffset, const float4& rotationOffset,
                              const xform& reference, bool bakeOrientation, bool bakeY, bool bakeXZ)
{
    math::Store(_mm_add_ps(math::Load(x.t), math::Load(translationOffset)), x.t);
    math::Store(math::QuatNormalize(math::QuatMul(math::Load(rotationOffset), math::Load(x.q))), x.q);
    if (bakeOrientation)
        x.q = reference.q;
    if (bakeY)
        x.t.y = reference.t.y;
    if (bakeXZ)
    {
        x.t.x = reference.t.x;
        x.t.z = reference.t.z;
    }
}

void EvaluateClipRootMotion(const ClipMuscleConstant& c, const ClipTimeInput& input, const float* previousValues,
                            const float* currentValues, const ClipRootXforms* rootXforms, RootMotionOutput& output,
                            ClipMotionFrames& frames, bool human, uint32_t options)
{
    const bool curvesConsulted = (options & kClipMotionRootXformsOnly) == 0;
    const bool m = curvesConsulted && HasMotionCurves(c);
    const bool r = curvesConsulted && HasRootCurves(c);
    // Both outputs are reset before the early return, so a clip without root motion reports none.
    RootMotionOutputInit(output);
    SetIdentity(frames);
    if (!m && !r && rootXforms == nullptr)
        return;

    const bool loop = ((options >> kClipMotionLoopShift) & 0xFFu) != 0;
    // A mirrored clip played with mirroring on comes out unmirrored.
    const bool mirror = c.m_Mirror != input.mirror;
    const bool negativeTime = input.time < 0.0f;
    const float cycleOffset = c.m_CycleOffset + input.cycleOffset;
    float u = 0.0f, cycles = 0.0f, previousU = 0.0f, previousCycles = 0.0f;
    ComputeClipTime(loop, u, cycles, negativeTime, input.time, c.m_StartTime, c.m_StopTime, cycleOffset, input.speed,
                    input.sampleRate);
    ComputeClipTime(loop, previousU, previousCycles, negativeTime, input.previousTime, c.m_StartTime, c.m_StopTime,
                    cycleOffset, input.speed, input.sampleRate);

    // The root is read whichever source drives the motion, because the body transform is measured
    // against it.
    const xform rootPrev = GetMotionXFromValues(c, previousValues, kRootCurveIndex);
    const xform rootCur = GetMotionXFromValues(c, currentValues, kRootCurveIndex);
    xform goalPrev[2], goalCur[2];
    if (human)
        for (int32_t g = 0; g < 2; ++g)
        {
            goalPrev[g] = GetMotionXFromValues(c, previousValues, kGoalCurveIndex + kCurvesPerTransform * g);
            goalCur[g] = GetMotionXFromValues(c, currentValues, kGoalCurveIndex + kCurvesPerTransform * g);
        }

    // Motion curves win over root curves, and the supplied transforms are used when neither
    // applies.
    xform start, stop, prev, cur;
    if (m)
    {
        // The ends come from the recorded start and stop values, so these must have been computed
        // before the clip is evaluated.
        start = GetStartX(c, kMotionCurveIndex);
        stop = GetStopX(c, kMotionCurveIndex);
        prev = GetMotionXFromValues(c, previousValues, kMotionCurveIndex);
        cur = GetMotionXFromValues(c, currentValues, kMotionCurveIndex);
        frames.hasPosition = frames.hasRotation = true;
    }
    else if (r)
    {
        start = GetStartX(c, kRootCurveIndex);
        stop = GetStopX(c, kRootCurveIndex);
        prev = rootPrev;
        cur = rootCur;
        if (human && c.m_HeightFromFeet)
            HeightFromFeet(c, goalPrev, goalCur, rootPrev, rootCur, start, stop, prev, cur);
        // Only the heading drives the motion; pitch and roll stay in the body transform, which is
        // computed against these results further down.
        for (xform* x : {&start, &stop, &prev, &cur})
            x->q = HeadingRotation(x->q);

        // With the start at height 1.2, a level of 0.1 and the original height kept, the offset is
        // -1.1 and the start lands at 0.1.
        float3 t0(0.0f, c.m_Level, 0.0f, 0.0f);
        if (c.m_KeepOriginalPositionY)
            t0.y -= start.t.y;
        if (c.m_KeepOriginalPositionXZ)
        {
            t0.x -= start.t.x;
            t0.z -= start.t.z;
        }
        // Keeping the original orientation cancels the heading of the start, so that the clip
        // begins facing the offset angle.
        float4 q0 = VerticalRotation(c.m_OrientationOffsetY);
        if (c.m_KeepOriginalOrientation)
            q0 = math::scalar::QuatMul(q0, math::scalar::QuatConj(HeadingRotation(start.q)));

        // The start is offset first and unbaked, because it is the reference whose components the
        // other three take over.
        ApplyMotionOffsetAndBake(start, t0, q0, start, false, false, false);
        for (xform* x : {&stop, &cur, &prev})
            ApplyMotionOffsetAndBake(*x, t0, q0, start, c.m_LoopBlendOrientation, c.m_LoopBlendPositionY,
                                     c.m_LoopBlendPositionXZ);
        frames.hasPosition = frames.hasRotation = true;
        output.horizontalMotionWeight = c.m_LoopBlendPositionXZ ? 0.0f : 1.0f;
    }
    else
    {
        // The early return above guarantees that rootXforms is not null here.
        prev = rootXforms->previous;
        cur = rootXforms->current;
        stop = rootXforms->stop;
        start = rootXforms->start;
        frames.hasPosition = rootXforms->hasPosition;
        frames.hasRotation = rootXforms->hasRotation;
    }

    xform bodyCur, bodyPrev;
    if (m || r)
    {
        // The body is what remains of the root once the motion is taken out: cur times bodyCur
        // gives back rootCur.
        bodyCur = InvMul(cur, rootCur);
        bodyPrev = InvMul(prev, rootPrev);
    }

    if (loop && c.m_LoopBlend)
    {
        // The correction carries the body at the stop onto the body at the start. It is applied in
        // proportion to u, nothing at the beginning and all of it at the end, so the last frame
        // meets the first.
        const xform bodyStart = InvMul(start, c.m_StartX);
        const xform bodyStop = InvMul(stop, c.m_StopX);
        bodyCur = Mul(bodyCur, Fraction(InvMul(bodyStop, bodyStart), u));
        if (human)
            for (int32_t g = 0; g < 2; ++g)
                goalCur[g] = Mul(goalCur[g], Fraction(c.m_DeltaPose.m_GoalArray[g].m_X, u));
    }

    xform dX;
    if (loop || input.previousTime != input.time)
    {
        // Going from time 0.9 to 1.1 raises cycles from 0 to 1, so the current transform is moved
        // on by one pass. Without that, the delta would jump back to the beginning of the clip.
        const xform advanced = AddLoopCycles(cur, start, stop, int32_t(cycles - previousCycles), input.speed);
        dX = InvMul(prev, advanced);
        const float w = std::fabs(dX.q.w) < 1e-6f ? 1e-6f : dX.q.w;
        // Dividing by w leaves tangents of half angles, which can be cleared one axis at a time.
        // Root curves keep just the turn about y, and baked parts add no movement. Since w is now
        // 1, the result has to be normalised again.
        float4 q(dX.q.x / w, dX.q.y / w, dX.q.z / w, 1.0f);
        if (r && !m)
        {
            q.x = q.z = 0.0f;
            if (c.m_LoopBlendOrientation)
                q.y = 0.0f;
            if (c.m_LoopBlendPositionY)
                dX.t.y = 0.0f;
            if (c.m_LoopBlendPositionXZ)
                dX.t.x = dX.t.z = 0.0f;
        }
        math::Store(math::QuatNormalize(math::Load(q)), dX.q);
    }

    // With accumulation the position includes all the passes played so far; otherwise it returns
    // to the clip's own range at each loop.
    const xform reference =
        loop && input.accumulateCycles ? AddLoopCycles(cur, start, stop, int32_t(cycles), input.speed) : cur;
    frames.relativeX = input.relativeToStart ? InvMul(start, reference) : reference;
    frames.bodyX = bodyCur;
    frames.currentX = cur;
    frames.stopX = stop;
    frames.startX = start;

    xform footCur[2], footPrev[2];
    if (human)
        for (int32_t g = 0; g < 2; ++g)
        {
            // Places the feet in the frame of the motion transform, so that the root delta can be
            // applied to them directly.
            footCur[g] = Mul(bodyCur, goalCur[g]);
            footPrev[g] = Mul(bodyPrev, goalPrev[g]);
        }

    if (human && mirror)
    {
        // Mirroring waits until the delta and the feet are complete, so everything before it works
        // in the clip's own space. startX, stopX and currentX stay in that space.
        dX = Mirror(dX);
        frames.relativeX = Mirror(frames.relativeX);
        frames.bodyX = Mirror(frames.bodyX);
        // The left foot is copied first because its slot is overwritten before the right one needs
        // it.
        const xform leftCur = footCur[0], leftPrev = footPrev[0];
        footCur[0] = MirrorFoot(footCur[1]);
        footPrev[0] = MirrorFoot(footPrev[1]);
        footCur[1] = MirrorFoot(leftCur);
        footPrev[1] = MirrorFoot(leftPrev);
    }

    output.deltaPosition = float4(dX.t.x, dX.t.y, dX.t.z, dX.t.w);
    output.deltaRotation = dX.q;
    if (human)
    {
        output.leftFootX = footCur[0];
        output.rightFootX = footCur[1];
    }
    // The playable's time runs forward under reverse play (the clip time is flipped), so the speed's sign
    // makes the delta time negative when the clip plays backwards.
    output.deltaTime =
        input.speed != 0.0f ? (input.time - input.previousTime) * (c.m_StopTime - c.m_StartTime) / input.speed : 0.0f;

    // With a delta time of 0 there is nothing to divide by, and the foot deltas and speeds keep
    // their initial values.
    if (human && output.deltaTime != 0.0f)
    {
        xform* deltas[2] = {&output.leftFootDeltaX, &output.rightFootDeltaX};
        float* speeds[2] = {&output.leftFootSpeed, &output.rightFootSpeed};
        float* angularSpeeds[2] = {&output.leftFootAngularSpeed, &output.rightFootAngularSpeed};
        // The current foot is carried along by the root delta and compared with the previous one.
        // A planted foot therefore gives the identity and a speed of 0, even while the root moves.
        for (int32_t g = 0; g < 2; ++g)
        {
            *deltas[g] = InvMul(footPrev[g], Mul(dX, footCur[g]));
            *speeds[g] = RootLength3(deltas[g]->t) / output.deltaTime;
            *angularSpeeds[g] = AngularLength(deltas[g]->q) / output.deltaTime;
        }
    }
}

// The caller initialises the pose beforehand, because the clip values fill only part of it.
void EvaluateClipHumanPose(const ClipMuscleConstant& c, const ClipTimeInput& input, const float* values,
                           const ClipMotionFrames& frames, HumanPose& pose, bool loop)
{
    float u = 0.0f, cycles = 0.0f;
    ComputeClipTime(loop, u, cycles, input.time < 0.0f, input.time, c.m_StartTime, c.m_StopTime,
                    c.m_CycleOffset + input.cycleOffset, input.speed, input.sampleRate);
    const bool mirror = c.m_Mirror != input.mirror;

    HumanPoseFromValues(c, values, pose);
    if (loop && c.m_LoopBlend)
    {
        HumanPose delta;
        // Initialised first so that parts the scaling might not write still have defined values.
        HumanPoseInit(delta);
        HumanPoseScale(delta, c.m_DeltaPose, u);
        // Adds the share u of the difference between the ends, so the pose at the stop closes up
        // with the one at the start.
        HumanPoseAdd(pose, pose, delta);
    }
    // bodyX is already mirrored, so the pose is mirrored before bodyX is applied; the other way
    // round would mirror the body twice.
    if (mirror)
        HumanPoseMirror(pose);
    // Replaces the root from the curves, including any loop correction just added to it, since
    // bodyX carries its own. The goals are then moved from root space into the frame of the motion
    // transform.
    pose.m_RootX = frames.bodyX;
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
        pose.m_GoalArray[g].m_X = Mul(frames.bodyX, pose.m_GoalArray[g].m_X);
}
} // namespace kestrane
