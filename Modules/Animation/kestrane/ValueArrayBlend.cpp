/*
 * Combines arrays of animated values element by element: weighted averages, layers over a base,
 * differences from a reference, and weighted differences added on top. An average takes one
 * accumulate call per source, all sharing a destination, written mask and weights; a finish call
 * then tops up missing weight from the defaults and normalises quaternions. Layers run bottom to
 * top over one written mask, which decides whether a layer reads the base or the destination.
 * Subtracting yields the form an additive layer takes as its source. The arithmetic comes from a
 * path parameter, SimdBlend or ScalarBlend. Bools are never touched.
 */
#include "Modules/Animation/kestrane/ValueArrayBlend.h"

#include <algorithm>
#include <initializer_list>

namespace kestrane
{
// The vector arithmetic of the blends, on SSE registers.
struct SimdBlend
{
    // Four float lanes. Add, Sub and Scale work on all four, so positions and scales can share the
    // helpers written for quaternions.
    typedef __m128 V;
    static V Load(const float4& v) { return math::Load(v); }
    static V Load(const float3& v) { return math::Load(v); }
    static void Store(V value, float4& v) { math::Store(value, v); }
    static void Store(V value, float3& v) { math::Store(value, v); }
    // Has to be all zeros on both paths: accumulation starts from it, and a quaternion is negated
    // by subtracting it from this value.
    static V Zero() { return _mm_setzero_ps(); }
    static V Add(V a, V b) { return _mm_add_ps(a, b); }
    static V Sub(V a, V b) { return _mm_sub_ps(a, b); }
    static V Scale(V a, float s) { return _mm_mul_ps(a, _mm_set1_ps(s)); }
    static bool DotIsNegative(V a, V b)
    {
        // Bit 0 of the mask is the lowest lane's comparison, so only that lane of the dot product
        // decides. The comparison is strict: 0 is not negative, and neither is NaN.
        return (_mm_movemask_ps(_mm_cmplt_ps(math::Dot4(a, b), _mm_setzero_ps())) & 1) != 0;
    }
    static V Conj(V q) { return math::QuatConj(q); }
    static V Mul(V a, V b) { return math::QuatMul(a, b); }
    static V Normalize(V q) { return math::QuatNormalizeSafe(q); }
    static V ScaleVectorPart(V q, float w) { return math::QuatScaleVectorPart(q, w); }
    // value + w * source, w negated where the dot product is below 0: without a branch.
    static V AddInHemisphere(V value, V source, float w)
    {
        // -0.0f has only the sign bit set, so flip is either that bit or 0, and the xor below
        // negates w or leaves it alone. With w = 0.25, a dot product of -0.5 gives -0.25 and one
        // of 0.5 gives 0.25. The comparison is made per lane, so the dot product must be present
        // in all four.
        const V flip = _mm_and_ps(_mm_cmplt_ps(math::Dot4(value, source), _mm_setzero_ps()), _mm_set1_ps(-0.0f));
        return _mm_add_ps(value, _mm_mul_ps(source, _mm_xor_ps(_mm_set1_ps(w), flip)));
    }
};

// The same on plain floats.
struct ScalarBlend
{
    typedef float4 V;
    static V Load(const float4& v) { return v; }
    // The fourth component of a float3 is carried into the arithmetic and back out in Store, so it
    // is blended along with x, y and z.
    static V Load(const float3& v) { return float4(v.x, v.y, v.z, v.w); }
    static void Store(V value, float4& v) { v = value; }
    static void Store(V value, float3& v) { v = float3(value.x, value.y, value.z, value.w); }
    static V Zero() { return float4(); }
    static V Add(V a, V b) { return math::scalar::Add(a, b); }
    static V Sub(V a, V b) { return math::scalar::Sub(a, b); }
    static V Scale(V a, float s) { return math::scalar::Scale(a, s); }
    static bool DotIsNegative(V a, V b) { return math::scalar::Dot4(a, b) < 0.0f; }
    static V Conj(V q) { return math::scalar::QuatConj(q); }
    static V Mul(V a, V b) { return math::scalar::QuatMul(a, b); }
    static V Normalize(V q) { return math::scalar::QuatNormalizeSafe(q); }
    static V ScaleVectorPart(V q, float w) { return math::scalar::QuatScaleVectorPart(q, w); }
    static V AddInHemisphere(V value, V source, float w)
    {
        // Chooses the sign with a comparison instead of a bit mask. A dot product of exactly 0
        // keeps w as it is, which is what happens when a source is added to an all-zero sum.
        return Add(value, Scale(source, DotIsNegative(value, source) ? -w : w));
    }
};

// The per-element steps are inlined into their loops on both paths, so that the paths differ in their
// arithmetic alone.
namespace
{
// Loops index several parallel arrays with one counter, so they may run only as far as the
// shortest. Counts of 5, 5 and 3 give 3, and a count of 0 anywhere skips the kind. The list must
// not be empty, because std::min needs at least one element.
uint32_t SmallestCount(std::initializer_list<uint32_t> counts)
{
    return std::min(counts);
}

// The sign is tested before the cast, because -1 as uint32_t is 4294967295. A slot of -1 therefore
// means "skip this kind" rather than an out-of-range access. With counts 4 and 2, slots 0 and 1
// pass and slot 2 does not.
bool SlotIn(int32_t slot, std::initializer_list<uint32_t> counts)
{
    return slot >= 0 && (uint32_t)slot < SmallestCount(counts);
}

// value + w * source, the source subtracted for a quaternion in the other hemisphere.
template <class Path>
[[gnu::always_inline]] inline typename Path::V AddWeighted(typename Path::V value, typename Path::V source, float w,
                                                           bool quaternion)
{
    // q and -q are the same rotation, but adding them cancels out. Each source is therefore turned
    // towards the running sum, and the first one, added to zero, sets the hemisphere for those
    // after it.
    if (quaternion)
        return Path::AddInHemisphere(value, source, w);
    return Path::Add(value, Path::Scale(source, w));
}

// Adds one source to a running sum and its weight to a running total. The result is not a finished
// value until FinishVector has run. For example, 2 at weight 0.25 and then 6 at 0.5 leave 3.5 in
// the destination and 0.75 in the weight.
template <class Path, class T>
[[gnu::always_inline]] inline void AccumulateVector(const T& source, T& destination, bool& written, float& weight,
                                                    float w, bool quaternion)
{
    typename Path::V value = Path::Load(destination);
    // The first write discards whatever the destination and the weight held, so neither needs
    // clearing before an accumulation. The written mask does: a flag left over from an earlier run
    // would add the new sources to the old sum.
    if (!written)
    {
        value = Path::Zero();
        weight = 0.0f;
        written = true;
    }
    weight += w;
    Path::Store(AddWeighted<Path>(value, Path::Load(source), w, quaternion), destination);
}

// The same running sum for a plain float, with the same reset on the first write. It uses no path,
// so both instantiations compute floats identically.
void AccumulateFloat(float source, float& destination, bool& written, float& weight, float w)
{
    if (!written)
    {
        destination = 0.0f;
        weight = 0.0f;
        written = true;
    }
    weight += w;
    destination += w * source;
}

// Ints are not averaged: the source with the largest weight wins. The weight slot holds the best
// weight so far, not a sum, so it must not be read as a total.
void AccumulateInt(int32_t source, int32_t& destination, bool& written, float& bestWeight, float w)
{
    if (!written)
    {
        destination = 0;
        // Starts below 0 so that a first source of weight 0 still beats it and its value is stored
        // instead of the 0 above.
        bestWeight = -1.0f;
        written = true;
    }
    // Strictly greater, so on a tie the earlier source stays. Weights 0.3, 0.5 and 0.5 in that
    // order keep the value of the second source, which makes the result depend on the order of the
    // calls.
    if (w > bestWeight)
    {
        destination = source;
        bestWeight = w;
    }
}

// Elements outside the source mask keep their sum, flag and weight, so every element is averaged
// over just the sources that animate it.
template <class Path, class T>
void AccumulateVectors(uint32_t count, const T* source, const bool* sourceMask, T* destination, bool* written,
                       float* weights, float w, bool quaternion)
{
    for (uint32_t i = 0; i < count; ++i)
        if (sourceMask[i])
            AccumulateVector<Path>(source[i], destination[i], written[i], weights[i], w, quaternion);
}

// Completes one sum: the fallback supplies the weight missing up to 1. A sum of 3.5 with weight
// 0.75 and a fallback of 10 becomes 3.5 + 0.25 * 10 = 6. A total above 1 is not scaled back for
// positions and scales. The weight is not updated here, so a second call would add the fallback's
// share again.
template <class Path, class T>
[[gnu::always_inline]] inline void FinishVector(const T* fallback, T& destination, float weight, bool quaternion)
{
    typename Path::V value = Path::Load(destination);
    if (fallback != nullptr && weight < 1.0f)
        value = AddWeighted<Path>(value, Path::Load(*fallback), 1.0f - weight, quaternion);
    // Comes after the fallback is added, because the weighted sum of unit quaternions is generally
    // shorter than 1. It runs even without a fallback, so a lone quaternion source at weight 0.4
    // gives its full rotation, while a lone position source stays scaled to 0.4.
    if (quaternion)
        value = Path::Normalize(value);
    Path::Store(value, destination);
}

// Elements that no source wrote keep their destination value; they are not filled from the
// defaults. Null defaults are passed on as null for each element, never offset.
template <class Path, class T>
void FinishVectors(uint32_t count, const T* defaults, const bool* written, const float* weights, T* destination,
                   bool quaternion)
{
    for (uint32_t i = 0; i < count; ++i)
        if (written[i])
            FinishVector<Path>(defaults != nullptr ? defaults + i : nullptr, destination[i], weights[i], quaternion);
}

// Lays one layer value over the value below. An additive source is a difference applied at
// strength w; otherwise the result moves from the value below towards the source. Weights of 1 and
// above replace the value outright in the second case, but still scale the difference in the
// first.
template <class Path, class T>
[[gnu::always_inline]] inline void BlendLayerVector(const T& below, const T& source, bool additive, T& destination,
                                                    float w, bool quaternion)
{
    typedef typename Path::V V;
    // Both inputs are loaded before anything is stored, which lets the value below be the
    // destination element itself, as it is for stacked layers.
    const V previous = Path::Load(below);
    const V from = Path::Load(source);
    V value;
    if (quaternion)
    {
        // The weakened difference is normalised before it is multiplied on the right of the value
        // below. That order matches SubtractVector, which builds differences to be applied on the
        // right of their reference.
        if (additive)
            value = Path::Mul(previous, Path::Normalize(Path::ScaleVectorPart(from, w)));
        else if (w < 1.0f)
        {
            // Takes the shorter way round. From (0,0,0,1) to (0,0,0,-1), which is the same
            // rotation, the flipped target equals the start and nothing changes; unflipped, w =
            // 0.5 would give a zero quaternion with no direction to normalise.
            const V target = Path::DotIsNegative(from, previous) ? Path::Sub(Path::Zero(), from) : from;
            // A straight-line blend between two unit quaternions passes inside the unit sphere, so
            // the length has to be restored.
            value = Path::Normalize(Path::Add(previous, Path::Scale(Path::Sub(target, previous), w)));
        }
        else
            value = from;
    }
    else if (additive)
        value = Path::Add(previous, Path::Scale(from, w));
    else if (w < 1.0f)
        value = Path::Add(previous, Path::Scale(Path::Sub(from, previous), w));
    else
        value = from;
    Path::Store(value, destination);
}

// With 4 below, a source of 8 and w = 0.25, the result is 2 + 3 = 5, or 4 + 2 = 6 when additive.
// From weight 1 on, a source that is not additive is returned exactly, without any rounding from
// the mix.
float BlendLayerFloat(float previous, float source, bool additive, float w)
{
    if (additive)
        return previous + w * source;
    return w < 1.0f ? w * source + (1.0f - w) * previous : source;
}

// Applies one layer to a run of elements. Elements outside the layer's mask keep both their value
// and their flag, so a later layer still sees them as unwritten.
template <class Path, class T>
void BlendLayerVectors(uint32_t count, const T* base, const T* source, const bool* sourceMask, bool additive,
                       T* destination, bool* written, float w, bool quaternion)
{
    for (uint32_t i = 0; i < count; ++i)
        if (sourceMask[i])
        {
            // The first layer to reach an element blends over the base, later ones over the result
            // so far. Without a base, the destination's current content takes its place and must
            // already be meaningful. The written mask has to be clear before the bottom layer, or
            // the base would be ignored.
            BlendLayerVector<Path>(written[i] || base == nullptr ? destination[i] : base[i], source[i], additive,
                                   destination[i], w, quaternion);
            // Set after the blend, since the choice above reads the flag to find out whether an
            // earlier layer was here.
            written[i] = true;
        }
}

// Turns a value into its difference from the reference, in place. A position of 5 against a
// reference of 3 becomes 2. For a quaternion it is the rotation d with reference * d = value, so
// an additive layer over the same reference at weight 1 gives the value back.
template <class Path, class T>
[[gnu::always_inline]] inline void SubtractVector(const T& reference, T& destination, bool quaternion)
{
    const typename Path::V value = Path::Load(destination), from = Path::Load(reference);
    // The conjugate stands for the inverse, which holds only for a reference of unit length.
    Path::Store(quaternion ? Path::Normalize(Path::Mul(Path::Conj(from), value)) : Path::Sub(value, from), destination);
}

// Elements outside the mask stay absolute values, so a later additive step has to use the same
// mask or a narrower one.
template <class Path, class T>
void SubtractVectors(uint32_t count, const T* reference, const bool* mask, T* destination, bool quaternion)
{
    for (uint32_t i = 0; i < count; ++i)
        if (mask[i])
            SubtractVector<Path>(reference[i], destination[i], quaternion);
}

// Adds w times the step from b to a to the destination. With a = 9, b = 5, w = 0.5 and a
// destination of 1, the result is 1 + 4 * 0.5 = 3. Swapping a and b reverses the direction.
template <class Path, class T>
[[gnu::always_inline]] inline void AddDifferenceVector(const T& a, const T& b, T& destination, float w, bool quaternion)
{
    typedef typename Path::V V;
    // Despite their names, from holds a, the end of the step, and to holds b, its start.
    const V value = Path::Load(destination), from = Path::Load(a), to = Path::Load(b);
    if (quaternion)
    {
        // The rotation that takes b to a when multiplied on the right of b; equal inputs give no
        // rotation.
        const V difference = Path::Normalize(Path::Mul(Path::Conj(to), from));
        // The outer normalisation keeps the destination at unit length, so rounding does not build
        // up when many differences are added in turn.
        Path::Store(Path::Normalize(Path::Mul(value, Path::Normalize(Path::ScaleVectorPart(difference, w)))),
                    destination);
    }
    else
        Path::Store(Path::Add(value, Path::Scale(Path::Sub(from, to), w)), destination);
}

template <class Path, class T>
void AddDifferenceVectors(uint32_t count, const T* a, const T* b, const bool* mask, T* destination, float w,
                          bool quaternion)
{
    for (uint32_t i = 0; i < count; ++i)
        if (mask[i])
            AddDifferenceVector<Path>(a[i], b[i], destination[i], w, quaternion);
}
} // namespace

// The float part on its own, also used by the full version below. Both work on the same written
// flags and weights, so calling both for one source would count its floats twice.
template <class Path>
void ValueArrayAccumulateFloats(const ValueArray* source, const ValueArrayMask* sourceMask, ValueArray* destination,
                                ValueArrayMask* writtenMask, ValueArrayWeight* weights, float w)
{
    // The loop reads or writes all five arrays at the same index, so each of them limits the
    // count.
    const uint32_t count = SmallestCount({destination->m_FloatCount, source->m_FloatCount, sourceMask->m_FloatCount,
                                          writtenMask->m_FloatCount, weights->m_FloatCount});
    for (uint32_t i = 0; i < count; ++i)
        if (sourceMask->m_FloatValues[i])
            AccumulateFloat(source->m_FloatValues[i], destination->m_FloatValues[i], writtenMask->m_FloatValues[i],
                            weights->m_FloatValues[i], w);
}

// Adds one source to every kind except bools. Vector and float sums stay incomplete until the
// finish call, while ints are final after the last source.
template <class Path>
void ValueArrayAccumulate(const ValueArray* source, const ValueArrayMask* sourceMask, ValueArray* destination,
                          ValueArrayMask* writtenMask, ValueArrayWeight* weights, float w)
{
    AccumulateVectors<Path>(
        SmallestCount({destination->m_PositionCount, source->m_PositionCount, sourceMask->m_PositionCount,
                       writtenMask->m_PositionCount, weights->m_PositionCount}),
        source->m_PositionValues.Get(), sourceMask->m_PositionValues.Get(), destination->m_PositionValues.Get(),
        writtenMask->m_PositionValues.Get(), weights->m_PositionValues.Get(), w, false);
    // The true at the end selects the hemisphere check; the position and scale calls pass false
    // because negating those would change their meaning.
    AccumulateVectors<Path>(
        SmallestCount({destination->m_QuaternionCount, source->m_QuaternionCount, sourceMask->m_QuaternionCount,
                       writtenMask->m_QuaternionCount, weights->m_QuaternionCount}),
        source->m_QuaternionValues.Get(), sourceMask->m_QuaternionValues.Get(), destination->m_QuaternionValues.Get(),
        writtenMask->m_QuaternionValues.Get(), weights->m_QuaternionValues.Get(), w, true);
    AccumulateVectors<Path>(SmallestCount({destination->m_ScaleCount, source->m_ScaleCount, sourceMask->m_ScaleCount,
                                           writtenMask->m_ScaleCount, weights->m_ScaleCount}),
                            source->m_ScaleValues.Get(), sourceMask->m_ScaleValues.Get(),
                            destination->m_ScaleValues.Get(), writtenMask->m_ScaleValues.Get(),
                            weights->m_ScaleValues.Get(), w, false);
    ValueArrayAccumulateFloats<Path>(source, sourceMask, destination, writtenMask, weights, w);
    // Ints use their own weight array, in which AccumulateInt keeps the best weight instead of a
    // total.
    const uint32_t ints = SmallestCount({destination->m_IntCount, source->m_IntCount, sourceMask->m_IntCount,
                                         writtenMask->m_IntCount, weights->m_IntCount});
    for (uint32_t i = 0; i < ints; ++i)
        if (sourceMask->m_IntValues[i])
            AccumulateInt(source->m_IntValues[i], destination->m_IntValues[i], writtenMask->m_IntValues[i],
                          weights->m_IntValues[i], w);
}

// Accumulates just one position, quaternion and scale, under the same rules as the full version.
// Each slot is range-checked before its mask entry is read, and the && order guarantees that.
template <class Path>
void ValueArrayAccumulateAt(int32_t positionIndex, int32_t quaternionIndex, int32_t scaleIndex,
                            const ValueArray* source, const ValueArrayMask* sourceMask, ValueArray* destination,
                            ValueArrayMask* writtenMask, ValueArrayWeight* weights, float w)
{
    const int32_t p = positionIndex, q = quaternionIndex, s = scaleIndex;
    if (SlotIn(p, {destination->m_PositionCount, source->m_PositionCount, sourceMask->m_PositionCount,
                   writtenMask->m_PositionCount, weights->m_PositionCount}) &&
        sourceMask->m_PositionValues[p])
        AccumulateVector<Path>(source->m_PositionValues[p], destination->m_PositionValues[p],
                               writtenMask->m_PositionValues[p], weights->m_PositionValues[p], w, false);
    if (SlotIn(q, {destination->m_QuaternionCount, source->m_QuaternionCount, sourceMask->m_QuaternionCount,
                   writtenMask->m_QuaternionCount, weights->m_QuaternionCount}) &&
        sourceMask->m_QuaternionValues[q])
        AccumulateVector<Path>(source->m_QuaternionValues[q], destination->m_QuaternionValues[q],
                               writtenMask->m_QuaternionValues[q], weights->m_QuaternionValues[q], w, true);
    if (SlotIn(s, {destination->m_ScaleCount, source->m_ScaleCount, sourceMask->m_ScaleCount, writtenMask->m_ScaleCount,
                   weights->m_ScaleCount}) &&
        sourceMask->m_ScaleValues[s])
        AccumulateVector<Path>(source->m_ScaleValues[s], destination->m_ScaleValues[s], writtenMask->m_ScaleValues[s],
                               weights->m_ScaleValues[s], w, false);
}

// Adds the defaults' share to written floats whose weights total less than 1. A sum of 2 at weight
// 0.5 with a default of 6 becomes 5.
template <class Path>
void ValueArrayFinishAccumulationFloats(const ValueArray* defaults, const ValueArrayMask* writtenMask,
                                        const ValueArrayWeight* weights, ValueArray* destination)
{
    const uint32_t count = SmallestCount({destination->m_FloatCount, writtenMask->m_FloatCount, weights->m_FloatCount,
                                          defaults != nullptr ? defaults->m_FloatCount : ~0u});
    // Floats need no normalisation, so without defaults there is nothing to do and the loop ends
    // before its first step.
    for (uint32_t i = 0; defaults != nullptr && i < count; ++i)
        if (writtenMask->m_FloatValues[i] && weights->m_FloatValues[i] < 1.0f)
            destination->m_FloatValues[i] += (1.0f - weights->m_FloatValues[i]) * defaults->m_FloatValues[i];
}

// Runs once, after the last source. Ints are absent because they take a single source's value
// whole and have no missing share to fill. When defaults are given, their counts also limit the
// work, so entries beyond them stay as accumulated.
template <class Path>
void ValueArrayFinishAccumulation(const ValueArray* defaults, const ValueArrayMask* writtenMask,
                                  const ValueArrayWeight* weights, ValueArray* destination)
{
    // Without defaults the counts of the defaults do not limit anything.
    const uint32_t any = ~0u;
    FinishVectors<Path>(SmallestCount({destination->m_PositionCount, writtenMask->m_PositionCount,
                                       weights->m_PositionCount, defaults ? defaults->m_PositionCount : any}),
                        defaults ? defaults->m_PositionValues.Get() : nullptr, writtenMask->m_PositionValues.Get(),
                        weights->m_PositionValues.Get(), destination->m_PositionValues.Get(), false);
    FinishVectors<Path>(SmallestCount({destination->m_QuaternionCount, writtenMask->m_QuaternionCount,
                                       weights->m_QuaternionCount, defaults ? defaults->m_QuaternionCount : any}),
                        defaults ? defaults->m_QuaternionValues.Get() : nullptr, writtenMask->m_QuaternionValues.Get(),
                        weights->m_QuaternionValues.Get(), destination->m_QuaternionValues.Get(), true);
    FinishVectors<Path>(SmallestCount({destination->m_ScaleCount, writtenMask->m_ScaleCount, weights->m_ScaleCount,
                                       defaults ? defaults->m_ScaleCount : any}),
                        defaults ? defaults->m_ScaleValues.Get() : nullptr, writtenMask->m_ScaleValues.Get(),
                        weights->m_ScaleValues.Get(), destination->m_ScaleValues.Get(), false);
    ValueArrayFinishAccumulationFloats<Path>(defaults, writtenMask, weights, destination);
}

// Finishes the slots that ValueArrayAccumulateAt filled. The defaults' count is part of the range
// check, so the address of a default is taken only for a slot that exists there.
template <class Path>
void ValueArrayFinishAccumulationAt(int32_t positionIndex, int32_t quaternionIndex, int32_t scaleIndex,
                                    const ValueArray* defaults, const ValueArrayMask* writtenMask,
                                    const ValueArrayWeight* weights, ValueArray* destination)
{
    const uint32_t any = ~0u;
    const int32_t p = positionIndex, q = quaternionIndex, s = scaleIndex;
    if (SlotIn(p, {destination->m_PositionCount, writtenMask->m_PositionCount, weights->m_PositionCount,
                   defaults ? defaults->m_PositionCount : any}) &&
        writtenMask->m_PositionValues[p])
        FinishVector<Path>(defaults ? &defaults->m_PositionValues[p] : nullptr, destination->m_PositionValues[p],
                           weights->m_PositionValues[p], false);
    if (SlotIn(q, {destination->m_QuaternionCount, writtenMask->m_QuaternionCount, weights->m_QuaternionCount,
                   defaults ? defaults->m_QuaternionCount : any}) &&
        writtenMask->m_QuaternionValues[q])
        FinishVector<Path>(defaults ? &defaults->m_QuaternionValues[q] : nullptr, destination->m_QuaternionValues[q],
                           weights->m_QuaternionValues[q], true);
    if (SlotIn(s, {destination->m_ScaleCount, writtenMask->m_ScaleCount, weights->m_ScaleCount,
                   defaults ? defaults->m_ScaleCount : any}) &&
        writtenMask->m_ScaleValues[s])
        FinishVector<Path>(defaults ? &defaults->m_ScaleValues[s] : nullptr, destination->m_ScaleValues[s],
                           weights->m_ScaleValues[s], false);
}

// Lays the floats of one layer over those below, with the same choice between base and destination
// as BlendLayerVectors.
template <class Path>
void ValueArrayBlendLayerFloats(const ValueArray* base, const ValueArray* source, const ValueArrayMask* sourceMask,
                                bool additive, ValueArray* destination, ValueArrayMask* writtenMask, float w)
{
    const uint32_t count = SmallestCount({destination->m_FloatCount, source->m_FloatCount, sourceMask->m_FloatCount,
                                          writtenMask->m_FloatCount, base ? base->m_FloatCount : ~0u});
    for (uint32_t i = 0; i < count; ++i)
        if (sourceMask->m_FloatValues[i])
        {
            // Read before the flag is set further down; only an element no earlier layer has
            // written starts from the base.
            const bool fromBelow = !writtenMask->m_FloatValues[i] && base != nullptr;
            const float previous = fromBelow ? base->m_FloatValues[i] : destination->m_FloatValues[i];
            destination->m_FloatValues[i] = BlendLayerFloat(previous, source->m_FloatValues[i], additive, w);
            writtenMask->m_FloatValues[i] = true;
        }
}

// Applies one layer to all kinds but bools. Call it in order from the lowest layer up with one
// written mask: each call overwrites the destination that the next one blends over.
template <class Path>
void ValueArrayBlendLayer(const ValueArray* base, const ValueArray* source, const ValueArrayMask* sourceMask,
                          bool additive, ValueArray* destination, ValueArrayMask* writtenMask, float w)
{
    // Used in place of the base's count when there is no base. As the largest uint32_t it cannot
    // lower the minimum, so the other arrays set the limit.
    const uint32_t any = ~0u;
    BlendLayerVectors<Path>(
        SmallestCount({destination->m_PositionCount, source->m_PositionCount, sourceMask->m_PositionCount,
                       writtenMask->m_PositionCount, base ? base->m_PositionCount : any}),
        base ? base->m_PositionValues.Get() : nullptr, source->m_PositionValues.Get(),
        sourceMask->m_PositionValues.Get(), additive, destination->m_PositionValues.Get(),
        writtenMask->m_PositionValues.Get(), w, false);
    BlendLayerVectors<Path>(
        SmallestCount({destination->m_QuaternionCount, source->m_QuaternionCount, sourceMask->m_QuaternionCount,
                       writtenMask->m_QuaternionCount, base ? base->m_QuaternionCount : any}),
        base ? base->m_QuaternionValues.Get() : nullptr, source->m_QuaternionValues.Get(),
        sourceMask->m_QuaternionValues.Get(), additive, destination->m_QuaternionValues.Get(),
        writtenMask->m_QuaternionValues.Get(), w, true);
    BlendLayerVectors<Path>(SmallestCount({destination->m_ScaleCount, source->m_ScaleCount, sourceMask->m_ScaleCount,
                                           writtenMask->m_ScaleCount, base ? base->m_ScaleCount : any}),
                            base ? base->m_ScaleValues.Get() : nullptr, source->m_ScaleValues.Get(),
                            sourceMask->m_ScaleValues.Get(), additive, destination->m_ScaleValues.Get(),
                            writtenMask->m_ScaleValues.Get(), w, false);
    ValueArrayBlendLayerFloats<Path>(base, source, sourceMask, additive, destination, writtenMask, w);
    // Ints have no additive form: above half weight the layer's value, else the one below, no longer written.
    const uint32_t ints = SmallestCount({destination->m_IntCount, source->m_IntCount, sourceMask->m_IntCount,
                                         writtenMask->m_IntCount, base ? base->m_IntCount : any});
    for (uint32_t i = 0; i < ints; ++i)
        if (sourceMask->m_IntValues[i])
        {
            // Strict, so a weight of exactly 0.5 keeps the value below. The additive flag plays no
            // part here.
            if (w > 0.5f)
            {
                destination->m_IntValues[i] = source->m_IntValues[i];
                writtenMask->m_IntValues[i] = true;
            }
            else
            {
                // The flag must be tested before it is cleared below; otherwise the base would
                // overwrite a value that an earlier layer had put here.
                if (!writtenMask->m_IntValues[i] && base != nullptr)
                    destination->m_IntValues[i] = base->m_IntValues[i];
                writtenMask->m_IntValues[i] = false;
            }
        }
}

// Lays just one position, quaternion and scale of a layer over those below, and marks them written
// as the full version does.
template <class Path>
void ValueArrayBlendLayerAt(int32_t positionIndex, int32_t quaternionIndex, int32_t scaleIndex, const ValueArray* base,
                            const ValueArray* source, const ValueArrayMask* sourceMask, bool additive,
                            ValueArray* destination, ValueArrayMask* writtenMask, float w)
{
    const uint32_t any = ~0u;
    const int32_t p = positionIndex, q = quaternionIndex, s = scaleIndex;
    // A count of 1 with pointers to the slot reuses the array loop, so the choice of base and the
    // written flag follow the same code as a full layer.
    if (SlotIn(p, {destination->m_PositionCount, source->m_PositionCount, sourceMask->m_PositionCount,
                   writtenMask->m_PositionCount, base ? base->m_PositionCount : any}) &&
        sourceMask->m_PositionValues[p])
        BlendLayerVectors<Path>(1, base ? &base->m_PositionValues[p] : nullptr, &source->m_PositionValues[p],
                                &sourceMask->m_PositionValues[p], additive, &destination->m_PositionValues[p],
                                &writtenMask->m_PositionValues[p], w, false);
    if (SlotIn(q, {destination->m_QuaternionCount, source->m_QuaternionCount, sourceMask->m_QuaternionCount,
                   writtenMask->m_QuaternionCount, base ? base->m_QuaternionCount : any}) &&
        sourceMask->m_QuaternionValues[q])
        BlendLayerVectors<Path>(1, base ? &base->m_QuaternionValues[q] : nullptr, &source->m_QuaternionValues[q],
                                &sourceMask->m_QuaternionValues[q], additive, &destination->m_QuaternionValues[q],
                                &writtenMask->m_QuaternionValues[q], w, true);
    if (SlotIn(s, {destination->m_ScaleCount, source->m_ScaleCount, sourceMask->m_ScaleCount, writtenMask->m_ScaleCount,
                   base ? base->m_ScaleCount : any}) &&
        sourceMask->m_ScaleValues[s])
        BlendLayerVectors<Path>(1, base ? &base->m_ScaleValues[s] : nullptr, &source->m_ScaleValues[s],
                                &sourceMask->m_ScaleValues[s], additive, &destination->m_ScaleValues[s],
                                &writtenMask->m_ScaleValues[s], w, false);
}

// Works in place, so a second call with the same reference would subtract it again.
template <class Path>
void ValueArraySubtractFloats(const ValueArray* reference, const ValueArrayMask* mask, ValueArray* destination)
{
    const uint32_t count = SmallestCount({destination->m_FloatCount, reference->m_FloatCount, mask->m_FloatCount});
    for (uint32_t i = 0; i < count; ++i)
        if (mask->m_FloatValues[i])
            destination->m_FloatValues[i] -= reference->m_FloatValues[i];
}

// Ints have no difference form and keep their absolute values here, just as a layer replaces them
// instead of adding to them.
template <class Path>
void ValueArraySubtract(const ValueArray* reference, const ValueArrayMask* mask, ValueArray* destination)
{
    SubtractVectors<Path>(
        SmallestCount({destination->m_PositionCount, reference->m_PositionCount, mask->m_PositionCount}),
        reference->m_PositionValues.Get(), mask->m_PositionValues.Get(), destination->m_PositionValues.Get(), false);
    SubtractVectors<Path>(
        SmallestCount({destination->m_QuaternionCount, reference->m_QuaternionCount, mask->m_QuaternionCount}),
        reference->m_QuaternionValues.Get(), mask->m_QuaternionValues.Get(), destination->m_QuaternionValues.Get(),
        true);
    SubtractVectors<Path>(SmallestCount({destination->m_ScaleCount, reference->m_ScaleCount, mask->m_ScaleCount}),
                          reference->m_ScaleValues.Get(), mask->m_ScaleValues.Get(), destination->m_ScaleValues.Get(),
                          false);
    ValueArraySubtractFloats<Path>(reference, mask, destination);
}

// The reference is a single transform instead of an array, so only the destination and the mask
// limit the slots.
template <class Path>
void ValueArraySubtractAt(int32_t positionIndex, int32_t quaternionIndex, int32_t scaleIndex, const xform& reference,
                          const ValueArrayMask* mask, ValueArray* destination)
{
    const int32_t p = positionIndex, q = quaternionIndex, s = scaleIndex;
    if (SlotIn(p, {destination->m_PositionCount, mask->m_PositionCount}) && mask->m_PositionValues[p])
        SubtractVector<Path>(reference.t, destination->m_PositionValues[p], false);
    if (SlotIn(q, {destination->m_QuaternionCount, mask->m_QuaternionCount}) && mask->m_QuaternionValues[q])
        SubtractVector<Path>(reference.q, destination->m_QuaternionValues[q], true);
    if (SlotIn(s, {destination->m_ScaleCount, mask->m_ScaleCount}) && mask->m_ScaleValues[s])
        SubtractVector<Path>(reference.s, destination->m_ScaleValues[s], false);
}

// Adds (a - b) * w to each masked float: with a = 3, b = 1 and w = 0.5 the destination grows by 1.
// It sums onto what is there, with no written mask or weight total involved.
template <class Path>
void ValueArrayAddDifferenceFloats(const ValueArray* a, const ValueArray* b, const ValueArrayMask* mask,
                                   ValueArray* destination, float w)
{
    const uint32_t count =
        SmallestCount({destination->m_FloatCount, a->m_FloatCount, b->m_FloatCount, mask->m_FloatCount});
    for (uint32_t i = 0; i < count; ++i)
        if (mask->m_FloatValues[i])
            destination->m_FloatValues[i] += (a->m_FloatValues[i] - b->m_FloatValues[i]) * w;
}

// a, b, the mask and the destination each limit the count of a kind. Ints are left as they are,
// because a weighted difference of them is not defined here.
template <class Path>
void ValueArrayAddDifference(const ValueArray* a, const ValueArray* b, const ValueArrayMask* mask,
                             ValueArray* destination, float w)
{
    AddDifferenceVectors<Path>(
        SmallestCount({destination->m_PositionCount, a->m_PositionCount, b->m_PositionCount, mask->m_PositionCount}),
        a->m_PositionValues.Get(), b->m_PositionValues.Get(), mask->m_PositionValues.Get(),
        destination->m_PositionValues.Get(), w, false);
    AddDifferenceVectors<Path>(SmallestCount({destination->m_QuaternionCount, a->m_QuaternionCount,
                                              b->m_QuaternionCount, mask->m_QuaternionCount}),
                               a->m_QuaternionValues.Get(), b->m_QuaternionValues.Get(), mask->m_QuaternionValues.Get(),
                               destination->m_QuaternionValues.Get(), w, true);
    AddDifferenceVectors<Path>(
        SmallestCount({destination->m_ScaleCount, a->m_ScaleCount, b->m_ScaleCount, mask->m_ScaleCount}),
        a->m_ScaleValues.Get(), b->m_ScaleValues.Get(), mask->m_ScaleValues.Get(), destination->m_ScaleValues.Get(), w,
        false);
    ValueArrayAddDifferenceFloats<Path>(a, b, mask, destination, w);
}

// Here a and b are single transforms, so their t, q and s parts are used whatever the slot numbers
// are, and only the mask and the destination are indexed.
template <class Path>
void ValueArrayAddDifferenceAt(int32_t positionIndex, int32_t quaternionIndex, int32_t scaleIndex, const xform& a,
                               const xform& b, const ValueArrayMask* mask, ValueArray* destination, float w)
{
    const int32_t p = positionIndex, q = quaternionIndex, s = scaleIndex;
    if (SlotIn(p, {destination->m_PositionCount, mask->m_PositionCount}) && mask->m_PositionValues[p])
        AddDifferenceVector<Path>(a.t, b.t, destination->m_PositionValues[p], w, false);
    if (SlotIn(q, {destination->m_QuaternionCount, mask->m_QuaternionCount}) && mask->m_QuaternionValues[q])
        AddDifferenceVector<Path>(a.q, b.q, destination->m_QuaternionValues[q], w, true);
    if (SlotIn(s, {destination->m_ScaleCount, mask->m_ScaleCount}) && mask->m_ScaleValues[s])
        AddDifferenceVector<Path>(a.s, b.s, destination->m_ScaleValues[s], w, false);
}

// The template bodies live in this source file, so other files can link only against the
// instantiations listed here. A new blend function needs an entry in the list, and a changed
// signature has to be changed here as well.
#define KESTRANE_INSTANTIATE_BLEND(Path)                                                                               \
    template void ValueArrayAccumulate<Path>(const ValueArray*, const ValueArrayMask*, ValueArray*, ValueArrayMask*,   \
                                             ValueArrayWeight*, float);                                                \
    template void ValueArrayAccumulateFloats<Path>(const ValueArray*, const ValueArrayMask*, ValueArray*,              \
                                                   ValueArrayMask*, ValueArrayWeight*, float);                         \
    template void ValueArrayAccumulateAt<Path>(int32_t, int32_t, int32_t, const ValueArray*, const ValueArrayMask*,    \
                                               ValueArray*, ValueArrayMask*, ValueArrayWeight*, float);                \
    template void ValueArrayFinishAccumulation<Path>(const ValueArray*, const ValueArrayMask*,                         \
                                                     const ValueArrayWeight*, ValueArray*);                            \
    template void ValueArrayFinishAccumulationFloats<Path>(const ValueArray*, const ValueArrayMask*,                   \
                                                           const ValueArrayWeight*, ValueArray*);                      \
    template void ValueArrayFinishAccumulationAt<Path>(int32_t, int32_t, int32_t, const ValueArray*,                   \
                                                       const ValueArrayMask*, const ValueArrayWeight*, ValueArray*);   \
    template void ValueArrayBlendLayer<Path>(const ValueArray*, const ValueArray*, const ValueArrayMask*, bool,        \
                                             ValueArray*, ValueArrayMask*, float);                                     \
    template void ValueArrayBlendLayerFloats<Path>(const ValueArray*, const ValueArray*, const ValueArrayMask*, bool,  \
                                                   ValueArray*, ValueArrayMask*, float);                               \
    template void ValueArrayBlendLayerAt<Path>(int32_t, int32_t, int32_t, const ValueArray*, const ValueArray*,        \
                                               const ValueArrayMask*, bool, ValueArray*, ValueArrayMask*, float);      \
    template void ValueArraySubtract<Path>(const ValueArray*, const ValueArrayMask*, ValueArray*);                     \
    template void ValueArraySubtractFloats<Path>(const ValueArray*, const ValueArrayMask*, ValueArray*);               \
    template void ValueArraySubtractAt<Path>(int32_t, int32_t, int32_t, const xform&, const ValueArrayMask*,           \
                                             ValueArray*);                                                             \
    template void ValueArrayAddDifference<Path>(const ValueArray*, const ValueArray*, const ValueArrayMask*,           \
                                                ValueArray*, float);                                                   \
    template void ValueArrayAddDifferenceFloats<Path>(const ValueArray*, const ValueArray*, const ValueArrayMask*,     \
                                                      ValueArray*, float);                                             \
    template void ValueArrayAddDifferenceAt<Path>(int32_t, int32_t, int32_t, const xform&, const xform&,               \
                                                  const ValueArrayMask*, ValueArray*, float);

// One use per path. Another path type would need its own line here and the same set of static
// functions as SimdBlend.
KESTRANE_INSTANTIATE_BLEND(SimdBlend)
KESTRANE_INSTANTIATE_BLEND(ScalarBlend)
} // namespace kestrane
