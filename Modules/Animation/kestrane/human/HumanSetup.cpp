// The derived values of a humanoid rig, computed once from its bind pose when an avatar is built; the mass
// centre and body frame also place the hips every frame.

#include "Modules/Animation/kestrane/human/BoneAxes.h"
#include "Modules/Animation/kestrane/human/Human.h"
#include "Modules/Animation/kestrane/human/HumanTables.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"

#include <cmath>
#include <initializer_list>

namespace kestrane
{
namespace
{
using math::scalar::Add;
using math::scalar::Scale;
using math::scalar::Sub;

bool Has(const Human* human, uint32_t bone)
{
    return human->m_HumanBoneIndex[bone] >= 0;
}

// The bone must be present, since its index goes unchecked into the pose. Callers pass required
// bones or test with Has first.
float4 P(const Human* human, const SkeletonPose* pose, uint32_t bone)
{
    const float3& t = pose->m_X[human->m_HumanBoneIndex[bone]].t;
    return float4(t.x, t.y, t.z, t.w);
}

float4 Mean2(const Human* h, const SkeletonPose* g, uint32_t a, uint32_t b)
{
    return Scale(Add(P(h, g, a), P(h, g, b)), 0.5f);
}

float4 Mean3(const Human* h, const SkeletonPose* g, uint32_t a, uint32_t b, uint32_t c)
{
    return Scale(Add(Add(P(h, g, a), P(h, g, b)), P(h, g, c)), 0.33333334f);
}

float4 Mean4(const Human* h, const SkeletonPose* g, uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return Scale(Add(Add(Add(P(h, g, a), P(h, g, b)), P(h, g, c)), P(h, g, d)), 0.25f);
}

float4 Cross(const float4& a, const float4& b)
{
    return float4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

float4 SetupNormalize3(const float4& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return float4(v.x / length, v.y / length, v.z / length, 0.0f);
}

// The first present of the bones, -1 for none.
int32_t FirstPresent(const Human* human, std::initializer_list<uint32_t> bones)
{
    for (uint32_t bone : bones)
        if (Has(human, bone))
            return (int32_t)bone;
    return -1;
}

// The bone whose node a joint's axes aim at and the length factor, by the bone's place in the body.
void AimOf(const Human* human, const SkeletonPose* globalPose, uint32_t bone, int32_t& aim, float& factor)
{
    factor = 1.0f;
    switch (bone)
    {
    case kHips: aim = kSpine; break;
    case kLeftUpperLeg: aim = kLeftLowerLeg; break;
    case kRightUpperLeg: aim = kRightLowerLeg; break;
    case kLeftLowerLeg: aim = kLeftFoot; break;
    case kRightLowerLeg: aim = kRightFoot; break;
    // The foot aims at no bone, even when the rig has toes. Its factor is minus its global height:
    // a foot node at y = 0.08 gives -0.08.
    case kLeftFoot:
    case kRightFoot:
        aim = -1;
        factor = -globalPose->m_X[human->m_HumanBoneIndex[bone]].t.y;
        break;
    // The head closes the list because it is a required bone, so a rig without chest, upper chest
    // and neck still finds an aim.
    case kSpine: aim = FirstPresent(human, {kChest, kUpperChest, kNeck, kHead}); break;
    case kChest: aim = FirstPresent(human, {kUpperChest, kNeck, kHead}); break;
    case kUpperChest: aim = FirstPresent(human, {kNeck, kHead}); break;
    case kNeck: aim = kHead; break;
    // The head has no bone above it, so it looks back down the body with a negative factor. The
    // factor shrinks as the bone found gets farther away: -1 for the neck, -0.5 for the chest,
    // -0.25 for the spine.
    case kHead:
        aim = FirstPresent(human, {kNeck, kChest, kSpine});
        factor = aim == (int32_t)kNeck ? -1.0f : (aim == (int32_t)kChest ? -0.5f : -0.25f);
        break;
    case kLeftShoulder: aim = kLeftUpperArm; break;
    case kRightShoulder: aim = kRightUpperArm; break;
    case kLeftUpperArm: aim = kLeftLowerArm; break;
    case kRightUpperArm: aim = kRightLowerArm; break;
    case kLeftLowerArm: aim = kLeftHand; break;
    case kRightLowerArm: aim = kRightHand; break;
    // The hand has no child bone, so it looks back along the forearm and takes half its length
    // with the sign turned: a forearm of 0.26 gives -0.13.
    case kLeftHand:
        aim = kLeftLowerArm;
        factor = -0.5f;
        break;
    case kRightHand:
        aim = kRightLowerArm;
        factor = -0.5f;
        break;
    case kLeftToes:
        aim = kLeftFoot;
        factor = 0.5f;
        break;
    case kRightToes:
        aim = kRightFoot;
        factor = 0.5f;
        break;
    // Eyes and jaw end up here, with a fixed factor and no bone to aim at.
    default:
        aim = -1;
        factor = 0.1f;
        break;
    }
}
} // namespace

// Folds run from the outer bones inwards, so mass cascades through several absent bones. With the
// default raw masses and neck, shoulders, upper chest and chest all absent, the upper chest
// gathers 14, the chest 26 and the spine 28.5. The total is unchanged, and clearing the source
// lets a repeated call change nothing. Run it before the mass centre is computed, because that sum
// skips absent bones and their mass would drop out.
void HumanFoldMissingBoneMasses(Human* human)
{
    static const uint32_t kFolds[][2] = {{kNeck, kUpperChest},   {kLeftShoulder, kUpperChest},
                                         {kRightShoulder, kUpperChest}, {kUpperChest, kChest},
                                         {kChest, kSpine},        {kLeftToes, kLeftFoot},
                                         {kRightToes, kRightFoot}};
    for (const uint32_t* fold : kFolds)
        if (!Has(human, fold[0]))
        {
            human->m_HumanBoneMass[fold[1]] += human->m_HumanBoneMass[fold[0]];
            human->m_HumanBoneMass[fold[0]] = 0.0f;
        }
}

// Estimates a bone's centre from the joint positions around it. The bone itself must be present;
// optional neighbours are tested first and replaced by the upper arms, which are required bones.
float4 HumanBoneMassCenter(const Human* h, const SkeletonPose* g, uint32_t bone)
{
    const bool neckAndShoulders = Has(h, kNeck) && Has(h, kLeftShoulder) && Has(h, kRightShoulder);
    switch (bone)
    {
    case kHips: return Mean3(h, g, kLeftUpperLeg, kRightUpperLeg, kSpine);
    case kLeftUpperLeg: return Mean2(h, g, kLeftUpperLeg, kLeftLowerLeg);
    case kRightUpperLeg: return Mean2(h, g, kRightUpperLeg, kRightLowerLeg);
    case kLeftLowerLeg: return Mean2(h, g, kLeftLowerLeg, kLeftFoot);
    case kRightLowerLeg: return Mean2(h, g, kRightLowerLeg, kRightFoot);
    case kSpine:
        if (Has(h, kChest))
            return Mean2(h, g, kSpine, kChest);
        // The weights add up to 1: a spine at height 1.0 and upper arms at 1.4 give 0.1 + 1.26 =
        // 1.36.
        return Add(Scale(P(h, g, kSpine), 0.1f), Scale(Add(P(h, g, kLeftUpperArm), P(h, g, kRightUpperArm)), 0.45f));
    case kChest:
        if (Has(h, kUpperChest))
            return Mean2(h, g, kChest, kUpperChest);
        if (neckAndShoulders)
            return Mean4(h, g, kChest, kNeck, kLeftShoulder, kRightShoulder);
        return Mean3(h, g, kChest, kLeftUpperArm, kRightUpperArm);
    case kUpperChest:
        if (neckAndShoulders)
            return Mean4(h, g, kUpperChest, kNeck, kLeftShoulder, kRightShoulder);
        return Mean3(h, g, kUpperChest, kLeftUpperArm, kRightUpperArm);
    case kNeck: return Mean2(h, g, kNeck, kHead);
    case kLeftShoulder: return Mean2(h, g, kLeftShoulder, kLeftUpperArm);
    case kRightShoulder: return Mean2(h, g, kRightShoulder, kRightUpperArm);
    case kLeftUpperArm: return Mean2(h, g, kLeftUpperArm, kLeftLowerArm);
    case kRightUpperArm: return Mean2(h, g, kRightUpperArm, kRightLowerArm);
    // The upper arm, not the lower one: the centre the retargeting was tuned with.
    case kLeftLowerArm: return Mean2(h, g, kLeftUpperArm, kLeftHand);
    case kRightLowerArm: return Mean2(h, g, kRightLowerArm, kRightHand);
    // Head, hands, feet, toes, eyes and jaw use their own joint position.
    default: return P(h, g, bone);
    }
}

float4 HumanComputeMassCenter(const Human* human, const SkeletonPose* globalPose)
{
    float4 sum;
    float mass = 0.0f;
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
        if (Has(human, bone))
        {
            sum = Add(sum, Scale(HumanBoneMassCenter(human, globalPose, bone), human->m_HumanBoneMass[bone]));
            mass += human->m_HumanBoneMass[bone];
        }
    // Dividing by the summed mass means the masses need not add up to 1, but at least one present
    // bone must have mass.
    return Scale(sum, 1.0f / mass);
}

float4 HumanComputeBodyFrame(const Human* h, const SkeletonPose* g)
{
    // Up runs from the midpoint of the upper legs to the midpoint of the upper arms. Right adds
    // the leg and arm spans before normalising, so the wider pair counts more: arms 0.4 apart
    // weigh twice as much as legs 0.2 apart.
    const float4 up =
        SetupNormalize3(Sub(Mean2(h, g, kLeftUpperArm, kRightUpperArm), Mean2(h, g, kLeftUpperLeg, kRightUpperLeg)));
    const float4 right = SetupNormalize3(Add(Sub(P(h, g, kRightUpperLeg), P(h, g, kLeftUpperLeg)),
                                             Sub(P(h, g, kRightUpperArm), P(h, g, kLeftUpperArm))));
    // Neither is renormalised: a right vector off the perpendicular tilts the frame slightly, as stored rigs expect.
    const float4 forward = Cross(right, up);
    const float4 x = Cross(up, forward);
    const Matrix3x3f m(x.x, up.x, forward.x, x.y, up.y, forward.y, x.z, up.z, forward.z);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    const float4 frame = math::scalar::QuatNormalizeSafe(float4(q.x, q.y, q.z, q.w));
    // Takes out the bind orientation held in m_RootX, so the bind pose itself yields the identity.
    return math::scalar::QuatMul(frame, math::scalar::QuatConj(h->m_RootX.q));
}

void HumanSetup(Human* human, const SkeletonPose* globalPose)
{
    // HumanComputeBodyFrame multiplies by the conjugate of m_RootX.q, so the root must be reset
    // first; otherwise a second set-up would measure its frame against the previous one.
    human->m_RootX = xform();
    const float4 centre = HumanComputeMassCenter(human, globalPose);
    const float4 frame = HumanComputeBodyFrame(human, globalPose);
    human->m_RootX.t = float3(centre.x, centre.y, centre.z, centre.w);
    human->m_RootX.q = frame;
    // The height of the mass centre in the bind pose becomes the unit of length for the root,
    // goals and translations in retargeting.
    human->m_Scale = centre.y;

    GlobalToLocalPose(human->m_Skeleton.Get(), globalPose, human->m_SkeletonPose.Get());

    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        const int32_t node = human->m_HumanBoneIndex[bone];
        if (node < 0)
            continue;
        int32_t aim = -1;
        float factor = 1.0f;
        AimOf(human, globalPose, bone, aim, factor);
        const int32_t child = aim >= 0 ? human->m_HumanBoneIndex[aim] : -1;
        SetupNodeAxes(human->m_Skeleton.Get(), globalPose, HumanBoneAxesDefault(bone), node, child, true,
                      float4(factor, factor, factor, factor));
    }
}
} // namespace kestrane
