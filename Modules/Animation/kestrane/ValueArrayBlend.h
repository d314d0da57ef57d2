#pragma once
// Combining value arrays: weighted accumulation of several inputs, finishing an accumulation with defaults,
// blending one layer over another (override or additive), subtracting a reference pose and adding a weighted
// difference. Each family comes for the whole array (over the destination's counts, only the elements the
// given mask has set), for the floats alone, and for one position, quaternion and scale slot (the root
// transform; -1 skips a kind). Bools are never touched; ints take part in accumulation and layer blends of
// the whole array only.
//
// The vector kinds run on SSE; Path = ScalarBlend gives the plain-float path, equal within float rounding.
// Nothing here allocates.

#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/math/xform.h"

namespace kestrane
{
struct SimdBlend;
struct ScalarBlend;

// For each element set in sourceMask: a first write zeroes it and its weight; then weight += w and value +=
// w * source (a quaternion whose dot product with the running sum is negative is subtracted). An int takes
// the source of the largest weight so far, the earlier on ties.
template <class Path = SimdBlend>
void ValueArrayAccumulate(const ValueArray* source, const ValueArrayMask* sourceMask, ValueArray* destination,
                          ValueArrayMask* writtenMask, ValueArrayWeight* weights, float w);
template <class Path = SimdBlend>
void ValueArrayAccumulateFloats(const ValueArray* source, const ValueArrayMask* sourceMask, ValueArray* destination,
                                ValueArrayMask* writtenMask, ValueArrayWeight* weights, float w);
template <class Path = SimdBlend>
void ValueArrayAccumulateAt(int32_t positionIndex, int32_t quaternionIndex, int32_t scaleIndex,
                            const ValueArray* source, const ValueArrayMask* sourceMask, ValueArray* destination,
                            ValueArrayMask* writtenMask, ValueArrayWeight* weights, float w);

// For each written element of total weight below 1, adds (1 - weight) * default when defaults are given; then
// normalises every written quaternion.
template <class Path = SimdBlend>
void ValueArrayFinishAccumulation(const ValueArray* defaults, const ValueArrayMask* writtenMask,
                                  const ValueArrayWeight* weights, ValueArray* destination);
template <class Path = SimdBlend>
void ValueArrayFinishAccumulationFloats(const ValueArray* defaults, const ValueArrayMask* writtenMask,
                                        const ValueArrayWeight* weights, ValueArray* destination);
template <class Path = SimdBlend>
void ValueArrayFinishAccumulationAt(int32_t positionIndex, int32_t quaternionIndex, int32_t scaleIndex,
                                    const ValueArray* defaults, const ValueArrayMask* writtenMask,
                                    const ValueArrayWeight* weights, ValueArray* destination);

// A layer of weight w over what lies below it: the destination's value where written, else base's.
template <class Path = SimdBlend>
void ValueArrayBlendLayer(const ValueArray* base, const ValueArray* source, const ValueArrayMask* sourceMask,
                          bool additive, ValueArray* destination, ValueArrayMask* writtenMask, float w);
template <class Path = SimdBlend>
void ValueArrayBlendLayerFloats(const ValueArray* base, const ValueArray* source, const ValueArrayMask* sourceMask,
                                bool additive, ValueArray* destination, ValueArrayMask* writtenMask, float w);
template <class Path = SimdBlend>
void ValueArrayBlendLayerAt(int32_t positionIndex, int32_t quaternionIndex, int32_t scaleIndex, const ValueArray* base,
                            const ValueArray* source, const ValueArrayMask* sourceMask, bool additive,
                            ValueArray* destination, ValueArrayMask* writtenMask, float w);

// destination -= reference; quaternions become normalise(conj(reference) * destination).
template <class Path = SimdBlend>
void ValueArraySubtract(const ValueArray* reference, const ValueArrayMask* mask, ValueArray* destination);
template <class Path = SimdBlend>
void ValueArraySubtractFloats(const ValueArray* reference, const ValueArrayMask* mask, ValueArray* destination);
template <class Path = SimdBlend>
void ValueArraySubtractAt(int32_t positionIndex, int32_t quaternionIndex, int32_t scaleIndex, const xform& reference,
                          const ValueArrayMask* mask, ValueArray* destination);

// destination += (a - b) * w; quaternions are multiplied on the right by the w-scaled normalise(conj(b) * a).
template <class Path = SimdBlend>
void ValueArrayAddDifference(const ValueArray* a, const ValueArray* b, const ValueArrayMask* mask,
                             ValueArray* destination, float w);
template <class Path = SimdBlend>
void ValueArrayAddDifferenceFloats(const ValueArray* a, const ValueArray* b, const ValueArrayMask* mask,
                                   ValueArray* destination, float w);
template <class Path = SimdBlend>
void ValueArrayAddDifferenceAt(int32_t positionIndex, int32_t quaternionIndex, int32_t scaleIndex, const xform& a,
                               const xform& b, const ValueArrayMask* mask, ValueArray* destination, float w);
} // namespace kestrane
