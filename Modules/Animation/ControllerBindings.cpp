/*
 * Connects the bindings of an animation set to a scene and moves values between the two. Binding
 * matches path hashes to transforms, decides how many trailing constant bindings to drop, and
 * carves the record and its curves from one allocation; a separate value array then takes the
 * current scene or avatar pose values. The write functions later push a ValueArray into
 * transforms, properties and object references. A transform value is found by counting the
 * bindings of its kind that come before it, so the binding, reading and writing code must count
 * alike. Destroy events on the targets clear their curves until DestroyControllerBindings
 * unregisters them.
 */
#include "Modules/Animation/ControllerBindings.h"

#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/SkeletonTransformBindings.h"
#include "Modules/Animation/TransformBlockWriter.h"
#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/clip/ClipRootValues.h"
#include "Modules/Animation/kestrane/clip/ClipValues.h"
#include "Modules/Animation/kestrane/memory/InPlaceAllocator.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/CRC32.h"

#include <cmath>
#include <cstring>

namespace
{
namespace controllerbindings
{
// The curves start this many bytes into the block. The record has to fit inside, because the
// filler after it is sized by an unsigned subtraction.
constexpr uint64_t kHeaderSize = 96;
constexpr uint64_t kCurveSize = sizeof(BoundCurve);
constexpr float kConstantTolerance = 1e-5f;
constexpr float kRadiansToDegrees = 57.29578f;
// The load mode that tells an object animated values were written into it.
constexpr int kAnimatedPropertiesMode = 16;
static_assert(sizeof(BoundCurve) == 32, "curve records are 32 bytes");

// The first three values index the counter arrays and TransformWrite::slots, which have three
// elements. kNoKind is 3, one past their end, so it must be filtered out before any indexing.
enum ValueKind
{
    kPositionKind,
    kRotationKind,
    kScaleKind,
    kNoKind,
};

// Quaternion and Euler rotations share one kind because both end up in the quaternion values. A
// quaternion binding followed by an Euler binding therefore takes rotation slots 0 and 1.
ValueKind KindOf(uint32_t attribute)
{
    switch (attribute)
    {
    case kBindTransformPosition:
        return kPositionKind;
    case kBindTransformRotation:
    case kBindTransformEuler:
        return kRotationKind;
    case kBindTransformScale:
        return kScaleKind;
    default:
        return kNoKind;
    }
}

// Each transform curve with a target, with its kind, its slot among the values of that kind (unbound curves
// count too) and its index among the curves, until the visit answers false; false when it did.
template <class F> bool WalkTransformCurves(const ControllerBindings& bindings, F visit)
{
    uint32_t counters[3] = {0, 0, 0};
    for (uint64_t i = 0; i < bindings.transformCount; ++i)
    {
        const BoundCurve& curve = bindings.transformCurves[i];
        const ValueKind kind = KindOf(curve.bindType);
        if (kind == kNoKind)
            continue;
        // The slot is taken before the target is looked at. With curves position A, position
        // without target, rotation B, position C, the transform C gets position slot 2 and B gets
        // rotation slot 0.
        const uint32_t slot = counters[kind]++;
        if (Transform* transform = static_cast<Transform*>(curve.targetObject))
            if (!visit(kind, slot, i, *transform))
                return false;
    }
    return true;
}

// The variant for visitors that have no reason to stop early and do not need the curve index.
template <class F> void ForEachTransformCurve(const ControllerBindings& bindings, F visit)
{
    WalkTransformCurves(bindings, [&visit](ValueKind kind, uint32_t slot, uint64_t, Transform& transform) {
        visit(kind, slot, transform);
        return true;
    });
}

// When several transforms share a path hash, the entry collected first wins. The search is linear,
// and -1 means that no entry matched.
int32_t FirstEntryWithHash(const dynamic_array<TransformPathEntry>& paths, uint32_t hash)
{
    for (size_t i = 0; i < paths.size(); ++i)
        if (paths[i].pathHash == hash)
            return int32_t(i);
    return -1;
}

int32_t FirstEntryWithNode(const dynamic_array<TransformPathEntry>& paths, int32_t node)
{
    for (size_t i = 0; i < paths.size(); ++i)
        if (paths[i].nodeIndex == node)
            return int32_t(i);
    return -1;
}

const kestrane::Skeleton* SkeletonOf(const kestrane::AvatarConstant& avatar)
{
    return avatar.m_AvatarSkeleton.IsNull() ? nullptr : avatar.m_AvatarSkeleton.Get();
}

// A human skeleton with no nodes counts as none, which leaves the human bone masking switched off.
bool HasHumanSkeleton(const kestrane::AvatarConstant& avatar)
{
    return !avatar.m_Human.IsNull() && !avatar.m_Human->m_Skeleton.IsNull() && avatar.m_Human->m_Skeleton->m_Count > 0;
}

// The reverse index array has one element for each avatar node and holds -1 where the node has no
// human counterpart. Negative nodes and nodes past the array are simply not human bones.
bool IsHumanBone(const kestrane::AvatarConstant& avatar, int32_t node)
{
    return node >= 0 && uint32_t(node) < avatar.m_HumanSkeletonReverseIndexCount &&
           avatar.m_HumanSkeletonReverseIndexArray[node] != -1;
}

// The number of floats a binding takes in the constant stream. Euler rotations take 3 although
// they are stored as quaternions later, and attributes of no known kind also take 3, so every walk
// over the stream advances by the same amount.
uint32_t ComponentCount(uint32_t attribute)
{
    return attribute == kBindTransformRotation ? 4 : 3;
}

// Quaternions are compared as plain numbers, so q and -q count as different although they are the
// same rotation. That keeps a binding that could have gone, but loses no value.
bool Differs(const float* constant, const float* scene, uint32_t count)
{
    for (uint32_t c = 0; c < count; ++c)
        if (std::fabs(constant[c] - scene[c]) > kConstantTolerance)
            return true;
    return false;
}

// The user data is the block the event was registered for, so the block must stay at its address
// as long as its events are registered.
void OnTargetEvent(void* userData, Object* sender, int eventKind)
{
    if (eventKind != kObjectWillDestroyEvent)
        return;
    ControllerBindings& bindings = *static_cast<ControllerBindings*>(userData);
    // One object can be the target of many curves in several arrays, for instance a transform with
    // position and rotation curves, so the scan does not stop at the first match.
    const auto clear = [sender](BoundCurve* curves, uint64_t count) {
        for (uint64_t i = 0; i < count; ++i)
            if (curves[i].targetObject == sender)
                curves[i] = BoundCurve();
    };
    clear(bindings.transformCurves, bindings.transformCount);
    clear(bindings.floatCurves, bindings.floatCount);
    clear(bindings.intCurves, bindings.intCount);
    clear(bindings.objectReferenceCurves, bindings.objectReferenceCount);
}

template <class F> void ForEachCurveArray(ControllerBindings& bindings, F f)
{
    f(bindings.transformCurves, bindings.transformCount);
    f(bindings.floatCurves, bindings.floatCount);
    f(bindings.intCurves, bindings.intCount);
    f(bindings.objectReferenceCurves, bindings.objectReferenceCount);
}

// Registers one destroy event for each target and block. The HasEvent test matters because a
// target usually appears in several curves, while a single event already clears them all.
void ProtectTargets(ControllerBindings& bindings)
{
    ForEachCurveArray(bindings, [&bindings](BoundCurve* curves, uint64_t count) {
        for (uint64_t i = 0; i < count; ++i)
            if (Object* target = curves[i].targetObject; target != nullptr && !Object::HasEvent(target, &OnTargetEvent, &bindings))
                Object::AddEvent(target, &OnTargetEvent, &bindings);
    });
}

// Takes the next curves out of the block. The result is not checked for null, so the size the
// carver was created with must cover every carve, padding included.
BoundCurve* CarveCurves(kestrane::memory::InPlaceAllocator& carver, uint64_t count, uint64_t alignment)
{
    if (count == 0)
        return nullptr;
    BoundCurve* curves = static_cast<BoundCurve*>(carver.Allocate(count * kCurveSize, alignment));
    // The carved memory is raw, and curves that never get bound are still read later, so each one
    // is constructed to its default state here.
    for (uint64_t i = 0; i < count; ++i)
        new (&curves[i]) BoundCurve();
    return curves;
}

// Binds float, integer and object-reference bindings to the transforms the pick function finds.
template <class Pick> void BindPropertyCurves(const AnimationSetBindings& set, ControllerBindings& block, Pick pick)
{
    GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache();
    // Without the cache all property curves keep their default state, and the transform part of
    // the block still works.
    if (cache == nullptr)
        return;
    const auto bind = [&](const GenericBinding* bindings, uint64_t count, BoundCurve* curves, bool reference) {
        for (uint64_t i = 0; i < count; ++i)
        {
            // A binding without a transform leaves its curve untouched but keeps its place, so
            // curve i still belongs to value i.
            Transform* transform = pick(bindings[i].path);
            if (transform == nullptr)
                continue;
            // The cache fills a local curve that is copied only on success. A binding that fails
            // halfway therefore leaves nothing behind in the block.
            BoundCurve bound;
            const RuntimeType* type = reference ? cache->BindPPtrGeneric(bindings[i], *transform, bound)
                                                : cache->BindGeneric(bindings[i], *transform, bound);
            if (type != nullptr && bound.bindType != kUnbound)
                curves[i] = bound;
        }
    };
    // Integers go through the same lookup as floats; just object references need the other one.
    // The counts come from the block, which was sized from this same set.
    bind(set.floatBindings, block.floatCount, block.floatCurves, false);
    bind(set.intBindings, block.intCount, block.intCurves, false);
    bind(set.pptrBindings, block.objectReferenceCount, block.objectReferenceCurves, true);
}

// Calls the pending object's mode-16 load each time the changed target switches, and once at the end.
class ChangeNotifier
{
public:
    void Changed(Object* target)
    {
        const InstanceID id = target != nullptr ? target->GetInstanceID() : kInstanceIDNone;
        if (id == m_Pending)
            return;
        // The previous target must be told before its ID is overwritten, or its notification would
        // be lost.
        Flush();
        m_Pending = id;
    }
    // The last target has no successor to trigger its call, so it is told when the notifier goes
    // out of scope.
    ~ChangeNotifier() { Flush(); }

private:
    void Flush()
    {
        if (m_Pending == kInstanceIDNone)
            return;
        // A notified script may have destroyed the next target: only a live one is told.
        if (Object* pending = Object::IDToPointer(m_Pending))
            pending->AwakeFromLoad(AwakeFromLoadMode(kAnimatedPropertiesMode));
        m_Pending = kInstanceIDNone;
    }
    InstanceID m_Pending = kInstanceIDNone;
};

// Dropping constant transform bindings drops their values, the last ones of the description.
uint32_t KeptValueCount(const kestrane::ValueArrayConstant& description, uint32_t total, uint32_t keep)
{
    // Each transform binding owns one value. With 10 bindings, 7 kept and 25 values described, 22
    // remain; with only 2 values described the result is 0 instead of a wrapped unsigned number.
    const uint32_t dropped = total - keep;
    return description.m_Count > dropped ? description.m_Count - dropped : 0;
}

Vector3f ToVector(const kestrane::float3& v)
{
    return Vector3f(v.x, v.y, v.z);
}
Quaternionf ToQuaternion(const kestrane::float4& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}
} // namespace controllerbindings
} // namespace

// Returns how many leading transform bindings must stay. The animated ones always do; a constant
// one matters if its value differs from what the scene, or the avatar's default pose when
// hierarchy is false, already holds. Only the tail can be cut, because slots are counted from the
// front and a gap would shift the later ones. The map is read only when hierarchy is true, and may
// be null otherwise.
uint32_t CountTransformBindingsToKeep(const AnimationSetBindings& set, const dynamic_array<TransformPathEntry>& paths,
                                      const int32_t* map, const kestrane::AvatarConstant& avatar, bool hierarchy)
{
    using namespace controllerbindings;
    const uint32_t total = uint32_t(set.transformBindingCount);
    const uint32_t first = uint32_t(set.animatedTransformCount);
    uint32_t keep = first;
    // Position in the constant stream, which starts with the first binding after the animated
    // ones. Constants for a position, a rotation and a scale start at 0, 3 and 7 and end at 10.
    uint64_t cursor = 0;
    const kestrane::Skeleton* skeleton = SkeletonOf(avatar);
    const kestrane::SkeletonPose* pose = avatar.m_AvatarSkeletonPose.IsNull() ? nullptr : avatar.m_AvatarSkeletonPose.Get();
    for (uint32_t i = first; i < total; ++i)
    {
        const TransformBindingKey& binding = set.transformBindings[i];
        const uint32_t count = ComponentCount(binding.attribute);
        const float* constant = cursor + count <= set.constantValueCount ? set.constantTransformValues + cursor : nullptr;
        // The cursor moves before any of the exits below, so a skipped binding cannot shift the
        // constants of the ones after it.
        cursor += count;
        if (constant == nullptr)
            continue;
        float scene[4] = {0, 0, 0, 0};
        if (hierarchy)
        {
            // A constant that reaches no transform has nothing to change, so it gives no reason to
            // keep the bindings up to it.
            if (map[i] < 0)
                continue;
            Transform& transform = *paths[map[i]].transform;
            Vector3f v;
            switch (binding.attribute)
            {
            case kBindTransformPosition:
                v = transform.GetLocalPosition();
                break;
            case kBindTransformScale:
                v = transform.GetLocalScale();
                break;
            case kBindTransformEuler:
                // Euler constants are in degrees, so the scene rotation is brought to degrees
                // before the two are compared.
                v = QuaternionToEuler(transform.GetLocalRotation(), kOrderZXY) * kRadiansToDegrees;
                break;
            default:
            {
                const Quaternionf q = transform.GetLocalRotation();
                scene[0] = q.x, scene[1] = q.y, scene[2] = q.z, scene[3] = q.w;
                break;
            }
            }
            // The quaternion case has already filled all four components; the other three share
            // this copy from v.
            if (count == 3)
                scene[0] = v.x, scene[1] = v.y, scene[2] = v.z;
        }
        else
        {
            const int32_t node = skeleton != nullptr ? kestrane::FindSkeletonNode(skeleton, binding.path) : -1;
            // As with an unmapped transform above, a node that is missing from the skeleton or the
            // pose does not extend the kept range.
            if (node < 0 || pose == nullptr || uint32_t(node) >= pose->m_Count)
                continue;
            const kestrane::xform& x = pose->m_X[node];
            switch (binding.attribute)
            {
            case kBindTransformPosition:
                scene[0] = x.t.x, scene[1] = x.t.y, scene[2] = x.t.z;
                break;
            case kBindTransformScale:
                scene[0] = x.s.x, scene[1] = x.s.y, scene[2] = x.s.z;
                break;
            case kBindTransformEuler:
            {
                // Radians against constants in degrees: this only keeps more bindings than needed.
                const Vector3f e = QuaternionToEuler(ToQuaternion(x.q), kOrderXYZ);
                scene[0] = e.x, scene[1] = e.y, scene[2] = e.z;
                break;
            }
            default:
                scene[0] = x.q.x, scene[1] = x.q.y, scene[2] = x.q.z, scene[3] = x.q.w;
                break;
            }
        }
        // Ends up one past the last binding that differs. With 2 animated bindings of 5 and a
        // difference only at index 3, the result is 4: index 2 stays although it matches, and
        // index 4 is dropped.
        if (Differs(constant, scene, count))
            keep = i + 1;
    }
    return keep;
}

// Notes for each skeleton node which position, rotation and scale value belongs to it, so a pose
// and a value array can be converted into each other. If two bindings of one kind reach the same
// node, the later one wins. Nodes that no binding reaches keep the entry they came with.
void FillNodeValueIndices(const AnimationSetBindings& set, const kestrane::Skeleton& skeleton, uint32_t keep,
                          const int32_t* map, const dynamic_array<TransformPathEntry>& paths, bool hierarchy,
                          NodeValueIndex* indices)
{
    using namespace controllerbindings;
    // Starts at -1 because the counter is raised before use, which makes the first index of a kind
    // 0.
    int32_t counters[3] = {-1, -1, -1};
    for (uint32_t i = 0; i < keep && i < set.transformBindingCount; ++i)
    {
        const TransformBindingKey& binding = set.transformBindings[i];
        const ValueKind kind = KindOf(binding.attribute);
        if (kind == kNoKind)
            continue;
        // Counted before the node is looked up. Of three position bindings whose second has no
        // node, the first and third get indices 0 and 2, matching the slots in the value array.
        const int32_t counter = ++counters[kind];
        int32_t node = -1;
        if (hierarchy)
            node = map != nullptr && map[i] >= 0 ? paths[map[i]].nodeIndex : -1;
        else
            node = kestrane::FindSkeletonNode(&skeleton, binding.path);
        if (node < 0 || uint32_t(node) >= skeleton.m_Count)
            continue;
        NodeValueIndex& entry = indices[node];
        (kind == kPositionKind ? entry.m_PositionIndex : kind == kRotationKind ? entry.m_RotationIndex
                                                                              : entry.m_ScaleIndex) = counter;
    }
}

// Fills the value array with what the targets hold now, so a value that no clip writes keeps its
// current state. Transform values come from the scene transforms when hierarchy is true, otherwise
// from the avatar's default pose through the node indices. Properties are read from their targets
// in both cases, and unbound ones leave their value as it was.
void ReadBoundValues(const ControllerBindings& bindings, const kestrane::AvatarConstant& avatar, bool hierarchy)
{
    using namespace controllerbindings;
    // The value array is missing when the set has no description or an allocation failed; there is
    // nothing to fill then.
    if (bindings.values == nullptr || bindings.values->values == nullptr)
        return;
    kestrane::ValueArray& values = *bindings.values->values;
    if (hierarchy)
    {
        ForEachTransformCurve(bindings, [&values](ValueKind kind, uint32_t slot, Transform& transform) {
            if (kind == kPositionKind && slot < values.m_PositionCount)
            {
                const Vector3f t = transform.GetLocalPosition();
                values.m_PositionValues[slot] = kestrane::float3(t.x, t.y, t.z);
            }
            else if (kind == kRotationKind && slot < values.m_QuaternionCount)
            {
                const Quaternionf q = transform.GetLocalRotation();
                values.m_QuaternionValues[slot] = kestrane::float4(q.x, q.y, q.z, q.w);
            }
            else if (kind == kScaleKind && slot < values.m_ScaleCount)
            {
                const Vector3f s = transform.GetLocalScale();
                values.m_ScaleValues[slot] = kestrane::float3(s.x, s.y, s.z);
            }
        });
    }
    else if (const kestrane::Skeleton* skeleton = SkeletonOf(avatar);
             skeleton != nullptr && !avatar.m_AvatarSkeletonPose.IsNull() && bindings.values->nodeIndices != nullptr)
        kestrane::StorePoseToValues(*skeleton, *avatar.m_AvatarSkeletonPose, bindings.values->nodeIndices, values);

    for (uint64_t i = 0; i < bindings.floatCount && i < values.m_FloatCount; ++i)
        if (bindings.floatCurves[i].bindType != kUnbound)
            values.m_FloatValues[i] = GetBoundCurveFloatValue(bindings.floatCurves[i]);
    // Object references share the integer values and sit behind the integer curves: with 3 integer
    // curves, reference 1 is value 4. WriteObjectReferenceBindings uses the same offset.
    for (uint64_t i = 0; i < bindings.objectReferenceCount && bindings.intCount + i < values.m_IntCount; ++i)
        if (bindings.objectReferenceCurves[i].bindType != kUnbound)
            values.m_IntValues[bindings.intCount + i] = GetBoundCurvePPtrValue(bindings.objectReferenceCurves[i]);
    // Integer properties are read as floats and cut toward zero, so 2.7 gives 2 and -2.7 gives -2.
    for (uint64_t i = 0; i < bindings.intCount && i < values.m_IntCount; ++i)
        if (bindings.intCurves[i].bindType != kUnbound)
            values.m_IntValues[i] = int32_t(std::trunc(GetBoundCurveFloatValue(bindings.intCurves[i])));
}

// Writes the set's constant transform values into a value array, using the slot each binding would
// have among the curves. It walks the full set, not the kept part, and the count checks discard
// whatever does not fit the array.
void StoreConstantTransformValues(const ControllerBindings& bindings, kestrane::ValueArray& values)
{
    using namespace controllerbindings;
    const AnimationSetBindings* set = bindings.values != nullptr ? bindings.values->source : nullptr;
    // Without constant bindings there is nothing to store.
    if (set == nullptr || uint64_t(set->animatedTransformCount) >= set->transformBindingCount)
        return;
    uint32_t counters[3] = {0, 0, 0};
    uint64_t cursor = 0;
    for (uint64_t i = 0; i < set->transformBindingCount; ++i)
    {
        const TransformBindingKey& binding = set->transformBindings[i];
        const ValueKind kind = KindOf(binding.attribute);
        // Animated bindings are counted although they are skipped right after: with two animated
        // positions in front, the first constant position belongs in slot 2.
        const uint32_t slot = kind != kNoKind ? counters[kind]++ : 0;
        if (i < uint64_t(set->animatedTransformCount))
            continue;
        const uint32_t count = ComponentCount(binding.attribute);
        // The constants lie one after another, so once one binding runs past the end the pass
        // stops; values stored so far remain.
        if (cursor + count > set->constantValueCount)
            return;
        const float* c = set->constantTransformValues + cursor;
        cursor += count;
        // Dropped bindings are the last ones: their slots lie past the kept values of their kind.
        switch (binding.attribute)
        {
        case kBindTransformPosition:
            if (slot < values.m_PositionCount)
                values.m_PositionValues[slot] = kestrane::float3(c[0], c[1], c[2]);
            break;
        case kBindTransformScale:
            if (slot < values.m_ScaleCount)
                values.m_ScaleValues[slot] = kestrane::float3(c[0], c[1], c[2]);
            break;
        case kBindTransformRotation:
            if (slot < values.m_QuaternionCount)
                values.m_QuaternionValues[slot] = kestrane::NormalizeClipQuaternion(c);
            break;
        // Euler constants are turned into quaternions with the rotation order that the animation
        // set gives for this slot, so they are left out when there is no set to ask.
        case kBindTransformEuler:
            if (slot < values.m_QuaternionCount && set->animationSet != nullptr)
                values.m_QuaternionValues[slot] = kestrane::EulerDegreesToQuaternion(
                    kestrane::float3(c[0], c[1], c[2]), EulerOrderOfRotationSlot(*set->animationSet, slot));
            break;
        default:
            break;
        }
    }
}

// Builds the value array for the kept values, with its own shortened copy of the description. A
// failed allocation inside leaves that part out instead of failing the whole, so users check the
// members for null.
BoundValueArray* CreateBoundValueArray(const AnimationSetBindings* source, const kestrane::ValueArrayConstant& values,
                                       uint32_t count, const kestrane::AvatarConstant& avatar,
                                       RuntimeBaseAllocator& allocator)
{
    BoundValueArray* array = kestrane::CreateRecord<BoundValueArray>(allocator, 8);
    if (array == nullptr)
        return nullptr;
    // Just the pointer is kept, and StoreConstantTransformValues reads through it later, so the
    // set must outlive this array.
    array->source = source;
    array->description = kestrane::CreateRecord<kestrane::ValueArrayConstant>(allocator, 8);
    if (array->description != nullptr)
    {
        const uint32_t n = count < values.m_Count ? count : values.m_Count;
        array->description->m_ValueArray = kestrane::AllocateArray<kestrane::ValueConstant>(allocator, n, 4);
        // If the array could not be allocated the count drops to 0, which keeps the copy below
        // from writing through a null pointer.
        array->description->m_Count = array->description->m_ValueArray.IsNull() ? 0 : n;
        for (uint32_t i = 0; i < array->description->m_Count; ++i)
            array->description->m_ValueArray[i] = values.m_ValueArray[i];
        array->values = kestrane::CreateValueArray(array->description, allocator);
    }
    // One entry for each skeleton node, the size FillNodeValueIndices relies on when it indexes by
    // node.
    if (const kestrane::Skeleton* skeleton = controllerbindings::SkeletonOf(avatar); skeleton != nullptr)
        array->nodeIndices = kestrane::AllocateArray<NodeValueIndex>(allocator, skeleton->m_Count, 4);
    return array;
}

// Frees from the inside out, because each pointer is read from the record that is released after
// it. Parts that were never allocated are skipped, so a half-built array can be passed too.
void DestroyBoundValueArray(BoundValueArray* array, RuntimeBaseAllocator& allocator)
{
    if (array == nullptr)
        return;
    kestrane::DestroyValueArray(array->values, allocator);
    if (array->description != nullptr)
    {
        if (!array->description->m_ValueArray.IsNull())
            allocator.Deallocate(array->description->m_ValueArray.Get());
        allocator.Deallocate(array->description);
    }
    if (array->nodeIndices != nullptr)
        allocator.Deallocate(array->nodeIndices);
    allocator.Deallocate(array);
}

namespace
{
namespace controllerbindings
{
// The value array with its node indices, the destroy protection and the scene's values of a carved block.
void FinishBlock(const AnimationSetBindings& set, ControllerBindings& block, const kestrane::AvatarConstant& avatar,
                 const dynamic_array<TransformPathEntry>& paths, const int32_t* map, uint32_t keep, bool allow,
                 bool hierarchy, RuntimeBaseAllocator& allocator)
{
    const uint32_t total = uint32_t(set.transformBindingCount);
    const kestrane::ValueArrayConstant* description =
        set.animationSet != nullptr ? set.animationSet->m_DynamicFullValuesConstant : nullptr;
    // The description is shortened by the number of dropped bindings, so the array ends at the
    // last value that still has a binding.
    if (description != nullptr)
        block.values = CreateBoundValueArray(&set, *description, KeptValueCount(*description, total, keep), avatar,
                                             allocator);
    // Node indices are allocated just for an avatar with a skeleton, which is why SkeletonOf can
    // be dereferenced without a check.
    if (block.values != nullptr && block.values->nodeIndices != nullptr)
        FillNodeValueIndices(set, *SkeletonOf(avatar), keep, map, paths, hierarchy, block.values->nodeIndices);
    // Runs after all curves have their targets, since only targets already set get the event.
    // Reading the values comes after the node indices are filled, because the pose is stored
    // through them.
    ProtectTargets(block);
    ReadBoundValues(block, avatar, hierarchy);
    // Set when the optimization was allowed and no constant binding had to stay. With 6 animated
    // bindings of 10, a keep of 6 gives 1 and a keep of 7 gives 0.
    block.constantOnly = allow && keep == uint32_t(set.animatedTransformCount) ? 1 : 0;
}
} // namespace controllerbindings
} // namespace

// Binds the set to a full transform hierarchy, with one curve for each kept transform binding. The
// steps depend on each other: paths give the map, the masked map decides how many bindings stay,
// that number fixes the block size, and only then can curves be carved and filled. Returns null if
// the block cannot be allocated.
ControllerBindings* BindControllerToHierarchy(const AnimationSetBindings& set, Transform& root,
                                              const kestrane::AvatarConstant& avatar, bool allowConstantOptimization,
                                              RuntimeBaseAllocator& allocator)
{
    using namespace controllerbindings;
    dynamic_array<TransformPathEntry> paths(kMemTempAlloc);
    const uint32_t start = Crc32Begin();
    CollectTransformPaths(root, &start, paths, avatar, kLookupSkeletonNode);

    const uint32_t total = uint32_t(set.transformBindingCount);
    dynamic_array<int32_t> map(kMemTempAlloc);
    map.resize_initialized(total, -1);
    // Maps each binding to its path entry, or to -1 when no transform has that path. An unmapped
    // binding keeps its curve and its slot but has no target.
    for (uint32_t i = 0; i < total; ++i)
        map[i] = FirstEntryWithHash(paths, set.transformBindings[i].path);
    // Human bones are written from the human pose, never from curves.
    if (HasHumanSkeleton(avatar))
        for (uint32_t i = 0; i < total; ++i)
            if (map[i] >= 0 && paths[map[i]].transform != &root && IsHumanBone(avatar, paths[map[i]].nodeIndex))
                map[i] = -1;
    // Must follow the masking above: constants on masked human bones then count as unmapped and do
    // not hold back the optimization.
    const uint32_t keep =
        allowConstantOptimization ? CountTransformBindingsToKeep(set, paths, map.data(), avatar, true) : total;

    const uint64_t F = set.floatBindingCount, I = set.intBindingCount, R = set.pptrBindingCount;
    // With 2 kept transform curves, 1 float curve and 1 object reference the block takes 96 + 32 *
    // 4 = 224 bytes. No padding is needed, since the header and the curves are all multiples of 8.
    const uint64_t size = kHeaderSize + kCurveSize * (keep + F + I + R);
    void* memory = allocator.Allocate(size, 64);
    if (memory == nullptr)
        return nullptr;
    kestrane::memory::InPlaceAllocator carver(memory, size);
    // The record is the first carve and so lies at the start of the allocation;
    // DestroyControllerBindings frees the whole block through this pointer.
    ControllerBindings* block = new (carver.Allocate(sizeof(ControllerBindings), 8)) ControllerBindings();
    // Skips the rest of the header so that the first curve starts at byte 96.
    carver.Allocate(kHeaderSize - sizeof(ControllerBindings), 1);
    block->transformCount = keep;
    block->transformCurves = CarveCurves(carver, keep, 8);
    block->floatCount = F;
    block->floatCurves = CarveCurves(carver, F, 8);
    block->objectReferenceCount = R;
    block->objectReferenceCurves = CarveCurves(carver, R, 8);
    block->intCount = I;
    block->intCurves = CarveCurves(carver, I, 8);

    int32_t counters[3] = {0, 0, 0};
    for (uint32_t i = 0; i < keep; ++i)
    {
        const TransformBindingKey& binding = set.transformBindings[i];
        const ValueKind kind = KindOf(binding.attribute);
        if (kind == kNoKind)
            continue;
        const int32_t index = counters[kind]++;
        BoundCurve& curve = block->transformCurves[i];
        // Set even when there is no target, because WalkTransformCurves finds the kind from it and
        // has to count this curve to give the later ones their slots.
        curve.bindType = binding.attribute;
        Transform* target = map[i] >= 0 ? paths[map[i]].transform : nullptr;
        curve.targetObject = target;
        // Curves that drive the root are also noted by slot, so that WriteRootTransform can write
        // the root alone and WriteTransformBindings can be told to skip it.
        if (target != &root)
            continue;
        (kind == kPositionKind ? block->rootPositionIndex
                               : kind == kRotationKind ? block->rootRotationIndex : block->rootScaleIndex) = index;
    }
    // Properties look the hash up in the paths and not in the map, so a component on a masked
    // human bone can still be animated.
    BindPropertyCurves(set, *block, [&paths](uint32_t hash) {
        const int32_t entry = FirstEntryWithHash(paths, hash);
        return entry >= 0 ? paths[entry].transform : nullptr;
    });

    FinishBlock(set, *block, avatar, paths, map.data(), keep, allowConstantOptimization, true, allocator);
    return block;
}

// Binds the set when the bones are driven through a skeleton pose and not through transform
// curves. No transform curves are carved; the block holds the property curves, the root slots and
// one scale flag for each exposed transform. The kept count is judged against the avatar's default
// pose.
ControllerBindings* BindControllerOptimized(const AnimationSetBindings& set, Transform& root,
                                            const kestrane::AvatarConstant& avatar,
                                            const SkeletonTransformBindings& exposed, bool allowConstantOptimization,
                                            RuntimeBaseAllocator& allocator)
{
    using namespace controllerbindings;
    dynamic_array<TransformPathEntry> paths(kMemTempAlloc);
    const uint32_t start = Crc32Begin();
    CollectTransformPaths(root, &start, paths, avatar, kLookupNameTable);
    const kestrane::Skeleton* skeleton = SkeletonOf(avatar);

    const uint32_t total = uint32_t(set.transformBindingCount);
    const uint32_t keep =
        allowConstantOptimization ? CountTransformBindingsToKeep(set, paths, nullptr, avatar, false) : total;

    const uint64_t E = exposed.exposedCount;
    const uint64_t F = set.floatBindingCount, I = set.intBindingCount, R = set.pptrBindingCount;
    const auto pad = [](uint64_t n) { return (n + 7) & ~uint64_t(7); };
    // The flags are single bytes, so the size is rounded up to the 8-byte alignment the curves are
    // carved with. With 5 exposed transforms, 1 float curve, 1 reference and 2 integers: 101
    // becomes 104, then 136, 168 and finally 232. The terms follow the carving order below and
    // must change together with it.
    const uint64_t size = pad(pad(pad(kHeaderSize + E) + kCurveSize * F) + kCurveSize * R) + kCurveSize * I;
    void* memory = allocator.Allocate(size, 64);
    if (memory == nullptr)
        return nullptr;
    kestrane::memory::InPlaceAllocator carver(memory, size);
    ControllerBindings* block = new (carver.Allocate(sizeof(ControllerBindings), 8)) ControllerBindings();
    carver.Allocate(kHeaderSize - sizeof(ControllerBindings), 1);
    if (E > 0)
    {
        block->scaleAnimated = static_cast<uint8_t*>(carver.Allocate(E, 1));
        // The flags stay 0 when the avatar has no skeleton to work them out from.
        std::memset(block->scaleAnimated, 0, E);
    }
    block->floatCount = F;
    block->floatCurves = CarveCurves(carver, F, 8);
    block->objectReferenceCount = R;
    block->objectReferenceCurves = CarveCurves(carver, R, 8);
    block->intCount = I;
    block->intCurves = CarveCurves(carver, I, 8);

    if (skeleton != nullptr && E > 0)
    {
        const uint32_t n = skeleton->m_Count;
        dynamic_array<uint8_t> scaled(kMemTempAlloc);
        scaled.resize_initialized(n, 0);
        // Looks at all bindings, dropped constants included, and marks each node whose ID matches
        // instead of stopping at the first.
        for (uint32_t i = 0; i < total; ++i)
            if (set.transformBindings[i].attribute == kBindTransformScale)
                for (uint32_t node = 0; node < n; ++node)
                    if (skeleton->m_ID[node] == set.transformBindings[i].path)
                        scaled[node] = 1;
        const bool human = HasHumanSkeleton(avatar);
        // One pass passes the mark on from parent to child, which relies on parents having lower
        // indices than their children. Human bones lose the mark and so cut the chain: in a chain
        // 1, 2, 3 with scale on node 1 and node 2 human, nodes 2 and 3 both end at 0. Node 0 keeps
        // its own mark.
        for (uint32_t node = 1; node < n; ++node)
        {
            const int32_t parent = skeleton->m_Node[node].m_ParentId;
            if (human && IsHumanBone(avatar, int32_t(node)))
                scaled[node] = 0;
            else if (parent >= 0 && uint32_t(parent) < n && scaled[parent] != 0)
                scaled[node] = 1;
        }
        for (uint64_t e = 0; e < E; ++e)
        {
            const int32_t node = exposed.exposed[e].nameNode;
            // An exposed transform without a valid skeleton node is reported as not scaled.
            block->scaleAnimated[e] = node >= 0 && uint32_t(node) < n ? scaled[node] : 0;
        }
    }

    int32_t counters[3] = {0, 0, 0};
    for (uint32_t i = 0; i < keep; ++i)
    {
        const ValueKind kind = KindOf(set.transformBindings[i].attribute);
        if (kind == kNoKind)
            continue;
        // Counts bindings of the kind, not just those on the root, so the result is a slot in the
        // value array. Of three position bindings with the root last, the root position index is
        // 2.
        const int32_t index = counters[kind]++;
        const int32_t entry = FirstEntryWithHash(paths, set.transformBindings[i].path);
        if (entry < 0 || paths[entry].transform != &root)
            continue;
        (kind == kPositionKind ? block->rootPositionIndex
                               : kind == kRotationKind ? block->rootRotationIndex : block->rootScaleIndex) = index;
    }
    // A property whose path is no skeleton node stays unbound.
    BindPropertyCurves(set, *block, [&paths, skeleton](uint32_t hash) -> Transform* {
        // Goes from hash to skeleton node to path entry, where the hierarchy variant matches the
        // hash against the paths directly. A node that no collected transform stands for also
        // gives null.
        const int32_t node = skeleton != nullptr ? kestrane::FindSkeletonNode(skeleton, hash) : -1;
        if (node < 0)
            return nullptr;
        const int32_t entry = FirstEntryWithNode(paths, node);
        return entry >= 0 ? paths[entry].transform : nullptr;
    });

    FinishBlock(set, *block, avatar, paths, nullptr, keep, allowConstantOptimization, false, allocator);
    return block;
}

// Unregisters the events first, with the same function and user data they were added with. An
// event left behind would make a later destroy write into freed memory. The curves need no release
// of their own, because they lie inside the block.
void DestroyControllerBindings(ControllerBindings* bindings, RuntimeBaseAllocator& allocator)
{
    using namespace controllerbindings;
    if (bindings == nullptr)
        return;
    ForEachCurveArray(*bindings, [bindings](BoundCurve* curves, uint64_t count) {
        for (uint64_t i = 0; i < count; ++i)
            if (curves[i].targetObject != nullptr)
                Object::RemoveEvent(curves[i].targetObject, &OnTargetEvent, bindings);
    });
    DestroyBoundValueArray(bindings->values, allocator);
    allocator.Deallocate(bindings);
}

// Writes curve i from value i and reports the target if the setter returned true. The shorter of
// the two counts limits the loop, so an array with fewer values leaves the remaining properties
// alone.
void WriteFloatBindings(const ControllerBindings& bindings, const kestrane::ValueArray& values)
{
    // Declared outside the loop so that neighbouring curves on one target share a call; its
    // destructor tells the last target when the function returns.
    controllerbindings::ChangeNotifier notifier;
    for (uint64_t i = 0; i < bindings.floatCount && i < values.m_FloatCount; ++i)
    {
        const BoundCurve& curve = bindings.floatCurves[i];
        if (curve.bindType != kUnbound && SetBoundCurveFloatValue(curve, values.m_FloatValues[i]))
            notifier.Changed(curve.targetObject);
    }
}

void WriteIntBindings(const ControllerBindings& bindings, const kestrane::ValueArray& values)
{
    controllerbindings::ChangeNotifier notifier;
    for (uint64_t i = 0; i < bindings.intCount && i < values.m_IntCount; ++i)
    {
        const BoundCurve& curve = bindings.intCurves[i];
        // Integers pass through the float setter, which carries them exactly up to a magnitude of
        // 16777216.
        if (curve.bindType != kUnbound && SetBoundCurveFloatValue(curve, float(values.m_IntValues[i])))
            notifier.Changed(curve.targetObject);
    }
}

void WriteObjectReferenceBindings(const ControllerBindings& bindings, const kestrane::ValueArray& values)
{
    controllerbindings::ChangeNotifier notifier;
    for (uint64_t i = 0; i < bindings.objectReferenceCount && bindings.intCount + i < values.m_IntCount; ++i)
    {
        const BoundCurve& curve = bindings.objectReferenceCurves[i];
        // The integer value is the instance ID of the referenced object, as ReadBoundValues stored
        // it.
        if (curve.bindType != kUnbound &&
            SetBoundCurvePPtrValue(curve, InstanceID(values.m_IntValues[bindings.intCount + i])))
            notifier.Changed(curve.targetObject);
    }
}

// Writes local position and rotation of the nodes from firstNode on; scale is not touched.
// Transform i and pose element i belong to the same node, and nodes without a transform are passed
// over.
void WritePoseToSkeletonTransforms(const SkeletonTransformBindings& bindings, const kestrane::SkeletonPose& pose,
                                   uint32_t firstNode, uint64_t extraChanges)
{
    using namespace controllerbindings;
    for (uint64_t i = firstNode; i < bindings.nodeCount && i < pose.m_Count; ++i)
    {
        Transform* transform = bindings.transforms[i];
        if (transform == nullptr)
            continue;
        transform->SetLocalPositionWithExtraKinds(ToVector(pose.m_X[i].t), extraChanges);
        transform->SetLocalRotationWithExtraKinds(ToQuaternion(pose.m_X[i].q), extraChanges);
    }
}

// Writes one component at a time in curve order, so when two curves drive the same component of a
// transform the later one wins. Slots past the end of the array are ignored, and skip may be null
// to write every target.
void WriteTransformBindings(const ControllerBindings& bindings, const kestrane::ValueArray& values, const Transform* skip,
                            uint64_t extraChanges)
{
    using namespace controllerbindings;
    ForEachTransformCurve(bindings, [&](ValueKind kind, uint32_t slot, Transform& transform) {
        if (&transform == skip)
            return;
        if (kind == kPositionKind && slot < values.m_PositionCount)
            transform.SetLocalPositionWithExtraKinds(ToVector(values.m_PositionValues[slot]), extraChanges);
        else if (kind == kRotationKind && slot < values.m_QuaternionCount)
            transform.SetLocalRotationWithExtraKinds(ToQuaternion(values.m_QuaternionValues[slot]), extraChanges);
        else if (kind == kScaleKind && slot < values.m_ScaleCount)
            transform.SetLocalScaleWithExtraKinds(ToVector(values.m_ScaleValues[slot]), extraChanges);
    });
}

// Groups the curves by transform so that each one can be written in one go. Curves position A,
// position B, rotation A give two entries: curve 0 with slots 0, -1 swapped in by kind as position
// 0 and rotation 0, and curve 1 with position 1. The entry keeps a curve index, not a pointer, so
// a target cleared later is noticed.
void BuildTransformWrites(const ControllerBindings& bindings, dynamic_array<TransformWrite>& writes)
{
    using namespace controllerbindings;
    writes.clear();
    core::hash_map<const Object*, uint32_t> entryOf(kMemTempAlloc);
    const bool complete =
        WalkTransformCurves(bindings, [&](ValueKind kind, uint32_t slot, uint64_t curve, Transform& transform) {
            const Object* object = &transform;
            auto found = entryOf.find(object);
            if (found == entryOf.end())
            {
                found = entryOf.insert(std::make_pair(object, uint32_t(writes.size()))).first;
                writes.push_back(TransformWrite{uint32_t(curve), {-1, -1, -1}});
            }
            // A second curve of the same kind on one transform does not fit into an entry. The
            // walk stops and the list is emptied, which sends the writer back to curve order,
            // where the last curve wins.
            int32_t& target = writes[found->second].slots[kind];
            if (target >= 0)
                return false;
            target = int32_t(slot);
            return true;
        });
    if (!complete)
        writes.clear();
}

void WriteTransformBindings(const ControllerBindings& bindings, const dynamic_array<TransformWrite>& writes,
                            const kestrane::ValueArray& values, const Transform* skip, uint64_t extraChanges)
{
    using namespace controllerbindings;
    // An empty list stands for no grouping, either because nothing is bound or because
    // BuildTransformWrites gave up; the plain walk handles both. A filled list must have been
    // built from these same bindings.
    if (writes.empty())
    {
        WriteTransformBindings(bindings, values, skip, extraChanges);
        return;
    }
    // The transforms lie apart in memory: their loads start together instead of one write after another.
    for (const TransformWrite& write : writes)
        if (write.curve < bindings.transformCount)
            if (const Object* target = bindings.transformCurves[write.curve].targetObject)
                static_cast<const Transform*>(target)->PrefetchTransformAccess();
    for (const TransformWrite& write : writes)
    {
        // The target is read again from its curve, since the destroy event may have cleared it
        // after the list was built.
        Transform* transform = write.curve < bindings.transformCount
                                   ? static_cast<Transform*>(bindings.transformCurves[write.curve].targetObject)
                                   : nullptr;
        if (transform == nullptr || transform == skip)
            continue;
        // A single writer takes all components of the transform. A slot of -1 marks a component no
        // curve drives, and it is tested before the cast to unsigned.
        TransformBlockWriter writer(*transform, extraChanges);
        if (write.slots[kPositionKind] >= 0 && uint32_t(write.slots[kPositionKind]) < values.m_PositionCount)
            writer.Position(ToVector(values.m_PositionValues[write.slots[kPositionKind]]));
        if (write.slots[kRotationKind] >= 0 && uint32_t(write.slots[kRotationKind]) < values.m_QuaternionCount)
            writer.Rotation(ToQuaternion(values.m_QuaternionValues[write.slots[kRotationKind]]));
        if (write.slots[kScaleKind] >= 0 && uint32_t(write.slots[kScaleKind]) < values.m_ScaleCount)
            writer.Scale(ToVector(values.m_ScaleValues[write.slots[kScaleKind]]));
    }
}

// Writes the root from the slots noted while binding, and returns what the writer reports as
// changed. Scale is written even when position and rotation are skipped, so a caller that moves
// the root by other means still gets its animated scale.
bool WriteRootTransform(const ControllerBindings& bindings, const kestrane::ValueArray& values, Transform& root,
                        bool skipPositionAndRotation, uint64_t extraChanges)
{
    using namespace controllerbindings;
    TransformBlockWriter writer(root, extraChanges);
    if (!skipPositionAndRotation)
    {
        if (bindings.rootPositionIndex >= 0 && uint32_t(bindings.rootPositionIndex) < values.m_PositionCount)
            writer.Position(ToVector(values.m_PositionValues[bindings.rootPositionIndex]));
        if (bindings.rootRotationIndex >= 0 && uint32_t(bindings.rootRotationIndex) < values.m_QuaternionCount)
            writer.Rotation(ToQuaternion(values.m_QuaternionValues[bindings.rootRotationIndex]));
    }
    if (bindings.rootScaleIndex >= 0 && uint32_t(bindings.rootScaleIndex) < values.m_ScaleCount)
        writer.Scale(ToVector(values.m_ScaleValues[bindings.rootScaleIndex]));
    return writer.Changed();
}
