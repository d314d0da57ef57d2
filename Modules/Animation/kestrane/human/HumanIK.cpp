/*
 * Bends a finished pose toward its look-at target and its hand and foot goals. The look-at pass
 * works up from the spine through chest, neck and head to the eyes; limb positions and hints
 * follow, and end rotations come last. Each turn is made in the global pose and written back to
 * the local one, which leaves the globals further down the chain out of date until they are
 * refreshed. The local and global poses therefore have to agree on entry, and a step that reads a
 * bone after a turn above it needs a refresh first.
 */
#include "Modules/Animation/kestrane/human/HumanIK.h"

#include "Modules/Animation/kestrane/human/Human.h"
#include "Modules/Animation/kestrane/human/HumanRetarget.h"
#include "Modules/Animation/kestrane/human/HumanTables.h"
#include "Modules/Animation/kestrane/human/HumanTwist.h"
#include "Modules/Animation/kestrane/human/LimbIK.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"

#include <algorithm>

namespace kestrane
{
namespace
{
float Clamp01(float v)
{
    return std::min(std::max(v, 0.0f), 1.0f);
}

float4 ToFloat4(const float3& v)
{
    return float4(v.x, v.y, v.z, 0.0f);
}

// The poses of one solve, borrowed and not owned. Its methods index the poses without a check, so
// callers test for missing bones (-1) first.
template <class Path> struct LookAtPass
{
    typedef typename Path::V V;
    const Human* human;
    const Skeleton* skeleton;
    SkeletonPose* local;
    SkeletonPose* global;

    int32_t Node(uint32_t bone) const { return human->m_HumanBoneIndex[bone]; }
    const xform& Global(int32_t node) const { return global->m_X[(uint32_t)node]; }
    float4 AxesRotation(int32_t node) const { return HumanNodeAxesRotation<Path>(human, node, Global(node).q); }

    // The delta is a global rotation, so it multiplies from the left. Only this node's local
    // rotation is brought up to date; the global transforms of its descendants still show the
    // state before the turn.
    void Apply(int32_t node, const float4& delta)
    {
        float4& q = global->m_X[(uint32_t)node].q;
        Path::Store(Path::NormalizeSafe(Path::QuatMul(Path::Load(delta), Path::Load(q))), q);
        GlobalToLocalRotationChain(skeleton, global, local, node, node);
    }
    // Rebuilds the globals from the bone given second down to the one given first, so the globals
    // above that start must already be right.
    void Refresh(int32_t node, int32_t from) { LocalToGlobalChain(skeleton, local, global, node, from); }

    // Between the eyes when the rig has both, else the head's position.
    float4 EyePoint() const
    {
        // The eyes' translations in the human's own pose serve as offsets from the head, scaled
        // and rotated with it. Eyes at x = -0.03 and 0.03 put the middle at x = 0.
        const int32_t left = Node(kLeftEye), right = Node(kRightEye);
        const xform& head = Global(Node(kHead));
        if (left < 0 || right < 0)
            return ToFloat4(head.t);
        const SkeletonPose* bind = human->m_SkeletonPose.Get();
        const V middle = Path::Scale(Path::Add(Path::Load(bind->m_X[(uint32_t)left].t), Path::Load(bind->m_X[(uint32_t)right].t)), 0.5f);
        return Path::Stored(Path::Xyz(
            Path::Add(Path::Load(head.t), Path::Rotate(Path::Load(head.q), Path::Mul(Path::Load(head.s), middle)))));
    }

    // Turns node toward the target as seen from eye with the head's frame and axis (0, 1, 0).
    void AimWithHead(int32_t node, const float4& eye, const float4& target, float weight)
    {
        const float4 delta = HumanLookAtRotation<Path>(Global(node), eye, AxesRotation(Node(kHead)),
                                                       float4(0.0f, 1.0f, 0.0f, 0.0f), target,
                                                       float4(weight, weight, weight, weight));
        Apply(node, delta);
    }

    // The target pulled back to within (1 - clamp) * 180 degrees of the current look direction.
    float4 ClampTarget(const float4& target, float clamp) const
    {
        const V eye = Path::Load(EyePoint());
        const V toTarget = Path::Xyz(Path::Sub(Path::Load(target), eye));
        const float distance = Path::Length3(toTarget);
        // The look direction is minus y of the head's axes frame, matching the axis (0, 1, 0) that
        // AimWithHead passes and HumanLookAtRotation subtracts.
        const V look = Path::Rotate(Path::Load(AxesRotation(Node(kHead))), Path::Set(0.0f, -distance, 0.0f, 0.0f));
        V q = math::ShortestArc<Path>(look, toTarget);
        // q and -q are the same rotation; a w of at least 0 makes the comparison below work on the
        // shorter turn, and makes k positive wherever it is used as a divisor.
        if (Path::W(q) < 0.0f)
            q = Path::Neg(q);
        const float k = Path::Cos((1.0f - clamp) * 1.5707964f);
        if (k > Path::W(q))
        {
            // For clamp 0.5, k is 0.707. A unit q with w = 0.5, a 120 degree turn, gives g =
            // 0.293; the vector part shrinks to 0.612 and w becomes 0.793, a turn of about 75
            // degrees. At w = 0 the vector part vanishes and the look stays straight ahead, so a
            // target passing behind the head causes no jump from side to side.
            const float g = (k - Path::W(q)) / k;
            q = Path::WithW(Path::Scale(q, 1.0f - g), k + (1.0f - k) * g);
        }
        return Path::Stored(Path::Xyz(Path::Add(eye, Path::Rotate(q, look))));
    }
};
} // namespace

template <class Path>
float4 HumanLookAtRotation(const xform& aimed, const float4& eye, const float4& eyeRotation, const float4& axis,
                           const float4& target, const float4& weight)
{
    typedef typename Path::V V;
    const V e = Path::Xyz(Path::Load(eye)), t = Path::Xyz(Path::Load(target)), p = Path::Xyz(Path::Load(aimed.t));
    const float distance = Path::Length3(Path::Sub(t, e));
    // The point now looked at, at the target's distance from the eye and relative to the pivot of
    // the turned node. The arc carries it onto the line from pivot to target; as the eye moves
    // with the node, one turn need not aim exactly.
    const V seen = Path::Sub(Path::Sub(e, Path::Rotate(Path::Load(eyeRotation), Path::Xyz(Path::Scale(Path::Load(axis), distance)))), p);
    const V r = math::ShortestArc<Path>(seen, Path::Sub(t, p));
    // Scaling the vector part scales the tangent of the half angle, not the angle: a 90 degree
    // turn at weight 0.5 becomes about 53 degrees. Of the weight, only x is read.
    return Path::Stored(Path::NormalizeSafe(Path::ScaleVectorPart(r, weight.x)));
}

template <class Path>
float4 HumanGoalHintPosition(const Human* human, const SkeletonPose* global, uint32_t goal)
{
    typedef typename Path::V V;
    const uint32_t* chain = HumanGoalChain(goal);
    const int32_t mid = human->m_HumanBoneIndex[chain[1]];
    if (mid < 0)
        return float4();
    const V knee = Path::Xyz(Path::Load(global->m_X[(uint32_t)mid].t));
    const int32_t end = human->m_HumanBoneIndex[chain[2]];
    // Goals from kLeftHandGoal on are hands, whose hint is the middle joint itself; a leg with no
    // end bone falls back to the same.
    if (goal >= kLeftHandGoal || end < 0)
        return Path::Stored(knee);
    const V foot = Path::Load(HumanNodeAxesRotation<Path>(human, end, global->m_X[(uint32_t)end].q));
    const V up = Path::Rotate(foot, Path::Set(0.0f, 1.0f, 0.0f, 0.0f));
    // The hint for a leg is moved from the knee against the foot's y axis, by a quarter of the
    // human's scale: 0.25 units at scale 1, 0.5 at scale 2.
    return Path::Stored(Path::Sub(knee, Path::Scale(up, 0.25f * human->m_Scale)));
}

template <class Path>
void HumanSetGoalEndRotation(const Human* human, const float4& rotation, uint32_t goal, SkeletonPose* local,
                             SkeletonPose* global, SkeletonPose* scratch)
{
    const uint32_t* chain = HumanGoalChain(goal);
    const int32_t end = human->m_HumanBoneIndex[chain[2]];
    if (end < 0)
        return;
    const int32_t parent = human->m_Skeleton->m_Node[(uint32_t)end].m_ParentId;
    const typename Path::V parentQ =
        parent >= 0 ? Path::Load(global->m_X[(uint32_t)parent].q) : Path::Identity();
    // The parent's global rotation has to be current, or the local result is off by the parent's
    // error. The global pose is only read, so the end bone's entry there is left as it was.
    Path::Store(Path::NormalizeSafe(Path::QuatMul(Path::QuatConj(parentQ), Path::Load(rotation))),
                local->m_X[(uint32_t)end].q);
    HumanTransferEndTwist<Path>(human, local, scratch, chain[1], chain[2], 1, 0.05f);
}

template <class Path>
void HumanIKSolve(const Human* human, const HumanPose& pose, SkeletonPose* local, SkeletonPose* global,
                  SkeletonPose* scratch)
{
    typedef typename Path::V V;
    LookAtPass<Path> pass{human, human->m_Skeleton.Get(), local, global};
    const Skeleton* skeleton = pass.skeleton;
    const float clampWeight = Clamp01(pose.m_LookAtWeight.x), bodyWeight = Clamp01(pose.m_LookAtWeight.y);
    const float headWeight = Clamp01(pose.m_LookAtWeight.z), eyesWeight = Clamp01(pose.m_LookAtWeight.w);
    const int32_t hips = pass.Node(kHips), spine = pass.Node(kSpine), chest = pass.Node(kChest);
    const int32_t upperChest = pass.Node(kUpperChest), neck = pass.Node(kNeck), head = pass.Node(kHead);
    const bool looks = spine >= 0 && head >= 0;
    float4 target = ToFloat4(pose.m_LookAtPosition);

    if (looks && clampWeight > 0.0f)
        target = pass.ClampTarget(target, clampWeight);
    if (looks && bodyWeight > 0.0f)
    {
        // Each stage turns by a share of the error that is left. With both chest bones present and
        // body weight 1, the spine takes half, the chest half of the rest, and the upper chest
        // aims with the full weight. A missing chest hands the full weight to the spine.
        pass.AimWithHead(spine, ToFloat4(pass.Global(head).t), target, chest >= 0 ? 0.5f * bodyWeight : bodyWeight);
        if (chest >= 0)
        {
            // The head has moved with the spine, and the next aim starts from the head's position
            // and rotation.
            pass.Refresh(head, spine);
            pass.AimWithHead(chest, ToFloat4(pass.Global(head).t), target,
                             upperChest >= 0 ? 0.5f * bodyWeight : bodyWeight);
        }
        if (upperChest >= 0)
        {
            pass.Refresh(head, chest >= 0 ? chest : spine);
            pass.AimWithHead(upperChest, ToFloat4(pass.Global(head).t), target, bodyWeight);
        }
    }
    if (looks && headWeight > 0.0f)
    {
        pass.Refresh(head, spine);
        if (neck >= 0)
            pass.AimWithHead(neck, pass.EyePoint(), target, 0.5f * headWeight);
        // The first turn still sees the head as it was before the neck turned.
        for (int i = 0; i < 3; ++i)
        {
            // Repeated because turning the head also moves the eye point. The weight is squared:
            // 0.5 gives 0.25 for each of the three turns, so small weights act gently and 1 stays
            // 1.
            pass.AimWithHead(head, pass.EyePoint(), target, headWeight * headWeight);
            pass.Refresh(head, head);
        }
    }
    if (looks && eyesWeight > 0.0f)
        for (uint32_t bone : {kLeftEye, kRightEye})
        {
            const int32_t eye = pass.Node(bone);
            if (eye < 0)
                continue;
            // The head and body turns moved the eye's parents, so the whole chain from the spine
            // is rebuilt.
            pass.Refresh(eye, spine);
            // An eye pivots about its own position and looks along plus x of its own axes frame,
            // unlike the head's minus y.
            const float4 delta = HumanLookAtRotation<Path>(pass.Global(eye), ToFloat4(pass.Global(eye).t),
                                                           pass.AxesRotation(eye), float4(-1.0f, 0.0f, 0.0f, 0.0f),
                                                           target, float4(eyesWeight, eyesWeight, eyesWeight, eyesWeight));
            pass.Apply(eye, delta);
        }

    // The limb chains are refreshed from the hips, so without them no goal can be solved.
    if (hips < 0)
        return;
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
    {
        const HumanGoal& goal = pose.m_GoalArray[g];
        const uint32_t* chain = HumanGoalChain(g);
        const int32_t top = pass.Node(chain[0]), mid = pass.Node(chain[1]), end = pass.Node(chain[2]);
        if (top < 0 || mid < 0 || end < 0)
            continue;
        if (goal.m_WeightT > 0.0f)
        {
            // The look-at pass may have turned the spine that carries the arms, so the chain is
            // rebuilt from the hips.
            pass.Refresh(end, hips);
            const float weight = Clamp01(goal.m_WeightT);
            const V from = Path::Xyz(Path::Load(pass.Global(end).t));
            const V to = Path::Xyz(Path::Load(goal.m_X.t));
            // Stretching aims at the blended point, and its amount fades with the weight too: a
            // leg stretch of 0.05 at weight 0.25 allows 0.0125.
            const float4 reached = Path::Stored(Path::Add(from, Path::Scale(Path::Sub(to, from), weight)));
            const float s = weight * (g < kLeftHandGoal ? human->m_LegStretch : human->m_ArmStretch);
            const float4 stretch(s, s, s, s);
            StretchLimb<Path>(skeleton, top, mid, end, &reached, &stretch, local, global);
            pass.Refresh(end, top);
            const float4 position = ToFloat4(goal.m_X.t);
            // SolveLimb gets the full goal position, since the weight is passed along with it;
            // giving it the blended point would apply the weight twice.
            SolveLimb<Path>(skeleton, top, mid, end, &position, local, global, weight);
        }
        if (goal.m_HintWeightT > 0.0f)
        {
            pass.Refresh(end, top);
            const float4 hint = ToFloat4(goal.m_HintT);
            ApplyLimbHint<Path>(skeleton, top, mid, end, &hint, local, global, std::min(goal.m_HintWeightT, 1.0f), 0.05f);
        }
    }
    // A separate pass, because an end's local rotation is worked out from its parent's global one,
    // which the position and hint steps change.
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
    {
        const HumanGoal& goal = pose.m_GoalArray[g];
        const int32_t end = pass.Node(HumanGoalChain(g)[2]);
        if (!(goal.m_WeightR > 0.0f) || end < 0)
            continue;
        pass.Refresh(end, hips);
        const V current = Path::Load(pass.AxesRotation(end));
        // The goal's rotation is given in the axes frame, so the blend happens there and the
        // result is turned back into a node rotation before it is stored.
        const float4 wanted = Path::Stored(math::Nlerp<Path>(current, Path::Load(goal.m_X.q), Clamp01(goal.m_WeightR)));
        HumanSetGoalEndRotation<Path>(human, HumanNodeAxesRotationInverse<Path>(human, end, wanted), g, local, global,
                                      scratch);
    }
}

// The template bodies live here, so other sources can link only the paths instantiated below. A
// new path needs its own line, and a new public template an entry in this macro.
#define KESTRANE_INSTANTIATE_HUMAN_IK(Path)                                                                           \
    template void HumanIKSolve<Path>(const Human*, const HumanPose&, SkeletonPose*, SkeletonPose*, SkeletonPose*);   \
    template float4 HumanLookAtRotation<Path>(const xform&, const float4&, const float4&, const float4&,            \
                                              const float4&, const float4&);                                         \
    template void HumanSetGoalEndRotation<Path>(const Human*, const float4&, uint32_t, SkeletonPose*, SkeletonPose*, \
                                                SkeletonPose*);                                                      \
    template float4 HumanGoalHintPosition<Path>(const Human*, const SkeletonPose*, uint32_t);
KESTRANE_INSTANTIATE_HUMAN_IK(math::SimdPath)
KESTRANE_INSTANTIATE_HUMAN_IK(math::ScalarPath)
} // namespace kestrane
