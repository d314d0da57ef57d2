#pragma once
// The motion a clip imparts to the animated object over one evaluation: the motion transform's delta, the
// gravity weight, the feet and their speeds. Clip playables fill one each; blend trees sum them with weights,
// transitions blend two, the Animator reads the delta and velocities. The mixing operations take a human flag
// and a pose mask: with the flag clear only the root part is touched and the mask is not read.

#include "Modules/Animation/kestrane/human/HumanTables.h"
#include "Modules/Animation/kestrane/math/xform.h"

namespace kestrane
{
struct alignas(16) RootMotionOutput
{
    float deltaTime = 0.0f;
    float4 deltaPosition;
    float4 deltaRotation{0.0f, 0.0f, 0.0f, 1.0f};
    float gravityWeight = 0.0f;
    xform leftFootX;
    xform rightFootX;
    xform leftFootDeltaX;
    xform rightFootDeltaX;
    float horizontalMotionWeight = 0.0f;
    float leftFootSpeed = 0.0f;
    float leftFootAngularSpeed = 0.0f;
    float rightFootSpeed = 0.0f;
    float rightFootAngularSpeed = 0.0f;
    xform auxX;
};

void RootMotionOutputInit(RootMotionOutput& output);
// As the init, keeping gravityWeight and horizontalMotionWeight.
void RootMotionOutputReset(RootMotionOutput& output);
// The start of a weighted sum: zero translations and all-zero rotations; deltaTime is kept.
void RootMotionOutputClear(RootMotionOutput& output, bool human);
void RootMotionOutputCopy(RootMotionOutput& destination, const RootMotionOutput& source, bool human,
                          const HumanPoseMask& mask);
// Foot speeds take the larger of the two values rather than a weighted sum.
void RootMotionOutputAccumulate(RootMotionOutput& accumulator, const RootMotionOutput& source, bool human,
                                const HumanPoseMask& mask, float weight);
// The identity fills the rotation weight the sum left (1 - total); translations stay as summed.
void RootMotionOutputFinishAccumulation(RootMotionOutput& accumulator, bool human, const HumanPoseMask& mask,
                                        const float* totalWeight);
// A weight not below 1 (or not a number) copies other.
void RootMotionOutputBlend(RootMotionOutput& output, const RootMotionOutput& other, bool human,
                           const HumanPoseMask& mask, float weight);

inline float4 GetDeltaPosition(const RootMotionOutput& output)
{
    return output.deltaPosition;
}
inline float4 GetDeltaRotation(const RootMotionOutput& output)
{
    return output.deltaRotation;
}
xform GetDeltaX(const RootMotionOutput& output);
inline void SetDeltaPosition(RootMotionOutput& output, const float4& position)
{
    output.deltaPosition = position;
}
void SetDeltaX(RootMotionOutput& output, const xform& x);
// Per second of deltaTime; zero vectors when deltaTime is 0.
float4 GetVelocity(const RootMotionOutput& output);
float3 GetAngularVelocity(const RootMotionOutput& output);

namespace math
{
// The arc tangent by an odd polynomial on [0, 1], folded through 1/x above it. Accurate to about 1e-6.
float PolynomialAtan(float x);
} // namespace math
} // namespace kestrane
