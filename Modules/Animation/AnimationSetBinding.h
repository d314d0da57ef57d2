#pragma once
// The set binding of an ordered clip list: the union of the curves the clips animate, turned into the tables
// that evaluate the clips into one value array. Each curve gets a value slot, each clip a map from slots to its
// curve indices; transform values that stay the same in every clip are kept as constants instead of slots, and
// the "GravityWeight" curve's slot is noted. A set never changes: a new clip list gets a new set.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class AnimationClip;
class Object;
class RuntimeBaseAllocator;
namespace kestrane
{
struct ValueArrayConstant;
}

// One clip of a set. Maps hold clip curve indices per slot, -1 where the clip lacks the slot (the euler-order
// and reference-flag maps 0); a map of no slots is null, and so are all maps of a clip that cannot be played.
struct AnimationSetClip
{
    AnimationClip* clip = nullptr;
    // The leading curves of the clip that evaluation samples.
    uint32_t curveCount = 0;
    int16_t* positionMap = nullptr;
    int16_t* rotationMap = nullptr;
    int16_t* eulerMap = nullptr;
    int16_t* eulerOrderMap = nullptr;
    int16_t* scaleMap = nullptr;
    int16_t* floatMap = nullptr;
    // Integer slots, then the object-reference slots.
    int16_t* intMap = nullptr;
    int16_t* pptrFlagMap = nullptr;
    const dynamic_array<PPtr<Object>>* pptrCurveMapping = nullptr;
};

struct AnimationSet
{
    uint32_t m_ClipCount = 0;
    AnimationSetClip* m_ClipArray = nullptr;
    kestrane::ValueArrayConstant* m_DynamicFullValuesConstant = nullptr;
    int32_t m_GravityWeightIndex = -1;
    // Handed unchanged to the Animator's evaluation context.
    int32_t m_IntegerRemapStride = -1;
    bool m_HasRootMotion = false;
};

AnimationSet* CreateAnimationSet(uint32_t clipCount, RuntimeBaseAllocator& allocator);
void DestroyAnimationSet(AnimationSet* set, RuntimeBaseAllocator& allocator);

struct TransformBindingKey
{
    uint32_t path = 0;
    uint32_t attribute = 0;
};

struct AnimationSetBindings
{
    uint64_t floatBindingCount = 0;
    GenericBinding* floatBindings = nullptr;
    uint64_t intBindingCount = 0;
    GenericBinding* intBindings = nullptr;
    uint64_t pptrBindingCount = 0;
    GenericBinding* pptrBindings = nullptr;
    // The animated transform bindings come first in transformBindings.
    int32_t animatedTransformCount = 0;
    uint64_t transformBindingCount = 0;
    TransformBindingKey* transformBindings = nullptr;
    // 3 or 4 values for each transform binding past the animated ones, in binding order.
    uint64_t constantValueCount = 0;
    float* constantTransformValues = nullptr;
    AnimationSet* animationSet = nullptr;
};

// Null entries stand for missing clips. Everything comes from allocator, which must also destroy the result.
AnimationSetBindings* CreateAnimationSetBindings(AnimationClip* const* clips, size_t clipCount,
                                                 RuntimeBaseAllocator& allocator);
AnimationSetBindings* CreateAnimationSetBindings(const dynamic_array<PPtr<AnimationClip>>& clips,
                                                 RuntimeBaseAllocator& allocator);
// The rotation order of the first clip that gives the rotation slot an Euler curve; the engine's own order
// when none does.
int32_t EulerOrderOfRotationSlot(const AnimationSet& set, uint32_t slot);

// Null is ignored.
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, RuntimeBaseAllocator& allocator);
