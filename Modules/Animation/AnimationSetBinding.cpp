/*
 * Merges the curve bindings of several clips into one set of value slots, and gives each clip maps
 * from those slots back to its own curve numbers. CreateAnimationSetBindings gathers the union of
 * the bindings and judges which transform values stay constant, sorts it so that animated entries
 * lead, numbers the slots by value type, then fills the clip maps, the value constant and the
 * binding arrays. The result owns its set, and both come from the caller's allocator, so the same
 * allocator has to be passed when destroying them. The clips themselves are only pointed to.
 */
#include "Modules/Animation/AnimationSetBinding.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/clip/Clip.h"
#include "Modules/Animation/kestrane/clip/ClipMuscleConstant.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kPositionAttribute = 1;
constexpr uint32_t kRotationAttribute = 2;
constexpr uint32_t kScaleAttribute = 3;
constexpr uint32_t kEulerAttribute = 4;
constexpr uint8_t kAnimatorCurveCustomType = 8;
// Marks an entry that gets no slot: it appears in no map, no binding array and no value constant.
constexpr uint32_t kNoValueType = 10;
// Largest absolute difference, per component, at which two clips' stored values still count as the
// same constant.
constexpr float kConstantTolerance = 1e-6f;
// The first seven entries of a clip's index array are its root curves, the next seven its motion curves.
constexpr uint32_t kRootAndMotionIndexCount = 14;

// What the clips seen so far say about a binding. Once animated, an entry never goes back to
// constant.
enum class Constancy : uint8_t
{
    kUnseen,
    kConstant,
    kAnimated,
};

// Rotations stored as quaternions and as euler angles share one slot.
uint32_t SlotAttribute(uint32_t attribute)
{
    return attribute == kEulerAttribute ? kRotationAttribute : attribute;
}
bool IsRotation(uint32_t attribute)
{
    return attribute == kRotationAttribute || attribute == kEulerAttribute;
}

// Number of consecutive curves a binding takes up in its clip: four for a quaternion, three for a
// position, scale or euler rotation, one for anything else. A position, a quaternion and a float
// in that order start at curves 0, 3 and 7.
uint32_t CurvesOfBinding(const GenericBinding& binding, int32_t transformTypeID)
{
    if (binding.typeID != transformTypeID)
        return 1;
    return binding.attribute == kRotationAttribute ? 4 : 3;
}

struct BindingHash
{
    // Has to agree with BindingEqual: quaternion and euler bindings of one path hash alike, and
    // the script is left out because two different script references can compare equal. Leaving
    // out the type only costs some collisions.
    uint32_t operator()(const GenericBinding& binding) const
    {
        return binding.path ^ (SlotAttribute(binding.attribute) * 65537u);
    }
};

// Gives null for reference 0, for an object that is not loaded and for one that is not a script.
ScriptingClassPtr ScriptClassOfIndex(int32_t script)
{
    MonoScript* found = script != 0 ? object_cast<MonoScript>(Object::IDToPointer(script)) : nullptr;
    return found != nullptr ? found->GetScriptClass() : nullptr;
}

// Decides which bindings of different clips share one union entry, and so one slot.
struct BindingEqual
{
    bool operator()(const GenericBinding& a, const GenericBinding& b) const
    {
        if (a.path != b.path || SlotAttribute(a.attribute) != SlotAttribute(b.attribute) || a.typeID != b.typeID ||
            a.isPPtrCurve != b.isPPtrCurve)
            return false;
        // Custom types may differ between two rotations, since an euler binding keeps its rotation
        // order there and still shares the slot.
        if (a.customType != b.customType && !(IsRotation(a.attribute) && IsRotation(b.attribute)))
            return false;
        if (a.script == b.script)
            return true;
        // Two references to one script class are one script, as after a script asset was loaded again.
        if (a.script == 0 || b.script == 0)
            return false;
        ScriptingClassPtr first = ScriptClassOfIndex(a.script);
        // Two scripts without a class do not match each other; only a class that was really found
        // makes different references equal.
        return first != nullptr && first == ScriptClassOfIndex(b.script);
    }
};

// One distinct binding over all clips. The binding is the first one met, the slot stays -1 until
// numbering, and the values hold the first constant seen, with up to four components.
struct UnionEntry
{
    GenericBinding binding;
    uint32_t type = kNoValueType;
    int32_t slot = -1;
    Constancy state = Constancy::kUnseen;
    float values[4] = {};
};

// What the passes need of one clip, at the same index as in the set's clip array. A null clip
// marks an entry to skip: the clip is missing or has no muscle constant.
struct UsableClip
{
    AnimationClip* clip;
    const kestrane::ClipMuscleConstant* constant;
    // Streamed plus dense curves; a clip's constant curves are numbered after these.
    uint32_t sampledCurveCount;
    const kestrane::ConstantClip* constants;
};

template <class T> T* CopyToAllocator(const std::vector<T>& source, RuntimeBaseAllocator& allocator)
{
    T* copy = kestrane::AllocateArray<T>(allocator, (uint32_t)source.size());
    if (copy != nullptr)
        std::copy(source.begin(), source.end(), copy);
    return copy;
}

// Makes a map indexed by slot. Callers fill index maps with -1, meaning the clip has no such
// curve, and flag or order maps with 0.
int16_t* NewMap(RuntimeBaseAllocator& allocator, uint32_t count, int16_t fill)
{
    int16_t* map = kestrane::AllocateArray<int16_t>(allocator, count);
    for (uint32_t i = 0; map != nullptr && i < count; ++i)
        map[i] = fill;
    return map;
}

// The result only means something when decided comes back true, which is when exactly one of the
// two is a transform binding.
bool TransformFirst(const UnionEntry& a, const UnionEntry& b, int32_t transformTypeID, bool& decided)
{
    const bool aTransform = a.binding.typeID == transformTypeID;
    const bool bTransform = b.binding.typeID == transformTypeID;
    decided = aTransform != bTransform;
    return aTransform && !bTransform;
}

// Animated before constant; transforms before the rest; transforms by kind then path; the rest by class,
// reference flag, custom type, path, script and attribute.
bool SortsBefore(const UnionEntry* a, const UnionEntry* b, int32_t transformTypeID)
{
    const bool aAnimated = a->state == Constancy::kAnimated;
    const bool bAnimated = b->state == Constancy::kAnimated;
    if (aAnimated != bAnimated)
        return aAnimated;
    bool decided = false;
    const bool transformFirst = TransformFirst(*a, *b, transformTypeID, decided);
    if (decided)
        return transformFirst;
    const GenericBinding& x = a->binding;
    const GenericBinding& y = b->binding;
    if (x.typeID == transformTypeID)
    {
        if (SlotAttribute(x.attribute) != SlotAttribute(y.attribute))
            return SlotAttribute(x.attribute) < SlotAttribute(y.attribute);
        return x.path < y.path;
    }
    if (x.typeID != y.typeID)
        return x.typeID < y.typeID;
    // False sorts before true, so plain values come before object references within a class.
    if (x.isPPtrCurve != y.isPPtrCurve)
        return x.isPPtrCurve < y.isPPtrCurve;
    if (x.customType != y.customType)
        return x.customType < y.customType;
    if (x.path != y.path)
        return x.path < y.path;
    if (x.script != y.script)
        return x.script < y.script;
    return SlotAttribute(x.attribute) < SlotAttribute(y.attribute);
}
} // namespace

// If the clip array cannot be allocated, the set is still returned but with a clip count of 0, so
// loops over its clips do nothing.
AnimationSet* CreateAnimationSet(uint32_t clipCount, RuntimeBaseAllocator& allocator)
{
    AnimationSet* set = kestrane::CreateRecord<AnimationSet>(allocator);
    if (set == nullptr)
        return nullptr;
    set->m_ClipCount = clipCount;
    set->m_ClipArray = kestrane::AllocateArray<AnimationSetClip>(allocator, clipCount);
    if (set->m_ClipArray == nullptr)
        set->m_ClipCount = 0;
    return set;
}

// Releases the maps before the array that holds their pointers. The clips and their
// pptrCurveMapping are not released, as the set only borrows them.
void DestroyAnimationSet(AnimationSet* set, RuntimeBaseAllocator& allocator)
{
    if (set == nullptr)
        return;
    for (uint32_t i = 0; set->m_ClipArray != nullptr && i < set->m_ClipCount; ++i)
    {
        AnimationSetClip& clip = set->m_ClipArray[i];
        for (int16_t* map : {clip.positionMap, clip.rotationMap, clip.eulerMap, clip.eulerOrderMap, clip.scaleMap,
                             clip.floatMap, clip.intMap, clip.pptrFlagMap})
            kestrane::Release(allocator, map);
    }
    kestrane::Release(allocator, set->m_ClipArray);
    kestrane::DestroyValueArrayConstant(set->m_DynamicFullValuesConstant, allocator);
    allocator.Deallocate(set);
}

// Null entries in clips are allowed and keep their index in the set, but get no maps. Returns null
// when the set or the bindings record cannot be allocated.
AnimationSetBindings* CreateAnimationSetBindings(AnimationClip* const* clips, size_t clipCount,
                                                 RuntimeBaseAllocator& allocator)
{
    const int32_t transformTypeID = TypeOf<Transform>()->GetPersistentTypeID();
    const int32_t animatorTypeID = TypeOf<Animator>()->GetPersistentTypeID();
    AnimationSet* set = CreateAnimationSet((uint32_t)clipCount, allocator);
    if (set == nullptr)
        return nullptr;
    set->m_IntegerRemapStride = 4;

    // Sized by the set's count rather than the argument, because a failed clip array has brought
    // that count down to 0.
    std::vector<UsableClip> usable(set->m_ClipCount, UsableClip{nullptr, nullptr, 0, nullptr});
    for (uint32_t j = 0; j < set->m_ClipCount; ++j)
    {
        AnimationClip* clip = clips[j];
        set->m_ClipArray[j].clip = clip;
        const kestrane::ClipMuscleConstant* constant = clip != nullptr ? clip->GetMuscleClip() : nullptr;
        if (constant == nullptr)
            continue;
        const kestrane::Clip* data = constant->m_Clip.Get();
        usable[j] = UsableClip{clip, constant,
                               data != nullptr ? data->m_StreamedClip.curveCount + data->m_DenseClip.m_CurveCount : 0,
                               data != nullptr ? &data->m_ConstantClip : nullptr};
        // An index of -1 means no curve. One root or motion curve in a single clip is enough to
        // flag the whole set.
        for (uint32_t i = 0; i < kRootAndMotionIndexCount; ++i)
            if (constant->m_IndexArray[i] != -1)
                set->m_HasRootMotion = true;
    }

    // The union of every usable clip's bindings, with whether each stays constant across the clips.
    core::hash_map<GenericBinding, uint32_t, BindingHash, BindingEqual> lookup;
    // The lookup stores indices into this vector, not pointers, because the vector moves its
    // elements as it grows.
    std::vector<UnionEntry> entries;
    for (const UsableClip& clip : usable)
    {
        if (clip.clip == nullptr)
            continue;
        // First curve of the current binding. It has to advance for every binding, since curve
        // numbers are not stored but follow from the order of the bindings.
        uint32_t curve = 0;
        for (const GenericBinding& binding : clip.clip->GetBindingConstant().genericBindings)
        {
            // The index offered is the one the new entry will take. If an equal binding is already
            // there, its index comes back and the first binding stays in place.
            const auto inserted = lookup.insert(binding, (uint32_t)entries.size());
            if (inserted.second)
            {
                entries.emplace_back();
                entries.back().binding = binding;
            }
            UnionEntry& entry = entries[inserted.first->second];
            const uint32_t components = CurvesOfBinding(binding, transformTypeID);
            // Only a transform binding can be constant, and only if it starts past the sampled
            // curves. A clip that lacks the binding altogether does not affect its state.
            if (curve < clip.sampledCurveCount || binding.typeID != transformTypeID)
                entry.state = Constancy::kAnimated;
            else if (entry.state != Constancy::kAnimated)
            {
                // Position within the constant data: with 10 sampled curves, a scale at curve 13
                // reads floats 3 to 5 and needs a dataSize of at least 6.
                const uint32_t at = curve - clip.sampledCurveCount;
                const float* stored = clip.constants != nullptr && !clip.constants->data.IsNull() &&
                                              at + components <= clip.constants->dataSize
                                          ? clip.constants->data.Get() + at
                                          : nullptr;
                // With no stored value to compare, the entry is treated as animated, so that no
                // made-up constant is used.
                if (stored == nullptr)
                    entry.state = Constancy::kAnimated;
                else if (entry.state == Constancy::kUnseen)
                {
                    entry.state = Constancy::kConstant;
                    std::copy(stored, stored + components, entry.values);
                }
                else
                    for (uint32_t c = 0; c < components; ++c)
                        if (std::fabs(stored[c] - entry.values[c]) > kConstantTolerance)
                            entry.state = Constancy::kAnimated;
            }
            curve += components;
        }
    }

    // Sorting pointers leaves the entries where they are, so the indices in the lookup stay valid.
    // Nothing may be added to entries from here on, as that could move them.
    std::vector<UnionEntry*> sorted;
    sorted.reserve(entries.size());
    for (UnionEntry& entry : entries)
        sorted.push_back(&entry);
    std::sort(sorted.begin(), sorted.end(), [transformTypeID](const UnionEntry* a, const UnionEntry* b) {
        return SortsBefore(a, b, transformTypeID);
    });

    // Each value type counts its own slots in sorted order. As animated entries sort first, their
    // position, rotation and scale slots come before the constant ones of the same kind.
    uint32_t positions = 0, rotations = 0, scales = 0, floats = 0, ints = 0, pptrs = 0;
    for (UnionEntry* entry : sorted)
    {
        const GenericBinding& binding = entry->binding;
        if (binding.typeID == transformTypeID)
        {
            const uint32_t attribute = SlotAttribute(binding.attribute);
            entry->type = attribute == kPositionAttribute ? kestrane::kPositionType
                          : attribute == kScaleAttribute  ? kestrane::kScaleType
                                                          : kestrane::kQuaternionType;
            uint32_t& counter =
                attribute == kPositionAttribute ? positions : attribute == kScaleAttribute ? scales : rotations;
            entry->slot = (int32_t)counter++;
        }
        else if (binding.isPPtrCurve)
            continue;
        else if (binding.isIntCurve)
        {
            entry->type = kestrane::kInt32Type;
            entry->slot = (int32_t)ints++;
        }
        else if (binding.typeID == animatorTypeID && binding.customType == kAnimatorCurveCustomType)
            entry->type = kNoValueType;
        else
        {
            entry->type = kestrane::kFloatType;
            entry->slot = (int32_t)floats++;
        }
    }
    // References share the integer slots but follow all the integers, so they need a second pass
    // once ints is final. With 3 integers, the first reference gets slot 3.
    for (UnionEntry* entry : sorted)
        if (entry->binding.typeID != transformTypeID && entry->binding.isPPtrCurve)
        {
            entry->type = kestrane::kInt32Type;
            entry->slot = (int32_t)(ints + pptrs++);
        }

    std::vector<GenericBinding> floatBindings, intBindings, pptrBindings;
    std::vector<TransformBindingKey> transformBindings;
    std::vector<float> constantValues;
    int32_t animatedTransformCount = 0;
    for (const UnionEntry* entry : sorted)
    {
        const GenericBinding& binding = entry->binding;
        if (binding.typeID == transformTypeID)
        {
            transformBindings.push_back(TransformBindingKey{binding.path, binding.attribute});
            // Animated transforms sort before constant ones, so this ends up as the length of the
            // animated prefix. With 5 transforms of which 3 are animated, it is 3, and the
            // constant values belong to bindings 3 and 4; a position and a quaternion there store
            // 7 floats.
            if (entry->state == Constancy::kAnimated)
                animatedTransformCount = (int32_t)transformBindings.size();
            else
                constantValues.insert(constantValues.end(), entry->values,
                                      entry->values + CurvesOfBinding(binding, transformTypeID));
        }
        else if (binding.isPPtrCurve)
            pptrBindings.push_back(binding);
        else if (entry->type == kestrane::kInt32Type)
            intBindings.push_back(binding);
        else if (entry->type == kestrane::kFloatType)
            floatBindings.push_back(binding);
    }

    const uint32_t intSlots = ints + pptrs;
    for (uint32_t j = 0; j < set->m_ClipCount; ++j)
    {
        const UsableClip& clip = usable[j];
        if (clip.clip == nullptr)
            continue;
        AnimationSetClip& record = set->m_ClipArray[j];
        // Each index map leads from a slot of the union to the first curve of that binding in this
        // clip.
        record.positionMap = NewMap(allocator, positions, -1);
        record.rotationMap = NewMap(allocator, rotations, -1);
        record.eulerMap = NewMap(allocator, rotations, -1);
        record.eulerOrderMap = NewMap(allocator, rotations, 0);
        record.scaleMap = NewMap(allocator, scales, -1);
        record.floatMap = NewMap(allocator, floats, -1);
        record.intMap = NewMap(allocator, intSlots, -1);
        record.pptrFlagMap = NewMap(allocator, intSlots, 0);
        // Points into the clip's own data, so the clip has to outlive the set.
        record.pptrCurveMapping = &clip.clip->GetBindingConstant().pptrCurveMapping;
        // Walks the bindings in the same order as the union pass, so the curve numbers agree. The
        // second counter ends one past the last animated curve.
        uint32_t curve = 0, pastAnimated = 0;
        for (const GenericBinding& binding : clip.clip->GetBindingConstant().genericBindings)
        {
            // The search always succeeds, as every binding of a usable clip went into the lookup
            // above.
            const UnionEntry& entry = entries[lookup.find(binding)->second];
            const int16_t index = (int16_t)curve;
            const uint32_t components = CurvesOfBinding(binding, transformTypeID);
            switch (entry.type)
            {
            case kestrane::kFloatType:
                record.floatMap[entry.slot] = index;
                break;
            case kestrane::kInt32Type:
                record.intMap[entry.slot] = index;
                if (binding.isPPtrCurve)
                    record.pptrFlagMap[entry.slot] = 1;
                break;
            case kestrane::kPositionType:
                record.positionMap[entry.slot] = index;
                break;
            case kestrane::kQuaternionType:
                // A rotation slot can be euler in one clip and quaternion in another, so each clip
                // fills just the map that matches its own curves.
                if (binding.attribute == kEulerAttribute)
                {
                    record.eulerMap[entry.slot] = index;
                    record.eulerOrderMap[entry.slot] = binding.customType;
                }
                else
                    record.rotationMap[entry.slot] = index;
                break;
            case kestrane::kScaleType:
                record.scaleMap[entry.slot] = index;
                break;
            // An entry without a slot fills no map, yet its curve is still counted below.
            default:
                break;
            }
            curve += components;
            // Uses the state over all clips: a curve that is constant in this clip but animated in
            // the set still has to be evaluated here.
            if (entry.state == Constancy::kAnimated)
                pastAnimated = curve;
        }
        // Curves named in the index array must be covered too, even if constant. With animated
        // curves ending at 12 and a largest index of 20, the count is 21; if every index is -1,
        // that side gives 0.
        int32_t largestIndex = -1;
        for (int32_t index : clip.constant->m_IndexArray)
            largestIndex = std::max(largestIndex, index);
        record.curveCount = std::max<uint32_t>(pastAnimated, (uint32_t)(largestIndex + 1));
    }

    // The values are laid out as floats, integers, references, then transforms. The add calls
    // below have to fill exactly this many.
    const uint32_t valueCount =
        (uint32_t)(floatBindings.size() + intBindings.size() + pptrBindings.size() + transformBindings.size());
    kestrane::ValueArrayConstant* values = kestrane::CreateValueArrayConstant(kestrane::kLastType, valueCount, allocator);
    set->m_DynamicFullValuesConstant = values;
    uint32_t next = 0;
    // The index is the slot within the value's type, not the place in the array, and matches the
    // slot numbering above because both follow the sorted order.
    auto add = [&](uint32_t id, uint32_t type, uint32_t index) {
        if (values != nullptr && values->m_ValueArray.Get() != nullptr)
            values->m_ValueArray[next] = kestrane::ValueConstant{id, type, index};
        ++next;
    };
    for (uint32_t i = 0; i < floatBindings.size(); ++i)
        add(floatBindings[i].attribute, kestrane::kFloatType, i);
    for (uint32_t i = 0; i < intBindings.size(); ++i)
        add(intBindings[i].attribute, kestrane::kInt32Type, i);
    // Offset by the integer count, as in the slot numbering: with 2 integers, the first reference
    // has index 2.
    for (uint32_t i = 0; i < pptrBindings.size(); ++i)
        add(pptrBindings[i].attribute, kestrane::kInt32Type, ints + i);
    uint32_t transformCounters[3] = {0, 0, 0};
    for (const TransformBindingKey& binding : transformBindings)
    {
        const uint32_t attribute = SlotAttribute(binding.attribute);
        const uint32_t kind = attribute == kPositionAttribute ? 0 : attribute == kRotationAttribute ? 1 : 2;
        const uint32_t type = kind == 0 ? kestrane::kPositionType : kind == 1 ? kestrane::kQuaternionType
                                                                             : kestrane::kScaleType;
        // A transform is identified by its path alone, so the type is what tells the position,
        // rotation and scale of one path apart.
        add(binding.path, type, transformCounters[kind]++);
    }

    static const char kGravityWeight[] = "GravityWeight";
    // The hash leaves out the terminating zero. The search gives a place in the value array, which
    // the next line turns into the slot number, or -1 if no clip has the value.
    const int32_t gravity = kestrane::FindValueIndex(values, Crc32Compute(kGravityWeight, sizeof(kGravityWeight) - 1));
    set->m_GravityWeightIndex = gravity >= 0 ? (int32_t)values->m_ValueArray[gravity].m_Index : -1;

    AnimationSetBindings* bindings = kestrane::CreateRecord<AnimationSetBindings>(allocator);
    // The set is not yet owned by any record here, so it has to be released before giving up.
    if (bindings == nullptr)
    {
        DestroyAnimationSet(set, allocator);
        return nullptr;
    }
    bindings->floatBindingCount = floatBindings.size();
    bindings->floatBindings = CopyToAllocator(floatBindings, allocator);
    bindings->intBindingCount = intBindings.size();
    bindings->intBindings = CopyToAllocator(intBindings, allocator);
    bindings->pptrBindingCount = pptrBindings.size();
    bindings->pptrBindings = CopyToAllocator(pptrBindings, allocator);
    bindings->animatedTransformCount = animatedTransformCount;
    bindings->transformBindingCount = transformBindings.size();
    bindings->transformBindings = CopyToAllocator(transformBindings, allocator);
    bindings->constantValueCount = constantValues.size();
    bindings->constantTransformValues = CopyToAllocator(constantValues, allocator);
    // From here the bindings own the set, and DestroyAnimationSetBindings releases both.
    bindings->animationSet = set;
    return bindings;
}

// Resolves the references first. Each one gets an entry whether it resolves or not, so clip
// indices in the set match positions in the given list.
AnimationSetBindings* CreateAnimationSetBindings(const dynamic_array<PPtr<AnimationClip>>& clips,
                                                 RuntimeBaseAllocator& allocator)
{
    std::vector<AnimationClip*> resolved;
    resolved.reserve(clips.size());
    for (const PPtr<AnimationClip>& clip : clips)
        resolved.push_back(object_cast<AnimationClip>(Object::IDToPointer(clip.GetInstanceID())));
    return CreateAnimationSetBindings(resolved.data(), resolved.size(), allocator);
}

// The first clip in set order with an euler curve in the slot decides: if clip 0 uses a quaternion
// and clip 1 euler angles, clip 1's order is returned. The slot must be below the set's rotation
// slot count, which is not checked here.
int32_t EulerOrderOfRotationSlot(const AnimationSet& set, uint32_t slot)
{
    for (uint32_t j = 0; j < set.m_ClipCount; ++j)
    {
        const AnimationSetClip& clip = set.m_ClipArray[j];
        if (clip.eulerMap != nullptr && clip.eulerOrderMap != nullptr && clip.eulerMap[slot] != -1)
            return clip.eulerOrderMap[slot];
    }
    return kDefaultRotationOrder;
}

// Accepts null. The arrays and the set go first, because their pointers are read from the record
// that is released last.
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, RuntimeBaseAllocator& allocator)
{
    if (bindings == nullptr)
        return;
    kestrane::Release(allocator, bindings->floatBindings);
    kestrane::Release(allocator, bindings->pptrBindings);
    kestrane::Release(allocator, bindings->intBindings);
    kestrane::Release(allocator, bindings->transformBindings);
    kestrane::Release(allocator, bindings->constantTransformValues);
    DestroyAnimationSet(bindings->animationSet, allocator);
    allocator.Deallocate(bindings);
}
