#pragma once
// Sampled clip floats into value arrays: three floats make a position or scale, four a rotation (normalised),
// three Euler angles in degrees a rotation, one a float or an int (or an index into the binding's table of
// object references). Which curve feeds which value is fixed when the clip is bound, in a ClipValueIndexMap.
// Values without a curve take the defaults; a mask records which values the clip wrote. The clip's start,
// stop and reference values come from its deltas by the same map. Nothing here allocates but the creates.

#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/clip/Clip.h"
#include "Modules/Animation/kestrane/math/Euler.h"
#include "Modules/Animation/kestrane/math/float4.h"
#include "Modules/Animation/kestrane/math/xform.h"

#include <cstdint>

namespace kestrane
{
struct ClipMuscleConstant;
struct Skeleton;
struct SkeletonPose;

// One entry per value of the destination; a curve index is the first of the value's floats in the clip's
// output (streamed, dense, constant), -1 for none. For the deltas the same index counts ValueDelta records
// and reference-pose floats.
struct ClipValueIndexMap
{
    uint32_t m_PositionCount = 0;
    int16_t* m_PositionIndex = nullptr;
    uint32_t m_QuaternionCount = 0;
    int16_t* m_QuaternionIndex = nullptr;
    int16_t* m_EulerIndex = nullptr;
    // A row of the Euler order table per rotation.
    int16_t* m_EulerOrder = nullptr;
    uint32_t m_ScaleCount = 0;
    int16_t* m_ScaleIndex = nullptr;
    uint32_t m_FloatCount = 0;
    int16_t* m_FloatIndex = nullptr;
    uint32_t m_IntCount = 0;
    int16_t* m_IntIndex = nullptr;
    // Non-zero where the int's curve holds an index into the reference table.
    uint16_t* m_IntIsReference = nullptr;
    // 32-bit entries, a caller-given stride apart; an index that names no entry gives 0, no object.
    const uint8_t* m_ReferenceTable = nullptr;
    uint32_t m_ReferenceCount = 0;
};

// Every index -1, every order row 0, no references; in one block, released with DestroyClipValueIndexMap.
ClipValueIndexMap* CreateClipValueIndexMap(uint32_t positions, uint32_t quaternions, uint32_t scales, uint32_t floats,
                                           uint32_t ints, RuntimeBaseAllocator& allocator);
void DestroyClipValueIndexMap(ClipValueIndexMap* map, RuntimeBaseAllocator& allocator);

// The rotation of Euler angles in degrees in the given order row (rows outside the table read row 0), not
// normalised.
float4 EulerDegreesToQuaternion(const float3& degrees, int32_t order);
// A sampled quaternion normalised; (0, 0, 0, 1) when it has no length.
float4 NormalizeClipQuaternion(const float* values);

// Every kind, over the destination's values. A false source-mask entry keeps the destination's value and mask
// (ints ignore the source mask). A value without a curve is written from the defaults and marked defaultFlag.
void CopyClipValues(const ValueArray& defaults, const ClipOutputBuffer& output, const ClipValueIndexMap& map,
                    uint32_t referenceStride, ValueArray& destination, ValueArrayMask& destinationMask,
                    bool defaultFlag, const ValueArrayMask* sourceMask = nullptr);
void CopyClipFloatValues(const ValueArray& defaults, const ClipOutputBuffer& output, const ClipValueIndexMap& map,
                         ValueArray& destination, ValueArrayMask& destinationMask, bool defaultFlag,
                         const ValueArrayMask* sourceMask = nullptr);
// The root's position, rotation and scale alone; -1 skips a kind.
void CopyClipRootValues(int32_t positionIndex, int32_t rotationIndex, int32_t scaleIndex, const ValueArray& defaults,
                        const ClipOutputBuffer& output, const ClipValueIndexMap& map, ValueArray& destination,
                        ValueArrayMask& destinationMask, bool defaultFlag);

// The m_Start and m_Stop of the count deltas from curve k, and the reference-pose floats there (the start
// values where the clip has none); reference may be null. False, writing nothing, past the clip's deltas.
bool ReadClipDeltas(const ClipMuscleConstant& constant, int32_t k, int32_t count, float* start, float* stop,
                    float* reference);

// Start, stop and reference values of every value with a curve whose source-mask entry is set (all, without a
// mask); values without a curve are left as they are.
void CopyClipDeltaValues(const ClipMuscleConstant& constant, const ClipValueIndexMap& map,
                         const ValueArrayMask* sourceMask, ValueArray& start, ValueArray& stop, ValueArray& reference);
void CopyClipDeltaFloatValues(const ClipMuscleConstant& constant, const ClipValueIndexMap& map,
                              const ValueArrayMask* sourceMask, ValueArray& start, ValueArray& stop,
                              ValueArray& reference);

// The value-array slots of one skeleton node's translation, rotation and scale, -1 for none.
struct SkeletonNodeBinding
{
    int32_t m_PositionIndex = -1;
    int32_t m_RotationIndex = -1;
    int32_t m_ScaleIndex = -1;
};

// A node's transform from the value array, the fallback's component where a kind is unbound.
inline void LoadBoundXform(const SkeletonNodeBinding& binding, const ValueArray& values, const xform& fallback,
                           xform& x)
{
    x.t = binding.m_PositionIndex != -1 ? values.m_PositionValues[binding.m_PositionIndex] : fallback.t;
    x.q = binding.m_RotationIndex != -1 ? values.m_QuaternionValues[binding.m_RotationIndex] : fallback.q;
    x.s = binding.m_ScaleIndex != -1 ? values.m_ScaleValues[binding.m_ScaleIndex] : fallback.s;
}
// The bound components of a node's transform into the value array.
inline void StoreBoundXform(const SkeletonNodeBinding& binding, const xform& x, ValueArray& values)
{
    if (binding.m_PositionIndex != -1)
        values.m_PositionValues[binding.m_PositionIndex] = x.t;
    if (binding.m_RotationIndex != -1)
        values.m_QuaternionValues[binding.m_RotationIndex] = x.q;
    if (binding.m_ScaleIndex != -1)
        values.m_ScaleValues[binding.m_ScaleIndex] = x.s;
}

// Nodes from firstNode on whose skip entry is -1 (all, without a skip array) take their bound values, or the
// default pose's component where a kind is unbound.
void ApplyValuesToSkeletonPose(const Skeleton& skeleton, const SkeletonPose& defaultPose, const ValueArray& values,
                               const SkeletonNodeBinding* bindings, SkeletonPose& destination, const int32_t* skip,
                               int32_t firstNode);
} // namespace kestrane
