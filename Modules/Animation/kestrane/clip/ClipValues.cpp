/*
 * Converts between the flat float buffer a clip is sampled into and the typed value arrays that
 * poses are built from. A ClipValueIndexMap links the two: for each typed slot it holds the offset
 * of the slot's first float, or -1 when the clip has no curve for it. The sample copies fill slots
 * without a curve from the defaults, while the delta copies leave them alone. A map has to be
 * created and its indices filled in before any copy, and the resulting values can then be applied
 * to a skeleton pose.
 */
#include "Modules/Animation/kestrane/clip/ClipValues.h"

#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/clip/ClipMuscleConstant.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kestrane
{
namespace
{
float3 Float3At(const float* values, int32_t k)
{
    return float3(values[k], values[k + 1], values[k + 2]);
}

bool Selected(const ValueArrayMask* mask, const OffsetPtr<bool> ValueArrayMask::*kind, uint32_t i)
{
    // A null mask selects each slot; otherwise the member pointer chooses the flags of the kind
    // being copied.
    return mask == nullptr || (mask->*kind)[i];
}

// For example, -2.7 gives -2, 3e9 gives the largest int32 and NaN gives 0. The first comparison is
// negated so that NaN, which fails every ordered comparison, is caught there and never reaches the
// cast.
int32_t ToInt(float value)
{
    // Toward zero, clamped: a value outside int32 has no conversion.
    if (!(value > -2147483648.0f))
        return std::isnan(value) ? 0 : std::numeric_limits<int32_t>::min();
    // The limit is 2 to the power 31, which a float holds exactly; the largest int32 does not fit
    // a float and would round up to this value.
    if (!(value < 2147483648.0f))
        return std::numeric_limits<int32_t>::max();
    return (int32_t)value;
}

int32_t ReferenceAt(const ClipValueIndexMap& map, uint32_t stride, float value)
{
    // The negated comparisons also turn NaN away. With 4 references, 3.9 selects record 3, while
    // -1 and 4.0 give 0 without touching the table.
    if (!(value >= 0.0f) || !(value < (float)map.m_ReferenceCount) || map.m_ReferenceTable == nullptr)
        return 0;
    const uint32_t index = std::min((uint32_t)value, map.m_ReferenceCount - 1);
    int32_t entry;
    // Copies the start of the record bytewise, so a stride that is not a multiple of 4 causes no
    // misaligned read. The cast widens the product before it is added: stride 12 and index 3 give
    // offset 36.
    std::memcpy(&entry, map.m_ReferenceTable + (size_t)stride * index, sizeof(entry));
    return entry;
}

// Handles a single float3 slot and is used for scales as well as positions. The mask records where
// the value came from: true for a curve, the caller's flag for a default.
void CopyPosition(const float* out, const OffsetPtr<float3>& defaults, const int16_t* indices, uint32_t i,
                  OffsetPtr<float3>& destination, OffsetPtr<bool>& mask, bool defaultFlag)
{
    const int32_t k = indices[i];
    if (k == -1)
    {
        destination[i] = defaults[i];
        mask[i] = defaultFlag;
    }
    else
    {
        destination[i] = Float3At(out, k);
        mask[i] = true;
    }
}

// Looks for a quaternion curve first, then an Euler curve, then the default. The early return in
// the default case keeps the caller's flag from being overwritten by the final true.
void CopyRotation(const ClipValueIndexMap& map, const float* out, const ValueArray& defaults, uint32_t i,
                  ValueArray& destination, ValueArrayMask& mask, bool defaultFlag)
{
    const int32_t k = map.m_QuaternionIndex[i];
    const int32_t e = map.m_EulerIndex != nullptr ? map.m_EulerIndex[i] : -1;
    if (k != -1)
        destination.m_QuaternionValues[i] = NormalizeClipQuaternion(out + k);
    else if (e != -1)
        destination.m_QuaternionValues[i] = EulerDegreesToQuaternion(Float3At(out, e), map.m_EulerOrder[i]);
    else
    {
        destination.m_QuaternionValues[i] = defaults.m_QuaternionValues[i];
        mask.m_QuaternionValues[i] = defaultFlag;
        return;
    }
    mask.m_QuaternionValues[i] = true;
}

void CopyFloat(const ClipValueIndexMap& map, const float* out, const ValueArray& defaults, uint32_t i,
               ValueArray& destination, ValueArrayMask& mask, bool defaultFlag)
{
    const int32_t k = map.m_FloatIndex[i];
    destination.m_FloatValues[i] = k != -1 ? out[k] : defaults.m_FloatValues[i];
    // A curve sets the flag whatever defaultFlag is; without one the result is just defaultFlag,
    // as for the other kinds.
    mask.m_FloatValues[i] = defaultFlag || k != -1;
}

// Shared by the full copy and the float-only copy. A slot the source mask leaves out keeps both
// its old value and its old mask flag, so several clips can write to one destination in turn.
void CopyFloats(const ValueArray& defaults, const float* out, const ClipValueIndexMap& map, ValueArray& destination,
                ValueArrayMask& destinationMask, bool defaultFlag, const ValueArrayMask* sourceMask)
{
    const uint32_t floats = std::min({destination.m_FloatCount, defaults.m_FloatCount, map.m_FloatCount});
    for (uint32_t i = 0; i < floats; ++i)
        if (Selected(sourceMask, &ValueArrayMask::m_FloatValues, i))
            CopyFloat(map, out, defaults, i, destination, destinationMask, defaultFlag);
}

void DeltaFloats(const ClipMuscleConstant& constant, const ClipValueIndexMap& map, const ValueArrayMask* sourceMask,
                 ValueArray& start, ValueArray& stop, ValueArray& reference)
{
    const uint32_t floats = std::min({map.m_FloatCount, start.m_FloatCount, stop.m_FloatCount, reference.m_FloatCount});
    for (uint32_t i = 0; i < floats; ++i)
    {
        const int32_t k = map.m_FloatIndex[i];
        // A slot without a curve, or one masked out, is left unwritten, so the caller's arrays
        // must already hold meaningful values there.
        if (k != -1 && Selected(sourceMask, &ValueArrayMask::m_FloatValues, i))
            ReadClipDeltas(constant, k, 1, &start.m_FloatValues[i], &stop.m_FloatValues[i],
                           &reference.m_FloatValues[i]);
    }
}

// Positions and scales share this loop; the index array and the mask member must belong to the
// same kind.
void DeltaVectors(const ClipMuscleConstant& constant, const int16_t* indices, uint32_t count,
                  const OffsetPtr<bool> ValueArrayMask::*kind, const ValueArrayMask* sourceMask,
                  OffsetPtr<float3>& start, OffsetPtr<float3>& stop, OffsetPtr<float3>& reference)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t k = indices[i];
        if (k != -1 && Selected(sourceMask, kind, i))
            ReadClipDeltas(constant, k, 3, &start[i].x, &stop[i].x, &reference[i].x);
    }
}
} // namespace

// Reads count consecutive deltas from float offset k, all or nothing: on false no output has been
// written, and callers either supply their own fallback or keep what they had. The reference
// output may be null.
bool ReadClipDeltas(const ClipMuscleConstant& constant, int32_t k, int32_t count, float* start, float* stop,
                    float* reference)
{
    // The sum is taken in 64 bits so it cannot wrap. With 8 deltas, k = 5 and count = 3 is
    // accepted because it ends exactly at 8, while k = 6 is refused.
    if (k < 0 || (uint64_t)k + (uint64_t)count > constant.m_ValueArrayDeltaCount)
        return false;
    const ValueDelta* deltas = constant.m_ValueArrayDelta.Get() + k;
    // The reference pose has its own count and may be shorter than the deltas. It is used only if
    // it covers the whole range, so one value never mixes reference components with start
    // components.
    const bool hasReference = (uint64_t)k + (uint64_t)count <= constant.m_ValueArrayReferencePoseCount;
    const float* references = hasReference ? constant.m_ValueArrayReferencePose.Get() + k : nullptr;
    for (int32_t c = 0; c < count; ++c)
    {
        start[c] = deltas[c].m_Start;
        stop[c] = deltas[c].m_Stop;
        if (reference != nullptr)
            reference[c] = references != nullptr ? references[c] : deltas[c].m_Start;
    }
    return true;
}

float4 EulerDegreesToQuaternion(const float3& degrees, int32_t order)
{
    const __m128 a = _mm_setr_ps(degrees.x, degrees.y, degrees.z, 0.0f);
    // The factor is pi / 180, so 90 degrees becomes about 1.5708 radians. The fourth lane is zero
    // and carries no angle.
    return math::EulerToQuaternion(_mm_mul_ps(a, _mm_set1_ps(0.017453292f)), order);
}

float4 NormalizeClipQuaternion(const float* values)
{
    float4 q;
    // Four floats sampled separately need not form a unit quaternion, so they are normalised
    // before use. The load is the unaligned one because a curve can start at any float offset, not
    // just a multiple of 4.
    math::Store(math::QuatNormalizeSafe(_mm_loadu_ps(values)), q);
    return q;
}

// Puts the map and its index arrays in one block, so a single release frees them together. Returns
// null when the allocation fails. The entries are 16-bit, so a float offset above 32767 cannot be
// stored.
ClipValueIndexMap* CreateClipValueIndexMap(uint32_t positions, uint32_t quaternions, uint32_t scales, uint32_t floats,
                                           uint32_t ints, RuntimeBaseAllocator& allocator)
{
    // Quaternions count three times, for the quaternion index, the Euler index and the Euler
    // order, and ints twice, for the index and the reference flag. For 2 positions, 1 quaternion,
    // 3 floats and 1 int that is 2 + 3 + 3 + 2 = 10 entries, or 20 bytes. A new array carved below
    // must be added here too.
    const uint64_t entries = (uint64_t)positions + 3ull * quaternions + scales + floats + 2ull * ints;
    // Rounds the header up to a multiple of 16, so that 100 bytes would become 112, and the arrays
    // start after it.
    const uint64_t head = (sizeof(ClipValueIndexMap) + 15) & ~uint64_t(15);
    void* block = allocator.Allocate(head + sizeof(int16_t) * entries, 16);
    if (block == nullptr)
        return nullptr;
    memory::InPlaceAllocator carve(static_cast<uint8_t*>(block), head + sizeof(int16_t) * entries);
    // The map must be carved first: it then sits at the start of the block, and its address is the
    // one DestroyClipValueIndexMap can release.
    ClipValueIndexMap* map = static_cast<ClipValueIndexMap*>(carve.Allocate(sizeof(ClipValueIndexMap), 16));
    new (map) ClipValueIndexMap();
    map->m_PositionCount = positions;
    // The index arrays are given -1, the mark for no curve, so a map that has not been filled in
    // yet leads the sample copies to the defaults.
    map->m_PositionIndex = CarveArray<int16_t>(carve, positions, 2, -1);
    map->m_QuaternionCount = quaternions;
    map->m_QuaternionIndex = CarveArray<int16_t>(carve, quaternions, 2, -1);
    map->m_EulerIndex = CarveArray<int16_t>(carve, quaternions, 2, -1);
    map->m_EulerOrder = CarveArray<int16_t>(carve, quaternions, 2, 0);
    map->m_ScaleCount = scales;
    map->m_ScaleIndex = CarveArray<int16_t>(carve, scales, 2, -1);
    map->m_FloatCount = floats;
    map->m_FloatIndex = CarveArray<int16_t>(carve, floats, 2, -1);
    map->m_IntCount = ints;
    map->m_IntIndex = CarveArray<int16_t>(carve, ints, 2, -1);
    map->m_IntIsReference = CarveArray<uint16_t>(carve, ints, 2, 0);
    return map;
}

void DestroyClipValueIndexMap(ClipValueIndexMap* map, RuntimeBaseAllocator& allocator)
{
    // Needs the allocator that created the map. The index arrays go with the block, so no pointer
    // to them may be used afterwards.
    Release(allocator, map);
}

// The positions or scales of one kind through plain pointers: a bool store through an offset pointer may
// alias the offsets, which the compiler would then read again for every value.
void CopyVectors(const float* out, const float3* defaults, const int16_t* indices, uint32_t count, float3* destination,
                 bool* mask, const bool* selected, bool defaultFlag)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // A slot left out keeps its previous value and flag; it does not fall back to the default.
        if (selected != nullptr && !selected[i])
            continue;
        const int32_t k = indices[i];
        destination[i] = k == -1 ? defaults[i] : Float3At(out, k);
        mask[i] = k == -1 ? defaultFlag : true;
    }
}

void CopyClipValues(const ValueArray& defaults, const ClipOutputBuffer& output, const ClipValueIndexMap& map,
                    uint32_t referenceStride, ValueArray& destination, ValueArrayMask& destinationMask,
                    bool defaultFlag, const ValueArrayMask* sourceMask)
{
    const float* out = output.values;
    // The smallest of the three counts bounds the copy, so arrays of different sizes are allowed:
    // with 10, 8 and 12 only slots 0 to 7 are written and the rest of the destination is
    // untouched.
    const uint32_t positions = std::min({destination.m_PositionCount, defaults.m_PositionCount, map.m_PositionCount});
    if (positions > 0)
        CopyVectors(out, defaults.m_PositionValues.Get(), map.m_PositionIndex, positions,
                    destination.m_PositionValues.Get(), destinationMask.m_PositionValues.Get(),
                    sourceMask != nullptr ? sourceMask->m_PositionValues.Get() : nullptr, defaultFlag);
    const uint32_t rotations =
        std::min({destination.m_QuaternionCount, defaults.m_QuaternionCount, map.m_QuaternionCount});
    if (rotations > 0)
    {
        const bool* selected = sourceMask != nullptr ? sourceMask->m_QuaternionValues.Get() : nullptr;
        // The pointers are fetched once before the loop for the same aliasing reason as in
        // CopyVectors, since this loop stores bools too.
        const float4* defaultRotations = defaults.m_QuaternionValues.Get();
        float4* rotationsOut = destination.m_QuaternionValues.Get();
        bool* rotationMask = destinationMask.m_QuaternionValues.Get();
        for (uint32_t i = 0; i < rotations; ++i)
        {
            if (selected != nullptr && !selected[i])
                continue;
            const int32_t k = map.m_QuaternionIndex[i];
            const int32_t e = map.m_EulerIndex != nullptr ? map.m_EulerIndex[i] : -1;
            // The same order of preference as in CopyRotation: quaternion, Euler, default. Change
            // both together, or a root copied on its own would differ from the same slot in a full
            // copy.
            if (k != -1)
                rotationsOut[i] = NormalizeClipQuaternion(out + k);
            else if (e != -1)
                rotationsOut[i] = EulerDegreesToQuaternion(Float3At(out, e), map.m_EulerOrder[i]);
            else
            {
                rotationsOut[i] = defaultRotations[i];
                rotationMask[i] = defaultFlag;
                // Skips the store of true below, which would replace the caller's flag for a
                // default.
                continue;
            }
            rotationMask[i] = true;
        }
    }
    const uint32_t scales = std::min({destination.m_ScaleCount, defaults.m_ScaleCount, map.m_ScaleCount});
    if (scales > 0)
        CopyVectors(out, defaults.m_ScaleValues.Get(), map.m_ScaleIndex, scales, destination.m_ScaleValues.Get(),
                    destinationMask.m_ScaleValues.Get(),
                    sourceMask != nullptr ? sourceMask->m_ScaleValues.Get() : nullptr, defaultFlag);
    CopyFloats(defaults, out, map, destination, destinationMask, defaultFlag, sourceMask);
    const uint32_t ints = std::min({destination.m_IntCount, defaults.m_IntCount, map.m_IntCount});
    for (uint32_t i = 0; i < ints; ++i)
    {
        const int32_t k = map.m_IntIndex[i];
        if (k == -1)
        {
            destination.m_IntValues[i] = defaults.m_IntValues[i];
            destinationMask.m_IntValues[i] = defaultFlag;
            continue;
        }
        // Ints are sampled as floats, which are exact only up to 16777216 in magnitude. A
        // reference int holds an index into the reference table, and the int stored is the entry
        // found there.
        const float v = out[k];
        destination.m_IntValues[i] = map.m_IntIsReference[i] != 0 ? ReferenceAt(map, referenceStride, v) : ToInt(v);
        destinationMask.m_IntValues[i] = true;
    }
}

void CopyClipFloatValues(const ValueArray& defaults, const ClipOutputBuffer& output, const ClipValueIndexMap& map,
                         ValueArray& destination, ValueArrayMask& destinationMask, bool defaultFlag,
                         const ValueArrayMask* sourceMask)
{
    // Runs the same loop as the full copy, so floats come out identical from either call.
    CopyFloats(defaults, output.values, map, destination, destinationMask, defaultFlag, sourceMask);
}

// Copies only the root's slots, for callers that need them without the rest. A negative index
// skips its kind and leaves the destination as it was; other indices are not range-checked and
// must be valid for the map, the defaults and the destination.
void CopyClipRootValues(int32_t positionIndex, int32_t rotationIndex, int32_t scaleIndex, const ValueArray& defaults,
                        const ClipOutputBuffer& output, const ClipValueIndexMap& map, ValueArray& destination,
                        ValueArrayMask& destinationMask, bool defaultFlag)
{
    const float* out = output.values;
    if (positionIndex >= 0)
        CopyPosition(out, defaults.m_PositionValues, map.m_PositionIndex, (uint32_t)positionIndex,
                     destination.m_PositionValues, destinationMask.m_PositionValues, defaultFlag);
    if (rotationIndex >= 0)
        CopyRotation(map, out, defaults, (uint32_t)rotationIndex, destination, destinationMask, defaultFlag);
    if (scaleIndex >= 0)
        CopyPosition(out, defaults.m_ScaleValues, map.m_ScaleIndex, (uint32_t)scaleIndex, destination.m_ScaleValues,
                     destinationMask.m_ScaleValues, defaultFlag);
}

// Takes no defaults, so a slot without a curve, masked out or outside the delta array keeps what
// start, stop and reference already held. Callers should initialise the three arrays first. Ints
// are not touched.
void CopyClipDeltaValues(const ClipMuscleConstant& constant, const ClipValueIndexMap& map,
                         const ValueArrayMask* sourceMask, ValueArray& start, ValueArray& stop, ValueArray& reference)
{
    DeltaVectors(
        constant, map.m_PositionIndex,
        std::min({map.m_PositionCount, start.m_PositionCount, stop.m_PositionCount, reference.m_PositionCount}),
        &ValueArrayMask::m_PositionValues, sourceMask, start.m_PositionValues, stop.m_PositionValues,
        reference.m_PositionValues);
    DeltaVectors(constant, map.m_ScaleIndex,
                 std::min({map.m_ScaleCount, start.m_ScaleCount, stop.m_ScaleCount, reference.m_ScaleCount}),
                 &ValueArrayMask::m_ScaleValues, sourceMask, start.m_ScaleValues, stop.m_ScaleValues,
                 reference.m_ScaleValues);
    const uint32_t rotations =
        std::min({map.m_QuaternionCount, start.m_QuaternionCount, stop.m_QuaternionCount, reference.m_QuaternionCount});
    for (uint32_t i = 0; i < rotations; ++i)
    {
        if (!Selected(sourceMask, &ValueArrayMask::m_QuaternionValues, i))
            continue;
        const int32_t k = map.m_QuaternionIndex[i];
        const int32_t e = map.m_EulerIndex != nullptr ? map.m_EulerIndex[i] : -1;
        float3 a, b, r;
        // Passes x as the first of four adjacent floats; the delta components are copied as
        // stored, without normalising.
        if (k != -1)
            ReadClipDeltas(constant, k, 4, &start.m_QuaternionValues[i].x, &stop.m_QuaternionValues[i].x,
                           &reference.m_QuaternionValues[i].x);
        else if (e != -1 && ReadClipDeltas(constant, e, 3, &a.x, &b.x, &r.x))
        {
            // Reached only when the read succeeded, because a, b and r are unset otherwise. Each
            // of them is in degrees and uses the slot's own rotation order.
            const int32_t order = map.m_EulerOrder[i];
            start.m_QuaternionValues[i] = EulerDegreesToQuaternion(a, order);
            stop.m_QuaternionValues[i] = EulerDegreesToQuaternion(b, order);
            reference.m_QuaternionValues[i] = EulerDegreesToQuaternion(r, order);
        }
    }
    DeltaFloats(constant, map, sourceMask, start, stop, reference);
}

void CopyClipDeltaFloatValues(const ClipMuscleConstant& constant, const ClipValueIndexMap& map,
                              const ValueArrayMask* sourceMask, ValueArray& start, ValueArray& stop,
                              ValueArray& reference)
{
    // Gives the same float results as CopyClipDeltaValues and leaves the other kinds alone.
    DeltaFloats(constant, map, sourceMask, start, stop, reference);
}

// Builds local node transforms from the values, with the default pose handed along for each node.
// A node whose skip entry is not -1 keeps its transform in the destination, and a null skip array
// leaves none out.
void ApplyValuesToSkeletonPose(const Skeleton& skeleton, const SkeletonPose& defaultPose, const ValueArray& values,
                               const SkeletonNodeBinding* bindings, SkeletonPose& destination, const int32_t* skip,
                               int32_t firstNode)
{
    const uint32_t nodes = std::min({skeleton.m_Count, defaultPose.m_Count, destination.m_Count});
    // A negative firstNode is clamped to 0 before the cast, which would otherwise turn it into a
    // huge index and end the loop at once. Passing 1 keeps the destination's root as it is.
    for (uint32_t n = (uint32_t)std::max(firstNode, 0); n < nodes; ++n)
    {
        if (skip != nullptr && skip[n] != -1)
            continue;
        LoadBoundXform(bindings[n], values, defaultPose.m_X[n], destination.m_X[n]);
    }
}
} // namespace kestrane
