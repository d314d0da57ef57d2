#pragma once
// The compact form of an animation clip's rotation curve: key times as successive differences in hundredths
// of a second, values as 32-bit packed unit quaternions, in- and out-slopes as 6-bit floats over their range.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/Mesh/PackedBitVector.h"

#include <cstdint>

struct QuaternionCurve;

class CompressedAnimationCurve
{
public:
    CompressedAnimationCurve();

    void CompressQuaternionCurve(const QuaternionCurve& curve);
    // Weights come back as 1/3 and the keys unweighted; times start at 0.
    void DecompressQuaternionCurve(QuaternionCurve& curve) const;

    PackedBitVector m_Times;
    PackedBitVector m_Values;
    PackedBitVector m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;
    core::string m_Path;
};
